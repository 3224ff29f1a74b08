#pragma once

#include "common/progress.h"
#include "optimal/row_positions.h"

#include <functional>
#include <optional>
#include <vector>

// The route x[0 … N] with x[i] in one of row i's spans whose Σ (x[i+1] − x[i])² is
// least, exactly (up to the rounding of the doubles it is computed in).
//
// The least cost F_i(x) of the rows up to i, ending at x on row i, is piecewise
// quadratic. F_i(x) = x² + G(x) with G(x) = min over y on row i − 1 of
// (F_{i−1}(y) + y²) − 2xy: G is the lower envelope of one concave function a piece
// of F_{i−1} gives (the piece's own minimum of a convex quadratic over its interval:
// straight where the minimiser sits at an end, a parabola between). As x grows the
// minimiser only moves right, so the pieces take the envelope in the order of their
// positions, each once; two pieces' difference falls strictly, so they cross once.
// That is the lower envelope of a distance transform, kept on a stack: a piece
// pushed pops those it beats from where they begin. The envelope is then cut to row
// i's spans, and neighbouring pieces that share a formula are merged. Where two
// pieces of a span meet, F runs on continuously and the minimiser never rests on the
// joint, so no piece is made for it (rounding would make slivers that multiply).
//
// Cost: a crossing is the root of one quadratic between the offers' turning points,
// settled by a few steps of a double (halving only where rounding lost it), so a row
// of P pieces costs O(P + S) for S spans, and the whole programme O(Σ (P_i + S_i)).
// P_i is the number of pieces of the exact cost, a few dozen a row on the large
// sample (N = 300: about 9 ms for the least radioactive route, spans included).
//
// Among equally good routes (a whole stretch of the last row at the least cost, as
// when a route may shift sideways through a gap without cost), the middle of that
// stretch: the shift that keeps farthest from the rows that bound it.
//
// Nothing when the programme cannot be kept exact: a row without spans, numbers
// beyond the doubles' range, or more than mostPieces pieces on a row. check is
// called now and then and may throw to stop.
std::optional<std::vector<double>> leastStepsExact(const std::vector<std::vector<Span>>& rows,
                                                   const Progress& progress = {}, std::size_t mostPieces = 100000);
