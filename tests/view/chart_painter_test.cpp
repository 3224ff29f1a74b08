#include "view/chart_painter.h"

#include "view/chart_overlay.h"
#include "view/scene_view.h"
#include "view/tradeoff_chart.h"

#include "scene_builders.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <vector>

namespace {

// Text needs the fonts, which need an application object.
QGuiApplication& fontsApp()
{
    static int argc = 1;
    static char name[] = "chart_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

// A scene whose parts land on known pixels: corridor 0 … 10 over rows 0 … 10,
// one source at (5, 5) with radius 2.
Scene knownScene()
{
    Scene s = straightCorridor(10, 0, 10);
    s.XR = {5};
    s.YR = {5};
    s.RR = {2};
    return s;
}

QPoint pixel(const ChartModel& m, QSize size, double x, double y)
{
    const QRectF a = plotArea(size);
    const double px = a.left() + (x - m.axes.xMin) / (m.axes.xMax - m.axes.xMin) * a.width();
    const double py = a.top() + (m.axes.yMax - y) / (m.axes.yMax - m.axes.yMin) * a.height();
    return QPoint(static_cast<int>(px), static_cast<int>(py));
}

TEST(ChartPainter, SceneColoursLandWhereTheyBelong)
{
    const SceneView v = plot(knownScene());
    const QImage img = renderChart(v.chart);
    ASSERT_EQ(img.size(), QSize(837, 603));

    // The source centre: its green marker over the heat map's strongest cell.
    const QColor centre = img.pixelColor(pixel(v.chart, img.size(), 5, -5));
    EXPECT_EQ(centre.red(), 0);
    EXPECT_EQ(centre.blue(), 0);
    EXPECT_GT(centre.green(), 100);

    // The marker stands out from the dark green beneath it: a light ring about a
    // green disc (at the design size: a disc of 5 pixels, a ring 2 wide).
    const QPoint c = pixel(v.chart, img.size(), 5, -5);
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
        int ring = 0;
        for (const int d : {3, 4}) {
            const QColor p = img.pixelColor(c + d * step);
            ring = std::max(ring, std::min({p.red(), p.green(), p.blue()}));
        }
        EXPECT_GT(ring, 200) << step.x() << "," << step.y();
    }
    // Beyond the ring, off the row line through the centre: the heat map's dark green.
    for (const QPoint step : {QPoint(5, 5), QPoint(-5, 5), QPoint(5, -5), QPoint(-5, -5)}) {
        const QColor beyond = img.pixelColor(c + step);
        EXPECT_LT(beyond.red(), 60) << step.x() << "," << step.y();
        EXPECT_GT(beyond.green(), 90) << step.x() << "," << step.y();
    }

    // A boundary pixel half-way down the left boundary: black.
    const QColor boundary = img.pixelColor(pixel(v.chart, img.size(), 0, -2.5));
    EXPECT_LT(boundary.red(), 60);
    EXPECT_LT(boundary.green(), 60);
    EXPECT_LT(boundary.blue(), 60);

    // A row line outside the corridor: pink somewhere along row 3 (it is dashed).
    bool pink = false;
    const QPoint from = pixel(v.chart, img.size(), v.extents.mi - 0.9, -3);
    const QPoint to = pixel(v.chart, img.size(), -0.2, -3);
    for (int x = from.x(); x <= to.x() && !pink; ++x) {
        const QColor colour = img.pixelColor(x, from.y());
        pink = colour.red() > 230 && colour.green() > 150 && colour.green() < 230 && colour.blue() > 160 &&
               colour.blue() < 235;
    }
    EXPECT_TRUE(pink);

    // Row lines run 100 beyond the view but nothing is drawn outside the plot area.
    const QRect area = plotArea(img.size()).toAlignedRect();
    for (int x = 0; x < area.left() - 1; ++x)
        EXPECT_EQ(img.pixel(x, from.y()), qRgb(255, 255, 255)) << x;
}

// A heat map as plot makes it: 200 × 200 samples reaching a unit beyond the view
// on every side, the shade of sample (i, j) given.
template <typename ShadeAt>
ChartModel shadedModel(ShadeAt shadeAt)
{
    ChartModel m;
    m.axes = {0, 10, -10, 0};
    Series& s = m.add("heat");
    s.type = ChartType::Shades;
    s.color = named_colors::Green;
    for (int i = 0; i < kGrid; ++i)
        s.xs.push_back(-1 + 12.0 * i / (kGrid - 1));
    for (int j = 0; j < kGrid; ++j)
        s.ys.push_back(1 - 12.0 * j / (kGrid - 1));
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            s.shades.push_back(static_cast<std::uint8_t>(shadeAt(i, j)));
    return m;
}

TEST(ChartPainter, AUniformFieldIsOneColourWithoutSeams)
{
    // Every pixel of the plot area the same, at sizes that put the samples a
    // fractional number of pixels apart (a marker a sample left seams where they
    // rounded apart and dots where they overlapped).
    struct Case {
        QSize size;
        ColourMap colours;
        int shade;
        QColor expected;
    };
    const Case cases[] = {
        // Green at the shade's alpha over white.
        {kDefaultChartSize, ColourMap::Green, 255, QColor(0, 128, 0)},
        {kDefaultChartSize, ColourMap::Green, 128, QColor(127, 191, 127)},
        {QSize(1000, 700), ColourMap::Green, 128, QColor(127, 191, 127)},
        {QSize(1600, 1150), ColourMap::Green, 128, QColor(127, 191, 127)},
        {QSize(300, 200), ColourMap::Green, 128, QColor(127, 191, 127)},
        {kDefaultChartSize, ColourMap::Green, 0, QColor(255, 255, 255)},
        // Viridis runs from its yellow end at 0 to its violet end at the maximum.
        {kDefaultChartSize, ColourMap::Viridis, 0, QColor(0xfd, 0xe7, 0x25)},
        {QSize(1000, 700), ColourMap::Viridis, 255, QColor(0x44, 0x01, 0x54)},
    };
    for (const Case& c : cases) {
        const QImage img = renderChart(shadedModel([&](int, int) { return c.shade; }), c.size, c.colours);
        const QRect area = plotArea(img.size()).toAlignedRect();
        int off = 0;
        QColor first;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = img.pixelColor(x, y);
                const bool near = std::abs(p.red() - c.expected.red()) <= 1 &&
                                  std::abs(p.green() - c.expected.green()) <= 1 &&
                                  std::abs(p.blue() - c.expected.blue()) <= 1;
                if (!near && off++ == 0)
                    first = p;
            }
        EXPECT_EQ(off, 0) << c.size.width() << "×" << c.size.height() << " shade " << c.shade << ": first "
                          << first.name().toStdString() << ", expected " << c.expected.name().toStdString();
    }
}

TEST(ChartPainter, ARampShowsAsARamp)
{
    // The shade grows with x: across the chart every row of pixels darkens steadily,
    // never lighter to the right (a seam) and from near white to near full green.
    const ChartModel m = shadedModel([](int i, int) { return i * 255 / (kGrid - 1); });
    for (const QSize size : {kDefaultChartSize, QSize(1600, 1150)}) {
        const QImage img = renderChart(m, size);
        const QRect area = plotArea(img.size()).toAlignedRect();
        for (int y = area.top(); y <= area.bottom(); y += 7) {
            int lighter = 0;
            for (int x = area.left() + 1; x <= area.right(); ++x)
                lighter += img.pixelColor(x, y).red() > img.pixelColor(x - 1, y).red();
            EXPECT_EQ(lighter, 0) << size.width() << " row " << y;
            EXPECT_GT(img.pixelColor(area.left(), y).red(), 200);
            EXPECT_LT(img.pixelColor(area.right(), y).red(), 40);
        }
    }
}

// Walks an outline in steps of half a pixel and counts the runs of ink on it: a pixel
// is inked when the darkest of it and its eight neighbours is at least half the pen's
// colour. Gives the runs and the share of steps inked.
struct InkRuns {
    int runs = 0;
    double inked = 0;
    double length = 0;
};
template <class Point>
InkRuns inkAlong(const QImage& img, Point pointAt, double t0, double t1)
{
    InkRuns r;
    int steps = 0, inkedSteps = 0;
    bool was = false, first = true, firstInked = false;
    QPointF last = pointAt(t0), previous = last;
    const int n = 200000;
    for (int k = 0; k <= n; ++k) {
        const QPointF p = pointAt(t0 + (t1 - t0) * k / n);
        r.length += QLineF(previous, p).length();
        previous = p;
        if (QLineF(last, p).length() < 0.5 && k != 0 && k != n)
            continue;
        last = p;
        const int x = static_cast<int>(std::floor(p.x())), y = static_cast<int>(std::floor(p.y()));
        int darkest = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.rect().contains(x + dx, y + dy))
                    darkest = std::max(darkest, 255 - qRed(img.pixel(x + dx, y + dy)));
        const bool ink = darkest >= 128;
        ++steps;
        inkedSteps += ink;
        if (ink && !was)
            ++r.runs;
        if (first)
            firstInked = ink;
        first = false;
        was = ink;
    }
    // A run across where a closed outline starts and ends is one run.
    if (was && firstInked && pointAt(t0) == pointAt(t1))
        --r.runs;
    r.inked = double(inkedSteps) / std::max(steps, 1);
    return r;
}

// A dashed circle is dashed all the way round in the pen's pattern (four widths on, two
// off) along the polygon it is drawn as, at the design size and larger, in the whole view and in a zoomed one (whose
// circles have a pen of whole pixels), and where only a sliver of a huge circle is seen.
TEST(ChartPainter, DashedCirclesAreDashedAllTheWayRound)
{
    struct Case {
        const char* name;
        QSize size;
        bool zoomed;
        double cx, cy, r;
        double t0, t1;  // the part of the circle in view (radians)
    };
    const double sliver = 0.6e-4;  // the huge circle's angle across the view, about
    for (const Case& c : {Case{"design size", QSize(837, 603), false, 0, 0, 60, 0, 2 * M_PI},
                          Case{"large", QSize(1600, 1150), false, 0, 0, 60, 0, 2 * M_PI},
                          Case{"large, zoomed", QSize(1600, 1150), true, 0, 0, 60, 0, 2 * M_PI},
                          Case{"a sliver of a huge circle", QSize(1600, 1150), false, 0, -1e6 + 20, 1e6,
                               M_PI / 2 - sliver, M_PI / 2 + sliver}}) {
        SCOPED_TRACE(c.name);
        ChartModel m;
        m.axes = {-100, 100, -100, 100};
        Series& circles = m.add("circles");
        circles.type = ChartType::Circles;
        circles.color = named_colors::Green;
        circles.dash = DashStyle::Dash;
        circles.borderWidth = 2;
        circles.addCircle(c.cx, c.cy, c.r);
        QImage img(c.size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        Series noField;  // a zoomed view's heat map, here empty
        ChartLayers layers;
        if (c.zoomed)
            layers.field = &noField;
        paintChart(img, m, m.axes, ColourMap::Green, layers);
        const QRectF area = plotArea(c.size);
        // Along the outline drawn: the polygon through a hundred points of the circle.
        auto pixelOf = [&](double t) {
            const double step = 2 * M_PI / 100;
            const double k = std::min(99.0, std::floor(t / step)), f = t / step - k;
            const double x = c.cx + c.r * ((1 - f) * std::cos(k * step) + f * std::cos((k + 1) * step));
            const double y = c.cy + c.r * ((1 - f) * std::sin(k * step) + f * std::sin((k + 1) * step));
            return QPointF(area.left() + (x - m.axes.xMin) / (m.axes.xMax - m.axes.xMin) * area.width(),
                           area.top() + (m.axes.yMax - y) / (m.axes.yMax - m.axes.yMin) * area.height());
        };
        const double scale = std::max(1.0, std::sqrt(c.size.width() / 837.0 * c.size.height() / 603.0));
        const double width = c.zoomed ? std::round(2 * scale) : 2 * scale;
        const InkRuns ink = inkAlong(img, pixelOf, c.t0, c.t1);
        const double periods = ink.length / (6 * width);
        ASSERT_GT(periods, 5);
        EXPECT_NEAR(ink.runs, periods, 0.1 * periods + 1) << ink.length;
        EXPECT_GT(ink.inked, 0.5);
        EXPECT_LT(ink.inked, 0.9);
    }
}

TEST(ChartPainter, NothingOutsideTheVisibleRange)
{
    ChartModel m;
    m.axes = {0, 10, -10, 0};
    Series& far = m.add("far");
    far.type = ChartType::Point;
    far.circleMarkers = true;
    far.color = named_colors::Red;
    far.addXY(50, -5);     // right of the view
    far.addXY(5, 40);      // above it
    far.addXY(-1e300, 0);  // absurdly far
    Series& line = m.add("line");
    line.type = ChartType::Line;
    line.color = named_colors::Blue;
    line.addXY(-1e12, 5);  // a line entirely above the view
    line.addXY(1e12, 5);
    const QImage img = renderChart(m, QSize(200, 150));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// Dashed series with coordinates at the doubles' limits: the picture is made, nothing
// lands outside the plot area, and a dashed line across the view is drawn.
TEST(ChartPainter, HostileDashedSeriesEndAndStayInside)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    ChartModel m;
    m.axes = {0, 10, -10, 0};
    auto dashed = [&](const char* name, ChartType type) -> Series& {
        Series& s = m.add(name);
        s.type = type;
        s.dash = DashStyle::Dash;
        s.color = named_colors::Blue;
        return s;
    };
    Series& across = dashed("across", ChartType::Line);
    across.addXY(-1e300, -5);
    across.addXY(1e300, -5);
    Series& gap = dashed("gap", ChartType::Line);
    gap.addXY(1, -1);
    gap.addXY(nan, nan);
    gap.addXY(9, -9);
    Series& far = dashed("far", ChartType::Line);
    far.addXY(-1e308, -1e308);
    far.addXY(1e308, 1e308);
    Series& circles = dashed("circles", ChartType::Circles);
    for (const auto& [x, y, r] : std::vector<std::array<double, 3>>{{5, -5, 1e300},
                                                                    {5, -5, inf},
                                                                    {5, -5, nan},
                                                                    {5, -5, 1e-300},
                                                                    {1e308, 0, 1e308},
                                                                    {nan, -5, 2},
                                                                    {5, -5, -1e18}})
        circles.addCircle(x, y, r);
    for (const QSize size : {QSize(200, 150), QSize(1600, 1150)}) {
        const QImage img = renderChart(m, size);
        const QRect inside = plotArea(size).toAlignedRect();
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool white = img.pixel(x, y) == qRgb(255, 255, 255);
                if (!inside.contains(x, y)) {
                    ASSERT_TRUE(white) << x << "," << y;
                }
                ink += !white && y == pixel(m, size, 5, -5).y();
            }
        EXPECT_GT(ink, size.width() / 4) << size.width();  // the dashed line across
    }
}

TEST(ChartPainter, LaterSeriesLieOnTop)
{
    ChartModel m;
    m.axes = {0, 10, -10, 0};
    for (const auto& [name, color] : {std::pair{"under", named_colors::Blue}, std::pair{"over", named_colors::Red}}) {
        Series& s = m.add(name);
        s.type = ChartType::Line;
        s.borderWidth = 5;
        s.color = color;
        s.addXY(0, -5);
        s.addXY(10, -5);
    }
    const QImage img = renderChart(m, QSize(200, 150));
    const QColor c = img.pixelColor(pixel(m, img.size(), 5, -5));
    EXPECT_EQ(c, QColor(255, 0, 0));
}

TEST(ChartPainter, PointAlphaIsHonoured)
{
    ChartModel m;
    m.axes = {0, 10, -10, 0};
    Series& s = m.add("heat");
    s.type = ChartType::Point;
    s.color = named_colors::Green;
    s.markerSize = 9;
    s.addXY(2, -5);
    s.addXY(8, -5);
    s.setPointColor(0, named_colors::Green.withAlpha(255));
    s.setPointColor(1, named_colors::Green.withAlpha(64));
    const QImage img = renderChart(m, QSize(200, 150));
    const QColor solid = img.pixelColor(pixel(m, img.size(), 2, -5));
    const QColor faint = img.pixelColor(pixel(m, img.size(), 8, -5));
    EXPECT_EQ(solid, QColor(0, 128, 0));
    // 64/255 of green over white.
    EXPECT_NEAR(faint.red(), 255 * (1 - 64 / 255.0), 2);
    EXPECT_NEAR(faint.green(), 128 * 64 / 255.0 + 255 * (1 - 64 / 255.0), 2);
}

// The chart as it was drawn before the sources shared one series: per source a
// marker series "Rad" + s and a 101-point dashed circle series, exactly as plotted.
ChartModel withSeriesPerSource(const Scene& scene, const SceneView& compact)
{
    ChartModel m;
    m.axes = compact.chart.axes;
    for (const Series& s : compact.chart.series()) {
        if (s.name != "Rad") {
            m.add(s.name) = s;
            continue;
        }
        for (int k = 0; k < scene.M(); ++k) {
            Series& marker = m.add("Rad" + std::to_string(k));
            marker.type = ChartType::Point;
            marker.circleMarkers = true;
            marker.color = named_colors::Green;
            marker.markerRing = s.markerRing;
            marker.addXY(scene.XR[k], scene.YR[k] * Scene::P);
            Series& circle = m.add("circle" + std::to_string(k));
            circle.type = ChartType::Line;
            circle.color = named_colors::Green;
            circle.dash = DashStyle::Dash;
            for (int j = 0; j <= 100; ++j) {
                const double a = (j * 6.2832) / 100;
                circle.addXY(std::cos(a) * scene.RR[k] + scene.XR[k],
                             (std::sin(a) * scene.RR[k] + scene.YR[k]) * Scene::P);
            }
        }
    }
    return m;
}

TEST(ChartPainter, SourcesInOneSeriesPaintTheSamePixels)
{
    // Overlapping sources, sources partly and wholly outside the view, tiny, huge
    // and negative radii: the compact series paints every pixel as before.
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Scene s = straightCorridor(20, 0, 20);
    for (int k = 0; k < 120; ++k) {
        s.XR.push_back(-15 + 50 * unit(gen));
        s.YR.push_back(-10 + 40 * unit(gen));
        s.RR.push_back(k % 10 == 0 ? 1e6 * unit(gen) : (k % 13 == 0 ? -2 * unit(gen) : 6 * unit(gen) * unit(gen)));
    }
    const SceneView v = plot(s, {true, 3, 4, 2, true}, {});
    for (const QSize size : {kDefaultChartSize, QSize(1600, 1200)}) {
        const QImage compact = renderChart(v.chart, size);
        const QImage perSource = renderChart(withSeriesPerSource(s, v), size);
        ASSERT_EQ(compact.size(), perSource.size());
        int differing = 0;
        for (int y = 0; y < compact.height(); ++y)
            for (int x = 0; x < compact.width(); ++x)
                differing += compact.pixel(x, y) != perSource.pixel(x, y);
        EXPECT_EQ(differing, 0) << size.width() << "×" << size.height();
    }
}

TEST(ChartPainter, DenseRowsAreThinnedNotAWash)
{
    // 2000 level lines on a 603-pixel chart, a third of a pixel apart, as the rows of
    // a 2000-row scene. Drawn all (here: every other one in a colour one step off, so
    // that no two neighbours form a run), they tint most of the chart; in one style
    // they are thinned to one every few pixels.
    auto rows = [](bool oneStyle) {
        ChartModel m;
        m.axes = {0, 10, -2000, 0};
        for (int r = 0; r < 2000; ++r) {
            Series& s = m.add("line" + std::to_string(r));
            s.type = ChartType::Line;
            s.color = oneStyle || r % 2 ? named_colors::Pink : named_colors::Pink.withAlpha(254);
            s.dash = DashStyle::Dash;
            s.addXY(-1, -r);
            s.addXY(11, -r);
        }
        return m;
    };
    auto tintedShare = [](const QImage& img) {
        long tinted = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                tinted += img.pixel(x, y) != qRgb(255, 255, 255);
        return tinted / double(img.width() * img.height());
    };
    const double all = tintedShare(renderChart(rows(false)));
    const double thinned = tintedShare(renderChart(rows(true)));
    EXPECT_GT(all, 0.4);
    EXPECT_LT(thinned, all * 0.6);
    EXPECT_GT(thinned, 0.05);  // the rows still show
}

struct TickCase {
    const char* name;
    double lo, hi, length, pixels;
    std::vector<QString> labels;  // when known: the ticks' numbers in order
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class AxisTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(AxisTicks, AreFewInOrderInsideAndReadApart)
{
    const TickCase& c = GetParam();
    const Ticks t = axisTicks(c.lo, c.hi, niceStep(c.hi - c.lo, c.length, c.pixels));
    // Ticks about `pixels` apart or further: no more than fit along the axis.
    EXPECT_LE(t.at.size(), static_cast<std::size_t>(c.length / c.pixels) + 1);
    for (std::size_t k = 0; k < t.at.size(); ++k) {
        EXPECT_GE(t.at[k], c.lo) << k;
        EXPECT_LE(t.at[k], c.hi) << k;
        if (k > 0) {
            EXPECT_GT(t.at[k], t.at[k - 1]) << k;
        }
    }
    const QStringList labels = tickLabels(t.at, t.step);
    ASSERT_EQ(static_cast<std::size_t>(labels.size()), t.at.size());
    EXPECT_EQ(std::set<QString>(labels.begin(), labels.end()).size(), t.at.size()) << labels.join(' ').toStdString();
    if (!c.labels.empty()) {
        EXPECT_EQ(std::vector<QString>(labels.begin(), labels.end()), c.labels) << labels.join(' ').toStdString();
    }
}

const double kMax = std::numeric_limits<double>::max();

INSTANTIATE_TEST_SUITE_P(
    ChartAxes, AxisTicks,
    ::testing::Values(
        // 10 over 800 pixels, about 90 apart: steps of 1.125 rounded up to 2.
        TickCase{"ordinary", 0, 10, 800, 90, {"0", "2", "4", "6", "8", "10"}},
        TickCase{"fractions", 0, 1, 800, 90, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
        // Steps of 0.1 from −0.3: the sums near 0 read as 0, never as −0 or 1e-17.
        TickCase{"about_zero", -0.35, 0.35, 800, 90, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
        // Steps of 2000 near 1e17 (doubles 16 apart there): six digits would read alike,
        // fifteen tell the ticks apart.
        TickCase{"far_from_the_origin",
                 1e17,
                 1e17 + 1e4,
                 800,
                 90,
                 {"1e+17", "1.00000000000002e+17", "1.00000000000004e+17", "1.00000000000006e+17",
                  "1.00000000000008e+17", "1.0000000000001e+17"}},
        TickCase{"far_below_the_origin",
                 -1e17 - 1e4,
                 -1e17,
                 800,
                 90,
                 {"-1.0000000000001e+17", "-1.00000000000008e+17", "-1.00000000000006e+17", "-1.00000000000004e+17",
                  "-1.00000000000002e+17", "-1e+17"}},
        // Two walls 32 apart at 1e17: a step of 5 would not move 1e17 at all. The step
        // grows to 100 (at least four doubles), and the one multiple in range is 1e17.
        TickCase{"walls_two_doubles_apart", 1e17, 1e17 + 32, 800, 90, {"1e+17"}},
        TickCase{"one_double_apart_at_1e300", 1e300, std::nextafter(1e300, 2e300), 800, 90, {}},
        TickCase{"one_double_apart_at_one", 1, std::nextafter(1.0, 2.0), 800, 90, {}},
        TickCase{"the_largest_doubles", std::nextafter(kMax, 0.0), kMax, 800, 90, {}},
        TickCase{"up_to_the_largest_double", 0, 1e308, 800, 90, {}},
        TickCase{"all_the_doubles", -kMax, kMax, 800, 90, {}},
        TickCase{"below_the_normal_doubles", 0, 1e-320, 800, 90, {}}, TickCase{"a_tall_axis", -1e6, 0, 1e9, 1, {}}),
    [](const auto& test) { return std::string(test.param.name); });

struct LabelCase {
    const char* name;
    AxisRange axes;
    int width, height;
};

class AxisLabels : public testing::TestWithParam<LabelCase> {};

// Every number is whole inside the plot area, none covers another, a row number
// stands over its tick (not behind it, where the tick reads as a minus sign), and
// the first and the last x number are written in full.
TEST_P(AxisLabels, StayInsideReadApartAndBesideTheirTicks)
{
    fontsApp();
    const LabelCase& c = GetParam();
    QFont font;
    font.setPixelSize(11);
    const QFontMetricsF fm(font);
    const QRectF area = plotArea(QSize(c.width, c.height));
    const std::vector<AxisLabel> labels = axisLabels(fm, area, c.axes);
    std::vector<QRectF> shown;
    int xShown = 0;
    for (const AxisLabel& l : labels) {
        if (l.text.isEmpty()) {
            EXPECT_FALSE(l.row);  // only x numbers give way
            continue;
        }
        EXPECT_GE(l.box.left(), area.left() - 1e-9) << l.text.toStdString();
        EXPECT_LE(l.box.right(), area.right() + 1e-9) << l.text.toStdString();
        EXPECT_GE(l.box.width(), fm.horizontalAdvance(l.text)) << l.text.toStdString();
        for (const QRectF& other : shown)
            EXPECT_FALSE(other.intersects(l.box)) << l.text.toStdString();
        shown.push_back(l.box);
        if (l.row) {
            // The tick runs under or over the number, from the same edge.
            EXPECT_LE(l.box.left(), l.tick.x1() + 1) << l.text.toStdString();
            EXPECT_TRUE(l.box.bottom() <= l.tick.y1() || l.box.top() >= l.tick.y1()) << l.text.toStdString();
        } else {
            ++xShown;
        }
    }
    EXPECT_GE(xShown, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisLabels,
                         testing::Values(LabelCase{"wide_scene_from_minus_150", {-160, 1900, -101, 1}, 837, 603},
                                         LabelCase{"fifty_thousand_at_1000_px", {-100, 50050, -3001, 1}, 1000, 700},
                                         LabelCase{"long_corridor_rows", {-5, 65, -100001, 1}, 600, 900},
                                         LabelCase{"negative_x_only", {-1200, -100, -51, 1}, 400, 300}),
                         [](const testing::TestParamInfo<LabelCase>& c) { return std::string(c.param.name); });

TEST(ChartAxes, TicksStopAtTheirMostWhateverTheStep)
{
    EXPECT_EQ(axisTicks(0, 1e6, 1).at.size(), static_cast<std::size_t>(kMaxTicks));
    EXPECT_TRUE(axisTicks(0, 1, 0).at.empty());
    EXPECT_TRUE(axisTicks(1, 0, 0.1).at.empty());
    EXPECT_TRUE(axisTicks(0, std::numeric_limits<double>::infinity(), 1).at.empty());
}

}  // namespace

namespace {

// Limits 2°, 10° and 90° with totals 8, 3 and 0 and bounds 5, 1 and 0; no route below 2°.
std::vector<TradeoffChartPoint> threePointCurve()
{
    return {{1, std::nullopt, 9.0}, {2, 8.0, 5.0}, {10, 3.0, 1.0}, {90, 0.0, 0.0}};
}

}  // namespace

TEST(TradeoffChart, PointsChosenLimitAndLimitsWithoutARoute)
{
    fontsApp();
    const std::vector<TradeoffChartPoint> curve = threePointCurve();
    const QImage img = renderTradeoff(curve, 10.0);
    ASSERT_EQ(img.size(), kDefaultTradeoffSize);
    // Every point with a route can be picked where it is drawn; the chosen one is red
    // there, the others are the curve's blue.
    for (std::size_t k = 1; k < curve.size(); ++k) {
        // The pick area is a disc about the point: its middle is where the point is drawn.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (tradeoffPointAt(curve, img.size(), QPointF(x, y)) == k) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        ASSERT_GT(n, 100) << k;
        const QColor c = img.pixelColor(qRound(sx / n), qRound(sy / n));
        if (k == 2)
            EXPECT_EQ(c, QColor(255, 0, 0)) << c.name().toStdString();
        else
            EXPECT_TRUE(c.blue() > 120 && c.red() < 80) << k << " " << c.name().toStdString();
    }
    // The limit without a route is no point, and its side of the plot is shaded.
    const TradeoffLayout l = tradeoffLayout(curve, img.size());
    int grey = 0;
    for (int y = l.plot.top() + 20; y < l.plot.bottom() - 20; ++y)
        grey += img.pixelColor(l.plot.left() + 12, y) == QColor(225, 225, 225);
    EXPECT_GT(grey, l.plot.height() / 2);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            EXPECT_NE(tradeoffPointAt(curve, img.size(), QPointF(x, y)), std::size_t{0});
}
