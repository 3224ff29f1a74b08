#pragma once

// The command sequence pinned by the golden files under tests/data/golden: every
// command, some of them twice, on one generator, so that a change of any search's
// draws, constants or tie rules, or of how the sequence continues, shows.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t kGoldenSeed = 2024;

inline std::vector<std::string> goldenCommands(bool hasMeasurements)
{
    if (hasMeasurements)
        return {"random", "inverse", "least", "smooth", "random", "smooth"};
    return {"random", "smooth", "random", "smooth"};
}
