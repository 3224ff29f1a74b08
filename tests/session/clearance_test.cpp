// Room from the walls: the optimal smoothest and least radioactive routes, the route
// under a turn limit and the trade-off curve keep more than the clearance from both
// walls on every row, and a row too narrow for it is refused by name.
#include "geometry/clearance.h"
#include "geometry/corridor.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

Session loaded(const std::string& file)
{
    Session s;
    s.load(std::filesystem::path(TRASSOMER_EXAMPLES) / file, file, 1);
    return s;
}

// Every row keeps more than c from both walls, the walls as the boundary points give them.
void expectClearance(const Scene& scene, const std::vector<double>& route, double c, const char* what)
{
    const CorridorRows rows = corridorRows(scene);
    ASSERT_EQ(route.size(), rows.left.size()) << what;
    for (std::size_t i = 0; i < route.size(); ++i) {
        EXPECT_GE(route[i], rows.left[i] + c) << what << ", row " << i;
        EXPECT_LE(route[i], rows.right[i] - c) << what << ", row " << i;
    }
}

TEST(Clearance, EveryOptimalRouteKeepsItOnEveryRow)
{
    for (const char* file : {"measured.txt", "large.txt"}) {
        Session s = loaded(file);
        const double c = 1.5;
        s.setSearchOptions({.clearance = c});
        const RouteResult least = s.run(RouteCommand::Least, SearchMethod::Optimal);
        expectClearance(s.scene(), least.route, c, "least");
        const RouteResult smooth = s.run(RouteCommand::Smooth, SearchMethod::Optimal);
        expectClearance(s.scene(), smooth.route, c, "smooth");
        s.setSearchOptions({.maxTurnDeg = 20.0, .clearance = c});
        const RouteResult limited = s.run(RouteCommand::Least, SearchMethod::Optimal);
        expectClearance(s.scene(), limited.route, c, "least within 20°");
        EXPECT_LE(limited.summary.sharpestTurnDeg, 20.0);
        const double limits[] = {10.0, 45.0};
        for (const TradeoffPoint& p : s.tradeoff(limits).points)
            if (p.found)
                expectClearance(s.scene(), p.found->route, c, "curve");
    }
}

// On measured.txt the least route without room runs along the left wall; with room it
// keeps it, and the dose it pays for that is no less than without.
TEST(Clearance, TakesTheRouteOffTheWall)
{
    Session s = loaded("measured.txt");
    const RouteResult hugging = s.run(RouteCommand::Least, SearchMethod::Optimal);
    s.setSearchOptions({.clearance = 1.0});
    const RouteResult roomy = s.run(RouteCommand::Least, SearchMethod::Optimal);
    expectClearance(s.scene(), roomy.route, 1.0, "least");
    EXPECT_GE(roomy.summary.total, hugging.summary.total);
}

// The walls 0 and 10 on every row but row 3, where they are 4.5 and 5.5: one unit wide,
// so it gives a clearance below 0.5 and no more.
Scene pinchedAtRow3()
{
    return corridorAbout(
        6, [](int) { return 5.0; }, 5.0);
}

TEST(Clearance, ARowTooNarrowIsNamedWithTheClearanceEveryRowGives)
{
    Scene scene = pinchedAtRow3();
    scene.XTL[3] = 4.5;
    scene.XTR[3] = 5.5;
    f1(scene);
    struct Case {
        double clearance;
        bool refused;
    };
    for (const Case& c : {Case{0.0, false}, Case{0.49, false}, Case{0.5, true}, Case{3.0, true}}) {
        std::vector<double> left = scene.GL, right = scene.GR;
        if (!c.refused) {
            narrowBy(left, right, c.clearance);
            EXPECT_EQ(left[3], 4.5 + c.clearance);
            EXPECT_EQ(right[0], 10 - c.clearance);
            continue;
        }
        try {
            narrowBy(left, right, c.clearance);
            ADD_FAILURE() << c.clearance << " was not refused";
        } catch (const ClearanceTooWide& e) {
            EXPECT_EQ(e.row(), 3) << c.clearance;
            EXPECT_EQ(e.widest(), 0.5);
            EXPECT_NE(std::string(e.what()).find("row 3"), std::string::npos) << e.what();
            EXPECT_EQ(left, scene.GL);  // nothing moved
        }
    }
    // Every row too narrow: the first is named.
    std::vector<double> left = scene.GL, right = scene.GR;
    try {
        narrowBy(left, right, 6.0);
        ADD_FAILURE();
    } catch (const ClearanceTooWide& e) {
        EXPECT_EQ(e.row(), 0);
    }
}

TEST(Clearance, NegativeOrNaNIsRefusedAndTheRunKeepsItsClearance)
{
    Session s = loaded("measured.txt");
    s.setSearchOptions({.clearance = 0.25});
    for (const double bad :
         {-1.0, -1e-300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(s.setSearchOptions({.clearance = bad}), ClearanceInvalid) << bad;
    EXPECT_EQ(s.searchOptions().clearance, 0.25);
}

// A refused clearance leaves the run as it was, as any search that throws does; the
// evolutionary searches take no clearance.
TEST(Clearance, ARefusalLeavesTheRunAsItWas)
{
    Session s = loaded("measured.txt");
    s.run(RouteCommand::Least, SearchMethod::Optimal);
    const Scene before = s.scene();
    s.setSearchOptions({.clearance = 6.0});  // the corridor is 12 wide
    EXPECT_THROW(s.run(RouteCommand::Least, SearchMethod::Optimal), ClearanceTooWide);
    EXPECT_THROW(s.run(RouteCommand::Smooth, SearchMethod::Optimal), ClearanceTooWide);
    EXPECT_EQ(s.scene().WX, before.WX);
    EXPECT_EQ(s.scene().PX, before.PX);

    Session plain = loaded("measured.txt");
    EXPECT_EQ(s.run(RouteCommand::Least).route, plain.run(RouteCommand::Least).route);
}

}  // namespace
