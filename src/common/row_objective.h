#pragma once

// Objective of a row search: reconstruct a measurement, or least radiation.
enum class RowObjective { MatchMeasurement, LeastRadiation };
