#pragma once

#include "scene/scene.h"

#include <cstdint>
#include <span>
#include <vector>

// The sources that reach each row, found row after row by a sweep: a source reaches
// row r when (YR + y)² < RR² at the row's chart y = −r, the test Rad makes before it
// adds a source. Rad over just these, in index order, is the very double Rad gives,
// at the cost of the sources near the row instead of all of them.
class RowSources {
public:
    explicit RowSources(const Scene& scene);

    // The sources that reach row r, in index order. Rows are asked in ascending
    // order; rows may be skipped.
    std::span<const int> at(int r);

private:
    const Scene& m_scene;
    std::vector<int> m_startOffsets, m_starts;  // sources whose rows begin at r
    std::vector<int> m_endOffsets, m_ends;      // sources whose rows end at r
    std::vector<std::uint64_t> m_active;        // a bit per source
    std::vector<int> m_row;
    int m_next = 0;  // the first row whose starts and ends are not applied yet
};

// Radiation at (x, y) of the listed sources, in the order listed.
double Rad(const Scene& scene, std::span<const int> sources, double x, double y);
