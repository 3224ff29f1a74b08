#include "view/scene_view.h"

#include "geometry/measures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRASSOMER_SCENE_VIEW_SSE2 1
#endif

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

// Adds source (r, rr = r²) into cells [lo, hi) of one column of the grid, whose dx² is
// dx2: cell += r − √d² where d² = dy² + dx² is below rr, and nothing where it is not.
//
// Two cells at a time: _mm_sqrt_pd rounds as std::sqrt does and each lane's sum
// is the very sum one cell makes, so every cell is the same double either way. A
// cell the source does not reach keeps its bits: the sum is blended away, not a
// zero added. With `all`, every cell of [lo, hi) is known to be reached.
inline void addToColumn(double* cell, const double* dy2, int lo, int hi, double dx2, double r, double rr, bool all)
{
    int j = lo;
#ifdef TRASSOMER_SCENE_VIEW_SSE2
    const __m128d vdx2 = _mm_set1_pd(dx2), vr = _mm_set1_pd(r), vrr = _mm_set1_pd(rr);
    if (all) {
        for (; j + 2 <= hi; j += 2) {
            const __m128d d2 = _mm_add_pd(_mm_loadu_pd(dy2 + j), vdx2);
            const __m128d c = _mm_loadu_pd(cell + j);
            _mm_storeu_pd(cell + j, _mm_add_pd(_mm_sub_pd(vr, _mm_sqrt_pd(d2)), c));
        }
    } else {
        for (; j + 2 <= hi; j += 2) {
            const __m128d d2 = _mm_add_pd(_mm_loadu_pd(dy2 + j), vdx2);
            const __m128d reached = _mm_cmplt_pd(d2, vrr);
            const __m128d c = _mm_loadu_pd(cell + j);
            const __m128d sum = _mm_add_pd(_mm_sub_pd(vr, _mm_sqrt_pd(d2)), c);
            _mm_storeu_pd(cell + j, _mm_or_pd(_mm_and_pd(reached, sum), _mm_andnot_pd(reached, c)));
        }
    }
#endif
    for (; j < hi; ++j) {
        const double d2 = dy2[j] + dx2;
        if (all || d2 < rr)
            cell[j] = (r - std::sqrt(d2)) + cell[j];
    }
}

// The largest sample above max, or max: what `if (f > max) max = f` over the samples
// leaves, NaNs passed over. No sample is −0 (each starts +0 and only ever gains
// r − √d², never −0), so the largest value is one double, whichever lane finds it.
double largestAbove(const double* F, std::size_t n, double max)
{
    std::size_t k = 0;
    double largest = -std::numeric_limits<double>::infinity();
#ifdef TRASSOMER_SCENE_VIEW_SSE2
    // _mm_max_pd(f, m) is f > m ? f : m, lane by lane: a NaN sample keeps m.
    __m128d m0 = _mm_set1_pd(largest), m1 = m0;
    for (; k + 4 <= n; k += 4) {
        m0 = _mm_max_pd(_mm_loadu_pd(F + k), m0);
        m1 = _mm_max_pd(_mm_loadu_pd(F + k + 2), m1);
    }
    alignas(16) double lanes[4];
    _mm_store_pd(lanes, m0);
    _mm_store_pd(lanes + 2, m1);
    for (const double f : lanes)
        if (f > largest)
            largest = f;
#endif
    for (; k < n; ++k)
        if (F[k] > largest)
            largest = F[k];
    return largest > max ? largest : max;
}

// Fills F with the field on the grid X × Y (cell (i, j) at i·Y.size() + j) and
// returns its largest sample (−∞ where there is none but NaNs).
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
// Within a column the cells reached are where dy² + dx² < r², a test that rounding
// keeps monotonic in dy²: one run about the row of least dy², which moves little
// from one column to the next and is followed from the last column's ends.
//
// A grid of a screen's pixels is megabytes: it is made a band of columns at a time
// (each source in index order over the band's columns), so that the band is zeroed,
// summed into and searched for its largest sample while it is in the cache.
// A grid that is not finite or not in order keeps the scan over every sample.
//
// bandDone, if given, is called with each band's samples once they are final, while
// they are still in the cache: a pointer to them, the index of the first in the grid
// and their count. Without whole, F holds one band at a time (the last one after),
// for a caller that needs only what bandDone takes from each.
using BandDone = std::function<void(const double* samples, std::size_t first, std::size_t count)>;
//
// stop is asked every few thousand sources and at every band: a stop throws Cancelled.
double fieldInto(const Scene& scene, const std::vector<double>& X, const std::vector<double>& Y, std::vector<double>& F,
                 const BandDone& bandDone = {}, bool whole = true, const StopToken& stop = {})
{
    const int cols = static_cast<int>(X.size()), rows = static_cast<int>(Y.size());
    const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    const auto finite = [](const std::vector<double>& v) {
        return std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); });
    };
    const bool monotone = finite(X) && finite(Y) && std::is_sorted(X.begin(), X.end()) &&
                          std::is_sorted(Y.begin(), Y.end(), std::greater<>());
    std::vector<double> dy2(Y.size());
    const int m = scene.M();
    const auto dyInto = [&](int s, int j0, int j1) {
        const double ys = scene.YR[s];
        for (int j = j0; j < j1; ++j) {
            const double dy = ys + Y[j];
            dy2[j] = dy * dy;
        }
    };
    const auto dxOf = [&](int s, int i) {
        const double dx = X[i] - scene.XR[s];
        return dx * dx;
    };
    if (!monotone) {
        F.assign(cells, 0.0);
        for (int s = 0; s < m; ++s) {
            const double r = scene.RR[s];
            const double rr = r * r;
            if (!(rr > 0))
                continue;
            dyInto(s, 0, rows);
            for (int i = 0; i < cols; ++i) {
                const double dx = dxOf(s, i);
                if (dx < rr)
                    addToColumn(F.data() + static_cast<std::size_t>(i) * rows, dy2.data(), 0, rows, dx, r, rr, false);
            }
        }
        if (bandDone)
            bandDone(F.data(), 0, F.size());
        return largestAbove(F.data(), F.size(), -std::numeric_limits<double>::infinity());
    }
    // What each source reaches: columns [i0, i1), rows [j0, j1), jm the row of least
    // dy², and [lo, hi) the run of the last column it was added to.
    struct Reach {
        int s, i0, i1, j0, j1, jm, lo, hi;
    };
    // Adds q's columns [ca, cb) into a band whose first column is c0, with dy² of its
    // rows at hand. A few rows are tested one by one; more are followed as a run.
    const auto add = [&](Reach& q, int ca, int cb, double* band, int c0) {
        constexpr int kFewRows = 8;
        const double r = scene.RR[q.s];
        const double rr = r * r;
        int lo = q.lo, hi = q.hi;
        for (int i = ca; i < cb; ++i) {
            const double dx = dxOf(q.s, i);
            double* const column = band + static_cast<std::size_t>(i - c0) * rows;
            if (q.j1 - q.j0 <= kFewRows) {
                for (int j = q.j0; j < q.j1; ++j) {
                    const double d2 = dy2[j] + dx;
                    if (d2 < rr)
                        column[j] = (r - std::sqrt(d2)) + column[j];
                }
                continue;
            }
            const auto reached = [&](int j) { return dy2[j] + dx < rr; };
            while (lo < hi && !reached(lo))
                ++lo;
            while (hi > lo && !reached(hi - 1))
                --hi;
            if (lo == hi) {
                if (!reached(q.jm)) {
                    lo = hi = q.jm;
                    continue;
                }
                lo = q.jm;
                hi = q.jm + 1;
            }
            while (lo > q.j0 && reached(lo - 1))
                --lo;
            while (hi < q.j1 && reached(hi))
                ++hi;
            addToColumn(column, dy2.data(), lo, hi, dx, r, rr, true);
        }
        q.lo = lo;
        q.hi = hi;
    };
    // Bands of about 512 KiB. A grid of one band (the whole view's) takes each source
    // as it is found; more bands take each band's sources in index order.
    const int band = std::max(1, static_cast<int>((std::size_t{512} << 10) / (sizeof(double) * std::max(rows, 1))));
    const int bands = (cols + band - 1) / band;
    if (bands <= 1 || whole)
        F.resize(cells);
    else
        F.resize(static_cast<std::size_t>(band) * rows);
    if (bands <= 1)
        std::fill(F.begin(), F.begin() + static_cast<std::ptrdiff_t>(cells), 0.0);
    std::vector<Reach> reaches;
    for (int s = 0; s < m; ++s) {
        if (s % 4096 == 0)
            stop.throwIfStopped();
        const double r = scene.RR[s];
        const double rr = r * r;
        if (!(rr > 0))
            continue;
        const double xs = scene.XR[s], ys = scene.YR[s];
        const auto dyAt = [&](int j) {
            const double dy = ys + Y[j];
            return dy2[j] = dy * dy;
        };
        // The first sample at or right of the centre, the first at or below it.
        const int ic = static_cast<int>(std::lower_bound(X.begin(), X.end(), xs) - X.begin());
        const int jc = static_cast<int>(
            std::lower_bound(Y.begin(), Y.end(), -ys, [](double y, double v) { return y > v; }) - Y.begin());
        int i0 = ic;
        while (i0 > 0 && dxOf(s, i0 - 1) < rr)
            --i0;
        int i1 = ic;
        while (i1 < cols && dxOf(s, i1) < rr)
            ++i1;
        if (i0 == i1)
            continue;
        int j0 = jc;
        while (j0 > 0 && dyAt(j0 - 1) < rr)
            --j0;
        int j1 = jc;
        while (j1 < rows && dyAt(j1) < rr)
            ++j1;
        if (j0 == j1)
            continue;
        // dy ≥ 0 above jc and ≤ 0 from it on: the least dy² is at jc − 1 or jc.
        const int jm = jc == j0 ? jc : jc == j1 ? jc - 1 : (dy2[jc] < dy2[jc - 1] ? jc : jc - 1);
        Reach q{s, i0, i1, j0, j1, jm, jm, jm};
        if (bands <= 1)
            add(q, i0, i1, F.data(), 0);
        else
            reaches.push_back(q);
    }
    if (bands <= 1) {
        if (bandDone)
            bandDone(F.data(), 0, cells);
        return largestAbove(F.data(), cells, -std::numeric_limits<double>::infinity());
    }
    std::vector<int> start(static_cast<std::size_t>(bands) + 1, 0);
    for (const Reach& q : reaches)
        for (int b = q.i0 / band; b <= (q.i1 - 1) / band; ++b)
            ++start[static_cast<std::size_t>(b) + 1];
    for (int b = 0; b < bands; ++b)
        start[static_cast<std::size_t>(b) + 1] += start[static_cast<std::size_t>(b)];
    std::vector<int> inBand(static_cast<std::size_t>(start.back()));
    {
        std::vector<int> next(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < reaches.size(); ++k)
            for (int b = reaches[k].i0 / band; b <= (reaches[k].i1 - 1) / band; ++b)
                inBand[static_cast<std::size_t>(next[static_cast<std::size_t>(b)]++)] = static_cast<int>(k);
    }
    double largest = -std::numeric_limits<double>::infinity();
    for (int b = 0; b < bands; ++b) {
        stop.throwIfStopped();
        const int c0 = b * band, c1 = std::min(cols, c0 + band);
        const std::size_t offset = static_cast<std::size_t>(c0) * rows;
        double* const first = whole ? F.data() + offset : F.data();
        const std::size_t size = static_cast<std::size_t>(c1 - c0) * rows;
        std::fill(first, first + size, 0.0);
        for (int k = start[static_cast<std::size_t>(b)]; k < start[static_cast<std::size_t>(b) + 1]; ++k) {
            Reach& q = reaches[static_cast<std::size_t>(inBand[static_cast<std::size_t>(k)])];
            dyInto(q.s, q.j0, q.j1);
            add(q, std::max(q.i0, c0), std::min(q.i1, c1), first, c0);
        }
        largest = largestAbove(first, size, largest);
        if (bandDone)
            bandDone(first, offset, size);
    }
    return largest;
}

}  // namespace

FieldGrid sampleField(const Scene& scene, const ViewExtents& e, const StopToken& stop)
{
    FieldGrid g;
    g.X.resize(kGrid);
    g.Y.resize(kGrid);
    for (int i = 0; i < kGrid; ++i)
        g.X[i] = ((e.ma + 2) - e.mi) * i / (kGrid - 1) + (e.mi - 1);
    for (int j = 0; j < kGrid; ++j)
        g.Y[j] = 1 - ((e.may + 2) - e.miy) * j / (kGrid - 1);
    fieldInto(scene, g.X, g.Y, g.F, {}, true, stop);
    return g;
}

namespace {

// The samples of a region into g, its storage reused from the last region; returns
// the largest sample (−∞ where there is none but NaNs).
double sampleRegionInto(FieldGrid& g, const Scene& scene, const AxisRange& a, int cols, int rows,
                        const BandDone& bandDone = {}, bool whole = true, const StopToken& stop = {})
{
    g.X.resize(static_cast<std::size_t>(cols));
    g.Y.resize(static_cast<std::size_t>(rows));
    const double w = a.xMax - a.xMin, h = a.yMax - a.yMin;
    for (int i = 0; i < cols; ++i)
        g.X[i] = a.xMin + w * ((i + 0.5) / cols);
    for (int j = 0; j < rows; ++j)
        g.Y[j] = a.yMax - h * ((j + 0.5) / rows);
    return fieldInto(scene, g.X, g.Y, g.F, bandDone, whole, stop);
}

}  // namespace

FieldGrid sampleRegion(const Scene& scene, const AxisRange& a, int cols, int rows)
{
    FieldGrid g;
    if (cols >= 1 && rows >= 1)
        sampleRegionInto(g, scene, a, cols, rows);
    return g;
}

namespace {

// The shades of the samples for the maximum max (> 0, at least every sample): the
// share of the maximum by one product a sample where the maximum is a finite number
// (a sample within 0 … max cannot overflow), the whole view's exact quotient
// otherwise.
void shadesOf(const double* F, std::size_t n, double max, std::uint8_t* shades)
{
    const double perUnit = 255 / max;
    if (!std::isfinite(max) || !std::isfinite(perUnit)) {
        for (std::size_t k = 0; k < n; ++k)
            shades[k] = static_cast<std::uint8_t>(shade(F[k], max));
        return;
    }
    // v = f·perUnit truncated, 0 below 1 and 255 from 255 on. A sample below 0 or a
    // NaN is 0 as shade() has it for a finite maximum.
    const auto one = [&](double f) -> std::uint8_t {
        if (!(f >= 0 && f <= max))
            return static_cast<std::uint8_t>(shade(f, max));
        const double v = f * perUnit;
        return v >= 1 ? static_cast<std::uint8_t>(v >= 255 ? 255 : static_cast<int>(v)) : 0;
    };
    std::size_t k = 0;
#ifdef TRASSOMER_SCENE_VIEW_SSE2
    // Eight at a time: max(v, 0) is 0 for a NaN or negative v, min(…, 255) caps it,
    // and truncation does the rest. A sample above max (none is) takes the one-cell way.
    const __m128d vPer = _mm_set1_pd(perUnit), vMax = _mm_set1_pd(max), zero = _mm_setzero_pd(),
                  full = _mm_set1_pd(255);
    for (; k + 8 <= n; k += 8) {
        __m128i q[4];
        int above = 0;
        for (int h = 0; h < 4; ++h) {
            const __m128d f = _mm_loadu_pd(F + k + 2 * h);
            above |= _mm_movemask_pd(_mm_cmpgt_pd(f, vMax));
            q[h] = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(f, vPer), zero), full));
        }
        if (above) {
            for (std::size_t t = k; t < k + 8; ++t)
                shades[t] = one(F[t]);
            continue;
        }
        const __m128i lo = _mm_unpacklo_epi64(q[0], q[1]), hi = _mm_unpacklo_epi64(q[2], q[3]);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(shades + k), bytes);
    }
#endif
    for (; k < n; ++k)
        shades[k] = one(F[k]);
}

}  // namespace

void regionHeatMapInto(Series& s, const Scene& scene, const AxisRange& a, int cols, int rows, double& max,
                       const StopToken& stop)
{
    s.name = "TL1";
    s.type = ChartType::Shades;
    s.color = named_colors::Green;
    s.xs.clear();
    s.ys.clear();
    if (cols < 1 || rows < 1) {
        s.shades.clear();
        return;
    }
    // A view is sampled again at every paint of a zoomed chart: the samples' storage
    // (a band of them; the grid's X and Y) is kept for the next one.
    thread_local FieldGrid g;
    const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    // The shades for the maximum that comes in are made band by band while the band
    // is in the cache; they stand unless the region's own largest sample is higher,
    // and then the samples are made once more for the shades of that. The whole
    // grid of samples is never kept.
    const auto shadesFor = [&](double m) {
        return BandDone([&s, m](const double* samples, std::size_t first, std::size_t count) {
            shadesOf(samples, count, m, s.shades.data() + first);
        });
    };
    const double given = max;
    const bool early = given > 0 && std::isfinite(given) && std::isfinite(255 / given);
    if (early)
        s.shades.resize(cells);
    const double largest =
        sampleRegionInto(g, scene, a, cols, rows, early ? shadesFor(given) : BandDone(), false, stop);
    const bool raised = largest > max;
    if (raised)
        max = largest;
    if (!(max > 0)) {
        s.shades.clear();
        return;
    }
    s.xs.assign(g.X.data(), g.X.data() + g.X.size());
    s.ys.assign(g.Y.data(), g.Y.data() + g.Y.size());
    if (raised || !early) {
        s.shades.resize(cells);
        sampleRegionInto(g, scene, a, cols, rows, shadesFor(max), false, stop);
    }
}

Series regionHeatMap(const Scene& scene, const AxisRange& a, int cols, int rows, double& max, const StopToken& stop)
{
    Series s;
    regionHeatMapInto(s, scene, a, cols, rows, max, stop);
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
    Series& s = v.chart.addNew("TL1" + std::to_string(v.ch));
    s.type = ChartType::Shades;
    s.color = named_colors::Green;
    double max = g.F[0];
    for (const double f : g.F)
        if (f > max)
            max = f;
    v.fieldMax = max;
    if (max > 0) {
        s.xs.assign(g.X.data(), g.X.data() + g.X.size());
        s.ys.assign(g.Y.data(), g.Y.data() + g.Y.size());
        s.shades.resize(g.F.size());
        for (std::size_t k = 0; k < g.F.size(); ++k)
            s.shades[k] = static_cast<std::uint8_t>(shade(g.F[k], max));
    }
    ++v.ch;
}

void addBoundary(SceneView& v, const char* name, const std::vector<double>& xs, const std::vector<double>& ys, int P)
{
    Series& s = v.chart.addNew(name);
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
    Series& marker = v.chart.addNew("lfsadafine" + std::to_string(v.ch));
    marker.type = ChartType::Point;
    marker.circleMarkers = true;
    marker.color = color;
    marker.markerSize = 10;
    marker.addXY(p.x, p.y * P);
    ++v.ch;
    if (p.circle) {
        Series& circle = v.chart.addNew("lfsadafine" + std::to_string(v.ch));
        circle.type = ChartType::Circles;
        circle.color = color;
        circle.dash = DashStyle::Dash;
        circle.addCircle(p.x, p.y * P, p.r);
        ++v.ch;
    }
}

}  // namespace

SceneView plot(const Scene& scene, const Preview& addPreview_, const Preview& movePreview, const StopToken& stop)
{
    SceneView v;
    v.extents = Dmima(scene);
    const ViewExtents& e = v.extents;
    v.ch = 0;
    const int P = scene.P;
    // Heat map, two boundaries, a line a row, sources, two previews and a route. Their
    // names are numbered in the order added, each new.
    v.chart.reserve(static_cast<std::size_t>(std::max(scene.N, 0)) + 8);

    addHeatMap(v, sampleField(scene, e, stop));
    addBoundary(v, "TL", scene.XTL, scene.YTL, P);
    addBoundary(v, "TR", scene.XTR, scene.YTR, P);
    for (int r = 0; r <= scene.N; ++r) {
        Series& s = v.chart.addNew("line" + std::to_string(v.ch));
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
        Series& sources = v.chart.addNew("Rad");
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
