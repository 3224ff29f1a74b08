#pragma once

#include "common/progress.h"
#include "optimal/corridor_room.h"
#include "scene/scene.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// How finely the heading programme looks.
struct HeadingSteps {
    int perLimit = 2;              // headings a turn of the full limit crosses
    double bin = 1.0;              // the widest row's bins are this wide, other rows have as many
    std::size_t statesPerRow = 0;  // the most states a row keeps (its least totals)
};

// The least Σ |Rad| among routes whose heading (atan of the step) lies on the grid
// centre + k·θ/Q and changes by at most Q steps a row, so that every turn is at most
// θ = maxTurnDeg; positions are followed exactly along the chosen headings. A state
// is a row's position and the heading that reached it; of the states in one position
// bin and heading only the least total survives. Every row is cut into as many equal
// bins as the widest row (within what statesPerRow allows beside the headings), so a
// narrow row (a bottleneck) is looked at more finely. This is a careful search, not a
// proof. The route keeps the
// limit with a margin of a billionth for rounding; the caller checks it. Row 0 starts
// from every bin's middle with every heading. sources lists the sources that reach
// each row. Nothing when no route of the grid stays inside the room. check is called
// now and then and may throw to stop.
std::optional<std::vector<double>> leastThroughHeadings(const Scene& scene, std::span<const std::vector<int>> sources,
                                                        const Room& room, double centreHeading, double maxTurnDeg,
                                                        const HeadingSteps& steps, const Progress& progress = {});

// The same programme in a band about a route: on every row the positions within
// `reach` of the route's own (inside the room), cut into bins of `bin`, and the
// headings within `headingReach` grid steps of the heading the route came in by (row
// 0: the one it leaves by), on the grid (route's first heading) + k·θ/perLimit. Its
// cells are few, so it can look far finer than the programme over the whole corridor;
// the route itself need not be one of its routes. Nothing when none stays inside.
std::optional<std::vector<double>> leastNearRoute(const Scene& scene, std::span<const std::vector<int>> sources,
                                                  const Room& room, std::span<const double> route, double maxTurnDeg,
                                                  int perLimit, double bin, double reach, int headingReach,
                                                  int effort = 1, const Progress& progress = {});

// The path measure's costs for the same programmes: the dose along the step from x = xa
// on row i to x = xb on row i + 1 (+∞ where it is not a number; nothing is paid at row
// 0), and whether a step's dose is never below 0 (no source of negative radius).
struct PathCosts {
    std::function<double(int i, double xa, double xb)> dose;
    bool neverNegative = true;
};

// leastThroughHeadings and leastNearRoute with the least sum of the steps' doses.
std::optional<std::vector<double>> leastThroughHeadings(const PathCosts& costs, const Room& room, double centreHeading,
                                                        double maxTurnDeg, const HeadingSteps& steps,
                                                        const Progress& progress = {});
std::optional<std::vector<double>> leastNearRoute(const PathCosts& costs, const Room& room,
                                                  std::span<const double> route, double maxTurnDeg, int perLimit,
                                                  double bin, double reach, int headingReach, int effort = 1,
                                                  const Progress& progress = {});
