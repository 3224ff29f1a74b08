#include "routes/route_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// "Точки:" and "Суммарная радиация: " in Windows-1251.
const std::string kPoints = "\xD2\xEE\xF7\xEA\xE8:";
const std::string kTotal = "\xD1\xF3\xEC\xEC\xE0\xF0\xED\xE0\xFF \xF0\xE0\xE4\xE8\xE0\xF6\xE8\xFF: ";

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class TempDir {
public:
    TempDir()
    {
        static int n = 0;
        m_path = fs::temp_directory_path() / ("trassomer-report-test-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(n++));
        fs::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

TEST(RouteReport, BytesOfAThreeRowReport)
{
    const std::vector<double> route{1.5, 2.25, 0.00001234};
    const std::string expected = kPoints + "\r\n1.5\t0\r\n2.25\t1\r\n1.234e-05\t2\r\n" + kTotal + "0.123457";
    EXPECT_EQ(formatRouteReport(route, 0.123456789, RowNumberForm::AsDouble), expected);
}

TEST(RouteReport, ZeroTotalAndRowNumberForms)
{
    std::vector<double> route(1000001, 0.0);
    const std::string asDouble = formatRouteReport(route, 0.0, RowNumberForm::AsDouble);
    const std::string asInteger = formatRouteReport(route, 0.0, RowNumberForm::AsInteger);
    EXPECT_TRUE(asDouble.ends_with("0\t999999\r\n0\t1e+06\r\n" + kTotal + "0"));
    EXPECT_TRUE(asInteger.ends_with("0\t999999\r\n0\t1000000\r\n" + kTotal + "0"));
}

TEST(RouteReport, Cp1251)
{
    EXPECT_EQ(toCp1251("Ёё Aя"), "\xA8\xB8 A\xFF");
    EXPECT_EQ(toCp1251("€"), "?");
}

RouteResult result(RouteCommand c, std::vector<double> route, double total)
{
    RouteResult r;
    r.command = c;
    r.route = std::move(route);
    r.summary.total = total;
    return r;
}

TEST(RouteReport, RandomReportReplacedOnEveryRun)
{
    TempDir dir;
    Scene s;
    auto w = writeCommandReport(s, result(RouteCommand::Random, {1, 2, 3}, 6), dir.path());
    ASSERT_TRUE(w && w->error.empty()) << (w ? w->error : "");
    EXPECT_EQ(w->file, dir.path() / randomReportName());
    w = writeCommandReport(s, result(RouteCommand::Random, {7}, 0.5), dir.path());
    ASSERT_TRUE(w && w->error.empty());
    EXPECT_EQ(slurp(dir.path() / randomReportName()), kPoints + "\r\n7\t0\r\n" + kTotal + "0.5");
    EXPECT_TRUE(fs::path(randomReportName()).u8string() == u8"Случайный маршрут.txt");
    EXPECT_TRUE(fs::path(smoothReportName()).u8string() == u8"Плавный маршрут.txt");
    // Nothing but the report is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RouteReport, SmoothReportOnlyOnceAndOnlyWhenWritten)
{
    TempDir dir;
    Scene s;
    // A folder that does not exist: not written, and the next run tries again.
    auto w = writeCommandReport(s, result(RouteCommand::Smooth, {1, 2}, 3), dir.path() / "missing");
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->error.empty());
    EXPECT_EQ(s.FFF, 1);

    w = writeCommandReport(s, result(RouteCommand::Smooth, {1, 2}, 3), dir.path());
    ASSERT_TRUE(w && w->error.empty());
    EXPECT_EQ(s.FFF, 0);
    EXPECT_EQ(slurp(dir.path() / smoothReportName()), kPoints + "\r\n1\t0\r\n2\t1\r\n" + kTotal + "3");

    EXPECT_FALSE(writeCommandReport(s, result(RouteCommand::Smooth, {9, 9}, 9), dir.path()));
    EXPECT_EQ(slurp(dir.path() / smoothReportName()), kPoints + "\r\n1\t0\r\n2\t1\r\n" + kTotal + "3");
    EXPECT_FALSE(writeCommandReport(s, result(RouteCommand::Least, {1}, 1), dir.path()));
    EXPECT_FALSE(writeCommandReport(s, result(RouteCommand::Inverse, {1}, 1), dir.path()));
}

TEST(RouteReport, UnwritableFolderKeepsTheOldReport)
{
    TempDir dir;
    const fs::path file = dir.path() / randomReportName();
    ASSERT_EQ(writeFileReplacing(file, "old report"), "");
#ifdef __linux__
    // Root ignores permissions, so make the folder immutable where we may.
    bool locked = false;
    if (::geteuid() != 0) {
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        locked = true;
    } else {
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (!locked)
        GTEST_SKIP() << "cannot make a folder unwritable here";
    const std::string error = writeFileReplacing(file, "new report");
    // Unlock before checking, so the folder can be cleaned up.
    if (::geteuid() != 0) {
        fs::permissions(dir.path(), fs::perms::owner_all);
    } else {
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        ::close(fd);
    }
    EXPECT_NE(error, "");
    EXPECT_EQ(slurp(file), "old report");
#else
    GTEST_SKIP();
#endif
}

}  // namespace
