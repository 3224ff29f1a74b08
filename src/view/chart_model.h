#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
    Rgba withAlpha(int alpha) const { return {r, g, b, static_cast<std::uint8_t>(alpha)}; }
};

// The chart's named colours.
namespace named_colors {
inline constexpr Rgba Green{0, 128, 0, 255};
inline constexpr Rgba Black{0, 0, 0, 255};
inline constexpr Rgba Pink{255, 192, 203, 255};
inline constexpr Rgba Blue{0, 0, 255, 255};
inline constexpr Rgba Brown{165, 42, 42, 255};
inline constexpr Rgba Red{255, 0, 0, 255};
inline constexpr Rgba White{255, 255, 255, 255};
}  // namespace named_colors

enum class ChartType { Point, Line, Circles, Shades };
enum class DashStyle { Solid, Dash };

inline constexpr int kDefaultMarkerSize = 5;
inline constexpr int kDefaultLineWidth = 1;

// A circle of a Circles series is drawn through kCirclePoints points, point j at the
// angle (j·6.2832)/100: not 2π, so the last point lies just past a full turn and the
// circle closes.
inline constexpr int kCirclePoints = 101;

// Point j of the circle of radius r about the chart point (cx, cy). The chart shows a
// scene with its y flipped (chart y = −scene y, exact), and the point is the very
// double (cos a·r + cx, (sin a·r + scene y)·(−1)) of the scene's circle.
inline double circleAngle(int j)
{
    return (j * 6.2832) / (kCirclePoints - 1);
}
inline double circleX(double cx, double r, int j)
{
    return std::cos(circleAngle(j)) * r + cx;
}
inline double circleY(double cy, double r, int j)
{
    return (std::sin(circleAngle(j)) * r + -cy) * -1.0;
}

// The x or the y of a series' points, as a vector of doubles: up to two are kept in
// place and more on the heap, so that a chart's level lines (one series a row, and
// 100 000 rows are allowed) allocate nothing.
class Coords {
public:
    Coords() = default;
    Coords(std::initializer_list<double> values)
    {
        for (const double v : values)
            push_back(v);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    double* data() { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    const double* data() const { return m_heap.empty() ? m_inline.data() : m_heap.data(); }
    double* begin() { return data(); }
    double* end() { return data() + m_size; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + m_size; }
    double& operator[](std::size_t k) { return data()[k]; }
    const double& operator[](std::size_t k) const { return data()[k]; }
    const double& at(std::size_t k) const
    {
        if (k >= m_size)
            throw std::out_of_range("no such point");
        return data()[k];
    }
    double& front() { return data()[0]; }
    double& back() { return data()[m_size - 1]; }
    const double& front() const { return data()[0]; }
    const double& back() const { return data()[m_size - 1]; }

    void push_back(double v)
    {
        if (!m_heap.empty()) {
            m_heap.push_back(v);
        } else if (m_size < m_inline.size()) {
            m_inline[m_size] = v;
        } else {
            m_heap.reserve(std::max<std::size_t>(m_heap.capacity(), 2 * m_inline.size()));
            m_heap.assign(m_inline.begin(), m_inline.end());
            m_heap.push_back(v);
        }
        ++m_size;
    }
    void reserve(std::size_t count)
    {
        if (count > m_inline.size())
            m_heap.reserve(count);
    }
    void clear()
    {
        m_heap.clear();
        m_size = 0;
    }
    void assign(const double* first, const double* last)
    {
        clear();
        reserve(static_cast<std::size_t>(last - first));
        for (; first != last; ++first)
            push_back(*first);
    }
    friend bool operator==(const Coords& a, const Coords& b)
    {
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const Coords& a, const std::vector<double>& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The points are in m_inline while m_heap is empty, in m_heap (all of them) after.
    std::array<double, 2> m_inline{};
    std::vector<double> m_heap;
    std::size_t m_size = 0;
};

// One series: Point draws a marker per point; Line draws a polyline through the
// points in the order added (and markers if it has a marker style); Circles draws,
// point by point, the marker (if it has a marker style) and then a circle of
// radius radii[k] about point k: many circles without a copy of their outlines.
// Shades is a field sampled on the grid xs × ys: sample (i, j) at (xs[i], ys[j])
// has the shade shades[i·ys.size() + j] (0 … 255, the alpha of the series colour),
// drawn as a smooth picture through the samples rather than a marker each.
struct Series {
    std::string name;
    ChartType type = ChartType::Point;
    Rgba color = named_colors::Black;
    bool circleMarkers = false;
    int markerSize = kDefaultMarkerSize;
    Rgba markerRing{0, 0, 0, 0};  // a ring of this colour around each marker, if not transparent
    int borderWidth = kDefaultLineWidth;
    DashStyle dash = DashStyle::Solid;
    Coords xs, ys;
    std::vector<double> radii;         // Circles: one radius per point
    std::vector<Rgba> pointColors;     // empty, or one colour per point
    std::vector<std::uint8_t> shades;  // Shades: one a sample

    void addXY(double x, double y)
    {
        xs.push_back(x);
        ys.push_back(y);
        if (!pointColors.empty())
            pointColors.push_back(color);
    }
    void addCircle(double cx, double cy, double r)
    {
        addXY(cx, cy);
        radii.push_back(r);
    }
    // Gives point k its own colour; the other points keep the series colour.
    void setPointColor(std::size_t k, Rgba c);
    Rgba pointColor(std::size_t k) const { return pointColors.empty() ? color : pointColors[k]; }
    std::size_t size() const { return xs.size(); }
};

struct AxisRange {
    double xMin = 0.0, xMax = 1.0, yMin = 0.0, yMax = 1.0;
};

// What the chart shows: series addressed by index in the order added (the first
// lies beneath the others), each with a name unique in the chart.
class ChartModel {
public:
    // Appends an empty series; throws std::invalid_argument if the name is taken.
    Series& add(const std::string& name);
    // Appends an empty series whose name the caller knows to be new (a name of its own
    // making, numbered): the check waits for the next add, so that a chart of a series a
    // row is made without a look-up a row.
    Series& addNew(std::string name);
    // Room for this many series in all, so that adding them moves nothing.
    void reserve(std::size_t count);
    void clear();

    int count() const { return static_cast<int>(m_series.size()); }
    Series& operator[](int i) { return m_series.at(static_cast<std::size_t>(i)); }
    const Series& operator[](int i) const { return m_series.at(static_cast<std::size_t>(i)); }
    const std::vector<Series>& series() const { return m_series; }

    AxisRange axes;

private:
    void growIndex(std::size_t count);
    // Enters the series added since the last add into the table of names.
    void catchUpIndex();
    // Enters series k into the table; false if its name was there already.
    bool enter(std::size_t k);

    std::vector<Series> m_series;
    // The names as added, for refusing a second series of a name: an open-addressed
    // table of (hash, series index), without a node to allocate per series (a chart
    // holds a series per row, and 100 000 rows are allowed).
    struct Slot {
        std::size_t hash = 0;
        std::size_t series = kEmpty;
    };
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    std::vector<Slot> m_index;
    std::size_t m_indexed = 0;  // series 0 … m_indexed − 1 are in the table
};
