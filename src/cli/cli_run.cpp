#include "cli/cli_run.h"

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
#include "view/chart_overlay.h"
#include "view/chart_painter.h"
#include "view/png_file.h"
#include "view/scene_view.h"
#include "view/tradeoff_chart.h"
#include "view/view_transform.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <ctime>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitError = 2;
constexpr int kExitInterrupted = 130;  // as a shell reports a program stopped by Ctrl+C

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

const char* const kDescription =
    "Runs route commands on a scene file without the window.\n"
    "\n"
    "Loads SCENE as the window does, seeds one random generator with --seed and runs the\n"
    "COMMANDs in order on that one sequence, exactly as pressing the window's buttons one\n"
    "after another after a load:\n"
    "  random   a random route through the corridor\n"
    "  inverse  the route whose radiation matches the measurements (needs measurements)\n"
    "  least    the least radioactive route (needs measurements)\n"
    "  smooth   the smoothest route\n"
    "  tradeoff the least dose under each turn limit of --turn-limits (the optimal\n"
    "           method; changes nothing and draws no random numbers)\n"
    "With --method optimal, smooth, least and inverse use exact and provably good\n"
    "searches instead, which draw no random numbers; --max-turn then makes least the\n"
    "least radioactive route that never turns sharper than the limit.\n"
    "Prints one JSON object per command and line:\n"
    "  {\"command\", \"route\", \"radiation\", \"total\", \"cosines\", \"smoothness\",\n"
    "   \"method\", \"sharpest_turn_deg\", \"path_dose\", \"length\"}\n"
    "(total sums the radiation at the rows' points, path_dose integrates it along the\n"
    "drawn path, length is the path's; smoothness is null for inverse; an optimal\n"
    "smooth route adds \"proven_optimal\", a least route under a turn limit adds\n"
    "\"max_turn_deg\", \"lower_bound\", \"gap\", an optimal least or inverse route through\n"
    "rows where the corridor closes to one point lists them in \"pinch_rows\"). tradeoff\n"
    "prints one line per limit, ascending, with the smallest limit a route is known to\n"
    "keep added:\n"
    "  {\"command\", \"max_turn_deg\", \"total\", \"sharpest_turn_deg\", \"route\",\n"
    "   \"path_dose\", \"length\", \"smallest_feasible_deg\", \"lower_bound\", \"gap\"}\n"
    "(all but the limits and the bound are null where no route keeps the limit; no route\n"
    "keeping the limit has a total (sum of |Rad|) below lower_bound, null by the path measure;\n"
    "gap is (total - bound) / total).\n"
    "Every number reads back as the same double; a number that is not finite is\n"
    "written as the string \"inf\", \"-inf\" or \"nan\".\n"
    "Ctrl+C stops the work at once: the lines printed so far stay, no further file is\n"
    "written, and no file is left half written.\n"
    "\n"
    "Exit codes: 0 done; 1 a report, the PNG, the CSV or the saved scene could not be\n"
    "written, or was read-only and kept (the routes were printed); 2 bad usage, a bad\n"
    "scene file, a command the scene does not allow, or no route strictly inside the\n"
    "corridor for an optimal search, a row too narrow for --clearance, or no route\n"
    "found that keeps --max-turn; 130\n"
    "stopped by Ctrl+C.";

struct Options {
    std::optional<std::uint32_t> seed;
    SearchOptions search;  // --method, --max-turn, --clearance, --measure, --effort
    std::string reportsDir;
    std::string pngFile;
    bool pngAxes = false;
    std::string svgFile;
    std::optional<AxisRange> view;  // --view: the region the pictures show
    ColourMap colours = ColourMap::Green;
    std::string saveScene;
    std::string csvFile;
    std::string scenePath;
    std::vector<std::string> commands;
    bool progress = false;
    std::vector<double> turnLimits{std::begin(kDefaultTurnLimits), std::end(kDefaultTurnLimits)};
    std::string tradeoffCsv;
    std::string tradeoffPng;
};

constexpr std::string_view kTradeoffCommand = "tradeoff";

// The commands by name, in the order the help lists them.
std::vector<std::string> commandNames()
{
    std::vector<std::string> names;
    for (const RouteCommandInfo& info : kRouteCommands)
        names.emplace_back(info.name);
    names.emplace_back(kTradeoffCommand);
    return names;
}

// A turn limit: a decimal number of degrees, more than 0 and at most 180.
std::optional<double> parseLimit(const std::string& text)
{
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end || !isTurnLimit(v))
        return std::nullopt;
    return v;
}

// A number as the options take it, the whole text read.
std::optional<double> parseNumber(const std::string& text)
{
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return v;
}

// --seed and --method: where the random numbers start and how the commands search.
void addSearchOptions(CLI::App& app, Options& o)
{
    app.add_option("--seed", o.seed,
                   "seed of the random generator, 0 … 4294967295 (default: the current time in seconds)");
    std::map<std::string, SearchMethod> methods;
    for (const std::string_view name : kSearchMethodNames)
        methods.emplace(std::string(name), *methodFromName(name));
    app.add_option("--method", o.search.method,
                   "how smooth, least and inverse search: evolution (the default; reproducible from the seed) or "
                   "optimal (exact and provably good methods, no random draws)")
        ->transform(CLI::CheckedTransformer(methods, CLI::ignore_case));
}

// "XMIN,XMAX,ROWMIN,ROWMAX" as the chart range it names; nothing unless four finite
// numbers with XMIN < XMAX and ROWMIN < ROWMAX.
std::optional<AxisRange> parseViewRegion(const std::string& text)
{
    double v[4];
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        const std::size_t end = k < 3 ? text.find(',', at) : text.size();
        if (end == std::string::npos)
            return std::nullopt;
        const std::string part = text.substr(at, end - at);
        const char* first = part.data();
        const char* last = part.data() + part.size();
        while (first < last && *first == ' ')
            ++first;
        if (first < last && *first == '+')
            ++first;
        const auto [ptr, ec] = std::from_chars(first, last, v[k]);
        if (ec != std::errc() || ptr != last || !std::isfinite(v[k]))
            return std::nullopt;
        at = end + 1;
    }
    if (!(v[0] < v[1]) || !(v[2] < v[3]))
        return std::nullopt;
    return rowRegion(v[0], v[1], v[2], v[3]);
}

// What the route commands leave behind: the reports, the chart as PNG, the scene, the
// last route as CSV.
void addOutputOptions(CLI::App& app, Options& o)
{
    app.add_option("--reports", o.reportsDir,
                   "write the route reports into this folder, as the window does: \"Случайный маршрут.txt\" on "
                   "every random route, \"Плавный маршрут.txt\" on the first smooth route only")
        ->check(CLI::ExistingDirectory);
    app.add_option("--png", o.pngFile,
                   "paint the chart after the last command (or the scene alone) into this PNG file");
    app.add_flag("--png-axes", o.pngAxes,
                 "give the PNG the window's axes (x, and rows from 0 at the top) and its colour scale");
    app.add_option("--svg", o.svgFile,
                   "paint the chart after the last command (or the scene alone) into this SVG file, as vector "
                   "elements, with axes and colour scale");
    app.add_option_function<std::string>(
           "--view", [&o](const std::string& text) { o.view = parseViewRegion(text); },
           "draw only this region in --png and --svg: x from XMIN to XMAX, rows from ROWMIN at the top to ROWMAX, "
           "the heat map sampled for it at the picture's resolution (default: the whole view)")
        ->check([](const std::string& text) -> std::string {
            return parseViewRegion(text) ? std::string()
                                         : "a region is XMIN,XMAX,ROWMIN,ROWMAX, four numbers with XMIN < XMAX "
                                           "and ROWMIN < ROWMAX, not " +
                                               text;
        })
        ->type_name("XMIN,XMAX,ROWMIN,ROWMAX");
    const std::map<std::string, ColourMap> colourMaps{{"green", ColourMap::Green}, {"viridis", ColourMap::Viridis}};
    app.add_option("--colour-map", o.colours,
                   "the heat map's colours in the PNG: green (the default; full green is the field's maximum) or "
                   "viridis (perceptually even, from yellow at 0 to dark violet at the maximum)")
        ->transform(CLI::CheckedTransformer(colourMaps, CLI::ignore_case));
    app.add_option("--save-scene", o.saveScene,
                   "write the scene as loaded into this file, every number in a form that reads back the same");
    app.add_option("--csv", o.csvFile,
                   "write the last command's route into this CSV file: row, x, radiation, measured value (with "
                   "measurements), cosine, and the dose along the path and its length from row 0");
}

// The turn limit of least, the limits of the trade-off curve and the curve's files.
// limitsText holds the text of --turn-limits while the arguments are parsed.
void addTurnLimitOptions(CLI::App& app, Options& o, std::string& limitsText)
{
    const auto limitRange = CLI::Validator(
        [](const std::string& text) -> std::string {
            return parseLimit(text) ? std::string()
                                    : "a turn limit is a number of degrees more than 0 and at most 180, not " + text;
        },
        "DEG in (0, 180]");
    app.add_option_function<std::string>(
           "--measure",
           [&o](const std::string& text) { o.search.measure = text == "path" ? DoseMeasure::Path : DoseMeasure::Rows; },
           "what least (--method optimal) and tradeoff minimise: rows, the sum of the radiation at the rows' "
           "points (the default), or path, the dose along the drawn path")
        ->check([](const std::string& text) -> std::string {
            return text == "rows" || text == "path" ? std::string() : "a measure is rows or path, not " + text;
        })
        ->type_name("rows|path");
    app.add_option("--clearance", o.search.clearance,
                   "with --method optimal, smooth, least and tradeoff keep more than C from both walls on every "
                   "row (default 0: strictly inside); a row too narrow for it is refused")
        ->check([](const std::string& text) -> std::string {
            const auto v = parseNumber(text);
            return v && isClearance(*v) ? std::string() : "a clearance is a number 0 or more, not " + text;
        });
    app.add_option("--effort", o.search.effort,
                   "with --method optimal, --max-turn or tradeoff: a slower, more careful search with K "
                   "times the cells in its heading programmes, its polish and its lower bound (1 … 16, default 1)")
        ->check(CLI::Range(1, kMostSearchEffort));
    app.add_option("--max-turn", o.search.maxTurnDeg,
                   "least keeps every turn within this many degrees (more than 0, at most 180; needs --method "
                   "optimal); the tradeoff picture marks it")
        ->check(limitRange);
    // One argument, split here: a list option would take the scene and the commands too.
    app.add_option("--turn-limits", limitsText,
                   "the limits tradeoff takes, in degrees, separated by commas (default: "
                   "1,2,5,10,15,20,30,45,60,90,180)")
        ->check([&o](const std::string& text) -> std::string {
            std::vector<double> limits;
            std::stringstream list(text);
            for (std::string item; std::getline(list, item, ',');) {
                const auto v = parseLimit(item);
                if (!v)
                    return "a turn limit is a number of degrees more than 0 and at most 180, not «" + item + "»";
                limits.push_back(*v);
            }
            if (limits.empty() || text.back() == ',')
                return "a list of turn limits, such as 1,5,20";
            if (limits.size() > kMostTurnLimits)
                return TooManyTurnLimits(limits.size(), kMostTurnLimits).what();
            o.turnLimits = std::move(limits);
            return {};
        });
    app.add_option(
        "--tradeoff-csv", o.tradeoffCsv,
        "write the last tradeoff's curve into this CSV file: max_turn_deg, total, sharpest_turn_deg, lower_bound, gap");
    app.add_option("--tradeoff-png", o.tradeoffPng,
                   "paint the last tradeoff's curve, dose against turn limit, into this PNG file");
}

// An option given to a command that reads it only under the optimal method, when the
// method is another: an exit code, said on err, rather than an option left unread.
// The search effort only tunes the search and is never refused.
std::optional<int> refuseUnreadOptions(const Options& o, std::ostream& err)
{
    struct Unread {
        bool given;
        bool OptionUse::*use;
        const char* why;
    };
    const Unread options[] = {
        {o.search.maxTurnDeg.has_value(), &OptionUse::maxTurn,
         "--max-turn needs --method optimal: the evolutionary search takes no turn limit"},
        {o.search.measure == DoseMeasure::Path, &OptionUse::measure,
         "--measure path needs --method optimal: the evolutionary search sums the rows"},
        {o.search.clearance > 0, &OptionUse::clearance,
         "--clearance needs --method optimal: the evolutionary searches keep no clearance"},
    };
    for (const Unread& option : options) {
        if (!option.given)
            continue;
        for (const std::string& name : o.commands) {
            const auto command = commandFromName(name);
            if (command && optionUse(*command, SearchMethod::Optimal).*option.use &&
                !(optionUse(*command, o.search.method).*option.use)) {
                err << "trassomer-cli: " << option.why << '\n';
                return kExitError;
            }
        }
    }
    return std::nullopt;
}

// Parses the arguments; returns an exit code when there is nothing more to do.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string> names = commandNames();
    std::string namesList;
    for (const std::string& n : names)
        namesList += (namesList.empty() ? "" : " | ") + n;

    CLI::App app(kDescription, "trassomer-cli");
    addSearchOptions(app, o);
    addOutputOptions(app, o);
    std::string limitsText;
    addTurnLimitOptions(app, o, limitsText);
    app.add_flag("--progress", o.progress,
                 "show how far the load and each search are on stderr (the default when stderr is a terminal)");
    app.add_option("SCENE", o.scenePath, "the scene file")->required();
    app.add_option("COMMAND", o.commands, namesList)->check(CLI::IsMember(names));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "trassomer-cli: " << e.what() << "\n\n" << app.help();
        return kExitError;
    }
    return refuseUnreadOptions(o, err);
}

// A number as JSON: JSON has no infinity or NaN, and writing them as null would
// lose them, so they are the strings that read back as the same value.
nlohmann::ordered_json number(double v)
{
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    return v;
}

nlohmann::ordered_json numbers(const std::vector<double>& vs)
{
    auto j = nlohmann::ordered_json::array();
    for (const double v : vs)
        j.push_back(number(v));
    return j;
}

nlohmann::ordered_json toJson(const RouteResult& r)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(commandName(r.command));
    j["route"] = numbers(r.route);
    j["radiation"] = numbers(r.summary.radiation);
    j["total"] = number(r.summary.total);
    j["cosines"] = numbers(r.summary.cosines);
    j["smoothness"] = r.summary.smoothness ? number(*r.summary.smoothness) : nullptr;
    j["method"] = std::string(methodName(r.method));
    j["sharpest_turn_deg"] = number(r.summary.sharpestTurnDeg);
    j["path_dose"] = number(r.summary.pathDose);
    j["length"] = number(r.summary.length);
    if (r.provenOptimal)
        j["proven_optimal"] = *r.provenOptimal;
    if (r.maxTurnDeg)
        j["max_turn_deg"] = number(*r.maxTurnDeg);
    if (r.turnBound) {
        j["lower_bound"] = number(r.turnBound->lowerBound);
        j["gap"] = number(r.turnBound->gap);
    }
    if (!r.pinchRows.empty())
        j["pinch_rows"] = r.pinchRows;
    if (r.measure == DoseMeasure::Path)
        j["measure"] = "path";
    return j;
}

nlohmann::ordered_json toJson(const TradeoffPoint& p, const TradeoffCurve& curve)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(kTradeoffCommand);
    j["max_turn_deg"] = number(p.maxTurnDeg);
    j["total"] = p.found ? number(p.found->total) : nullptr;
    j["sharpest_turn_deg"] = p.found ? number(p.found->sharpestTurnDeg) : nullptr;
    j["route"] = p.found ? numbers(p.found->route) : nullptr;
    j["path_dose"] = p.found ? number(p.found->pathDose) : nullptr;
    j["length"] = p.found ? number(p.found->length) : nullptr;
    j["smallest_feasible_deg"] = number(curve.smallestFeasibleDeg);
    j["lower_bound"] = std::isnan(p.lowerBound) ? nlohmann::ordered_json(nullptr) : number(p.lowerBound);
    j["gap"] = p.found && !std::isnan(p.lowerBound) ? number(boundGap(p.found->total, p.lowerBound)) : nullptr;
    if (curve.measure == DoseMeasure::Path)
        j["measure"] = "path";
    return j;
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
    SceneView view = plot(session.scene());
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
    if (const auto code = parseOptions(argc, argv, o, out, err))
        return *code;
    const InterruptGuard guard;
    try {
        return runCommands(o, out, err);
    } catch (const Cancelled&) {
        out << std::flush;
        err << "trassomer-cli: interrupted; no further file was written\n";
        return kExitInterrupted;
    }
}

namespace {

// Whether a file was written (error empty); why not goes to err.
bool written(const std::string& file, const std::string& error, std::ostream& err)
{
    if (error.empty())
        return true;
    err << "trassomer-cli: could not write " << visibleText(file) << ": " << error << '\n';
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
        err << "trassomer-cli: " << e.what() << '\n';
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
    }
    progress.finish();
    return result;
}

// The report the route calls for, if any; a failure is said on err. Returns whether
// nothing failed.
bool reportWritten(Session& session, const RouteResult& result, std::ostream& err)
{
    const auto report = session.writeReport(result);
    if (report && !report->error.empty()) {
        err << "trassomer-cli: report " << visibleText(report->file.string()) << " not written: " << report->error
            << '\n';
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
    if (!o.saveScene.empty() && !writeOutput(o.saveScene, formatScene(session.scene()), err))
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
