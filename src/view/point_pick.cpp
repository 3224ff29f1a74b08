/*
 * Turns a handle into its chart point, and a chart position into the nearest handle. Both
 * directions fetch their arrays through pointsOf and scale y by Scene::P, so they agree on where a
 * point lies.
 */
#include "view/point_pick.h"

#include <cmath>
#include <vector>

namespace {

struct Points {
    const std::vector<double>* xs;
    const std::vector<double>* ys;
};

Points pointsOf(const Scene& scene, HandleKind kind)
{
    switch (kind) {
    case HandleKind::Source: return {&scene.XR, &scene.YR};
    case HandleKind::LeftPoint: return {&scene.XTL, &scene.YTL};
    case HandleKind::RightPoint: break;
    }
    return {&scene.XTR, &scene.YTR};
}

}  // namespace

std::optional<ChartXY> handlePoint(const Scene& scene, const Handle& handle)
{
    const Points p = pointsOf(scene, handle.kind);
    // The shorter array sets the limit, so an index counts only where both coordinates exist.
    if (handle.index < 0 || static_cast<std::size_t>(handle.index) >= std::min(p.xs->size(), p.ys->size()))
        return std::nullopt;
    return ChartXY{(*p.xs)[handle.index], (*p.ys)[handle.index] * Scene::P};
}

std::optional<Handle> pickHandle(const Scene& scene, double x, double y, double pxPerX, double pxPerY, double tolerance)
{
    std::optional<Handle> best;
    // Squared pixels spare a root per point; with tolerance 5, a first point 3 and 4 pixels off
    // gives 25 and is still taken, since the limit itself counts while best is empty.
    double bestD2 = tolerance * tolerance;
    for (const HandleKind kind : {HandleKind::Source, HandleKind::LeftPoint, HandleKind::RightPoint}) {
        const Points p = pointsOf(scene, kind);
        const std::size_t n = std::min(p.xs->size(), p.ys->size());
        for (std::size_t k = 0; k < n; ++k) {
            const double dx = ((*p.xs)[k] - x) * pxPerX;
            const double dy = ((*p.ys)[k] * Scene::P - y) * pxPerY;
            const double d2 = dx * dx + dy * dy;
            // Strictly nearer only: the first of equals stays.
            if (d2 < bestD2 || (!best && d2 == bestD2)) {
                bestD2 = d2;
                best = Handle{kind, static_cast<int>(k)};
            }
        }
    }
    return best;
}
