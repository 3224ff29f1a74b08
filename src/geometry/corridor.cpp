#include "geometry/corridor.h"

#include <cmath>

std::optional<double> corridorRowX(std::span<const double> X, std::span<const double> Y, int r)
{
    const double y = r;
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Y[i] == y)
            return X[i];
        if (i + 1 < n && Y[i] < y && Y[i + 1] > y)
            return ((X[i + 1] - X[i]) * (y - Y[i])) / (Y[i + 1] - Y[i]) + X[i];
    }
    return std::nullopt;
}

namespace {

// The rows 0 … N a point at y qualifies for: the one row equal to y, if any.
bool pointRow(double y, int N, int& row)
{
    if (!(y >= 0 && y <= N) || std::floor(y) != y)
        return false;
    row = static_cast<int>(y);
    return true;
}

// The rows a segment from y0 to y1 qualifies for: every r with y0 < r < y1, clamped
// to 0 … N before any conversion so that huge or infinite ends stay defined.
bool segmentRows(double y0, double y1, int N, int& lo, int& hi)
{
    if (!(y0 < y1))  // also a NaN at either end
        return false;
    lo = y0 < 0 ? 0 : (y0 >= N ? N + 1 : static_cast<int>(std::floor(y0)) + 1);
    hi = y1 > N ? N : (y1 <= 0 ? -1 : static_cast<int>(std::ceil(y1)) - 1);
    return lo <= hi;
}

// Rows not yet given a value, as "the next open row at or after r": each row is
// taken once, so the whole pass costs rows plus points (path halving keeps a
// lookup near constant).
class OpenRows {
public:
    explicit OpenRows(int N) : m_next(static_cast<std::size_t>(N) + 2)
    {
        for (std::size_t r = 0; r < m_next.size(); ++r)
            m_next[r] = static_cast<int>(r);
    }
    int find(int r)
    {
        while (m_next[r] != r) {
            m_next[r] = m_next[m_next[r]];
            r = m_next[r];
        }
        return r;
    }
    void take(int r) { m_next[r] = r + 1; }

private:
    std::vector<int> m_next;
};

}  // namespace

std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N)
{
    std::vector<double> rows(static_cast<std::size_t>(N) + 1);
    std::vector<char> covered(rows.size(), 0);
    // The row rule takes, for each row, the first point or segment in list order that
    // qualifies. Going through the list once in that order and giving each candidate
    // only the rows no earlier one took gives every row the very same candidate, and
    // the very same arithmetic gives the very same double.
    OpenRows open(N);
    int left = N + 1;
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t i = 0; i < n && left > 0; ++i) {
        int row = 0;
        if (pointRow(Y[i], N, row) && open.find(row) == row) {
            rows[row] = X[i];
            covered[row] = 1;
            open.take(row);
            --left;
        }
        int lo = 0, hi = 0;
        if (i + 1 < n && segmentRows(Y[i], Y[i + 1], N, lo, hi)) {
            for (int r = open.find(lo); r <= hi; r = open.find(r + 1)) {
                const double y = r;
                rows[r] = ((X[i + 1] - X[i]) * (y - Y[i])) / (Y[i + 1] - Y[i]) + X[i];
                covered[r] = 1;
                open.take(r);
                --left;
            }
        }
    }

    // A row the boundary does not cover repeats the row below it; rows below the
    // first covered row take that row's x.
    int firstCovered = -1;
    for (int r = 0; r <= N && firstCovered < 0; ++r)
        if (covered[r])
            firstCovered = r;
    double current = firstCovered >= 0 ? rows[firstCovered] : (X.empty() ? 0.0 : X[0]);
    for (int r = 0; r <= N; ++r) {
        if (covered[r])
            current = rows[r];
        rows[r] = current;
    }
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
