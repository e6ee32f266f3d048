// The exported line readers and writers.  They act with the host's authority:
// read-only mode and protection do not apply.

#include <algorithm>
#include <cstring>
#include <vector>

#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"

namespace {

// Copies at most HOST_LINE_MAX characters of a line into the host's buffers.
int ReadLine(InstanceRecord* rec, int line, char* textOut, uint8_t* leadOut, uint16_t* idsOut) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return -1;
    const int count = std::min(rl->len, HOST_LINE_MAX);
    if (textOut) {
        if (count > 0) memcpy(textOut, rl->text, count);
        textOut[count] = '\0';
    }
    if (leadOut && gMbcsMode) {
        for (int i = 0; i < count; ++i) leadOut[i] = static_cast<uint8_t>(GetLeadByteAt(rec, line, i));
    }
    if (idsOut) {
        for (int i = 0; i < count; ++i) idsOut[i] = static_cast<uint16_t>(GetCharFormatId(rec, line, i));
    }
    return count;
}

// In word-wrap mode a column past a line's end is no place to stand: the
// cursor and the block keep to a line the host shortened, and the cursor
// never stands after the document's closing paragraph mark.  (Text mode lets
// the cursor stand past any line's end.)
void KeepPositionsOnLine(InstanceRecord* rec, int line) {
    if (!rec->wordWrap) return;
    const LineRecord* rl = LineAt(rec, line);
    const int len = rl ? rl->len : 0;
    if (rec->curLine == line) {
        rec->curCol = std::clamp(rec->curCol, 0, len);
        if (len > 0 && rec->curCol == len && line == rec->totalLines - 1 &&
            static_cast<unsigned char>(rl->text[len - 1]) == rec->paraChar)
            rec->curCol = len - 1;
    }
    if (rec->hilightType == SEL_NONE) return;
    if (rec->hilightBegLine == line) rec->hilightBegCol = std::clamp(rec->hilightBegCol, 0, len);
    if (rec->hilightEndLine == line) rec->hilightEndCol = std::clamp(rec->hilightEndCol, 0, len);
}

// Replaces the text of a line (line = totalLines appends one).  The host's
// arrays are read for exactly as many characters as the text keeps.
int WriteLine(InstanceRecord* rec, int line, const char* text, const uint8_t* lead, const uint16_t* ids) {
    if (line == rec->totalLines) {
        if (!GrowLinePtrArray(rec, rec->totalLines + 1)) return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "SetVyrLine");
        if (!InsertDeleteLines(rec, rec->totalLines - 1, 1, INSDEL_AFTER)) return 0;
    }
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    FlushUndo(rec);  // later undo steps would replay at shifted positions
    const int count = static_cast<int>(strnlen(text, HOST_LINE_MAX + 1));
    const int kept = std::min(count, HOST_LINE_MAX);
    const int oldLen = rl->len;

    // The formats the characters end with: kept ones stay, new ones take the old last one's.
    int tailId = oldLen > 0 ? GetCharFormatId(rec, line, oldLen - 1) : 0;
    if (rec->fontTable && tailId < rec->totalFonts && (rec->fontTable[tailId].style & CSTYLE_PICTURE)) tailId = 0;
    std::vector<uint16_t> formats(kept);
    for (int i = 0; i < kept; ++i) {
        formats[i] = static_cast<uint16_t>(i < oldLen ? GetCharFormatId(rec, line, i) : tailId);
        if (ids && IsUsedFontId(rec, ids[i])) formats[i] = ids[i];
    }

    if (!LineAlloc(rec, line, oldLen, kept)) return 0;
    if (kept == 0) {
        KeepPositionsOnLine(rec, line);
        return 1;
    }
    // The text goes in first: when the arrays cannot be made, the line still
    // holds the new text, with valid formats, rather than unwritten bytes.
    memcpy(rl->text, text, kept);
    ++rec->modifyCount;
    KeepPositionsOnLine(rec, line);
    return PutLineChars(rec, line, 0, kept, nullptr, gMbcsMode ? lead : nullptr, formats.data(), nullptr);
}

int LineWriter(HWND window, int line, const char* text, const uint8_t* lead, const uint16_t* ids) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec && text ? WriteLine(rec, line, text, lead, ids) : 0;
    });
}

int LineReader(HWND window, int line, char* textOut, uint8_t* leadOut, uint16_t* idsOut) {
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? ReadLine(rec, line, textOut, leadOut, idsOut) : -1;
    });
}

}  // namespace

extern "C" int WINAPI VyrGetLineEx(HWND window, int line, LPSTR textOut, BYTE* leadOut, WORD* formatIdsOut) {
    return LineReader(window, line, textOut, leadOut, formatIdsOut);
}

extern "C" int WINAPI VyrGetLine(HWND window, int line, LPSTR textOut, WORD* formatIdsOut) {
    return LineReader(window, line, textOut, nullptr, formatIdsOut);
}

extern "C" int WINAPI GetVyrLine(HWND window, int line, LPSTR textOut, BYTE* formatIdsOut) {
    uint16_t ids[HOST_LINE_MAX];
    const int count = LineReader(window, line, textOut, nullptr, formatIdsOut ? ids : nullptr);
    if (formatIdsOut) {
        for (int i = 0; i < count; ++i) formatIdsOut[i] = static_cast<BYTE>(ids[i] & 0xFF);
    }
    return count;
}

extern "C" int WINAPI VyrSetLineEx(HWND window, int line, LPCSTR text, const BYTE* lead, const WORD* formatIds) {
    return LineWriter(window, line, text, lead, formatIds);
}

extern "C" int WINAPI VyrSetLine(HWND window, int line, LPCSTR text, const WORD* formatIds) {
    return LineWriter(window, line, text, nullptr, formatIds);
}

extern "C" int WINAPI SetVyrLine(HWND window, int line, LPCSTR text, const BYTE* formatIds) {
    return Firewall(0, [&]() -> int {
        if (!text || !formatIds) return LineWriter(window, line, text, nullptr, nullptr);
        // One byte id per character the line keeps, widened.
        const int kept = static_cast<int>(strnlen(text, HOST_LINE_MAX));
        uint16_t ids[HOST_LINE_MAX];
        for (int i = 0; i < kept; ++i) ids[i] = formatIds[i];
        return LineWriter(window, line, text, nullptr, ids);
    });
}

extern "C" int WINAPI VyrGetLineInfo(HWND window, int line, int* paraId, int* cellId, int* frameId, int* colX, int* y,
                                     int* height, DWORD* lineFlags, DWORD* infoFlags) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        if (line == -1) line = rec->curLine;
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) return 0;
        if (paraId) *paraId = rl->para;
        if (cellId) *cellId = rl->cell;
        if (frameId) *frameId = rl->paraFrame;
        if (colX) *colX = rl->colX;
        if (y) *y = rl->y;
        if (height) *height = rl->height;
        if (lineFlags) *lineFlags = rl->flags;
        if (infoFlags) *infoFlags = rl->info ? rl->info->flags : 0;
        return 1;
    });
}
