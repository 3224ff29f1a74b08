// Pinned routes: the golden files hold what the reference searches give for every
// scene under examples/ and tests/data/scenes/, on the golden command sequence.
// The session must give the very same doubles, and so must the reference itself
// (so the files are what they claim to be). Write them again with
//   build/tests/make_golden tests/data/golden examples/*.txt tests/data/scenes/*.txt
#include "golden_commands.h"
#include "oracle/reference_searches.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One command's result in a form shared by the golden files, the session and the reference, so
// that expectSame can compare them.
struct Shown {
    std::string command;
    std::vector<double> route, radiation;
    double total = 0.0;
    std::vector<double> cosines;
    // Empty means the command shows no smoothness; a NaN here means the file holds null for it.
    std::optional<double> smoothness;
};

// A JSON number, or NaN where the file holds null (JSON has no NaN).
double number(const nlohmann::json& j)
{
    return j.is_null() ? std::nan("") : j.get<double>();
}

// A null element becomes NaN and is not dropped, so the list keeps its length and later values
// keep their index.
std::vector<double> numbers(const nlohmann::json& j)
{
    std::vector<double> out;
    for (const auto& v : j)
        out.push_back(number(v));
    return out;
}

// Bits are compared first, so 0 and −0 differ. Two NaNs match whatever their bits, because null in
// the file keeps neither sign nor payload.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool sameDoubles(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameDouble(a[i], b[i]))
            return false;
    return true;
}

struct Golden {
    std::string name;
    // Stays empty when neither scene folder has name.txt; EverySceneHasItsFile reports that.
    fs::path scene;
    std::vector<Shown> lines;
};

// Finds the scene of each golden file by its stem (small goes with small.txt) and turns each text
// line into one Shown. The search does not stop at the first match, so a name present in both
// folders takes the scene under the test data.
std::vector<Golden> goldenFiles()
{
    std::vector<Golden> out;
    for (const auto& entry : fs::directory_iterator(fs::path(TRASSOMER_TEST_DATA) / "golden")) {
        Golden g;
        g.name = entry.path().stem().string();
        for (const fs::path& dir : {fs::path(TRASSOMER_EXAMPLES), fs::path(TRASSOMER_TEST_DATA) / "scenes"}) {
            if (fs::exists(dir / (g.name + ".txt")))
                g.scene = dir / (g.name + ".txt");
        }
        std::ifstream in(entry.path());
        for (std::string text; std::getline(in, text);) {
            // Each line is a JSON object of its own; parse throws on a malformed or blank line and
            // at() on a missing key, which fails the calling test.
            const auto j = nlohmann::json::parse(text);
            Shown s;
            s.command = j.at("command").get<std::string>();
            s.route = numbers(j.at("route"));
            s.radiation = numbers(j.at("radiation"));
            s.total = number(j.at("total"));
            s.cosines = numbers(j.at("cosines"));
            if (s.command != "inverse")  // the only command that shows no smoothness
                s.smoothness = number(j.at("smoothness"));
            g.lines.push_back(std::move(s));
        }
        out.push_back(std::move(g));
    }
    return out;
}

void expectSame(const Shown& expected, const Shown& got, const std::string& where)
{
    EXPECT_EQ(got.command, expected.command) << where;
    EXPECT_TRUE(sameDoubles(got.route, expected.route)) << where << ": route";
    EXPECT_TRUE(sameDoubles(got.radiation, expected.radiation)) << where << ": radiation";
    EXPECT_TRUE(sameDouble(got.total, expected.total)) << where << ": total " << got.total;
    EXPECT_TRUE(sameDoubles(got.cosines, expected.cosines)) << where << ": cosines";
    // Both must be present or both absent before the dereferences below; this returns from the
    // helper only, so the caller's remaining commands are still compared.
    ASSERT_EQ(got.smoothness.has_value(), expected.smoothness.has_value()) << where;
    if (got.smoothness) {
        EXPECT_TRUE(sameDouble(*got.smoothness, *expected.smoothness)) << where << ": smoothness";
    }
}

// Checks the match both ways: a golden file needs a scene and at least one line, and a scene file
// needs a golden file.
TEST(GoldenRoutes, EverySceneHasItsFile)
{
    const auto files = goldenFiles();
    std::vector<std::string> names;
    for (const Golden& g : files) {
        names.push_back(g.name);
        EXPECT_FALSE(g.scene.empty()) << g.name << ": no scene of that name";
        EXPECT_FALSE(g.lines.empty()) << g.name;
    }
    for (const fs::path& dir : {fs::path(TRASSOMER_EXAMPLES), fs::path(TRASSOMER_TEST_DATA) / "scenes"}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            // Reports the program wrote beside a sample scene are no scenes.
            const bool report =
                entry.path().filename() == randomReportName() || entry.path().filename() == smoothReportName();
            if (entry.path().extension() == ".txt" && !report) {
                EXPECT_NE(std::find(names.begin(), names.end(), entry.path().stem().string()), names.end())
                    << entry.path() << " has no golden file";
            }
        }
    }
}

TEST(GoldenRoutes, TheSessionGivesTheVeryDoubles)
{
    for (const Golden& g : goldenFiles()) {
        // A fresh session per file, seeded once by the load: the commands continue one random
        // sequence, so a change in the draws of one shifts the results of those after it.
        Session session;
        session.load(g.scene, g.name, kGoldenSeed);
        const auto commands = goldenCommands(session.scene().hasMeasurements());
        // The command list depends on whether the scene has measurements. A different count ends
        // the test here, since the loop indexes g.lines by command.
        ASSERT_EQ(g.lines.size(), commands.size()) << g.name;
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const RouteResult r = session.run(*commandFromName(commands[k]));
            expectSame(g.lines[k],
                       {std::string(commandName(r.command)), r.route, r.summary.radiation, r.summary.total,
                        r.summary.cosines, r.summary.smoothness},
                       g.name + " line " + std::to_string(k + 1));
        }
    }
}

TEST(GoldenRoutes, TheReferenceGivesTheVeryDoubles)
{
    for (const Golden& g : goldenFiles()) {
        const Scene scene = readSceneFile(g.scene, g.name);
        // The same seed and command list as in the session test, so both are held to the same
        // golden lines.
        const auto runs = reference::runCommands(scene, kGoldenSeed, goldenCommands(scene.hasMeasurements()));
        ASSERT_EQ(g.lines.size(), runs.size()) << g.name;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const auto& r = runs[k];
            expectSame(g.lines[k], {r.command, r.route, r.radiation, r.total, r.cosines, r.smoothness},
                       g.name + " line " + std::to_string(k + 1));
        }
    }
}

}  // namespace
