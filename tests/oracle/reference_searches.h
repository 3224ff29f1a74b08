#pragma once

// A second, deliberately plain implementation of the route commands, written
// line by line from the behaviour they must have, with no code shared with the
// production searches. Tests compare the two; where they disagree, one of them
// is wrong. Speed is of no concern here.

#include "scene/scene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

// The classic C runtime generator: state = state * 214013 + 2531011 (mod 2^32),
// each draw is bits 16 … 30 of the new state.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed = 1) : m_state(seed) {}

    void srand(std::uint32_t seed) { m_state = seed; }

    int rand()
    {
        m_state = m_state * 214013u + 2531011u;
        ++m_draws;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

    // For comparing where a search left the generator, and how much it drew.
    std::uint32_t state() const { return m_state; }
    std::uint64_t draws() const { return m_draws; }

private:
    std::uint32_t m_state;
    std::uint64_t m_draws = 0;
};

// A boundary's x on every row 0 … N. A row no point or segment covers repeats the
// row before it; rows before the first covered row take that row's x, and a
// boundary that covers no row at all gives its first point's x everywhere.
std::vector<double> corridorRows(const std::vector<double>& xs, const std::vector<double>& ys, int N);

// Radiation of all sources at (x, y) in chart coordinates (row i is y = -i).
double rad(const Scene& scene, double x, double y);

// Cosine between the vectors (x1, y1) and (x2, y2).
double cosine(double x1, double y1, double x2, double y2);

// Worst turn of the route, or 1000000.0 when it is not strictly inside GL/GR.
// With fewer than three rows there is no turn: 0.0 inside, 1000000.0 otherwise.
double smoothness(const std::vector<double>& GL, const std::vector<double>& GR, const std::vector<double>& route);

// One random x per row, bounds taken from the boundary points.
std::vector<double> randomRoute(const Scene& scene, Lcg& rng);

// Differential evolution on one row between xL and xR. Matches the row's measured
// radiation when matchMeasurement is set, else minimises the radiation itself.
double rowSearch(const Scene& scene, int row, double xL, double xR, bool matchMeasurement, Lcg& rng);

// Differential evolution over whole routes, minimising smoothness().
std::vector<double> smoothRoute(const std::vector<double>& GL, const std::vector<double>& GR, Lcg& rng);

// What one route command shows.
struct Run {
    std::string command;
    std::vector<double> route, radiation;
    double total = 0.0;
    std::vector<double> cosines;
    std::optional<double> smoothness;  // none for "inverse"
};

// A load seeded with seed, then the commands ("random", "inverse", "least",
// "smooth") pressed in order. Throws std::invalid_argument for an unknown command
// or for "inverse"/"least" on a scene without measurements.
std::vector<Run> runCommands(Scene scene, std::uint32_t seed, const std::vector<std::string>& commands);

}  // namespace reference
