// The integer mask and array helpers.
#include "core/BitMasks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BitMasks, MaskTests)
{
    struct Case {
        quint32 A, B;
        bool Intersect, Contain;
    };
    // Contain needs all bits of B in A: 0b0110 and 0b0101 share bit 2, but bit 0 is missing, so
    // they only intersect. An empty B is contained in anything and intersects nothing.
    const Case cases[] = {
        {0b0110, 0b0100, true, true},
        {0b0110, 0b0101, true, false},
        {0b0110, 0b1001, false, false},
        {0b0110, 0, false, true},
        {0, 0, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FlagsIntersect(c.A, c.B), c.Intersect) << c.A << " " << c.B;
        EXPECT_EQ(FlagsContain(c.A, c.B), c.Contain) << c.A << " " << c.B;
    }
}

TEST(BitMasks, ChangeFlagsSetsOrClearsOnlyTheGivenBits)
{
    quint32 value = 0b1010;
    ChangeFlags(0, value, true);
    EXPECT_EQ(value, 0b1010u);
    ChangeFlags(0b0101, value, true);
    EXPECT_EQ(value, 0b1111u);
    ChangeFlags(0b0011, value, false);
    EXPECT_EQ(value, 0b1100u);
}

TEST(BitMasks, LargestAndSmallestOfAnArray)
{
    const std::vector<int> one{-7}, several{3, -2, 9, 0};
    // A single negative value shows that the search doesn't start from zero.
    EXPECT_EQ(MaxOfInts(one), -7);
    EXPECT_EQ(MinOfInts(one), -7);
    EXPECT_EQ(MaxOfInts(several), 9);
    EXPECT_EQ(MinOfInts(several), -2);
    // An empty array answers 0 instead of failing.
    EXPECT_EQ(MaxOfInts({}), 0);
}

} // namespace
