#pragma once

#include "common/progress.h"
#include "optimal/row_positions.h"

#include <functional>
#include <vector>

// A route x[0 … N] with x[i] in one of row i's spans and the least sum of squared
// steps Σ (x[i+1] − x[i])²: exactly by the lower envelopes of step_envelope.h. Where
// that cannot be kept exact (numbers beyond the doubles, too many pieces), a small
// sum instead: a dynamic programme over the spans' ends and evenly
// spaced samples picks a span on every row (exact where every span is a single
// position), then the positions settle within those spans by relaxation, each move
// lowering the sum. Every row needs at least one span. progress hears how far the
// programme and the relaxation are (the programme most of the work) and their stages,
// and may stop the work.
std::vector<double> leastSquaredSteps(const std::vector<std::vector<Span>>& rows, const Progress& progress = {});
