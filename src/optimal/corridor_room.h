#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

// Helpers shared by the searches that move positions with linear programmes.

// How far such a route keeps from the walls, as a share of the row's width.
inline constexpr double kRoomMarginShare = 1e-6;

// The middle of lo … hi, also where hi − lo overflows.
inline double middle(double lo, double hi)
{
    const double half = (hi - lo) / 2;
    return std::isfinite(half) ? lo + half : lo / 2 + hi / 2;
}

// The positions a route may take on every row: strictly inside, with a margin.
struct Room {
    std::vector<double> lo, hi;
};

inline Room roomOf(std::span<const double> GL, std::span<const double> GR)
{
    Room room;
    for (std::size_t i = 0; i < GL.size(); ++i) {
        double margin = (GR[i] - GL[i]) * kRoomMarginShare;
        if (std::isinf(margin))  // a row wider than the largest double
            margin = (GR[i] / 2 - GL[i] / 2) * (2 * kRoomMarginShare);
        double lo = std::max(GL[i] + margin, std::nextafter(GL[i], GR[i]));
        double hi = std::min(GR[i] - margin, std::nextafter(GR[i], GL[i]));
        if (lo > hi)
            lo = hi = middle(GL[i], GR[i]);
        room.lo.push_back(lo);
        room.hi.push_back(hi);
    }
    return room;
}

// The linear programmes work in a frame where the corridor is about one unit wide
// around 0: the solver then sees no huge numbers, whatever the scene's coordinates.
struct Frame {
    double centre = 0, scale = 1;
    double in(double x) const { return (x - centre) / scale; }
    double out(double x) const { return x * scale + centre; }
};

inline Frame frameOf(std::span<const double> GL, std::span<const double> GR)
{
    double lo = GL[0], hi = GR[0], widest = 0;
    for (std::size_t i = 0; i < GL.size(); ++i) {
        lo = std::min(lo, GL[i]);
        hi = std::max(hi, GR[i]);
        widest = std::max(widest, GR[i] - GL[i]);
    }
    Frame f;
    f.centre = lo / 2 + hi / 2;
    f.scale = std::isfinite(widest) && widest > 0 ? widest : 1;
    return f;
}

inline void clampInto(std::vector<double>& x, const Room& room)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::clamp(x[i], room.lo[i], room.hi[i]);
}
