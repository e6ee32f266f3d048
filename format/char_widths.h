#pragma once

// Character widths of the font-table entries, as layout and painting measure
// text: a table of 256 widths per entry for the current output and one for
// its printer twin, and on multi-byte code pages the caches of double-byte
// widths.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int CHAR_SPACING_MAX_TWIPS = 4320;

// Fills the entry's width table for the font selected from it into dc; 0 when
// the font cannot be selected or measured.
int GetCharWidths(InstanceRecord* rec, HDC dc, int id, int forOutput);
// Width of one character from ten copies on dc (the entry's font selected).
int MeasureCharWidth(InstanceRecord* rec, HDC dc, int id, int ch, int overhang);
// Print view only: the device record takes the screen metrics in printer units.
int ScaleFontToPrinter(InstanceRecord* rec, int id);
// Swaps the real and the zero metrics of hidden text entries (show 1: real ones live).
int SwapFontMetricSets(InstanceRecord* rec, int show);
// Empties the double-byte caches (multi-byte code pages only).
int ClearMbcsWidthCache(InstanceRecord* rec);
// Width in pixels on the screen (1) or the printer (0); 0 for a bad id or an
// entry without widths.
int GetFontCharWidth(InstanceRecord* rec, int id, int screen, int ch, int lead);
// Screen widths of a run, one cell per byte (byteCount cells at most).
int GetCharWidthsDbcs(InstanceRecord* rec, int* widths, int id, const char* bytes, int byteCount, const char* chars,
                      const uint8_t* leads, int charCount);
// The character byte at a position; 0 outside the line or the document.
int GetCharAt(InstanceRecord* rec, int line, int column);
