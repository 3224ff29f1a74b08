// Composing and painting the scene view: the work of one redraw.
#include "scene/scene_file.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <filesystem>
#include <random>

namespace {

Scene largeScene()
{
    return readSceneFile(std::filesystem::path(TRASSOMER_EXAMPLES) / "large.txt", "large.txt");
}

// A corridor of N = 100 rows with 20 sources of radius 5 … 15 spread over it.
Scene mediumScene()
{
    Scene s;
    s.N = 100;
    s.XTL = {0, 0};
    s.YTL = {0, 100};
    s.XTR = {100, 100};
    s.YTR = {0, 100};
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> pos(0, 100), radius(5, 15);
    for (int k = 0; k < 20; ++k) {
        s.XR.push_back(pos(gen));
        s.YR.push_back(pos(gen));
        s.RR.push_back(radius(gen));
    }
    return s;
}

// The medium corridor with a million sources of radius 0.1 … 3: the count limit.
Scene millionSources()
{
    Scene s = mediumScene();
    std::mt19937 gen(8);
    std::uniform_real_distribution<double> pos(0, 100), radius(0.1, 3);
    s.XR.clear();
    s.YR.clear();
    s.RR.clear();
    for (int k = 0; k < kMaxSources; ++k) {
        s.XR.push_back(pos(gen));
        s.YR.push_back(pos(gen));
        s.RR.push_back(radius(gen));
    }
    return s;
}

Scene sceneFor(int which)
{
    return which == 0 ? mediumScene() : which == 1 ? largeScene() : millionSources();
}
const char* labelFor(int which)
{
    return which == 0 ? "N=100 M=20" : which == 1 ? "large N=300 M=60" : "N=100 M=1000000";
}

void BM_Compose(benchmark::State& state)
{
    const Scene s = sceneFor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plot(s));
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Compose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Paint(benchmark::State& state)
{
    const SceneView v = plot(sceneFor(static_cast<int>(state.range(0))));
    QImage image(kDefaultChartSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        paintChart(image, v.chart);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Paint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One redraw as the window does it: compose, then paint at 837 × 603.
void BM_ComposeAndPaint(benchmark::State& state)
{
    const Scene s = sceneFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const SceneView v = plot(s);
        benchmark::DoNotOptimize(renderChart(v.chart).constBits());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ComposeAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// The most sources a scene may have: the chart holds three doubles a source and
// generates the circles' outlines as it paints them.
BENCHMARK(BM_ComposeAndPaint)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
