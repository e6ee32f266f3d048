/*
 * Fills the decoder's lookup tables: the row and column of each zig-zag position, whole-degree
 * cosines scaled by 16 and, from those cosines, the inverse DCT basis, so cosTable has to be
 * filled before idctBasis.
 */
#include "objects/decoders/jpg_tables.h"

#include <cmath>

// Filled once while the module attaches (InitJpgTables), read-only afterwards.
int zigzagRow[64];
int zigzagCol[64];
int cosTable[JPG_COS_ENTRIES];
int idctBasis[8][8];

void InitJpgTables() {
    // Zig-zag order: walk the anti-diagonals, alternating direction.
    int k = 0;
    for (int sum = 0; sum <= 14; ++sum) {
        for (int i = 0; i <= sum; ++i) {
            int row = (sum % 2 == 0) ? sum - i : i;
            int col = sum - row;
            if (row > 7 || col > 7) continue;
            zigzagRow[k] = row;
            zigzagCol[k] = col;
            ++k;
        }
    }
    for (int i = 0; i < JPG_COS_ENTRIES; ++i)
        cosTable[i] = static_cast<int>(16.0 * std::cos(i * 3.1415926535 / 180.0));
    for (int x = 0; x < 8; ++x) {
        // The angle is (2x + 1) * 11.25 degrees cut to whole degrees: x = 1 gives 135 >> 2 = 33,
        // and freq 2 then reads cosTable[66], which is 6.
        int angle = (x * 90 + 45) >> 2;
        idctBasis[x][0] = (16 * 49) >> 6;
        for (int freq = 1; freq < 8; ++freq) idctBasis[x][freq] = cosTable[(angle * freq) % 360];
    }
}
