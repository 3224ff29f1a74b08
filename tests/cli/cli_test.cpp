#include "cli/cli_run.h"

#include "geometry/corridor.h"
#include "routes/route_command.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun cli(std::vector<std::string> args)
{
    args.insert(args.begin(), "trassomer-cli");
    std::vector<const char*> argv;
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = runCli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

std::string example(const char* name)
{
    return (fs::path(TRASSOMER_EXAMPLES) / name).string();
}

std::vector<nlohmann::json> lines(const std::string& out)
{
    std::vector<nlohmann::json> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        result.push_back(nlohmann::json::parse(line));
    return result;
}

TEST(Cli, PrintsOneObjectPerCommandThatMatchesTheCore)
{
    const CliRun r = cli({"--seed", "123", example("measured.txt"), "random", "inverse", "least", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto objs = lines(r.out);
    ASSERT_EQ(objs.size(), 4u);

    // The same commands on the core, one generator: the very same doubles.
    Scene s = readSceneFile(example("measured.txt"), "m");
    f1(s);
    passFirstSourceThroughFields(s);
    Rng rng;
    rng.srand(123);
    const RouteCommand commands[] = {RouteCommand::Random, RouteCommand::Inverse, RouteCommand::Least,
                                     RouteCommand::Smooth};
    for (std::size_t k = 0; k < 4; ++k) {
        const RouteResult expected = runRouteCommand(s, rng, commands[k]);
        const auto& o = objs[k];
        EXPECT_EQ(o["command"], std::string(commandName(commands[k])));
        EXPECT_EQ(o["route"].get<std::vector<double>>(), expected.route);
        EXPECT_EQ(o["radiation"].get<std::vector<double>>(), expected.summary.radiation);
        EXPECT_EQ(o["total"].get<double>(), expected.summary.total);
        EXPECT_EQ(o["cosines"].get<std::vector<double>>(), expected.summary.cosines);
        if (commands[k] == RouteCommand::Inverse)
            EXPECT_TRUE(o["smoothness"].is_null());
        else
            EXPECT_EQ(o["smoothness"].get<double>(), *expected.summary.smoothness);
    }
}

TEST(Cli, SameSeedSameOutput)
{
    const CliRun a = cli({"--seed", "7", example("small.txt"), "random", "smooth"});
    const CliRun b = cli({"--seed", "7", example("small.txt"), "random", "smooth"});
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, cli({"--seed", "8", example("small.txt"), "random", "smooth"}).out);
}

TEST(Cli, ErrorsExitTwoWithAMessage)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const fs::path bad = fs::temp_directory_path() / ("trassomer-cli-bad-" + std::to_string(::getpid()) + ".txt");
    { std::ofstream(bad) << "2 1 1 1 0 0 0 5 0 x"; }
    const Case cases[] = {
        {{example("small.txt"), "inverse"}, "needs measured radiation"},
        {{example("small.txt"), "random", "least"}, "needs measured radiation"},
        {{bad.string()}, "не число"},
        {{"/no/such/scene.txt"}, "не удалось открыть"},
        {{}, "SCENE"},
        {{example("small.txt"), "fly"}, "fly"},
        {{"--seed", "-1", example("small.txt")}, "seed"},
        {{"--seed", "4294967296", example("small.txt")}, "seed"},
        {{"--bogus", example("small.txt")}, "bogus"},
        {{"--reports", "/no/such/folder", example("small.txt"), "random"}, "reports"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    fs::remove(bad);
}

TEST(Cli, HelpExplainsTheContract)
{
    const CliRun r = cli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* word : {"--seed", "--reports", "--png", "random", "inverse", "least", "smooth", "Exit codes"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(Cli, ReportsLikeTheWindow)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-reports-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const CliRun r = cli({"--seed", "5", "--reports", dir.string(), example("small.txt"), "smooth", "random", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto objs = lines(r.out);
    // The smooth report holds the first smooth route, with integer row numbers.
    Scene s = readSceneFile(example("small.txt"), "s");
    const std::string first = formatRouteReport(objs[0]["route"].get<std::vector<double>>(),
                                                 objs[0]["total"].get<double>(), RowNumberForm::AsInteger);
    std::ifstream in(dir / smoothReportName(), std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, first);
    EXPECT_TRUE(fs::exists(dir / randomReportName()));
    fs::remove_all(dir);

    // Without --reports nothing is written.
    const fs::path cwdReport = fs::current_path() / randomReportName();
    fs::remove(cwdReport);
    EXPECT_EQ(cli({"--seed", "5", example("small.txt"), "random"}).code, 0);
    EXPECT_FALSE(fs::exists(cwdReport));
}

TEST(Cli, PaintsThePng)
{
    const fs::path png = fs::temp_directory_path() / ("trassomer-cli-" + std::to_string(::getpid()) + ".png");
    const CliRun r = cli({"--seed", "1", "--png", png.string(), example("small.txt"), "random"});
    ASSERT_EQ(r.code, 0) << r.err;
    QImage img(QString::fromStdString(png.string()));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(837, 603));
    bool red = false;  // the route is drawn
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    fs::remove(png);
}

}  // namespace
