#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "layout/layout.h"

// Absolute positions survive re-wrapping: they count the characters of the
// earlier lines, plus the implicit CR LF of each line in text mode.

namespace {

int LineEndWidth(const InstanceRecord* rec) { return rec->wordWrap ? 0 : 2; }

int GetScrLineHeightOnly(InstanceRecord* rec, int line) { return GetScrLineHeight(rec, line, 0); }
int GetLineFontHeightOnly(InstanceRecord* rec, int line) { return GetLineFontHeight(rec, line, nullptr, nullptr); }
int FramePaintedLast(InstanceRecord* rec) { return rec->textFrameTable ? rec->textFrameTable[0].lastPainted : 0; }

// Rows of the default font that fit the text area.
int RowsThatFit(InstanceRecord* rec) {
    const FontEntry* entry = FontAt(rec, 0);
    int height = entry && entry->height > 0 ? entry->height : 1;
    return std::max(1, rec->textHeight / height);
}

}  // namespace

const CursorGeometry kLayoutGeometry = {ColToPix,        PixToCol, PixToColEx,           PixToLine,
                                        LineToPixY,      GetLineX, GetScrLineHeightOnly, GetLineFontHeightOnly,
                                        FramePaintedLast};
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
CursorGeometry gCursorGeometry = kLayoutGeometry;
// A test instrument, off in the product: the unit test program sets it once
// before its first control, and the product only reads it.
bool gCheckPositionCache = false;

// Start of `line` as an absolute position.  The walk starts at the cached
// line when that lies at or before it, so typing on one line costs no walk
// over the whole document.
static int LineStartPos(InstanceRecord* rec, int line, int k) {
    if (rec->absCacheEndWidth != k || rec->absCacheLine > line || rec->absCacheLine >= rec->totalLines) {
        rec->absCacheLine = rec->absCachePos = 0;
        rec->absCacheEndWidth = k;
    }
    int pos = rec->absCachePos;
    for (int i = rec->absCacheLine; i < line; ++i) pos += LineLength(rec, i) + k;
    rec->absCacheLine = line;
    rec->absCachePos = pos;
    if (gCheckPositionCache) {
        int walked = 0;
        for (int i = 0; i < line; ++i) walked += LineLength(rec, i) + k;
        if (walked != pos) {
            fprintf(stderr, "position cache: line %d at %d, walked %d\n", line, pos, walked);
            abort();
        }
    }
    return pos;
}

int RowColToAbs(InstanceRecord* rec, int line, int col) {
    int k = LineEndWidth(rec);
    line = std::clamp(line, 0, std::max(0, rec->totalLines - 1));
    int pos = LineStartPos(rec, line, k);
    int len = LineLength(rec, line);
    if (col > len && col > 0) col = len + k - 1;
    return pos + std::max(col, 0);
}

// The result is the remainder after the lines passed over; no caller needs it.
int AbsToRowCol(InstanceRecord* rec, int pos, int* line, int* col) {
    int outLine = 0, outCol = 0;
    int k = LineEndWidth(rec);
    if (pos >= 0) {
        int last = std::max(0, rec->totalLines - 1);
        int first = 0;
        if (rec->absCacheEndWidth == k && rec->absCacheLine <= last && pos >= rec->absCachePos) {
            first = rec->absCacheLine;
            pos -= rec->absCachePos;
        }
        for (int i = first; i <= last; ++i) {
            int span = LineLength(rec, i) + k;
            if (pos < span) {
                outLine = i;
                outCol = pos;
                break;
            }
            pos -= span;
            if (i == last) {
                outLine = last;
                outCol = std::max(0, span - 1);
            }
        }
    }
    if (line) *line = outLine;
    if (col) *col = outCol;
    return pos;
}

extern "C" int WINAPI VyrRowColToAbs(HWND window, int line, int col) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? RowColToAbs(rec, line, col) : 0;
}

extern "C" int WINAPI VyrAbsToRowCol(HWND window, int pos, int* line, int* col) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (line) *line = 0;
    if (col) *col = 0;
    return AbsToRowCol(rec, pos, line, col);
}

extern "C" int WINAPI SetVyrCursorPos(HWND window, int line, int col, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (col < 0) AbsToRowCol(rec, line, &line, &col);
    if (line >= rec->totalLines) {
        line = rec->totalLines - 1;
        int len = LineLength(rec, line);
        col = rec->wordWrap ? std::max(0, len - 1) : len;
    } else if (line < 0) {
        line = col = 0;
    }
    int len = LineLength(rec, line);
    col = std::clamp(col, 0, len);
    // After the document's closing paragraph mark there is no place to stand.
    if (rec->wordWrap && col == len && len > 0 && line == rec->totalLines - 1 &&
        static_cast<unsigned char>(LineAt(rec, line)->text[len - 1]) == rec->paraChar)
        col = len - 1;
    // The view may have been scrolled away: the new position makes the cursor live.
    rec->cursorLive = 1;
    rec->curLine = line;
    rec->curCol = col;
    int rows = RowsThatFit(rec);
    if (line < rec->beginLine || line > rec->beginLine + rows - 1) rec->beginLine = std::max(0, line - rows / 2);
    rec->curRow = rec->curLine - rec->beginLine;
    if (repaint) {
        PaintWindow(rec);
        PostMessageA(window, WM_CTL_WAKEUP, 0, 0);
    }
    return 1;
}

extern "C" int WINAPI GetVyrCursorPos(HWND window, int* line, int* col) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (col && *col == -1) {
        if (line) *line = RowColToAbs(rec, rec->curLine, rec->curCol);
        return 1;
    }
    if (line) *line = rec->curLine;
    if (col) *col = rec->curCol;
    return 1;
}

extern "C" int WINAPI VyrTextPosToPix(HWND window, int kind, int line, int col, int* x, int* y) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || kind < POS_SCREEN || kind > POS_TEXT) return 0;
    if (line < 0) {
        line = rec->curLine;
        col = rec->curCol;
    } else if (col < 0) {
        AbsToRowCol(rec, line, &line, &col);
    }
    POINT p = {gCursorGeometry.colToPix(rec, col, line, 1024) - rec->winOrgX,
               gCursorGeometry.lineToPixY(rec, line) - rec->winOrgY};
    if (kind != POS_TEXT) {
        p.x += rec->textRect.left;
        p.y += rec->textRect.top;
        if (kind == POS_SCREEN) ClientToScreen(window, &p);
    }
    if (x) *x = p.x;
    if (y) *y = p.y;
    return 1;
}

extern "C" int WINAPI VyrPixToTextPos(HWND window, int kind, int x, int y, int* line, int* col) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || kind < POS_SCREEN || kind > POS_TEXT) return 0;
    POINT p = {x, y};
    if (kind == POS_SCREEN) ScreenToClient(window, &p);
    if (kind != POS_TEXT) {
        p.x -= rec->textRect.left;
        p.y -= rec->textRect.top;
    }
    p.x += rec->winOrgX;
    p.y += rec->winOrgY;
    int foundLine = std::clamp(gCursorGeometry.pixToLine(rec, p.x, p.y), 0, rec->totalLines - 1);
    int foundCol = gCursorGeometry.pixToColEx(rec, p.x, p.y, foundLine);
    if (!col || *col == -1) {
        if (line) *line = RowColToAbs(rec, foundLine, foundCol);
        if (col) *col = -1;
        return 1;
    }
    if (line) *line = foundLine;
    *col = foundCol;
    return 1;
}

extern "C" int WINAPI VyrPosLineAtTop(HWND window, int line, int atTop) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    // The host's line is kept inside the document.
    line = std::clamp(line, 0, rec->totalLines - 1);
    rec->curLine = line;
    rec->curCol = 0;
    rec->beginLine = line;
    rec->curRow = 0;
    if (rec->pageMode) {
        int page = GetLinePage(rec, line);
        if (page != rec->curPage) {
            rec->curPage = page;
            SyncDisplayedPages(rec);
        }
        int top = gCursorGeometry.lineToPixY(rec, line);
        if (!atTop) top = std::max(0, top - rec->textHeight / 2);
        if (top != rec->winOrgY) {
            rec->winOrgY = top;
            SetViewOrigin(rec);
        }
    } else if (!atTop) {
        rec->beginLine = std::max(0, line - rec->winHeightRows / 2);
        rec->curRow = rec->curLine - rec->beginLine;
    }
    return PaintWindow(rec);
}
