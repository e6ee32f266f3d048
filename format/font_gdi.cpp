#include "format/font_gdi.h"

#include "foundation/ledger.h"

namespace {
// Holds no state of its own.
FontGdi gPlatformGdi;
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
FontGdi* gCurrentGdi = &gPlatformGdi;
}  // namespace

HFONT FontGdi::MakeFont(const LOGFONTA* logFont) { return TrackGdi(CreateFontIndirectA(logFont)); }

HGDIOBJ FontGdi::Select(HDC dc, HGDIOBJ object) { return dc && object ? SelectObject(dc, object) : nullptr; }

BOOL FontGdi::Delete(HGDIOBJ object) {
    if (!object) return FALSE;
    DeleteGdi(object);
    return TRUE;
}

BOOL FontGdi::TextMetrics(HDC dc, TEXTMETRICA* metrics) { return GetTextMetricsA(dc, metrics); }

BOOL FontGdi::CharWidths(HDC dc, UINT first, UINT last, INT* widths) {
    return GetCharWidth32A(dc, first, last, widths);
}

BOOL FontGdi::TextExtent(HDC dc, const char* text, int count, SIZE* size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}

int FontGdi::EnumFamilies(HDC dc, LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam) {
    return EnumFontFamiliesExA(dc, logFont, proc, lParam, 0);
}

int FontGdi::DeviceCaps(HDC dc, int index) { return dc ? GetDeviceCaps(dc, index) : 0; }

DWORD FontGdi::ObjectType(HGDIOBJ object) { return object ? GetObjectType(object) : 0; }

FontGdi& Gdi() { return *gCurrentGdi; }

FontGdi* SetFontGdi(FontGdi* gdi) {
    FontGdi* previous = gCurrentGdi;
    gCurrentGdi = gdi ? gdi : &gPlatformGdi;
    return previous;
}
