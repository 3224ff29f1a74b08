// Loading the largest scenes: the session's load (what trassomer-cli does) against
// the window's (the load, the editor's lists and fields, the picture composed and
// painted once), on a file of a million sources.
#include "scene/scene_writer.h"
#include "session/session.h"
#include "view/chart_widget.h"
#include "view/view_transform.h"
#include "window/form1.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A corridor of 1000 rows, 100 wide, with the most sources a scene may have
// (radius 0.1 … 3), as a file of about 20 MB.
const std::filesystem::path& millionSourceFile()
{
    static QTemporaryDir dir;
    static const std::filesystem::path path = [] {
        Scene s;
        s.N = 1000;
        s.XTL = {0, 0};
        s.YTL = {0, 1000};
        s.XTR = {100, 100};
        s.YTR = {0, 1000};
        std::mt19937 gen(24);
        std::uniform_real_distribution<double> x(0, 100), y(0, 1000), radius(0.1, 3);
        for (int k = 0; k < kMaxSources; ++k) {
            s.XR.push_back(x(gen));
            s.YR.push_back(y(gen));
            s.RR.push_back(radius(gen));
        }
        const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "million.txt";
        std::ofstream(file, std::ios::binary) << formatScene(s);
        return file;
    }();
    return path;
}

void BM_LoadSession(benchmark::State& state)
{
    const auto& file = millionSourceFile();
    for (auto _ : state) {
        Session session;
        session.load(file, "million.txt", 1);
        benchmark::DoNotOptimize(session.scene().M());
    }
    state.SetLabel("N=1000 M=1000000");
}
BENCHMARK(BM_LoadSession)->Unit(benchmark::kMillisecond)->Iterations(3);

// The open alone: what the user waits for before the window answers again.
void BM_OpenWindow(benchmark::State& state)
{
    const auto& file = millionSourceFile();
    for (auto _ : state) {
        Form1 form;
        form.setWarner([](const QString&, const QString&) {});
        if (!form.openFile(QString::fromStdString(file.string())))
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(form.view().chart.series().size());
    }
    state.SetLabel("N=1000 M=1000000");
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadWindow(benchmark::State& state)
{
    const auto& file = millionSourceFile();
    for (auto _ : state) {
        Form1 form;
        form.setWarner([](const QString&, const QString&) {});
        form.resize(1366, 768);
        form.show();
        QElapsedTimer timer;
        timer.start();
        if (!form.openFile(QString::fromStdString(file.string())))
            state.SkipWithError("not loaded");
        state.counters["open_ms"] = static_cast<double>(timer.elapsed());
        // The first picture as the window shows it (without the sources' circles,
        // which are painted aside), and the time until the whole one is there.
        QImage image(form.chart()->size(), QImage::Format_ARGB32_Premultiplied);
        form.chart()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        state.counters["first_picture_ms"] = static_cast<double>(timer.elapsed());
        state.counters["renders"] = form.chart()->renderCount();
        while (!form.chart()->pictureComplete())
            QTest::qWait(20);
        state.counters["whole_picture_ms"] = static_cast<double>(timer.elapsed());
    }
    state.SetLabel("N=1000 M=1000000, with the first picture");
}
BENCHMARK(BM_LoadWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

// A step of dragging a source on examples/large.txt with the chart at about
// 1600 × 1150: the move through the fields, the scene composed, and the chart
// painted anew (the heat map of the region shown when zoomed). 0: the whole view;
// 1: fitted to the corridor.
void BM_DragStep(benchmark::State& state)
{
    Form1 form;
    form.setWarner([](const QString&, const QString&) {});
    form.resize(2200, 1200);
    form.show();
    if (!form.openFile(QStringLiteral(TRASSOMER_EXAMPLES "/large.txt")))
        state.SkipWithError("not loaded");
    ChartWidget* chart = form.chart();
    chart->resize(1600, 1150);
    if (state.range(0) == 1)
        chart->fitCorridor();
    // The source nearest the middle of what is shown.
    const AxisRange a = chart->shownAxes();
    const Scene& s = form.scene();
    int source = 0;
    double best = 1e300;
    for (int k = 0; k < s.M(); ++k) {
        const double d = std::hypot(s.XR[k] - (a.xMin + a.xMax) / 2, -s.YR[k] - (a.yMin + a.yMax) / 2);
        if (d < best) {
            best = d;
            source = k;
        }
    }
    const QPoint from = chart->positionOf(s.XR[source], -s.YR[source]).toPoint();
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    int step = 0;
    const int rendersBefore = chart->renderCount();
    for (auto _ : state) {
        ++step;
        QTest::mouseMove(chart, from + QPoint(step % 20, step % 7));
        chart->repaint();
    }
    // The chart's picture is made once a step.
    state.counters["renders_per_step"] = double(chart->renderCount() - rendersBefore) / std::max(step, 1);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, from);
    state.counters["chart_w"] = chart->width();
    state.counters["chart_h"] = chart->height();
    state.SetLabel(state.range(0) == 1 ? "large N=300 M=60, fitted to the corridor" : "large N=300 M=60, whole view");
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
