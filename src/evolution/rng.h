#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Many draws of the generator at once: k steps of an LCG are one affine map of the
// state, state·mul + add (mod 2³²), so a search can skip draws it does not need, or
// start a later part of the sequence on another thread, and end in the same state.
struct RngJump {
    std::uint32_t mul = 1;
    std::uint32_t add = 0;
    std::uint64_t steps = 0;

    // The map of `steps` draws by repeated squaring: O(log steps).
    static constexpr RngJump of(std::uint64_t steps)
    {
        RngJump result;
        RngJump power{214013u, 2531011u, 1};  // one draw
        for (std::uint64_t k = steps; k != 0; k >>= 1) {
            if (k & 1u)
                result = result.then(power);
            power = power.then(power);
        }
        result.steps = steps;
        return result;
    }

    // This map followed by next.
    constexpr RngJump then(const RngJump& next) const
    {
        return {next.mul * mul, next.mul * add + next.add, steps + next.steps};
    }

    constexpr std::uint32_t operator()(std::uint32_t state) const { return state * mul + add; }
};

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

    // K calls of rand() in one: each state is reached from the one before the K
    // draws in a single step, so the draws need not wait for one another.
    template <std::size_t K>
    std::array<int, K> rands()
    {
        constexpr auto jumps = [] {
            std::array<RngJump, K> j;
            for (std::size_t k = 0; k < K; ++k)
                j[k] = RngJump::of(k + 1);
            return j;
        }();
        std::array<int, K> out;
        for (std::size_t k = 0; k < K; ++k)
            out[k] = static_cast<int>((jumps[k](m_state) >> 16) & 0x7FFFu);
        m_state = jumps[K - 1](m_state);
        m_draws += K;
        return out;
    }

    // Leaves the generator as jump.steps calls of rand() would.
    void discard(const RngJump& jump)
    {
        m_state = jump(m_state);
        m_draws += jump.steps;
    }
    void discard(std::uint64_t draws) { discard(RngJump::of(draws)); }

    std::uint32_t state() const { return m_state; }
    // Draws since construction; lets callers check how much a command drew.
    std::uint64_t draws() const { return m_draws; }

private:
    std::uint32_t m_state = 1;  // the runtime's state before any srand
    std::uint64_t m_draws = 0;
};
