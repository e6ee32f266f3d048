/*
 * Keeps frames as runs of lines: a line record carries the id of its frame, while the frame record
 * holds position and size in twips. The exported calls pass through WithFrames, check their
 * arguments, change the frame record or the lines, and then repaginate or repaint if something
 * visible changed. Insertion goes through CreateParaFrame, which takes a slot, works out the
 * position and puts a first line where FindFrameAnchorLine says. Moving a frame uses the same
 * anchor search and then carries the line records over to the new place. Because taking a slot can
 * replace the frame table, references into it are fetched after that step.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "format/char_widths.h"
#include "format/para_frame.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "layout/layout.h"
#include "layout/page_internal.h"
#include "objects/objects.h"
#include "ui/param_dialogs.h"

// Paragraph frames and drawing objects: creation, queries, settings and the
// deletion at the cursor.  Every frame id, whether a host's or a line's or a
// picture's (those come from files), is used only inside 1..paraFrameCount-1.

using namespace pages;

namespace {

// Passed as zOrder, this leaves the stored order alone, so that VyrSetObjectAttrib, which has no
// such parameter, can share the code of the Ex call.
constexpr int KEEP_Z_ORDER = -9999;
// Passed as x to VyrMovePictFrame, this keeps both coordinates and y is ignored; the call still
// counts a modification and repaginates.
constexpr int KEEP_PICT_POSITION = -31234;

// Runs the body only when the window has an instance with a frame table, so the bodies may index
// the table without testing it again. Otherwise the result is 0, the same value the bodies return
// on failure.
template <class Body>
int WithFrames(HWND window, Body body) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->paraFrameTable) return 0;
        return body(rec);
    });
}

int PageLast(const InstanceRecord* rec, int page) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount) return rec->totalLines - 1;
    return page + 1 < rec->pageCount ? rec->pageTable[page + 1].firstLine - 1 : rec->totalLines - 1;
}
// The table's value is clamped to the lines that exist now, so an entry left beyond the end of a
// shortened text still gives a valid index, and 0 in an empty document.
int PageFirst(const InstanceRecord* rec, int page) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
    return std::clamp(rec->pageTable[page].firstLine, 0, std::max(rec->totalLines - 1, 0));
}

uint32_t HdrFtrBits(const InstanceRecord* rec, int line) { return ParaFlags(rec, line) & PFLAG_HDRFTR_MASK; }

// The frame of the cursor line, else of the framed picture at the cursor; 0 with neither.
int FrameAtCursor(InstanceRecord* rec) {
    if (int f = FrameOf(rec, rec->curLine)) return f;
    int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
    if (rec->fontTable && id > 0 && id < rec->totalFonts) {
        const FontEntry& e = rec->fontTable[id];
        if (e.inUse && (e.style & CSTYLE_PICTURE) && e.frameType && PFrame(rec, e.frameIndex)) return e.frameIndex;
    }
    return 0;
}

// A slot marked free stays in the table and its id is still in range, so the range test alone
// would let an old id from the host through. GetParaFrameSlot recomputes the mark from the lines
// and framed pictures when it looks for a free slot.
ParaFrame* UsedFrame(InstanceRecord* rec, int id) {
    ParaFrame* f = PFrame(rec, id);
    return f && f->inUse ? f : nullptr;
}

// Scans from the top of the document. The result is -1 for a frame that no line holds, as after
// CreateParaFrame without a first line.
int FirstLineOf(const InstanceRecord* rec, int id) {
    for (int i = 0; i < rec->totalLines; ++i)
        if (FrameOf(rec, i) == id) return i;
    return -1;
}

// The run of lines holding the frame that starts at or after its first line.
bool FrameRun(const InstanceRecord* rec, int id, int* first, int* last) {
    const ParaFrame* f = PFrame(rec, id);
    if (!f) return false;
    // The stored firstLine is just a hint, since edits above the frame shift the lines. It is used
    // if that line still carries the id; otherwise the whole document is searched.
    int start = f->firstLine >= 0 && FrameOf(rec, f->firstLine) == id ? f->firstLine : FirstLineOf(rec, id);
    if (start < 0) return false;
    while (start > 0 && FrameOf(rec, start - 1) == id) --start;
    // Only neighbouring lines count: lines with the same id further on, beyond a gap, are not part
    // of the run.
    int end = start;
    while (end + 1 < rec->totalLines && FrameOf(rec, end + 1) == id) ++end;
    *first = start;
    *last = end;
    return true;
}

// At 96 dots per inch, 48 pixels become 48 * 1440 / 96 = 720 twips. A resolution of 0 is caught
// here because MulDiv would answer -1, which would pass for a position.
int TwipsFromScreenY(const InstanceRecord* rec, int y) { return rec->resY > 0 ? MulDiv(y, 1440, rec->resY) : 0; }
int TwipsFromScreenX(const InstanceRecord* rec, int x) { return rec->resX > 0 ? MulDiv(x, 1440, rec->resX) : 0; }
// Layout values such as printOffsetY and the page header height are in printer units, so they need
// this conversion and not the screen one: at 600 dots per inch, 300 units are 720 twips.
int TwipsFromLayoutY(const InstanceRecord* rec, int v) {
    return rec->printerResY > 0 ? MulDiv(v, 1440, rec->printerResY) : 0;
}

// Gives a white filled object with a solid black border. It has to run after CreateParaFrame,
// which clears the record and sets a margin of its own; just the border bits of the flags are
// touched, so the bits for the kind of object survive.
void DrawObjectDefaults(ParaFrame& f, int margin) {
    f.fillColor = 0xFFFFFF;
    f.lineColor = 0;
    f.filled = 1;
    f.margin = margin;
    f.lineWidth = 20;
    f.flags = (f.flags & ~PFRAME_BORDER_DOTTED) | PFRAME_BORDER_SOLID;
}

}  // namespace

// Tells whether a frame's first line may be inserted right after this line. The next line must
// exist, and it must not belong to the frame being left. With frameId 3, a next line in frame 3
// gives 0, while one in frame 5 or in no frame gives 1.
int IsFrameAnchorBreak(InstanceRecord* rec, int line, int frameId) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0 || !rl->text) return 0;
    unsigned char last = static_cast<unsigned char>(rl->text[rl->len - 1]);
    // Without a paragraph end here, the inserted line would cut a paragraph in two.
    if (last != rec->paraChar && !IsParaEndChar(rec, last)) return 0;
    // Inside a table the place after a row end is the only one accepted, so a row is not split by
    // the new line.
    if (CellOf(rec, line) && !HasLineInfoFlag(rec, line, LINFO_ROW_END)) return 0;
    if (line + 1 >= rec->totalLines || IsHdrFtrPara(rec, line + 1)) return 0;
    int next = FrameOf(rec, line + 1);
    return next == 0 || next != frameId ? 1 : 0;
}

int FindFrameAnchorLine(InstanceRecord* rec, int line) {
    if (rec->totalLines <= 0) return 0;
    line = std::clamp(line, 0, rec->totalLines - 1);
    const int pageFirst = PageFirst(rec, rec->curPage), pageLast = PageLast(rec, rec->curPage);
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, pageFirst);
    const int frame = FrameOf(rec, line);
    const uint32_t bits = HdrFtrBits(rec, line);

    auto forward = [&]() -> int {
        if (bits) {
            for (int m = line; m + 1 < rec->totalLines && HdrFtrBits(rec, m) == bits; ++m)
                if (IsFrameAnchorBreak(rec, m, frame) && HdrFtrBits(rec, m + 1) == bits) return m + 1;
            return -1;
        }
        // A paragraph end on the page's last line is refused, because the line after it already
        // belongs to the next page.
        for (int m = line; m <= pageLast && m < rec->totalLines; ++m)
            if (!IsHdrFtrPara(rec, m) && IsFrameAnchorBreak(rec, m, frame) && m != pageLast) return m + 1;
        return -1;
    };
    auto backward = [&]() -> int {
        if (bits) {
            for (int m = line - 1; m >= 0 && HdrFtrBits(rec, m) == bits; --m)
                if (IsFrameAnchorBreak(rec, m, frame) && HdrFtrBits(rec, m + 1) == bits) return m + 1;
            return -1;
        }
        if (line == 0 && !frame) return 0;
        // The search reaches one line above the page: a paragraph end there makes the page's first
        // line the anchor.
        for (int m = line - 1; m >= std::max(pageFirst - 1, 0); --m)
            if (IsFrameAnchorBreak(rec, m, frame) && m + 1 >= pageFirst && m + 1 <= pageLast) return m + 1;
        return -1;
    };
    int found = frame ? forward() : backward();
    if (found < 0) found = frame ? backward() : forward();
    if (found >= 0) return found;
    // The previous line is left as it is: the frame's text then joins the
    // paragraph the line belongs to.
    return line;
}

// Works on a copy and returns the id of a matching format instead of editing the entry, since
// other lines may use the same id. An id out of range starts from a default format. If no entry
// can be found or added, the old id comes back and the line keeps its format.
int SetParaHdrFtrFlags(InstanceRecord* rec, int paraId, uint32_t bits) {
    ParaFormat p = rec->paraTable && paraId >= 0 && paraId < rec->paraCount ? rec->paraTable[paraId] : ParaFormat{};
    p.flags = (p.flags & ~PFLAG_HDRFTR_MASK) | (bits & PFLAG_HDRFTR_MASK);
    p.bulletId = 0;
    int id = FindOrAddPara(rec, paraId, p);
    return id >= 0 ? id : paraId;
}

// Returns the new id, or 0 on failure, which is unambiguous because entry 0 is reserved. Positions
// and sizes are twips. Room for one more line is secured before a slot is taken, so running out of
// lines leaves the frame table as it was.
int CreateParaFrame(InstanceRecord* rec, int x, int y, int width, int height, int boxed, uint32_t flags,
                    int withFirstLine) {
    if (!rec->printView || !rec->paraFrameTable) return 0;
    if (!GrowLinePtrArray(rec, rec->totalLines + 1)) {
        ReportError(rec, MSG_MAX_LINES_EXCEEDED, MessageText(MSG_BLOCK_SIZE_ERROR));
        return 0;
    }
    FlushUndo(rec);
    const int id = GetParaFrameSlot(rec);
    if (id < 0) return 0;

    // A coordinate of -1 is resolved in steps: first the default set by VyrSetNewFrameDim, then,
    // if that is -1 too, the cursor. For x this happens here; y has to wait until the anchor is
    // known.
    if (x == -1) x = rec->newFrameX;
    if (y == -1) y = rec->newFrameY;
    if (x == -1) {
        x = TwipsFromScreenX(rec, ColToPix(rec, rec->curCol, rec->curLine, 0));
        // The page border is given in printer units, unlike the column's pixels, and is therefore
        // converted with the printer's resolution.
        if (rec->borderView) x -= rec->printerResX > 0 ? MulDiv(GetPageBorderLeft(rec, rec->curPage), 1440, rec->printerResX) : 0;
    }
    if (width < 0) width = rec->newFrameWidth;
    if (height < 0) height = rec->newFrameHeight;

    // Must come after GetParaFrameSlot, which may have moved the table to a larger block.
    ParaFrame& f = rec->paraFrameTable[id];
    memset(&f, 0, sizeof f);
    f.inUse = 1;
    f.x = x;
    f.width = width;
    f.height = height;
    f.margin = 80;
    f.minHeight = height;
    f.textDistance = 180;
    f.page = rec->curPage;
    f.flags = flags | (rec->newFramePageBase ? PFRAME_BASE_PAGE : 0);
    // Marks that no line holds the frame yet, which makes FrameRun search for one.
    f.firstLine = -1;

    const int anchor = FindFrameAnchorLine(rec, rec->curLine);
    // Offsets are measured from the first line at or after the anchor that is in no frame, because
    // a framed line stands where its frame was put and not in the flow of the text. If there is no
    // such line, the document's last line serves.
    int anchorLine = rec->totalLines - 1;
    for (int i = anchor; i < rec->totalLines; ++i)
        if (!FrameOf(rec, i)) {
            anchorLine = i;
            break;
        }
    const int anchorY = TwipsFromScreenY(rec, LineToPixY(rec, anchorLine));
    const int cursorY = TwipsFromScreenY(rec, LineToPixY(rec, rec->curLine));
    // On a page base the position and the offset are the same number. Otherwise the offset counts
    // from the anchor line: with the anchor at 2000 and the cursor at 2600, a missing y gives
    // offset 600 and position 2600, while a y of 300 gives offset 300 and position 2300.
    if (f.flags & PFRAME_BASE_PAGE) {
        if (y < 0) y = AdjustTwipsYForPage(rec, cursorY);
        f.y = f.yOffset = y;
    } else {
        f.yOffset = y >= 0 ? y : cursorY - anchorY;
        f.y = f.yOffset + anchorY;
    }
    if (!withFirstLine) {
        // No line holds it yet: the slot stays taken until its page is laid out.
        f.awaitingLayout = 1;
        return id;
    }

    // Read before the insertion, since afterwards this index names the new line.
    const uint32_t anchorFlags = ParaFlags(rec, anchor);
    // If this fails, the slot needs no cleanup: no line refers to it, so outside RTF reading the
    // next GetParaFrameSlot finds it free.
    if (!InsertMarkerLine(rec, anchor, rec->paraChar, 0, -1, 0, 0)) return 0;
    LineRecord* rl = LineAt(rec, anchor);
    ParaFormat p = LineParaFormat(rec, anchor);
    p.bulletId = 0;
    p.pflags |= PFLAG2_FRAME_ANCHOR;
    // The flags of the displaced line carry over, header and footer bits included, so the frame
    // stays in the same part of the document. The border alone is decided by the caller.
    p.flags = (anchorFlags & ~PFLAG_BOX_MASK) | (boxed ? PFLAG_BOX_ALL : 0);
    if (!(p.flags & PFLAG_BULLET)) p.bulletId = 0;
    StoreLinePara(rec, anchor, p);
    rl->paraFrame = id;
    // The neighbouring line may lie in a table, but the frame's line must not count as part of a
    // cell.
    rl->cell = 0;
    rec->paraFrameTable[id].firstLine = anchor;
    rec->curLine = anchor;
    rec->curCol = 0;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, anchor);
    Repaginate(rec, 0, 1, 0, 1);
    return id;
}

// Removes the frame through the selection: its lines are marked as a line block, which
// DeleteLineBlock then deletes. The result is 1 on every path, even when the user declines, so it
// does not tell whether a frame was deleted.
int DeleteCurFrame(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->selectedObject) return 1;
    // A frame in a header or footer can be deleted only while hdrFtrBlocks is set; otherwise the
    // user hears a beep and nothing changes.
    if (IsHdrFtrPara(rec, rec->curLine) && !rec->hdrFtrBlocks) {
        EditBeep(rec);
        return 1;
    }
    const int id = FrameOf(rec, rec->curLine);
    if (!id) return 1;
    const bool drawing = (rec->paraFrameTable[id].flags & PFRAME_DRAW_OBJECT) != 0;
    if (MessageBoxA(rec->hWnd, MessageText(drawing ? MSG_DELETE_DRAWING_OBJECT_PROMPT : MSG_DELETE_FRAME_PROMPT),
                    MessageText(MSG_IRREVERSIBLE_DELETE), MB_YESNO) != IDYES)
        return 1;
    // The cursor line is known to be in the frame, so the run is widened from there and the stored
    // firstLine is not needed.
    int first = rec->curLine, last = rec->curLine;
    while (first > 0 && FrameOf(rec, first - 1) == id) --first;
    while (last + 1 < rec->totalLines && FrameOf(rec, last + 1) == id) ++last;
    rec->hilightType = SEL_LINE_BLOCK;
    rec->hilightBegLine = first;
    rec->hilightBegCol = 0;
    rec->hilightEndLine = last;
    rec->hilightEndCol = LineLength(rec, last);
    DeleteLineBlock(rec, 1);
    rec->hilightType = SEL_NONE;
    rec->selectedObject = 0;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, std::max(first - 1, 0));
    Repaginate(rec, 0, 1, 0, 1);
    return 1;
}

// Applies to a frame that holds nothing but a picture. A nonzero scaleToFrame changes the picture
// to suit the frame; 0 changes the frame to suit the picture. The result is 0, with nothing
// altered, if the frame or its content does not qualify.
int FitFramePicture(InstanceRecord* rec, int line, int scaleToFrame) {
    if (!rec->pageMode) return 0;
    const int id = FrameOf(rec, line);
    if (!id) return 0;
    // The laid-out text frame of the line must belong to the same frame; if the layout does not
    // match the lines, nothing is fitted.
    const int textFrame = GetLineFrame(rec, line);
    if (!rec->textFrameTable || textFrame < 0 || textFrame >= rec->totalTextFrames ||
        rec->textFrameTable[textFrame].paraFrame != id)
        return 0;
    int first = 0, last = -1;
    if (!FrameRun(rec, id, &first, &last)) return 0;
    int chars = 0;
    for (int i = first; i <= last; ++i) chars += LineLength(rec, i);
    // Two characters leave room for the picture and a paragraph mark; more would mean there is
    // other text to respect.
    if (chars > 2 || LineLength(rec, first) < 1) return 0;
    const int pict = GetCharFormatId(rec, first, 0);
    if (!rec->fontTable || pict < 0 || pict >= rec->totalFonts) return 0;
    FontEntry& e = rec->fontTable[pict];
    if (!e.inUse || !(e.style & CSTYLE_PICTURE)) return 0;
    ParaFrame& f = rec->paraFrameTable[id];
    if (scaleToFrame) {
        // Frame sizes are twips and picture sizes are points, 20 twips each, and the margin counts
        // on both sides: a width of 4000 with margin 80 leaves (4000 - 160) / 20 = 192 points. A
        // frame without a minimum height gives 0, and the picture's height is then left alone.
        const int w = (f.width - 2 * f.margin) / 20;
        const int h = f.minHeight >= 1 ? (f.minHeight - 2 * f.margin) / 20 : 0;
        // An old size of 0 (from a file) cannot be scaled: the frame's size is taken as it is.
        if ((rec->flags & FLAG_KEEP_PICT_ASPECT) && w > 0 && h > 0 && e.pictWidth > 0 && e.pictHeight > 0) {
            // Compares the picture's width with the width it would have in the frame's
            // proportions. For a space of 200 by 100, a picture of 100 by 200 is too tall (100 <
            // 400) and becomes 50 by 100; one of 400 by 100 is too wide and becomes 200 by 50. In
            // both branches the side that is scaled is computed first, because it needs the old
            // value of the other.
            if (e.pictWidth < MulDiv(w, e.pictHeight, h)) {
                e.pictWidth = MulDiv(e.pictWidth, h, e.pictHeight);
                e.pictHeight = h;
            } else {
                e.pictHeight = MulDiv(e.pictHeight, w, e.pictWidth);
                e.pictWidth = w;
            }
        } else {
            if (w > 0) e.pictWidth = w;
            if (h > 0) e.pictHeight = h;
        }
        SetPictCharMetrics(rec, pict, MulDiv(e.pictHeight, rec->resY, 72), MulDiv(e.pictWidth, rec->resX, 72), 1);
        ScaleFontToPrinter(rec, pict);
    } else {
        // The reverse of the calculation above: 192 points with margin 80 give 192 * 20 + 160 =
        // 4000 twips.
        f.width = e.pictWidth * 20 + 2 * f.margin;
        f.minHeight = 0;
        ClearSegmentCache(rec, rec->bkPictId ? 1 : 0);
        rec->firstDirtyLine = std::min(rec->firstDirtyLine, line);
    }
    NoteFrameChanged(rec);
    return 1;
}

extern "C" int WINAPI VyrInsertParaFrame(HWND window, int x, int y, int width, int height, int boxed) {
    NoteCall(__func__);
    return WithFrames(window, [&](InstanceRecord* rec) { return CreateParaFrame(rec, x, y, width, height, boxed, 0, 1); });
}

// Reserves a frame without inserting a line or repaginating; awaitingLayout keeps the slot from
// being handed out again in the meantime.
extern "C" int WINAPI VyrCreateParaFrameId(HWND window, int x, int y, int width, int height) {
    return WithFrames(window, [&](InstanceRecord* rec) { return CreateParaFrame(rec, x, y, width, height, 0, 0, 0); });
}

// Kind 1 is a text box, 2 a rectangle and 3 a line; 0 or less lets the user choose in a dialog,
// and cancelling it returns 0 before a frame is made.
extern "C" int WINAPI VyrInsertDrawObject(HWND window, int kind, int x, int y, int width, int height) {
    NoteCall(__func__);
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->printView) return 0;
        if (kind <= 0) {
            kind = int(RunDialog(rec, "DrawObjectParam", DrawObjectParam, 0));
            if (kind <= 0) return 0;
        }
        uint32_t flags = PFRAME_DRAW_OBJECT;
        if (kind == 1) flags |= PFRAME_TEXT_BOX;
        if (kind == 2) flags |= PFRAME_RECT;
        if (kind == 3) flags |= PFRAME_LINE;
        int id = CreateParaFrame(rec, x, y, width, height, 0, flags, 1);
        if (!id) return 0;
        // Fetched again by id, as the table may have been replaced while the frame was created.
        ParaFrame& f = rec->paraFrameTable[id];
        DrawObjectDefaults(f, kind == 2 || kind == 3 ? 0 : 40);
        // A line made here lies flat, whatever height was asked for; sloping lines come from
        // VyrInsertLineObject.
        if (kind == 3) f.height = f.minHeight = 0;
        PaintWindow(rec);
        return id;
    });
}

// The end points may come in either order. From (100, 500) to (400, 200) the frame is placed at
// 100, 200 and is 300 wide and 300 high. The box does not tell which diagonal is meant, so the
// points themselves are handed over once the frame exists.
extern "C" int WINAPI VyrInsertLineObject(HWND window, int x1, int y1, int x2, int y2) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->printView) return 0;
        int id = CreateParaFrame(rec, std::min(x1, x2), std::min(y1, y2), std::abs(x1 - x2), std::abs(y1 - y2), 0,
                                 PFRAME_DRAW_OBJECT | PFRAME_LINE, 1);
        if (!id) return 0;
        DrawObjectDefaults(rec->paraFrameTable[id], 0);
        SetParaFrameLinePoints(rec, id, x1, y1, x2, y2);
        PaintWindow(rec);
        return id;
    });
}

// Answers for a text frame as well, since the kind is not tested; the caller can tell from the
// flags. Null pointers are skipped, so a host may ask for single values.
extern "C" int WINAPI VyrGetDrawObjectInfo(HWND window, int frameId, int* width, int* height, int* lineWidth,
                                           COLORREF* lineColor, COLORREF* fillColor, DWORD* flags) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        const ParaFrame* f = UsedFrame(rec, frameId);
        if (!f) return 0;
        if (width) *width = f->width;
        if (height) *height = f->height;
        if (lineWidth) *lineWidth = f->lineWidth;
        if (lineColor) *lineColor = f->lineColor;
        if (fillColor) *fillColor = f->fillColor;
        if (flags) *flags = f->flags;
        return 1;
    });
}

// An id below 1 stands for the frame of the cursor line. If that line is in no frame, the id stays
// 0 and the call fails.
extern "C" int WINAPI VyrGetFrameSize(HWND window, int frameId, int* x, int* y, int* width, int* height) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->pageMode) return 0;
        const ParaFrame* f = UsedFrame(rec, frameId < 1 ? FrameOf(rec, rec->curLine) : frameId);
        if (!f) return 0;
        if (x) *x = f->x;
        if (y) *y = f->y;
        if (width) *width = f->width;
        if (height) *height = f->height;
        return 1;
    });
}

// Sets the defaults CreateParaFrame falls back on. Coordinates are stored as given, so -1 brings
// back placement at the cursor. Width and height are replaced only as a pair: with 3000 and 0,
// both old sizes stay.
extern "C" int WINAPI VyrSetNewFrameDim(HWND window, int x, int y, int width, int height, int pageBase) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        rec->newFrameX = x;
        rec->newFrameY = y;
        if (width > 0 && height > 0) {
            rec->newFrameWidth = width;
            rec->newFrameHeight = height;
        }
        rec->newFramePageBase = pageBase;
        return 1;
    });
}

// The picture is named by its entry in the font table, which leads to the frame. The y given here
// is stored as the frame's offset, not as its position.
extern "C" int WINAPI VyrMovePictFrame(HWND window, int pictFontId, int x, int y) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->pageMode || !rec->fontTable || pictFontId < 1 || pictFontId >= rec->totalFonts) return 0;
        const FontEntry& e = rec->fontTable[pictFontId];
        if (!e.inUse || !(e.style & CSTYLE_PICTURE) || !e.frameType) return 0;
        ParaFrame* f = UsedFrame(rec, e.frameIndex);
        if (!f) return 0;
        FlushUndo(rec);
        if (x != KEEP_PICT_POSITION) {
            f->x = x;
            f->yOffset = y;
        }
        ++rec->modifyCount;
        Repaginate(rec, 0, 1, 0, 1);
        return 1;
    });
}

// Finds the line under the new point, derives the offset from it and, if the anchor has changed,
// moves the frame's lines there. A width of 0 or less and a negative height keep the old size,
// whereas a height of 0 is stored.
extern "C" int WINAPI VyrMoveParaFrame(HWND window, int frameId, int x, int y, int width, int height) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->pageMode || !UsedFrame(rec, frameId)) return 0;
        FlushUndo(rec);
        if (rec->borderView) y += TwipsFromScreenY(rec, rec->borderHeight);
        const int sx = MulDiv(x, rec->resX, 1440), sy = MulDiv(y, rec->resY, 1440);
        // The frame's own text must not catch the point.
        std::vector<int> hidden;
        for (int t = 0; rec->textFrameTable && t < rec->totalTextFrames; ++t)
            if (rec->textFrameTable[t].paraFrame == frameId && !rec->textFrameTable[t].noText) {
                // The changed entries are remembered one by one, so that a text frame that already
                // had noText set keeps it afterwards.
                rec->textFrameTable[t].noText = 1;
                hidden.push_back(t);
            }
        int target = PixToLine(rec, sx, sy);
        for (int t : hidden) rec->textFrameTable[t].noText = 0;
        // Has to precede the anchor search, which for body text stays within the current page.
        SetCurPageFromY(rec, sy);
        ParaFrame* f = &rec->paraFrameTable[frameId];
        const bool fixedBase = (f->flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN)) != 0;
        // A frame fixed to the page or margin does not depend on its anchor's height, so while it
        // remains on its page its lines can stay where they are.
        const bool reanchor = !(fixedBase && f->page == rec->curPage);
        const int d = FindFrameAnchorLine(rec, std::clamp(target, 0, std::max(rec->totalLines - 1, 0)));
        f = &rec->paraFrameTable[frameId];

        int yOffset = f->yOffset;
        if (fixedBase) {
            // When the point falls on the second page shown, the height of the first is taken off
            // to get a distance within the page.
            int py = y;
            if (rec->curPage > 0 && rec->curPage == rec->firstShownPage + 1)
                py -= TwipsFromScreenY(rec, GetPageScreenHeight(rec, rec->firstShownPage));
            // The views differ in where y starts, hence the three cases. In each of them the
            // margin-based offset is the page-based one less the top margin: with a one-inch
            // margin and py 2000 in the last case, the page offset is 3440 and the margin offset
            // 2000.
            const SectionRecord& s = Sect(rec, GetLineSect(rec, d));
            const int top = int(s.topMargin * 1440.0f);
            const int offsetY = TwipsFromLayoutY(rec, Links(rec, GetLineSect(rec, d)).printOffsetY);
            const int border = TwipsFromScreenY(rec, rec->borderHeight);
            if (f->flags & PFRAME_BASE_PAGE)
                yOffset = rec->borderView ? py - border : rec->showHdrFtr ? py + offsetY : py + top;
            else
                yOffset = rec->borderView ? py - top - border : rec->showHdrFtr ? py - (top - offsetY) : py;
        } else {
            yOffset = TwipsFromScreenY(rec, sy - LineToPixY(rec, d));
        }

        int first = 0, last = -1;
        // An anchor inside the run, or directly behind it, would put the lines back where they
        // are, so nothing is moved.
        if (reanchor && FrameRun(rec, frameId, &first, &last) && (d < first || d > last + 1)) {
            const int count = last - first + 1;
            if (!GrowLinePtrArray(rec, rec->totalLines + count)) return 0;
            // The record pointers are saved before the insertion shifts the table. For a while the
            // table holds both the old and the new places, which is why it was grown by count
            // first.
            std::vector<LineRecord*> moved(rec->lineTable + first, rec->lineTable + last + 1);
            const uint32_t bits = HdrFtrBits(rec, d);
            if (!InsertDeleteLines(rec, d, count, INSDEL_BEFORE)) return 0;
            // The opened slots hold fresh records: the moved ones take their places.
            const int oldFirst = d < first ? first + count : first;
            for (int i = 0; i < count; ++i) {
                FreeLine(rec, d + i);
                rec->lineTable[d + i] = moved[i];
                // The old slot gets a fresh record of its own before the deletion below; otherwise
                // two slots would share a moved record and deleting the old one would hit the line
                // in its new place.
                rec->lineTable[oldFirst + i] = nullptr;
                AllocLinePtr(rec, oldFirst + i);
            }
            InsertDeleteLines(rec, oldFirst, count, INSDEL_DELETE);
            // Removing the old lines above the target pulls the new ones up: with d 20 and count 3
            // they end at 17.
            const int newFirst = d < first ? d : d - count;
            // The lines take on the header and footer bits of the place they were moved to, as
            // they may have crossed between body text and a header or footer.
            for (int i = 0; i < count; ++i)
                if (LineRecord* rl = LineAt(rec, newFirst + i)) rl->para = SetParaHdrFtrFlags(rec, rl->para, bits);
            f = &rec->paraFrameTable[frameId];
            f->firstLine = newFirst;
            rec->curLine = newFirst;
            rec->curCol = 0;
            rec->firstDirtyLine = std::min(rec->firstDirtyLine, std::min(newFirst, first));
        }
        f->x = x;
        f->y = y;
        f->yOffset = yOffset;
        if (width > 0) f->width = width;
        // For text frames the height is a minimum; lines and rectangles also take it as their
        // actual height.
        if (height >= 0) {
            f->minHeight = height;
            if (f->flags & (PFRAME_LINE | PFRAME_RECT)) f->height = height;
        }
        if (rec->bkPictId)
            ClearSegmentCache(rec, 1);
        else
            ClearSegmentCache(rec, 0);
        Repaginate(rec, 0, 1, 0, 1);
        return 1;
    });
}

// Base 0 measures from the page, 1 from the top margin and 2 from the text. The offset is
// recomputed from the frame's present place for the new base. A negative frameId takes the frame
// at the cursor and asks the user for the base.
extern "C" int WINAPI VyrSetFrameYBase(HWND window, int frameId, int base) {
    NoteCall(__func__);
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->pageMode) return 0;
        int line = 0;
        if (frameId < 0) {
            frameId = FrameAtCursor(rec);
            if (!frameId) return 0;
            rec->dlgValue1 = frameId;
            if (RunDialog(rec, "ObjectPosParam", ObjectPosParam, 0) <= 0) return 0;
            base = rec->dlgValue2;
            line = rec->curLine;
        } else {
            if (!UsedFrame(rec, frameId)) return 0;
            line = std::max(FirstLineOf(rec, frameId), 0);
        }
        ParaFrame* f = PFrame(rec, frameId);
        if (!f || base < 0 || base > 2) return 0;
        const uint32_t want = base == 0 ? PFRAME_BASE_PAGE : base == 1 ? PFRAME_BASE_MARGIN : 0;
        // Asking for the base already in force succeeds without counting a modification or
        // repainting.
        if ((f->flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN)) == want) return 1;
        if (base == 2) {
            const int textFrame = GetLineFrame(rec, line);
            int after = -1;
            // The reference is the next line outside any frame, as in CreateParaFrame. Without one
            // the call fails before the frame is touched.
            for (int i = line + 1; i < rec->totalLines; ++i)
                if (!FrameOf(rec, i)) {
                    after = i;
                    break;
                }
            if (textFrame < 0 || !rec->textFrameTable || textFrame >= rec->totalTextFrames || after < 0) return 0;
            f->yOffset = TwipsFromScreenY(rec, rec->textFrameTable[textFrame].y - LineToPixY(rec, after));
        } else {
            const int page = GetPageOfLine(rec, line, -1);
            const int sect = GetLineSect(rec, line);
            const SectionRecord& s = Sect(rec, sect);
            int offset = f->y;
            if (rec->borderView)
                offset -= TwipsFromScreenY(rec, rec->borderHeight);
            else if (rec->showHdrFtr)
                offset += TwipsFromLayoutY(rec, Links(rec, sect).printOffsetY);
            else
                offset += TwipsFromLayoutY(rec, GetPageHeaderHeight(rec, std::max(page, 0))) + int(s.hdrDist * 1440.0f);
            // A page offset of 2000 with a one-inch top margin becomes 2000 - 1440 = 560.
            if (base == 1) offset -= int(s.topMargin * 1440.0f);
            f->yOffset = offset;
        }
        // Counted only now that the base is really replaced.
        ++rec->modifyCount;
        f->flags = (f->flags & ~(PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN)) | want;
        rec->paintFlag = PAINT_ALL_CLEAR;
        PaintWindow(rec);
        return 1;
    });
}

// Accepts drawing objects only. A negative frameId takes the object at the cursor and lets a
// dialog supply the attributes in place of the arguments.
extern "C" int WINAPI VyrSetObjectAttribEx(HWND window, int frameId, int lineStyle, int thickness,
                                           COLORREF lineColor, int filled, COLORREF fillColor, int zOrder) {
    return WithFrames(window, [&](InstanceRecord* rec) {
        if (!rec->pageMode) return 0;
        if (frameId < 0) {
            frameId = FrameAtCursor(rec);
            const ParaFrame* f = PFrame(rec, frameId);
            if (!f || !(f->flags & PFRAME_DRAW_KIND_MASK)) return 0;
            // The field works both ways: it carries the frame id into the dialog and the thickness
            // out of it.
            rec->dlgValue1 = frameId;
            if (RunDialog(rec, "ObjectAttribParam", ObjectAttribParam, 0) <= 0) return 0;
            thickness = rec->dlgValue1;
            lineStyle = rec->dlgValue2;
            filled = rec->dlgValue3;
            zOrder = rec->dlgValue4;
            lineColor = rec->dlgColor1;
            fillColor = rec->dlgColor2;
        } else {
            const ParaFrame* f = UsedFrame(rec, frameId);
            if (!f || !(f->flags & PFRAME_DRAW_KIND_MASK)) return 0;
        }
        // Tested after the dialog, so its values pass the same check as the host's, and before the
        // first change, so a refused call leaves the object as it was.
        if (thickness < 0 || lineStyle < 0 || lineStyle > 2) return 0;
        ParaFrame& f = rec->paraFrameTable[frameId];
        f.lineWidth = thickness;
        f.flags &= ~PFRAME_BORDER_DOTTED;
        if (lineStyle == 1) f.flags |= PFRAME_BORDER_SOLID;
        if (lineStyle == 2) f.flags |= PFRAME_BORDER_DOTTED;
        f.lineColor = lineColor;
        f.filled = filled ? 1 : 0;
        f.fillColor = fillColor;
        if (zOrder != KEEP_Z_ORDER) f.zOrder = zOrder;
        rec->paintFlag = PAINT_ALL_CLEAR;
        PaintWindow(rec);
        return 1;
    });
}

// With a negative frameId the dialog supplies the z-order too, which then replaces the constant
// passed here.
extern "C" int WINAPI VyrSetObjectAttrib(HWND window, int frameId, int lineStyle, int thickness, COLORREF lineColor,
                                         int filled, COLORREF fillColor) {
    NoteCall(__func__);
    return VyrSetObjectAttribEx(window, frameId, lineStyle, thickness, lineColor, filled, fillColor, KEEP_Z_ORDER);
}
