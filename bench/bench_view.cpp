// Composing and painting the scene view: the work of one redraw.
#include "geometry/corridor.h"
#include "scene/scene_file.h"
#include "scene/scene_writer.h"
#include "view/chart_export.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"
#include "view/view_transform.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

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

// A view of the window's chart at 1600 × 1150, as a redraw makes it: the scene
// composed, and painted for the range shown. 0: the whole view (the 200 × 200 heat
// map); 1: fitted to the corridor about the middle row (zoomed in, the heat map
// sampled at every pixel); 2: a tenth of the rows, all of x; 3: zoomed out to twice
// the whole view.
const char* viewLabel(int view)
{
    switch (view) {
    case 0: return "whole view";
    case 1: return "fitted to the corridor";
    case 2: return "a tenth of the rows";
    default: return "zoomed out twice";
    }
}

void BM_View(benchmark::State& state)
{
    Scene s = sceneFor(static_cast<int>(state.range(0)));
    f1(s);
    const int view = static_cast<int>(state.range(1));
    const QSize size(1600, 1150);
    const QRectF area = plotArea(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    Series field;  // as the window keeps its heat map's storage between pictures
    for (auto _ : state) {
        const SceneView v = plot(s);
        image.fill(Qt::white);
        const AxisRange whole = v.chart.axes;
        if (view == 0) {
            paintChart(image, v.chart, whole, ColourMap::Green);
        } else {
            const double midY = whole.yMin / 2 + whole.yMax / 2;
            AxisRange range = view == 1   ? corridorFit(s, midY, area.width(), area.height())
                              : view == 2 ? zoomAbout(whole, 0, midY, 1, 0.1)
                                          : zoomAbout(whole, whole.xMin / 2 + whole.xMax / 2, midY, 2, 2);
            double max = v.fieldMax;
            regionHeatMapInto(field, s, range, int(area.width()), int(area.height()), max);
            ChartLayers layers;
            layers.field = &field;
            layers.rowLeft = s.GL;
            layers.rowRight = s.GR;
            paintChart(image, v.chart, range, ColourMap::Green, layers);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(std::string(labelFor(static_cast<int>(state.range(0)))) + ", " + viewLabel(view));
}
BENCHMARK(BM_View)->ArgsProduct({{1, 3}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// The heat map of a view fitted to the corridor alone, sampled at 1588 × 1138 samples,
// into the storage of the last one. 0: the whole view's maximum comes in, as the
// window gives it; 1: none does (0), so the samples are made once for the region's
// own maximum and once more for the shades.
void BM_RegionField(benchmark::State& state)
{
    Scene s = sceneFor(static_cast<int>(state.range(0)));
    f1(s);
    const QRectF area = plotArea(QSize(1600, 1150));
    const SceneView v = plot(s);
    const AxisRange whole = v.chart.axes;
    const AxisRange range = corridorFit(s, whole.yMin / 2 + whole.yMax / 2, area.width(), area.height());
    Series field;
    for (auto _ : state) {
        double max = state.range(1) == 0 ? v.fieldMax : 0.0;
        regionHeatMapInto(field, s, range, int(area.width()), int(area.height()), max);
        benchmark::DoNotOptimize(field.shades.data());
    }
    state.SetLabel(std::string(labelFor(static_cast<int>(state.range(0)))) +
                   (state.range(1) == 0 ? ", the whole view's maximum" : ", no maximum given"));
}
BENCHMARK(BM_RegionField)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// How soon a picture hears a stop on the million-source scene: the composition with
// its heat map and the PNG's picture (0), the same as an SVG document (1), the scene
// as its file's text (2), each stopped at a few moments. cancel_ms is the longest wait
// from the stop to the work's end (zero where it ended first).
void BM_PictureCancel(benchmark::State& state)
{
    static Scene s = [] {
        Scene m = millionSources();
        f1(m);
        return m;
    }();
    const auto what = state.range(0);
    const auto work = [&](const StopToken& stop) {
        if (what == 2) {
            benchmark::DoNotOptimize(formatScene(s, stop).size());
            return;
        }
        const SceneView v = plot(s, {}, {}, stop);
        ScenePicture picture;
        picture.view = &v;
        picture.scene = &s;
        picture.axes = v.chart.axes;
        picture.stop = stop;
        if (what == 0)
            benchmark::DoNotOptimize(renderScenePicture(picture, kDefaultChartSize).bits());
        else
            benchmark::DoNotOptimize(svgOfScene(picture, kDefaultChartSize, QStringLiteral("bench")).size());
    };
    double worst = 0;
    for (auto _ : state)
        for (const int ms : {50, 200, 800, 2000}) {
            std::atomic<bool> flag{false};
            std::chrono::steady_clock::time_point ended;
            std::thread worker([&] {
                try {
                    work(StopToken(&flag));
                } catch (const Cancelled&) {
                }
                ended = std::chrono::steady_clock::now();
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            const auto stopped = std::chrono::steady_clock::now();
            flag = true;
            worker.join();
            const double latency = std::max(0.0, std::chrono::duration<double, std::milli>(ended - stopped).count());
            state.counters["at_" + std::to_string(ms)] = latency;
            worst = std::max(worst, latency);
        }
    state.counters["cancel_ms"] = worst;
    static const char* const names[] = {"PNG", "SVG", "scene file"};
    state.SetLabel(names[what]);
}
BENCHMARK(BM_PictureCancel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
