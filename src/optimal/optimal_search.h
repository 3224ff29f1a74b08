#pragma once

#include "common/progress.h"
#include "scene/scene.h"
#include "search/search_results.h"

#include <optional>
#include <span>
#include <vector>

// The one way into the optimal searches: what to find on a scene, under the options,
// and the answer with what proves it. Nothing here draws a random number, keeps a
// route or changes the scene. The method of the options is not read (these are the
// optimal searches); the others are, as optionUse says for each command.

// What an optimal route search finds.
enum class OptimalTask {
    Least,   // the least radioactive route (under the turn limit, by the measure)
    Smooth,  // the route whose sharpest turn is least
    Match,   // the route whose radiation matches the measurements
};

// How far an answer is proven.
enum class ProofStatus {
    Exact,     // least by construction (every row's own least or match; a straight line)
    Bounded,   // a lower bound stands beside it; a gap of 0 proves it least
    Searched,  // a careful search: nothing better was found, nothing proves there is none
};

struct RouteProof {
    ProofStatus status = ProofStatus::Searched;
    // The smoothest route: whether its sharpest turn is proven least.
    std::optional<bool> provenOptimal;
    // Under a turn limit by the rows: no route keeping the limit has a lower Σ |Rad|,
    // and the route's gap to that bound, (Σ |Rad| − bound) / Σ |Rad|. By the path: the
    // same for the dose along the path, with or without a limit.
    std::optional<double> lowerBound;
    std::optional<double> gap;
};

struct OptimalRoute {
    std::vector<double> route;
    RouteProof proof;
    // The least radioactive route: the limit it keeps, if one was asked, and what it
    // minimised.
    std::optional<double> maxTurnDeg;
    DoseMeasure measure = DoseMeasure::Rows;
    // The least radioactive route and the match: rows where the corridor closes to one
    // point, which the route passes through.
    std::vector<int> pinchRows;
};

// The route of the task on the scene. Least and Match read the corridor from the
// boundary points; Smooth reads the corridor table GL/GR as f1 fills it. Throws what
// checkSearchOptions throws, ClosedRow when no route lies strictly inside the
// corridor, ClearanceTooWide when a row is too narrow for the clearance, and
// TurnLimitUnreachable when no route is found that keeps the limit. progress hears
// how far the search is and may throw to stop it.
OptimalRoute findOptimalRoute(const Scene& scene, OptimalTask task, const SearchOptions& options,
                              const Progress& progress = {});

// The least dose under each limit, and under the smallest limit that a route is
// known to keep when that lies within 0 … 180° and is not listed; by the options'
// measure, clearance and effort. Throws TurnLimitInvalid, TooManyTurnLimits,
// MemoryBudgetExceeded, ClosedRow and ClearanceTooWide; progress may throw to stop.
TradeoffCurve findDoseTurnCurve(const Scene& scene, std::span<const double> limitsDeg, const SearchOptions& options,
                                const Progress& progress = {});
