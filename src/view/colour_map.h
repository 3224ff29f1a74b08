#pragma once

#include "view/chart_model.h"

// How the heat map's shades are shown. Green is the scene's own look: the full
// green at the shade's alpha over what lies beneath (white where the field is 0).
// Viridis is opaque and perceptually even, for telling levels apart: run from
// yellow at 0 to dark violet at the field's maximum.
enum class ColourMap { Green, Viridis };

// The colour of a shade 0 … 255 (the share of the field's maximum), straight alpha.
Rgba shadeColour(ColourMap map, int shade);
