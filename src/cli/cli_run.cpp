#include "cli/cli_run.h"

#include "geometry/corridor.h"
#include "routes/route_command.h"
#include "routes/route_report.h"
#include "scene/scene_file.h"
#include "view/chart_painter.h"
#include "view/scene_view.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <QImage>
#include <QString>

#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kExitReportFailed = 1;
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
    "Prints one JSON object per command and line:\n"
    "  {\"command\", \"route\", \"radiation\", \"total\", \"cosines\", \"smoothness\"}\n"
    "(smoothness is null for inverse). Every number reads back as the same double.\n"
    "\n"
    "Exit codes: 0 done; 1 a report could not be written (the routes were printed);\n"
    "2 bad usage, a bad scene file, or a command the scene does not allow.";

nlohmann::ordered_json toJson(const RouteResult& r)
{
    nlohmann::ordered_json j;
    j["command"] = std::string(commandName(r.command));
    j["route"] = r.route;
    j["radiation"] = r.summary.radiation;
    j["total"] = r.summary.total;
    j["cosines"] = r.summary.cosines;
    j["smoothness"] = r.summary.smoothness ? nlohmann::ordered_json(*r.summary.smoothness) : nullptr;
    return j;
}

}  // namespace

int runCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app(kDescription, "trassomer-cli");
    std::optional<std::uint32_t> seed;
    std::string reportsDir;
    std::string pngFile;
    std::string scenePath;
    std::vector<std::string> commandNames;
    app.add_option("--seed", seed, "seed of the random generator, 0 … 4294967295 (default: the current time in seconds)");
    app.add_option("--reports", reportsDir,
                   "write the route reports into this folder, as the window does: \"Случайный маршрут.txt\" on "
                   "every random route, \"Плавный маршрут.txt\" on the first smooth route only")
        ->check(CLI::ExistingDirectory);
    app.add_option("--png", pngFile, "paint the chart after the last command (or the scene alone) into this PNG file");
    app.add_option("SCENE", scenePath, "the scene file")->required();
    app.add_option("COMMAND", commandNames, "random | inverse | least | smooth")
        ->check(CLI::IsMember({"random", "inverse", "least", "smooth"}));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "trassomer-cli: " << e.what() << "\n\n" << app.help();
        return kExitError;
    }

    Scene scene;
    try {
        scene = readSceneFile(scenePath, scenePath);
    } catch (const SceneFileError& e) {
        err << "trassomer-cli: " << e.what() << '\n';
        return kExitError;
    }

    std::vector<RouteCommand> commands;
    for (const std::string& name : commandNames) {
        const RouteCommand c = *commandFromName(name);
        if (!commandAvailable(scene, c)) {
            err << "trassomer-cli: «" << name << "» needs measured radiation, and «" << scenePath
                << "» has none (FF is not 1)\n";
            return kExitError;
        }
        commands.push_back(c);
    }

    Rng rng;
    rng.srand(seed ? *seed : static_cast<std::uint32_t>(std::time(nullptr)));
    f1(scene);
    passFirstSourceThroughFields(scene);

    int exitCode = 0;
    std::optional<RouteResult> last;
    for (const RouteCommand c : commands) {
        RouteResult result = runRouteCommand(scene, rng, c);
        out << toJson(result).dump() << '\n';
        if (!reportsDir.empty()) {
            const auto report = writeCommandReport(scene, result, reportsDir);
            if (report && !report->error.empty()) {
                err << "trassomer-cli: report " << report->file.string() << " not written: " << report->error << '\n';
                exitCode = kExitReportFailed;
            }
        }
        last = std::move(result);
    }

    if (!pngFile.empty()) {
        SceneView view = plot(scene);
        if (last)
            addRouteSeries(view, routeSeriesName(last->command), last->route, scene.P);
        const QImage image = renderChart(view.chart);
        if (!image.save(QString::fromStdString(pngFile), "PNG")) {
            err << "trassomer-cli: could not write " << pngFile << '\n';
            return kExitError;
        }
    }
    return exitCode;
}
