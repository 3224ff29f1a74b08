// Composing and painting the scene view: the work of one redraw.
#include "scene/scene_file.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <filesystem>
#include <random>
#include <string>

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

// The row limit: a corridor 100 wide over rows 0 … 100 000, 1000 sources of radius
// 0.5 … 30 spread along it.
Scene longScene()
{
    Scene s;
    s.N = kMaxRowIndex;
    s.XTL = {0, 0};
    s.YTL = {0, double(kMaxRowIndex)};
    s.XTR = {100, 100};
    s.YTR = {0, double(kMaxRowIndex)};
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> x(0, 100), y(0, kMaxRowIndex), radius(0.5, 30);
    for (int k = 0; k < 1000; ++k) {
        s.XR.push_back(x(gen));
        s.YR.push_back(y(gen));
        s.RR.push_back(radius(gen));
    }
    return s;
}

Scene sceneFor(int which)
{
    switch (which) {
    case 0: return mediumScene();
    case 1: return largeScene();
    case 2: return millionSources();
    default: return longScene();
    }
}
const char* labelFor(int which)
{
    switch (which) {
    case 0: return "N=100 M=20";
    case 1: return "large N=300 M=60";
    case 2: return "N=100 M=1000000";
    default: return "N=100000 M=1000";
    }
}

void BM_Compose(benchmark::State& state)
{
    const Scene s = sceneFor(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plot(s));
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Compose)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The heat map's samples alone: each sums only the sources that reach it.
void BM_SampleField(benchmark::State& state)
{
    const Scene s = sceneFor(static_cast<int>(state.range(0)));
    const ViewExtents e = Dmima(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(sampleField(s, e).F.data());
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SampleField)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleField)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// Painting alone, at the design size and at a chart that fills a large screen.
void BM_Paint(benchmark::State& state)
{
    const SceneView v = plot(sceneFor(static_cast<int>(state.range(0))));
    const QSize size = state.range(1) == 0 ? kDefaultChartSize : QSize(1600, 1150);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        paintChart(image, v.chart);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(labelFor(static_cast<int>(state.range(0)))) + (state.range(1) ? " 1600x1150" : ""));
}
BENCHMARK(BM_Paint)->ArgsProduct({{0, 1, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ComposeAndPaint)
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
// The most sources a scene may have: the chart holds three doubles a source and
// generates the circles' outlines as it paints them.
BENCHMARK(BM_ComposeAndPaint)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
