#pragma once

#include <bit>
#include <cstdint>

// a if pick, else b, by masking the bits rather than by a branch. The searches'
// choices (does a trial win, does a row keep the member's x) are as good as coin
// tosses, and a mispredicted branch costs more than the work it would save.
inline double choose(bool pick, double a, double b)
{
    const std::uint64_t mask = std::uint64_t{0} - pick;
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}
