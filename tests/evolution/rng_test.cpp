/*
 * Pins the random generator to its exact sequence, since the search tests replay draws to predict
 * results bit for bit. Known outputs and 32-bit wrap-around fix the single step; jumps and
 * multi-draw calls are then held to that step. Both the state and the draw count are compared,
 * because a search may carry on from either a stepped or a jumped generator.
 */
#include "evolution/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

TEST(Rng, ClassicSequenceForSeedOne)
{
    Rng a;  // the runtime's generator starts as if seeded with 1
    Rng b;
    b.srand(1);
    for (const int expected : {41, 18467, 6334, 26500, 19169}) {
        EXPECT_EQ(a.rand(), expected);
        EXPECT_EQ(b.rand(), expected);
    }
    EXPECT_EQ(a.draws(), 5u);
}

TEST(Rng, StateWrapsAt32Bits)
{
    Rng r;
    r.srand(0xFFFFFFFFu);
    const int v = r.rand();
    // 0xFFFFFFFF·214013 + 2531011 ≡ −214013 + 2531011 = 2316998 (mod 2³²)
    const std::uint32_t state = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(state, 2316998u);
    EXPECT_EQ(r.state(), state);
    // An output is bits 16 to 30 of the new state: 2316998 / 65536 is 35.35, so the draw is 35.
    EXPECT_EQ(v, static_cast<int>((state >> 16) & 0x7FFF));
    EXPECT_EQ(v, 35);
}

TEST(Rng, RangeIsFifteenBits)
{
    Rng r;
    r.srand(12345);
    // The starting values lie outside the possible range on both sides, so the two equalities
    // below hold only if 0 and 32767 are really drawn.
    int lo = 1 << 20, hi = -1;
    for (int i = 0; i < 100000; ++i) {
        const int v = r.rand();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

constexpr std::uint64_t kPeriod = std::uint64_t{1} << 32;

// Jumping ahead must leave the generator where as many calls of rand() do, for every
// count of draws a search could skip, past the generator's period of 2³² draws, and
// from seeds at both ends of the state range.
TEST(RngJump, LandsWhereSteppingDrawByDrawDoes)
{
    std::vector<std::uint64_t> counts;
    for (std::uint64_t k = 0; k <= 1000; ++k)
        counts.push_back(k);
    // These must stay in ascending order, as the stepped generators cannot go back. 30100 is the
    // number of draws one row search takes.
    for (const std::uint64_t k :
         {std::uint64_t{30100}, std::uint64_t{65535}, std::uint64_t{65536}, std::uint64_t{9060100}, kPeriod / 2 - 1,
          kPeriod / 2, kPeriod - 1, kPeriod, kPeriod + 1, kPeriod + 30103})
        counts.push_back(k);
    const std::array<std::uint32_t, 4> seeds{1u, 0u, 0xFFFFFFFFu, 2024u};
    std::array<Rng, 4> stepped;
    for (std::size_t s = 0; s < seeds.size(); ++s)
        stepped[s].srand(seeds[s]);
    // Carried from one count to the next, so each seed is stepped 2³² + 30103 times in total
    // instead of starting again for every count.
    std::uint64_t steps = 0;
    for (const std::uint64_t count : counts) {
        for (; steps < count; ++steps)
            for (Rng& r : stepped)
                r.rand();
        for (std::size_t s = 0; s < seeds.size(); ++s) {
            Rng jumped;
            jumped.srand(seeds[s]);
            jumped.discard(count);
            ASSERT_EQ(jumped.state(), stepped[s].state()) << "seed " << seeds[s] << ", " << count << " draws";
            ASSERT_EQ(jumped.draws(), stepped[s].draws()) << "seed " << seeds[s] << ", " << count << " draws";
        }
    }
    // The generator has a full period: 2³² draws bring every state back.
    EXPECT_EQ(stepped[0].state(), RngJump::of(steps - kPeriod)(seeds[0]));
}

TEST(RngJump, JumpsCompose)
{
    const std::uint64_t counts[] = {0, 1, 2, 3, 100, 30100, 123457, kPeriod - 5, kPeriod + 9};
    for (const std::uint64_t a : counts)
        for (const std::uint64_t b : counts) {
            const RngJump both = RngJump::of(a).then(RngJump::of(b));
            const RngJump once = RngJump::of(a + b);
            EXPECT_EQ(both.mul, once.mul) << a << " + " << b;
            EXPECT_EQ(both.add, once.add) << a << " + " << b;
            // The step count is not reduced by the period: (2³² − 5) + (2³² + 9) stays 2³³ + 4,
            // while the multiplier and addend wrap at 32 bits.
            EXPECT_EQ(both.steps, a + b);
        }
}

TEST(Rng, SeveralDrawsAtOnceAreTheDrawsOneByOne)
{
    for (const std::uint32_t seed : {1u, 0u, 0xFFFFFFFFu, 77u}) {
        Rng one, many;
        one.srand(seed);
        many.srand(seed);
        for (int round = 0; round < 50; ++round) {
            // Batches of three and one alternate, so a batch must also leave the generator ready
            // for the next, after 200 draws in all.
            const auto three = many.rands<3>();
            for (const int v : three)
                ASSERT_EQ(v, one.rand()) << "seed " << seed << ", round " << round;
            const auto single = many.rands<1>();
            ASSERT_EQ(single[0], one.rand());
        }
        EXPECT_EQ(many.state(), one.state());
        EXPECT_EQ(many.draws(), one.draws());
    }
}

}  // namespace
