/*
 * Pins the decoder's lookup tables to literal values: the inverse DCT basis entry by entry, the
 * integer cosine table at its quarter turns, and the zigzag order at its start, at its end and as
 * a whole.
 */
#include <gtest/gtest.h>

#include "objects/decoders/jpg_tables.h"

namespace {

TEST(JpgTables, InverseDctBasisMatchesFixedTable) {
    const int expected[8][8] = {
        {12, 15, 14, 13, 11, 9, 6, 3},      {12, 13, 6, -2, -10, -15, -15, -10},
        {12, 8, -5, -15, -11, 2, 14, 13},   {12, 3, -14, -9, 10, 13, -4, -15},
        {12, -3, -14, 8, 11, -13, -6, 15},  {12, -8, -6, 15, -10, -4, 15, -12},
        {12, -13, 5, 3, -11, 15, -14, 8},   {12, -15, 14, -12, 10, -7, 4, -1},
    };
    for (int x = 0; x < 8; ++x)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(idctBasis[x][k], expected[x][k]) << "x=" << x << " k=" << k;
}

// The index is in degrees, and 360 has an entry of its own.
TEST(JpgTables, CosineTableCardinalPoints) {
    EXPECT_EQ(cosTable[0], 16);
    EXPECT_EQ(cosTable[90], 0);
    EXPECT_EQ(cosTable[180], -16);
    EXPECT_EQ(cosTable[270], 0);
    EXPECT_EQ(cosTable[360], 16);
}

TEST(JpgTables, ZigzagOrderIsAPermutationStartingRightThenDown) {
    const int rows[] = {0, 0, 1, 2, 1, 0, 0, 1};
    const int cols[] = {0, 1, 0, 0, 1, 2, 3, 2};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(zigzagRow[k], rows[k]) << k;
        EXPECT_EQ(zigzagCol[k], cols[k]) << k;
    }
    bool seen[64] = {};
    // Only a full permutation marks all 64 cells in 64 steps: one repeated position would leave
    // another cell unmarked.
    for (int k = 0; k < 64; ++k) seen[zigzagRow[k] * 8 + zigzagCol[k]] = true;
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(zigzagRow[63], 7);
    EXPECT_EQ(zigzagCol[63], 7);
}

}  // namespace
