/*
 * Pins the generator's exact values for known seeds, its 32-bit state step and the range of its
 * output.
 */
#include "routes/rng.h"

#include <gtest/gtest.h>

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
    // The output is bits 16 to 30 of the new state: 2316998 / 65536 gives 35 once the fraction is
    // dropped.
    EXPECT_EQ(v, static_cast<int>((state >> 16) & 0x7FFF));
    EXPECT_EQ(v, 35);
}

TEST(Rng, RangeIsFifteenBits)
{
    Rng r;
    r.srand(12345);
    // Both start outside 0 to 32767, so the first draw replaces them.
    int lo = 1 << 20, hi = -1;
    for (int i = 0; i < 100000; ++i) {
        const int v = r.rand();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

}  // namespace
