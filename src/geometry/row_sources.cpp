#include "geometry/row_sources.h"

#include "geometry/measures.h"

#include <bit>
#include <cmath>

namespace {

// Rows lo … hi (within 0 … N) that may hold a source at height y of radius r: wider
// than |y − row| < |r| asks by two rows and a millionth, so that no rounding of the
// test or of this range ever leaves a row out.
bool candidateRows(double y, double r, int N, int& lo, int& hi)
{
    const double reach = std::fabs(r) + 2 + (std::fabs(r) + std::fabs(y)) * 1e-6;
    const double from = std::ceil(y - reach), to = std::floor(y + reach);
    if (!(from <= N && to >= 0))  // also NaN
        return false;
    lo = from <= 0 ? 0 : static_cast<int>(from);
    hi = to >= N ? N : static_cast<int>(to);
    return lo <= hi;
}

// Offsets and members of a list per row, from the row of each listed source.
void groupByRow(const std::vector<int>& rowOf, const std::vector<int>& sources, int N, std::vector<int>& offsets,
                std::vector<int>& members)
{
    offsets.assign(static_cast<std::size_t>(N) + 2, 0);
    for (const int s : sources)
        ++offsets[static_cast<std::size_t>(rowOf[s]) + 1];
    for (std::size_t r = 1; r < offsets.size(); ++r)
        offsets[r] += offsets[r - 1];
    members.resize(sources.size());
    std::vector<int> next(offsets.begin(), offsets.end() - 1);
    for (const int s : sources)
        members[static_cast<std::size_t>(next[rowOf[s]]++)] = s;
}

}  // namespace

RowSources::RowSources(const Scene& scene) : m_scene(scene)
{
    const int M = scene.M();
    std::vector<int> firstRow(M), lastRow(M), reaching;
    for (int s = 0; s < M; ++s)
        if (candidateRows(scene.YR[s], scene.RR[s], scene.N, firstRow[s], lastRow[s]))
            reaching.push_back(s);
    groupByRow(firstRow, reaching, scene.N, m_startOffsets, m_starts);
    groupByRow(lastRow, reaching, scene.N, m_endOffsets, m_ends);
    m_active.assign((static_cast<std::size_t>(M) + 63) / 64, 0);
}

std::span<const int> RowSources::at(int r)
{
    auto start = [&](int row) {
        for (int k = m_startOffsets[row]; k < m_startOffsets[row + 1]; ++k)
            m_active[static_cast<std::size_t>(m_starts[k]) / 64] |= std::uint64_t{1} << (m_starts[k] % 64);
    };
    auto end = [&](int row) {
        for (int k = m_endOffsets[row]; k < m_endOffsets[row + 1]; ++k)
            m_active[static_cast<std::size_t>(m_ends[k]) / 64] &= ~(std::uint64_t{1} << (m_ends[k] % 64));
    };
    // Rows skipped since the last one asked: their sources come and go in turn.
    for (; m_next < r; ++m_next) {
        start(m_next);
        end(m_next);
    }
    start(r);
    m_row.clear();
    const double y = -r;
    for (std::size_t w = 0; w < m_active.size(); ++w) {
        for (std::uint64_t bits = m_active[w]; bits != 0; bits &= bits - 1) {
            const int s = static_cast<int>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            const double dy = m_scene.YR[s] + y;
            const double rr = m_scene.RR[s] * m_scene.RR[s];
            if (dy * dy < rr)  // otherwise d² = dy² + dx² is never below r² either
                m_row.push_back(s);
        }
    }
    end(r);
    m_next = r + 1;
    return m_row;
}

double Rad(const Scene& scene, std::span<const int> sources, double x, double y)
{
    double sum = 0.0;
    for (const int i : sources)
        sum = addSource(scene, static_cast<std::size_t>(i), x, y, sum);
    return sum;
}
