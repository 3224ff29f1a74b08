#pragma once

#include "search/search_options.h"
#include "view/chart_model.h"
#include "view/colour_map.h"

#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kExitWriteFailed = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitInterrupted = 130;  // as a shell reports a program stopped by Ctrl+C

inline constexpr std::string_view kTradeoffCommand = "tradeoff";

// What trassomer-cli's arguments ask for.
struct Options {
    std::optional<std::uint32_t> seed;
    // --method, --max-turn, --clearance, --measure, --effort; the optimal least route is
    // measured along the path unless --measure says otherwise.
    SearchOptions search = [] {
        SearchOptions s;
        s.measure = DoseMeasure::Path;
        return s;
    }();
    bool measureGiven = false;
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

// Parses the arguments into o (the help on out, a usage error on err); returns an exit
// code when there is nothing more to do.
std::optional<int> parseCliOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err);
