#pragma once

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
    double bin = 1.0;              // positions closer than this on a row compete
    std::size_t statesPerRow = 0;  // the most states a row keeps (its least totals)
};

// The least Σ |Rad| among routes whose heading (atan of the step) lies on the grid
// centre + k·θ/Q and changes by at most Q steps a row, so that every turn is at most
// θ = maxTurnDeg; positions are followed exactly along the chosen headings. A state
// is a row's position and the heading that reached it; of the states in one position
// bin and heading only the least total survives, and of a row's states at most
// statesPerRow, so this is a careful search rather than a proof. The route keeps the
// limit with a margin of a billionth for rounding; the caller checks it. Row 0 starts
// from every bin's middle with every heading. sources lists the sources that reach
// each row. Nothing when no route of the grid stays inside the room. check is called
// now and then and may throw to stop.
std::optional<std::vector<double>> leastThroughHeadings(const Scene& scene, std::span<const std::vector<int>> sources,
                                                        const Room& room, double centreHeading, double maxTurnDeg,
                                                        const HeadingSteps& steps,
                                                        const std::function<void()>& check = {});
