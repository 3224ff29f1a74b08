// path_peer SCENE [--max-turn D] [--fine K] [--bins B] [--k K] [--routes PREFIX]
//
// The least path-dose route of a scene by the plain peer search (path_peer.h) and by
// the project's own leastPathDose, on the same scene and limit, one line each, then
// how far apart they are: (project − peer) / |peer| of the path dose. A route that is
// not strictly inside or turns above the limit is marked so.
#include "path_peer.h"

#include "geometry/corridor.h"
#include "geometry/measures.h"
#include "geometry/path_dose.h"
#include "optimal/path_least.h"
#include "scene/scene_file.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Found {
    std::vector<double> route;
    double seconds = 0;
    std::string failure;
};

template <class Search>
Found timed(Search search)
{
    Found found;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        found.route = search();
    } catch (const std::exception& e) {
        found.failure = e.what();
    }
    found.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return found;
}

// The first row not strictly inside the corridor, or -1.
int rowOutside(const Scene& scene, const std::vector<double>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] > scene.GL[i] && x[i] < scene.GR[i]))
            return static_cast<int>(i);
    return -1;
}

double printLine(const char* who, const Scene& scene, const Found& found, std::optional<double> limit)
{
    if (!found.failure.empty() || found.route.size() != static_cast<std::size_t>(scene.N) + 1) {
        std::printf("%-8s failed: %s  seconds=%.3f\n", who,
                    found.failure.empty() ? "wrong route size" : found.failure.c_str(), found.seconds);
        return std::nan("");
    }
    const PathMeasure m = pathMeasure(scene, found.route);
    const double turn = sharpestTurnDeg(found.route);
    const int outside = rowOutside(scene, found.route);
    std::printf("%-8s path_dose=%.12g length=%.12g sharpest_turn_deg=%.9g seconds=%.3f", who, m.dose, m.length, turn,
                found.seconds);
    if (outside >= 0)
        std::printf("  NOT INSIDE at row %d (x=%.17g, walls %.17g %.17g)", outside, found.route[outside],
                    scene.GL[outside], scene.GR[outside]);
    if (limit && !(turn <= *limit))
        std::printf("  ABOVE LIMIT %.9g", *limit);
    std::printf("\n");
    return m.dose;
}

void writeRoute(const std::string& path, const std::vector<double>& x)
{
    std::ofstream out(path);
    out.precision(17);
    for (const double v : x)
        out << v << '\n';
}

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: path_peer SCENE [--max-turn D] [--fine K] [--bins B] [--k K] [--routes PREFIX]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        usage();
    std::optional<double> limit;
    PeerOptions options;
    std::string routes;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        if (a + 1 >= argc)
            usage();
        const char* value = argv[++a];
        if (arg == "--max-turn")
            limit = std::atof(value);
        else if (arg == "--fine")
            options.fineSteps = std::atoi(value);
        else if (arg == "--bins")
            options.bins = std::atoi(value);
        else if (arg == "--k")
            options.headingSteps = std::atoi(value);
        else if (arg == "--routes")
            routes = value;
        else
            usage();
    }
    Scene scene;
    try {
        scene = readSceneFile(argv[1], std::filesystem::path(argv[1]).filename().string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    f1(scene);

    const Found peer = timed([&] {
        std::vector<double> free = peerLeastPathDose(scene, options.fineSteps);
        if (!limit)
            return free;
        // The route without a limit competes under it when its turns keep it.
        return peerLeastPathDoseUnderLimit(scene, *limit, options, &free);
    });
    const Found project = timed([&] { return leastPathDose(scene, limit); });

    std::printf("scene=%s rows=%d sources=%d limit=%s\n", argv[1], scene.N, scene.M(),
                limit ? std::to_string(*limit).c_str() : "none");
    const double peerDose = printLine("peer", scene, peer, limit);
    const double projectDose = printLine("project", scene, project, limit);
    const double scale = std::fabs(peerDose) > 0 ? std::fabs(peerDose) : 1.0;
    std::printf("relative_difference=%.6e (project - peer, over |peer| or 1 when the peer's dose is 0)\n",
                (projectDose - peerDose) / scale);
    // The routes, one x a line, for a check outside the program.
    if (!routes.empty()) {
        writeRoute(routes + "peer.txt", peer.route);
        writeRoute(routes + "project.txt", project.route);
    }
    return 0;
}
