#pragma once

// How far inside a turn limit the programmes and the refinement hold the turns they
// build, each by how far its own headings can stray from the ones sharpestTurnDeg
// takes of the finished route. Every route is checked with its own headings anyway;
// the slack only keeps that check from throwing good routes away.

// Headings from a table of atan(k · spacing) differ from atan of the route's own
// steps by the rounding of x: a few units in the last place.
inline constexpr double kTableTurnSlack = 1e-12;
// Knot headings are atan of a run's slope (Δx over its rows), the route's own steps
// are its rounded rows: a little more rounding.
inline constexpr double kRunTurnSlack = 1e-9;
// Linearised turns bend away from the true ones after a move; held this share inside
// the limit, a short move still keeps it.
inline constexpr double kLinearisedTurnSlack = 1e-7;
