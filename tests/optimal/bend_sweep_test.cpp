#include "geometry/measures.h"
#include "optimal/bend_sweep.h"
#include "optimal/linear_programme.h"
#include "optimal/optimal_smooth.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Rooms {
    std::string name;
    std::vector<double> lo, hi, weight;
};

// Rooms about a random walk: steps of up to ±step a row, half-widths from `narrow`
// to `wide`, weights from 1/spread to spread (all 1 for spread 1).
Rooms randomRooms(const std::string& name, unsigned seed, int n, double step, double narrow, double wide, double spread)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Rooms r{name, {}, {}, {}};
    double centre = 0;
    for (int i = 0; i < n; ++i) {
        centre += (2 * unit(rng) - 1) * step;
        const double half = narrow + (wide - narrow) * unit(rng);
        r.lo.push_back(centre - half);
        r.hi.push_back(centre + half);
        r.weight.push_back(std::exp((2 * unit(rng) - 1) * std::log(spread)));
    }
    return r;
}

// The least largest weighted bend by a linear programme: minimise z subject to
// lo ≤ x ≤ hi and −z·w[k] ≤ x[k−1] − 2x[k] + x[k+1] ≤ z·w[k].
double programmedBound(const Rooms& r)
{
    const int n = static_cast<int>(r.lo.size());
    LinearProgramme lp;
    for (int i = 0; i < n; ++i)
        lp.addColumn(r.lo[i], r.hi[i], 0);
    const int z = lp.addColumn(0, LinearProgramme::kUnbounded, 1);
    for (int k = 1; k + 1 < n; ++k)
        for (const double side : {-1.0, 1.0}) {
            const int row =
                side < 0 ? lp.addRow(-LinearProgramme::kUnbounded, 0) : lp.addRow(0, LinearProgramme::kUnbounded);
            lp.set(row, k - 1, 1);
            lp.set(row, k, -2);
            lp.set(row, k + 1, 1);
            lp.set(row, z, side * r.weight[k]);
        }
    const auto solution = lp.minimise();
    return solution.optimal() ? solution.values[z] : NAN;
}

}  // namespace

TEST(BendSweep, FindsTheLinearProgrammesLeastBendAndARouteThatKeepsIt)
{
    // Steep walks make the polygon's edges turn over from one chain to the other
    // row after row; narrow rows make the walls bind often; weights far apart make
    // the rows unlike.
    std::vector<Rooms> cases = {
        randomRooms("three rows", 1, 3, 1.0, 0.05, 0.3, 1),
        randomRooms("five narrow rows", 2, 5, 2.0, 0.01, 0.05, 1),
        randomRooms("a gentle walk", 3, 40, 0.3, 0.5, 1.0, 1),
        randomRooms("a steep walk", 4, 60, 3.0, 0.05, 0.5, 1),
        randomRooms("a steep walk, weights 1/4 … 4", 5, 60, 3.0, 0.05, 0.5, 4),
        randomRooms("a long narrow walk", 6, 400, 1.0, 0.001, 0.2, 1),
        randomRooms("a long walk, weights 1/2 … 2", 7, 400, 0.5, 0.01, 1.0, 2),
        randomRooms("wide rows: a line fits", 8, 50, 0.01, 5, 6, 1),
        [] {
            Rooms r = randomRooms("a row closed to a point", 9, 30, 0.5, 0.1, 0.4, 1);
            r.lo[15] = r.hi[15];
            return r;
        }(),
    };
    // And a hundred more of every kind: 3 … 99 rows, steps to ±7, weights to 1/4 … 4.
    for (unsigned seed = 100; seed < 200; ++seed)
        cases.push_back(randomRooms("random walk " + std::to_string(seed), seed, 3 + static_cast<int>(seed % 97),
                                    0.1 + seed % 7, 0.01, 0.5 + seed % 3, 1 + seed % 4));
    for (const Rooms& r : cases) {
        const auto swept = leastWeightedBend(r.lo, r.hi, r.weight);
        ASSERT_TRUE(swept) << r.name;
        const double programmed = programmedBound(r);
        ASSERT_FALSE(std::isnan(programmed)) << r.name;
        // The halving stops within 1e-9 of the bound; the solver's own tolerance
        // (about 1e-9 of rows a unit wide) is what is left.
        EXPECT_NEAR(swept->bound, programmed, 1e-7 * std::max(1.0, programmed)) << r.name;
        const auto& x = swept->route;
        ASSERT_EQ(x.size(), r.lo.size()) << r.name;
        for (std::size_t i = 0; i < x.size(); ++i) {
            EXPECT_GE(x[i], r.lo[i]) << r.name << ", row " << i;
            EXPECT_LE(x[i], r.hi[i]) << r.name << ", row " << i;
        }
        for (std::size_t k = 1; k + 1 < x.size(); ++k)
            EXPECT_LE(std::fabs(x[k - 1] - 2 * x[k] + x[k + 1]), swept->bound * r.weight[k] * (1 + 1e-9) + 1e-12)
                << r.name << ", row " << k;
    }
}

TEST(BendSweep, CrossedRoomsHaveNoRoute)
{
    EXPECT_FALSE(
        leastWeightedBend(std::vector<double>{0, 2, 0}, std::vector<double>{1, 1, 1}, std::vector<double>{1, 1, 1}));
}

TEST(OptimalSmooth, TheSweepTurnsAsLittleAsTheProgrammesOnShortCorridors)
{
    // Up to 3001 rows the programmes answer; the sweep that takes over beyond must do
    // as well on the corridors they can still solve: at most 0.1 % sharper (on these,
    // it is within 1e-4; it may also turn less, the programmes' answer being local).
    const auto kinked = [](int r) { return 0.3 * r + (r < 150 ? 0.0 : 0.1 * (r - 150)); };
    const struct Case {
        const char* name;
        Scene scene;
    } cases[] = {
        {"winding, ± 2", corridorAbout(
                             300, [](int r) { return 20 * std::sin(r / 15.0); }, 2.0)},
        {"winding, ± 0.5", corridorAbout(
                               300, [](int r) { return 20 * std::sin(r / 15.0); }, 0.5)},
        {"winding, 80 rows", corridorAbout(
                                 80, [](int r) { return 10 * std::sin(r / 8.0); }, 1.5)},
        {"slanted with a kink", corridorAbout(300, kinked, 1.5)},
        {"a bend of 45° in a narrow corridor",
         [] {
             Scene s;
             s.N = 20;
             s.XTL = {-0.005, -0.005, 9.995};
             s.YTL = {0, 10, 20};
             s.XTR = {0.005, 0.005, 10.005};
             s.YTR = {0, 10, 20};
             s.fitRows();
             f1(s);
             return s;
         }()},
    };
    for (const Case& c : cases) {
        const OptimalSmooth programmed = optimalSmoothRoute(c.scene.GL, c.scene.GR);
        const OptimalSmooth swept = sweptSmoothRoute(c.scene.GL, c.scene.GR);
        EXPECT_FALSE(swept.provenOptimal) << c.name;
        EXPECT_LT(PR(c.scene.GL, c.scene.GR, swept.route), kOutsideCorridor) << c.name;
        EXPECT_LE(sharpestTurnDeg(swept.route), sharpestTurnDeg(programmed.route) * (1 + 1e-3)) << c.name;
    }
    // Where a line fits, both take the very same line.
    const Scene slanted = corridorAbout(
        400, [](int r) { return 5 + 0.01 * r; }, 1.0);
    const OptimalSmooth line = optimalSmoothRoute(slanted.GL, slanted.GR);
    const OptimalSmooth sweptLine = sweptSmoothRoute(slanted.GL, slanted.GR);
    EXPECT_TRUE(sweptLine.provenOptimal);
    EXPECT_EQ(sweptLine.route, line.route);
}

TEST(OptimalSmooth, ALongCorridorStaysInsideAndItsTurnFollowsTheBends)
{
    // x = 20·sin(r·300 / (15·N)) ± 2: the same bends drawn over N rows. A route's
    // second differences shrink as 1/N² and so, its steps being gentle, do its turns:
    // doubling the rows quarters the sharpest turn (within 1 %: the rows fall on the
    // bends a little differently).
    double turns[2] = {};
    for (const int N : {10000, 20000}) {
        const Scene s = corridorAbout(
            N, [N](int r) { return 20 * std::sin(r / 15.0 * 300 / N); }, 2.0);
        const OptimalSmooth found = optimalSmoothRoute(s.GL, s.GR);
        ASSERT_EQ(found.route.size(), s.GL.size());
        EXPECT_FALSE(found.provenOptimal);
        for (int i = 0; i <= N; ++i) {
            ASSERT_GT(found.route[i], s.GL[i]) << N << ", row " << i;
            ASSERT_LT(found.route[i], s.GR[i]) << N << ", row " << i;
        }
        turns[N == 20000] = sharpestTurnDeg(found.route);
    }
    EXPECT_NEAR(turns[0] / turns[1], 4.0, 0.04);
}

TEST(OptimalSmooth, AStopIsHeardWithinTheFirstSweepOfALongCorridor)
{
    const Scene s = corridorAbout(
        100000, [](int r) { return 20 * std::sin(r / 15.0 * 300 / 100000); }, 2.0);
    std::vector<int> heard;
    int of = 0;
    const Progress stopOnceMoved = [&](int done, int total) {
        heard.push_back(done);
        of = total;
        if (done > heard.front())
            throw Cancelled();
    };
    EXPECT_THROW(optimalSmoothRoute(s.GL, s.GR, stopOnceMoved), Cancelled);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LT(heard.front(), heard.back());  // it moved
    EXPECT_LT(heard.back() * 100, of);       // and stopped within the first bounds tried
}

TEST(OptimalSmooth, TheSweepKeepsInsideWhereStepsAndBendsPassAnyDouble)
{
    // Coordinates from 1e-9 to 1e308: the weights 1 + d·d' overflow, steps of 1e150 a
    // row turn by nearly 180°, and a row a few doubles wide or wider than any double
    // sits among ordinary ones. Every route must still be strictly inside.
    struct Case {
        std::string name;
        std::vector<double> GL, GR;
    };
    std::vector<Case> cases;
    for (const double at : {1e27, 1e200, -1e308}) {
        const double w = std::fabs(at) / 2;
        cases.push_back(
            {"four rows at " + std::to_string(at), {at, at, at + w, at}, {at + w, at + 2 * w, at + 2 * w, at + w}});
    }
    for (const double scale : {1e-9, 1.0, 1e9, 1e150}) {
        Case c{"a zigzag of 5000 rows at scale " + std::to_string(scale), {}, {}};
        for (int i = 0; i < 5000; ++i) {
            const double centre = scale * ((i / 100) % 2 ? 1.0 : -1.0) * (i % 100);
            c.GL.push_back(centre - 3 * scale);
            c.GR.push_back(centre + 3 * scale);
        }
        cases.push_back(c);
    }
    Case hair{"a hair-wide row and a row wider than any double", {}, {}};
    for (int i = 0; i < 5000; ++i) {
        const double centre = 50 * std::sin(i / 300.0);
        hair.GL.push_back(centre - 3);
        hair.GR.push_back(centre + 3);
    }
    hair.GL[2500] = 50 * std::sin(2500 / 300.0);
    hair.GR[2500] = std::nextafter(std::nextafter(hair.GL[2500], 1e9), 1e9);
    hair.GL[1000] = -1e308;
    hair.GR[1000] = 1e308;
    cases.push_back(hair);
    for (const Case& c : cases) {
        const OptimalSmooth found = sweptSmoothRoute(c.GL, c.GR);
        ASSERT_EQ(found.route.size(), c.GL.size()) << c.name;
        for (std::size_t i = 0; i < c.GL.size(); ++i) {
            ASSERT_GT(found.route[i], c.GL[i]) << c.name << ", row " << i;
            ASSERT_LT(found.route[i], c.GR[i]) << c.name << ", row " << i;
        }
    }
}
