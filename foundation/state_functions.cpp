#include <climits>
#include "display/display.h"
#include "edit/edit.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "ui/ui.h"

namespace {
void ChangeBits(uint32_t& word, int set, DWORD bits) {
    if (set) word |= bits;
    else word &= ~bits;
}

// A process default is changed by one atomic operation: another thread may
// change it or copy it into a new control at the same moment.
DWORD ChangeDefaultBits(std::atomic<uint32_t>& word, int set, DWORD bits) {
    return set ? (word.fetch_or(bits) | bits) : (word.fetch_and(~bits) & ~bits);
}
}  // namespace

extern "C" DWORD WINAPI VyrSetFlags(HWND window, int set, DWORD bits) {
    if (!window) {
        return ChangeDefaultBits(gDefaultFlags, set, bits);
    }
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    ChangeBits(rec->flags, set, bits);
    return rec->flags;
}

extern "C" DWORD WINAPI VyrSetFlags2(HWND window, int set, DWORD bits) {
    if (!window) {
        return ChangeDefaultBits(gDefaultFlags2, set, bits);
    }
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    ChangeBits(rec->flags2, set, bits);
    return rec->flags2;
}

extern "C" DWORD WINAPI VyrOverrideStyles(DWORD styleBits) {
    return gOverrideStyles.exchange(styleBits);
}

extern "C" HDC WINAPI VyrGetBufferDC(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? rec->hdcBuffer : nullptr;
}

extern "C" int WINAPI VyrGetCaretPos(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return -1;
    return rec->cursorLive ? RowColToAbs(rec, rec->curLine, rec->curCol) : rec->savedCursorPos;
}

// The tab layout divides by the width: a width of 0 or below is refused.
extern "C" int WINAPI VyrSetDefTabWidth(HWND window, int widthTwips, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || widthTwips <= 0) return 0;
    int previous = rec->defaultTabWidth;
    rec->defaultTabWidth = widthTwips;
    if (repaint) PaintWindow(rec);
    return previous;
}

extern "C" int WINAPI VyrSetDefTextColor(HWND window, COLORREF color, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    bool changed = rec->defTextColor != color;
    rec->defTextColor = color;
    if (changed && repaint) {
        ClearSegmentCache(rec, 1);
        PaintWindow(rec);
    }
    return 1;
}

extern "C" int WINAPI VyrSetBorderColor(HWND window, COLORREF color) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->pageBkColor = color & 0xFFFFFF;
    InvalidateRect(window, nullptr, TRUE);
    return 1;
}

// A block for the host's own use.  A second call replaces the kept block; the
// one replaced stays the host's, since the host may still hold its pointer.
extern "C" int WINAPI VyrSetAppMemory(HWND window, int size) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || size < 0) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(size));
    void* pointer = block ? GlobalLock(block) : nullptr;
    if (!pointer) {
        if (block) GlobalFree(block);
        return 0;
    }
    rec->appMemoryHandle = block;
    rec->appMemoryPtr = pointer;
    return 1;
}

extern "C" void* WINAPI VyrGetAppMemory(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? rec->appMemoryPtr : nullptr;
}

extern "C" int WINAPI VyrRewrap(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !rec->wordWrap) return 0;
    return WordWrap(rec, 0, INT_MAX - 1);  // a count of produced lines: reach the end whatever the lines multiply to
}

extern "C" int WINAPI VyrEnableRefresh(HWND window, int enable) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->refreshEnabled = enable;
    return 1;
}

extern "C" int WINAPI VyrGetReadOnly(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? rec->readOnly : 0;
}

extern "C" int WINAPI VyrSetReadOnly(HWND window, int readOnly) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    int previous = rec->readOnly;
    rec->readOnly = readOnly;
    UpdateCaret(rec);
    if (rec->hToolBar) EnableToolBarFont(rec, !readOnly);
    return previous;
}

// A reset re-arms the first-modification notice.
extern "C" int WINAPI VyrSetModify(HWND window, int modified) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (modified) {
        ++rec->modifyCount;
    } else {
        rec->modifyCount = 0;
        rec->modifiedNotified = 0;
    }
    return 1;
}

// A new save format counts as a change of the document, without notifying the host.
extern "C" int WINAPI VyrSetOutputFormat(HWND window, int format) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || format < VYR_FORMAT_NATIVE || format > VYR_FORMAT_AS_READ) return 0;
    rec->outputFormat = format;
    ++rec->modifyCount;
    rec->modifiedNotified = 1;
    return 1;
}

extern "C" int WINAPI VyrSetWinBorder(HWND window, int border) {
    LONG style = GetWindowLongA(window, GWL_STYLE);
    switch (border) {
    case 0:
        style &= ~(WS_CAPTION | WS_BORDER | WS_THICKFRAME);
        break;
    case 1:
        style = (style & ~(WS_CAPTION | WS_BORDER | WS_THICKFRAME)) | WS_BORDER;
        break;
    case 2:
        style |= WS_CAPTION | WS_THICKFRAME;
        break;
    default:
        break;
    }
    if (border >= 0 && border <= 2) SetWindowLongA(window, GWL_STYLE, style);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return 1;
}

// A negative width is refused like two positive ones: neither names a width.
extern "C" int WINAPI VyrSetWrapWidth(HWND window, int widthChars, int widthTwips, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !rec->wordWrap || rec->printView) return 0;
    if ((widthChars > 0 && widthTwips > 0) || widthChars < 0 || widthTwips < 0) return 0;
    rec->wrapWidth = widthChars;
    rec->wrapWidth2 = widthTwips;
    if (repaint) {
        rec->rewrapScope = 3;
        WordWrap(rec, 0, rec->totalLines);
        PaintWindow(rec);
    }
    return 1;
}
