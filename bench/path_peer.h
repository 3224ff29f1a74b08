#pragma once

// A plain, slow search for the least dose along the drawn path, written apart from
// optimal/path_least so that the two can be held against each other. Nothing here is
// clever: a fine grid of positions on every row with exact segment integrals, then
// a band about the route found on a finer grid, then row-by-row polish. Under a turn
// limit the grid is one of positions and headings instead, the route then settled in
// bands about it on finer heading grids and on pairs of positions (whose turns are
// exact), and by the polish, which keeps the limit. PATH_PEER_VERBOSE in the
// environment prints each stage's dose to stderr.
//
// Both read the corridor from scene.GL / scene.GR, so fill them first (f1). Routes
// are strictly inside the walls; throws std::runtime_error on a closed row and when
// no route under the limit is found.

#include "scene/scene.h"

#include <vector>

struct PeerOptions {
    // Positions on every row of the first grid without a limit.
    int fineSteps = 600;
    // Under a limit: x bins of a row (a heading keeps the least dose of each bin), and
    // k, the steps of the heading grid a turn may take (0: from the limit, so that the
    // heading grid is about 0.25°·√limit).
    int bins = 480;
    int headingSteps = 0;
    // Row-by-row polish: sweeps at most.
    int maxSweeps = 3000;
};

// The least path-dose route without a turn limit.
std::vector<double> peerLeastPathDose(const Scene& scene, int fineSteps = 600);

// The least path-dose route whose sharpest turn (sharpestTurnDeg) is at most
// maxTurnDeg. start, when given and keeping the limit, is polished and competes too
// (such as the route without a limit, when its turns happen to keep it).
std::vector<double> peerLeastPathDoseUnderLimit(const Scene& scene, double maxTurnDeg, const PeerOptions& options = {},
                                                const std::vector<double>* start = nullptr);
