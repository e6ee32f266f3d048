#pragma once

// The Windows font of a text entry and its metrics on a device, the print-view
// twin on the reference printer, and the font enumeration the control uses.

#include <windows.h>

#include <cstddef>

#include "foundation/vyr.h"

struct InstanceRecord;

constexpr int ENUM_FACES_MAX = 300;
constexpr int ENUM_HEIGHTS_MAX = 16;

static_assert(sizeof(FontEnumBuffer) == 9390, "hosts and the tool bar pass this record");
static_assert(offsetof(FontEnumBuffer, charSet) == 12 && offsetof(FontEnumBuffer, pitchFamily) == 13 &&
                  offsetof(FontEnumBuffer, faceCount) == 14 && offsetof(FontEnumBuffer, faces) == 18 &&
                  offsetof(FontEnumBuffer, sizeCount) == 9318 && offsetof(FontEnumBuffer, heights) == 9322 &&
                  offsetof(FontEnumBuffer, scalable) == 9386,
              "FontEnumBuffer layout");

// Makes the entry's font for dc and measures it.  forOutput 1: for the output
// device, with the printer twin in print view; 0: the twin on the reference
// printer only.  0 when the font or its metrics cannot be made.
int CreateFontObject(InstanceRecord* rec, HDC dc, int id, int forOutput);
// Remakes every font and picture metric for dc (the window DC or a printer DC).
int RecreateFonts(InstanceRecord* rec, HDC dc);
// The character set to use for a face; pitchFamily and scalable may be null.
int GetCharSet(InstanceRecord* rec, HDC dc, const char* face, int* pitchFamily, int* scalable);
