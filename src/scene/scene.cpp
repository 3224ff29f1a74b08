/*
 * Resizing keeps the rows already there, drops those past N and zero-fills new ones.
 */
#include "scene/scene.h"

void Scene::fitRows()
{
    const auto rows = static_cast<std::size_t>(N) + 1;
    PX.resize(rows, 0.0);
    GL.resize(rows, 0.0);
    GR.resize(rows, 0.0);
    if (hasMeasurements()) {
        WR.resize(rows, 0.0);
        WX.resize(rows, 0.0);
    }
}
