#pragma once

// Fixed tables of the JPEG decoder, built once at process attach and only read afterwards.

constexpr int JPG_COS_ENTRIES = 361;

extern int zigzagRow[64];
extern int zigzagCol[64];
extern int cosTable[JPG_COS_ENTRIES];
extern int idctBasis[8][8];

void InitJpgTables();
