#include "routes/route_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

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
        m_path = fs::temp_directory_path() /
                 ("trassomer-report-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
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

TEST(RouteReport, WhichCommandWritesWhat)
{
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
    ASSERT_EQ(writeFileReplacing(file, "first"), "");
    ASSERT_EQ(writeFileReplacing(file, "second, longer"), "");
    ASSERT_EQ(writeFileReplacing(file, "third"), "");
    EXPECT_EQ(slurp(file), "third");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RouteReport, AFolderInTheReportsPlaceIsLeftAlone)
{
    TempDir dir;
    const fs::path file = dir.path() / randomReportName();
    fs::create_directories(file / "keep");
    const std::string error = writeFileReplacing(file, "new report");
    EXPECT_NE(error, "");
    EXPECT_TRUE(fs::is_directory(file / "keep"));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(RouteReport, AFailedWriteKeepsTheOldReport)
{
    // The temporary file beside a report whose name is 250 bytes long gets a name
    // longer than a file system allows, so the write fails before anything is replaced.
    TempDir dir;
    const fs::path file = dir.path() / (std::string(246, 'r') + ".txt");
    {
        std::ofstream(file, std::ios::binary) << "old report";
    }
    ASSERT_EQ(slurp(file), "old report");
    EXPECT_NE(writeFileReplacing(file, "new report"), "");
    EXPECT_EQ(slurp(file), "old report");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
