#include "routes/route_summary.h"

#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "geometry/row_sources.h"

RouteSummary summarizeRoute(const Scene& scene, std::span<const double> x, bool withSmoothness,
                            const Progress& progress)
{
    // Each row sums every source: on the largest scenes a summary takes a while.
    constexpr int kRowsPerReport = 1024;
    RouteSummary s;
    const int N = scene.N;
    s.radiation.reserve(static_cast<std::size_t>(N) + 1);
    RowSources near(scene);  // the same doubles as Rad over all sources
    for (int i = 0; i <= N; ++i) {
        const double v = Rad(scene, near.at(i), x[i], -i);
        s.total = v + s.total;
        s.radiation.push_back(v);
        if (progress && (i + 1) % kRowsPerReport == 0)
            progress(i + 1, N + 1);
    }
    if (withSmoothness)
        s.smoothness = PR(scene.GL, scene.GR, x);
    for (int k = 1; k <= N - 1; ++k)
        s.cosines.push_back(U(x[k - 1] - x[k], -1.0, x[k + 1] - x[k], 1.0));
    s.sharpestTurnDeg = sharpestTurnDeg(x);
    const PathMeasure path = pathMeasure(scene, x.first(static_cast<std::size_t>(N) + 1));
    s.pathDose = path.dose;
    s.length = path.length;
    return s;
}
