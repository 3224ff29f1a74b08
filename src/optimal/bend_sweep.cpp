#include "optimal/bend_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <functional>

namespace {

// A pair the rows allow: a row's position x and the step d into it.
struct Pair {
    double x, d;
};

// The map that a chain of corners has taken since the first row: a row shears the
// pairs (x, d) → (x + d, d) and moves them by ±e along (1, 1), so after k rows a
// corner stored as (cx, cd) is at (cx + k·cd + ox, cd + od). Every corner of a chain
// moves alike: a row changes three numbers, not the corners.
struct ChainMap {
    double k = 0, ox = 0, od = 0;
    Pair at(Pair c) const { return {c.x + k * c.d + ox, c.d + od}; }
    Pair stored(Pair p) const
    {
        const double cd = p.d - od;
        return {p.x - k * cd - ox, cd};
    }
    double x(Pair c) const { return c.x + k * c.d + ox; }
    void advance(double e)
    {
        ox += od + e;
        od += e;
        k += 1;
    }
};

// The convex polygon of the pairs a row allows, as its two chains from the leftmost
// x to the rightmost: the upper (largest d) and the lower. Both start and end at the
// same x (the ends of a chain may be one corner apart). A row widens the polygon by
// ±e along d before it shears it: the upper chain moves by +e, the lower by −e, and
// the corners at the leftmost and rightmost x are in both. The shear then turns the
// steepest edges at the ends over to the other chain; the row's room cuts the ends.
// So a row touches only corners at the chains' ends, each corner a few times in all:
// the sweep takes time linear in the rows, however many corners the polygon has.
class Chains {
public:
    enum Side : unsigned char { Upper, Lower };

    void start(Pair upperLeft, Pair upperRight, Pair lowerLeft, Pair lowerRight)
    {
        for (auto& c : m_chain)
            c.clear();
        m_map[Upper] = m_map[Lower] = ChainMap{};
        m_chain[Upper] = {upperLeft, upperRight};
        m_chain[Lower] = {lowerLeft, lowerRight};
    }

    // The undo log of the rows, kept while `logging`.
    bool logging = false;

    // One row: widen by ±e, shear, cut to lo … hi. False when nothing is left.
    bool step(double e, double lo, double hi)
    {
        m_map[Upper].advance(e);
        m_map[Lower].advance(-e);
        fold();
        if (x(Upper, m_chain[Upper].size() - 1) < lo || x(Upper, 0) > hi)
            return false;
        for (const Side s : {Upper, Lower}) {
            cutLeft(s, lo);
            cutRight(s, hi);
        }
        return true;
    }

    // The steps d with (x, d) in the polygon, at x or at the nearest x it holds.
    std::pair<double, double> slice(double at) const
    {
        at = std::clamp(at, x(Upper, 0), x(Upper, m_chain[Upper].size() - 1));
        return {dAt(Lower, at), dAt(Upper, at)};
    }
    double leftmost() const { return x(Upper, 0); }
    double rightmost() const { return x(Upper, m_chain[Upper].size() - 1); }

    // Marks the end of a row in the log.
    void endRow()
    {
        if (logging)
            m_log.push_back({Op::Row, Upper, {}});
    }
    // Undoes the last row logged (its maps are given back by the caller).
    void undoRow(const ChainMap& upper, const ChainMap& lower)
    {
        if (!m_log.empty() && m_log.back().op == Op::Row)
            m_log.pop_back();
        while (!m_log.empty() && m_log.back().op != Op::Row) {
            const Entry e = m_log.back();
            m_log.pop_back();
            auto& c = m_chain[e.side];
            switch (e.op) {
            case Op::PushFront: c.pop_front(); break;
            case Op::PushBack: c.pop_back(); break;
            case Op::PopFront: c.push_front(e.corner); break;
            case Op::PopBack: c.push_back(e.corner); break;
            case Op::SetFront: c.front() = e.corner; break;
            case Op::SetBack: c.back() = e.corner; break;
            case Op::Row: break;
            }
        }
        m_map[Upper] = upper;
        m_map[Lower] = lower;
    }
    const ChainMap& map(Side s) const { return m_map[s]; }
    void clearLog() { m_log.clear(); }

private:
    enum class Op : unsigned char { Row, PushFront, PushBack, PopFront, PopBack, SetFront, SetBack };
    struct Entry {
        Op op;
        Side side;
        Pair corner;
    };

    double x(Side s, std::size_t i) const { return m_map[s].x(m_chain[s][i]); }
    Pair at(Side s, std::size_t i) const { return m_map[s].at(m_chain[s][i]); }
    static Side other(Side s) { return s == Upper ? Lower : Upper; }

    void pushFront(Side s, Pair current)
    {
        m_chain[s].push_front(m_map[s].stored(current));
        if (logging)
            m_log.push_back({Op::PushFront, s, {}});
    }
    void pushBack(Side s, Pair current)
    {
        m_chain[s].push_back(m_map[s].stored(current));
        if (logging)
            m_log.push_back({Op::PushBack, s, {}});
    }
    Pair popFront(Side s)
    {
        const Pair c = m_chain[s].front();
        m_chain[s].pop_front();
        if (logging)
            m_log.push_back({Op::PopFront, s, c});
        return m_map[s].at(c);
    }
    Pair popBack(Side s)
    {
        const Pair c = m_chain[s].back();
        m_chain[s].pop_back();
        if (logging)
            m_log.push_back({Op::PopBack, s, c});
        return m_map[s].at(c);
    }
    void setFront(Side s, Pair current)
    {
        if (logging)
            m_log.push_back({Op::SetFront, s, m_chain[s].front()});
        m_chain[s].front() = m_map[s].stored(current);
    }
    void setBack(Side s, Pair current)
    {
        if (logging)
            m_log.push_back({Op::SetBack, s, m_chain[s].back()});
        m_chain[s].back() = m_map[s].stored(current);
    }

    // After the shear: corners that went past the leftmost or rightmost x belong to
    // the other chain, and the new extreme corners to both.
    void fold()
    {
        for (const Side s : {Upper, Lower}) {
            while (m_chain[s].size() >= 2 && x(s, m_chain[s].size() - 1) < x(s, m_chain[s].size() - 2))
                pushBack(other(s), popBack(s));
            while (m_chain[s].size() >= 2 && x(s, 0) > x(s, 1))
                pushFront(other(s), popFront(s));
        }
        const double upperRight = x(Upper, m_chain[Upper].size() - 1);
        const double lowerRight = x(Lower, m_chain[Lower].size() - 1);
        if (upperRight > lowerRight)
            pushBack(Lower, at(Upper, m_chain[Upper].size() - 1));
        else if (lowerRight > upperRight)
            pushBack(Upper, at(Lower, m_chain[Lower].size() - 1));
        const double upperLeft = x(Upper, 0), lowerLeft = x(Lower, 0);
        if (upperLeft < lowerLeft)
            pushFront(Lower, at(Upper, 0));
        else if (lowerLeft < upperLeft)
            pushFront(Upper, at(Lower, 0));
    }

    void cutLeft(Side s, double lo)
    {
        auto& c = m_chain[s];
        while (c.size() >= 2 && x(s, 1) <= lo)
            popFront(s);
        if (c.size() >= 2 && x(s, 0) < lo) {
            const Pair a = at(s, 0), b = at(s, 1);
            setFront(s, {lo, a.d + (lo - a.x) / (b.x - a.x) * (b.d - a.d)});
        }
    }
    void cutRight(Side s, double hi)
    {
        auto& c = m_chain[s];
        while (c.size() >= 2 && x(s, c.size() - 2) >= hi)
            popBack(s);
        if (c.size() >= 2 && x(s, c.size() - 1) > hi) {
            const Pair a = at(s, c.size() - 2), b = at(s, c.size() - 1);
            setBack(s, {hi, a.d + (hi - a.x) / (b.x - a.x) * (b.d - a.d)});
        }
    }

    // d on chain s at x, between its first and last x.
    double dAt(Side s, double at) const
    {
        const auto& c = m_chain[s];
        std::size_t lo = 0, hi = c.size() - 1;  // x(lo) ≤ at ≤ x(hi)
        if (hi == 0 || x(s, hi) <= at)
            return this->at(s, hi).d;
        if (x(s, 0) >= at)
            return this->at(s, 0).d;
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (x(s, mid) <= at ? lo : hi) = mid;
        }
        const Pair a = this->at(s, lo), b = this->at(s, hi);
        return b.x > a.x ? a.d + (at - a.x) / (b.x - a.x) * (b.d - a.d) : std::max(a.d, b.d);
    }

    std::deque<Pair> m_chain[2];
    ChainMap m_map[2];
    std::vector<Entry> m_log;
};

// The relative precision of the halving: far below any turn a route is told apart by.
constexpr double kBoundPrecision = 1e-9;
// A bound given as near is first tried this share above and below.
constexpr double kNearShare = 1e-2;
// Rows between the sweep's calls to ask whether to stop.
constexpr std::size_t kRowsPerCheck = 8192;

class Sweep {
public:
    Sweep(std::span<const double> lo, std::span<const double> hi, std::span<const double> weight,
          std::function<void()> check)
        : m_lo(lo)
        , m_hi(hi)
        , m_weight(weight)
        , m_check(std::move(check))
    {
    }

    // Whether some route keeps every weighted bend within z; with keep, the rows are
    // logged for reading the route back.
    bool feasible(double z, bool keep)
    {
        const std::size_t n = m_lo.size();
        // Rows 0 and 1: x[1] in its room, d[1] = x[1] − x[0] for x[0] in its own.
        m_chains.logging = false;
        m_chains.clearLog();
        m_chains.start({m_lo[1], m_lo[1] - m_lo[0]}, {m_hi[1], m_hi[1] - m_lo[0]}, {m_lo[1], m_lo[1] - m_hi[0]},
                       {m_hi[1], m_hi[1] - m_hi[0]});
        m_chains.logging = keep;
        if (keep) {
            m_maps.clear();
            m_maps.push_back({m_chains.map(Chains::Upper), m_chains.map(Chains::Lower)});
        }
        for (std::size_t i = 1; i + 1 < n; ++i) {
            if (i % kRowsPerCheck == 0)
                m_check();
            if (!m_chains.step(z * m_weight[i], m_lo[i + 1], m_hi[i + 1]))
                return false;
            m_chains.endRow();
            if (keep)
                m_maps.push_back({m_chains.map(Chains::Upper), m_chains.map(Chains::Lower)});
        }
        return true;
    }

    // The route read back from the log: the last row in the middle of its pairs,
    // then each row before it bending as little as it may. Undoes the log.
    std::vector<double> route(double z)
    {
        const std::size_t n = m_lo.size();
        std::vector<double> x(n);
        x[n - 1] = m_chains.leftmost() + (m_chains.rightmost() - m_chains.leftmost()) / 2;
        const auto [low, high] = m_chains.slice(x[n - 1]);
        double d = low + (high - low) / 2;
        for (std::size_t i = n - 1; i >= 2; --i) {
            if (i % kRowsPerCheck == 0)
                m_check();
            m_chains.undoRow(m_maps[i - 2].first, m_maps[i - 2].second);  // back to row i − 1
            x[i - 1] = x[i] - d;
            const auto [below, above] = m_chains.slice(x[i - 1]);
            const double e = z * m_weight[i - 1];
            const double from = std::max(below, d - e), to = std::min(above, d + e);
            d = from <= to ? std::clamp(d, from, to) : std::clamp(d, below, above);
        }
        x[0] = x[1] - d;
        for (std::size_t i = 0; i < n; ++i)
            x[i] = std::clamp(x[i], m_lo[i], m_hi[i]);
        return x;
    }

private:
    std::span<const double> m_lo, m_hi, m_weight;
    std::function<void()> m_check;
    Chains m_chains;
    std::vector<std::pair<ChainMap, ChainMap>> m_maps;  // of rows 1 … n − 1, while kept
};

}  // namespace

std::optional<BendSweep> leastWeightedBend(std::span<const double> lo, std::span<const double> hi,
                                           std::span<const double> weight, double near, const Progress& progress)
{
    const std::size_t n = lo.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!(lo[i] <= hi[i]))
            return std::nullopt;
    BendSweep found;
    found.route.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        found.route[i] = lo[i] + (hi[i] - lo[i]) / 2;
    if (n < 3)
        return found;
    // The middle of every room bounds the least.
    double upper = 0;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double bend = (found.route[k + 1] - found.route[k]) - (found.route[k] - found.route[k - 1]);
        upper = std::max(upper, std::fabs(bend) / weight[k]);
    }
    found.bound = upper;
    if (!(upper > 0) || !std::isfinite(upper))
        return found;
    int tries = 0;
    Sweep sweep(lo, hi, weight, [&] {
        if (progress)
            progress(tries, kBendSweepTries);
    });
    const auto feasible = [&](double z) {
        const bool yes = sweep.feasible(z, false);
        ++tries;
        if (progress)
            progress(tries, kBendSweepTries);
        return yes;
    };
    double lower = 0;
    // A bound near the least (that of weights close to these) narrows the halving.
    if (near > 0 && near < upper) {
        const double above = near * (1 + kNearShare), below = near * (1 - kNearShare);
        if (above < upper) {
            if (!feasible(above))
                lower = above;
            else if (!feasible(below))
                lower = below, upper = above;
            else
                upper = below;
        }
    }
    while (tries + 1 < kBendSweepTries && upper - lower > upper * kBoundPrecision) {
        const double z = lower + (upper - lower) / 2;
        if (!(z > lower && z < upper))
            break;
        (feasible(z) ? upper : lower) = z;
    }
    if (!sweep.feasible(upper, true))
        return found;  // rounding lost the bound just found: keep the middle route
    found.route = sweep.route(upper);
    found.bound = upper;
    if (progress)
        progress(kBendSweepTries, kBendSweepTries);
    return found;
}
