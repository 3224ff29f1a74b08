#include "cli/cli_run.h"

#include "routes/route_command.h"
#include "routes/route_csv.h"
#include "routes/route_report.h"
#include "routes/row_positions.h"
#include "routes/search_method.h"
#include "scene/scene_file.h"
#include "scene/scene_writer.h"
#include "session/session.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <QImage>
#include <QString>

#include <ctime>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitError = 2;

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
    "With --method optimal, smooth, least and inverse use exact and provably good\n"
    "searches instead, which draw no random numbers.\n"
    "Prints one JSON object per command and line:\n"
    "  {\"command\", \"route\", \"radiation\", \"total\", \"cosines\", \"smoothness\",\n"
    "   \"method\", \"sharpest_turn_deg\"}\n"
    "(smoothness is null for inverse; an optimal smooth route adds \"proven_optimal\").\n"
    "Every number reads back as the same double.\n"
    "\n"
    "Exit codes: 0 done; 1 a report, the PNG, the CSV or the saved scene could not be\n"
    "written (the routes were printed); 2 bad usage, a bad scene file, a command the\n"
    "scene does not allow, or no route strictly inside the corridor for an optimal search.";

struct Options {
    std::optional<std::uint32_t> seed;
    SearchMethod method = SearchMethod::Evolution;
    std::string reportsDir;
    std::string pngFile;
    std::string saveScene;
    std::string csvFile;
    std::string scenePath;
    std::vector<std::string> commands;
};

// Parses the arguments; returns an exit code when there is nothing more to do.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out,
                                std::ostream& err)
{
    std::vector<std::string> names;
    for (const RouteCommandInfo& info : kRouteCommands)
        names.emplace_back(info.name);
    std::string namesList;
    for (const std::string& n : names)
        namesList += (namesList.empty() ? "" : " | ") + n;

    CLI::App app(kDescription, "trassomer-cli");
    app.add_option("--seed", o.seed,
                   "seed of the random generator, 0 … 4294967295 (default: the current time in seconds)");
    std::map<std::string, SearchMethod> methods;
    for (const std::string_view name : kSearchMethodNames)
        methods.emplace(std::string(name), *methodFromName(name));
    app.add_option("--method", o.method,
                   "how smooth, least and inverse search: evolution (the default; reproducible from the seed) or "
                   "optimal (exact and provably good methods, no random draws)")
        ->transform(CLI::CheckedTransformer(methods, CLI::ignore_case));
    app.add_option("--reports", o.reportsDir,
                   "write the route reports into this folder, as the window does: \"Случайный маршрут.txt\" on "
                   "every random route, \"Плавный маршрут.txt\" on the first smooth route only")
        ->check(CLI::ExistingDirectory);
    app.add_option("--png", o.pngFile, "paint the chart after the last command (or the scene alone) into this PNG file");
    app.add_option("--save-scene", o.saveScene,
                   "write the scene as loaded into this file, every number in a form that reads back the same");
    app.add_option("--csv", o.csvFile,
                   "write the last command's route into this CSV file: row, x, radiation, measured value (with "
                   "measurements), cosine");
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
    return std::nullopt;
}

nlohmann::ordered_json toJson(const RouteResult& r)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(commandName(r.command));
    j["route"] = r.route;
    j["radiation"] = r.summary.radiation;
    j["total"] = r.summary.total;
    j["cosines"] = r.summary.cosines;
    j["smoothness"] = r.summary.smoothness ? nlohmann::ordered_json(*r.summary.smoothness) : nullptr;
    j["method"] = std::string(methodName(r.method));
    j["sharpest_turn_deg"] = r.summary.sharpestTurnDeg;
    if (r.provenOptimal)
        j["proven_optimal"] = *r.provenOptimal;
    return j;
}

// The commands by name, or an exit code when one is unknown or the scene does not allow it.
std::optional<int> resolveCommands(const Session& session, const Options& o, std::vector<RouteCommand>& commands,
                                   std::ostream& err)
{
    for (const std::string& name : o.commands) {
        const auto c = commandFromName(name);
        if (!c) {
            err << "trassomer-cli: unknown command «" << name << "»\n";
            return kExitError;
        }
        if (!session.commandAvailable(*c)) {
            err << "trassomer-cli: «" << name << "» needs measured radiation, and «" << o.scenePath
                << "» has none (FF is not 1)\n";
            return kExitError;
        }
        commands.push_back(*c);
    }
    return std::nullopt;
}

bool paintPng(const Session& session, const std::optional<RouteResult>& last, const std::string& file)
{
    SceneView view = plot(session.scene());
    if (last)
        addRouteSeries(view, routeSeriesName(last->command), last->route, Scene::P);
    return renderChart(view.chart).save(QString::fromStdString(file), "PNG");
}

}  // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options o;
    if (const auto code = parseOptions(argc, argv, o, out, err))
        return *code;

    Session session;
    try {
        session.load(o.scenePath, o.scenePath, o.seed ? *o.seed : static_cast<std::uint32_t>(std::time(nullptr)));
    } catch (const SceneFileError& e) {
        err << "trassomer-cli: " << e.what() << '\n';
        return kExitError;
    }
    std::vector<RouteCommand> commands;
    if (const auto code = resolveCommands(session, o, commands, err))
        return *code;
    int exitCode = 0;
    if (!o.saveScene.empty()) {
        const std::string error = writeFileReplacing(o.saveScene, formatScene(session.scene()));
        if (!error.empty()) {
            err << "trassomer-cli: could not write " << o.saveScene << ": " << error << '\n';
            exitCode = kExitWriteFailed;
        }
    }
    session.setReportFolder(o.reportsDir);

    std::optional<RouteResult> last;
    for (const RouteCommand c : commands) {
        RouteResult result;
        try {
            result = session.run(c, o.method);
        } catch (const ClosedRow& e) {
            err << "trassomer-cli: «" << commandName(c) << "»: " << e.what() << '\n';
            return kExitError;
        }
        out << toJson(result).dump() << '\n';
        if (!o.reportsDir.empty()) {
            const auto report = session.writeReport(result);
            if (report && !report->error.empty()) {
                err << "trassomer-cli: report " << report->file.string() << " not written: " << report->error << '\n';
                exitCode = kExitWriteFailed;
            }
        }
        last = std::move(result);
    }

    if (!o.pngFile.empty() && !paintPng(session, last, o.pngFile)) {
        err << "trassomer-cli: could not write " << o.pngFile << '\n';
        exitCode = kExitWriteFailed;
    }
    if (!o.csvFile.empty() && last) {
        const std::string error = writeFileReplacing(o.csvFile, formatRouteCsv(session.scene(), *last));
        if (!error.empty()) {
            err << "trassomer-cli: could not write " << o.csvFile << ": " << error << '\n';
            exitCode = kExitWriteFailed;
        }
    }
    return exitCode;
}
