#pragma once

#include "geometry/corridor.h"
#include "scene/scene_file.h"

#include <cmath>
#include <filesystem>

// The sample scene large.txt laid end to end `copies` times (300 rows and 60 sources
// each), its table filled.
inline Scene longScene(int copies)
{
    const Scene one = readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
    Scene s;
    s.N = one.N * copies;
    for (int c = 0; c < copies; ++c) {
        const double shift = static_cast<double>(one.N) * c;
        // The copies share their end rows: each boundary's first point is left out after the first copy.
        for (int k = c == 0 ? 0 : 1; k < one.TL(); ++k) {
            s.XTL.push_back(one.XTL[k]);
            s.YTL.push_back(one.YTL[k] + shift);
        }
        for (int k = c == 0 ? 0 : 1; k < one.TR(); ++k) {
            s.XTR.push_back(one.XTR[k]);
            s.YTR.push_back(one.YTR[k] + shift);
        }
        for (int k = 0; k < one.M(); ++k) {
            s.XR.push_back(one.XR[k]);
            s.YR.push_back(one.YR[k] + shift);
            s.RR.push_back(one.RR[k]);
        }
    }
    s.fitRows();
    f1(s);
    return s;
}

// x = 20·sin(r·300 / (15·N)) ± 2: no straight line fits, the same bends at any N.
inline Scene windingCorridor(int N)
{
    Scene s;
    s.N = N;
    for (int r = 0; r <= N; ++r) {
        const double c = 20 * std::sin(r / 15.0 * 300 / N);
        s.XTL.push_back(c - 2);
        s.YTL.push_back(r);
        s.XTR.push_back(c + 2);
        s.YTR.push_back(r);
    }
    s.fitRows();
    f1(s);
    return s;
}
