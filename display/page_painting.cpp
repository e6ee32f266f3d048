/*
 * Brings the cursor line into view, then cuts the text frames that show to the view rectangle and
 * draws them by kind. PaintPages runs the passes and keeps their progress in a PagePass, while
 * PaintFrame writes screen positions, painted line ranges and row indexes back into the frame
 * table. A partial paint builds on what an earlier full paint left there, since it keeps
 * lastPainted as it finds it. The row arrays are shared by the whole frame set, and running out of
 * them ends the paint with an error message.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "tables/tables.h"

// Page mode paints the frame set of the shown pages frame by frame: the page
// text first, then paragraph frames, the frame being edited on top, and the
// line and rectangle objects last.

namespace {

constexpr int ALL_ROWS = 9999;
constexpr uint32_t PAGE_BORDER_BITS = TFRAME_BORDER_LEFT | TFRAME_BORDER_RIGHT | TFRAME_BORDER_TOP | TFRAME_PAGE_GAP;

// Index 0 or less means plain page text, so entry 0 is never returned. A missing table or an index
// at or past maxParaFrames also gives null, and callers must test for it.
const ParaFrame* ParaFrameOf(const InstanceRecord* rec, const TextFrame& f) {
    if (f.paraFrame <= 0 || !rec->paraFrameTable || f.paraFrame >= rec->maxParaFrames) return nullptr;
    return &rec->paraFrameTable[f.paraFrame];
}

bool IsDrawingObject(const InstanceRecord* rec, const TextFrame& f) {
    const ParaFrame* pf = ParaFrameOf(rec, f);
    return pf && (pf->flags & (PFRAME_LINE | PFRAME_RECT));
}

// The frames of one pass, in the z-order the passes build up.
bool InPass(const InstanceRecord* rec, const TextFrame& f, int index, int pass, int cursorFrame) {
    bool drawing = IsDrawingObject(rec, f);
    if (pass == 3) return drawing;
    if (drawing) return false;
    // Passes 0 to 2 share out the frames that are not drawing objects so that each falls into
    // exactly one: page text in pass 0, paragraph frames with lines of their own in pass 1, and in
    // pass 2 the cursor's frame together with those that have no lines.
    if (pass == 0) return f.paraFrame <= 0;
    if (f.paraFrame <= 0) return false;
    bool holdsCursor = index == cursorFrame;
    bool ownLines = !f.noText && f.firstLine <= f.lastLine;
    if (pass == 1) return !holdsCursor && ownLines;
    return holdsCursor || !ownLines;
}

// A cell covered by a vertical merge still has a frame; PaintFrame skips it and leaves its painted
// flag clear.
bool CellIsCoveredByMerge(const InstanceRecord* rec, const TextFrame& f) {
    return f.cell > 0 && IsValidCell(rec, f.cell) && (rec->cellTable[f.cell].flags & CELL_VMERGED);
}

bool IsLastCellOfRow(const InstanceRecord* rec, int cell) {
    return IsValidCell(rec, cell) && rec->cellTable[cell].nextCell <= 0;
}

bool IsFirstCellOfRow(const InstanceRecord* rec, int cell) {
    return IsValidCell(rec, cell) && rec->cellTable[cell].prevCell <= 0;
}

struct PagePass {
    InstanceRecord* rec;
    HDC dc;
    int line;          // -1: every frame
    int nextRow = 0;   // next free entry of the screen row arrays
    // Set when the row arrays cannot take the next frame; it stops the current pass and all later
    // ones.
    bool overflowed = false;
    bool reported = false;
};

// Puts the frame's colours into the instance record before its text is painted. A text box uses
// its own fill colour if it has one, and -1 replaces the frame's shading percentage.
void FrameColours(InstanceRecord* rec, const TextFrame& f) {
    rec->frameShadePercent = f.shading;
    rec->frameBkColor = f.bkColor;
    rec->frameFlags = f.flags;
    const ParaFrame* pf = ParaFrameOf(rec, f);
    if (pf && (pf->flags & PFRAME_TEXT_BOX)) {
        if (pf->filled > 0) rec->frameBkColor = pf->fillColor;
        rec->frameShadePercent = -1;
    }
}

// MulDiv rounds and works with a 64-bit product, so the multiplication cannot overflow: 720 twips
// at 96 dots per inch give 48 pixels.
int Twips(int twips, int res) { return MulDiv(twips, res, 1440); }

// Fills the frame's top space below its top border, when it is in the view.
void FillTopSpace(InstanceRecord* rec, HDC dc, const TextFrame& f) {
    if (rec->bkPictId) return;
    int top = (f.borderSides & 1) ? Twips(f.borderTop, rec->resY) : 0;
    int left = (f.borderSides & 4) ? Twips(f.borderLeft, rec->resX) : 0;
    int right = (f.borderSides & 8) ? Twips(f.borderRight, rec->resX) : 0;
    if (f.spaceTop <= top) return;
    // The strip ends at screenY, where the text starts. With y 100, spaceTop 20 and a top border
    // of 3 pixels it runs from 103 to 120.
    RECT r = {f.x + left, f.y + top, f.x + f.width - right, f.screenY};
    if (r.bottom <= rec->winOrgY || r.top >= rec->winOrgY + rec->textHeight || r.right <= r.left) return;
    SetFontColors(rec, dc, 'T', 0);
    DrawTextSegment(rec, dc, r.left, r.top, r, nullptr, nullptr, 0);
}

void PageEndMarks(PagePass& p, int index, const TextFrame& f) {
    InstanceRecord* rec = p.rec;
    if (rec->fittedView || (rec->flags2 & FLAG2_NO_SOFT_BREAK_LABEL) || !(f.flags & TFRAME_PAGE_END)) return;
    // The frame's own bottom: the last frame is widened to the view's bottom.
    int y = f.y + f.height - 2;
    if (y < rec->winOrgY || y >= rec->winOrgY + rec->textHeight) return;
    bool last = index == rec->totalTextFrames - 1;
    // The label appears only when pages follow the last one shown; the + 1 compares a zero-based
    // page index with a count.
    if (last && rec->lastShownPage + 1 < rec->pageCount) {
        SelectFontId(rec, p.dc, 0, 'T');
        DrawBreakLabel(rec, p.dc, MessageText(MSG_LABEL_SOFT_PAGE_BREAK), rec->winOrgX, y, rec->textWidth, nullptr);
    } else if (index < rec->firstPageFrames && (index + 1 == rec->firstPageFrames || last)) {
        // Reached by the frame that closes the first page: with firstPageFrames 5 that is index 4.
        if (f.height > 0 && !rec->borderView)
            DrawDottedLine(rec, p.dc, f.x, y, f.x + f.width - 1, y, RGB(0, 0, 0));
    } else if (rec->hdrFtrBlocks) {
        DrawSparseDotLine(rec, p.dc, f.x, y, f.x + f.width - 1, y);
    }
}

// Cuts the frame to the view; false when nothing of it is left to paint.
void CutToView(InstanceRecord* rec, TextFrame& f, bool partial, bool last) {
    int viewTop = rec->winOrgY, viewBottom = rec->winOrgY + rec->textHeight;
    f.firstPainted = f.firstLine;
    if (!partial) f.lastPainted = f.lastLine;
    if (!f.noText && f.screenY < viewTop) {
        int y = f.screenY;
        int l = f.firstLine;
        while (l < f.lastLine && l < rec->totalLines - 1) {
            int h = GetScrLineHeight(rec, l, 1);
            if (y + h > viewTop) break;
            y += h;
            ++l;
        }
        f.screenHeight -= y - f.screenY;
        f.screenY = y;
        f.firstPainted = l;
        // The first frame cut at the top sets beginLine; PaintPages resets it to -1 before the
        // passes.
        if (rec->beginLine < 0) rec->beginLine = l;
        f.borderSides &= ~1u;
    }
    if (f.screenY + f.screenHeight > viewBottom) {
        // Only the height shrinks here; lastPainted keeps its value, so lines below the view still
        // count in RowsNeeded.
        f.screenHeight = std::max(viewBottom - f.screenY, 0);
        f.borderSides &= ~2u;
    }
    int viewRight = rec->winOrgX + rec->textWidth;
    if (last) {
        // Widening comes after the cut, so the last frame ends at the view bottom even when its
        // own text is shorter.
        f.screenWidth = std::max(f.screenWidth, viewRight - f.screenX);
        f.screenHeight = std::max(f.screenHeight, viewBottom - f.screenY);
    } else if (f.flags & TFRAME_PLAIN) {
        f.screenWidth = std::max(f.screenWidth, viewRight - f.screenX);
    }
}

// The rows a full paint of the frame takes in the screen row arrays.
int RowsNeeded(const InstanceRecord* rec, const TextFrame& f) {
    if (f.noText) return 2;
    return std::max(f.lastPainted - f.firstPainted + 1, 0) + 1;
}

int PaintedRows(const TextFrame& f) { return f.noText ? 0 : std::max(f.lastPainted - f.firstPainted + 1, 0); }

// Paints one frame; false ends the pass (the single-line request is done).
bool PaintFrame(PagePass& p, int index, int pass) {
    InstanceRecord* rec = p.rec;
    TextFrame& f = rec->textFrameTable[index];
    const bool partial = p.line >= 0;
    rec->curTextFrame = index;
    rec->transparentAllowed = (f.flags & TFRAME_NO_FILL) != 0;
    f.screenX = f.x;
    f.screenY = f.y + f.spaceTop;
    f.screenWidth = f.width;
    f.screenHeight = f.height - f.spaceTop;
    f.firstPainted = -1;
    // A partial paint compares its line with lastPainted, so the value from the earlier paint must
    // survive.
    if (!partial) f.lastPainted = -1;
    f.flags &= ~TFRAME_PAINTED;
    if (f.x >= rec->winOrgX + rec->textWidth || f.x + f.width <= rec->winOrgX ||
        f.y >= rec->winOrgY + rec->textHeight || f.y + f.height <= rec->winOrgY)
        return true;
    if (CellIsCoveredByMerge(rec, f)) return true;
    f.flags |= TFRAME_PAINTED;

    if (f.flags & TFRAME_FIXED_SIZE) {
        f.firstPainted = f.lastPainted = f.firstLine;
        if (!partial) {
            // A fixed-size frame takes two rows of zero height, and both must fit before either is
            // written.
            if (p.nextRow + 2 > SCREEN_ROWS) {
                p.overflowed = true;
                f.flags &= ~TFRAME_PAINTED;
                return false;
            }
            f.rowBase = p.nextRow;
            for (int k = 0; k < 2; ++k) {
                rec->rowIndentX[p.nextRow + k] = 0;
                rec->rowTop[p.nextRow + k] = f.screenY;
                rec->rowHeight[p.nextRow + k] = 0;
            }
            p.nextRow += 2;
        }
        const ParaFrame* pf = ParaFrameOf(rec, f);
        if (pf && (pf->flags & PFRAME_LINE)) DrawFrameLine(rec, p.dc, index);
        else if (pf && (pf->flags & PFRAME_RECT)) DrawFrameBox(rec, p.dc, index);
        return true;
    }
    if (f.flags & TFRAME_PICTURE) {
        DrawPictureFrame(rec, p.dc, index);
        return true;
    }
    if (f.flags & TFRAME_FOOTNOTES) {
        // Like any last frame of the set, the area reaches down to the view's bottom.
        if (index == rec->totalTextFrames - 1)
            f.screenHeight = std::max(f.screenHeight, rec->winOrgY + rec->textHeight - f.screenY);
        DrawFootnoteArea(rec, p.dc, index, 1);
        return true;
    }

    FrameColours(rec, f);
    // Must run before CutToView, which may move screenY and clear the top border bit that the
    // strip is measured by.
    FillTopSpace(rec, p.dc, f);
    CutToView(rec, f, partial, index == rec->totalTextFrames - 1);

    if (rec->paintFlag == PAINT_PAGE_LINE) {
        if (f.noText) return true;
        // The request names the lines between its two bounds, which stay as they are.
        int from = std::max(rec->paintFromLine + 1, f.firstPainted);
        int to = std::min(rec->paintToLine - 1, f.lastPainted);
        for (int k = from; k <= to; ++k) PaintTextRows(rec, p.dc, k - f.firstPainted, k - f.firstPainted);
        // The pass ends at the frame that holds the last requested line; until then the request
        // may continue in further frames.
        return !(rec->paintToLine - 1 >= f.firstLine && rec->paintToLine - 1 <= f.lastLine);
    }
    if (partial) {
        // With four passes this limits a single-line request to page text; with framesZOrdered the
        // only pass is 0, so paragraph frames qualify too.
        if (pass != 0 || f.noText) return true;
        if (p.line < f.firstPainted || p.line > f.lastPainted) return true;
        PaintTextRows(rec, p.dc, p.line - f.firstPainted, p.line - f.firstPainted);
        return false;
    }

    int need = RowsNeeded(rec, f);
    if (p.nextRow + need > SCREEN_ROWS) {
        p.overflowed = true;
        f.flags &= ~TFRAME_PAINTED;
        f.firstPainted = f.lastPainted = -1;
        return false;
    }
    f.rowBase = p.nextRow;
    PaintTextRows(rec, p.dc, 0, ALL_ROWS);
    if (f.cell > 0 && !rec->stretchHilight) {
        // Each cell offers its right border for dragging, and the first cell of a row also its
        // left edge. The last cell's border lies one pixel inside the frame.
        int right = f.screenX + f.screenWidth - (IsLastCellOfRow(rec, f.cell) ? 1 : 0);
        int top = f.y, bottom = f.y + f.height;
        if (IsFirstCellOfRow(rec, f.cell)) AddBorderDragObject(rec, DRAG_ROW_EDGE, f.row, f.screenX, top, bottom);
        AddBorderDragObject(rec, DRAG_CELL_BORDER, f.cell, right, top, bottom);
    }
    if (!f.noText) p.nextRow += PaintedRows(f) + 1;
    PageEndMarks(p, index, f);
    if (f.flags & PAGE_BORDER_BITS) DrawFrameEdges(rec, p.dc, index);
    rec->winHeightRows += PaintedRows(f);
    return true;
}

// Keeps the cursor line in view and the view starting at a line top.
void PlaceView(InstanceRecord* rec, int frameIndex, bool pinned) {
    const TextFrame& f = rec->textFrameTable[frameIndex];
    int y = f.y + f.spaceTop;
    // Adds up the heights above the cursor line, so y ends as that line's top.
    for (int l = f.firstLine; l < rec->curLine && l <= f.lastLine; ++l) y += GetScrLineHeight(rec, l, 1);
    int top = y, bottom = y + GetScrLineHeight(rec, rec->curLine, 1);
    bool inView = rec->winOrgY < bottom && bottom <= rec->winOrgY + rec->textHeight;
    // Only the line's bottom decides whether it is in view. curLineY is that bottom measured from
    // the view top.
    if (!rec->cursorLive || pinned || rec->hBufferBitmap || inView) rec->curLineY = bottom - rec->winOrgY;
    else ScrollLineIntoView(rec, rec->curLine);

    if (rec->partialScrollLine >= 0 || top >= rec->winOrgY || !rec->cursorLive || pinned || rec->hBufferBitmap) return;
    // Lines can be aligned only while the view top lies within this frame's text.
    if (rec->winOrgY < f.y + f.spaceTop || rec->winOrgY >= f.y + f.height) return;
    bool cursorBottomInView = bottom > rec->winOrgY && bottom <= rec->winOrgY + rec->textHeight;
    int ly = f.y + f.spaceTop;
    for (int l = f.firstLine; l <= f.lastLine && l < rec->totalLines; ++l) {
        int h = GetScrLineHeight(rec, l, 1);
        if (ly > rec->winOrgY) break;
        // While the cursor line's bottom is in view, the view may settle on a line top slightly
        // below the old origin, if less than half of that line was hidden.
        if (cursorBottomInView && ly + h / 2 > rec->winOrgY) break;
        if (l == rec->curLine || l == rec->totalLines - 1) break;
        ly += h;
    }
    if (ly != rec->winOrgY) {
        // Moving the origin must shift curLineY the other way. With the cursor line at 100 to 120
        // and the view at 110, the origin becomes 100 and curLineY goes from 10 to 20.
        rec->curLineY -= ly - rec->winOrgY;
        rec->winOrgY = ly;
        SetViewOrigin(rec);
        if (rec->bkPictId) ClearSegmentCache(rec, 1);
    }
}

}  // namespace

int PaintPages(InstanceRecord* rec, HDC dc, int line) {
    NoteCall(__func__);
    if (!rec->textFrameTable) return 1;
    const bool partial = rec->paintFlag == PAINT_ROW || rec->paintFlag == PAINT_PAGE_LINE;
    if (!partial) {
        // PaintFrame adds these drag objects anew in a full paint, so the old ones go first.
        // Partial paints add none and must keep them.
        FreeDragObjects(rec, DRAG_CELL_BORDER, DRAG_ROW_EDGE);
        if (rec->rewrapScope != REWRAP_LINE) SyncDisplayedPages(rec);
    }
    if (rec->paintRectValid) {
        int pageWidth = GetPageScreenWidth(rec);
        if (pageWidth < rec->winOrgX + rec->textWidth) {
            // Pulls the view back from beyond the page's right side: page 800, view 600 and origin
            // 300 give 200. A page narrower than the view gives 0.
            rec->winOrgX = std::max(pageWidth - rec->textWidth, 0);
            SetViewOrigin(rec);
        }
    }
    int ref = rec->curLine;
    const LineRecord* cl = LineAt(rec, ref);
    // A cursor line with LFLAG_BEFORE_SECTION that opens its page is looked up through the line
    // above it, so the frame comes from there.
    if (cl && (cl->flags & LFLAG_BEFORE_SECTION) && rec->curPage > 0 && rec->pageTable &&
        rec->curPage < rec->pageCount && rec->pageTable[rec->curPage].firstLine == ref && ref > 0)
        --ref;
    int cursorFrame = GetLineFrame(rec, ref);
    if (cursorFrame < 0 || cursorFrame >= rec->totalTextFrames) return 1;
    rec->curTextFrame = cursorFrame;
    const TextFrame& cf = rec->textFrameTable[cursorFrame];
    const ParaFrame* cpf = ParaFrameOf(rec, cf);
    bool pinned = cpf && (cpf->flags & 0x8);
    PlaceView(rec, cursorFrame, pinned);

    if (rec->caretShown && !rec->caretDestroyed && rec->hWnd) HideCaret(rec->hWnd);
    SetTextClipRegion(rec);
    rec->beginLine = -1;
    rec->winHeightRows = 0;

    PagePass p{rec, dc, partial ? line : -1};
    // PaintFrame tells a partial paint by p.line >= 0, so a negative line is raised to 0 here. The
    // lines themselves come from paintFromLine and paintToLine.
    if (rec->paintFlag == PAINT_PAGE_LINE) p.line = std::max(line, 0);
    int passes = rec->framesZOrdered ? 1 : 4;
    for (int pass = 0; pass < passes && !p.overflowed; ++pass) {
        for (int i = 0; i < rec->totalTextFrames; ++i) {
            // drawOrder names the frame painted i-th; a bad entry falls back to i.
            int d = rec->textFrameTable[i].drawOrder;
            int index = d >= 0 && d < rec->totalTextFrames ? d : i;
            if (!rec->framesZOrdered && !InPass(rec, rec->textFrameTable[index], index, pass, cursorFrame)) continue;
            // This leaves the current pass only; the outer loop goes on unless the rows
            // overflowed.
            if (!PaintFrame(p, index, pass)) break;
        }
    }
    if (p.overflowed) ReportError(rec, MSG_WINDOW_LINES_EXCEEDED, __func__);
    // PaintFrame moved curTextFrame from frame to frame, so it is set back to the cursor's.
    rec->curTextFrame = cursorFrame;
    if (rec->beginLine < 0) rec->beginLine = rec->curLine;
    rec->transparentAllowed = 0;
    return 1;
}
