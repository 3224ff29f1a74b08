#include "cli/cli_run.h"

#include "cli/cli_json.h"
#include "cli/cli_options.h"

#include "common/errors.h"
#include "routes/route_command.h"
#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "scene/scene_writer.h"
#include "search/search_method.h"
#include "session/session.h"
#include "session/tradeoff_display.h"
#include "text/visible_text.h"
#include "view/chart_export.h"
#include "view/chart_painter.h"
#include "view/png_file.h"
#include "view/scene_view.h"
#include "view/tradeoff_chart.h"
#include "view/view_transform.h"
#include "words/file_words.h"
#include "words/scene_words.h"

#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <ctime>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Raised by Ctrl+C; every search's stop token reads it. Lock-free, so the signal
// handler may set it.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int)
{
    g_interrupted.store(true, std::memory_order_relaxed);
}

// Ctrl+C (or a polite kill) while runCli runs only raises a flag: the work stops where
// it next asks its stop token, and no file is left half written.
class InterruptGuard {
public:
    InterruptGuard()
    {
        g_interrupted.store(false);
        m_int = std::signal(SIGINT, onInterrupt);
        m_term = std::signal(SIGTERM, onInterrupt);
    }
    ~InterruptGuard()
    {
        std::signal(SIGINT, m_int);
        std::signal(SIGTERM, m_term);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*m_int)(int);
    void (*m_term)(int);
};

void stopIfInterrupted()
{
    StopToken(&g_interrupted).throwIfStopped();
}

// The commands by name, or an exit code when one is unknown or the scene does not allow it.
// A command of the run: a route command, or the trade-off curve (none).
using Step = std::optional<RouteCommand>;

std::optional<int> resolveCommands(const Session& session, const Options& o, std::vector<Step>& commands,
                                   std::ostream& err)
{
    for (const std::string& name : o.commands) {
        if (name == kTradeoffCommand) {
            commands.push_back(std::nullopt);
            continue;
        }
        const auto c = commandFromName(name);
        if (!c) {
            err << "trassomer-cli: unknown command «" << name << "»\n";
            return kExitError;
        }
        if (!session.commandAvailable(*c)) {
            err << "trassomer-cli: «" << name << "» needs measured radiation, and «" << visibleText(o.scenePath)
                << "» has none (FF is not 1)\n";
            return kExitError;
        }
        commands.push_back(*c);
    }
    return std::nullopt;
}

// Text on a picture needs the fonts, which Qt finds only with an application object:
// one without any display is made the first time, unless the program has one.
void ensureFonts()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 3;
    static char name[] = "trassomer-cli", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication app(argc, argv);
}

// The scene's composition with the last route on it.
SceneView sceneView(const Session& session, const std::optional<RouteResult>& last)
{
    SceneView view = plot(session.scene(), {}, {}, StopToken(&g_interrupted));
    if (last)
        addRouteSeries(view, routeSeriesName(last->command), last->route, Scene::P);
    return view;
}

// The chart of the scene and the last route over --view's region when given, with the
// axes and the colour scale when asked. Without --png-axes, --view and --colour-map it
// is the scene's own picture, as it always was.
ScenePicture scenePicture(const SceneView& view, const Session& session, const Options& o, bool axes)
{
    ScenePicture p;
    p.view = &view;
    p.scene = &session.scene();
    p.axes = o.view.value_or(view.chart.axes);
    p.region = o.view.has_value();
    p.colours = o.colours;
    p.axesAndScale = axes;
    p.stop = StopToken(&g_interrupted);
    if (o.view || axes) {
        ensureFonts();
        p.font = QGuiApplication::font();
    }
    return p;
}

QImage sceneImage(const Session& session, const std::optional<RouteResult>& last, const Options& o)
{
    const SceneView view = sceneView(session, last);
    // A PNG records the resolution its image was made with: Qt's default before the fonts'
    // application object exists, its screen's after. The whole view's picture was always
    // made before it and a region's after: each keeps the bytes it had.
    QImage image;
    if (!o.view)
        image = QImage(kDefaultChartSize, QImage::Format_ARGB32_Premultiplied);
    const ScenePicture picture = scenePicture(view, session, o, o.pngAxes);
    if (o.view)
        image = QImage(kDefaultChartSize, QImage::Format_ARGB32_Premultiplied);
    paintScenePicture(image, picture);
    return image;
}

// Shows how far a stage is, on stderr: the percentage when it changes.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool shown) : m_err(err), m_shown(shown) {}
    ~ProgressLine() { finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    Progress stage(const std::string& label)
    {
        finish();
        m_label = label;
        m_percent = -1;
        return Progress(
            [this](int done, int total) {
                if (!m_shown)
                    return;
                const int percent = total > 0 ? static_cast<int>(100LL * done / total) : 100;
                if (percent != m_percent) {
                    m_percent = percent;
                    m_err << '\r' << m_label << ' ' << percent << '%' << std::flush;
                }
            },
            {}, StopToken(&g_interrupted));
    }
    void finish()
    {
        if (m_shown && m_percent >= 0)
            m_err << '\n' << std::flush;
        m_percent = -1;
    }

private:
    std::ostream& m_err;
    bool m_shown;
    std::string m_label;
    int m_percent = -1;
};

bool stderrIsTerminal()
{
#ifdef _WIN32
    return false;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

int runCommands(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options o;
    if (const auto code = parseCliOptions(argc, argv, o, out, err))
        return *code;
    const InterruptGuard guard;
    try {
        return runCommands(o, out, err);
    } catch (const Cancelled&) {
        out << std::flush;
        err << "trassomer-cli: interrupted; no further file was written\n";
        return kExitInterrupted;
    } catch (const std::bad_alloc&) {
        out << std::flush;
        err << "trassomer-cli: out of memory; no further file was written\n";
        return 1;
    }
}

namespace {

// Why a file was not written, as the command line says it.
std::string writeFaultWords(const WriteFault& fault)
{
    return fault.code == WriteFault::Code::NotEncoded ? "the PNG could not be encoded" : writeFaultText(fault);
}

// Whether a file was written (no fault); why not goes to err.
bool written(const std::string& file, const WriteFault& fault, std::ostream& err)
{
    if (!fault)
        return true;
    err << "trassomer-cli: could not write " << visibleText(file) << ": " << writeFaultWords(fault) << '\n';
    return false;
}

// A file written whole or not at all; a read-only one is kept. Returns whether written.
bool writeOutput(const std::string& file, std::string_view bytes, std::ostream& err)
{
    stopIfInterrupted();
    return written(file, writeFileReplacing(file, bytes), err);
}

// The same for a picture, as PNG: an interruption while it is encoded writes nothing.
bool writePngOutput(const std::string& file, const QImage& image, std::ostream& err)
{
    return written(file, writePng(image, file, [](int, int) { stopIfInterrupted(); }), err);
}

// Loads the scene of the arguments, seeded by --seed; says on err why a file cannot be
// used. Returns whether it was loaded.
bool loadScene(Session& session, const Options& o, ProgressLine& progress, std::ostream& err)
{
    try {
        session.load(o.scenePath, o.scenePath, o.seed ? *o.seed : static_cast<std::uint32_t>(std::time(nullptr)),
                     progress.stage("loading"));
    } catch (const SceneFileError& e) {
        progress.finish();
        err << "trassomer-cli: " << sceneFileErrorText(e) << '\n';
        return false;
    }
    progress.finish();
    return true;
}

// The trade-off curve under --turn-limits (and --max-turn); nothing, said on err, when
// the corridor holds no route.
std::optional<TradeoffCurve> findCurve(const Session& session, const Options& o, ProgressLine& progress,
                                       std::ostream& err)
{
    std::optional<TradeoffCurve> curve;
    try {
        // The limit the picture marks is a point of the curve.
        curve = session.tradeoff(limitsWith(o.turnLimits, o.search.maxTurnDeg),
                                 progress.stage(std::string(kTradeoffCommand)));
    } catch (const ClosedRow& e) {
        progress.finish();
        err << "trassomer-cli: «" << kTradeoffCommand << "»: " << e.what() << '\n';
        return std::nullopt;
    } catch (const MemoryBudgetExceeded& e) {
        progress.finish();
        err << "trassomer-cli: «" << kTradeoffCommand << "»: " << e.what() << " (--turn-limits)\n";
        return std::nullopt;
    }
    progress.finish();
    return curve;
}

// Runs a route command; nothing, said on err, when no route can be found.
std::optional<RouteResult> findRoute(Session& session, RouteCommand c, ProgressLine& progress, std::ostream& err)
{
    std::optional<RouteResult> result;
    try {
        result = session.run(c, progress.stage(std::string(commandName(c))));
    } catch (const ClosedRow& e) {
        progress.finish();
        err << "trassomer-cli: «" << commandName(c) << "»: " << e.what() << '\n';
        return std::nullopt;
    } catch (const TurnLimitUnreachable& e) {
        progress.finish();
        err << "trassomer-cli: «" << commandName(c) << "»: " << e.what() << "; a limit from there on finds a route\n";
        return std::nullopt;
    } catch (const ResultNotFinite& e) {
        progress.finish();
        err << "trassomer-cli: «" << commandName(c) << "»: " << e.what() << '\n';
        return std::nullopt;
    } catch (const RouteNotSound& e) {
        progress.finish();
        err << "trassomer-cli: «" << commandName(c) << "»: " << e.what()
            << " (a fault of the search: please report it)\n";
        return std::nullopt;
    }
    progress.finish();
    return result;
}

// The report the route calls for, if any; a failure is said on err. Returns whether
// nothing failed.
bool reportWritten(Session& session, const RouteResult& result, std::ostream& err)
{
    const auto report = session.writeReport(result);
    if (report && report->error) {
        err << "trassomer-cli: report " << visibleText(report->file.string())
            << " not written: " << writeFaultWords(report->error) << '\n';
        return false;
    }
    return true;
}

// The files asked for after the last command, each tried even when one before failed.
// Returns whether all were written.
bool writeLastFiles(const Session& session, const std::optional<RouteResult>& last,
                    const std::optional<TradeoffCurve>& lastCurve, const Options& o, std::ostream& err)
{
    bool all = true;
    if (!o.pngFile.empty() && !writePngOutput(o.pngFile, sceneImage(session, last, o), err))
        all = false;
    if (!o.svgFile.empty()) {
        const SceneView view = sceneView(session, last);
        const QByteArray svg =
            svgOfScene(scenePicture(view, session, o, true), kDefaultChartSize, QStringLiteral("Трассомер"));
        if (!writeOutput(o.svgFile, std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())), err))
            all = false;
    }
    if (!o.csvFile.empty() && last && !writeOutput(o.csvFile, formatRouteCsv(session.scene(), *last), err))
        all = false;
    if (!o.tradeoffCsv.empty() && lastCurve && !writeOutput(o.tradeoffCsv, formatTradeoffCsv(*lastCurve), err))
        all = false;
    if (!o.tradeoffPng.empty() && lastCurve) {
        ensureFonts();
        if (!writePngOutput(o.tradeoffPng, renderTradeoff(tradeoffChartPoints(*lastCurve), o.search.maxTurnDeg), err))
            all = false;
    }
    return all;
}

int runCommands(const Options& o, std::ostream& out, std::ostream& err)
{
    ProgressLine progress(err, o.progress || stderrIsTerminal());
    Session session;
    if (!loadScene(session, o, progress, err))
        return kExitError;
    std::vector<Step> commands;
    if (const auto code = resolveCommands(session, o, commands, err))
        return *code;
    session.setSearchOptions(o.search);
    int exitCode = 0;
    if (!o.saveScene.empty() && !writeOutput(o.saveScene, formatScene(session.scene(), StopToken(&g_interrupted)), err))
        exitCode = kExitWriteFailed;
    session.setReportFolder(o.reportsDir);

    std::optional<RouteResult> last;
    std::optional<TradeoffCurve> lastCurve;
    for (const Step step : commands) {
        stopIfInterrupted();
        if (!step) {
            lastCurve = findCurve(session, o, progress, err);
            if (!lastCurve)
                return kExitError;
            for (const TradeoffPoint& p : lastCurve->points)
                out << toJson(p, *lastCurve).dump() << '\n';
            out << std::flush;
            continue;
        }
        std::optional<RouteResult> result = findRoute(session, *step, progress, err);
        if (!result)
            return kExitError;
        out << toJson(*result).dump() << '\n' << std::flush;
        stopIfInterrupted();
        if (!o.reportsDir.empty() && !reportWritten(session, *result, err))
            exitCode = kExitWriteFailed;
        last = std::move(result);
    }
    if (!writeLastFiles(session, last, lastCurve, o, err))
        exitCode = kExitWriteFailed;
    return exitCode;
}

}  // namespace
