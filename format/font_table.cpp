#include <cstring>

#include "format/format.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/ledger.h"

namespace {
int* NewWidthTable() { return static_cast<int*>(MemAlloc(FONT_WIDTHS * sizeof(int))); }
}  // namespace

int InitFontEntry(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    if (!entry.widths) {
        entry.widths = NewWidthTable();
        device.widths = NewWidthTable();
    }
    int* widths = entry.widths;
    int* deviceWidths = device.widths;
    memset(&entry, 0, sizeof entry);
    memset(&device, 0, sizeof device);
    entry.widths = widths;
    device.widths = deviceWidths;
    entry.backColor = COLOR_NONE;
    entry.textColor = COLOR_AUTO_TEXT;
    entry.fontCacheIndex = -1;
    entry.charStyleId = 1;
    return 1;
}

int ReleaseFontEntry(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    if (!entry.inUse) return 1;
    if (entry.style & CSTYLE_PICTURE) {
        if (entry.hMeta) DeleteMetaFile(entry.hMeta);
        if (entry.hEnhMeta) DeleteEnhMetaFile(entry.hEnhMeta);
        DeleteGdi(entry.hBitmap);
        if (entry.hImage) GlobalFree(entry.hImage);
        if (entry.hInfo) GlobalFree(entry.hInfo);
        MemFree(entry.quantPalette);
        MemFree(entry.linkFileName);
        if (entry.hControl) {
            DestroyWindow(entry.hControl);
            entry.hControl = nullptr;
            if (rec->hWnd) ValidateRect(rec->hWnd, nullptr);
        }
        if (entry.hPalette) {
            if (rec->hdcWindow)
                SelectPalette(rec->hdcWindow, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
            DeleteGdi(entry.hPalette);
        }
    } else {
        ReleaseFontHandle(entry.hFont, entry.fontCacheIndex);
        ReleaseFontHandle(device.hFont, device.fontCacheIndex);
    }
    MemFree(entry.hiddenMetrics);
    MemFree(device.hiddenMetrics);
    return InitFontEntry(rec, id);
}
