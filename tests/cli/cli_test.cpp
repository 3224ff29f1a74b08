#include "cli/cli_run.h"

#include "geometry/measures.h"
#include "golden_commands.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "session/session.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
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

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The golden command sequence on a scene, as arguments after the scene's path.
std::vector<std::string> goldenArgs(const fs::path& scene)
{
    std::ifstream in(scene);
    std::string N, TL, TR, M, FF;
    in >> N >> TL >> TR >> M >> FF;
    std::vector<std::string> args{"--seed", std::to_string(kGoldenSeed), scene.string()};
    for (const std::string& c : goldenCommands(FF == "1"))
        args.push_back(c);
    return args;
}

// A number of the CLI's output: a JSON number, or one of the strings it writes for
// numbers that are not finite.
double cliNumber(const nlohmann::ordered_json& j)
{
    if (j.is_number())
        return j.get<double>();
    EXPECT_TRUE(j == "nan" || j == "inf" || j == "-inf") << j.dump();
    return std::strtod(j.get<std::string>().c_str(), nullptr);
}

// The golden files are the reference writer's lines, in which JSON's null stands for
// any number that is not finite; the CLI writes "nan", "inf" or "-inf" there. Back
// in the golden files' form, the lines must be the same bytes.
void toGoldenForm(nlohmann::ordered_json& j)
{
    for (auto& [key, value] : j.items()) {
        if (key == "command")
            continue;
        if (value.is_array()) {
            for (auto& v : value)
                if (v.is_string())
                    v = std::isfinite(cliNumber(v)) ? v : nullptr;
        } else if (value.is_string()) {
            value = std::isfinite(cliNumber(value)) ? value : nullptr;
        }
    }
}

// The lines without the keys the golden files do not hold, each checked on the way:
// the method, the sharpest turn, which is acos(1 − t) for PR's largest term t, and the
// path's length, Σ √(Δx² + 1); the dose along the path is checked on its own.
std::string withoutMethodAndTurn(const std::string& out)
{
    std::string kept;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::ordered_json::parse(line);
        EXPECT_EQ(j["method"], "evolution");
        std::vector<double> route;
        for (const auto& v : j["route"])
            route.push_back(cliNumber(v));
        double worst = 0;
        bool measurable = true;  // steps so long that the cosine overflows are left out
        for (std::size_t k = 1; k + 1 < route.size(); ++k) {
            const double dx1 = route[k - 1] - route[k], dx2 = route[k + 1] - route[k];
            const double cosine = (dx1 * dx2 - 1) / (std::sqrt(dx1 * dx1 + 1) * std::sqrt(dx2 * dx2 + 1));
            measurable = measurable && std::isfinite(cosine);
            worst = std::max(worst, std::acos(std::clamp(-cosine, -1.0, 1.0)) * 180 / M_PI);
        }
        double length = 0;
        for (std::size_t k = 0; k + 1 < route.size(); ++k)
            length += std::hypot(route[k + 1] - route[k], 1.0);
        if (measurable) {
            EXPECT_NEAR(cliNumber(j["sharpest_turn_deg"]), worst, 1e-6) << line;
            EXPECT_NEAR(cliNumber(j["length"]), length, 1e-9 * length) << line;
        }
        EXPECT_TRUE(j.contains("path_dose")) << line;
        j.erase("method");
        j.erase("sharpest_turn_deg");
        j.erase("path_dose");
        j.erase("length");
        toGoldenForm(j);
        kept += j.dump() + "\n";
    }
    return kept;
}

TEST(Cli, PrintsTheGoldenLinesByteForByte)
{
    for (const auto& golden : fs::directory_iterator(fs::path(TRASSOMER_TEST_DATA) / "golden")) {
        const std::string scene = golden.path().stem().string() + ".txt";
        const fs::path examplePath = fs::path(TRASSOMER_EXAMPLES) / scene;
        const CliRun r =
            cli(goldenArgs(fs::exists(examplePath) ? examplePath : fs::path(TRASSOMER_TEST_DATA) / "scenes" / scene));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(withoutMethodAndTurn(r.out), slurp(golden.path())) << scene;
    }
}

// The installed program itself: its exit code and what it prints; prefix runs it
// under another program.
CliRun program(const std::string& args, const std::string& prefix = "")
{
    const fs::path err = fs::temp_directory_path() / ("trassomer-cli-err-" + std::to_string(::getpid()));
    std::ostringstream command;
    command << prefix << '\'' << TRASSOMER_CLI << "' " << args << " 2>'" << err.string() << '\'';
    CliRun r{-1, "", ""};
    if (FILE* p = ::popen(command.str().c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            r.out.append(buf, n);
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.err = slurp(err);
    fs::remove(err);
    return r;
}

TEST(Cli, TheProgramRunsAsTheFunctionDoes)
{
    std::ostringstream args;
    for (const std::string& a : goldenArgs(example("measured.txt")))
        args << '\'' << a << "' ";
    const CliRun good = program(args.str());
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_EQ(withoutMethodAndTurn(good.out), slurp(fs::path(TRASSOMER_TEST_DATA) / "golden" / "measured.jsonl"));

    std::ostringstream badArgs;
    badArgs << '\'' << example("small.txt") << "' least";
    const CliRun bad = program(badArgs.str());
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("needs measured radiation"), std::string::npos) << bad.err;
}

// Every route line carries the dose along its drawn path: on the large scene, the
// integral of Rad over each segment, sampled finely, for every command and method.
TEST(Cli, PathDoseIsTheIntegralAlongTheDrawnLine)
{
    Scene scene = readSceneFile(example("large.txt"), "large");
    for (const char* method : {"evolution", "optimal"}) {
        const CliRun r = cli({"--seed", "5", "--method", method, example("large.txt"), "random", "least", "smooth"});
        ASSERT_EQ(r.code, 0) << r.err;
        for (const auto& j : lines(r.out)) {
            std::vector<double> route;
            for (const auto& v : j["route"])
                route.push_back(v.get<double>());
            double sampled = 0;
            constexpr int kSteps = 400;  // the cones are steeper than 1 nowhere: error ≈ step² a kink
            for (std::size_t k = 0; k + 1 < route.size(); ++k) {
                const double length = std::hypot(route[k + 1] - route[k], 1.0);
                double sum = 0;
                for (int i = 0; i < kSteps; ++i) {
                    const double t = (i + 0.5) / kSteps;
                    sum += Rad(scene, route[k] + (route[k + 1] - route[k]) * t, -(k + t));
                }
                sampled += sum * length / kSteps;
            }
            EXPECT_NEAR(j["path_dose"].get<double>(), sampled, 1e-3 * (1 + sampled)) << method << " " << j["command"];
        }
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
    {
        std::ofstream(bad) << "2 1 1 1 0 0 0 5 0 x";
    }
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
        {{"--colour-map", "rainbow", "--png", "x.png", example("small.txt")}, "colour-map"},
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
    const CliRun r =
        cli({"--seed", "5", "--reports", dir.string(), example("small.txt"), "smooth", "random", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto objs = lines(r.out);
    // The smooth report holds the first smooth route, with integer row numbers.
    const std::string first = formatRouteReport(objs[0]["route"].get<std::vector<double>>(),
                                                objs[0]["total"].get<double>(), RowNumberForm::AsInteger);
    EXPECT_EQ(slurp(dir / smoothReportName()), first);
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

TEST(Cli, ThePngIsTheScenesOwnPictureUnlessAskedForMore)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-png-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto paint = [&](std::vector<std::string> options) {
        const fs::path png = dir / "chart.png";
        options.insert(options.begin(), {"--png", png.string()});
        options.push_back(example("small.txt"));
        const CliRun r = cli(options);
        EXPECT_EQ(r.code, 0) << r.err;
        return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
    };
    const SceneView view = plot(readSceneFile(example("small.txt"), "small.txt"));
    const QImage own = renderChart(view.chart).convertToFormat(QImage::Format_RGB32);

    // Unless asked, the painter's picture of the scene and nothing more.
    EXPECT_EQ(paint({}), own);
    EXPECT_EQ(paint({"--colour-map", "green"}), own);

    // Axes and the colour scale lie along the left and bottom edges and in the top
    // right corner; the middle of the picture is the scene's, untouched.
    const QImage axes = paint({"--png-axes"});
    ASSERT_EQ(axes.size(), own.size());
    EXPECT_NE(axes, own);
    for (int y = 40; y < own.height() - 40; ++y)
        for (int x = 80; x < own.width() - 160; ++x)
            ASSERT_EQ(axes.pixel(x, y), own.pixel(x, y)) << x << "," << y;
    // The bar's top is the colour of the field's maximum: full green, nearly.
    const QRectF area = plotArea(own.size());
    const QColor top = axes.pixelColor(int(area.right() - 16), int(area.top() + 24));
    EXPECT_LT(top.red(), 15);
    EXPECT_NEAR(top.green(), 128, 6);
    int dark = 0;  // tick numbers along the bottom
    for (int x = 0; x < own.width(); ++x)
        for (int y = own.height() - 30; y < own.height(); ++y)
            dark += qGray(axes.pixel(x, y)) < 100 && qGray(own.pixel(x, y)) > 200;
    EXPECT_GT(dark, 20);

    // Viridis: where the field is 0, most of the picture, its yellow end.
    const QImage viridis = paint({"--colour-map", "viridis"});
    long yellow = 0;
    for (int y = 0; y < viridis.height(); ++y)
        for (int x = 0; x < viridis.width(); ++x)
            yellow += viridis.pixelColor(x, y) == QColor(0xfd, 0xe7, 0x25);
    EXPECT_GT(yellow, viridis.width() * viridis.height() / 4);
    fs::remove_all(dir);
}

TEST(Cli, AnUnwritablePngExitsOneAfterTheRoutes)
{
    const fs::path png = fs::temp_directory_path() / "trassomer-no-such-folder" / "chart.png";
    const CliRun r = cli({"--seed", "1", "--png", png.string(), example("small.txt"), "random"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(lines(r.out).size(), 1u);
    EXPECT_NE(r.err.find(png.string()), std::string::npos) << r.err;
}

TEST(Cli, OptimalMethod)
{
    const CliRun r = cli({"--method", "optimal", example("measured.txt"), "smooth", "least", "random"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto objs = lines(r.out);
    ASSERT_EQ(objs.size(), 3u);
    for (const auto& o : objs)
        EXPECT_EQ(o["method"], "optimal");
    // A straight line fits this corridor: no turn at all, and proven.
    EXPECT_EQ(objs[0]["sharpest_turn_deg"].get<double>(), 0.0);
    EXPECT_EQ(objs[0]["smoothness"].get<double>(), 0.0);
    EXPECT_EQ(objs[0]["proven_optimal"], true);
    EXPECT_FALSE(objs[1].contains("proven_optimal"));
    EXPECT_EQ(objs[1]["total"].get<double>(), 0.0);  // a gap free of radiation on every row

    // A closed row: the reason, exit 2, and nothing for that command.
    const fs::path closed = fs::temp_directory_path() / ("trassomer-cli-closed-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream(closed) << "2 2 2 1 0\n0 0 5 2\n5 0 0 2\n2 1 1\n";
    }
    const CliRun c = cli({"--method", "optimal", closed.string(), "random", "smooth"});
    EXPECT_EQ(c.code, 2);
    EXPECT_EQ(lines(c.out).size(), 1u);
    EXPECT_NE(c.err.find("row 1"), std::string::npos) << c.err;
    fs::remove(closed);

    EXPECT_EQ(cli({"--method", "fastest", example("small.txt")}).code, 2);
}

// A scene file in the temporary folder, removed at the end of the test.
struct TempScene {
    explicit TempScene(const std::string& text, const std::string& name)
        : path(fs::temp_directory_path() / ("trassomer-cli-" + name + "-" + std::to_string(::getpid()) + ".txt"))
    {
        std::ofstream(path) << text;
    }
    ~TempScene() { fs::remove(path); }
    fs::path path;
};

// Clear of radiation only on opposite sides of rows 1 and 3: the least radioactive
// route turns sharply, smoother ones take dose. With measurements, so least runs.
const char* const kZigzagScene = "4 2 2 3 1\n0.5 0 0.5 4\n8 0 8 4\n2 1 2 6 3 2 4 2 1.5\n0 0 0 0 0\n";
// Rows 0 and 1 in (0, 1), row 2 in (5, 6): every route turns more than 30.9°.
const char* const kJoggedScene = "2 3 3 1 1\n0 0 0 1 5 2\n1 0 1 1 6 2\n0.5 1 0.3\n0 0 0\n";

// --clearance: every route of the optimal searches keeps it; a row too narrow is named
// with the clearance every row gives (exit 2); the evolutionary searches take none.
TEST(Cli, ClearanceKeepsRoomOrNamesTheNarrowRow)
{
    const CliRun r = cli({"--method", "optimal", "--clearance", "2", example("measured.txt"), "least", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& j : lines(r.out))
        for (const auto& x : j["route"]) {  // the walls are 0 and 12 on every row
            EXPECT_GE(x.get<double>(), 2.0) << j["command"];
            EXPECT_LE(x.get<double>(), 10.0) << j["command"];
        }

    const CliRun narrow = cli({"--method", "optimal", "--clearance", "6", example("measured.txt"), "random", "least"});
    EXPECT_EQ(narrow.code, 2);
    EXPECT_EQ(lines(narrow.out).size(), 1u);  // the random route, printed before
    EXPECT_NE(narrow.err.find("row 0"), std::string::npos) << narrow.err;
    EXPECT_NE(narrow.err.find("below 6"), std::string::npos) << narrow.err;

    EXPECT_EQ(cli({"--clearance", "1", example("measured.txt"), "least"}).code, 2);  // evolution
    EXPECT_EQ(cli({"--clearance", "-1", "--method", "optimal", example("measured.txt"), "least"}).code, 2);
    EXPECT_EQ(cli({"--clearance", "nan", "--method", "optimal", example("measured.txt"), "least"}).code, 2);
}

// The optimal least route minimises the dose along its path unless --measure rows is
// given, says so, and takes no more of it than the route by the rows; the route by the
// rows says when its path dose is far above its total (on the large sample it crosses
// discs between rows: total 0, path dose in the hundreds); the evolutionary search
// refuses --measure path.
TEST(Cli, MeasureAlongThePath)
{
    const CliRun rows = cli({"--method", "optimal", "--measure", "rows", example("large.txt"), "least"});
    const CliRun path = cli({"--method", "optimal", "--measure", "path", example("large.txt"), "least"});
    const CliRun unsaid = cli({"--method", "optimal", example("large.txt"), "least"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    ASSERT_EQ(path.code, 0) << path.err;
    EXPECT_EQ(unsaid.out, path.out);
    const auto byRows = lines(rows.out)[0], byPath = lines(path.out)[0];
    EXPECT_FALSE(byRows.contains("measure"));
    EXPECT_EQ(byPath["measure"], "path");
    EXPECT_LE(byPath["path_dose"].get<double>(), byRows["path_dose"].get<double>());
    EXPECT_EQ(byRows["total"].get<double>(), 0.0);
    EXPECT_GT(byRows["path_dose"].get<double>(), 100.0);
    EXPECT_EQ(byRows["path_dose_far_above_total"], true);
    EXPECT_FALSE(byPath.contains("path_dose_far_above_total"));
    // By the path a bound stands beside the dose even without a limit: every route here
    // crosses sources somewhere, so it is above 0, and never above the route's dose.
    const double dose = byPath["path_dose"].get<double>(), bound = byPath["lower_bound"].get<double>();
    EXPECT_GT(bound, 0.0);
    EXPECT_LE(bound, dose);
    EXPECT_EQ(byPath["gap"].get<double>(), (dose - bound) / dose);
    // The smoothest route by the rows is no least route: nothing to say.
    EXPECT_FALSE(
        lines(cli({"--method", "optimal", "--measure", "rows", example("large.txt"), "smooth"}).out)[0].contains(
            "path_dose_far_above_total"));
    EXPECT_EQ(cli({"--measure", "path", example("large.txt"), "least"}).code, 2);  // evolution
    EXPECT_EQ(cli({"--method", "optimal", "--measure", "metres", example("large.txt"), "least"}).code, 2);
}

// A row where the walls meet: the optimal least route and inverse problem pass through
// the point and list the row; the smoothest route still refuses it.
TEST(Cli, PinchRowsAreListed)
{
    const TempScene scene("4 3 3 1 1\n0 0 5 2 0 4\n10 0 5 2 10 4\n5 1 1.5\n0 0.5 0 0 0\n", "pinch");
    const CliRun r = cli({"--method", "optimal", scene.path.string(), "least", "inverse"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const auto& j : lines(r.out)) {
        EXPECT_EQ(j["pinch_rows"], nlohmann::json::array({2})) << j["command"];
        EXPECT_EQ(j["route"][2].get<double>(), 5.0);
    }
    const CliRun smooth = cli({"--method", "optimal", scene.path.string(), "smooth"});
    EXPECT_EQ(smooth.code, 2);
    EXPECT_NE(smooth.err.find("row 2"), std::string::npos) << smooth.err;
    EXPECT_FALSE(lines(cli({"--method", "optimal", example("measured.txt"), "least"}).out)[0].contains("pinch_rows"));
}

// count limits from 0.1° on, a tenth of a degree apart, as --turn-limits takes them.
std::string manyLimits(int count)
{
    std::ostringstream list;
    for (int k = 1; k <= count; ++k)
        list << (k > 1 ? "," : "") << k << "e-1";
    return list.str();
}

TEST(Cli, LeastUnderATurnLimit)
{
    const TempScene zigzag(kZigzagScene, "zigzag");
    const CliRun free = cli({"--method", "optimal", "--measure", "rows", zigzag.path.string(), "least"});
    const CliRun limited =
        cli({"--method", "optimal", "--measure", "rows", "--max-turn", "10", zigzag.path.string(), "least"});
    ASSERT_EQ(free.code, 0) << free.err;
    ASSERT_EQ(limited.code, 0) << limited.err;
    const auto f = lines(free.out)[0], l = lines(limited.out)[0];
    EXPECT_FALSE(f.contains("max_turn_deg"));
    EXPECT_EQ(l["max_turn_deg"].get<double>(), 10.0);
    EXPECT_GT(f["sharpest_turn_deg"].get<double>(), 10.0);
    EXPECT_LE(l["sharpest_turn_deg"].get<double>(), 10.0);
    EXPECT_GE(l["total"].get<double>(), f["total"].get<double>());

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } const cases[] = {
        {"evolution takes no limit", {"--max-turn", "10", zigzag.path.string(), "least"}, "--method optimal"},
        {"no angle", {"--method", "optimal", "--max-turn", "0", zigzag.path.string(), "least"}, "turn limit"},
        {"past half a turn", {"--method", "optimal", "--max-turn", "181", zigzag.path.string(), "least"}, "turn limit"},
        {"limits of the curve too", {"--turn-limits", "5,-1", zigzag.path.string(), "tradeoff"}, "turn limit"},
        {"more limits than a curve takes",
         {"--turn-limits", manyLimits(501), zigzag.path.string(), "tradeoff"},
         "at most 500 turn limits, not 501"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.name;
    }

    // A curve past the memory budget: 500 limits by the path measure on 100 001 rows
    // keep 800 MB of routes; refused before the work, with how many fit (334).
    const TempScene longScene("100000 2 2 0 0\n0 0 0 100000\n100 0 100 100000\n", "long");
    const CliRun big = cli({"--method", "optimal", "--measure", "path", "--turn-limits", manyLimits(500),
                            longScene.path.string(), "tradeoff"});
    EXPECT_EQ(big.code, 2);
    EXPECT_TRUE(big.out.empty());
    EXPECT_NE(big.err.find("a curve of 500 turn limits"), std::string::npos) << big.err;
    EXPECT_NE(big.err.find("at most 334 limits here"), std::string::npos) << big.err;

    // A limit no route keeps: the reason with the smallest limit that is kept, exit 2.
    const TempScene jogged(kJoggedScene, "jogged");
    const CliRun r = cli({"--method", "optimal", "--max-turn", "10", jogged.path.string(), "random", "least"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.out).size(), 1u);
    EXPECT_NE(r.err.find("no route keeps every turn within 10°"), std::string::npos) << r.err;
}

TEST(Cli, TradeoffCurve)
{
    const TempScene zigzag(kZigzagScene, "zigzag");
    const fs::path csv = fs::temp_directory_path() / ("trassomer-cli-curve-" + std::to_string(::getpid()) + ".csv");
    const fs::path png = fs::temp_directory_path() / ("trassomer-cli-curve-" + std::to_string(::getpid()) + ".png");
    const CliRun r = cli({"--seed", "5", "--measure", "rows", "--turn-limits", "90,2,20", "--tradeoff-csv",
                          csv.string(), "--tradeoff-png", png.string(), zigzag.path.string(), "tradeoff", "random"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto objs = lines(r.out);
    ASSERT_EQ(objs.size(), 4u);
    double previous = 1e300;
    const double limits[] = {2, 20, 90};
    for (int k = 0; k < 3; ++k) {
        const auto& o = objs[k];
        EXPECT_EQ(o["command"], "tradeoff");
        EXPECT_EQ(o["max_turn_deg"].get<double>(), limits[k]);
        EXPECT_EQ(o["smallest_feasible_deg"].get<double>(), 0.0);  // a straight line fits
        ASSERT_TRUE(o["route"].is_array());
        std::vector<double> route = o["route"].get<std::vector<double>>();
        EXPECT_EQ(route.size(), 5u);
        EXPECT_EQ(o["sharpest_turn_deg"].get<double>(), sharpestTurnDeg(route));
        EXPECT_LE(o["sharpest_turn_deg"].get<double>(), limits[k]);
        EXPECT_LE(o["total"].get<double>(), previous);
        previous = o["total"].get<double>();
    }
    // The curve draws no random numbers: the random route is the seed's first.
    const CliRun alone = cli({"--seed", "5", zigzag.path.string(), "random"});
    EXPECT_EQ(objs[3], lines(alone.out)[0]);
    // The CSV holds the same numbers, each reading back as the same double.
    std::istringstream in(slurp(csv));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "max_turn_deg,total,sharpest_turn_deg,path_dose,length,lower_bound,gap");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(std::getline(in, line));
        double limit = 0, total = 0, turn = 0, dose = 0, length = 0, bound = 0, gap = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf", &limit, &total, &turn, &dose, &length,
                              &bound, &gap),
                  7)
            << line;
        EXPECT_EQ(limit, objs[k]["max_turn_deg"].get<double>());
        EXPECT_EQ(total, objs[k]["total"].get<double>());
        EXPECT_EQ(turn, objs[k]["sharpest_turn_deg"].get<double>());
        EXPECT_EQ(dose, objs[k]["path_dose"].get<double>());
        EXPECT_EQ(length, objs[k]["length"].get<double>());
        EXPECT_EQ(bound, objs[k]["lower_bound"].get<double>());
        EXPECT_EQ(gap, objs[k]["gap"].get<double>());
        // The bound is below the total, and the gap is how far, relative to the total.
        EXPECT_LE(bound, total);
        EXPECT_GE(gap, 0.0);
        EXPECT_LE(gap, 1.0);
    }
    EXPECT_FALSE(std::getline(in, line));
    QImage img(QString::fromStdString(png.string()));
    EXPECT_EQ(img.size(), QSize(760, 480));
    fs::remove(csv);
    fs::remove(png);

    // Limits no route keeps stay on the curve without a route; the smallest kept is added.
    const TempScene jogged(kJoggedScene, "jogged");
    const auto j = lines(cli({"--turn-limits", "10,60", jogged.path.string(), "tradeoff"}).out);
    ASSERT_EQ(j.size(), 3u);
    EXPECT_TRUE(j[0]["total"].is_null());
    EXPECT_TRUE(j[0]["route"].is_null());
    EXPECT_GT(j[1]["max_turn_deg"].get<double>(), 30.9);
    EXPECT_EQ(j[1]["max_turn_deg"], j[1]["smallest_feasible_deg"]);
    EXPECT_TRUE(j[1]["route"].is_array());
    EXPECT_EQ(j[2]["max_turn_deg"].get<double>(), 60.0);
}

TEST(Cli, SavesTheSceneAndTheRoute)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const CliRun r = cli({"--seed", "3", "--save-scene", (dir / "scene.txt").string(), "--csv",
                          (dir / "route.csv").string(), example("large.txt"), "random", "inverse"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Scene original = readSceneFile(example("large.txt"), "large");
    const Scene saved = readSceneFile(dir / "scene.txt", "saved");
    EXPECT_EQ(saved.XTL, original.XTL);
    EXPECT_EQ(saved.XR, original.XR);
    EXPECT_EQ(saved.RR, original.RR);
    EXPECT_EQ(saved.WR, original.WR);
    // The CSV holds the last command's route: a header and one line per row.
    std::istringstream csv(slurp(dir / "route.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "row,x,radiation,measured,cosine,path_dose,length");
    const auto inverse = lines(r.out)[1];
    int rows = 0;
    std::string last;
    while (std::getline(csv, line)) {
        const auto x = std::stod(line.substr(line.find(',') + 1));
        EXPECT_EQ(x, inverse["route"][rows].get<double>()) << line;
        ++rows;
        last = line;
    }
    EXPECT_EQ(rows, original.N + 1);
    // The last row's dose and length along the path are the whole route's.
    const auto lengthAt = last.rfind(',');
    const auto doseAt = last.rfind(',', lengthAt - 1);
    EXPECT_EQ(std::stod(last.substr(doseAt + 1)), inverse["path_dose"].get<double>());
    EXPECT_EQ(std::stod(last.substr(lengthAt + 1)), inverse["length"].get<double>());

    const CliRun bad = cli({"--csv", (dir / "no" / "route.csv").string(), example("small.txt"), "random"});
    EXPECT_EQ(bad.code, 1);
    fs::remove_all(dir);
}

fs::path scratchDir(const char* what)
{
    const fs::path dir =
        fs::temp_directory_path() / ("trassomer-cli-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Cli, NonFiniteNumbersAreStringsThatReadBack)
{
    // Walls near 1e200: the routes, radiation, totals and lengths are numbers, the
    // cosines overflow to NaN as their rule makes them. Every value printed reads back
    // as the session's very double, NaN as "nan".
    const fs::path dir = scratchDir("inf");
    const fs::path scene = dir / "far.txt";
    {
        std::ofstream(scene) << "4 2 2 1 0\n1e200 0 1e200 4\n3e200 0 3e200 4\n2 1 1\n";
    }
    const CliRun r = cli({"--seed", "4", scene.string(), "random", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("null"), std::string::npos) << r.out;

    Session session;
    session.load(scene, "far", 4);
    const auto objs = lines(r.out);
    ASSERT_EQ(objs.size(), 2u);
    std::set<std::string> forms;
    for (const auto& [k, command] : {std::pair{0, RouteCommand::Random}, std::pair{1, RouteCommand::Smooth}}) {
        const RouteResult want = session.run(command);
        auto expectSame = [&](const nlohmann::json& got, const std::vector<double>& values, const char* key) {
            ASSERT_EQ(got.size(), values.size()) << key;
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (got[i].is_string())
                    forms.insert(got[i].get<std::string>());
                EXPECT_TRUE(sameDouble(cliNumber(got[i]), values[i])) << key << ' ' << i << ": " << got[i];
            }
        };
        expectSame(objs[k]["route"], want.route, "route");
        expectSame(objs[k]["radiation"], want.summary.radiation, "radiation");
        expectSame(objs[k]["cosines"], want.summary.cosines, "cosines");
        EXPECT_TRUE(sameDouble(cliNumber(objs[k]["total"]), want.summary.total));
        EXPECT_TRUE(sameDouble(cliNumber(objs[k]["smoothness"]), *want.summary.smoothness));
        EXPECT_TRUE(sameDouble(cliNumber(objs[k]["sharpest_turn_deg"]), want.summary.sharpestTurnDeg));
    }
    EXPECT_TRUE(forms.count("nan")) << r.out;
    fs::remove_all(dir);
}

// A corridor from −1e308 to 1e308: its widths overflow and a route's positions would
// be infinite. The route is refused with its reason (exit 2), never printed as "inf".
TEST(Cli, RoutesBeyondTheDoublesAreRefused)
{
    const fs::path dir = scratchDir("wide");
    const fs::path scene = dir / "wide.txt";
    {
        std::ofstream(scene) << "4 2 2 1 0\n-1e308 0 -1e308 4\n1e308 0 1e308 4\n0 2 1\n";
    }
    const CliRun r = cli({"--seed", "4", scene.string(), "random"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("«random»: the route's position at row 0 is not finite"), std::string::npos) << r.err;
    fs::remove_all(dir);
}

TEST(Cli, AxesOfScenesFarFromTheOriginAreDrawn)
{
    // Walls two doubles apart at 1e17, and one double apart at 1e300: no tick step the
    // axis would take at a glance moves a number there. The picture is still painted
    // with its axes, and the command ends.
    const fs::path dir = scratchDir("far");
    const char* scenes[] = {
        "4 2 2 1 0\n1e17 0 1e17 4\n100000000000000032 0 100000000000000032 4\n100000000000000016 2 1\n",
        "4 2 2 1 0\n1e300 0 1e300 4\n1.0000000000000002e300 0 1.0000000000000002e300 4\n1e300 2 1\n",
    };
    for (const char* text : scenes) {
        const fs::path scene = dir / "far.txt", plain = dir / "plain.png", axes = dir / "axes.png";
        std::ofstream(scene) << text;
        const CliRun r = cli({"--seed", "2", scene.string(), "random", "--png", axes.string(), "--png-axes"});
        ASSERT_EQ(r.code, 0) << text << r.err;
        ASSERT_EQ(cli({"--seed", "2", scene.string(), "random", "--png", plain.string()}).code, 0);
        const QImage withAxes = QImage(QString::fromStdString(axes.string())).convertToFormat(QImage::Format_RGB32);
        const QImage without = QImage(QString::fromStdString(plain.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(withAxes.isNull()) << text;
        EXPECT_EQ(withAxes.size(), without.size());
        EXPECT_NE(withAxes, without) << text;
    }
    fs::remove_all(dir);
}

TEST(Cli, ReadOnlyFilesAreKeptWithAWarning)
{
    // Each file the CLI may write, made read-only by the user beforehand: the route
    // is still printed, the file keeps its bytes, a warning names it, exit code 1.
    const fs::path dir = scratchDir("readonly");
    struct Case {
        std::vector<std::string> args;
        fs::path file;
    };
    const Case cases[] = {
        {{"--reports", dir.string()}, dir / randomReportName()},
        {{"--csv", (dir / "route.csv").string()}, dir / "route.csv"},
        {{"--png", (dir / "chart.png").string()}, dir / "chart.png"},
        {{"--save-scene", (dir / "saved.txt").string()}, dir / "saved.txt"},
    };
    for (const Case& c : cases) {
        {
            std::ofstream(c.file) << "mine";
        }
        fs::permissions(c.file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        std::vector<std::string> args = c.args;
        for (const std::string& a :
             {std::string("--seed"), std::string("1"), example("small.txt"), std::string("random")})
            args.push_back(a);
        const CliRun r = cli(args);
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_EQ(lines(r.out).size(), 1u) << c.file;
        EXPECT_EQ(slurp(c.file), "mine");
        EXPECT_NE(r.err.find(c.file.filename().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("только для чтения"), std::string::npos) << r.err;
    }
    for (const auto& entry : fs::directory_iterator(dir))  // no temporary file left behind
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

TEST(Cli, APipeInAFilesPlaceIsLeftAsItIs)
{
    // Each file the CLI may write, where a pipe (or a link to one) stands: a plain file
    // in its place would silently replace it; the route is printed, the pipe stays,
    // a message names it, exit code 1.
    const fs::path dir = scratchDir("pipes");
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path link = dir / "to-pipe";
    fs::create_symlink(fifo, link);
    for (const std::string option : {"--csv", "--png", "--save-scene"})
        for (const fs::path& target : {fifo, link}) {
            const CliRun r = cli({option, target.string(), "--seed", "1", example("small.txt"), "random"});
            EXPECT_EQ(r.code, 1) << option << ' ' << target;
            EXPECT_EQ(lines(r.out).size(), 1u) << option;
            EXPECT_NE(r.err.find("не обычный файл"), std::string::npos) << r.err;
        }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

TEST(Cli, ProgressOnRequest)
{
    const CliRun quiet = cli({"--seed", "1", example("large.txt"), "least"});
    EXPECT_EQ(quiet.err, "");
    const CliRun r = cli({"--progress", "--seed", "1", example("large.txt"), "least", "smooth"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, cli({"--seed", "1", example("large.txt"), "least", "smooth"}).out);
    for (const char* line : {"loading 100%\n", "least 50%", "least 100%\n", "smooth 100%\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " in " << r.err;
}

TEST(Cli, CtrlCStopsTheWorkAndWritesNothingMore)
{
    // The inverse problem over 100 001 rows, where the measured value is reached
    // nowhere but near the one source, takes seconds, and it runs eight times;
    // Ctrl+C seconds in stops one of them, however fast the machine: the route printed before stays, no CSV or PNG
    // appears, nothing is left half written, and the exit code says so.
    if (std::system("command -v timeout >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no timeout(1)";
    const fs::path dir = scratchDir("interrupt");
    const fs::path scene = dir / "long.txt";
    {
        std::ofstream out(scene);
        out << "100000 2 2 1 1\n0 0 0 100000\n10 0 10 100000\n5 5 1\n";
        for (int r = 0; r <= 100000; ++r)
            out << "0.5 ";
    }
    std::ostringstream args;
    args << "--seed 1 --reports '" << dir.string() << "' --csv '" << (dir / "route.csv").string() << "' --png '"
         << (dir / "chart.png").string() << "' '" << scene.string() << "' random";
    constexpr std::size_t kInverses = 8;
    for (std::size_t k = 0; k < kInverses; ++k)
        args << " inverse";
    // timeout sends SIGINT as Ctrl+C would, and passes on the exit code.
    const CliRun r = program(args.str(), "timeout --preserve-status -s INT 5 ");
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "route.csv"));
    EXPECT_FALSE(fs::exists(dir / "chart.png"));
    EXPECT_FALSE(fs::exists(dir / smoothReportName()));
    const auto printed = lines(r.out);
    ASSERT_GE(printed.size(), 1u);
    ASSERT_LE(printed.size(), kInverses) << "nothing was stopped";
    EXPECT_EQ(printed[0]["command"], "random");
    for (std::size_t k = 1; k < printed.size(); ++k)
        EXPECT_EQ(printed[k]["command"], "inverse");
    // The random route's report is whole: the route printed, to the last row.
    EXPECT_EQ(slurp(dir / randomReportName()),
              formatRouteReport(printed[0]["route"].get<std::vector<double>>(), printed[0]["total"].get<double>(),
                                RowNumberForm::AsDouble));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The dark runs (boundaries are black and 3 px wide) along one line of the picture.
std::vector<int> darkRuns(const QImage& image, int y)
{
    std::vector<int> centres;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool dark = x < image.width() && qGray(image.pixel(x, y)) < 60;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            centres.push_back((start + x - 1) / 2);
            start = -1;
        }
    }
    return centres;
}

}  // namespace

TEST(Cli, AViewOfALongCorridorShowsBothWallsInside)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-view-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path scene = dir / "long.txt", whole = dir / "whole.png", region = dir / "region.png";
    // Walls at x 0 and 60 over rows 0 … 3000, one source at (30, 1050) of radius 5.
    std::ofstream(scene) << "3000 2 2 1 0\n0 0 0 3000\n60 0 60 3000\n30 1050 5\n";
    CliRun r = cli({scene.string(), "--png", whole.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    r = cli({scene.string(), "--png", region.string(), "--view", "-20,80,1000,1100"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage w(QString::fromStdString(whole.string())), v(QString::fromStdString(region.string()));
    const QRectF area = plotArea(v.size());
    const int y = int(area.center().y());
    // x 0 and 60 of −20 … 80 lie at a fifth and four fifths of the plot area's width.
    const std::vector<int> walls = darkRuns(v, y);
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_NEAR(walls[0], area.left() + area.width() * 0.2, 3);
    EXPECT_NEAR(walls[1], area.left() + area.width() * 0.8, 3);
    // Row 1050 is the middle of rows 1000 … 1100: the source's centre is there, green.
    const QColor centre = v.pixelColor(int(area.left() + area.width() * 0.5), y);
    EXPECT_GT(centre.green(), centre.red() + 60);
    // The whole view squeezes the corridor's 60 into a sliver of a 3000-wide view.
    const std::vector<int> sliver = darkRuns(w, y);
    ASSERT_FALSE(sliver.empty());
    EXPECT_LT(sliver.back() - sliver.front(), 25);
    // A region that names nothing is refused as bad usage.
    for (const char* bad : {"1,0,0,10", "0,1,5,5", "0,1,2", "0,1,2,x", "0,1,2,3,4", "nan,1,2,3"}) {
        r = cli({scene.string(), "--png", region.string(), "--view", bad});
        EXPECT_EQ(r.code, 2) << bad;
    }
    fs::remove_all(dir);
}

// Past 20 000 sources the SVG holds them as one picture, as it holds the heat map:
// a document of kilobytes, not one of gigabytes, that shows what the PNG shows.
TEST(Cli, TheSvgOfManySourcesHoldsThemAsOnePicture)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-svg-many-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ostringstream scene;
    constexpr int kSources = 25000;
    scene << "100 2 2 " << kSources << " 0\n0 0 0 100\n50 0 50 100\n";
    for (int k = 0; k < kSources; ++k)  // a lattice of sources, each a fixed radius
        scene << (k % 125) * 0.4 + 0.2 << ' ' << (k / 125) * 0.5 << " 0.3\n";
    std::ofstream(dir / "many.txt") << scene.str();
    const fs::path svg = dir / "many.svg", png = dir / "many.png";
    const CliRun r = cli({(dir / "many.txt").string(), "--svg", svg.string(), "--png", png.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t images = 0, circles = 0;
    for (std::size_t at = text.find("<image"); at != std::string::npos; at = text.find("<image", at + 1))
        ++images;
    for (std::size_t at = text.find("<circle"); at != std::string::npos; at = text.find("<circle", at + 1))
        ++circles;
    EXPECT_EQ(images, 2u);      // the heat map and the sources
    EXPECT_LT(circles, 1000u);  // the walls' points and the ticks, not a circle a source
    EXPECT_LT(text.size(), 4u << 20);

    // Drawn, its plot matches the PNG's but for smoothing along the edges.
    const QImage drawn = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(drawn.isNull());
    QImage rendered(drawn.size(), QImage::Format_ARGB32);
    rendered.fill(Qt::white);
    {
        QSvgRenderer renderer(QString::fromStdString(svg.string()));
        ASSERT_TRUE(renderer.isValid());
        QPainter painter(&rendered);
        renderer.render(&painter);
    }
    const QRect plot = plotArea(drawn.size()).toAlignedRect().adjusted(40, 40, -40, -40);  // clear of the axes' marks
    int differ = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QColor a = drawn.pixelColor(x, y), b = rendered.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 96)
                ++differ;
        }
    EXPECT_LT(differ, plot.width() * plot.height() / 50) << "of " << plot.width() * plot.height();
    fs::remove_all(dir);
}

TEST(Cli, TheSvgIsAVectorPictureWithAxes)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-cli-svg-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path svg = dir / "chart.svg";
    const CliRun r = cli({"--seed", "3", example("small.txt"), "random", "--svg", svg.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(svg);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const Scene scene = readSceneFile(example("small.txt"), "small.txt");
    // Lines of their own: the route, the two walls, the source circles (and rows and ticks).
    EXPECT_GE(count("<polyline"), 3u + std::size_t(scene.M()));
    // Markers as circles: every boundary point, source and route point.
    EXPECT_GE(count("<circle"),
              scene.XTL.size() + scene.XTR.size() + std::size_t(scene.M()) + std::size_t(scene.N) + 1);
    EXPECT_EQ(count("<image"), 1u);  // the heat map
    // The axes' numbers as text: row 0 along the left and the colour scale's caption.
    EXPECT_NE(text.find(">0</text>"), std::string::npos);
    EXPECT_NE(text.find(">радиация</text>"), std::string::npos);
    fs::remove_all(dir);
}
