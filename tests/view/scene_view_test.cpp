#include "view/scene_view.h"

#include "geometry/measures.h"
#include "scene/scene_file.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

namespace {

TEST(Dmima, NarrowCorridorIsWidenedAboutItsMidpoint)
{
    const ViewExtents e = Dmima(straightCorridor(100, 100, 110));
    EXPECT_EQ(e.mi, 55.0);
    EXPECT_EQ(e.ma, 155.0);
    EXPECT_EQ(e.miy, 0.0);
    EXPECT_EQ(e.may, 100.0);
    const SceneView v = plot(straightCorridor(100, 100, 110));
    EXPECT_EQ(v.chart.axes.xMin, 54.0);
    EXPECT_EQ(v.chart.axes.xMax, 156.0);
    EXPECT_EQ(v.chart.axes.yMin, -101.0);
    EXPECT_EQ(v.chart.axes.yMax, 1.0);
}

TEST(Dmima, WideCorridorMakesTheRowsAsTallAsItIsWide)
{
    const ViewExtents e = Dmima(straightCorridor(20, 0, 50));
    EXPECT_EQ(e.mi, 0.0);
    EXPECT_EQ(e.ma, 50.0);
    EXPECT_EQ(e.may, 50.0);
    const SceneView v = plot(straightCorridor(20, 0, 50));
    EXPECT_EQ(v.chart.axes.yMin, -51.0);
    EXPECT_EQ(v.ch, 20 + 4);  // only rows 0 … 20 get row lines
}

TEST(Dmima, EqualWidthChangesNothing)
{
    const ViewExtents e = Dmima(straightCorridor(10, 3, 13));
    EXPECT_EQ(e.mi, 3.0);
    EXPECT_EQ(e.ma, 13.0);
    EXPECT_EQ(e.may, 10.0);
}

TEST(Dmima, ExtremesOverAllPointsInEitherList)
{
    Scene s = straightCorridor(1, 5, 8);
    s.XTL = {5, 9, 2};
    s.YTL = {0, 1, 2};
    s.XTR = {8, 1, 12};
    s.YTR = {0, 1, 2};
    const ViewExtents e = Dmima(s);
    EXPECT_EQ(e.mi, 1.0);
    EXPECT_EQ(e.ma, 12.0);
}

TEST(Dmima, DegenerateScenesGetAFiniteView)
{
    // One x for every point and many rows: a view as wide as the rows.
    ViewExtents e = Dmima(straightCorridor(10, 4, 4));
    EXPECT_EQ(e.mi, -1.0);
    EXPECT_EQ(e.ma, 9.0);
    EXPECT_EQ(e.may, 10.0);
    // A single row: the rows take the width.
    e = Dmima(straightCorridor(0, 0, 6));
    EXPECT_EQ(e.may, 6.0);
    // A single row and a single x: a unit view.
    e = Dmima(straightCorridor(0, 4, 4));
    EXPECT_EQ(e.mi, 3.5);
    EXPECT_EQ(e.ma, 4.5);
    EXPECT_EQ(e.may, 1.0);
}

TEST(SampleField, EveryCellIsTheDoubleRadGives)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> pos(-5, 25), rad(0.1, 8);
    Scene s = straightCorridor(20, 0, 20);
    for (int k = 0; k < 30; ++k) {
        s.XR.push_back(pos(gen));
        s.YR.push_back(pos(gen));
        s.RR.push_back(k == 3 ? -rad(gen) : rad(gen));
    }
    const ViewExtents e = Dmima(s);
    const FieldGrid g = sampleField(s, e);
    for (int i = 0; i < kGrid; ++i) {
        EXPECT_EQ(g.X[i], ((e.ma + 2) - e.mi) * i / 199 + (e.mi - 1));
        for (int j = 0; j < kGrid; ++j)
            ASSERT_EQ(g.F[i * kGrid + j], Rad(s, g.X[i], g.Y[j])) << i << ' ' << j;
    }
    EXPECT_EQ(g.X[0], e.mi - 1);
    EXPECT_EQ(g.X[199], e.ma + 1);
    EXPECT_EQ(g.Y[0], 1.0);
    EXPECT_EQ(g.Y[199], -(e.may + 1));
}

// Scenes where finding a source's cells by the grid's order could go wrong, each
// checked cell by cell against Rad, which sums every source in index order.
struct FieldCase {
    const char* name;
    int sources;
    double radiusFrom, radiusTo;  // a negative share of the sources gets −r
    double negativeShare;
    bool onSamples;        // centres exactly on samples of the grid
    bool reversedExtents;  // extents whose grid runs backwards
};

class SampleFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SampleFieldCases, EveryCellIsTheDoubleTheFullSumGives)
{
    const FieldCase& c = GetParam();
    std::mt19937 gen(std::hash<std::string>{}(c.name) & 0xffff);
    Scene s = straightCorridor(40, 0, 25);
    ViewExtents e = Dmima(s);
    if (c.reversedExtents)
        std::swap(e.mi, e.ma);
    FieldGrid grid = sampleField(s, e);  // the samples alone, for centres on them
    std::uniform_real_distribution<double> pos(-30, 70), radius(c.radiusFrom, c.radiusTo), share(0, 1);
    std::uniform_int_distribution<int> sample(0, kGrid - 1);
    for (int k = 0; k < c.sources; ++k) {
        s.XR.push_back(c.onSamples ? grid.X[sample(gen)] : pos(gen));
        s.YR.push_back(c.onSamples ? -grid.Y[sample(gen)] : pos(gen));
        const double r = radius(gen);
        s.RR.push_back(share(gen) < c.negativeShare ? -r : r);
    }
    const FieldGrid g = sampleField(s, e);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            ASSERT_EQ(g.F[i * kGrid + j], Rad(s, g.X[i], g.Y[j])) << c.name << ' ' << i << ' ' << j;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SampleFieldCases,
                         ::testing::Values(FieldCase{"many small", 3000, 0.05, 1.5, 0.0, false, false},
                                           FieldCase{"overlapping, half negative", 400, 2, 20, 0.5, false, false},
                                           FieldCase{"all negative", 200, 0.5, 10, 1.0, false, false},
                                           FieldCase{"on the samples", 500, 0.1, 3, 0.3, true, false},
                                           FieldCase{"smaller than a cell, on the samples", 500, 1e-9, 0.05, 0.3, true,
                                                     false},
                                           FieldCase{"covering the view", 50, 100, 1e6, 0.2, false, false},
                                           FieldCase{"grid running backwards", 300, 0.5, 10, 0.3, false, true}),
                         [](const ::testing::TestParamInfo<FieldCase>& test) {
                             std::string n = test.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// A zoomed view's field, sampled at every pixel: scenes where finding a source's
// cells, or the vector arithmetic over a column, could go wrong. Each is checked
// cell by cell against Rad, which sums every source in index order, and its shades
// against the rule for one cell.
struct RegionCase {
    const char* name;
    int sources;
    double radiusFrom, radiusTo;
    double negativeShare;
    enum Centres { Inside, OnSamples, AroundTheView } centres;
    AxisRange range;  // of the scene: straightCorridor(40, 0, 25)'s rows are y 0 … −40
    int cols, rows;
};

// The shade of one cell as the heat map's rule has it: the share of the maximum by one
// product where the maximum is finite and the cell within 0 … max, shade() otherwise.
int referenceShade(double f, double max)
{
    const double perUnit = 255 / max;
    if (std::isfinite(max) && std::isfinite(perUnit) && f >= 0 && f <= max) {
        const double v = f * perUnit;
        return v >= 1 ? (v >= 255 ? 255 : static_cast<int>(v)) : 0;
    }
    return shade(f, max);
}

class RegionFieldCases : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionFieldCases, EveryCellIsTheDoubleRadGivesAndItsShadeTheRules)
{
    const RegionCase& c = GetParam();
    std::mt19937 gen(std::hash<std::string>{}(c.name) & 0xffff);
    Scene s = straightCorridor(40, 0, 25);
    const AxisRange& a = c.range;
    const FieldGrid samples = sampleRegion(s, a, c.cols, c.rows);  // the samples alone, for centres on them
    ASSERT_EQ(samples.X.size(), std::size_t(c.cols));
    ASSERT_EQ(samples.Y.size(), std::size_t(c.rows));
    // Each sample at the middle of its pixel.
    for (int i = 0; i < c.cols; ++i)
        ASSERT_EQ(samples.X[i], a.xMin + (a.xMax - a.xMin) * ((i + 0.5) / c.cols)) << i;
    for (int j = 0; j < c.rows; ++j)
        ASSERT_EQ(samples.Y[j], a.yMax - (a.yMax - a.yMin) * ((j + 0.5) / c.rows)) << j;
    const double w = std::fabs(a.xMax - a.xMin), h = std::fabs(a.yMax - a.yMin);
    const double xLow = std::min(a.xMin, a.xMax), yLow = std::min(a.yMin, a.yMax);
    std::uniform_real_distribution<double> unit(0, 1), radius(c.radiusFrom, c.radiusTo);
    std::uniform_int_distribution<int> col(0, c.cols - 1), row(0, c.rows - 1);
    for (int k = 0; k < c.sources; ++k) {
        double x = xLow + w * unit(gen), y = yLow + h * unit(gen);
        if (c.centres == RegionCase::OnSamples) {
            x = samples.X[col(gen)];
            y = samples.Y[row(gen)];
        } else if (c.centres == RegionCase::AroundTheView) {
            // Outside the view on one side or another, some reaching into it and some not.
            const double below = unit(gen) < 0.5 ? -unit(gen) : 1 + unit(gen);  // in widths of the view
            if (k % 2 == 0)
                x = xLow + w * below;
            else
                y = yLow + h * below;
        }
        s.XR.push_back(x);
        s.YR.push_back(-y);  // a scene's y is the row, the chart's −row
        const double r = radius(gen);
        s.RR.push_back(unit(gen) < c.negativeShare ? -r : r);
    }
    const FieldGrid g = sampleRegion(s, a, c.cols, c.rows);
    ASSERT_EQ(g.X, samples.X);
    ASSERT_EQ(g.Y, samples.Y);
    ASSERT_EQ(g.F.size(), std::size_t(c.cols) * std::size_t(c.rows));
    double max = -1;  // below every field, so that the region's own maximum is taken
    for (int i = 0; i < c.cols; ++i)
        for (int j = 0; j < c.rows; ++j) {
            const double f = Rad(s, g.X[i], g.Y[j]);
            // Bit for bit: the same double, a NaN where Rad gives one.
            std::uint64_t got, want;
            std::memcpy(&got, &g.F[std::size_t(i) * c.rows + j], sizeof got);
            std::memcpy(&want, &f, sizeof want);
            ASSERT_EQ(got, want) << c.name << ' ' << i << ' ' << j << ' ' << f;
            if (f > max)
                max = f;
        }
    double shownMax = -1;
    const Series field = regionHeatMap(s, a, c.cols, c.rows, shownMax);
    ASSERT_EQ(std::memcmp(&shownMax, &max, sizeof max), 0) << shownMax << ' ' << max;
    if (!(max > 0)) {
        EXPECT_TRUE(field.shades.empty());
        return;
    }
    ASSERT_EQ(field.xs, g.X);
    ASSERT_EQ(field.ys, g.Y);
    ASSERT_EQ(field.shades.size(), g.F.size());
    for (std::size_t k = 0; k < g.F.size(); ++k)
        ASSERT_EQ(int(field.shades[k]), referenceShade(g.F[k], max)) << c.name << ' ' << k << ' ' << g.F[k];
    // A higher maximum coming in is kept, and the shades are its shares; a lower one
    // is raised to the region's own. Into a series that held another view's heat map
    // (of more samples), the same.
    Series reused = regionHeatMap(s, {a.xMin, a.xMax + 1, a.yMin - 1, a.yMax}, c.cols + 5, c.rows + 3, shownMax);
    for (const double given : {max * 4, max / 2}) {
        double m = given;
        regionHeatMapInto(reused, s, a, c.cols, c.rows, m);
        const double expected = given > max ? given : max;
        EXPECT_EQ(m, expected);
        ASSERT_EQ(reused.xs, g.X);
        ASSERT_EQ(reused.ys, g.Y);
        ASSERT_EQ(reused.shades.size(), g.F.size());
        for (std::size_t k = 0; k < g.F.size(); ++k)
            ASSERT_EQ(int(reused.shades[k]), referenceShade(g.F[k], expected)) << c.name << ' ' << given << ' ' << k;
    }
}

// straightCorridor(40, 0, 25) is drawn over x −8.5 … 33.5, y 1 … −41.
INSTANTIATE_TEST_SUITE_P(
    Views, RegionFieldCases,
    ::testing::Values(
        RegionCase{"many small, some negative", 400, 0.05, 2, 0.3, RegionCase::Inside, {2, 14, -30, -20}, 317, 263},
        RegionCase{"overlapping, half negative", 60, 2, 9, 0.5, RegionCase::Inside, {-3, 28, -35, -5}, 301, 299},
        RegionCase{"all negative", 40, 1, 6, 1.0, RegionCase::Inside, {0, 25, -40, 0}, 128, 200},
        RegionCase{"centres on the samples", 200, 0.01, 1.5, 0.3, RegionCase::OnSamples, {5, 9, -12, -9}, 211, 157},
        RegionCase{"smaller than a pixel, on the samples",
                   300,
                   1e-9,
                   0.004,
                   0.3,
                   RegionCase::OnSamples,
                   {5, 9, -12, -9},
                   211,
                   157},
        RegionCase{"covering the view", 30, 100, 1e6, 0.2, RegionCase::Inside, {1, 3, -7, -6}, 99, 77},
        RegionCase{"radii whose square overflows", 8, 1e160, 1e170, 0.5, RegionCase::Inside, {0, 25, -40, 0}, 64, 48},
        RegionCase{"sums that overflow", 40, 1e307, 1.7e308, 0.4, RegionCase::Inside, {0, 25, -40, 0}, 33, 31},
        RegionCase{
            "centres outside the view", 300, 0.5, 6, 0.3, RegionCase::AroundTheView, {5, 15, -25, -15}, 203, 181},
        RegionCase{"a view running backwards", 200, 0.5, 6, 0.3, RegionCase::Inside, {20, 5, -10, -30}, 151, 149},
        RegionCase{"one pixel", 50, 1, 20, 0.3, RegionCase::Inside, {0, 25, -40, 0}, 1, 1},
        // Grids of a screen's size, in many bands.
        RegionCase{"a screen of samples", 40, 1, 9, 0.3, RegionCase::Inside, {-3, 28, -35, -5}, 1100, 700},
        RegionCase{"tall columns", 60, 0.2, 4, 0.3, RegionCase::Inside, {2, 14, -38, -2}, 400, 1500},
        RegionCase{"a column and a row", 50, 1, 20, 0.3, RegionCase::Inside, {0, 25, -40, 0}, 1, 97}),
    [](const ::testing::TestParamInfo<RegionCase>& test) {
        std::string n = test.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

Scene sceneWithSources()
{
    Scene s = straightCorridor(10, 0, 10);
    s.XR = {5, 2};
    s.YR = {5, 8};
    s.RR = {2, 1};
    return s;
}

TEST(Plot, SeriesNamesOrderAndCount)
{
    const Scene s = sceneWithSources();
    const Preview add{true, 1, 2, 0.5, true};
    const Preview move{true, 3, 4, 0.6, true};
    const SceneView v = plot(s, add, move);
    const int N = s.N;
    // Heat map, two boundaries, N + 1 rows, one series for all sources, 2 + 2 previews.
    EXPECT_EQ(v.ch, N + 9);
    EXPECT_EQ(v.chart.count(), v.ch);
    std::vector<std::string> names;
    for (const Series& x : v.chart.series())
        names.push_back(x.name);
    EXPECT_EQ(names[0], "TL10");
    EXPECT_EQ(names[1], "TL");
    EXPECT_EQ(names[2], "TR");
    EXPECT_EQ(names[3], "line3");
    EXPECT_EQ(names[3 + N], "line" + std::to_string(3 + N));
    EXPECT_EQ(names[4 + N], "Rad");
    EXPECT_EQ(names[5 + N], "lfsadafine" + std::to_string(5 + N));
    EXPECT_EQ(names[6 + N], "lfsadafine" + std::to_string(6 + N));
    EXPECT_EQ(names[8 + N], "lfsadafine" + std::to_string(8 + N));

    const Series& addMarker = v.chart[5 + N];
    EXPECT_EQ(addMarker.color, named_colors::Blue);
    EXPECT_EQ(addMarker.markerSize, 10);
    EXPECT_EQ(addMarker.ys[0], -2.0);
    const Series& moveCircle = v.chart[8 + N];
    EXPECT_EQ(moveCircle.type, ChartType::Circles);
    EXPECT_EQ(moveCircle.color, named_colors::Brown);
    EXPECT_EQ(moveCircle.dash, DashStyle::Dash);
    EXPECT_FALSE(moveCircle.circleMarkers);  // its marker is the series before
    EXPECT_EQ(moveCircle.xs, (std::vector<double>{3}));
    EXPECT_EQ(moveCircle.ys, (std::vector<double>{-4}));
    EXPECT_EQ(moveCircle.radii, (std::vector<double>{0.6}));
}

TEST(Plot, PreviewKindsAndCounts)
{
    const Scene s = sceneWithSources();
    const int base = s.N + 5;
    const Preview hidden{false, 1, 2, 3, true};
    const Preview boundaryKind{true, 1, 2, 3, false};
    const Preview sourceKind{true, 1, 2, 3, true};
    EXPECT_EQ(plot(s, hidden, hidden).ch, base);
    EXPECT_EQ(plot(s, boundaryKind, hidden).ch, base + 1);
    EXPECT_EQ(plot(s, sourceKind, boundaryKind).ch, base + 3);
    EXPECT_EQ(plot(s, sourceKind, sourceKind).ch, base + 4);
}

TEST(Plot, SeriesStyles)
{
    const Scene s = sceneWithSources();
    const SceneView v = plot(s);
    const Series& left = v.chart[1];
    EXPECT_EQ(left.type, ChartType::Line);
    EXPECT_EQ(left.borderWidth, 3);
    EXPECT_TRUE(left.circleMarkers);
    EXPECT_EQ(left.color, named_colors::Black);
    EXPECT_EQ(left.ys, (std::vector<double>{-0.0, -10.0}));

    const Series& row5 = v.chart[3 + 5];
    EXPECT_EQ(row5.color, named_colors::Pink);
    EXPECT_EQ(row5.dash, DashStyle::Dash);
    EXPECT_EQ(row5.xs, (std::vector<double>{v.extents.mi - 100, v.extents.ma + 100}));
    EXPECT_EQ(row5.ys, (std::vector<double>{-5, -5}));

    // Every source: a green marker at its centre and a dashed green circle about it.
    const Series& sources = v.chart[4 + s.N];
    EXPECT_EQ(sources.type, ChartType::Circles);
    EXPECT_TRUE(sources.circleMarkers);
    EXPECT_EQ(sources.markerSize, kDefaultMarkerSize);
    EXPECT_EQ(sources.color, named_colors::Green);
    EXPECT_EQ(sources.dash, DashStyle::Dash);
    EXPECT_EQ(sources.borderWidth, kDefaultLineWidth);
    EXPECT_EQ(sources.xs, (std::vector<double>{5, 2}));
    EXPECT_EQ(sources.ys, (std::vector<double>{-5, -8}));
    EXPECT_EQ(sources.radii, (std::vector<double>{2, 1}));
    EXPECT_TRUE(sources.pointColors.empty());
    EXPECT_EQ(circleX(5, 2, 0), 5.0 + 2.0);  // cos 0 · 2 + 5
    EXPECT_EQ(circleY(-5, 2, 0), -5.0);
    // The last point is at 6.2832, slightly past a full turn.
    EXPECT_EQ(circleX(5, 2, kCirclePoints - 1), std::cos(6.2832) * 2 + 5);
    EXPECT_NE(circleY(-5, 2, kCirclePoints - 1), -5.0);

    // Without sources there is no sources series at all.
    EXPECT_EQ(plot(straightCorridor(10, 0, 10)).ch, 10 + 4);
}

TEST(Plot, CirclePointsAreTheScenesCircleToTheBit)
{
    // The outline drawn from the centre in chart coordinates is, point by point, the
    // very double of (cos a·r + x, (sin a·r + y)·P), a = (k·6.2832)/100, including
    // the sign of a zero where sin a·r + y cancels.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int c = 0; c < 200; ++c) {
        const double x = unit(gen) * std::pow(10.0, c % 9 - 3);
        const double r = c % 7 == 0 ? -unit(gen) : unit(gen) * std::pow(10.0, c % 5);
        for (int k = 0; k <= 100; ++k) {
            const double a = (k * 6.2832) / 100;
            // y chosen now and then so that sin a·r + y is exactly 0.
            const double y = c % 4 == 0 ? -(std::sin(a) * r) : unit(gen) * 50;
            const double wantX = std::cos(a) * r + x;
            const double wantY = (std::sin(a) * r + y) * Scene::P;
            ASSERT_TRUE(same(circleX(x, r, k), wantX)) << c << ' ' << k;
            ASSERT_TRUE(same(circleY(y * Scene::P, r, k), wantY)) << c << ' ' << k;
        }
    }
}

TEST(Plot, ShadeOfEveryFieldValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    struct Case {
        double f, max;
        int alpha;
    };
    const Case cases[] = {
        {1, 1, 255},     {0.5, 1, 127},   {1, 255, 1},         {0.999, 255, 0},      // truncated
        {0, 1, 0},       {-3, 1, 0},      {1e308, 1e308, 255}, {5e307, 1e308, 127},  // f·255 overflows
        {big, big, 255}, {inf, inf, 255}, {7, inf, 0},         {-inf, inf, 0},
        {nan, 1, 0},     {1, nan, 0},     {nan, nan, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shade(c.f, c.max), c.alpha) << c.f << " of " << c.max;
}

TEST(Plot, HugeRadiusKeepsTheHeatMap)
{
    // A radius near the largest double makes the field overflow to infinity in the
    // middle; the heat map still shows, full where the field is largest.
    Scene s = straightCorridor(4, 0, 10);
    s.XR = {5, 5};
    s.YR = {2, 2};
    s.RR = {1e308, 1e308};
    const SceneView v = plot(s);
    const Series& heat = v.chart[0];
    ASSERT_EQ(heat.shades.size(), static_cast<std::size_t>(kGrid * kGrid));
    for (const std::uint8_t a : heat.shades)
        EXPECT_EQ(a, 255);
}

TEST(Plot, HeatMapSamplesAndShades)
{
    Scene s = straightCorridor(10, 0, 10);
    s.XR = {5};
    s.YR = {5};
    s.RR = {3};
    const SceneView v = plot(s);
    const Series& heat = v.chart[0];
    EXPECT_EQ(heat.type, ChartType::Shades);
    EXPECT_EQ(heat.color, named_colors::Green);
    const FieldGrid g = sampleField(s, v.extents);
    EXPECT_EQ(heat.xs, g.X);
    EXPECT_EQ(heat.ys, g.Y);
    ASSERT_EQ(heat.shades.size(), g.F.size());
    double max = g.F[0];
    for (const double f : g.F)
        max = std::max(max, f);
    EXPECT_EQ(v.fieldMax, max);
    int faint = 0;
    for (std::size_t k = 0; k < g.F.size(); ++k) {
        // The share of the maximum in 255ths, truncated: cells above 0 but below
        // max/255 get no shade.
        const int a = std::max(0, static_cast<int>((g.F[k] * 255) / max));
        EXPECT_EQ(heat.shades[k], a) << k;
        faint += g.F[k] > 0 && a == 0;
    }
    EXPECT_GT(faint, 0);
}

TEST(Plot, EmptyHeatMapWithoutPositiveField)
{
    Scene s = straightCorridor(4, 0, 10);
    const SceneView none = plot(s);
    EXPECT_EQ(none.chart[0].name, "TL10");
    EXPECT_EQ(none.chart[0].shades.size(), 0u);
    EXPECT_EQ(none.ch, 4 + 4);  // no sources, no sources series
    s.XR = {5};
    s.YR = {2};
    s.RR = {-3};
    EXPECT_EQ(plot(s).chart[0].shades.size(), 0u);
}

TEST(Plot, RouteSeriesAtIndexCh)
{
    SceneView v = plot(sceneWithSources());
    const int ch = v.ch;
    addRouteSeries(v, "TLwrf13", std::vector<double>{1, 2, 3}, -1);
    const Series& r = v.chart[ch];
    EXPECT_EQ(r.name, "TLwrf13");
    EXPECT_EQ(r.type, ChartType::Line);
    EXPECT_EQ(r.borderWidth, 3);
    EXPECT_EQ(r.color, named_colors::Red);
    EXPECT_EQ(r.ys, (std::vector<double>{0, -1, -2}));
    EXPECT_THROW(v.chart.add("TLwrf13"), std::invalid_argument);
}

}  // namespace
