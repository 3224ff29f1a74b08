// The run's state and the editor's rules, without a window.
#include "session/session.h"
#include "session/tradeoff_display.h"

#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "scene/scene_file.h"
#include "words/scene_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

Decimal dec(const char* text)
{
    return Decimal::parse(text).value();
}
Decimal dec(double v)
{
    return Decimal::fromDouble(v);
}
Decimal dec(int v)
{
    return Decimal::fromParts(v, 0);
}

// Rows 0 … 10; left boundary (0, 0), (0, 5), (0, 10); right (10, 2), (10, 10);
// one source at (5, 5) radius 1.
constexpr const char* kScene = "10 3 2 1 0\n0 0 0 5 0 10\n10 2 10 10\n5 5 1\n";

Session opened(const std::string& text, std::uint32_t seed = 1, fs::path folder = {})
{
    Session s;
    s.open(parseScene(text, "scene.txt"), std::move(folder), seed);
    return s;
}

const PointRef kSource1{PointKind::Source, 0};
const PointRef kLeft1{PointKind::LeftPoint, 0};
const PointRef kLeft2{PointKind::LeftPoint, 1};
const PointRef kRight2{PointKind::RightPoint, 1};

TEST(SessionLoad, SourceOnePassesThroughTheMoveFields)
{
    // A field that the copy changes stores its value back, rounded to 15 digits; one
    // that keeps its value stores nothing. The fields start at 0, 0 and 0.4.
    struct Case {
        const char* source;
        std::vector<double> stored;  // x, y, r afterwards
        MoveFields fields;
    } const cases[] = {
        {"0 0 0.4", {0, 0, 0.4}, {dec(0), dec(0), dec("0.4")}},
        {"2.5 1 1", {2.5, 1, 1}, {dec("2.5"), dec(1), dec(1)}},
        {"1.23456789012345678 2.00000000000000004 0.333333333333333333",
         {1.23456789012346, 2, 0.333333333333333},
         {dec("1.23456789012346"), dec(2), dec("0.333333333333333")}},
        // Rounds to the field's own 0.4, so the radius keeps all its digits.
        {"0 0 0.40000000000000008", {0, 0, 0.40000000000000008}, {dec(0), dec(0), dec("0.4")}},
        // −0 equals the field's 0 and is kept as it is.
        {"-0 1e-300 5", {-0.0, 1e-300, 5}, {dec(0), dec(1e-300), dec(5)}},
    };
    for (const Case& c : cases) {
        const Session s =
            opened(std::string("2 2 2 2 0\n0 0 0 2\n5 0 5 2\n") + c.source + "\n1.23456789012345678 1 1\n");
        const Scene& sc = s.scene();
        EXPECT_EQ(sc.XR[0], c.stored[0]) << c.source;
        EXPECT_EQ(std::signbit(sc.XR[0]), std::signbit(c.stored[0])) << c.source;
        EXPECT_EQ(sc.YR[0], c.stored[1]) << c.source;
        EXPECT_EQ(sc.RR[0], c.stored[2]) << c.source;
        EXPECT_EQ(s.moveFields(), c.fields) << c.source;
        EXPECT_EQ(sc.XR[1], 1.23456789012345678) << "only source 1 is selected";
    }
}

TEST(SessionLoad, FillsTheTableSeedsAndPointsReportsBesideTheFile)
{
    const fs::path dir = fs::temp_directory_path() / ("trassomer-session-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "scene.txt") << "2 2 2 1 0\n0 0 0 2\n5 0 5 2\n2.5 1 1\n";
    }
    Session s;
    s.load(dir / "scene.txt", "scene.txt", 77);
    EXPECT_EQ(s.scene().GL, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(s.scene().GR, (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(s.reportFolder(), dir);
    EXPECT_EQ(s.rng().state(), 77u);
    EXPECT_TRUE(s.commandAvailable(RouteCommand::Random));
    EXPECT_FALSE(s.commandAvailable(RouteCommand::Inverse));

    // A file that cannot be used leaves the run as it was.
    {
        std::ofstream(dir / "bad.txt") << "2 2 2 1 0\n0 0 0 2\n5 0 5 x\n";
    }
    const Scene before = s.scene();
    EXPECT_THROW(s.load(dir / "bad.txt", "bad.txt", 5), SceneFileError);
    EXPECT_EQ(s.scene().XTR, before.XTR);
    EXPECT_EQ(s.rng().state(), 77u);
    EXPECT_EQ(s.reportFolder(), dir);
    fs::remove_all(dir);
}

TEST(SessionLoad, SourceOneValuesTheFieldsCannotHoldAreRefused)
{
    // From 1.797693134862315e308 on a value rounds to 1.79769313486232e308 in the
    // 15-digit fields, past the largest double: source 1 would be lost, so the load is
    // refused and names the value. Source 2 is never shown by a load and keeps it.
    const fs::path dir = fs::temp_directory_path() / ("trassomer-fields-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* sources;
        const char* refusal;  // nothing when the load goes through
    } const cases[] = {
        {"1 1 1.7976931348623157e308", "радиус источника 1 (1.7976931348623157e+308)"},
        {"1 -1.7976931348623155e308 1", "y центра источника 1"},
        {"1.7976931348623151e308 1 1", "x центра источника 1"},  // the least double refused
        {"1.797693134862315e308 1 1", nullptr},                  // reads as the double just below: rounds down
        {"1 1 1.79769313486231e308", nullptr},
    };
    for (const Case& c : cases) {
        {
            std::ofstream(dir / "scene.txt") << "2 2 2 2 0\n0 0 0 2\n5 0 5 2\n"
                                             << c.sources << "\n2 2 1.7976931348623157e308\n";
        }
        Session s;
        if (!c.refusal) {
            s.load(dir / "scene.txt", "scene.txt", 1);
            EXPECT_EQ(s.scene().RR[1], 1.7976931348623157e308);
            EXPECT_TRUE(std::isfinite(s.scene().RR[0]) && s.scene().RR[0] > 0);
            continue;
        }
        try {
            s.load(dir / "scene.txt", "scene.txt", 1);
            ADD_FAILURE() << "loaded " << c.sources;
        } catch (const SceneFileError& e) {
            EXPECT_NE(sceneFaultText(e.fault()).find(c.refusal), std::string::npos) << e.what();
            EXPECT_FALSE(s.loaded());
        }
    }
    fs::remove_all(dir);
}

TEST(SessionLoad, WithoutSourcesTheFieldsKeepTheirValues)
{
    const Session s = opened("2 2 2 0 0\n0 0 0 2\n5 0 5 2\n");
    EXPECT_EQ(s.moveFields(), MoveFields{});
    EXPECT_EQ(s.pointCount(PointKind::Source), 0);
}

TEST(SessionLoad, NothingRunsBeforeALoad)
{
    Session s;
    for (const RouteCommandInfo& info : kRouteCommands) {
        EXPECT_FALSE(s.commandAvailable(info.command)) << info.name;
        EXPECT_THROW(s.run(info.command), std::logic_error) << info.name;
    }
}

struct AddCase {
    const char* name;
    const char* scene;
    std::optional<PointKind> kind;
    double x, y;
    bool added;
    int M, TL, TR, N;
};

TEST(SessionEditor, AddingPoints)
{
    const AddCase cases[] = {
        {"source, any y", kScene, PointKind::Source, 9, 12, true, 2, 3, 2, 10},
        {"left with a taken y", kScene, PointKind::LeftPoint, 7, 5, false, 1, 3, 2, 10},
        {"right with that y", kScene, PointKind::RightPoint, 9, 5, true, 1, 3, 3, 10},
        {"left beyond the last row", kScene, PointKind::LeftPoint, 1, 12, true, 1, 4, 2, 12},
        {"right beyond the last row", kScene, PointKind::RightPoint, 1, 12.9, true, 1, 3, 3, 12},
        {"left inside", kScene, PointKind::LeftPoint, 1, 3, true, 1, 4, 2, 10},
        {"12.7 already on the left", "10 2 2 1 0\n0 0 0 12.7\n10 0 10 10\n5 5 1\n", PointKind::LeftPoint, 1, 3, true, 1,
         3, 2, 12},
        {"no kind", kScene, std::nullopt, 1, 3, false, 1, 3, 2, 10},
    };
    for (const AddCase& c : cases) {
        Session s = opened(c.scene);
        EXPECT_EQ(s.addPoint(c.kind, dec(c.x), dec(c.y), dec(2)), c.added) << c.name;
        const Scene& sc = s.scene();
        EXPECT_EQ(sc.M(), c.M) << c.name;
        EXPECT_EQ(sc.TL(), c.TL) << c.name;
        EXPECT_EQ(sc.TR(), c.TR) << c.name;
        EXPECT_EQ(sc.N, c.N) << c.name;
        // Every per-row array follows N, and the table describes the points.
        for (const auto* rows : {&sc.GL, &sc.GR, &sc.PX})
            EXPECT_EQ(rows->size(), static_cast<std::size_t>(c.N) + 1) << c.name;
        EXPECT_EQ(sc.GL, boundaryRows(sc.XTL, sc.YTL, sc.N)) << c.name;
        EXPECT_EQ(sc.GR, boundaryRows(sc.XTR, sc.YTR, sc.N)) << c.name;
    }
}

TEST(SessionEditor, AddedBoundaryPointIsSortedInAndTheTableRefreshed)
{
    Session s = opened(kScene);
    ASSERT_TRUE(s.addPoint(PointKind::RightPoint, dec(7), dec(0), dec(0)));
    EXPECT_EQ(s.scene().YTR, (std::vector<double>{0, 2, 10}));
    EXPECT_EQ(s.scene().XTR, (std::vector<double>{7, 10, 10}));
    EXPECT_EQ(s.scene().GR[0], 7.0);
    EXPECT_EQ(s.scene().GR[1], 8.5);
}

TEST(SessionEditor, SortingKeepsEqualYInOrderAndSortsEarlierDisorder)
{
    Session s = opened(kScene);
    s.moveY(kLeft1, dec(7));  // left boundary now 7, 5, 10: unsorted
    ASSERT_EQ(s.scene().YTL, (std::vector<double>{7, 5, 10}));
    ASSERT_TRUE(s.addPoint(PointKind::LeftPoint, dec(3), dec(2), dec(0)));
    EXPECT_EQ(s.scene().YTL, (std::vector<double>{2, 5, 7, 10}));
    EXPECT_EQ(s.scene().XTL, (std::vector<double>{3, 0, 0, 0}));
}

TEST(SessionEditor, TwoAddsMakeTwoSourcesButOneBoundaryPoint)
{
    Session s = opened(kScene);
    for (int k = 0; k < 2; ++k) {
        s.addPoint(PointKind::Source, dec(3), dec(4), dec("1.5"));
        s.addPoint(PointKind::LeftPoint, dec(1), dec(7), dec(0));
    }
    EXPECT_EQ(s.scene().M(), 3);
    EXPECT_EQ(s.scene().RR[2], 1.5);
    EXPECT_EQ(s.scene().TL(), 4);
}

TEST(SessionEditor, MovesStoreIntoTheAddressedPointOnly)
{
    struct Case {
        const char* name;
        std::optional<PointRef> target;
        std::vector<double> Scene::*list;
        std::size_t index;
    } const cases[] = {
        {"source", kSource1, &Scene::XR, 0},
        {"left", kLeft2, &Scene::XTL, 1},
        {"right", kRight2, &Scene::XTR, 1},
    };
    for (const Case& c : cases) {
        Session s = opened(kScene);
        const Scene before = s.scene();
        s.moveX(c.target, dec("6.5"));
        EXPECT_EQ((s.scene().*c.list)[c.index], 6.5) << c.name;
        EXPECT_EQ(s.moveFields().x, dec("6.5")) << c.name;
        // Nothing else changes, the table included.
        Scene expected = before;
        (expected.*c.list)[c.index] = 6.5;
        EXPECT_EQ(s.scene().XR, expected.XR) << c.name;
        EXPECT_EQ(s.scene().XTL, expected.XTL) << c.name;
        EXPECT_EQ(s.scene().XTR, expected.XTR) << c.name;
        EXPECT_EQ(s.scene().GL, before.GL) << c.name;
        EXPECT_EQ(s.scene().GR, before.GR) << c.name;
    }
}

TEST(SessionEditor, ChangesWithoutAPointStoreNothing)
{
    const std::optional<PointRef> targets[] = {std::nullopt, PointRef{PointKind::Source, 1},
                                               PointRef{PointKind::LeftPoint, -1}, PointRef{PointKind::RightPoint, 2}};
    for (const auto& target : targets) {
        Session s = opened(kScene);
        const Scene before = s.scene();
        s.moveX(target, dec(1));
        EXPECT_EQ(s.moveY(target, dec(1)), dec(1));
        s.setRadius(target, dec(1));
        EXPECT_EQ(s.moveFields(), (MoveFields{dec(1), dec(1), dec(1)}));
        EXPECT_EQ(s.scene().XR, before.XR);
        EXPECT_EQ(s.scene().YR, before.YR);
        EXPECT_EQ(s.scene().RR, before.RR);
        EXPECT_EQ(s.scene().XTL, before.XTL);
        EXPECT_EQ(s.scene().YTL, before.YTL);
        EXPECT_EQ(s.scene().XTR, before.XTR);
        EXPECT_EQ(s.scene().YTR, before.YTR);
    }
}

TEST(SessionEditor, RadiusIsStoredForSourcesOnly)
{
    Session s = opened(kScene);
    s.setRadius(kLeft1, dec("2.25"));
    EXPECT_EQ(s.scene().RR[0], 1.0);
    EXPECT_EQ(s.moveFields().r, dec("2.25"));
    s.setRadius(kSource1, dec("2.25"));
    EXPECT_EQ(s.scene().RR[0], 2.25);
}

TEST(SessionEditor, BoundaryYNeverTakesAnotherPointsY)
{
    struct Case {
        const char* name;
        PointRef point;
        const char* y;
        std::vector<double> YTL;
        Decimal shown;
    } const cases[] = {
        {"onto another point's y", kLeft1, "10", {0, 5, 10}, dec(0)},
        {"onto its own y", kLeft2, "5.0", {0, 5, 10}, dec(5)},
        {"past its neighbour: stored, left unsorted", kLeft1, "7", {7, 5, 10}, dec(7)},
    };
    for (const Case& c : cases) {
        Session s = opened(kScene);
        s.select(c.point);
        EXPECT_EQ(s.moveY(c.point, dec(c.y)), c.shown) << c.name;
        EXPECT_EQ(s.moveFields().y, c.shown) << c.name;
        EXPECT_EQ(s.scene().YTL, c.YTL) << c.name;
        EXPECT_EQ(s.scene().N, 10) << c.name;
    }
    // A source has no such rule.
    Session s = opened("2 2 2 2 0\n0 0 0 2\n5 0 5 2\n1 1 1\n2 2 1\n");
    EXPECT_EQ(s.moveY(kSource1, dec(2)), dec(2));
    EXPECT_EQ(s.scene().YR, (std::vector<double>{2, 2}));
}

TEST(SessionEditor, RefusedYOfManyDigitsComesBackRounded)
{
    // The field can only show the old y with 15 digits; that value is a change of
    // its own, and no other point has it, so it is stored.
    Session s = opened("2 2 2 1 0\n0 0.12345678901234567 0 2\n5 0 5 2\n1 1 1\n");
    s.select(kLeft1);
    ASSERT_EQ(s.scene().YTL[0], 0.123456789012346);  // the selection stored it already
    Session t = opened("2 2 2 1 0\n0 0.12345678901234567 0 2\n5 0 5 2\n1 1 1\n");
    t.moveX(kLeft1, dec(0));
    EXPECT_EQ(t.moveY(kLeft1, dec(2)), dec("0.123456789012346"));
    EXPECT_EQ(t.scene().YTL, (std::vector<double>{0.123456789012346, 2}));
}

TEST(SessionEditor, SelectingCopiesThePointAndReturnsTheFields)
{
    Session s = opened(kScene);
    s.setRadius(kSource1, dec("2.25"));
    const MoveFields f = s.select(kRight2);
    EXPECT_EQ(f, (MoveFields{dec(10), dec(10), dec("2.25")}));  // the radius keeps its last value
    EXPECT_EQ(s.scene().XTR, (std::vector<double>{10, 10}));
    EXPECT_EQ(s.scene().YTR, (std::vector<double>{2, 10}));
    // A point that does not exist changes nothing.
    EXPECT_EQ(s.select(PointRef{PointKind::Source, 3}), f);
}

TEST(SessionRoutes, SmoothRefreshesTheTableTheOthersReadItAsItIs)
{
    Session s = opened("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n", 9);
    s.moveX(kLeft1, dec(6));  // row 0 now runs from 6 (and row 4 from 0)
    const std::vector<double> stale = s.scene().GL;
    ASSERT_EQ(stale[0], 0.0);
    for (const RouteCommand c : {RouteCommand::Random, RouteCommand::Least}) {
        const RouteResult r = s.run(c);
        EXPECT_EQ(*r.summary.smoothness, PR(stale, s.scene().GR, r.route)) << commandName(c);
        EXPECT_EQ(s.scene().GL, stale) << commandName(c);
        EXPECT_GT(r.route[0], 6.0) << "the search itself sees the move";
    }
    const RouteResult smooth = s.run(RouteCommand::Smooth);
    EXPECT_EQ(s.scene().GL, boundaryRows(s.scene().XTL, s.scene().YTL, 4));
    EXPECT_EQ(s.scene().PX, smooth.route);
}

TEST(SessionRoutes, WallsFromTheEdgesOfTheDoublesGiveTheirRowsAndRoutes)
{
    // The left wall runs from (−3, −1e308) to (1, 1e308): x = −1 on every row. The right
    // one from (1e308, −1e308) to (14, 10): x = 24 − r, to within 1e−306. The source
    // covers the whole corridor.
    Session s = opened("10 2 2 1 0\n-3 -1e308 1 1e308\n1e308 -1e308 14 10\n10 5 40\n", 3);
    const Scene& sc = s.scene();
    for (int r = 0; r <= 10; ++r) {
        EXPECT_NEAR(sc.GL[r], -1.0, 1e-14) << r;
        EXPECT_NEAR(sc.GR[r], 24.0 - r, 1e-13) << r;
    }
    const auto inside = [&](const RouteResult& route) {
        ASSERT_EQ(route.route.size(), 11u);
        for (int r = 0; r <= 10; ++r) {
            EXPECT_GT(route.route[r], sc.GL[r]) << r;
            EXPECT_LT(route.route[r], sc.GR[r]) << r;
            EXPECT_GT(route.summary.radiation[r], 0.0) << r;
        }
        EXPECT_TRUE(std::isfinite(route.summary.total) && route.summary.total > 0) << route.summary.total;
    };
    inside(s.run(RouteCommand::Random));
    // A straight route fits (x between −1 and 14 on every row): the smoothest turns nowhere.
    const RouteResult smooth = s.run(RouteCommand::Smooth, SearchMethod::Optimal);
    inside(smooth);
    EXPECT_EQ(sharpestTurnDeg(smooth.route), 0.0);
}

TEST(SessionRoutes, RaisedRowsAreSolvedAsMeasuredZero)
{
    Session s = opened("2 2 2 1 1\n0 0 0 2\n10 0 10 2\n5 1 3\n1 1 1\n", 9);
    s.addPoint(PointKind::LeftPoint, dec(0), dec(4), dec(0));
    s.addPoint(PointKind::RightPoint, dec(10), dec(4), dec(0));
    ASSERT_EQ(s.scene().N, 4);
    const RouteResult r = s.run(RouteCommand::Inverse);
    EXPECT_EQ(r.route.size(), 5u);
    EXPECT_EQ(s.scene().WR, (std::vector<double>{1, 1, 1, 0, 0}));
    EXPECT_EQ(s.scene().WX, r.route);
    // Measured 0 is what the least radioactive route looks for: same doubles on those rows.
    Rng rng;
    rng.srand(9);
    const auto least = searchRows(s.scene(), RowObjective::LeastRadiation, rng);
    EXPECT_EQ(least[3], r.route[3]);
    EXPECT_EQ(least[4], r.route[4]);
}

TEST(SessionRoutes, CommandsContinueOneSequence)
{
    const std::string text = "4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n";
    Session a = opened(text, 42), b = opened(text, 42);
    const RouteResult first = a.run(RouteCommand::Random);
    const RouteResult second = a.run(RouteCommand::Random);
    EXPECT_NE(first.route, second.route);
    EXPECT_EQ(b.run(RouteCommand::Random).route, first.route);
    EXPECT_EQ(a.rng().draws(), 10u);  // one draw per row and route
    a.run(RouteCommand::Least);
    EXPECT_EQ(a.rng().draws(), 10u + 5u * kRowSearchDraws);
}

TEST(SessionRoutes, ASearchThatThrowsLeavesTheRunAsItWas)
{
    Session s = opened("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 2 3\n0 1 2 1 0\n", 3);
    s.moveX(kLeft1, dec(2));
    const Scene before = s.scene();
    const auto state = s.rng().state();
    for (const RouteCommand c : {RouteCommand::Inverse, RouteCommand::Smooth}) {
        // Stopped at its second report, within the search.
        int reports = 0;
        EXPECT_THROW(s.run(c,
                           [&](int, int) {
                               if (++reports == 2)
                                   throw std::runtime_error("stop");
                           }),
                     std::runtime_error);
        EXPECT_EQ(s.rng().state(), state);
        EXPECT_EQ(s.scene().GL, before.GL);
        EXPECT_EQ(s.scene().WX, before.WX);
        EXPECT_EQ(s.scene().PX, before.PX);
    }
}

TEST(SessionRoutes, ProgressReportsWithoutChangingTheResult)
{
    const std::string text = "6 2 2 2 1\n0 0 1 6\n9 0 10 6\n4 2 3\n6 5 2\n0 1 2 1 0 0.5 1\n";
    for (const RouteCommand c : {RouteCommand::Inverse, RouteCommand::Smooth}) {
        Session quiet = opened(text, 3), loud = opened(text, 3);
        int steps = 0, last = 0, total = 0;
        const RouteResult a = quiet.run(c);
        // A row search also reports within a row (the rows done so far), so that it
        // can be stopped there: the count only ever rises, one row at a time, to the
        // total. The smoothest route counts members, the start population as one
        // generation more; on a short corridor it reports whole generations.
        const int unit = c == RouteCommand::Smooth ? kSmoothRoutes : 1;
        const RouteResult b = loud.run(c, [&](int done, int of) {
            EXPECT_TRUE(done == last || done == last + unit) << done << " after " << last;
            steps += done == last + unit;
            last = done;
            total = of;
        });
        EXPECT_EQ(a.route, b.route);
        EXPECT_EQ(quiet.rng().draws(), loud.rng().draws());
        EXPECT_EQ(last, total);
        EXPECT_EQ(steps, c == RouteCommand::Smooth ? kSmoothGenerations + 1 : 7);
    }
}

struct EditStep {
    const char* name;
    std::function<void(Session&)> apply;
};

// Clear of radiation only on opposite sides of rows 1 and 3, with measurements.
constexpr const char* kZigzagScene = "4 2 2 3 1\n0.5 0 0.5 4\n8 0 8 4\n2 1 2 6 3 2 4 2 1.5\n0 0 0 0 0\n";
// Rows 0 and 1 in (0, 1), row 2 in (5, 6): every route turns more than 30.9°.
constexpr const char* kJoggedScene = "2 3 3 1 1\n0 0 0 1 5 2\n1 0 1 1 6 2\n0.5 1 0.3\n0 0 0\n";

TEST(SessionRoutes, TheCurveRefusesMoreDistinctLimitsThanItTakes)
{
    const Session s = opened(kZigzagScene, 3);
    std::vector<double> many;
    for (std::size_t k = 1; k <= kMostTurnLimits + 1; ++k)
        many.push_back(static_cast<double>(k) * 0.1);
    EXPECT_THROW(s.tradeoff(many), TooManyTurnLimits);
    // Repeats count once: a long list of one limit is taken.
    const std::vector<double> repeated(kMostTurnLimits + 1, 20.0);
    EXPECT_NO_THROW(s.tradeoff(repeated));
}

TEST(SessionRoutes, ACurveThatWouldPassTheMemoryBudgetIsRefusedBeforeItStarts)
{
    // 100 001 rows by the path measure: each limit keeps two routes of 800 008 bytes,
    // 1 600 016 bytes, beside the searches' 512 MiB within 1 GiB: the routes of 335
    // limits (the one the curve adds included) take 536 005 360 bytes and fit, of 336
    // 537 605 376 bytes do not, more than the 536 870 912 left. So 334 limits of the
    // user's are taken, 335 refused with that number; by the rows, half as much a
    // limit, even the most limits a curve takes (500) fit.
    Session s = opened("100000 2 2 0 0\n0 0 0 100000\n100 0 100 100000\n");
    const auto limits = [](int count) {
        std::vector<double> list;
        for (int k = 1; k <= count; ++k)
            list.push_back(k * 0.5);
        return list;
    };
    s.setSearchOptions({.measure = DoseMeasure::Path});
    try {
        s.tradeoff(limits(335));
        ADD_FAILURE() << "a curve past the memory budget was computed";
    } catch (const MemoryBudgetExceeded& e) {
        EXPECT_EQ(e.most(), 334u);
        EXPECT_NE(std::string(e.what()).find("335 turn limits"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("at most 334 limits"), std::string::npos) << e.what();
    }
    // Repeats count once.
    std::vector<double> repeated = limits(334);
    repeated.push_back(0.5);
    EXPECT_NO_THROW(checkCurveMemory(repeated, s.scene().N + 1, DoseMeasure::Path));
    EXPECT_NO_THROW(checkCurveMemory(limits(static_cast<int>(kMostTurnLimits)), s.scene().N + 1, DoseMeasure::Rows));
}

TEST(SessionRoutes, TheTurnLimitGovernsTheOptimalLeastRouteOnly)
{
    Session s = opened(kZigzagScene, 3);
    EXPECT_THROW(s.setSearchOptions({.maxTurnDeg = 0.0}), TurnLimitInvalid);
    EXPECT_THROW(s.setSearchOptions({.maxTurnDeg = 200.0}), TurnLimitInvalid);
    EXPECT_FALSE(s.searchOptions().maxTurnDeg);

    const RouteResult free = s.run(RouteCommand::Least, SearchMethod::Optimal);
    s.setSearchOptions({.maxTurnDeg = 10.0});
    const RouteResult limited = s.run(RouteCommand::Least, SearchMethod::Optimal);
    EXPECT_FALSE(free.maxTurnDeg);
    EXPECT_EQ(limited.maxTurnDeg, 10.0);
    EXPECT_GT(free.summary.sharpestTurnDeg, 10.0);
    EXPECT_LE(limited.summary.sharpestTurnDeg, 10.0);
    EXPECT_GE(limited.summary.total, free.summary.total);
    EXPECT_EQ(s.scene().WX, limited.route);

    // The evolutionary search and the smoothest route ignore it: the same routes and draws.
    Session plain = opened(kZigzagScene, 3);
    for (const RouteCommand c : {RouteCommand::Least, RouteCommand::Smooth}) {
        EXPECT_EQ(s.run(c).route, plain.run(c).route);
        EXPECT_EQ(s.rng().state(), plain.rng().state());
    }
}

TEST(SessionRoutes, ALimitNoRouteKeepsLeavesTheRunAsItWas)
{
    Session s = opened(kJoggedScene);
    s.run(RouteCommand::Least, SearchMethod::Optimal);
    const Scene before = s.scene();
    const auto revision = s.revision();
    s.setSearchOptions({.maxTurnDeg = 10.0});
    EXPECT_THROW(s.run(RouteCommand::Least, SearchMethod::Optimal), TurnLimitUnreachable);
    EXPECT_EQ(s.scene().WX, before.WX);
    EXPECT_EQ(s.revision(), revision);
}

TEST(SessionRoutes, TheTradeoffAddsTheSmallestKeptLimitAndChangesNothing)
{
    Session s = opened(kJoggedScene, 9);
    const auto state = s.rng().state();
    const std::vector<double> limits{60, 10};
    const TradeoffCurve curve = s.tradeoff(limits);
    EXPECT_EQ(s.rng().state(), state);
    EXPECT_TRUE(s.scene().WX.empty() || s.scene().WX == opened(kJoggedScene, 9).scene().WX);
    ASSERT_EQ(curve.points.size(), 3u);
    EXPECT_EQ(curve.points[0].maxTurnDeg, 10);
    EXPECT_FALSE(curve.points[0].found);
    EXPECT_EQ(curve.points[1].maxTurnDeg, curve.smallestFeasibleDeg);
    ASSERT_TRUE(curve.points[1].found);
    EXPECT_LE(curve.points[1].found->sharpestTurnDeg, curve.smallestFeasibleDeg);
    // No route of the curve turns less than the smallest limit it names.
    for (const TradeoffPoint& p : curve.points) {
        if (p.found) {
            EXPECT_GE(p.found->sharpestTurnDeg, curve.smallestFeasibleDeg) << p.maxTurnDeg;
        }
    }
    EXPECT_GT(curve.latticeSpacing, 0);
    EXPECT_THROW(s.tradeoff(std::vector<double>{0}), TurnLimitInvalid);
    EXPECT_THROW(Session().tradeoff(limits), std::logic_error);
}

// The pointer over the chart: rows lie at y = 0, −1, … −10, each claims the half row
// about it; the source at (5, 5) of radius 1 gives 1 − distance within it.
TEST(SessionPointer, ReadsTheNearestRowAndTheRadiationOfTheSceneAsItIs)
{
    Session s = opened(kScene);
    struct Case {
        double y;
        std::optional<long> row;
    } const rows[] = {{0.4, 0}, {0.6, std::nullopt}, {-4.5, 5}, {-10.4, 10}, {-10.6, std::nullopt}};
    for (const Case& c : rows)
        EXPECT_EQ(s.rowAt(c.y), c.row) << c.y;
    EXPECT_EQ(s.radiationAt(5, -5), 1.0);
    EXPECT_EQ(s.radiationAt(5.5, -5), 0.5);
    EXPECT_EQ(s.radiationAt(5, 5), 0.0);  // the mirror point, above the chart
    EXPECT_EQ(s.radiationAt(7, -5), 0.0);
    s.setRadius(kSource1, dec(3));
    EXPECT_EQ(s.radiationAt(5.5, -5), 2.5);
}

// The grid's promise is shown where its slack 2h (h the lattice spacing, in radians)
// stays under a degree and the bound is a number.
TEST(TradeoffGuarantee, SaidOnlyWhereTheSlackIsSmallAndTheBoundFinite)
{
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        double spacing, bound;
        std::optional<double> slackDeg;
    } const cases[] = {
        {0.001, 0.5, 0.36 / kPi},  // 2 · 0.001 rad = 0.36°/π ≈ 0.115°
        {0.0, 2.0, 0.0},
        {0.01, 0.5, std::nullopt},  // 3.6°/π ≈ 1.15°
        {0.001, std::numeric_limits<double>::infinity(), std::nullopt},
        {0.001, std::nan(""), std::nullopt},
    };
    for (const Case& c : cases) {
        TradeoffCurve curve;
        curve.latticeSpacing = c.spacing;
        curve.totalBound = c.bound;
        const auto promise = tradeoffGuarantee(curve);
        ASSERT_EQ(promise.has_value(), c.slackDeg.has_value()) << c.spacing << " " << c.bound;
        if (promise) {
            EXPECT_NEAR(promise->slackDeg, *c.slackDeg, 1e-12);
            EXPECT_EQ(promise->totalBound, c.bound);
        }
    }
}

// The picture's point k is the curve's point k: a pick on the picture shows that
// point's route. A limit with a route keeps its total even when it cannot be drawn,
// so the shading of limits without a route stops there.
TEST(TradeoffDisplay, ThePictureTakesEveryPointInOrderWithATotalWhereARouteWasFound)
{
    TradeoffCurve curve;
    for (const auto& [limit, total] : std::vector<std::pair<double, std::optional<double>>>{
             {1, std::nullopt}, {2.5, 8.25}, {10, std::numeric_limits<double>::infinity()}, {180, 0.0}}) {
        TradeoffPoint p;
        p.maxTurnDeg = limit;
        if (total) {
            p.found.emplace();
            p.found->total = *total;
            p.found->sharpestTurnDeg = limit / 2;
        }
        curve.points.push_back(p);
    }
    const std::vector<TradeoffChartPoint> drawn = tradeoffChartPoints(curve);
    ASSERT_EQ(drawn.size(), curve.points.size());
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_EQ(drawn[k].limitDeg, curve.points[k].maxTurnDeg) << k;
        ASSERT_EQ(drawn[k].total.has_value(), curve.points[k].found.has_value()) << k;
        if (drawn[k].total) {
            EXPECT_EQ(*drawn[k].total, curve.points[k].found->total) << k;
        }
    }
}

TEST(SessionHistory, UndoBringsBackTheSceneRedoTheChange)
{
    const EditStep steps[] = {
        {"add a source", [](Session& s) { s.addPoint(PointKind::Source, dec(3), dec(4), dec("1.5")); }},
        // Sorted in before the others, and N raised to 14.
        {"add a left point beyond N", [](Session& s) { s.addPoint(PointKind::LeftPoint, dec(-1), dec(14), dec(0)); }},
        {"add a right point below", [](Session& s) { s.addPoint(PointKind::RightPoint, dec(7), dec(0), dec(0)); }},
        {"move x", [](Session& s) { s.moveX(kLeft2, dec("2.5")); }},
        {"move y past a neighbour", [](Session& s) { s.moveY(kLeft1, dec(7)); }},
        {"change a radius", [](Session& s) { s.setRadius(kSource1, dec("0.25")); }},
    };
    for (const EditStep& step : steps) {
        Session s = opened("10 3 2 1 1\n0 0 0 5 0 10\n10 2 10 10\n5 5 1\n0 1 2 3 4 5 6 7 8 9 10\n");
        s.run(RouteCommand::Least);
        const Scene before = s.scene();
        EXPECT_FALSE(s.modified()) << step.name;
        step.apply(s);
        const Scene after = s.scene();
        ASSERT_TRUE(s.canUndo()) << step.name;
        EXPECT_TRUE(s.modified()) << step.name;
        ASSERT_TRUE(s.undo()) << step.name;
        for (const auto list : {&Scene::XTL, &Scene::YTL, &Scene::XTR, &Scene::YTR, &Scene::XR, &Scene::YR, &Scene::RR,
                                &Scene::WR, &Scene::WX, &Scene::GL, &Scene::GR})
            EXPECT_EQ(s.scene().*list, before.*list) << step.name;
        EXPECT_EQ(s.scene().N, before.N) << step.name;
        EXPECT_FALSE(s.modified()) << step.name;
        ASSERT_TRUE(s.redo()) << step.name;
        for (const auto list : {&Scene::XTL, &Scene::YTL, &Scene::XTR, &Scene::YTR, &Scene::XR, &Scene::YR, &Scene::RR,
                                &Scene::WR, &Scene::GL, &Scene::GR})
            EXPECT_EQ(s.scene().*list, after.*list) << step.name;
        EXPECT_EQ(s.scene().N, after.N) << step.name;
        EXPECT_FALSE(s.canRedo()) << step.name;
    }
}

TEST(SessionHistory, AGroupOfChangesIsOneStep)
{
    Session s = opened(kScene);
    // A drag: many moves of x and y, one step; an empty group is no step at all.
    s.beginEditGroup();
    s.endEditGroup();
    EXPECT_FALSE(s.canUndo());
    s.beginEditGroup();
    for (int k = 1; k <= 5; ++k) {
        s.moveX(kSource1, dec(5 + k));
        s.moveY(kSource1, dec(5 - k));
    }
    s.endEditGroup();
    EXPECT_EQ(s.scene().XR[0], 10.0);
    EXPECT_EQ(s.scene().YR[0], 0.0);
    EXPECT_TRUE(s.modified());
    // The next change after the group is a step of its own.
    s.setRadius(kSource1, dec(3));
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.scene().RR[0], 1.0);
    EXPECT_EQ(s.scene().XR[0], 10.0);
    ASSERT_TRUE(s.undo());
    EXPECT_EQ(s.scene().XR[0], 5.0);
    EXPECT_EQ(s.scene().YR[0], 5.0);
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.modified());
    // Redone, the group comes back whole.
    ASSERT_TRUE(s.redo());
    EXPECT_EQ(s.scene().XR[0], 10.0);
    EXPECT_EQ(s.scene().YR[0], 0.0);
    EXPECT_TRUE(s.modified());
}

TEST(SessionHistory, OnlyRealChangesAreSteps)
{
    Session s = opened(kScene);
    s.moveX(kSource1, dec(5));                                 // the value it has
    s.moveY(kLeft1, dec(10));                                  // refused: another point's y
    s.addPoint(PointKind::LeftPoint, dec(1), dec(5), dec(0));  // refused: y taken
    s.addPoint(std::nullopt, dec(1), dec(3), dec(0));          // no kind
    s.moveX(std::nullopt, dec(9));                             // no point
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.modified());
    // Steps are undone last first; a new change forgets what could be redone.
    s.moveX(kSource1, dec(6));
    s.moveX(kSource1, dec(7));
    s.undo();
    EXPECT_EQ(s.scene().XR[0], 6.0);
    s.setRadius(kSource1, dec(2));
    EXPECT_FALSE(s.canRedo());
    s.undo();
    s.undo();
    EXPECT_EQ(s.scene().XR[0], 5.0);
    EXPECT_FALSE(s.canUndo());
    // A load clears the history.
    s.moveX(kSource1, dec(1));
    s.open(parseScene(kScene, "again"), {}, 1);
    EXPECT_FALSE(s.canUndo());
    EXPECT_FALSE(s.modified());
}

TEST(SessionHistory, TheSmoothReportFlagStaysWithTheRun)
{
    Session s = opened(kScene);
    s.addPoint(PointKind::Source, dec(1), dec(1), dec(1));
    const auto dir = fs::temp_directory_path() / ("trassomer-history-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    s.setReportFolder(dir);
    ASSERT_TRUE(s.writeReport(s.run(RouteCommand::Smooth)));
    EXPECT_EQ(s.FFF(), 0);
    s.undo();
    EXPECT_EQ(s.FFF(), 0);
    fs::remove_all(dir);
}

TEST(SessionHistory, SavingMarksTheSceneUnmodifiedAndWritesWhatReadsBack)
{
    const auto dir = fs::temp_directory_path() / ("trassomer-save-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Session s = opened("10 3 2 1 1\n0 0 0 5 0 10\n10 2 10 10\n5 5 1\n0 1 2 3 4 5 6 7 8 9 10\n");
    s.addPoint(PointKind::RightPoint, dec("10.1"), dec(13), dec(0));
    ASSERT_FALSE(s.saveScene(dir / "saved.txt"));
    EXPECT_FALSE(s.modified());
    const Scene back = readSceneFile(dir / "saved.txt", "saved.txt");
    EXPECT_EQ(back.N, 13);
    EXPECT_EQ(back.XTR, s.scene().XTR);
    EXPECT_EQ(back.WR, s.scene().WR);
    s.undo();
    EXPECT_TRUE(s.modified());  // differs from what was saved

    // A file that cannot be replaced keeps its old contents, and says why.
    fs::create_directories(dir / "taken.txt" / "inside");
    EXPECT_EQ(s.saveScene(dir / "taken.txt").code, WriteFault::Code::NotRegularFile);
    EXPECT_TRUE(fs::is_directory(dir / "taken.txt" / "inside"));
    EXPECT_TRUE(s.modified());
    fs::remove_all(dir);
}

class SessionReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("trassomer-session-reports-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    fs::path m_dir;
};

TEST_F(SessionReports, RandomOnEveryRunSmoothOnceAndOnlyWhenWritten)
{
    Session s = opened(kScene, 5, m_dir / "missing");
    const auto missing = s.writeReport(s.run(RouteCommand::Smooth));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->error.code, WriteFault::Code::CannotCreate);
    EXPECT_EQ(s.FFF(), 1);  // not written: still due

    s.setReportFolder(m_dir);
    const RouteResult smooth = s.run(RouteCommand::Smooth);
    const auto w = s.writeReport(smooth);
    ASSERT_TRUE(w && !w->error) << (w ? static_cast<int>(w->error.code) : -1);
    EXPECT_EQ(w->file, m_dir / smoothReportName());
    EXPECT_EQ(s.FFF(), 0);
    EXPECT_FALSE(s.writeReport(s.run(RouteCommand::Smooth)));
    ASSERT_TRUE(s.writeReport(s.run(RouteCommand::Random)));
    ASSERT_TRUE(s.writeReport(s.run(RouteCommand::Random)));
    EXPECT_TRUE(fs::exists(m_dir / randomReportName()));

    // The flag belongs to the run: a new scene does not make the report due again.
    s.open(parseScene(kScene, "again.txt"), m_dir, 6);
    EXPECT_EQ(s.FFF(), 0);
    EXPECT_FALSE(s.writeReport(s.run(RouteCommand::Smooth)));
}

}  // namespace
