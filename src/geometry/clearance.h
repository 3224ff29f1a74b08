#pragma once

#include "geometry/corridor.h"

#include <vector>

// Room from the walls: the corridor on every row moved in by clearance c ≥ 0 from
// each wall, so that a route strictly inside the narrowed corridor keeps
// GL + c < x < GR − c. A clearance of 0 changes nothing (strictly inside, as always).
// Throws ClearanceInvalid for a negative or NaN clearance, and ClearanceTooWide, naming
// the first row whose width is not more than 2c and the clearance every row gives,
// when some row is too narrow. Rows already closed (GL ≥ GR) are left to the search
// to refuse as closed.
void narrowBy(std::vector<double>& left, std::vector<double>& right, double clearance);
inline void narrowBy(CorridorRows& rows, double clearance)
{
    narrowBy(rows.left, rows.right, clearance);
}
