#include "view/scene_view.h"

#include "geometry/measures.h"

#include <algorithm>
#include <cmath>
#include <functional>

ViewExtents Dmima(const Scene& scene)
{
    ViewExtents e;
    e.mi = scene.XTL.empty() ? 0.0 : scene.XTL[0];
    e.ma = scene.XTR.empty() ? e.mi : scene.XTR[0];
    for (const double x : scene.XTL)
        if (x < e.mi)
            e.mi = x;
    for (const double x : scene.XTR)
        if (x < e.mi)
            e.mi = x;
    for (const double x : scene.XTR)
        if (x > e.ma)
            e.ma = x;
    for (const double x : scene.XTL)
        if (x > e.ma)
            e.ma = x;
    e.miy = 0;
    e.may = scene.N;
    const double w = e.ma - e.mi;
    const double c = (e.mi + e.ma) / 2;
    if (w < e.may) {
        if (w > 0) {
            const double s = e.may / w;
            e.ma = (e.ma - c) * s + c;
            e.mi = (e.mi - c) * s + c;
        } else {
            // All boundary points share one x: centre a view as wide as the rows.
            e.mi = c - e.may / 2;
            e.ma = c + e.may / 2;
        }
    } else if (e.may > 0) {
        e.may = (w / e.may) * e.may;
    } else if (w > 0) {
        e.may = w;  // a single row: the rows take the x width
    } else {
        e.mi = c - 0.5;  // a single row and a single x
        e.ma = c + 0.5;
        e.may = 1.0;
    }
    return e;
}

namespace {

// Adds every source into the cells of the grid X × Y (cell (i, j) at i·Y.size() + j).
//
// Rad sums the sources in index order; adding source by source into every cell
// keeps that order per cell, so each cell is the very double Rad gives (a source
// that does not reach a cell adds nothing there, not even a zero). A source only
// touches the cells where both its dx² and dy² are below r² (d² = dy² + dx² is
// never below either term).
//
// X rises and Y falls with the index (every step of their formulas is rounded
// monotonically), so dx² and dy² fall and then rise along the grid and the cells
// a source reaches in either direction are one run: found from the sample nearest
// the centre outwards, they cost what the source reaches, not the whole grid.
// A grid that is not finite or not in order keeps the scan over every sample.
void addSources(const Scene& scene, const std::vector<double>& X, const std::vector<double>& Y, std::vector<double>& F)
{
    const int cols = static_cast<int>(X.size()), rows = static_cast<int>(Y.size());
    const auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); });
    };
    const bool monotone = finite(X) && finite(Y) && std::is_sorted(X.begin(), X.end()) &&
                          std::is_sorted(Y.begin(), Y.end(), std::greater<>());
    std::vector<double> dx2(X.size()), dy2(Y.size());
    const int m = scene.M();
    for (int s = 0; s < m; ++s) {
        const double r = scene.RR[s];
        const double rr = r * r;
        if (!(rr > 0))
            continue;
        const double xs = scene.XR[s], ys = scene.YR[s];
        const auto dxAt = [&](int i) {
            const double dx = X[i] - xs;
            return dx2[i] = dx * dx;
        };
        const auto dyAt = [&](int j) {
            const double dy = ys + Y[j];
            return dy2[j] = dy * dy;
        };
        int i0 = 0, i1 = cols, j0 = 0, j1 = rows;
        if (monotone) {
            // The first sample at or right of the centre, the first at or below it.
            const int ic = static_cast<int>(std::lower_bound(X.begin(), X.end(), xs) - X.begin());
            const int jc = static_cast<int>(
                std::lower_bound(Y.begin(), Y.end(), -ys, [](double y, double v) { return y > v; }) - Y.begin());
            i0 = ic;
            while (i0 > 0 && dxAt(i0 - 1) < rr)
                --i0;
            i1 = ic;
            while (i1 < cols && dxAt(i1) < rr)
                ++i1;
            j0 = jc;
            while (j0 > 0 && dyAt(j0 - 1) < rr)
                --j0;
            j1 = jc;
            while (j1 < rows && dyAt(j1) < rr)
                ++j1;
        } else {
            for (int i = 0; i < cols; ++i)
                dxAt(i);
            for (int j = 0; j < rows; ++j)
                dyAt(j);
        }
        for (int i = i0; i < i1; ++i) {
            if (!(dx2[i] < rr))
                continue;
            double* cell = F.data() + static_cast<std::size_t>(i) * rows;
            for (int j = j0; j < j1; ++j) {
                if (!(dy2[j] < rr))
                    continue;
                const double d2 = dy2[j] + dx2[i];
                if (d2 < rr)
                    cell[j] = (r - std::sqrt(d2)) + cell[j];
            }
        }
    }
}

}  // namespace

FieldGrid sampleField(const Scene& scene, const ViewExtents& e)
{
    FieldGrid g;
    g.X.resize(kGrid);
    g.Y.resize(kGrid);
    g.F.assign(kGrid * kGrid, 0.0);
    for (int i = 0; i < kGrid; ++i)
        g.X[i] = ((e.ma + 2) - e.mi) * i / (kGrid - 1) + (e.mi - 1);
    for (int j = 0; j < kGrid; ++j)
        g.Y[j] = 1 - ((e.may + 2) - e.miy) * j / (kGrid - 1);
    addSources(scene, g.X, g.Y, g.F);
    return g;
}

namespace {

// The samples of a region into g, its storage reused from the last region.
void sampleRegionInto(FieldGrid& g, const Scene& scene, const AxisRange& a, int cols, int rows)
{
    g.X.resize(static_cast<std::size_t>(cols));
    g.Y.resize(static_cast<std::size_t>(rows));
    g.F.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0.0);
    const double w = a.xMax - a.xMin, h = a.yMax - a.yMin;
    for (int i = 0; i < cols; ++i)
        g.X[i] = a.xMin + w * ((i + 0.5) / cols);
    for (int j = 0; j < rows; ++j)
        g.Y[j] = a.yMax - h * ((j + 0.5) / rows);
    addSources(scene, g.X, g.Y, g.F);
}

}  // namespace

FieldGrid sampleRegion(const Scene& scene, const AxisRange& a, int cols, int rows)
{
    FieldGrid g;
    if (cols >= 1 && rows >= 1)
        sampleRegionInto(g, scene, a, cols, rows);
    return g;
}

Series regionHeatMap(const Scene& scene, const AxisRange& a, int cols, int rows, double& max)
{
    Series s;
    s.name = "TL1";
    s.type = ChartType::Shades;
    s.color = named_colors::Green;
    if (cols < 1 || rows < 1)
        return s;
    // A view is sampled again at every paint of a zoomed chart: the samples' storage
    // (megabytes at a screen's pixels) is kept for the next one.
    thread_local FieldGrid g;
    sampleRegionInto(g, scene, a, cols, rows);
    for (const double f : g.F)
        if (f > max)
            max = f;
    if (max > 0) {
        s.xs = g.X;
        s.ys = g.Y;
        s.shades.resize(g.F.size());
        // The share of the maximum by one product a sample (where the maximum is a
        // finite number, and the sample not above it, it cannot overflow); the
        // whole view's exact quotient otherwise.
        const double perUnit = 255 / max;
        const bool finite = std::isfinite(max) && std::isfinite(perUnit);
        for (std::size_t k = 0; k < g.F.size(); ++k) {
            const double f = g.F[k];
            if (finite && f >= 0 && f <= max) {
                const double v = f * perUnit;
                s.shades[k] = v >= 1 ? static_cast<std::uint8_t>(v >= 255 ? 255 : static_cast<int>(v)) : 0;
            } else {
                s.shades[k] = static_cast<std::uint8_t>(shade(f, max));
            }
        }
    }
    return s;
}

int shade(double f, double max)
{
    double a = (f * 255) / max;
    // f·255 overflows only for f past a sixth of the largest double; the share of
    // the maximum is then taken the other way round. An infinite field is full
    // where it is infinite, a NaN shows nothing.
    if (std::isinf(f * 255) && std::isfinite(f))
        a = (f / max) * 255;
    else if (std::isinf(f) && std::isinf(max))
        a = f > 0 ? 255 : 0;
    if (!(a >= 1))
        return 0;
    return a >= 255 ? 255 : static_cast<int>(a);
}

namespace {

void addHeatMap(SceneView& v, const FieldGrid& g)
{
    Series& s = v.chart.add("TL1" + std::to_string(v.ch));
    s.type = ChartType::Shades;
    s.color = named_colors::Green;
    double max = g.F[0];
    for (const double f : g.F)
        if (f > max)
            max = f;
    v.fieldMax = max;
    if (max > 0) {
        s.xs = g.X;
        s.ys = g.Y;
        s.shades.resize(g.F.size());
        for (std::size_t k = 0; k < g.F.size(); ++k)
            s.shades[k] = static_cast<std::uint8_t>(shade(g.F[k], max));
    }
    ++v.ch;
}

void addBoundary(SceneView& v, const char* name, const std::vector<double>& xs, const std::vector<double>& ys, int P)
{
    Series& s = v.chart.add(name);
    s.type = ChartType::Line;
    s.borderWidth = 3;
    s.circleMarkers = true;
    s.color = named_colors::Black;
    for (std::size_t k = 0; k < xs.size(); ++k)
        s.addXY(xs[k], ys[k] * P);
    ++v.ch;
}

void addPreview(SceneView& v, const Preview& p, Rgba color, int P)
{
    if (!p.shown)
        return;
    Series& marker = v.chart.add("lfsadafine" + std::to_string(v.ch));
    marker.type = ChartType::Point;
    marker.circleMarkers = true;
    marker.color = color;
    marker.markerSize = 10;
    marker.addXY(p.x, p.y * P);
    ++v.ch;
    if (p.circle) {
        Series& circle = v.chart.add("lfsadafine" + std::to_string(v.ch));
        circle.type = ChartType::Circles;
        circle.color = color;
        circle.dash = DashStyle::Dash;
        circle.addCircle(p.x, p.y * P, p.r);
        ++v.ch;
    }
}

}  // namespace

SceneView plot(const Scene& scene, const Preview& addPreview_, const Preview& movePreview)
{
    SceneView v;
    v.extents = Dmima(scene);
    const ViewExtents& e = v.extents;
    v.ch = 0;
    const int P = scene.P;
    // Heat map, two boundaries, a line a row, sources, two previews and a route.
    v.chart.reserve(static_cast<std::size_t>(std::max(scene.N, 0)) + 8);

    addHeatMap(v, sampleField(scene, e));
    addBoundary(v, "TL", scene.XTL, scene.YTL, P);
    addBoundary(v, "TR", scene.XTR, scene.YTR, P);
    for (int r = 0; r <= scene.N; ++r) {
        Series& s = v.chart.add("line" + std::to_string(v.ch));
        s.type = ChartType::Line;
        s.color = named_colors::Pink;
        s.dash = DashStyle::Dash;
        s.xs = {e.mi - 100, e.ma + 100};  // two points, one allocation a row
        s.ys = {double(r * P), double(r * P)};
        ++v.ch;
    }
    // All sources in one series, each a marker and then its circle: the same picture
    // as a marker series and a circle series per source, in tens of bytes a source.
    if (scene.M() > 0) {
        Series& sources = v.chart.add("Rad");
        sources.type = ChartType::Circles;
        sources.circleMarkers = true;
        sources.color = named_colors::Green;
        sources.markerRing = named_colors::White;  // green on the green heat map would hide
        sources.dash = DashStyle::Dash;
        sources.xs.reserve(scene.XR.size());
        sources.ys.reserve(scene.XR.size());
        sources.radii.reserve(scene.XR.size());
        for (int s = 0; s < scene.M(); ++s)
            sources.addCircle(scene.XR[s], scene.YR[s] * P, scene.RR[s]);
        ++v.ch;
    }
    addPreview(v, addPreview_, named_colors::Blue, P);
    addPreview(v, movePreview, named_colors::Brown, P);

    v.chart.axes.xMin = e.mi - 1;
    v.chart.axes.xMax = e.ma + 1;
    v.chart.axes.yMax = 1;
    v.chart.axes.yMin = -(e.may + 1);
    return v;
}

void addRouteSeries(SceneView& view, const std::string& name, std::span<const double> route, int P)
{
    Series& s = view.chart.add(name);
    s.type = ChartType::Line;
    s.borderWidth = 3;
    s.circleMarkers = true;
    s.color = named_colors::Red;
    for (std::size_t i = 0; i < route.size(); ++i)
        s.addXY(route[i], P * static_cast<int>(i));
}
