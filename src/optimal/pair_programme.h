#pragma once

#include "geometry/measures.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// What the dynamic programmes over pairs of positions share. Their state is a pair of
// positions on consecutive stages (rows, or knots); a pair (p, q) goes on to (q, r)
// when the turn at q keeps the limit.

// The pairs one programme may keep: 40 MB of predecessors. Every grid, band and set
// of knots the searches build is sized by it.
inline constexpr double kMostPairs = 2.0e7;

inline constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The turn at one stage, for one position q of it: in[p] is the heading from the
// position p of the stage before (falling as p rises), out[r] the heading to the
// position r of the stage after (rising with r). For every r, take(r, p) hears the p
// of least value v[p] among those usable(p) whose turn out[r] − in[p] keeps the limit
// (degrees), or kNone. Those p form a run whose ends rise as r falls, so a sliding
// minimum over p answers every r at once: O(kp + kr) instead of O(kp · kr). Ties go to
// the lower p.
template <class Usable, class Take>
void leastAllowed(const double* in, std::size_t kp, const double* out, std::size_t kr, const double* v, double limit,
                  std::vector<std::size_t>& window, Usable usable, Take take)
{
    window.resize(kp);
    std::size_t head = 0, tail = 0, next = 0;  // window[head … tail): candidates whose values rise
    for (std::size_t r = kr; r-- > 0;) {
        for (; next < kp && (out[r] - in[next]) * kDegreesPerRadian <= limit; ++next) {
            if (!usable(next))
                continue;
            while (tail > head && v[window[tail - 1]] > v[next])
                --tail;
            window[tail++] = next;
        }
        while (tail > head && (out[r] - in[window[head]]) * kDegreesPerRadian < -limit)
            ++head;
        take(r, tail > head ? window[head] : kNone);
    }
}

// The pair of least value among those reached(s), the first of equals; kNone when no
// pair is reached.
template <class Reached>
std::size_t leastPair(const std::vector<double>& value, Reached reached)
{
    std::size_t best = kNone;
    for (std::size_t s = 0; s < value.size(); ++s)
        if (reached(s) && (best == kNone || value[s] < value[best]))
            best = s;
    return best;
}

// The predecessors of every pair, for the way back from the best last pair: stage s
// (from 2 on) holds, for each pair (p, q) of stages s − 1 and s at [q · K(s−1) + p],
// the position on stage s − 2 that the best way into that pair came from. Two bytes
// a pair; the memory is taken when the programme starts and given back with it.
class PairTrail {
public:
    using Index = std::uint16_t;
    // Marks a pair that no way reaches; also the most positions a stage may hold.
    static constexpr Index kUnreached = 0xFFFF;

    // The pairs a programme over stages of these sizes keeps.
    static double pairsOf(std::span<const std::size_t> sizes);

    explicit PairTrail(std::span<const std::size_t> sizes);

    Index* stage(std::size_t s) { return m_data.get() + m_offset[s]; }
    const Index* stage(std::size_t s) const { return m_data.get() + m_offset[s]; }

    // The position on every stage of the way that ends in pair (p, q) of the last two
    // stages, given as lastPair = q · K(last − 1) + p.
    std::vector<std::size_t> trace(std::size_t lastPair) const;

private:
    std::vector<std::size_t> m_sizes;
    std::vector<std::size_t> m_offset;
    // Not cleared first: every entry of a stage is written before it is read.
    std::unique_ptr<Index[]> m_data;
};
