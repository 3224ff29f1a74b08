#pragma once

#include "geometry/corridor.h"
#include "scene/scene.h"

#include <array>
#include <vector>

// A straight corridor from x = left to x = right over rows 0 … N, its table filled.
inline Scene straightCorridor(int N, double left, double right)
{
    Scene s;
    s.N = N;
    s.XTL = {left, left};
    s.YTL = {0, static_cast<double>(N)};
    s.XTR = {right, right};
    s.YTR = {0, static_cast<double>(N)};
    s.fitRows();
    f1(s);
    return s;
}

// A corridor halfWidth either side of x = centre(r), a boundary point on every row,
// its table filled.
template <class Centre>
Scene corridorAbout(int N, Centre centre, double halfWidth)
{
    Scene s;
    s.N = N;
    for (int r = 0; r <= N; ++r) {
        const double c = centre(r);
        s.XTL.push_back(c - halfWidth);
        s.YTL.push_back(r);
        s.XTR.push_back(c + halfWidth);
        s.YTR.push_back(r);
    }
    s.fitRows();
    f1(s);
    return s;
}

// The scene with sources (x, y, r) added.
inline Scene withSources(Scene s, const std::vector<std::array<double, 3>>& sources)
{
    for (const auto& [x, y, r] : sources) {
        s.XR.push_back(x);
        s.YR.push_back(y);
        s.RR.push_back(r);
    }
    return s;
}
