// make_golden OUT_DIR SCENE...
//
// Writes, for each scene, OUT_DIR/<scene name>.jsonl: the results of the golden
// command sequence (golden_commands.h) computed by the reference searches, one JSON
// object per command and line, in the same form as trassomer-cli prints them. The
// files serve as golden data for the production searches, so they come from an
// implementation that shares no code with them.

#include "golden_commands.h"
#include "oracle/reference_searches.h"
#include "scene/scene_file.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

nlohmann::ordered_json toJson(const reference::Run& run)
{
    nlohmann::ordered_json j;
    j["command"] = run.command;
    j["route"] = run.route;
    j["radiation"] = run.radiation;
    j["total"] = run.total;
    j["cosines"] = run.cosines;
    j["smoothness"] = run.smoothness ? nlohmann::ordered_json(*run.smoothness) : nlohmann::ordered_json(nullptr);
    return j;
}

void writeGolden(const std::filesystem::path& scenePath, const std::filesystem::path& out)
{
    const Scene scene = readSceneFile(scenePath, scenePath.filename().string());
    const std::vector<reference::Run> runs =
        reference::runCommands(scene, kGoldenSeed, goldenCommands(scene.hasMeasurements()));

    const std::filesystem::path outPath = out / (scenePath.stem().string() + ".jsonl");
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    for (const reference::Run& run : runs)
        file << toJson(run).dump() << '\n';
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + outPath.string());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: make_golden OUT_DIR SCENE...\n";
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        for (int i = 2; i < argc; ++i)
            writeGolden(argv[i], out);
    } catch (const std::exception& e) {
        std::cerr << "make_golden: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
