/*
 * Copies a control's InstanceRecord into a FieldsRecord and applies a changed record back.
 * GetVyrFields asks GetVyrFieldsAlt for the cursor line; that call writes the scalar state itself,
 * leaves text and fonts to FillLine, and paragraph, frame and section values to FillLineContext.
 * SetVyrFields goes the other way: it checks the record size, brings cursor, view and selection
 * into range, stores the settings, may replace or insert one line through LineToChange and
 * ReplaceLine, and repaints last. A host reads a record before applying one, since the read stamps
 * the size that the write demands.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "format/sections.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "layout/layout.h"

// The state snapshot: the control's state with one line of text in a fixed
// 924-byte record that hosts read, change and apply back.

static_assert(sizeof(FieldsRecord) == VYR_FIELDS_RECORD_SIZE, "FieldsRecord is the hosts'");
// These assertions pin the layout field by field: a field inserted, moved or resized among the
// others stops the build instead of shifting what a host reads.
static_assert(offsetof(FieldsRecord, recordSize) == 0 &&
                  offsetof(FieldsRecord, curCol) == 4 &&
                  offsetof(FieldsRecord, refreshEnabled) == 8 &&
                  offsetof(FieldsRecord, rewrapScope) == 12 &&
                  offsetof(FieldsRecord, curRow) == 16 &&
                  offsetof(FieldsRecord, beginLine) == 20,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, curLine) == 24 &&
                  offsetof(FieldsRecord, bkColor) == 28 &&
                  offsetof(FieldsRecord, ribbonBkColor) == 32 &&
                  offsetof(FieldsRecord, ribbonTextColor) == 36 &&
                  offsetof(FieldsRecord, hilightType) == 40 &&
                  offsetof(FieldsRecord, hilightBegCol) == 44,
              "FieldsRecord: the field offsets");
// The text and font arrays take 300 bytes each: 64 + 300 = 364, and 364 + 300 = 664, where
// linePara follows.
static_assert(offsetof(FieldsRecord, hilightEndCol) == 48 &&
                  offsetof(FieldsRecord, hilightBegLine) == 52 &&
                  offsetof(FieldsRecord, hilightEndLine) == 56 &&
                  offsetof(FieldsRecord, stretchHilight) == 60 &&
                  offsetof(FieldsRecord, lineText) == 64 &&
                  offsetof(FieldsRecord, lineFonts) == 364,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, linePara) == 664 &&
                  offsetof(FieldsRecord, lineLength) == 668 &&
                  offsetof(FieldsRecord, lineAction) == 672 &&
                  offsetof(FieldsRecord, fontCompaction) == 676 &&
                  offsetof(FieldsRecord, dimProtectedText) == 680 &&
                  offsetof(FieldsRecord, hyperlinkDblClick) == 684,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, caretOnProtected) == 688 &&
                  offsetof(FieldsRecord, linkStyleMask) == 692 &&
                  offsetof(FieldsRecord, linkColor) == 696 &&
                  offsetof(FieldsRecord, snapToGrid) == 700 &&
                  offsetof(FieldsRecord, htmlMode) == 704 &&
                  offsetof(FieldsRecord, showTableGrid) == 708,
              "FieldsRecord: the field offsets");
// The two handles lie four bytes apart, so the layout holds only where a handle field takes 32
// bits. Each rectangle takes 16 bytes: 720 to 736, then 736 to 752.
static_assert(offsetof(FieldsRecord, hWnd) == 712 &&
                  offsetof(FieldsRecord, hdcWindow) == 716 &&
                  offsetof(FieldsRecord, clientRect) == 720 &&
                  offsetof(FieldsRecord, textRect) == 736 &&
                  offsetof(FieldsRecord, totalLines) == 752 &&
                  offsetof(FieldsRecord, mouseLine) == 756,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, reservedValue) == 760 &&
                  offsetof(FieldsRecord, paraCount) == 764 &&
                  offsetof(FieldsRecord, totalFonts) == 768 &&
                  offsetof(FieldsRecord, styleCount) == 772 &&
                  offsetof(FieldsRecord, winWidthChars) == 776 &&
                  offsetof(FieldsRecord, winHeightRows) == 780,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, winOrgX) == 784 &&
                  offsetof(FieldsRecord, mouseCol) == 788 &&
                  offsetof(FieldsRecord, modifyCount) == 792 &&
                  offsetof(FieldsRecord, wordWrap) == 796 &&
                  offsetof(FieldsRecord, paraLeftIndent) == 800 &&
                  offsetof(FieldsRecord, paraRightIndent) == 804,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, paraFirstIndent) == 808 &&
                  offsetof(FieldsRecord, paraFlags) == 812 &&
                  offsetof(FieldsRecord, paraTabId) == 816 &&
                  offsetof(FieldsRecord, lineCell) == 820 &&
                  offsetof(FieldsRecord, paraShading) == 824 &&
                  offsetof(FieldsRecord, lineParaFrame) == 828,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, paraSpaceBefore) == 832 &&
                  offsetof(FieldsRecord, paraSpaceAfter) == 836 &&
                  offsetof(FieldsRecord, paraSpaceBetween) == 840 &&
                  offsetof(FieldsRecord, paraStyleId) == 844 &&
                  offsetof(FieldsRecord, paraAuxId) == 848 &&
                  offsetof(FieldsRecord, paraPflags) == 852,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, lineSection) == 856 &&
                  offsetof(FieldsRecord, sectLeftMargin) == 860 &&
                  offsetof(FieldsRecord, sectRightMargin) == 864 &&
                  offsetof(FieldsRecord, sectTopMargin) == 868 &&
                  offsetof(FieldsRecord, sectBottomMargin) == 872 &&
                  offsetof(FieldsRecord, sectColumns) == 876,
              "FieldsRecord: the field offsets");
static_assert(offsetof(FieldsRecord, curPage) == 880 &&
                  offsetof(FieldsRecord, pageCount) == 884 &&
                  offsetof(FieldsRecord, mouseDownX) == 888 &&
                  offsetof(FieldsRecord, mouseDownY) == 892 &&
                  offsetof(FieldsRecord, printView) == 896 &&
                  offsetof(FieldsRecord, pageMode) == 900,
              "FieldsRecord: the field offsets");
// The last field ends at 920 + 4 = 924, so the record has no spare room at its end.
static_assert(offsetof(FieldsRecord, fittedView) == 904 &&
                  offsetof(FieldsRecord, showParaMarks) == 908 &&
                  offsetof(FieldsRecord, showHiddenText) == 912 &&
                  offsetof(FieldsRecord, lastControlCommand) == 916 &&
                  offsetof(FieldsRecord, lineFrameFlags) == 920,
              "FieldsRecord: the field offsets");

namespace {

// One less than the 300 bytes of lineText, so a line cut to this length still ends in a zero byte.
constexpr int SNAPSHOT_LINE_MAX = 299;
// The column limit while word wrap is off, where the cursor may stand beyond the end of its line's
// text.
constexpr int SNAPSHOT_TEXT_MODE_COL_MAX = 297;
constexpr int SNAPSHOT_RESERVED = 200;
// Keeps the red, green and blue bytes of a COLORREF and drops the high byte.
constexpr COLORREF COLOR_BITS = 0xFFFFFF;

// The cast cuts toward zero. At 1440 twips to the inch, 1.25 inches gives 1800.
int Twips(float inches) { return int(inches * TWIPS_PER_INCH); }

// A longer line is cut to its first 299 bytes, and a line without a record reads as empty.
// Clearing the whole text array first provides the terminating zero.
void FillLine(InstanceRecord* rec, FieldsRecord* out, int line) {
    const LineRecord* rl = LineAt(rec, line);
    const int len = std::min(rl ? rl->len : 0, SNAPSHOT_LINE_MAX);
    memset(out->lineText, 0, sizeof out->lineText);
    if (len) memcpy(out->lineText, rl->text, len);
    int padding = 0;
    for (int c = 0; c < len; ++c) out->lineFonts[c] = BYTE(GetCharFormatId(rec, line, c));
    if (len > 0) {
        // Font entries past the text repeat the last character's font, so a host that lengthens
        // the text need not fill them in. A picture's entry must not spread to typed text, so the
        // padding is then 0, as it is for an empty line.
        const int lastId = GetCharFormatId(rec, line, len - 1);
        const FontEntry* last = FontAt(rec, lastId);
        padding = last && (last->style & CSTYLE_PICTURE) ? 0 : BYTE(lastId);
    }
    memset(out->lineFonts + len, padding, sizeof out->lineFonts - len);
    out->lineLength = len;
    out->linePara = rl ? rl->para : 0;
    // No action is the resting state: a record applied back as it was read leaves the document's
    // text alone.
    out->lineAction = 0;
}

// These values describe the requested line for the host's information. SetVyrFields does not read
// them back, apart from linePara, which FillLine supplies.
void FillLineContext(InstanceRecord* rec, FieldsRecord* out, int line) {
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat para = LineParaFormat(rec, line);
    out->paraLeftIndent = para.leftIndent;
    out->paraRightIndent = para.rightIndent;
    out->paraFirstIndent = para.firstIndent;
    out->paraFlags = para.flags;
    out->paraTabId = para.tabId;
    out->paraShading = para.shading;
    out->paraSpaceBefore = para.spaceBefore;
    out->paraSpaceAfter = para.spaceAfter;
    out->paraSpaceBetween = para.spaceBetween;
    out->paraStyleId = para.styleId;
    out->paraAuxId = para.auxId;
    out->paraPflags = para.pflags;
    out->lineCell = rl ? rl->cell : 0;
    out->lineParaFrame = rl ? rl->paraFrame : 0;
    const int frame = out->lineParaFrame;
    // Frame 0 means the line is in no frame, so only indexes from 1 to paraFrameCount - 1 reach
    // the table; others report flags of 0.
    out->lineFrameFlags =
        rec->paraFrameTable && frame > 0 && frame < rec->paraFrameCount ? rec->paraFrameTable[frame].flags : 0;
    const int section = GetLineSect(rec, line);
    out->lineSection = section;
    // The section table may be absent and the index is checked against it before use; margins are
    // stored in inches and handed out in twips.
    if (rec->sectionTable && section >= 0 && section < rec->sectionCount) {
        const SectionRecord& s = rec->sectionTable[section];
        out->sectLeftMargin = Twips(s.leftMargin);
        out->sectRightMargin = Twips(s.rightMargin);
        out->sectTopMargin = Twips(s.topMargin);
        out->sectBottomMargin = Twips(s.bottomMargin);
        out->sectColumns = s.columns;
    }
}

// Opens or picks the line a lineAction changes; -1 when there is none to change.
int LineToChange(InstanceRecord* rec, int action) {
    if (action == 1) return rec->curLine;
    if (action == 2) return InsertDeleteLines(rec, rec->curLine, 1, INSDEL_BEFORE) ? rec->curLine : -1;
    if (action == 3) return InsertDeleteLines(rec, rec->curLine, 1, INSDEL_AFTER) ? rec->curLine + 1 : -1;
    return -1;
}

// Puts the record's text, fonts and paragraph into an existing line. The length from the host is
// clamped in the record itself, so the host sees the corrected value after the call.
bool ReplaceLine(InstanceRecord* rec, FieldsRecord* in, int line) {
    in->lineLength = std::clamp(in->lineLength, 0, SNAPSHOT_LINE_MAX);
    const int n = in->lineLength;
    // The line is resized from its present length to the new one before characters are written. On
    // failure nothing is counted as a modification.
    if (!LineAlloc(rec, line, LineLength(rec, line), n)) return false;
    if (n > 0) {
        uint16_t ids[SNAPSHOT_LINE_MAX];
        uint8_t lead[SNAPSHOT_LINE_MAX] = {};
        // The host may name a font that is not in use; such a character falls back to font 0
        // instead of pointing at an unused entry.
        for (int c = 0; c < n; ++c) ids[c] = IsUsedFontId(rec, in->lineFonts[c]) ? in->lineFonts[c] : 0;
        PutLineChars(rec, line, 0, n, in->lineText, gMbcsMode ? lead : nullptr, ids, nullptr);
    }
    LineRecord* rl = LineAt(rec, line);
    // A paragraph index outside the table falls back to paragraph 0, so the line keeps a valid
    // reference.
    rl->para = in->linePara >= 0 && in->linePara < rec->paraCount ? in->linePara : 0;
    // Only a real text change counts as a modification; the modifyCount in the host's record is
    // not applied.
    ++rec->modifyCount;
    return true;
}

}  // namespace

// Sets the text and the page background together, so a colour set earlier through
// VyrSetBorderColor is replaced too.
int ApplyBkColor(InstanceRecord* rec, COLORREF color) {
    rec->bkColor = rec->pageBkColor = color & COLOR_BITS;
    // The palette description is made again with the new colour.
    OurFree(rec->logPalette);
    // Cleared at once, so the freed block cannot be used or freed again through the record.
    rec->logPalette = nullptr;
    rec->paletteResetPending = 1;
    if (rec->hWnd) InvalidateRect(rec->hWnd, nullptr, TRUE);
    return 1;
}

// Fills the record for one line, where -1 stands for the cursor line. For another line outside 0
// to totalLines - 1 it returns 0 before writing anything to the record.
extern "C" int WINAPI GetVyrFieldsAlt(HWND window, FieldsRecord* out, int line) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !out) return 0;
    if (line == -1) line = rec->curLine;
    if (line < 0 || line >= rec->totalLines) return 0;

    out->recordSize = VYR_FIELDS_RECORD_SIZE;
    out->curCol = rec->curCol;
    out->refreshEnabled = rec->refreshEnabled;
    // The scope has a meaning only with word wrap, so it reads as 0 without it.
    out->rewrapScope = rec->wordWrap ? rec->rewrapScope : 0;
    out->curRow = rec->curRow;
    out->beginLine = rec->beginLine;
    out->curLine = rec->curLine;
    out->bkColor = rec->bkColor;
    out->ribbonBkColor = rec->ribbonBkColor;
    out->ribbonTextColor = rec->ribbonTextColor;
    // Reading also tidies the control: positions left over from an ended selection are zeroed in
    // the instance itself, and a line block loses its columns, which it does not use. The host
    // then gets the same values the control holds.
    if (rec->hilightType == SEL_NONE) {
        rec->hilightBegLine = rec->hilightEndLine = rec->hilightBegCol = rec->hilightEndCol = 0;
    } else if (rec->hilightType == SEL_LINE_BLOCK) {
        rec->hilightBegCol = rec->hilightEndCol = 0;
    }
    out->hilightType = rec->hilightType;
    out->hilightBegCol = rec->hilightBegCol;
    out->hilightEndCol = rec->hilightEndCol;
    out->hilightBegLine = rec->hilightBegLine;
    out->hilightEndLine = rec->hilightEndLine;
    out->stretchHilight = rec->stretchHilight;
    FillLine(rec, out, line);
    out->fontCompaction = rec->fontCompaction;
    out->dimProtectedText = rec->dimProtectedText;
    out->hyperlinkDblClick = rec->hyperlinkDblClick;
    out->caretOnProtected = rec->caretOnProtected;
    out->linkStyleMask = int(rec->linkStyleMask);
    out->linkColor = rec->linkColor;
    out->snapToGrid = rec->snapToGrid;
    out->htmlMode = rec->htmlMode;
    out->showTableGrid = rec->showTableGrid;
    out->hWnd = rec->hWnd;
    out->hdcWindow = rec->hdcWindow;
    out->clientRect = rec->clientRect;
    out->textRect = rec->textRect;
    out->totalLines = rec->totalLines;
    out->mouseLine = rec->mouseLine;
    out->reservedValue = SNAPSHOT_RESERVED;
    out->paraCount = rec->paraCount;
    out->totalFonts = rec->totalFonts;
    out->styleCount = rec->styleCount;
    out->winWidthChars = rec->winWidthChars;
    out->winHeightRows = rec->winHeightRows;
    out->winOrgX = rec->winOrgX;
    out->mouseCol = rec->mouseCol;
    out->modifyCount = rec->modifyCount;
    out->wordWrap = rec->wordWrap;
    FillLineContext(rec, out, line);
    out->curPage = rec->curPage;
    out->pageCount = rec->pageCount;
    out->mouseDownX = rec->mouseDownX;
    out->mouseDownY = rec->mouseDownY;
    out->printView = rec->printView;
    out->pageMode = rec->pageMode;
    out->fittedView = rec->fittedView;
    out->showParaMarks = rec->showParaMarks;
    out->showHiddenText = rec->showHiddenText;
    out->lastControlCommand = rec->lastControlCommand;
    return 1;
}

extern "C" int WINAPI GetVyrFields(HWND window, FieldsRecord* out) { return GetVyrFieldsAlt(window, out, -1); }

// Applies the fields a host may change and ignores the rest, such as the handles, rectangles,
// totals, wordWrap and the section margins. Out-of-range positions are corrected, not refused, and
// a correction widens the repaint.
extern "C" int WINAPI SetVyrFields(HWND window, FieldsRecord* in) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !in) return 0;
    // Tested before other fields are read, since with a different size their offsets cannot be
    // relied on.
    if (in->recordSize != VYR_FIELDS_RECORD_SIZE) return ReportError(rec, MSG_INVALID_DLL_VERSION, "SetVyrField");
    const int action = in->lineAction;
    const bool lineChange = action >= 1 && action <= 3;
    // A new line must fit under the line limit before anything is applied.
    if ((action == 2 || action == 3) && !GrowLinePtrArray(rec, rec->totalLines + 1))
        return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "SetVyrField");

    // The repaint starts as the cursor's row alone. Each value that was corrected, or that changes
    // the look of the window, raises it to the whole window, and nothing lowers it again.
    int scope = PAINT_ROW;
    auto correct = [&] { scope = PAINT_ALL; };

    // The cursor, and a view that holds it.
    const int line = std::clamp(in->curLine, 0, rec->totalLines - 1);
    if (line != in->curLine) correct();
    // At least one row is assumed. With 0 rows the lower bound below would be line + 1, above the
    // upper bound, which std::clamp does not allow.
    const int rows = std::max(rec->winHeightRows, 1);
    const int begin = std::clamp(in->beginLine, std::max(line - (rows - 1), 0), line);
    if (begin != in->beginLine) correct();
    // Three separate cases need the full repaint: the host's top line was corrected, the view
    // scrolls from its present top, or the host's curRow disagrees with the other two values. A
    // consistent move inside the same view keeps the row repaint.
    if (begin != rec->beginLine) correct();
    if (in->curRow != line - begin) correct();
    const int colMax = rec->wordWrap ? LineLength(rec, line) : SNAPSHOT_TEXT_MODE_COL_MAX;
    const int col = std::clamp(in->curCol, 0, colMax);
    if (col != in->curCol) correct();
    rec->curLine = line;
    rec->beginLine = begin;
    rec->curRow = line - begin;
    rec->curCol = col;

    // Compared without the high byte, so a difference there alone does not discard the palette and
    // invalidate the window.
    if ((in->bkColor & COLOR_BITS) != rec->bkColor) {
        ApplyBkColor(rec, in->bkColor);
        correct();
    }
    const COLORREF ribbonBk = in->ribbonBkColor & COLOR_BITS, ribbonText = in->ribbonTextColor & COLOR_BITS;
    if (ribbonBk != rec->ribbonBkColor || ribbonText != rec->ribbonTextColor) {
        rec->ribbonBkColor = ribbonBk;
        rec->ribbonTextColor = ribbonText;
        correct();
        if (rec->showStatus) DrawStatusRibbon(rec);
    }

    rec->linkColor = in->linkColor;
    // Compared before the assignments below, which would otherwise hide the change.
    if (in->snapToGrid != rec->snapToGrid || in->htmlMode != rec->htmlMode || in->showTableGrid != rec->showTableGrid)
        correct();
    rec->snapToGrid = in->snapToGrid;
    rec->htmlMode = in->htmlMode;
    rec->showTableGrid = in->showTableGrid;
    rec->dimProtectedText = in->dimProtectedText;
    // An unknown selection type becomes no selection.
    rec->hilightType = in->hilightType >= SEL_NONE && in->hilightType <= SEL_CHAR_BLOCK ? in->hilightType : SEL_NONE;
    const int last = rec->totalLines - 1;
    rec->hilightBegLine = std::clamp(in->hilightBegLine, 0, last);
    rec->hilightEndLine = std::clamp(in->hilightEndLine, 0, last);
    // The columns come after the lines because each limit is the length of the line already
    // clamped. A column of 80 on a line of 25 characters becomes 25.
    rec->hilightBegCol = std::clamp(in->hilightBegCol, 0, LineLength(rec, rec->hilightBegLine));
    rec->hilightEndCol = std::clamp(in->hilightEndCol, 0, LineLength(rec, rec->hilightEndLine));
    rec->stretchHilight = in->stretchHilight;
    rec->linkStyleMask = uint32_t(in->linkStyleMask);
    rec->hyperlinkDblClick = in->hyperlinkDblClick;
    rec->caretOnProtected = in->caretOnProtected;

    if (lineChange) {
        // The changed line moves every later undo position.
        FlushUndo(rec);
        const int target = LineToChange(rec, action);
        if (target >= 0 && ReplaceLine(rec, in, target)) {
            rec->firstDirtyLine = std::min(rec->firstDirtyLine, target);
            correct();
        }
    }

    rec->rewrapScope = in->rewrapScope;
    rec->fontCompaction = in->fontCompaction;
    // Turning refresh back on needs the whole window, since changes made while it was off may not
    // have been painted. The old value must be read before it is overwritten.
    if (in->refreshEnabled && !rec->refreshEnabled) correct();
    rec->refreshEnabled = in->refreshEnabled;
    // Set last, when all corrections are known, and directly before the paint that uses it.
    rec->paintFlag = scope;
    PaintWindow(rec);
    return 1;
}
