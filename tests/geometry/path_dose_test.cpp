#include "geometry/measures.h"
#include "geometry/path_dose.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// ∫ Rad ds over the segment by the midpoint rule on Rad itself (chart y = −row): the
// cone's kinks at the centre and the rim cost it O(step²), far below the tolerance.
constexpr int kSamples = 2'000'000;
double sampledDose(const Scene& scene, double x0, double y0, double x1, double y1)
{
    constexpr int kSteps = kSamples;
    const double length = std::hypot(x1 - x0, y1 - y0);
    double sum = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double t = (i + 0.5) / kSteps;
        sum += Rad(scene, x0 + (x1 - x0) * t, -(y0 + (y1 - y0) * t));
    }
    return sum * length / kSteps;
}

struct SegmentCase {
    const char* what;
    double x0, y0, x1, y1;  // the segment, in scene coordinates (x, row)
    double cx, cy, r;       // the source
};

class SegmentDose : public testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentDose, MatchesAFineSampling)
{
    const SegmentCase& c = GetParam();
    const Scene scene = withSources(Scene{}, {{c.cx, c.cy, c.r}});
    const double exact = segmentSourceDose(c.x0, c.y0, c.x1, c.y1, c.cx, c.cy, c.r);
    // A negative radius jumps by |r| at its rim, where a midpoint misses by up to one
    // sample's length times the jump, at each of the two rims.
    const double sample = std::hypot(c.x1 - c.x0, c.y1 - c.y0) / kSamples;
    const double jumps = c.r < 0 ? 2 * std::fabs(c.r) * sample : 0.0;
    EXPECT_NEAR(exact, sampledDose(scene, c.x0, c.y0, c.x1, c.y1), 1e-9 * (1 + std::fabs(c.r)) + jumps) << c.what;
    // The direction the segment is walked does not matter.
    EXPECT_NEAR(segmentSourceDose(c.x1, c.y1, c.x0, c.y0, c.cx, c.cy, c.r), exact, 1e-14) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, SegmentDose,
                         testing::Values(SegmentCase{"through the centre, across the whole disc", -3, 2, 3, 3, 0, 2.5,
                                                     2},
                                         SegmentCase{"through the centre, steep", 0.2, 4, -0.3, 5, 0, 4.5, 0.8},
                                         SegmentCase{"off the centre", 0, 0, 4, 1, 2, 1.2, 1.5},
                                         SegmentCase{"grazing, just inside the rim", -2, 0, 2, 1, 0, 1.49, 1},
                                         SegmentCase{"tangent to the rim", -2, 0, 2, 0, 0, 1, 1},
                                         SegmentCase{"starting inside the disc", 0.3, 7, 2.5, 8, 0, 7.2, 1},
                                         SegmentCase{"ending inside the disc", -2.5, 7, 0.1, 8, 0, 7.9, 1},
                                         SegmentCase{"wholly inside the disc", 1, 3, 1.5, 4, 1.2, 3.4, 5},
                                         SegmentCase{"zero length", 1, 3, 1, 3, 1, 3, 2},
                                         SegmentCase{"missing the disc", 5, 0, 6, 1, 0, 0, 1},
                                         SegmentCase{"negative radius, through the centre", -3, 2, 3, 3, 0, 2.5, -2},
                                         SegmentCase{"negative radius, ending inside", -2.5, 7, 0.1, 8, 0, 7.9, -1}),
                         [](const testing::TestParamInfo<SegmentCase>& param) { return std::to_string(param.index); });

TEST(SegmentDose, ClosedFormsByHand)
{
    // Along a whole diameter of a radius-1 cone: ∫ from −1 to 1 of (1 − |u|) du = 1.
    EXPECT_NEAR(segmentSourceDose(-1, 0, 1, 0, 0, 0, 1), 1.0, 1e-15);
    // Rows 0 → 1 straight down through a radius-1 source at row 0.5: ∫ from −½ to ½ of
    // (1 − |u|) du = 1 − ¼.
    EXPECT_NEAR(segmentSourceDose(0, 0, 0, 1, 0, 0.5, 1), 0.75, 1e-15);
    // The same with radius −1: −1 − d over the same stretch, −(1 + ¼).
    EXPECT_NEAR(segmentSourceDose(0, 0, 0, 1, 0, 0.5, -1), -1.25, 1e-15);
    // A line at distance h = 1 from the centre of a radius-2 cone: the chord is
    // u ∈ [−√3, √3], and ∫ (2 − √(u² + 1)) du = 4√3 − (2√3 + asinh √3).
    EXPECT_NEAR(segmentSourceDose(-5, 1, 5, 1, 0, 0, 2), 2 * std::sqrt(3.0) - std::asinh(std::sqrt(3.0)), 1e-14);
    EXPECT_EQ(segmentSourceDose(0, 0, 1, 1, 0.5, 0.5, 0), 0.0);  // a radius of 0 gives nothing
}

// A route's dose is its segments' summed in row order, each over all the sources,
// also a source that lies between rows and reaches none of them.
TEST(PathMeasure, SumsItsSegmentsOverAllSources)
{
    Scene scene = straightCorridor(4, -10, 10);
    scene = withSources(scene, {{0.5, 1.5, 0.3}, {1, 3, 1.2}, {-2, 0, 2}, {4, 9, 1}, {0, 2, -0.7}});
    const std::vector<double> route{-1, 0.5, 0.8, 1.5, -0.5};
    const PathMeasure m = pathMeasure(scene, route);
    double dose = 0, length = 0, sampled = 0;
    for (int k = 0; k < 4; ++k) {
        double segment = 0;
        for (std::size_t s = 0; s < scene.XR.size(); ++s)
            segment += segmentSourceDose(route[k], k, route[k + 1], k + 1, scene.XR[s], scene.YR[s], scene.RR[s]);
        dose += segment;
        EXPECT_EQ(segmentDose(scene, route[k], route[k + 1], k), segment) << k;
        length += std::hypot(route[k + 1] - route[k], 1.0);
        sampled += sampledDose(scene, route[k], k, route[k + 1], k + 1);
    }
    EXPECT_EQ(m.dose, dose);
    EXPECT_EQ(m.length, length);
    // The negative source's rims: each crossing can cost the sampling 0.7 times a sample
    // (under 1e-6 long), and the path crosses them at most four times.
    EXPECT_NEAR(m.dose, sampled, 4 * 0.7 * 1e-6);
    // The source between rows 1 and 2 reaches no row, but the path passes 0.144 from its
    // centre, inside its radius 0.3.
    EXPECT_GT(segmentSourceDose(route[1], 1, route[2], 2, 0.5, 1.5, 0.3), 0.0);

    const PathSegments segments = pathSegments(scene, route);
    ASSERT_EQ(segments.dose.size(), 4u);
    double again = 0;
    for (const double d : segments.dose)
        again += d;
    EXPECT_EQ(again, m.dose);
}

TEST(PathMeasure, LengthOfStraightAndSlantedRoutes)
{
    const Scene scene = straightCorridor(3, -10, 10);
    EXPECT_EQ(pathMeasure(scene, std::vector<double>{1, 1, 1, 1}).length, 3.0);
    // Steps of 3 across a row: √10 each.
    EXPECT_NEAR(pathMeasure(scene, std::vector<double>{0, 3, 6, 3}).length, 3 * std::sqrt(10.0), 1e-14);
    EXPECT_EQ(pathMeasure(scene, std::vector<double>{2}).length, 0.0);  // one row, no segment
    EXPECT_EQ(pathMeasure(scene, std::vector<double>{2}).dose, 0.0);
}

}  // namespace

namespace {

// Where no radius is negative no part of the dose is: segments grazing a disc's rim,
// running along a tangent, cutting a sliver, or reaching it only at an end, at scales
// from 1e-3 to 1e6, each source's part and the whole path's dose are never below 0
// (rounding alone made them −4e-17 on a winding corridor).
TEST(SegmentDose, NeverNegativeWhereNoRadiusIs)
{
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int slivers = 0;
    for (const double scale : {1e-3, 1.0, 3.0, 1e6})
        for (int k = 0; k < 20000; ++k) {
            const double r = scale * (0.5 + unit(gen));
            // A line at distance h just inside or at the rim, its segment placed along it.
            const double h = r * (1 - std::pow(10.0, -1 - 15 * unit(gen)));
            const double angle = 6.283185307179586 * unit(gen);
            const double ux = std::cos(angle), uy = std::sin(angle);
            const double along = r * (4 * unit(gen) - 2), length = r * 4 * unit(gen);
            const double x0 = -uy * h + ux * along, y0 = ux * h + uy * along;
            const double part = segmentSourceDose(x0, y0, x0 + ux * length, y0 + uy * length, 0.0, 0.0, r);
            ASSERT_GE(part, 0.0) << "r " << r << " h " << h << " along " << along << " length " << length;
            slivers += part > 0 && part < 1e-12 * r * r;
        }
    EXPECT_GT(slivers, 0);  // the table reaches the slivers where rounding matters
}

}  // namespace
