#pragma once

#include "common/progress.h"
#include "scene/scene.h"

#include <string>

// The scene as a scene file: the counts and FF on the first line, then a line per
// left and right boundary point and per source, and the measured radiation on one
// line when FF is 1. Every number is the shortest text that reads back as the very
// same double, so reading the file gives the scene again, bit for bit. stop is asked
// every few tens of thousands of lines and throws Cancelled.
std::string formatScene(const Scene& scene, const StopToken& stop = {});
