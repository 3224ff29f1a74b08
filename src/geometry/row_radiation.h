#pragma once

#include "scene/scene.h"

#include <cmath>
#include <span>
#include <vector>

// Rad along one row, for searches that evaluate it at many x of the same row.
// A source whose dy² on the row is already ≥ r² (or NaN) cannot reach any x of it:
// dx² ≥ 0 can only make d² larger, and rounding keeps that order. So only the other
// sources are kept, in index order with dy² and r² computed once, and Rad's sum
// comes out as the very same double.
class RowRadiation {
public:
    // Room for every source of the scene, so that setRow never allocates.
    explicit RowRadiation(const Scene& scene) { m_sources.reserve(scene.XR.size()); }

    // The row at chart y (row r is y = −r).
    void setRow(const Scene& scene, double y)
    {
        m_sources.clear();
        const std::size_t m = scene.XR.size();
        for (std::size_t i = 0; i < m; ++i) {
            const double dy = scene.YR[i] + y;
            const double dy2 = dy * dy;
            const double r = scene.RR[i];
            const double r2 = r * r;
            if (dy2 < r2)
                m_sources.push_back({scene.XR[i], dy2, r, r2});
        }
    }

    // Rad(scene, x, y) on the row set last.
    double operator()(double x) const
    {
        double sum = 0.0;
        for (const Source& s : m_sources) {
            const double dx = x - s.x;
            const double d2 = s.dy2 + dx * dx;
            if (d2 < s.r2)
                sum = (s.r - std::sqrt(d2)) + sum;
        }
        return sum;
    }

    std::size_t reaching() const { return m_sources.size(); }

private:
    struct Source {
        double x, dy2, r, r2;
    };
    std::vector<Source> m_sources;
};
