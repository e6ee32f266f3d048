#pragma once

// Checks of Windows metafile records from outside data before the window
// system plays them.

#include <windows.h>

#include <cstdint>

// The record's parameters lie inside it, the object-table indexes it names are
// below objectCount, and its function is one the painter plays.
bool MetafileRecordIsWhole(const METARECORD* record, int objectCount);
// A record carrying a bitmap: its header, colour table and bits lie inside it.
bool DibRecordIsWhole(const METARECORD* record);
// Parameter word of the record's BITMAPINFO; -1 for records without a bitmap,
// -2 for the bitmap records' form without one.
int DibParamOffset(const METARECORD* record);
int64_t DibColourTableBytes(const BITMAPINFOHEADER& header);
// Depth, planes and a size the player can decode: at most 32767 pixels a side
// and 64 Mpixels in all (a run-length bitmap is expanded to its full size).
bool DibHeaderIsSane(const BITMAPINFOHEADER& header);
// The same for an enhanced metafile record; objectCount is the player's
// handle-table size.
bool EnhRecordIsWhole(const ENHMETARECORD* record, int objectCount);
