#pragma once

#include <vector>

// The one scene of a run: the corridor, the sources, the measured radiation and the
// per-row arrays the commands share. Point lists are vectors whose size is the count
// of points, so a count can never drift from the storage behind it.
struct Scene {
    int N = 0;                    // highest row index; rows are 0 … N
    int FF = 0;                   // measurement flag of the file: exactly 1 means WR was read
    static constexpr int P = -1;  // scene y to chart y

    std::vector<double> XTL, YTL;    // left boundary points
    std::vector<double> XTR, YTR;    // right boundary points
    std::vector<double> XR, YR, RR;  // sources: centre x, centre y, radius

    // Per-row arrays, N + 1 entries each (WR and WX only with measurements).
    std::vector<double> WR, WX, PX, GL, GR;

    int TL() const { return static_cast<int>(XTL.size()); }
    int TR() const { return static_cast<int>(XTR.size()); }
    int M() const { return static_cast<int>(XR.size()); }
    bool hasMeasurements() const { return FF == 1; }

    // Makes every per-row array hold N + 1 rows. Rows added by a raised N have no
    // measurement and are treated as measured 0.
    void fitRows();
};

// The largest counts a scene may have. Each is far beyond a scene a person draws,
// and together they keep a scene with its chart, its searches (the smoothest-route
// population holds 400 routes) and its undo history within a few GiB, with the
// chart painted in seconds.
inline constexpr int kMaxRowIndex = 100000;
inline constexpr int kMaxBoundaryPoints = 1000000;  // on each boundary
inline constexpr int kMaxSources = 1000000;
