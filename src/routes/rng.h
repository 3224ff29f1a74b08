#pragma once

#include <cstdint>

// The classic C runtime generator of the platform the program was designed on, so
// that a seed gives the same routes on every OS: state·214013 + 2531011 (mod 2³²),
// rand() = bits 16 … 30 of the state (0 … 32767).
class Rng {
public:
    void srand(std::uint32_t seed) { m_state = seed; }

    int rand()
    {
        m_state = m_state * 214013u + 2531011u;
        ++m_draws;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

    std::uint32_t state() const { return m_state; }
    // Draws since construction; lets callers check how much a command drew.
    std::uint64_t draws() const { return m_draws; }

private:
    std::uint32_t m_state = 1;  // the runtime's state before any srand
    std::uint64_t m_draws = 0;
};
