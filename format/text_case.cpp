/*
 * Changes the case of the selection in place. VyrSetTextCase normalizes the block, cuts it into
 * one column range per line and passes each to SetLineTextCase, which locks the text and converts
 * the characters whose format KeepsCase does not exempt. The line lengths stay as they are, so no
 * array is resized.
 */
#include "format/text_case.h"

#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"

namespace {

// Text of these formats keeps its case.
constexpr uint32_t CASE_KEEPING_STYLES = CSTYLE_HIDDEN | CSTYLE_FNOTE_TEXT | CSTYLE_FNOTE_REST;

bool KeepsCase(InstanceRecord* rec, int formatId) {
    const FontEntry* entry = FontAt(rec, formatId);
    // An id without a font entry does not keep its case, so its text is converted.
    return entry && (entry->style & CASE_KEEPING_STYLES);
}

// The code page's own rules, so accented letters convert too.
void ConvertRun(char* text, int count, int upper) {
    if (upper)
        PlatformUpperCase(text, count);
    else
        PlatformLowerCase(text, count);
}

}  // namespace

int SetLineTextCase(InstanceRecord* rec, int line, int first, int last, int upper) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return 1;
    first = std::max(first, 0);
    last = std::min(last, rl->len - 1);
    if (first > last) return 1;
    char* text = nullptr;
    if (!LockLineText(rec, line, &text, nullptr) || !text) return 1;
    if (IsPackedFormat(rl)) {
        // One id covers a packed line, so a single test decides the whole range.
        if (!KeepsCase(rec, rl->cfmt.packed.id)) ConvertRun(text + first, last - first + 1, upper);
    } else {
        for (int col = first; col <= last; ++col)
            if (!KeepsCase(rec, GetCharFormatId(rec, line, col))) ConvertRun(text + col, 1, upper);
    }
    UnlockLineText(rec, line);
    return 1;
}

// No undo step is recorded and protection is not tested: only the letters
// change, never the formats or the lines.
extern "C" int WINAPI VyrSetTextCase(HWND window, int upper, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    // Multi-byte text is refused: ConvertRun gets the characters without their lead bytes.
    if (!rec || gMbcsMode || rec->hilightType == SEL_NONE) return 0;
    if (!NormalizeBlock(rec)) return 0;
    if (rec->hilightType == SEL_CHAR_BLOCK && !ExtendBlockOverFootnotes(rec)) return 0;

    int begLine = rec->hilightBegLine;
    int endLine = rec->hilightEndLine;
    int begCol = rec->hilightBegCol;
    int endCol = rec->hilightEndCol;
    if (rec->hilightType == SEL_LINE_BLOCK) {
        begCol = 0;
        // The end column is exclusive, so the line's length selects its last character too.
        endCol = LineLength(rec, endLine);
    }
    if (begLine == endLine) {
        SetLineTextCase(rec, begLine, begCol, endCol - 1, upper);
    } else {
        SetLineTextCase(rec, begLine, begCol, LineLength(rec, begLine) - 1, upper);
        for (int line = begLine + 1; line < endLine; ++line)
            SetLineTextCase(rec, line, 0, LineLength(rec, line) - 1, upper);
        SetLineTextCase(rec, endLine, 0, endCol - 1, upper);
    }
    // Writing through the locked text does not raise the count, so it is done here.
    ++rec->modifyCount;
    if (repaint) PaintWindow(rec);
    return 1;
}
