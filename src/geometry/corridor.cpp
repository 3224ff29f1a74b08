#include "geometry/corridor.h"

std::optional<double> corridorRowX(std::span<const double> X, std::span<const double> Y, int r)
{
    const double y = r;
    const std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (Y[i] == y)
            return X[i];
        if (i + 1 < n && Y[i] < y && Y[i + 1] > y)
            return ((X[i + 1] - X[i]) * (y - Y[i])) / (Y[i + 1] - Y[i]) + X[i];
    }
    return std::nullopt;
}

std::vector<double> boundaryRows(std::span<const double> X, std::span<const double> Y, int N)
{
    std::vector<double> rows(static_cast<std::size_t>(N) + 1);
    int firstCovered = -1;
    double current = 0.0;
    for (int r = 0; r <= N; ++r) {
        if (const auto x = corridorRowX(X, Y, r)) {
            current = *x;
            if (firstCovered < 0)
                firstCovered = r;
        }
        rows[r] = current;
    }
    const double below = firstCovered >= 0 ? rows[firstCovered] : (X.empty() ? 0.0 : X[0]);
    const int uncovered = firstCovered >= 0 ? firstCovered : N + 1;
    for (int r = 0; r < uncovered; ++r)
        rows[r] = below;
    return rows;
}

CorridorRows corridorRows(const Scene& scene)
{
    return {boundaryRows(scene.XTL, scene.YTL, scene.N), boundaryRows(scene.XTR, scene.YTR, scene.N)};
}

void f1(Scene& scene)
{
    auto rows = corridorRows(scene);
    scene.GL = std::move(rows.left);
    scene.GR = std::move(rows.right);
}
