#pragma once

// The graphics calls the font code makes, behind one replaceable object so
// that tests can watch the font descriptions asked for and stand in for a
// device: fail a creation, a selection or the metrics, answer as a raster or
// TrueType font or device, supply widths of their own.  The default object
// makes the real calls; fonts it makes and deletes are counted in the ledger.

#include <windows.h>

class FontGdi {
public:
    virtual ~FontGdi() = default;
    virtual HFONT MakeFont(const LOGFONTA* logFont);
    virtual HGDIOBJ Select(HDC dc, HGDIOBJ object);
    virtual BOOL Delete(HGDIOBJ object);
    virtual BOOL TextMetrics(HDC dc, TEXTMETRICA* metrics);
    virtual BOOL CharWidths(HDC dc, UINT first, UINT last, INT* widths);
    // count bytes of text, which may hold byte 0.
    virtual BOOL TextExtent(HDC dc, const char* text, int count, SIZE* size);
    virtual int EnumFamilies(HDC dc, LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam);
    virtual int DeviceCaps(HDC dc, int index);
    virtual DWORD ObjectType(HGDIOBJ object);
};

// The object in use.
FontGdi& Gdi();
// Puts another object in place (null: the real calls again); returns the one before.
FontGdi* SetFontGdi(FontGdi* gdi);
