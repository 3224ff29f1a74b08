#include "geometry/corridor.h"

#include <algorithm>
#include <cmath>

namespace {

// The same x for points so far apart that a difference or the product overflows:
// the fraction of the way from the nearer end first, on halved values so that no
// difference can leave the doubles, and kept between the two points' x.
double interpolateFar(double x0, double y0, double x1, double y1, double y)
{
    const double h = 0.5;
    const double dx = x1 * h - x0 * h;
    const double dy = y1 * h - y0 * h;
    const double fromStart = y * h - y0 * h;
    const double toEnd = y1 * h - y * h;
    const double x = fromStart <= toEnd ? (x0 * h + dx * (fromStart / dy)) / h : (x1 * h - dx * (toEnd / dy)) / h;
    const double lo = x0 < x1 ? x0 : x1;
    const double hi = x0 < x1 ? x1 : x0;
    return x < lo ? lo : (x > hi ? hi : x);
}

// The x of the segment from point i to point i + 1 on row y, grouped as the row rule
// has always grouped it wherever that grouping stays within the doubles.
double interpolate(std::span<const double> X, std::span<const double> Y, std::size_t i, double y)
{
    const double product = (X[i + 1] - X[i]) * (y - Y[i]);
    const double span = Y[i + 1] - Y[i];
    const double x = product / span + X[i];
    if (std::isfinite(product) && std::isfinite(span) && std::isfinite(x))
        return x;
    // Points that are not numbers themselves describe no line: their row stays as
    // the grouping gives it.
    const bool finitePoints =
        std::isfinite(X[i]) && std::isfinite(Y[i]) && std::isfinite(X[i + 1]) && std::isfinite(Y[i + 1]);
    return finitePoints ? interpolateFar(X[i], Y[i], X[i + 1], Y[i + 1], y) : x;
}

}  // namespace

std::optional<double> corridorRowX(std::span<const double> X, std::span<const double> Y, int r)
{
    const double y = r;
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Y[i] == y)
            return X[i];
        if (i + 1 < n && Y[i] < y && Y[i + 1] > y)
            return interpolate(X, Y, i, y);
    }
    return std::nullopt;
}

std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N)
{
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    const std::size_t rowCount = static_cast<std::size_t>(N) + 1;
    std::vector<double> rows(rowCount);
    std::vector<bool> covered(rowCount);

    // corridorRowX row by row would cost rows × points. Instead each point i, in list
    // order, takes the rows it covers (its own y, and those strictly between it and the
    // next point's y) that no earlier point took; next[r] jumps over the rows taken.
    std::vector<int> next(rowCount + 1);
    for (std::size_t r = 0; r < next.size(); ++r)
        next[r] = static_cast<int>(r);
    auto firstFree = [&](int r) {
        while (next[r] != r)
            r = next[r] = next[next[r]];
        return r;
    };
    const double last = N;
    for (std::size_t i = 0; i < n; ++i) {
        const bool point = Y[i] == std::floor(Y[i]);  // an integral y can be a row (never NaN)
        const bool segment = i + 1 < n && Y[i] < Y[i + 1];
        const double from = std::max(point ? Y[i] : std::floor(Y[i]) + 1.0, 0.0);
        const double to = std::min(segment ? std::ceil(Y[i + 1]) - 1.0 : (point ? Y[i] : -1.0), last);
        if (!(from <= to))
            continue;
        const int end = static_cast<int>(to);
        for (int r = firstFree(static_cast<int>(from)); r <= end; r = firstFree(r + 1)) {
            const double y = r;
            rows[r] = y == Y[i] ? X[i] : interpolate(X, Y, i, y);
            covered[r] = true;
            next[r] = r + 1;
        }
    }

    int firstCovered = -1;
    double current = 0.0;
    for (int r = 0; r <= N; ++r) {
        if (covered[r]) {
            current = rows[r];
            if (firstCovered < 0)
                firstCovered = r;
        }
        rows[r] = current;
    }
    const double below = firstCovered >= 0 ? rows[firstCovered] : (X.empty() ? 0.0 : X[0]);
    const int uncovered = firstCovered >= 0 ? firstCovered : N + 1;
    for (int r = 0; r < uncovered; ++r)
        rows[r] = below;
    return rows;
}

CorridorRows corridorRows(const Scene& scene)
{
    return {boundaryRows(scene.XTL, scene.YTL, scene.N), boundaryRows(scene.XTR, scene.YTR, scene.N)};
}

void f1(Scene& scene)
{
    auto rows = corridorRows(scene);
    scene.GL = std::move(rows.left);
    scene.GR = std::move(rows.right);
}
