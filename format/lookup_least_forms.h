#pragma once

// The font-table lookups that character formatting needs, in the least form
// that serves it until the font table has them.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

int AllocFontSlot(InstanceRecord* rec);
int FindOrCreateFont(InstanceRecord* rec, HDC dc, int currentId, const char* face, int pointSize, uint32_t style,
                     COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId, int aux1Id,
                     int charStyleId, int paraStyleId, int charSpacing, uint32_t styleEx);
