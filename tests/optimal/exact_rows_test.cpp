// Row minima and roots of the optimal method where sources of negative radius jump
// at their rims, checked against a search of the test's own: a dense grid along the
// row plus every double within a few dozen of each rim, where Rad's own test decides
// whether a source counts.
#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "optimal/optimal_rows.h"
#include "optimal/row_positions.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// What the test's own search sees on one row.
struct RowProbe {
    std::vector<double> xs;                                  // sorted, distinct, strictly inside
    std::vector<double> rad;                                 // Rad at each
    std::vector<std::vector<bool>> counted;                  // which sources Rad counts at each
    double least = std::numeric_limits<double>::infinity();  // least |Rad|
};

RowProbe probeRow(const Scene& s, int row, double xL, double xR)
{
    RowProbe p;
    const double lo = std::nextafter(xL, xR), hi = std::nextafter(xR, xL);
    auto add = [&](double x) {
        if (x >= lo && x <= hi)
            p.xs.push_back(x);
    };
    constexpr int kDense = 20000;
    for (int k = 0; k <= kDense; ++k)
        add(lo + (hi - lo) * k / kDense);
    for (int m = 0; m < s.M(); ++m) {
        const double y = -row;
        auto in = [&](double x) {
            const double dy = s.YR[m] + y;
            const double dx = x - s.XR[m];
            return dy * dy + dx * dx < s.RR[m] * s.RR[m];
        };
        if (!in(s.XR[m]))
            continue;
        // Each rim where Rad's test flips, halved down to neighbouring doubles.
        for (const double side : {-1.0, 1.0}) {
            double a = s.XR[m], b = s.XR[m] + side * (std::fabs(s.RR[m]) + 1);  // in, out
            for (int k = 0; k < 2000; ++k) {
                const double mid = a + (b - a) / 2;
                if (mid == a || mid == b)
                    break;
                (in(mid) ? a : b) = mid;
            }
            double x = a;
            for (int k = 0; k < 48; ++k)
                x = std::nextafter(x, -std::numeric_limits<double>::infinity());
            for (int k = 0; k < 97; ++k, x = std::nextafter(x, std::numeric_limits<double>::infinity()))
                add(x);
        }
    }
    std::sort(p.xs.begin(), p.xs.end());
    p.xs.erase(std::unique(p.xs.begin(), p.xs.end()), p.xs.end());
    for (const double x : p.xs) {
        p.rad.push_back(Rad(s, x, -row));
        p.least = std::min(p.least, std::fabs(p.rad.back()));
        std::vector<bool> in;
        for (int m = 0; m < s.M(); ++m) {
            const double dy = s.YR[m] + -row;
            const double dx = x - s.XR[m];
            in.push_back(dy * dy + dx * dx < s.RR[m] * s.RR[m]);
        }
        p.counted.push_back(std::move(in));
    }
    return p;
}

// Where the radiation crosses target continuously: neighbouring probes between
// which no source starts or stops counting and the sign of Rad − target changes.
struct Bracket {
    double lo, hi;
};
std::vector<Bracket> crossings(const RowProbe& p, double target)
{
    std::vector<Bracket> found;
    for (std::size_t k = 0; k + 1 < p.xs.size(); ++k) {
        const double a = p.rad[k] - target, b = p.rad[k + 1] - target;
        if (p.counted[k] == p.counted[k + 1] && ((a < 0 && b > 0) || (a > 0 && b < 0)))
            found.push_back({p.xs[k], p.xs[k + 1]});
    }
    return found;
}

// A deterministic mix of positive and negative sources over a straight corridor.
Scene mixedScene(int rows, double width, int sources, std::uint32_t seed)
{
    std::vector<std::array<double, 3>> list;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int m = 0; m < sources; ++m) {
        const double x = width * next(), y = rows * next();
        const double r = 2 + 7 * next();
        list.push_back({x, y, m % 2 ? -r : r});
    }
    return withSources(straightCorridor(rows, 0, width), list);
}

struct Case {
    std::string name;
    Scene scene;
};

std::vector<Case> negativeRadiusScenes()
{
    return {
        {"an isolated negative source", withSources(straightCorridor(6, 0, 20), {{10, 3, -4}})},
        {"negative sources over positive ones",
         withSources(straightCorridor(8, 0, 20), {{8, 2, 6}, {10, 2, -4}, {12, 4, -3}, {6, 5, 5}, {11, 6, -2.75}})},
        {"negative sources across the walls",
         withSources(straightCorridor(6, 0, 20), {{0.5, 2, -3}, {18, 3, 4}, {19.7, 3, -2.5}, {2, 4, 3.5}})},
        {"thirty rows of mixed sources", mixedScene(30, 40, 16, 7u)},
        {"negative sources on a field that never falls to 0",
         [] {
             // Two far cones facing each other add up to about 60 all along the rows, so
             // every row's least lies just inside a negative source's rim.
             Scene s = withSources(straightCorridor(30, 0, 40), {{-1000, 15, 1070}, {1040, 15, 1030}});
             const Scene mixed = mixedScene(30, 40, 24, 5u);
             for (int m = 1; m < mixed.M(); m += 2)
                 s = withSources(s, {{mixed.XR[m], mixed.YR[m], mixed.RR[m]}});
             return s;
         }()},
        {"sixty mixed sources over thirty rows", mixedScene(30, 30, 60, 3u)},
        {"thirty mixed sources in a narrow corridor", mixedScene(30, 20, 30, 4u)},
        {"mixed sources far from the origin",
         [] {
             Scene s = mixedScene(12, 30, 10, 99u);
             for (double& x : s.XR)
                 x += 1e6;
             for (double& x : s.XTL)
                 x += 1e6;
             for (double& x : s.XTR)
                 x += 1e6;
             f1(s);
             return s;
         }()},
    };
}

TEST(ExactRows, TheLeastRouteReachesEveryRowsMinimumBesideNegativeRims)
{
    for (const Case& c : negativeRadiusScenes()) {
        const auto route = optimalRows(c.scene, RowObjective::LeastRadiation);
        const CorridorRows rows = corridorRows(c.scene);
        for (int i = 0; i <= c.scene.N; ++i) {
            ASSERT_GT(route[i], rows.left[i]) << c.name;
            ASSERT_LT(route[i], rows.right[i]) << c.name;
            const RowProbe p = probeRow(c.scene, i, rows.left[i], rows.right[i]);
            const double got = std::fabs(Rad(c.scene, route[i], -i));
            EXPECT_LE(got, p.least + 1e-9) << c.name << " row " << i << " at x = " << route[i];
            // Where the radiation crosses 0, the least is a root: as near 0 as the
            // doubles about it allow (slope at most a few per unit).
            if (!crossings(p, 0).empty()) {
                EXPECT_LE(got, 1e-9) << c.name << " row " << i;
            }
        }
    }
}

TEST(ExactRows, EveryContinuousCrossingOfTheTargetIsFound)
{
    for (const Case& c : negativeRadiusScenes()) {
        const CorridorRows rows = corridorRows(c.scene);
        for (int i = 0; i <= c.scene.N; ++i) {
            const RowProbe p = probeRow(c.scene, i, rows.left[i], rows.right[i]);
            // Targets met somewhere on the row: the value at a few probes along it.
            for (const std::size_t k : {p.xs.size() / 7, p.xs.size() / 3, p.xs.size() / 2, 5 * p.xs.size() / 6}) {
                const double target = p.rad[k];
                const auto brackets = crossings(p, target);
                const auto spans = rowPositions(c.scene, i, rows.left[i], rows.right[i], target, 0.0);
                for (const Bracket& b : brackets) {
                    // Where the radiation is nearly flat, rounding makes it cross the target
                    // back and forth over a few doubles: one root among them is enough.
                    const double near = 1e-9 * (1 + std::fabs(b.lo));
                    const bool found = std::any_of(spans.begin(), spans.end(), [&](const Span& s) {
                        return s.hi >= b.lo - near && s.lo <= b.hi + near;
                    });
                    EXPECT_TRUE(found) << c.name << " row " << i << " target " << target << " crossing in [" << b.lo
                                       << ", " << b.hi << "]";
                }
                // Every position given meets the target as closely as a double next to
                // a root can (the slope is at most one a source).
                for (const Span& s : spans)
                    for (const double x : {s.lo, s.hi})
                        EXPECT_LE(std::fabs(Rad(c.scene, x, -i) - target), 1e-9 * (1 + std::fabs(x)))
                            << c.name << " row " << i << " target " << target << " x " << x;
            }
        }
    }
}

TEST(ExactRows, TheInverseRouteMeetsTheMeasurementOnEveryRow)
{
    for (Case c : negativeRadiusScenes()) {
        Scene& s = c.scene;
        // Measured along a winding route inside the corridor.
        const CorridorRows rows = corridorRows(s);
        s.FF = 1;
        s.WR.assign(static_cast<std::size_t>(s.N) + 1, 0.0);
        for (int i = 0; i <= s.N; ++i) {
            const double x = rows.left[i] + (rows.right[i] - rows.left[i]) * (0.5 + 0.35 * std::sin(i / 2.5));
            s.WR[i] = Rad(s, x, -i);
        }
        const auto route = optimalRows(s, RowObjective::MatchMeasurement);
        for (int i = 0; i <= s.N; ++i)
            EXPECT_LE(std::fabs(Rad(s, route[i], -i) - s.WR[i]), 1e-9 * (1 + std::fabs(route[i])))
                << c.name << " row " << i;
    }
}

}  // namespace

namespace {

// A tolerance below 0, as (1 + target)·ε gives for a negative measurement, is taken
// as 0: the roots still count (inside a negative source, where the target is −2.02).
TEST(ExactRows, ANegativeToleranceStillFindsTheRoots)
{
    const Scene s = withSources(straightCorridor(8, -6, 6), {{0, 2, 4}, {0.5, 4, -2}, {-1, 6, 3}, {2, 7, 2.5}});
    const double target = Rad(s, 1.5, -5);
    ASSERT_LT(target, -2);
    const auto spans = rowPositions(s, 5, -6, 6, target, 1e-10 * (1 + target));
    EXPECT_EQ(spans, rowPositions(s, 5, -6, 6, target, 0.0));
    EXPECT_TRUE(std::any_of(spans.begin(), spans.end(), [](const Span& p) { return std::fabs(p.lo - 1.5) < 1e-9; }));
}

}  // namespace
