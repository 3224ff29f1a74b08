#include "optimal/least_steps.h"

#include "optimal/step_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// How often a long programme looks whether it is to stop: rows of the programme,
// sweeps of the relaxation (a sweep visits every row).
constexpr std::size_t kRowsPerCheck = 1024;
constexpr long kSweepsPerCheck = 16;

// Positions tried inside a span of positions, besides its two ends.
constexpr int kInnerSamples = 15;
// The relaxation stops when no position moves more than this share of the route's
// extent, or after this many updates in all.
constexpr double kSettled = 1e-13;
constexpr long kMostUpdates = 40'000'000;
constexpr double kOverRelaxation = 1.9;

struct Sample {
    double x;
    int span;
};

// A row's samples: every span's ends and evenly spaced points inside, and the
// positions carried in from the rows before and after it: a span's end (or single
// position) on one row is tried on every following row whose spans hold it, so that
// a route can keep its x across a run of rows.
std::vector<Sample> samplesOf(const std::vector<Span>& spans, const std::vector<double>& carried)
{
    std::vector<Sample> out;
    for (int s = 0; s < static_cast<int>(spans.size()); ++s) {
        const Span& span = spans[s];
        out.push_back({span.lo, s});
        if (span.hi == span.lo)
            continue;
        for (int k = 1; k <= kInnerSamples; ++k)
            out.push_back({span.lo + (span.hi - span.lo) * k / (kInnerSamples + 1), s});
        out.push_back({span.hi, s});
        for (const double x : carried)
            if (x > span.lo && x < span.hi)
                out.push_back({x, s});
    }
    return out;
}

// A check now and then, which also hears how far the work is: done of total.
using Step = std::function<void(long long done, long long total)>;

// The positions carried from row to row in one direction (see samplesOf). check hears
// of the rows done as the first or second n (forward or not) of 20·n.
std::vector<std::vector<double>> carry(const std::vector<std::vector<Span>>& rows, bool forward, const Step& check)
{
    constexpr std::size_t kMostCarried = 48;
    const std::size_t n = rows.size();
    std::vector<std::vector<double>> carried(n);
    std::vector<double> previous;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = forward ? k : n - 1 - k;
        if (check && k % kRowsPerCheck == 0)
            check(static_cast<long long>((forward ? 0 : n) + k), 20LL * static_cast<long long>(n));
        std::vector<double>& here = carried[i];
        for (const double x : previous)
            for (const Span& s : rows[i])
                if (x > s.lo && x < s.hi && here.size() < kMostCarried)
                    here.push_back(x);
        for (const Span& s : rows[i])
            for (const double x : {s.lo, s.hi})
                if (here.size() < kMostCarried)
                    here.push_back(x);
        previous = here;
    }
    return carried;
}
}  // namespace

namespace {

std::vector<double> leastSteps(const std::vector<std::vector<Span>>& rows, const Step& check);

}  // namespace

std::vector<double> leastSquaredSteps(const std::vector<std::vector<Span>>& rows, const Progress& progress)
{
    // Exact where the programme of pieces can be kept exact; otherwise (numbers beyond
    // the doubles, a programme too large) the sampled programme and relaxation below.
    if (!progress) {
        if (auto exact = leastStepsExact(rows))
            return std::move(*exact);
        return leastSteps(rows, Step());
    }
    progress.stage(StageCode::StepsProgramme);
    // The envelope's rows are not the share of the whole: it only asks.
    if (auto exact = leastStepsExact(rows, progress.withTick([&](int, int) { progress(0, 1000); }))) {
        progress(1000, 1000);
        return std::move(*exact);
    }
    // Of 20 parts, carrying the positions down and up takes one each, the programme's
    // rows 15 (a row costs its samples times the last row's) and the relaxation's
    // sweeps 3 (they are bounded by kMostUpdates): as they take on a long corridor of
    // wide spans. A relaxation that settles early jumps to the end.
    int part = -1;
    return leastSteps(rows, [&](long long done, long long total) {
        if (const int now = 20 * done < 17 * total ? 0 : 1; now != part) {
            part = now;
            progress.stage(now == 0 ? StageCode::StepsProgramme : StageCode::StepsAligning);
        }
        progress(static_cast<int>(1000 * done / std::max(1LL, total)), 1000);
    });
}

namespace {

std::vector<double> leastSteps(const std::vector<std::vector<Span>>& rows, const Step& check)
{
    const std::size_t n = rows.size();
    if (n == 0)
        return {};

    // Which span on every row: a dynamic programme over the spans' ends and samples.
    for (const auto& row : rows)
        for (const Span& s : row)
            if (!(s.lo <= s.hi))
                throw std::invalid_argument("a span runs backwards");
    const auto down = carry(rows, true, check), up = carry(rows, false, check);
    std::vector<std::vector<Sample>> samples(n);
    std::vector<std::vector<double>> cost(n);
    std::vector<std::vector<int>> from(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> carried = down[i];
        carried.insert(carried.end(), up[i].begin(), up[i].end());
        samples[i] = samplesOf(rows[i], carried);
        if (samples[i].empty())
            throw std::invalid_argument("row " + std::to_string(i) + " has no position");
        cost[i].assign(samples[i].size(), 0.0);
        from[i].assign(samples[i].size(), 0);
        if (check && i % kRowsPerCheck == 0)
            check(2LL * static_cast<long long>(n) + 15LL * static_cast<long long>(i), 20LL * static_cast<long long>(n));
        if (i == 0)
            continue;
        for (std::size_t b = 0; b < samples[i].size(); ++b) {
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t a = 0; a < samples[i - 1].size(); ++a) {
                const double step = samples[i][b].x - samples[i - 1][a].x;
                const double c = cost[i - 1][a] + step * step;
                if (c < best) {  // steps too long for a double's square keep the first choice
                    best = c;
                    from[i][b] = static_cast<int>(a);
                }
            }
            cost[i][b] = best;
        }
    }
    int at = static_cast<int>(std::min_element(cost[n - 1].begin(), cost[n - 1].end()) - cost[n - 1].begin());
    std::vector<double> x(n);
    std::vector<Span> chosen(n);
    for (std::size_t i = n; i-- > 0;) {
        x[i] = samples[i][at].x;
        chosen[i] = rows[i][samples[i][at].span];
        at = from[i][at];
    }

    // Then every position settles within its span where the squared steps on both
    // sides are least, until nothing moves: each update lowers the sum.
    double extent = 1;
    for (const double v : x)
        extent = std::max(extent, std::fabs(v));
    // Over-relaxed (projected SOR): plain relaxation needs sweeps by the square of a
    // free stretch's length to settle it.
    const long sweeps = n > 1 ? std::max(1L, kMostUpdates / static_cast<long>(n)) : 0;
    for (long sweep = 0; sweep < sweeps; ++sweep) {
        if (check && sweep % kSweepsPerCheck == 0)
            check(17LL * static_cast<long long>(n) + 3LL * static_cast<long long>(n) * sweep / sweeps,
                  20LL * static_cast<long long>(n));
        double moved = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double wanted = i == 0 ? x[1] : i == n - 1 ? x[n - 2] : x[i - 1] + (x[i + 1] - x[i - 1]) / 2;
            const double v = std::clamp(x[i] + kOverRelaxation * (wanted - x[i]), chosen[i].lo, chosen[i].hi);
            moved = std::max(moved, std::fabs(v - x[i]));
            x[i] = v;
        }
        if (moved <= kSettled * extent)
            break;
    }
    return x;
}

}  // namespace
