/*
 * Finds, reads, selects, deletes and reports the hyperlink at a position, working from character
 * formats alone. IsHypertextFont decides what counts as link text, and the functions walk outward
 * from a position by character until the format changes. Reading and deleting go through
 * ResolveLinkPos, which accepts link text but not a position outside it. Ends of ranges are
 * exclusive: they name the place after the last character, as SetCharBlock expects.
 */
#include <cstddef>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/text_walk.h"
#include "format/font_table.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "foundation/notifications.h"

// A hyperlink is a run of hidden text (its code) directly followed by a run of
// text in a hypertext format (its link text); nothing else marks it.

static_assert(sizeof(HypertextNotice) == 612, "HypertextNotice is the hosts'");
// Each text field spans 302 bytes, the size of the local buffers in VyrGetHypertext2, which copies
// into them without being told their size. Shrinking a field calls for smaller scan limits.
static_assert(offsetof(HypertextNotice, codeText) == 4 && offsetof(HypertextNotice, linkText) == 306 &&
                  offsetof(HypertextNotice, clickKind) == 608,
              "HypertextNotice: the field offsets");

namespace {

constexpr int LINK_TEXT_SCAN_LIMIT = 298;  // bytes after which the link text stops
constexpr int CODE_SCAN_LIMIT = 299;

uint32_t StyleAt(InstanceRecord* rec, TextPos pos) {
    const FontEntry* f = FontAt(rec, GetCharFormatId(rec, pos.line, pos.col));
    return f ? f->style : 0;
}

bool IsHyperAt(InstanceRecord* rec, TextPos pos) {
    return IsHypertextFont(rec, GetCharFormatId(rec, pos.line, pos.col)) != 0;
}

bool IsHiddenAt(InstanceRecord* rec, TextPos pos) { return (StyleAt(rec, pos) & CSTYLE_HIDDEN) != 0; }

// Takes a format id instead of a position, for neighbours that are known by format alone.
bool IsHiddenFormat(InstanceRecord* rec, int id) {
    const FontEntry* f = FontAt(rec, id);
    return f && (f->style & CSTYLE_HIDDEN);
}

// The position (the cursor for a negative line) must name a character of link text.
bool ResolveLinkPos(InstanceRecord* rec, int line, int col, TextPos* pos) {
    *pos = line < 0 ? TextPos{rec->curLine, rec->curCol} : TextPos{line, col};
    return IsCharPos(rec, *pos) && IsHyperAt(rec, *pos);
}

void SetCharBlock(InstanceRecord* rec, TextPos begin, TextPos end) {
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = begin.line;
    rec->hilightBegCol = begin.col;
    rec->hilightEndLine = end.line;
    rec->hilightEndCol = end.col;
    rec->stretchHilight = 0;
}

}  // namespace

// Decides by linkStyleMask and linkColor. With a mask of 0, any format in use that is not a
// picture is a link when its text colour equals linkColor, and pictures are not links.
int IsHypertextFont(InstanceRecord* rec, int formatId) {
    const FontEntry* f = FontAt(rec, formatId);
    if (!f || !f->inUse) return 0;
    const uint32_t mask = rec->linkStyleMask;
    const uint32_t style = f->style;
    if (mask & style & CSTYLE_HYPERLINK) return 1;
    // A mask without the picture bit requires at least one shared style bit; the colour test below
    // still has to pass for text.
    if (mask && !(mask & CSTYLE_PICTURE) && !(style & mask)) return 0;
    // A picture needs every bit of the mask and has no colour test.
    if (style & CSTYLE_PICTURE) return mask && (style & mask) == mask ? 1 : 0;
    return f->textColor == rec->linkColor && !(mask & CSTYLE_HYPERLINK) ? 1 : 0;
}

// Works in two stages, back over the link text and then over the hidden code. With code in columns
// 2 to 5 and text in 6 to 9, column 8 leads to 6 and then 2; from column 4 the first stage is
// skipped.
int GetHypertextStart(InstanceRecord* rec, int* line, int* col) {
    TextPos pos{*line, *col}, prev{};
    if (!IsHiddenAt(rec, pos))
        while (PrevCharPos(rec, pos, &prev) && IsHyperAt(rec, prev)) pos = prev;
    while (PrevCharPos(rec, pos, &prev) && IsHiddenAt(rec, prev)) pos = prev;
    *line = pos.line;
    *col = pos.col;
    return 1;
}

int GetHypertextEnd(InstanceRecord* rec, int* line, int* col) {
    TextPos pos{*line, *col}, end = pos;
    // Hidden characters are accepted until the first visible one. After that, hidden text must
    // itself be in a link format to continue, so the code of a directly following link ends this
    // one.
    bool allHidden = true;
    for (bool more = IsCharPos(rec, pos); more;) {
        // The paragraph mark is left out even when it has the link's format, so deleting the link
        // does not take the mark with it.
        const bool paraChar = pos.col == LineLength(rec, pos.line) - 1 && rec->wordWrap &&
                              LineEndsParagraph(rec, pos.line) &&
                              static_cast<unsigned char>(LineAt(rec, pos.line)->text[pos.col]) == rec->paraChar;
        const bool hidden = IsHiddenAt(rec, pos);
        if (paraChar || !((allHidden && hidden) || IsHyperAt(rec, pos))) break;
        if (!hidden) allHidden = false;
        // Stays on the last character's line instead of moving to the start of the next one.
        end = {pos.line, pos.col + 1};
        more = NextCharPos(rec, pos, &pos);
    }
    *line = end.line;
    *col = end.col;
    return 1;
}

// Output buffers must hold 301 bytes for the link text and 302 for the code, terminators included.
// Either may be null. Both are emptied once a link is found, so a link without code gives an empty
// code string.
extern "C" int WINAPI VyrGetHypertext2(HWND window, int line, int col, LPSTR linkOut, LPSTR codeOut, int select) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    TextPos pos{};
    if (!ResolveLinkPos(rec, line, col, &pos)) return 0;
    if (linkOut) linkOut[0] = '\0';
    if (codeOut) codeOut[0] = '\0';
    if (select) rec->hilightType = SEL_NONE;

    TextPos start = pos, prev{};
    while (PrevCharPos(rec, start, &prev) && IsHyperAt(rec, prev)) start = prev;
    // After this, prev is the character just before the link text, or there is none at the start
    // of the document.
    const bool hasBefore = PrevCharPos(rec, start, &prev);

    // Up to 299 bytes, 300 when a double-byte character ends them.
    char text[302];
    int bytes = 0;
    text[0] = '\0';
    // The default holds when the link text runs to the end of the document; otherwise the loop
    // sets stop to the first place not taken.
    TextPos at = start, stop = DocEndPos(rec);
    for (bool more = true; more;) {
        if (!IsHyperAt(rec, at) || bytes > LINK_TEXT_SCAN_LIMIT) {
            stop = at;
            break;
        }
        AppendCharBytes(rec, at, text, &bytes);
        more = NextCharPos(rec, at, &at);
    }
    if (linkOut) memcpy(linkOut, text, bytes + 1);

    TextPos begin = start;
    if (hasBefore && IsHiddenAt(rec, prev)) {
        TextPos codeStart = prev, before{};
        while (PrevCharPos(rec, codeStart, &before) && IsHiddenAt(rec, before)) codeStart = before;
        begin = codeStart;
        char code[302];
        int codeBytes = 0;
        code[0] = '\0';
        // Takes up to 300 bytes, or 301 when a double-byte character ends them, which with the
        // terminator fills code exactly.
        for (TextPos c = codeStart; !IsHyperAt(rec, c) && codeBytes <= CODE_SCAN_LIMIT;) {
            AppendCharBytes(rec, c, code, &codeBytes);
            if (!NextCharPos(rec, c, &c)) break;
        }
        if (codeOut) memcpy(codeOut, code, codeBytes + 1);
    }
    if (select) {
        // The selection covers code and link text, but a text cut off by the scan limit is
        // selected just up to the cut.
        SetCharBlock(rec, begin, stop);
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

extern "C" int WINAPI VyrGetHypertextEx(HWND window, LPSTR linkOut, LPSTR codeOut, int select) {
    return VyrGetHypertext2(window, -1, 0, linkOut, codeOut, select);
}

extern "C" int WINAPI VyrGetHypertext(HWND window, LPSTR linkOut, LPSTR codeOut) {
    InstanceRecord* rec = GetInstanceRecord(window);
    // No link is reported while the mouse is in the ruler, which also holds back the notice from
    // NotifyHypertext.
    if (!rec || rec->mouseInRuler) return 0;
    return VyrGetHypertext2(window, -1, 0, linkOut, codeOut, 0);
}

int NotifyHypertext(InstanceRecord* rec, int clickKind) {
    if (!rec->hwndParent && !rec->msgCallback && !rec->vbxCallback) return 0;
    HypertextNotice notice{};
    notice.hWnd = rec->hWnd;
    notice.clickKind = clickKind;
    if (!VyrGetHypertext(rec->hWnd, notice.linkText, notice.codeText)) return 0;
    // The notice lives on this function's stack, so a receiver must copy what it wants to keep.
    return int(SendParentMessage(rec, NOTIFY_HYPERLINK, WPARAM(rec->hWnd), LPARAM(&notice), 1));
}

extern "C" int WINAPI VyrDeleteHypertext(HWND window, int line, int col, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    TextPos pos{};
    if (!ResolveLinkPos(rec, line, col, &pos)) return 0;
    // Both walks start from the same position. Unlike the selection in VyrGetHypertext2, this
    // range has no byte limit, so a long link is deleted whole.
    TextPos begin = pos, end = pos;
    GetHypertextStart(rec, &begin.line, &begin.col);
    GetHypertextEnd(rec, &end.line, &end.col);
    SetCharBlock(rec, begin, end);
    return VyrDeleteBlock(window, repaint);
}

// True for a link text of one character with hidden text before it: deleting that character would
// leave the code with no link text.
int IsSoleLinkChar(InstanceRecord* rec, int line, int column) {
    if (!IsCharPos(rec, {line, column}) || !IsHyperAt(rec, {line, column})) return 0;
    return IsHiddenFormat(rec, GetPrevCharFormatId(rec, line, column)) &&
                   !IsHypertextFont(rec, GetNextCharFormatId(rec, line, column))
               ? 1
               : 0;
}

int SkipHiddenForward(InstanceRecord* rec) {
    while (IsCharPos(rec, {rec->curLine, rec->curCol}) &&
           IsHiddenFont(rec, GetCharFormatId(rec, rec->curLine, rec->curCol))) {
        rec->motionCode = MOTION_BACK;
        const int len = LineLength(rec, rec->curLine);
        if (rec->curCol + 1 < len) {
            ++rec->curCol;
        } else if (rec->curLine + 1 < rec->totalLines) {
            ++rec->curLine;
            rec->curCol = 0;
        } else {
            // At the end of the document the cursor goes one past the last character, where the
            // IsCharPos test ends the loop.
            rec->curCol = len;
        }
    }
    rec->curRow = rec->curLine - rec->beginLine;
    return 1;
}
