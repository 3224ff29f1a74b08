/*
 * Scales one random draw per row to the corridor's width there.
 */
#include "evolution/random_route.h"

#include "geometry/corridor.h"

std::vector<double> randomRoute(const Scene& scene, Rng& rng)
{
    const CorridorRows rows = corridorRows(scene);
    std::vector<double> x(static_cast<std::size_t>(scene.N) + 1);
    for (int i = 0; i <= scene.N; ++i) {
        const double xL = rows.left[i];
        const double xR = rows.right[i];
        // With xL 0 and xR 10, r = 0 gives 0.01 and r = 999 about 10.02.
        const double r = rng.rand() % 1000;
        const double a = (xR - xL) + 0.02;
        const double b = r * a;
        const double c = b / 1000.0;
        x[i] = (c + xL) + 0.01;
    }
    return x;
}
