/*
 * Lays every stage's predecessor table end to end in one block, then walks them backwards to
 * recover the chosen positions.
 */
#include "optimal/pair_programme.h"

double PairTrail::pairsOf(std::span<const std::size_t> sizes)
{
    double pairs = 0.0;
    for (std::size_t s = 2; s < sizes.size(); ++s)
        pairs += static_cast<double>(sizes[s - 1]) * static_cast<double>(sizes[s]);
    return pairs;
}

PairTrail::PairTrail(std::span<const std::size_t> sizes)
    : m_sizes(sizes.begin(), sizes.end())
    , m_offset(sizes.size() + 1, 0)
{
    // Sizes 3, 4, 5 put stage 2 at offset 0, with 4 · 5 = 20 entries in all.
    for (std::size_t s = 2; s < sizes.size(); ++s)
        m_offset[s + 1] = m_offset[s] + sizes[s - 1] * sizes[s];
    m_data.reset(new Index[sizes.size() > 2 ? m_offset[sizes.size()] : 0]);
}

std::vector<std::size_t> PairTrail::trace(std::size_t lastPair) const
{
    const std::size_t n = m_sizes.size();
    std::vector<std::size_t> pick(n);
    pick[n - 1] = lastPair / m_sizes[n - 2];
    pick[n - 2] = lastPair % m_sizes[n - 2];
    // Each entry gives the position two stages back, so lastPair must be a reached pair; two
    // stages read none.
    for (std::size_t s = n - 1; s >= 2; --s)
        pick[s - 2] = stage(s)[pick[s] * m_sizes[s - 1] + pick[s - 1]];
    return pick;
}
