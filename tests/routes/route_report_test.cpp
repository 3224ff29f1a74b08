/*
 * Checks a route report from its bytes to its place on disk. The first tests fix the text that
 * formatRouteReport and toCp1251 give, and which commands commandReport gives a file at all. The
 * rest run writeFileReplacing in a fresh TempDir and then look at the file, at the number of
 * entries beside it and at links or permissions. A write either puts the whole new content in
 * place or returns a fault and leaves what was there. The entry counts catch temporary files left
 * behind.
 */
#include "routes/route_report.h"
#include "words/file_words.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "Точки:" and "Суммарная радиация: " in Windows-1251.
const std::string kPoints = "\xD2\xEE\xF7\xEA\xE8:";
const std::string kTotal = "\xD1\xF3\xEC\xEC\xE0\xF0\xED\xE0\xFF \xF0\xE0\xE4\xE8\xE0\xF6\xE8\xFF: ";

// Reads in binary, so that the bytes, line ends included, are compared as they are on disk. A file
// that cannot be opened gives an empty string.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own for one test, removed with all its content when the test leaves, also after
// a failed ASSERT. The process number keeps test programs running at the same time apart, and the
// counter keeps folders within one process apart.
class TempDir {
public:
    TempDir()
    {
        static int n = 0;
        m_path = fs::temp_directory_path() /
                 ("trassomer-report-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        // With an error code, a failed removal is not thrown out of the destructor, which would
        // end the program.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(RouteReport, BytesOfAThreeRowReport)
{
    // Numbers carry six significant digits: 0.00001234 becomes 1.234e-05 and the total 0.123456789
    // becomes 0.123457. Lines end in CR LF, but nothing follows the total.
    const std::vector<double> route{1.5, 2.25, 0.00001234};
    const std::string expected = kPoints + "\r\n1.5\t0\r\n2.25\t1\r\n1.234e-05\t2\r\n" + kTotal + "0.123457";
    EXPECT_EQ(formatRouteReport(route, 0.123456789, RowNumberForm::AsDouble), expected);
}

TEST(RouteReport, ZeroTotalAndRowNumberForms)
{
    // 1000001 values make the last row number 1000000, the first that needs seven digits. As a
    // double it turns into 1e+06, while 999999 still prints in full in both forms.
    std::vector<double> route(1000001, 0.0);
    const std::string asDouble = formatRouteReport(route, 0.0, RowNumberForm::AsDouble);
    const std::string asInteger = formatRouteReport(route, 0.0, RowNumberForm::AsInteger);
    EXPECT_TRUE(asDouble.ends_with("0\t999999\r\n0\t1e+06\r\n" + kTotal + "0"));
    EXPECT_TRUE(asInteger.ends_with("0\t999999\r\n0\t1000000\r\n" + kTotal + "0"));
}

TEST(RouteReport, Cp1251)
{
    EXPECT_EQ(toCp1251("Ёё Aя"), "\xA8\xB8 A\xFF");
    // One question mark stands for the whole character, not one for each of its three UTF-8 bytes.
    EXPECT_EQ(toCp1251("€"), "?");
}

// Fills in the command, the route and the total; the other fields keep their defaults.
RouteResult result(RouteCommand c, std::vector<double> route, double total)
{
    RouteResult r;
    r.command = c;
    r.route = std::move(route);
    r.summary.total = total;
    return r;
}

TEST(RouteReport, WhichCommandWritesWhat)
{
    // The smoothDue flag decides only for Smooth: Random gets its report either way, and Inverse
    // and Least get none even with the flag set.
    struct Case {
        RouteCommand command;
        bool smoothDue;
        const char* file;  // nullptr: no report
    } const cases[] = {
        {RouteCommand::Random, true, "Случайный маршрут.txt"},
        {RouteCommand::Random, false, "Случайный маршрут.txt"},
        {RouteCommand::Smooth, true, "Плавный маршрут.txt"},
        {RouteCommand::Smooth, false, nullptr},
        {RouteCommand::Inverse, true, nullptr},
        {RouteCommand::Least, true, nullptr},
    };
    for (const Case& c : cases) {
        const auto report = commandReport(result(c.command, {1, 2}, 3), c.smoothDue);
        // Has to be an ASSERT: the lines below read c.file as a string when there is a report, and
        // it may be null.
        ASSERT_EQ(report.has_value(), c.file != nullptr) << commandName(c.command);
        if (report) {
            EXPECT_TRUE(report->name.u8string() == reinterpret_cast<const char8_t*>(c.file));
            EXPECT_EQ(report->bytes, kPoints + "\r\n1\t0\r\n2\t1\r\n" + kTotal + "3");
        }
    }
}

TEST(RouteReport, ReplacingLeavesOnlyTheReport)
{
    TempDir dir;
    const fs::path file = dir.path() / randomReportName();
    // A WriteFault tests true when the write failed, so ASSERT_FALSE means that it succeeded.
    ASSERT_FALSE(writeFileReplacing(file, "first"));
    ASSERT_FALSE(writeFileReplacing(file, "second, longer"));
    // Shorter than the content before it: bytes left over from the longer text would show in the
    // comparison.
    ASSERT_FALSE(writeFileReplacing(file, "third"));
    EXPECT_EQ(slurp(file), "third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RouteReport, AFolderInTheReportsPlaceIsLeftAlone)
{
    TempDir dir;
    const fs::path file = dir.path() / randomReportName();
    // The folder has content, so the check below also notices if it was emptied or moved away.
    fs::create_directories(file / "keep");
    const WriteFault error = writeFileReplacing(file, "new report");
    EXPECT_TRUE(error);
    EXPECT_TRUE(fs::is_directory(file / "keep"));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RouteReport, AFailedWriteKeepsTheOldReport)
{
    // A file size limit makes the write of the new bytes fail half way, after the
    // temporary file exists: nothing is replaced and nothing is left beside it. (The
    // limit holds for root as well, where permissions would not.)
    TempDir dir;
    const fs::path file = dir.path() / randomReportName();
    {
        // The unnamed stream closes at the end of the statement, so the bytes are in the file
        // before the next step.
        std::ofstream(file, std::ios::binary) << "old report";
    }
    ASSERT_EQ(slurp(file), "old report");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error instead.
    const auto onExcess = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteFault error = writeFileReplacing(file, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and signal handling are put back before the checks, so that a failed check cannot
    // leave them changed for later tests.
    std::signal(SIGXFSZ, onExcess);
    EXPECT_TRUE(error);
    EXPECT_EQ(slurp(file), "old report");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileWrite, ANameAsLongAsTheFileSystemAllowsIsWritten)
{
    // 250 bytes: a temporary name made by adding to it would pass the 255-byte limit.
    TempDir dir;
    const fs::path file = dir.path() / (std::string(246, 'r') + ".txt");
    {
        std::ofstream(file, std::ios::binary) << "old report";
    }
    ASSERT_FALSE(writeFileReplacing(file, "new report"));
    EXPECT_EQ(slurp(file), "new report");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileWrite, WhatIsNoPlainFileIsLeftAsItIs)
{
    // A pipe, a link to one, a link to nothing: a plain file in their place would
    // silently change what the name is; the write is refused and the name stays.
    TempDir dir;
    const fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path toFifo = dir.path() / "to-pipe";
    fs::create_symlink(fifo, toFifo);
    const fs::path dangling = dir.path() / "to-nothing";
    fs::create_symlink(dir.path() / "missing", dangling);
    for (const fs::path& name : {fifo, toFifo, dangling}) {
        // Nothing reads from the pipe, so a plain blocking open for writing would hang here rather
        // than fail.
        EXPECT_TRUE(writeFileReplacing(name, "bytes")) << name;
        // Writing through the dangling link would have created its target.
        EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    }
    // symlink_status looks at the name itself; status would follow the links.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(toFifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dangling)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(FileWrite, ALinkStaysALinkAndItsFileIsReplaced)
{
    TempDir dir;
    const fs::path file = dir.path() / "report.txt";
    const fs::path link = dir.path() / "latest.txt";
    {
        std::ofstream(file, std::ios::binary) << "old";
    }
    // The target is resolved from the link's own folder, not from the current directory of the
    // process.
    fs::create_symlink("report.txt", link);  // relative, as people make them
    ASSERT_FALSE(writeFileReplacing(link, "new"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // The link's text is still the relative one, not a resolved path.
    EXPECT_EQ(fs::read_symlink(link), "report.txt");
    EXPECT_EQ(slurp(file), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(FileWrite, TheOldFilesPermissionsAreKept)
{
    TempDir dir;
    using fs::perms;
    // The modes are 0600, 0640 and 0744. A new file under the common umask 022 would get 0644,
    // which is none of them, so a mode that was not carried over would show.
    for (const perms mode :
         {perms::owner_read | perms::owner_write, perms::owner_read | perms::owner_write | perms::group_read,
          perms::owner_all | perms::group_read | perms::others_read}) {
        const fs::path file = dir.path() / "report.txt";
        {
            std::ofstream(file, std::ios::binary) << "old";
        }
        // Set explicitly, because the umask shapes the mode a new file gets.
        fs::permissions(file, mode);
        ASSERT_FALSE(writeFileReplacing(file, "new"));
        EXPECT_EQ(slurp(file), "new");
        EXPECT_EQ(fs::status(file).permissions() & perms::mask, mode);
        // The next mode starts from a newly made file.
        fs::remove(file);
    }
}

TEST(FileWrite, AFileWithOtherNamesIsKept)
{
    // Renaming a new file over one name would leave the other names with the old bytes.
    TempDir dir;
    const fs::path file = dir.path() / "report.txt";
    const fs::path other = dir.path() / "copy.txt";
    {
        std::ofstream(file, std::ios::binary) << "old";
    }
    fs::create_hard_link(file, other);
    const WriteFault error = writeFileReplacing(file, "new");
    // The refusal has a code of its own, and its text names the hard links as the reason.
    EXPECT_EQ(error.code, WriteFault::Code::OtherHardLinks);
    EXPECT_NE(writeFaultText(error).find("жёсткие ссылки"), std::string::npos) << writeFaultText(error);
    EXPECT_EQ(slurp(file), "old");
    EXPECT_EQ(slurp(other), "old");
    // The count is still 2, so both names still lead to the same file.
    EXPECT_EQ(fs::hard_link_count(file), 2u);
}

TEST(FileWrite, TemporariesOfAKilledWriteAreRemovedAtTheNextWrite)
{
    // A process that has ended: its PID names no process (until the system reuses it,
    // which it does not do at once).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // program.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child still holds its PID and would look like a live
    // process.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    TempDir dir;
    const auto touch = [&](const std::string& name) {
        std::ofstream(dir.path() / name, std::ios::binary) << "half written";
        return dir.path() / name;
    };
    // The one name to be removed: the full pattern of prefix, PID, number and suffix, with the PID
    // of an ended process.
    const fs::path stale = touch(".trassomer-" + std::to_string(child) + "-3.tmp");
    const fs::path kept[] = {
        touch(".trassomer-" + std::to_string(::getppid()) + "-3.tmp"),  // a live process may still finish it
        touch(".trassomer-" + std::to_string(::getpid()) + "-99.tmp"),  // ours: another write of ours may be under way
        touch(".trassomer-" + std::to_string(child) + ".tmp"),          // not a name this program gives
        touch("trassomer-" + std::to_string(child) + "-3.tmp"),
        touch(".trassomer-" + std::to_string(child) + "-3.tmp.keep"),
        touch(".trassomer-" + std::to_string(child) + "-x.tmp"),
    };
    // The write goes to another name in the same folder; clearing up the stale file comes with it.
    ASSERT_FALSE(writeFileReplacing(dir.path() / "report.txt", "new"));
    EXPECT_FALSE(fs::exists(stale));
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(slurp(dir.path() / "report.txt"), "new");
}

}  // namespace
