// Rows where the corridor closes to one point: the optimal least radioactive route and
// inverse problem pass through it and say so; the smoothest route and a clearance
// still find no room there, and crossed walls are refused as before.
#include "geometry/measures.h"
#include "scene/scene_file.h"
#include "session/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Rows 0 … 4; the walls meet at x = 5 on row 2 and are 10 apart on rows 0 and 4;
// two sources, measurements on every row.
constexpr const char* kPinched = "4 3 3 2 1\n"
                                 "0 0 5 2 0 4\n"
                                 "10 0 5 2 10 4\n"
                                 "5 1 1.5 4 3 1\n"
                                 "0 0.5 0 0.2 0\n";

Session opened(const std::string& text)
{
    Session s;
    s.open(parseScene(text, "pinched.txt"), {}, 1);
    return s;
}

// The least |Rad| a row offers strictly inside its walls, by sampling it finely.
double sampledLeast(const Scene& scene, int row)
{
    const double lo = scene.GL[static_cast<std::size_t>(row)], hi = scene.GR[static_cast<std::size_t>(row)];
    if (lo == hi)
        return std::fabs(Rad(scene, lo, -row));
    double least = INFINITY;
    for (int k = 1; k < 20000; ++k)
        least = std::min(least, std::fabs(Rad(scene, lo + (hi - lo) * k / 20000, -row)));
    return least;
}

TEST(PinchRows, TheLeastRouteAndTheInverseProblemPassThroughThePoint)
{
    Session s = opened(kPinched);
    for (const RouteCommand c : {RouteCommand::Least, RouteCommand::Inverse}) {
        const RouteResult r = s.run(c, SearchMethod::Optimal);
        EXPECT_EQ(r.pinchRows, std::vector<int>{2});
        EXPECT_EQ(r.route[2], 5.0);
        for (int i = 0; i <= s.scene().N; ++i) {
            const double x = r.route[static_cast<std::size_t>(i)];
            if (i != 2) {
                EXPECT_GT(x, s.scene().GL[static_cast<std::size_t>(i)]);
                EXPECT_LT(x, s.scene().GR[static_cast<std::size_t>(i)]);
            }
            if (c == RouteCommand::Least) {  // nothing on the row is lower
                EXPECT_LE(std::fabs(r.summary.radiation[static_cast<std::size_t>(i)]), sampledLeast(s.scene(), i)) << i;
            }
        }
    }
}

TEST(PinchRows, TheSmoothestRouteAClearanceAndCrossedWallsStillRefuse)
{
    Session s = opened(kPinched);
    try {
        s.run(RouteCommand::Smooth, SearchMethod::Optimal);
        ADD_FAILURE() << "the smoothest route found room on the closed row";
    } catch (const ClosedRow& e) {
        EXPECT_EQ(e.row(), 2);
    }
    s.setSearchOptions({.clearance = 0.1});
    try {
        s.run(RouteCommand::Least, SearchMethod::Optimal);
        ADD_FAILURE() << "a clearance found room on the closed row";
    } catch (const ClosedRow& e) {
        EXPECT_EQ(e.row(), 2);
    }
    // Walls crossed on row 2 (left 6, right 4): no route at all.
    Session crossed = opened("4 3 3 1 1\n0 0 6 2 0 4\n10 0 4 2 10 4\n5 1 1.5\n0 0 0 0 0\n");
    for (const RouteCommand c : {RouteCommand::Least, RouteCommand::Inverse})
        EXPECT_THROW(crossed.run(c, SearchMethod::Optimal), ClosedRow);
}

TEST(PinchRows, ARouteWithoutThemSaysNothing)
{
    Session s = opened("4 2 2 1 1\n0 0 0 4\n10 0 10 4\n5 1 1.5\n0 0 0 0 0\n");
    EXPECT_TRUE(s.run(RouteCommand::Least, SearchMethod::Optimal).pinchRows.empty());
}

}  // namespace
