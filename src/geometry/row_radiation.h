#pragma once

#include "scene/scene.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRASSOMER_ROW_RADIATION_SSE2 1
#endif

// Rad along one row, for searches that evaluate it at many x of the same row.
// A source whose dy² on the row is already ≥ r² (or NaN) cannot reach any x of it:
// dx² ≥ 0 can only make d² larger, and rounding keeps that order. So only the other
// sources are kept, in index order with dy² and r² computed once, and Rad's sum
// comes out as the very same double.
class RowRadiation {
public:
    // Room for every source of the scene, so that setRow never allocates.
    explicit RowRadiation(const Scene& scene)
        : m_x(scene.XR.size() + 1)
        , m_dy2(m_x.size())
        , m_r(m_x.size())
        , m_r2(m_x.size())
    {
    }

    // The row at chart y (row r is y = −r), from all the scene's sources.
    void setRow(const Scene& scene, double y)
    {
        begin();
        const std::size_t m = scene.XR.size();
        for (std::size_t i = 0; i < m; ++i)
            consider(scene, i, y);
        finish();
    }
    // The same from the sources that may reach the row, in index order (a RowSources list).
    void setRow(const Scene& scene, double y, std::span<const int> sources)
    {
        begin();
        for (const int i : sources)
            consider(scene, static_cast<std::size_t>(i), y);
        finish();
    }

    // Rad(scene, x, y) on the row set last.
    //
    // Rad adds (r − √d²) for the sources with d² < r² only; here every source adds a
    // term, +0.0 for those out of reach, so that no branch depends on x. That is the
    // same double: the sum starts at +0.0 and a sum of two doubles is −0.0 only when
    // both are, so the sum is never −0.0, and +0.0 + s is s for every other s. The
    // square roots of two sources at once are correctly rounded like one at a time.
    double operator()(double x) const
    {
        double sum = 0.0;
#ifdef TRASSOMER_ROW_RADIATION_SSE2
        const __m128d vx = _mm_set1_pd(x);
        for (std::size_t i = 0; i < m_count; i += 2) {
            const __m128d dx = _mm_sub_pd(vx, _mm_loadu_pd(&m_x[i]));
            const __m128d d2 = _mm_add_pd(_mm_loadu_pd(&m_dy2[i]), _mm_mul_pd(dx, dx));
            const __m128d reach = _mm_cmplt_pd(d2, _mm_loadu_pd(&m_r2[i]));
            const __m128d term = _mm_and_pd(reach, _mm_sub_pd(_mm_loadu_pd(&m_r[i]), _mm_sqrt_pd(d2)));
            sum = _mm_cvtsd_f64(term) + sum;
            if (i + 1 < m_count)  // decided by the row alone, so it predicts well
                sum = _mm_cvtsd_f64(_mm_unpackhi_pd(term, term)) + sum;
        }
#else
        for (std::size_t i = 0; i < m_count; ++i) {
            const double dx = x - m_x[i];
            const double d2 = m_dy2[i] + dx * dx;
            if (d2 < m_r2[i])
                sum = (m_r[i] - std::sqrt(d2)) + sum;
        }
#endif
        return sum;
    }

    std::size_t reaching() const
    {
        return m_count;
    }

private:
    void begin()
    {
        m_count = 0;
    }
    void consider(const Scene& scene, std::size_t i, double y)
    {
        const double dy = scene.YR[i] + y;
        const double dy2 = dy * dy;
        const double r = scene.RR[i];
        const double r2 = r * r;
        if (dy2 < r2)
            put(m_count++, scene.XR[i], dy2, r, r2);
    }
    // A pair's second half that no source fills: d² < 0 never holds.
    void finish()
    {
        put(m_count, 0.0, 0.0, 0.0, 0.0);
    }

    void put(std::size_t k, double x, double dy2, double r, double r2)
    {
        m_x[k] = x;
        m_dy2[k] = dy2;
        m_r[k] = r;
        m_r2[k] = r2;
    }

    // One slot more than the scene has sources, for the last pair's second half.
    std::vector<double> m_x, m_dy2, m_r, m_r2;
    std::size_t m_count = 0;
};
