/*
 * Checks the route and row searches on small corridors whose answers can be worked out by hand,
 * and on example scenes where a reference or a serial run gives the answer. Many tests copy the
 * generator before a search and replay its draws, so doubles are compared exactly and the expected
 * formulas must keep the grouping of the arithmetic. Draw counts matter as much as results: a
 * fixed number per row is what lets rows be searched on several threads with the same outcome as
 * one by one.
 */
#include "evolution/random_route.h"
#include "evolution/row_search.h"
#include "evolution/smooth_route.h"
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "oracle/reference_searches.h"
#include "routes/route_summary.h"
#include "scene/scene_file.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Takes the scene by value, so the caller's own stays as it was. There is one value per row, N + 1
// in all, and fitRows() comes after the assignment.
Scene withMeasurements(Scene s, double value)
{
    s.FF = 1;
    s.WR.assign(static_cast<std::size_t>(s.N) + 1, value);
    s.fitRows();
    return s;
}

Rng seeded(std::uint32_t seed)
{
    Rng r;
    r.srand(seed);
    return r;
}

TEST(RandomRoute, OneDrawPerRowInsideTheStatedRange)
{
    const Scene s = straightCorridor(50, 2, 3);  // one unit wide
    Rng rng = seeded(7);
    Rng copy = rng;
    const auto x = randomRoute(s, rng);
    ASSERT_EQ(x.size(), 51u);
    EXPECT_EQ(rng.draws(), 51u);
    for (int i = 0; i <= 50; ++i) {
        // Residue 0 gives 2.01 and residue 999 gives 1.01898 + 2 + 0.01 = 3.02898, so a narrow row
        // can be overshot on the right. The bounds below are these two ends.
        const double r = copy.rand() % 1000;
        // The row's x is ((r·(w + 0.02))/1000 + xL) + 0.01, grouped exactly so.
        EXPECT_EQ(x[i], ((r * ((3.0 - 2.0) + 0.02)) / 1000.0 + 2.0) + 0.01);
        EXPECT_GE(x[i], 2.01);
        EXPECT_LE(x[i], 3.02898 + 1e-12);
    }
}

TEST(RandomRoute, WideRowsAreAlwaysStrictlyInside)
{
    // Width 30 is only just enough: residue 999 gives 29.98998 + 0.01 = 29.99998. Below a width of
    // about 29.98 the largest residue would reach the right boundary.
    const Scene s = straightCorridor(200, 0, 30);
    Rng rng = seeded(99);
    const auto x = randomRoute(s, rng);
    for (const double v : x) {
        EXPECT_GT(v, 0);
        EXPECT_LT(v, 30);
    }
}

TEST(RandomRoute, ResidueThatLandsOnTheRightBoundaryGivesThePenalty)
{
    // Width 1: residues 971 … 999 put x on or beyond the right boundary.
    Scene s = straightCorridor(2, 0, 1);
    // Seed 1 draws 41, 18467, 6334 → residues 41, 467, 334: all inside.
    Rng rng = seeded(1);
    EXPECT_LT(PR(s.GL, s.GR, randomRoute(s, rng)), 2.0);
    // Find a seed whose third draw has a residue of 971 or more.
    std::uint32_t seed = 0;
    // The third draw places row 2, the last one. Residue 970 still gives 0.9994, while 971 gives
    // 1.00042.
    for (;; ++seed) {
        Rng probe = seeded(seed);
        probe.rand();
        probe.rand();
        if (probe.rand() % 1000 >= 971)
            break;
    }
    // The probe has used up its draws, so the route needs a new generator from the same seed.
    Rng outside = seeded(seed);
    EXPECT_EQ(PR(s.GL, s.GR, randomRoute(s, outside)), kOutsideCorridor);
}

TEST(RowSearch, ClosedRowKeepsMemberZero)
{
    Scene s = withMeasurements(straightCorridor(0, 6, 4), 0.0);  // xR < xL
    Rng rng = seeded(5);
    Rng copy = rng;
    const double r0 = copy.rand() % 1000;
    const double x = DE2(s, 0, 6, 4, rng);
    // With a negative width the members lie between the swapped bounds: residue 500 gives 5. No
    // candidate is inside, so none can displace the first.
    EXPECT_EQ(x, (r0 * (4.0 - 6.0)) / 1000.0 + 6.0);
    // The full 100 + 30000 draws are spent even though nothing can improve; a search that ended
    // early would shift the draws of every later row.
    EXPECT_EQ(rng.draws(), static_cast<std::uint64_t>(kRowSearchDraws));
    EXPECT_EQ(kRowSearchDraws, 100 + 100 * 100 * 3);
}

TEST(RowSearch, FlatObjectiveKeepsTheFirstMemberNotOnTheLeftBound)
{
    // No source reaches the row: the objective is 0 wherever the member is inside.
    Scene s = withMeasurements(straightCorridor(0, 0, 10), 0.0);
    s.XR = {100};
    s.YR = {0};
    s.RR = {1};
    Rng rng = seeded(3);
    Rng copy = rng;
    int first = -1;
    double expected = 0;
    // The first 100 draws make the initial members. Residue 0 puts a member on x = 0, the left
    // bound, which does not count as inside; the first other one wins, as ties never replace it.
    for (int k = 0; k < 100; ++k) {
        const double r = copy.rand() % 1000;
        if (first < 0 && r != 0) {
            first = k;
            expected = (r * 10.0) / 1000.0 + 0.0;
        }
    }
    EXPECT_EQ(DE2(s, 0, 0, 10, rng), expected);
}

TEST(RowSearch, SameDoublesAsTheReferenceOnTheLargeScene)
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    const CorridorRows rows = corridorRows(s);
    Rng fast = seeded(31);
    reference::Lcg reference(31);
    // A step of 7 flips the parity each time, so rows 0, 14, 28 match the measurement and rows 7,
    // 21 seek the least radiation. Both generators run on through the rows, so one draw too many
    // would upset the rows after it.
    for (int i = 0; i <= s.N; i += 7) {
        const bool match = i % 2 == 0;
        const double expected = reference::rowSearch(s, i, rows.left[i], rows.right[i], match, reference);
        const double got =
            match ? DE(s, i, rows.left[i], rows.right[i], fast) : DE2(s, i, rows.left[i], rows.right[i], fast);
        ASSERT_EQ(got, expected) << "row " << i;
    }
    EXPECT_EQ(fast.rand(), reference.rand());
}

TEST(RowSearch, FindsTheMeasuredRadiation)
{
    Scene s = withMeasurements(straightCorridor(0, 0, 10), 0.0);
    s.XR = {5};
    s.YR = {0};
    s.RR = {4};
    s.WR = {2.5};  // radiation 2.5 lies at x = 3.5 and x = 6.5
    Rng rng = seeded(11);
    const double x = DE(s, 0, 0, 10, rng);
    // Radiation is 4 at the centre and falls by 1 per unit, so 2.5 lies 1.5 away on either side.
    // Both answers are equally good, hence the absolute value.
    EXPECT_NEAR(std::fabs(x - 5.0), 1.5, 1e-9);
}

TEST(RowSearch, AllZeroMeasurementsGiveTheLeastRadioactiveRoute)
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "measured.txt", "measured");
    s.WR.assign(s.WR.size(), 0.0);
    Rng a = seeded(2024);
    Rng b = seeded(2024);
    // Against a measurement of 0 the misfit ranks candidates as the radiation itself does, so
    // equal seeds must give equal doubles.
    EXPECT_EQ(searchRows(s, RowObjective::MatchMeasurement, a), searchRows(s, RowObjective::LeastRadiation, b));
    EXPECT_EQ(a.draws(), static_cast<std::uint64_t>(s.N + 1) * kRowSearchDraws);
}

Scene largeSample()
{
    Scene s = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large");
    f1(s);
    return s;
}

TEST(RowSearch, RowsOnAnyNumberOfThreadsAreTheRowsOneByOne)
{
    const Scene s = largeSample();
    const CorridorRows rows = corridorRows(s);
    for (const RowObjective objective : {RowObjective::MatchMeasurement, RowObjective::LeastRadiation}) {
        // Row by row on one generator, as the rows were searched before they were shared out.
        Rng serial = seeded(8);
        std::vector<double> expected;
        for (int i = 0; i <= s.N; ++i)
            expected.push_back(objective == RowObjective::MatchMeasurement
                                   ? DE(s, i, rows.left[i], rows.right[i], serial)
                                   : DE2(s, i, rows.left[i], rows.right[i], serial));
        ASSERT_EQ(serial.draws(), static_cast<std::uint64_t>(s.N + 1) * kRowSearchDraws);
        for (const unsigned threads : {1u, 2u, 4u, 0u}) {
            Rng rng = seeded(8);
            EXPECT_EQ(searchRows(s, objective, rng, {}, threads), expected) << threads << " threads";
            // The caller's generator must end where the serial one does, (N + 1) · 30100 draws on,
            // or whatever is drawn next would depend on the thread count.
            EXPECT_EQ(rng.state(), serial.state()) << threads << " threads";
            EXPECT_EQ(rng.draws(), serial.draws()) << threads << " threads";
        }
    }
}

TEST(RowSearch, ProgressComesInOrderOnTheCallingThread)
{
    const Scene s = largeSample();
    for (const unsigned threads : {1u, 2u}) {
        std::vector<int> done;
        bool elsewhere = false;
        const auto caller = std::this_thread::get_id();
        Rng rng = seeded(4);
        // The callback fills a plain vector without a lock, which is sound only because reports
        // come on the calling thread. They count finished rows from 1 to N + 1.
        searchRows(
            s, RowObjective::LeastRadiation, rng,
            [&](int d, int total) {
                EXPECT_EQ(total, s.N + 1);
                elsewhere |= std::this_thread::get_id() != caller;
                done.push_back(d);
            },
            threads);
        ASSERT_EQ(done.size(), static_cast<std::size_t>(s.N + 1)) << threads << " threads";
        for (std::size_t k = 0; k < done.size(); ++k)
            ASSERT_EQ(done[k], static_cast<int>(k) + 1) << threads << " threads";
        EXPECT_FALSE(elsewhere) << threads << " threads";
    }
}

TEST(RowSearch, AProgressReportThatThrowsStopsTheSearchAndLeavesTheGenerator)
{
    const Scene s = largeSample();
    for (const unsigned threads : {1u, 2u}) {
        Rng rng = seeded(4);
        int calls = 0;
        EXPECT_THROW(searchRows(
                         s, RowObjective::MatchMeasurement, rng,
                         [&](int d, int) {
                             ++calls;
                             if (d == 5)
                                 throw std::runtime_error("cancelled");
                         },
                         threads),
                     std::runtime_error);
        // No report follows the one that threw, and the generator keeps its starting state, so the
        // same search can be run again with the same result.
        EXPECT_EQ(calls, 5);
        EXPECT_EQ(rng.state(), seeded(4).state());
        EXPECT_EQ(rng.draws(), 0u);
    }
}

TEST(SmoothRoute, ClosedCorridorReturnsTheFirstInitialRoute)
{
    Scene s = straightCorridor(4, 0, 10);
    // Row 2 has no width, so every route is penalised alike and no trial can beat route 0, which
    // is made from the first five draws.
    s.XTR = {10, 10, 0, 0};  // row 2 is closed: right x 0 ≤ left x 0
    s.YTR = {0, 1, 2, 4};
    f1(s);
    ASSERT_EQ(s.GR[2], 0.0);
    Rng rng = seeded(77);
    Rng copy = rng;
    std::vector<double> route0(5);
    for (int j = 0; j <= 4; ++j) {
        const double r = copy.rand() % 1000;
        route0[j] = ((s.GR[j] - s.GL[j]) * r) / 1000.0 + s.GL[j];
    }
    EXPECT_EQ(DE1(s.GL, s.GR, rng), route0);
    // 400 routes of 5 rows, then 400 · 400 trials of 3 + 5 draws each: 2000 + 1280000 = 1282000,
    // spent even when nothing improves.
    EXPECT_EQ(rng.draws(), 400u * 5u + 400u * 400u * (3u + 5u));
}

TEST(SmoothRoute, FindsASmoothRouteInAWideCorridor)
{
    Scene s = straightCorridor(4, 0, 100);
    Rng rng = seeded(1);
    const auto route = DE1(s.GL, s.GR, rng);
    // Only an upper limit is asked, since a random search need not reach the optimum exactly.
    EXPECT_LT(PR(s.GL, s.GR, route), 0.01);
}

TEST(RouteSummary, ListsRowsTotalAndCosines)
{
    Scene s = straightCorridor(3, 0, 10);
    s.XR = {5};
    s.YR = {1};
    s.RR = {2};
    const std::vector<double> route{5, 5, 6, 5};
    const RouteSummary sum = summarizeRoute(s, route, true);
    ASSERT_EQ(sum.radiation.size(), 4u);
    EXPECT_EQ(sum.radiation[0], 1.0);  // one row from the centre
    EXPECT_EQ(sum.radiation[1], 2.0);  // the centre
    EXPECT_EQ(sum.radiation[3], 0.0);  // two rows away: the rim
    // Floating-point addition depends on its order, so the exact comparison sums from row 0
    // upwards. Row 2 is √2 from the centre and adds about 0.586, for a total near 3.586.
    EXPECT_EQ(sum.total, ((sum.radiation[3] + (sum.radiation[2] + (sum.radiation[1] + (sum.radiation[0] + 0.0))))));
    // Each cosine needs three consecutive rows, so four rows give two; the first belongs to x = 5,
    // 5, 6.
    ASSERT_EQ(sum.cosines.size(), 2u);
    EXPECT_EQ(sum.cosines[0], U(0, -1.0, 1, 1.0));
    EXPECT_EQ(*sum.smoothness, PR(s.GL, s.GR, route));

    // Fewer than three rows list no cosine.
    EXPECT_TRUE(summarizeRoute(straightCorridor(1, 0, 10), std::vector<double>{5, 5}, false).cosines.empty());
    EXPECT_EQ(summarizeRoute(straightCorridor(0, 0, 10), std::vector<double>{5}, false).radiation.size(), 1u);
}

}  // namespace
