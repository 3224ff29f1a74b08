#include "optimal/step_envelope.h"

#include "optimal/corridor_room.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr std::size_t kRowsPerCheck = 256;

// F(x) = a·x² + b·x + c for x in lo … hi (a single position when lo == hi); from is the
// piece of the row before that the least way into it comes through (−1 on row 0).
struct Piece {
    double lo, hi;
    double a, b, c;
    int from;
    // An end shared with the neighbouring piece of the same span: F runs on smoothly
    // there, so the minimiser of an offer never rests on it (see appendCut).
    bool joinedLo = false, joinedHi = false;
};

// What a piece of F offers the next row: min over y in lo … hi of
// H(y) − 2xy, H(y) = F(y) + y² = A·y² + B·y + C, A = a + 1 ≥ 1.
struct Offer {
    const Piece* p;
    double A() const { return p->a + 1; }
    // The minimiser for x: the vertex of H(y) − 2xy, held within the piece.
    double argmin(double x) const { return std::clamp((2 * x - p->b) / (2 * A()), p->lo, p->hi); }
    double value(double x) const
    {
        const double y = argmin(x);
        return (A() * y + p->b - 2 * x) * y + p->c;
    }
    // Where the minimiser leaves lo and reaches hi.
    double leavesLo() const { return A() * p->lo + p->b / 2; }
    double reachesHi() const { return A() * p->hi + p->b / 2; }
};

// An offer in one of its three forms, α·x² + β·x + γ.
struct Quadratic {
    double a2, a1, a0;
};

// The form of an offer that holds at x: minimiser at lo, inside, at hi.
Quadratic formAt(const Offer& o, double x)
{
    const Piece& p = *o.p;
    const double A = o.A();
    if (p.lo == p.hi || x <= o.leavesLo())
        return {0.0, -2 * p.lo, (A * p.lo + p.b) * p.lo + p.c};
    if (x >= o.reachesHi())
        return {0.0, -2 * p.hi, (A * p.hi + p.b) * p.hi + p.c};
    return {-1 / A, p.b / A, p.c - p.b * p.b / (4 * A)};
}

// The smallest x from which `right` (a piece to the right of `left`) offers no more
// than `left`: their difference falls as x grows, so it changes sign once. Between
// the offers' turning points the difference is one quadratic: its root there, then
// settled to adjacent doubles by the offers' own values.
double crossing(const Offer& left, const Offer& right)
{
    const auto rightWins = [&](double x) { return right.value(x) <= left.value(x); };
    double cuts[4] = {left.leavesLo(), left.reachesHi(), right.leavesLo(), right.reachesHi()};
    std::sort(std::begin(cuts), std::end(cuts));
    // The stretch between turning points where the sign changes: (a, b].
    double a = -kInfinity, b = kInfinity;
    for (const double c : cuts) {
        if (!std::isfinite(c))
            continue;
        if (rightWins(c)) {
            b = c;
            break;
        }
        a = c;
    }
    // Its quadratic, from the forms that hold inside it.
    const double inside = std::isfinite(a) && std::isfinite(b) ? middle(a, b)
                          : std::isfinite(a)                   ? a + 1
                          : std::isfinite(b)                   ? b - 1
                                                               : 0.0;
    const Quadratic l = formAt(left, inside), r = formAt(right, inside);
    const double qa = r.a2 - l.a2, qb = r.a1 - l.a1, qc = r.a0 - l.a0;
    if (qa == 0 && qb == 0) {  // the difference is level over the stretch
        if (!std::isfinite(a))
            return rightWins(inside) ? -kInfinity : b;
        if (!std::isfinite(b))
            return rightWins(inside) ? std::nextafter(a, kInfinity) : kInfinity;
        return b;
    }
    double x = inside;
    if (qa == 0) {
        x = -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc >= 0) {
            // Of the two roots, the one inside the stretch; written without cancellation.
            const double t = -(qb + std::copysign(std::sqrt(disc), qb)) / 2;
            const double x1 = t / qa, x2 = t != 0 ? qc / t : x1;
            const bool in1 = x1 >= a && x1 <= b, in2 = x2 >= a && x2 <= b;
            x = in1 && !in2 ? x1 : in2 && !in1 ? x2 : std::fabs(x1 - inside) < std::fabs(x2 - inside) ? x1 : x2;
        }
    }
    if (!std::isfinite(x) || x < a || x > b)
        x = inside;
    // Settled by the offers' own values: a few steps of a double ...
    double lo = a, hi = b;
    if (rightWins(x)) {
        hi = x;
        for (int k = 0; k < 4; ++k) {
            const double below = std::nextafter(hi, -kInfinity);
            if (!(below > lo) || !rightWins(below))
                return hi;
            hi = below;
        }
    } else {
        lo = x;
        for (int k = 0; k < 4; ++k) {
            const double above = std::nextafter(lo, kInfinity);
            if (!(above < hi))
                return hi;
            if (rightWins(above))
                return above;
            lo = above;
        }
    }
    // ... or, where rounding put the root farther, by halving: rightWins(hi), not
    // rightWins(lo), the unbounded ends brought in first.
    for (int i = 0; i < 2100 && !std::isfinite(lo); ++i) {
        const double step = 2 * (std::fabs(hi) + 1);
        const double tryLo = std::isfinite(hi) ? hi - step : x - step;
        if (!std::isfinite(tryLo))
            return -kInfinity;
        if (rightWins(tryLo))
            hi = tryLo;
        else
            lo = tryLo;
    }
    for (int i = 0; i < 2100 && !std::isfinite(hi); ++i) {
        const double tryHi = lo + 2 * (std::fabs(lo) + 1);
        if (!std::isfinite(tryHi))
            return kInfinity;
        if (rightWins(tryHi))
            hi = tryHi;
        else
            lo = tryHi;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return std::isfinite(hi) ? -kInfinity : kInfinity;
    for (int i = 0; i < 2200; ++i) {
        const double m = middle(lo, hi);
        if (m <= lo || m >= hi)
            break;
        (rightWins(m) ? hi : lo) = m;
    }
    return hi;
}

// One stretch of the envelope: from `start` on, the offer of piece `piece`.
struct Stretch {
    int piece;
    double start;
};

std::vector<Stretch> envelopeOf(const std::vector<Piece>& pieces)
{
    std::vector<Stretch> stack;
    for (int q = 0; q < static_cast<int>(pieces.size()); ++q) {
        double start = -kInfinity;
        while (!stack.empty()) {
            const double x = crossing(Offer{&pieces[stack.back().piece]}, Offer{&pieces[q]});
            if (x <= stack.back().start) {
                stack.pop_back();
                continue;
            }
            start = x;
            break;
        }
        if (start < kInfinity)
            stack.push_back({q, start});
    }
    return stack;
}

// F on the row's spans from the offers of the row before: x² plus the envelope, cut to
// the spans and at each offer's turning points (where its minimiser leaves an end).
void appendCut(std::vector<Piece>& out, const Piece& from, int fromIndex, double lo, double hi)
{
    const Offer o{&from};
    const double A = o.A();
    // The three forms of x² + offer: minimiser at lo, inside, at hi.
    const auto atEnd = [&](double y, double s, double e) {
        out.push_back({s, e, 1.0, -2 * y, (A * y + from.b) * y + from.c, fromIndex});
    };
    const auto inside = [&](double s, double e) {
        out.push_back({s, e, 1 - 1 / A, from.b / A, from.c - from.b * from.b / (4 * A), fromIndex});
    };
    if (from.lo == from.hi) {
        atEnd(from.lo, lo, hi);
        return;
    }
    // Where the piece joins a neighbour of its span, the least over the span sits on
    // the joint only over a stretch of no length: F is continuous there and concave
    // kinks of x² + G are never on the hull. Rounding would make a sliver of it, and
    // slivers would multiply row by row, so the inside form is kept up to the joint.
    const double x1 = from.joinedLo ? -kInfinity : o.leavesLo();
    const double x2 = from.joinedHi ? kInfinity : o.reachesHi();
    if (lo == hi) {  // a single position: the form that holds there
        if (lo <= x1)
            atEnd(from.lo, lo, hi);
        else if (lo >= x2)
            atEnd(from.hi, lo, hi);
        else
            inside(lo, hi);
        return;
    }
    if (lo < x1)
        atEnd(from.lo, lo, std::min(hi, x1));
    if (std::max(lo, x1) < std::min(hi, x2))
        inside(std::max(lo, x1), std::min(hi, x2));
    if (hi > x2)
        atEnd(from.hi, std::max(lo, x2), hi);
}

std::vector<Piece> nextRow(const std::vector<Piece>& before, const std::vector<Stretch>& envelope,
                           const std::vector<Span>& spans)
{
    std::vector<Piece> out;
    std::size_t k = 0;
    for (const Span& span : spans) {
        while (k + 1 < envelope.size() && envelope[k + 1].start <= span.lo)
            ++k;
        if (span.lo == span.hi) {
            appendCut(out, before[envelope[k].piece], envelope[k].piece, span.lo, span.hi);
            continue;
        }
        for (std::size_t j = k; j < envelope.size(); ++j) {
            const double end = j + 1 < envelope.size() ? envelope[j + 1].start : kInfinity;
            const double lo = std::max(span.lo, envelope[j].start), hi = std::min(span.hi, end);
            if (lo < hi)
                appendCut(out, before[envelope[j].piece], envelope[j].piece, lo, hi);
            if (end >= span.hi)
                break;
        }
    }
    // Neighbours of one formula from one piece before are one piece.
    std::vector<Piece> merged;
    for (const Piece& p : out) {
        if (!merged.empty()) {
            Piece& m = merged.back();
            if (m.hi == p.lo && m.a == p.a && m.b == p.b && m.c == p.c && m.from == p.from) {
                m.hi = p.hi;
                continue;
            }
        }
        merged.push_back(p);
    }
    for (std::size_t j = 0; j + 1 < merged.size(); ++j)
        if (merged[j].hi == merged[j + 1].lo)
            merged[j].joinedHi = merged[j + 1].joinedLo = true;
    return merged;
}

bool finite(const std::vector<Piece>& pieces)
{
    return std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) {
        return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.lo) &&
               std::isfinite(p.hi);
    });
}

// Where a piece is least, and its value there; a piece flat at its least (a = b = 0)
// answers its middle, the farthest from both its ends.
std::pair<double, double> leastOf(const Piece& p)
{
    const auto f = [&](double x) { return (p.a * x + p.b) * x + p.c; };
    double x;
    if (p.a > 0)
        x = std::clamp(-p.b / (2 * p.a), p.lo, p.hi);
    else if (p.b > 0)
        x = p.lo;
    else if (p.b < 0)
        x = p.hi;
    else
        x = middle(p.lo, p.hi);
    return {x, f(x)};
}

}  // namespace

std::optional<std::vector<double>> leastStepsExact(const std::vector<std::vector<Span>>& rows, const Progress& progress,
                                                   std::size_t mostPieces)
{
    const std::size_t n = rows.size();
    if (n == 0)
        return std::vector<double>{};
    std::vector<std::vector<Piece>> pieces(n);
    for (const Span& s : rows[0])
        pieces[0].push_back({s.lo, s.hi, 0.0, 0.0, 0.0, -1});
    for (std::size_t i = 0; i < n; ++i) {
        if (rows[i].empty())
            return std::nullopt;
        for (std::size_t k = 0; k < rows[i].size(); ++k)
            if (!(rows[i][k].lo <= rows[i][k].hi) || (k > 0 && !(rows[i][k - 1].hi < rows[i][k].lo)))
                return std::nullopt;  // not sorted and disjoint
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (i % kRowsPerCheck == 0)
            progress(static_cast<int>(i), static_cast<int>(n));
        const std::vector<Stretch> envelope = envelopeOf(pieces[i - 1]);
        if (envelope.empty())
            return std::nullopt;
        pieces[i] = nextRow(pieces[i - 1], envelope, rows[i]);
        if (pieces[i].empty() || pieces[i].size() > mostPieces || !finite(pieces[i]))
            return std::nullopt;
    }

    // The least of the last row, the first of equals; but where a flat stretch reaches
    // the least (a route that may shift sideways at no cost), the middle of that
    // stretch, joined with the flat pieces that continue it.
    const std::vector<Piece>& last = pieces[n - 1];
    int at = -1;
    double x = 0, best = kInfinity;
    for (int k = 0; k < static_cast<int>(last.size()); ++k) {
        const auto [where, value] = leastOf(last[k]);
        if (at < 0 || value < best) {
            at = k;
            x = where;
            best = value;
        }
    }
    if (!std::isfinite(best))
        return std::nullopt;
    const auto flatAtBest = [&](const Piece& p) {
        return p.a == 0 && p.b == 0 && p.c <= best + 1e-12 * (1 + std::fabs(best));
    };
    for (std::size_t k = 0; k < last.size(); ++k) {
        if (!flatAtBest(last[k]))
            continue;
        std::size_t end = k;
        while (end + 1 < last.size() && last[end + 1].lo == last[end].hi && flatAtBest(last[end + 1]))
            ++end;
        x = middle(last[k].lo, last[end].hi);
        at = static_cast<int>(k);
        while (static_cast<std::size_t>(at) < end && last[static_cast<std::size_t>(at)].hi < x)
            ++at;
        break;
    }
    std::vector<double> route(n);
    route[n - 1] = x;
    for (std::size_t i = n - 1; i > 0; --i) {
        const int from = pieces[i][static_cast<std::size_t>(at)].from;
        route[i - 1] = Offer{&pieces[i - 1][static_cast<std::size_t>(from)]}.argmin(route[i]);
        at = from;
    }
    return route;
}
