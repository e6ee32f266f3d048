/*
 * Moves the cursor and the view through the text frames of the shown pages, a set of one or two
 * neighbouring pages stacked in a single pixel space. winOrgY is the window's top in that space
 * and curLineY the cursor's row below it, so bringing in an earlier page or dropping the first one
 * shifts winOrgY by a page height. Vertical moves pick a target y, find a frame there, turn the
 * point into a line and column, then repaint. Small scrolls go through ScrollPageBitmap, which
 * copies from a cached picture and falls back to a plain repaint. After a change of origin,
 * SetViewOrigin has to run before anything is painted.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// Cursor keys and scrolling in page mode move through the text frames of the
// shown pages; line and step scrolls copy the view out of a bitmap of the
// pages instead of painting them again.

using namespace pages;

namespace {

// Frames the cursor may land in by vertical movement; frames without text and header or footer
// frames are passed over.
bool Candidate(const TextFrame& f) { return !f.noText && !(f.flags & TFRAME_HDRFTR); }

// The height of font 0 stands for one line when scrolling; without a usable font table it is 16
// pixels, so a scroll step is never zero.
int DefaultLineHeight(const InstanceRecord* rec) {
    return rec->fontTable && rec->totalFonts > 0 && rec->fontTable[0].height > 0 ? rec->fontTable[0].height : 16;
}

TextFrame* Frames(InstanceRecord* rec) { return rec->textFrameTable; }

// The line at a point, without the grab margin around frame borders.
int LineAtPoint(InstanceRecord* rec, int x, int y) {
    // The flag is set for this one lookup and the whole state word is put back, so a flag that was
    // already on stays on.
    uint32_t saved = rec->paintState;
    rec->paintState |= PSTATE_NO_FRAME_GRAB_MARGIN;
    int line = PixToLine(rec, x, y);
    rec->paintState = saved;
    return std::clamp(line, 0, rec->totalLines - 1);
}

// A negative wantedX means that none is set. The first vertical move takes it from the cursor and
// later ones keep it, so passing through a short line does not pull the cursor to the left for
// good.
void TakeWantedX(InstanceRecord* rec) {
    if (rec->wantedX < 0) rec->wantedX = ColToPix(rec, rec->curCol, rec->curLine, 1024);
}

int LastPage(const InstanceRecord* rec) { return std::max(rec->pageCount - 1, 0); }

// True while a character block is being stretched; the cursor keys then take table cells as a
// whole.
bool CharBlock(const InstanceRecord* rec) { return rec->hilightType == SEL_CHAR_BLOCK && rec->stretchHilight; }

int Repaint(InstanceRecord* rec) { return PaintWindow(rec); }

// The last line of a frame, without a row-end marker at its end.
int FrameLastLine(InstanceRecord* rec, const TextFrame& f) {
    // lastLine may lie past the end of the text and is cut to it. A frame with a single line keeps
    // that line even when it is a row-end marker.
    int last = std::min(f.lastLine, rec->totalLines - 1);
    if (last > f.firstLine && (InfoFlags(rec, last) & LINFO_ROW_END)) --last;
    return last;
}

// Column at the wanted x, never beyond the line's last character.
int ColumnAt(InstanceRecord* rec, int x, int line) {
    int col = PixToCol(rec, x, line);
    // A line of 5 characters gives columns 0 to 4; an empty line gives column 0, because the upper
    // bound is held at 0.
    return std::clamp(col, 0, std::max(LineLength(rec, line) - 1, 0));
}

void RebuildShown(InstanceRecord* rec, int first, int last) { CreateFrames(rec, 0, first, last); }

}  // namespace

// Aims at the pixel just above the current line, or above the whole frame when the cursor is on
// its first line, and takes the line found there. If no frame in the shown pages lies above, the
// move becomes a page up.
int PageModeCursorUp(InstanceRecord* rec) {
    if (rec->curLine == 0 || !Frames(rec)) return 1;
    int f = GetLineFrame(rec, rec->curLine);
    if (f < 0) return 1;
    rec->motionCode = MOTION_BACK;
    TakeWantedX(rec);
    const TextFrame& fr = Frames(rec)[f];
    bool onFirst = rec->curLine <= fr.firstLine;
    int y = onFirst ? fr.y - 1 : LineToPixY(rec, rec->curLine) - 1;
    bool inside = false;
    // INT_MIN marks that no frame ends at or above y yet.
    int bottom = INT_MIN;
    for (int k = rec->totalTextFrames - 1; k >= 0; --k) {
        const TextFrame& c = Frames(rec)[k];
        // From the first line the cursor has to leave its frame, so that frame is no target; from
        // a lower line the frame itself holds the line above.
        if (!Candidate(c) || (k == f && onFirst)) continue;
        if (c.y <= y && y <= c.y + c.height - 1) inside = true;
        if (c.y + c.height - 1 <= y) bottom = std::max(bottom, c.y + c.height - 1);
    }
    if (!inside && bottom == INT_MIN) return PageModePageUp(rec);
    // The point fell in a gap between frames, so it moves up to the nearest bottom edge. With the
    // cursor's frame at y 100, y is 99; a frame from 0 with height 80 ends at 79, and 79 becomes
    // the target.
    if (!inside) y = bottom;
    rec->curLine = LineAtPoint(rec, rec->wantedX, y);
    // A y below firstPageHeight lies on the first shown page, so a cursor that was on the second
    // one has changed pages.
    if (rec->firstShownPage < rec->curPage && y < rec->firstPageHeight) --rec->curPage;
    // A row-end marker is no place for the cursor; the line before it is taken.
    if ((InfoFlags(rec, rec->curLine) & LINFO_ROW_END) && rec->curLine > 0) --rec->curLine;
    int nf = GetLineFrame(rec, rec->curLine);
    const TextFrame* n = nf >= 0 ? &Frames(rec)[nf] : nullptr;
    // When the frame starts above the window, its first painted line may be cut off at the top, so
    // it is not counted as visible.
    int firstShown = n ? n->firstPainted + (n->screenY < rec->winOrgY ? 1 : 0) : 0;
    if (n && (n->flags & TFRAME_PAINTED) && rec->curLine >= firstShown) {
        rec->paintFlag = PAINT_NOTHING;
        rec->rewrapScope = REWRAP_NONE;
    } else {
        // The target is not fully on screen: the cursor row is set to the middle of the window and
        // everything is painted.
        rec->curLineY = rec->textHeight / 2;
        rec->paintFlag = PAINT_ALL;
    }
    rec->curCol = ColumnAt(rec, rec->wantedX, rec->curLine);
    if (CharBlock(rec)) {
        rec->keepEndAtLineStart = 1;
        if (CellOf(rec, rec->curLine)) {
            int line = rec->curLine;
            // Walks back to the first line of the cell. It stops where the line before ends a cell
            // or a row, since that line belongs to another cell.
            while (line > 0 && CellOf(rec, line - 1) &&
                   !(InfoFlags(rec, line - 1) & (LINFO_CELL_END | LINFO_ROW_END)))
                --line;
            if (line != rec->curLine) {
                rec->curLine = line;
                rec->curCol = 0;
            }
        }
    }
    return Repaint(rec);
}

// The counterpart of PageModeCursorUp: aims just below the line or frame, and otherwise at the
// nearest frame top further down. Without one, it pages down, unless the cursor is already on the
// last line of the text.
int PageModeCursorDown(InstanceRecord* rec) {
    if (!Frames(rec)) return 1;
    int f = GetLineFrame(rec, rec->curLine);
    if (f < 0) return 1;
    rec->motionCode = MOTION_FORWARD;
    TakeWantedX(rec);
    const TextFrame& fr = Frames(rec)[f];
    int last = FrameLastLine(rec, fr);
    bool onLast = rec->curLine >= last;
    int y = onLast ? fr.y + fr.height + 1 : LineToPixY(rec, rec->curLine) + GetScrLineHeight(rec, rec->curLine, 1) + 1;
    bool inside = false;
    // The search for the nearest top starts at the end of the frame set and narrows towards y.
    int top = rec->framesHeight;
    bool below = false;
    for (int k = 0; k < rec->totalTextFrames; ++k) {
        const TextFrame& c = Frames(rec)[k];
        if (!Candidate(c) || (k == f && onLast)) continue;
        if (c.y <= y && y < c.y + c.height) inside = true;
        if (c.y > y && c.y <= top) {
            top = c.y;
            below = true;
        }
    }
    if (inside || below) {
        if (!inside) y = top;
        rec->curLine = LineAtPoint(rec, rec->wantedX, y);
        // At or past firstPageHeight the point lies on the second shown page, so the current page
        // follows.
        if (rec->curPage == rec->firstShownPage && y >= rec->firstPageHeight && rec->curPage + 1 < rec->pageCount)
            ++rec->curPage;
        int nf = GetLineFrame(rec, rec->curLine);
        const TextFrame* n = nf >= 0 ? &Frames(rec)[nf] : nullptr;
        int lp = n ? n->lastPainted : -1;
        // The last painted line is not counted as visible when its lower edge passes the bottom of
        // the window.
        if (n && lp == rec->curLine &&
            LineToPixY(rec, lp) + GetScrLineHeight(rec, lp, 1) > rec->winOrgY + rec->textHeight)
            --lp;
        // The view must move when the line has no painted frame, lies beyond the last whole line
        // on screen, or when the window already reaches the end of the set while later pages
        // exist.
        bool bringIn = !n || !(n->flags & TFRAME_PAINTED) || lp < rec->curLine ||
                       (rec->framesHeight <= rec->winOrgY + rec->textHeight && rec->lastShownPage != LastPage(rec));
        if (bringIn) {
            rec->curLineY = rec->textHeight / 2;
            // y2 is where the window top would fall with the cursor line in the middle of the
            // window.
            int y2 = LineToPixY(rec, rec->curLine) - rec->curLineY;
            if (rec->curLine > 0 && LineAtPoint(rec, rec->wantedX, y2) == rec->curLine - 1) {
                // The line before is cut by that window top, so the cursor row is lowered to show
                // all of it. In a window of 600, with that line at 100 and the cursor line at 500,
                // y2 is 200 and cut is 100, so the row goes from 300 to 400.
                int cut = y2 - LineToPixY(rec, rec->curLine - 1);
                if (cut > 0) {
                    // The row is held back far enough for the cursor line itself to fit in the
                    // window.
                    int limit = rec->textHeight - GetScrLineHeight(rec, rec->curLine, 1) - 1;
                    rec->curLineY = std::min(rec->curLineY + cut, std::max(limit, 0));
                }
            }
            rec->paintFlag = PAINT_ALL;
        } else {
            rec->paintFlag = PAINT_NOTHING;
        }
        rec->curCol = ColumnAt(rec, rec->wantedX, rec->curLine);
        if (CharBlock(rec)) {
            rec->keepEndAtLineStart = 1;
            if (CellOf(rec, rec->curLine)) {
                int line = rec->curLine;
                // Walks forward to the line that ends the cell, so that the stretched block covers
                // the cell down to its last character.
                while (line + 1 < rec->totalLines && CellOf(rec, line + 1) && !(InfoFlags(rec, line) & LINFO_CELL_END))
                    ++line;
                rec->curLine = line;
                rec->curCol = std::max(LineLength(rec, line) - 1, 0);
            }
        }
        return Repaint(rec);
    }
    if (rec->curLine >= rec->totalLines - 1) {
        // Nothing lies below the last line, but a block can still be extended to the end of that
        // line.
        if (rec->hilightType == SEL_CHAR_BLOCK) {
            rec->curCol = rec->hilightEndCol = std::max(LineLength(rec, rec->curLine) - 1, 0);
            return Repaint(rec);
        }
        return 1;
    }
    return PageModePageDown(rec);
}

// Steps one column, or to the start of the next line that may be entered. The column is advanced
// first, so the exits that refuse the move after that have to take it back.
int PageModeCursorRight(InstanceRecord* rec, int startedBlock) {
    rec->motionCode = MOTION_FORWARD;
    if (rec->curCol >= rec->maxLineLen - 1) return 1;
    ++rec->curCol;
    int len = LineLength(rec, rec->curLine);
    bool last = rec->curLine >= rec->totalLines - 1;
    const LineRecord* rl = LineAt(rec, rec->curLine);
    // Decides whether the cursor may stand behind the final character of the text. A last line
    // "abc" without a paragraph mark allows column 3; with the mark as fourth character, column 3
    // is on the mark and column 4 is refused.
    bool endsPara = rl && rl->len > 0 && rl->text[rl->len - 1] == char(rec->paraChar);
    if (rec->curCol < len || (last && !endsPara)) {
        rec->paintFlag = PAINT_NOTHING;
        rec->rewrapScope = REWRAP_NONE;
        return Repaint(rec);
    }
    if (last) {
        --rec->curCol;
        return 1;
    }
    int next = rec->curLine + 1;
    // The cursor does not walk from a header or footer paragraph into a line that opens or closes
    // such a block.
    if (IsHdrFtrPara(rec, rec->curLine) && (LineFlags(rec, next) & LFLAG_HDRFTR_MASK)) {
        --rec->curCol;
        return 1;
    }
    // From body text, header and footer paragraphs are skipped unless hdrFtrBlocks is set. If
    // nothing but those follow, the cursor stays where it was.
    if (!IsHdrFtrPara(rec, rec->curLine) && !rec->hdrFtrBlocks) {
        while (next < rec->totalLines && IsHdrFtrPara(rec, next)) ++next;
        if (next >= rec->totalLines) {
            --rec->curCol;
            return 1;
        }
    }
    rec->curLine = next;
    rec->curCol = 0;
    // The new line still comes before the next page's first line, so the page is unchanged and
    // painting the row is enough.
    if (rec->curPage + 1 < rec->pageCount && rec->curLine < rec->pageTable[rec->curPage + 1].firstLine) {
        rec->paintFlag = PAINT_ROW;
        rec->rewrapScope = REWRAP_NONE;
    }
    return Repaint(rec);
}

// Steps one column back, or to the last character of the previous line that may be entered, with
// the same header and footer rules as PageModeCursorRight.
int PageModeCursorLeft(InstanceRecord* rec) {
    BeginKeySelection(rec);
    rec->motionCode = MOTION_BACK;
    if (rec->curCol > 0) {
        --rec->curCol;
        rec->rewrapScope = REWRAP_NONE;
        rec->paintFlag = PAINT_NOTHING;
        return Repaint(rec);
    }
    if (rec->curLine == 0) return 1;
    int prev = rec->curLine - 1;
    if (IsHdrFtrPara(rec, rec->curLine) && (LineFlags(rec, prev) & LFLAG_HDRFTR_MASK)) return 1;
    if (!IsHdrFtrPara(rec, rec->curLine) && !rec->hdrFtrBlocks) {
        while (prev >= 0 && IsHdrFtrPara(rec, prev)) --prev;
        if (prev < 0) return 1;
    }
    rec->curLine = prev;
    // An empty line has no last character: column 0.
    rec->curCol = std::max(LineLength(rec, prev) - 1, 0);
    // Without a valid current page the limit is 0, so any line counts as being on the page.
    int pageFirst = rec->pageTable && rec->curPage >= 0 && rec->curPage < rec->pageCount
                        ? rec->pageTable[rec->curPage].firstLine
                        : 0;
    if (rec->curLine >= pageFirst) {
        rec->paintFlag = PAINT_ROW;
        rec->rewrapScope = REWRAP_NONE;
    }
    return Repaint(rec);
}

namespace {

// Common end of page up and page down. When the cursor line is outside the window, its position is
// saved before the origin is set and the window painted.
void FinishPageMove(InstanceRecord* rec) {
    int y = LineToPixY(rec, rec->curLine);
    if (y < rec->winOrgY || y >= rec->winOrgY + rec->textHeight) SaveCursorPos(rec);
    SetViewOrigin(rec);
    Repaint(rec);
}

}  // namespace

// Moves the view up by almost a window and puts the cursor at the same window row. At the very top
// of the text the cursor goes to the start of the highest body frame instead.
int PageModePageUp(InstanceRecord* rec) {
    if (!Frames(rec)) return 1;
    rec->motionCode = MOTION_BACK;
    TakeWantedX(rec);
    int lineH = DefaultLineHeight(rec);
    if (rec->winOrgY == 0 && rec->curPage == 0) {
        int best = -1;
        for (int k = 0; k < rec->totalTextFrames; ++k)
            if (Candidate(Frames(rec)[k]) && (best < 0 || Frames(rec)[k].y < Frames(rec)[best].y)) best = k;
        if (best < 0) return 1;
        int line = std::clamp(Frames(rec)[best].firstLine, 0, rec->totalLines - 1);
        if (rec->curLine == line && rec->curCol == 0) return 1;
        rec->curLine = line;
        rec->curCol = 0;
        rec->motionCode = MOTION_FORWARD;
        return Repaint(rec);
    }
    // One and a half lines stay in view for orientation: a window of 600 with lines of 16 moves by
    // 576 pixels.
    rec->winOrgY = rec->winOrgY - rec->textHeight + 3 * lineH / 2;
    if (rec->winOrgY < 0) {
        if (rec->firstShownPage == 0) {
            rec->winOrgY = 0;
            if (rec->curLineY < 0) rec->curLineY = 0;
        } else {
            if (rec->curPage > 0) --rec->curPage;
            // The previous page becomes the first of the set, which pushes the old content down by
            // its height. The height is therefore read after the rebuild: an origin of -476 with a
            // new first page of 1000 becomes 524.
            int first = rec->firstShownPage - 1;
            RebuildShown(rec, first, first + 1);
            rec->winOrgY = std::max(rec->winOrgY + rec->firstPageHeight, 0);
            // On CMD_LINE_UP the cursor is aimed at the bottom edge of the window, nearest to the
            // line it came from; other commands aim at the middle.
            rec->curLineY = rec->curCommandId == CMD_LINE_UP ? rec->textHeight : rec->textHeight / 2;
        }
    }
    int y = rec->winOrgY + rec->curLineY;
    bool placed = false;
    // First choice is a frame that covers the cursor's row, searched from the last frame
    // backwards.
    for (int k = rec->totalTextFrames - 1; k >= 0 && !placed; --k) {
        const TextFrame& c = Frames(rec)[k];
        if (Candidate(c) && c.y <= y && y < c.y + c.height) {
            rec->curLine = LineAtPoint(rec, rec->wantedX, y);
            placed = true;
        }
    }
    // In a gap between frames, the last frame in the table that starts at or above the point gives
    // its last line. If there is none, the cursor line stays.
    for (int k = rec->totalTextFrames - 1; k >= 0 && !placed; --k) {
        const TextFrame& c = Frames(rec)[k];
        if (Candidate(c) && c.y <= y) {
            rec->curLine = std::clamp(FrameLastLine(rec, c), 0, rec->totalLines - 1);
            placed = true;
        }
    }
    rec->curCol = ColumnAt(rec, rec->wantedX, rec->curLine);
    FinishPageMove(rec);
    return 1;
}

// Moves the view down by almost a window, bringing in following pages until there is text below
// the window to move to. When the text runs out, the outcome depends on the command that led here.
int PageModePageDown(InstanceRecord* rec) {
    if (!Frames(rec)) return 1;
    rec->motionCode = MOTION_FORWARD;
    TakeWantedX(rec);
    int lineH = DefaultLineHeight(rec);
    int target = 0;
    bool moved = false;
    // Each round either moves the view or brings in the next page: at most
    // as many rounds as there are pages.
    for (int round = 0; round <= rec->pageCount; ++round) {
        target = rec->winOrgY + rec->textHeight - 3 * lineH / 2;
        // In a window lower than one and a half lines the overlap would stop or reverse the move:
        // height 20 with lines of 16 gives -4. The step is then the full window height.
        if (target <= rec->winOrgY) target = rec->winOrgY + rec->textHeight;
        if (rec->winOrgY + rec->textHeight < rec->framesTextBottom) {
            int org = target;
            // The window does not run past the end of the frames, except when they are shorter
            // than the window, where the origin is 0.
            if (org + rec->textHeight > rec->framesHeight) org = rec->framesHeight - rec->textHeight;
            rec->winOrgY = std::max(org, 0);
            if (rec->curLineY < 0) rec->curLineY = 0;
            moved = true;
            break;
        }
        if (rec->curPage >= LastPage(rec) || rec->lastShownPage >= LastPage(rec)) break;
        // With two pages shown, the rebuild drops the first, so its height leaves the origin
        // before firstPageHeight changes. Showing pages 2 and 3 with an origin of 1400 and a first
        // page of 1000 gives 400 for pages 3 and 4. With one page shown it stays first and the
        // origin holds.
        bool two = rec->lastShownPage > rec->firstShownPage;
        rec->curPage = rec->lastShownPage + 1;
        if (two) rec->winOrgY -= rec->firstPageHeight;
        RebuildShown(rec, rec->curPage - 1, rec->curPage);
    }
    if (!moved) {
        // A page down at the end of the text moves the cursor to the last character if that line
        // is not above the window; otherwise nothing changes.
        if (rec->curCommandId == CMD_PAGE_DOWN) {
            int last = rec->totalLines - 1;
            if (LineToPixY(rec, last) >= rec->winOrgY) {
                rec->curLine = last;
                rec->curCol = std::max(LineLength(rec, last) - 1, 0);
                return Repaint(rec);
            }
            return 1;
        }
        if (rec->curCommandId == CMD_LINE_DOWN) return 1;
        // Other commands settle the view at the end of the frames with the cursor in the top row.
        int org = target;
        if (org + rec->textHeight >= rec->framesHeight) org = rec->framesHeight - rec->textHeight - 1;
        rec->winOrgY = std::max(org, 0);
        rec->curLineY = 0;
    }
    int y = rec->winOrgY + rec->curLineY;
    int found = -1;
    for (int k = 0; k < rec->totalTextFrames && found < 0; ++k) {
        const TextFrame& c = Frames(rec)[k];
        if (Candidate(c) && c.y <= y && y < c.y + c.height) {
            rec->curLine = LineAtPoint(rec, rec->wantedX, y);
            found = k;
        }
    }
    // No frame covers the row: the first frame in the table that starts at or below it gives its
    // first line.
    for (int k = 0; k < rec->totalTextFrames && found < 0; ++k) {
        const TextFrame& c = Frames(rec)[k];
        if (Candidate(c) && c.y >= y) {
            rec->curLine = std::clamp(c.firstLine, 0, rec->totalLines - 1);
            found = k;
        }
    }
    // Frames before index firstPageFrames belong to the first shown page and the rest to the
    // second, which tells the cursor's page.
    if (found >= 0) rec->curPage = found < rec->firstPageFrames ? rec->firstShownPage : rec->lastShownPage;
    rec->curCol = ColumnAt(rec, rec->wantedX, rec->curLine);
    FinishPageMove(rec);
    return 1;
}

namespace {

// Keeps the cursor at its row in the window while the text moves under it, so the line changes
// rather than curLineY.
void PlaceAtWindowRow(InstanceRecord* rec, int x) {
    rec->curLine = LineAtPoint(rec, x, rec->winOrgY + rec->curLineY);
    rec->curCol = ColumnAt(rec, x, rec->curLine);
}

}  // namespace

int PageModeScrollLineUp(InstanceRecord* rec) {
    // The cursor's x has to be taken before the origin and the line change.
    int x = ColToPix(rec, rec->curCol, rec->curLine, 1024);
    int h = DefaultLineHeight(rec);
    if (rec->winOrgY == 0 && rec->curPage == 0) return 1;
    // Less than one line is left above the window in this set, so the previous page has to be
    // brought in.
    if (rec->curPage > 0 && rec->winOrgY < h) return PageModePageUp(rec);
    rec->winOrgY = std::max(rec->winOrgY - h, 0);
    // Keeps the cursor row from pointing below the end of the text.
    rec->curLineY = std::clamp(rec->curLineY, 0, std::max(rec->framesTextBottom - rec->winOrgY, 0));
    PlaceAtWindowRow(rec, x);
    SetViewOrigin(rec);
    return ScrollPageBitmap(rec);
}

int PageModeScrollLineDown(InstanceRecord* rec) {
    int x = ColToPix(rec, rec->curCol, rec->curLine, 1024);
    int h = DefaultLineHeight(rec);
    bool laterPage = rec->lastShownPage < LastPage(rec);
    // Pages on when half the window is already below the text, or when one more step would take
    // the window top past it. With the text ending at 1000 and a window of 800, an origin of 650
    // puts the middle at 1050 and turns the page.
    if (laterPage && (rec->framesTextBottom < rec->winOrgY + rec->textHeight / 2 || rec->winOrgY + h >= rec->framesTextBottom))
        return PageModePageDown(rec);
    int org = rec->winOrgY + h;
    if (org + rec->textHeight > rec->framesHeight) org = rec->framesHeight - rec->textHeight;
    org = std::max(org, 0);
    rec->curLineY = std::clamp(rec->curLineY, 0, std::max(rec->framesTextBottom - org, 0));
    bool changed = org != rec->winOrgY;
    rec->winOrgY = org;
    PlaceAtWindowRow(rec, x);
    if (!changed) return 1;
    SetViewOrigin(rec);
    return ScrollPageBitmap(rec);
}

namespace {

// Width of the character at a position, or that of a space in font 0 when there is no such
// character or no width table for its font.
int CharWidthAt(InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    if (rl && col >= 0 && col < rl->len && rec->fontTable) {
        int id = GetCharFormatId(rec, line, col);
        // The cast keeps character codes above 127 from becoming negative indexes where char is
        // signed.
        if (id >= 0 && id < rec->totalFonts && rec->fontTable[id].widths)
            return rec->fontTable[id].widths[uint8_t(rl->text[col])];
    }
    return rec->fontTable && rec->totalFonts > 0 && rec->fontTable[0].widths ? rec->fontTable[0].widths[' '] : 0;
}

// Scrolls by w pixels, to the left when w is negative, and moves the cursor along to the character
// at the shifted x.
int ColumnScroll(InstanceRecord* rec, int w) {
    int maxOrg = std::max(GetPageScreenWidth(rec) - rec->textWidth, 0);
    // The page width limits moves to the right only. A view already beyond it comes back step by
    // step: from 50 with w -8 it goes to 42 even if maxOrg is 0.
    int org = std::clamp(rec->winOrgX + w, 0, w > 0 ? maxOrg : INT_MAX);
    int x = ColToPix(rec, rec->curCol, rec->curLine, 1024) + w;
    x = std::clamp(x, 0, rec->winOrgX + rec->textWidth);
    rec->winOrgX = org;
    int y = LineToPixY(rec, rec->curLine);
    rec->curLine = LineAtPoint(rec, x, y);
    rec->curCol = ColumnAt(rec, x, rec->curLine);
    SetViewOrigin(rec);
    return Repaint(rec);
}

}  // namespace

int PageModeScrollColumnRight(InstanceRecord* rec) { return ColumnScroll(rec, CharWidthAt(rec, rec->curLine, rec->curCol)); }

int PageModeScrollColumnLeft(InstanceRecord* rec) {
    // At column 0 there is no character on the left to measure, so no real line is named.
    int w = rec->curCol > 0 ? CharWidthAt(rec, rec->curLine, rec->curCol - 1) : CharWidthAt(rec, -1, 0);
    return ColumnScroll(rec, -w);
}

int PageModeScrollLeftStep(InstanceRecord* rec, int page) {
    // In a window 800 wide a page step is 400 pixels and a small step 100; the small one is cheap
    // enough to copy from the bitmap.
    int step = page ? rec->textWidth / 2 : rec->textWidth / 8;
    rec->winOrgX = std::max(rec->winOrgX - step, 0);
    SetViewOrigin(rec);
    return page ? Repaint(rec) : ScrollPageBitmap(rec);
}

int PageModeScrollRightStep(InstanceRecord* rec, int page) {
    int room = GetPageScreenWidth(rec) - rec->textWidth;
    // The page fits in the window, so there is nothing to scroll to.
    if (room <= 0) return 1;
    int step = page ? rec->textWidth / 2 : rec->textWidth / 8;
    rec->winOrgX = std::clamp(rec->winOrgX + step, 0, room);
    SetViewOrigin(rec);
    return page ? Repaint(rec) : ScrollPageBitmap(rec);
}

int PageModeScrollHorizontal(InstanceRecord* rec, int position) {
    int room = GetPageScreenWidth(rec) - rec->textWidth;
    if (room < 0) return 1;
    // The thumb's own size is not part of its travel. With a thumb of 200 and 400 pixels of room,
    // position 400 gives 400 * 400 / 800 = 200, and 800 reaches the right end. A thumb that fills
    // the bar leaves the origin at 0.
    int d = 1000 - rec->hThumbSize;
    int org = d > 0 ? int((long long)std::clamp(position, 0, 1000) * room / d) : 0;
    rec->winOrgX = std::clamp(org, 0, room);
    SetViewOrigin(rec);
    return Repaint(rec);
}

// The thumb names a page and a place in it; the products are taken in 64
// bits (2,500 pages of ~1,000 pixels times 1,000 overflow 32).
int PageModeScrollVertical(InstanceRecord* rec, int position) {
    NoteCall(__func__);
    if (!rec->pageTable || rec->pageCount <= 0) return 1;
    int d = 1000 - rec->vThumbSize;
    int page = 0, offset = 0;
    bool tipJump = false;
    if (d > 0) {
        // Pages share the travel evenly: with 10 pages and d 900, position 451 gives page 5. The
        // clamp catches positions at or beyond the ends.
        page = int((long long)rec->pageCount * (position - 1) / d);
        page = std::clamp(page, 0, rec->pageCount - 1);
        // With scrollPageTip on, a change of page goes to the top of that page. The last two steps
        // before the end of the last page are exempt, so its lower part can still be reached.
        tipJump = rec->scrollPageTip && page != rec->curPage && (page != LastPage(rec) || position < d - 2);
        long long total = SumPageHeights(rec, 0, rec->pageCount);
        // On the last page the travel ends one window earlier, so the end of the thumb's way shows
        // a full window.
        if (rec->curPage == LastPage(rec)) total -= rec->textHeight;
        // The place in the whole text less the pages before gives the place in this page, which
        // the clamp then holds inside it.
        long long at = (long long)position * total / d - SumPageHeights(rec, 0, page);
        int own = GetPageScreenHeight(rec, page);
        offset = int(std::clamp<long long>(at, 0, std::max(own - 1, 0)));
    }
    bool changed = page != rec->curPage;
    rec->curPage = page;
    // The page must be among the shown ones before its offset is turned into an origin, since
    // firstPageHeight depends on the set.
    if (changed || page < rec->firstShownPage || page > rec->lastShownPage) SyncDisplayedPages(rec);
    int org;
    if (tipJump) org = page == rec->firstShownPage ? 0 : rec->firstPageHeight;
    else org = offset + (page != rec->firstShownPage ? rec->firstPageHeight : 0);
    rec->winOrgY = std::clamp(org, 0, std::max(rec->framesHeight - rec->textHeight, 0));
    SetViewOrigin(rec);
    // The origin may lie below the end of the text, so the lookup is held to the last text row.
    rec->curLine = LineAtPoint(rec, 0, std::min(rec->winOrgY, rec->framesTextBottom - 1));
    rec->curCol = 0;
    return Repaint(rec);
}

namespace {

int PlainRepaint(InstanceRecord* rec) {
    rec->pictureSelected = 0;
    rec->selectedObject = 0;
    return Repaint(rec);
}

// Full paper height in screen pixels, from the section of the page's first line; a page out of
// range uses section 0.
int PageHeightPx(InstanceRecord* rec, int page) {
    const PageInfo* p = rec->pageTable && page >= 0 && page < rec->pageCount ? &rec->pageTable[page] : nullptr;
    int s = p ? SectIndex(rec, GetLineSect(rec, p->firstLine)) : 0;
    return int(float(rec->resY) * Links(rec, s).pageHeight);
}

// The pages the bitmap must cover around the shown ones.
void BitmapPages(const InstanceRecord* rec, int* first, int* last) {
    *first = rec->firstShownPage;
    *last = rec->lastShownPage;
    int mid = rec->winOrgY + rec->textHeight / 2;
    // A window middle in the upper half of the first shown page asks for the page before as well;
    // one in the lower half of the second asks for the page after.
    if (*first > 0 && mid < rec->firstPageHeight / 2) --*first;
    if (*last + 1 < rec->pageCount && mid > rec->firstPageHeight + (rec->framesHeight - rec->firstPageHeight) / 2)
        ++*last;
}

int PageWidthPx(InstanceRecord* rec, int page) {
    const PageInfo* p = rec->pageTable && page >= 0 && page < rec->pageCount ? &rec->pageTable[page] : nullptr;
    int s = p ? SectIndex(rec, GetLineSect(rec, p->firstLine)) : 0;
    return int(float(rec->resX) * Links(rec, s).pageWidth);
}

}  // namespace

// Shows the view by copying it from a bitmap of the pages, which is built when it is absent or
// holds other pages. Whenever the bitmap cannot be used, the window is painted normally instead.
int ScrollPageBitmap(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->fittedView || (rec->bkPictId >= 1 && rec->paletteDevice)) return PlainRepaint(rec);
    // The first request only notes the wish and repaints; the bitmap is built when a further
    // scroll comes, so a single step does not pay for it.
    if (!rec->hBufferBitmap && !rec->pageBitmapWanted) {
        rec->pageBitmapWanted = 1;
        return PlainRepaint(rec);
    }
    if (!rec->hdcWindow) return PlainRepaint(rec);
    GetLinePage(rec, rec->curLine);
    int first = 0, last = 0;
    BitmapPages(rec, &first, &last);
    // A bitmap of other pages is of no use and is dropped, to be built again below.
    if (rec->hBufferBitmap && (first != rec->bitmapFirstPage || last != rec->bitmapLastPage)) {
        DeleteObject(rec->hBufferBitmap);
        rec->hBufferBitmap = nullptr;
    }
    // At least as large as the window, so that the copy does not read outside the bitmap when the
    // pages are smaller.
    int width = std::max(std::max(PageWidthPx(rec, rec->firstShownPage), PageWidthPx(rec, rec->lastShownPage)) +
                             2 * ScreenX(rec, rec->borderWidth),
                         rec->textWidth) + 1;
    int height = std::max(PageHeightPx(rec, rec->firstShownPage) + PageHeightPx(rec, rec->lastShownPage) +
                              (rec->borderView ? 4 * ScreenY(rec, rec->borderHeight) : 0),
                          rec->textHeight) + 1;
    HDC memory = CreateCompatibleDC(rec->hdcWindow);
    if (!memory) return PlainRepaint(rec);
    if (!rec->hBufferBitmap) {
        HBITMAP bitmap = CreateCompatibleBitmap(rec->hdcWindow, width, height);
        if (!bitmap) {
            DeleteDC(memory);
            return PlainRepaint(rec);
        }
        // The set may change here: the bitmap holds the pages it ends with.
        SyncDisplayedPages(rec);
        // Syncing may have changed the shown pages and the origin, so the range worked out before
        // it is no longer reliable.
        BitmapPages(rec, &first, &last);
        ClearSegmentCache(rec, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(rec->bkColor);
        // If no brush can be made, the stock white one fills in; that one is not ours to delete.
        FillRect(memory, &all, brush ? brush : HBRUSH(GetStockObject(WHITE_BRUSH)));
        if (brush) DeleteObject(brush);
        // PaintPages takes its area from the record, so the record is made to describe a window as
        // large as the bitmap, with its origin at 0. All six values must be put back before
        // anything else reads them.
        int savedX = rec->winOrgX, savedY = rec->winOrgY, savedW = rec->textWidth, savedH = rec->textHeight;
        int savedPaint = rec->paintFlag, savedSync = rec->syncPagesEnabled;
        rec->winOrgX = rec->winOrgY = 0;
        rec->textWidth = width, rec->textHeight = height;
        rec->paintFlag = PAINT_ALL;
        // With the origin at 0 and the enlarged height, SyncDisplayedPages would judge the wrong
        // window middle and might swap pages during the painting.
        rec->syncPagesEnabled = 0;
        PaintPages(rec, memory, 0);
        rec->winOrgX = savedX, rec->winOrgY = savedY, rec->textWidth = savedW, rec->textHeight = savedH;
        rec->paintFlag = savedPaint, rec->syncPagesEnabled = savedSync;
        // A bitmap can be selected into one device context at a time and must not be selected when
        // deleted, so it is released before it is kept.
        SelectObject(memory, old);
        rec->hBufferBitmap = bitmap;
        rec->bitmapFirstPage = first;
        rec->bitmapLastPage = last;
    }
    HGDIOBJ old = SelectObject(memory, rec->hBufferBitmap);
    // Source and target use the same coordinates, those of the page space, which relies on the
    // callers having run SetViewOrigin first.
    if (rec->bkPictId >= 1) BlitMaskedBitmap(rec, memory, rec->winOrgX, rec->winOrgY, rec->textWidth, rec->textHeight);
    else
        BitBlt(rec->hdcWindow, rec->winOrgX, rec->winOrgY, rec->textWidth, rec->textHeight, memory, rec->winOrgX,
               rec->winOrgY, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    PositionCaret(rec);
    if (rec->showVertScrollBar || rec->showHorzScrollBar) SetScrollBars(rec);
    // The ruler has to follow sideways movement only.
    if (rec->curMessageId == WM_HSCROLL) DrawRuler(rec, 0);
    return 1;
}

// The background colour of the view is transparent: the background picture
// shows through it.
int BlitMaskedBitmap(InstanceRecord* rec, HDC dc, int x, int y, int width, int height) {
    if (!dc || !rec->hdcWindow || width <= 0 || height <= 0) return 0;
    HDC maskDc = CreateCompatibleDC(dc);
    HDC pictDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HBITMAP pict = CreateCompatibleBitmap(rec->hdcWindow, width, height);
    bool ok = maskDc && pictDc && mask && pict;
    if (ok) {
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        HGDIOBJ oldPict = SelectObject(pictDc, pict);
        // Copying colour to monochrome turns pixels of the source's background colour to 1 and the
        // others to 0, so that colour has to be set on dc for the copy.
        COLORREF oldBk = SetBkColor(dc, rec->bkColor);
        BitBlt(maskDc, 0, 0, width, height, dc, x, y, SRCCOPY);
        SetBkColor(dc, oldBk);
        // The picture is drawn in page coordinates; the shifted origin brings the visible part to
        // the corner of the small bitmap.
        SetWindowOrgEx(pictDc, x, y, nullptr);
        DrawBackgroundPicture(rec, pictDc);
        SetWindowOrgEx(pictDc, 0, 0, nullptr);
        // XOR, AND with the mask, XOR again merges the two images. For picture 1010 and view 0110
        // the first step gives 1100; where the mask is 1 the last step gives 1010, the picture,
        // and where it is 0 it gives 0110, the view.
        BitBlt(pictDc, 0, 0, width, height, dc, x, y, SRCINVERT);
        BitBlt(pictDc, 0, 0, width, height, maskDc, 0, 0, SRCAND);
        BitBlt(pictDc, 0, 0, width, height, dc, x, y, SRCINVERT);
        BitBlt(rec->hdcWindow, x, y, width, height, pictDc, 0, 0, SRCCOPY);
        // The bitmaps must be out of their contexts before they can be deleted.
        SelectObject(maskDc, oldMask);
        SelectObject(pictDc, oldPict);
    }
    if (mask) DeleteObject(mask);
    if (pict) DeleteObject(pict);
    if (maskDc) DeleteDC(maskDc);
    if (pictDc) DeleteDC(pictDc);
    return ok ? 1 : 0;
}

// The set holds the current page and the neighbour nearer to the middle of
// the window; a set that already holds those pages is kept.
int SyncDisplayedPages(InstanceRecord* rec) {
    // Switched off while the page bitmap is painted, so the set then stays as it is.
    if (!rec->syncPagesEnabled) return 1;
    const int cur = rec->curPage;
    // Shows a page and its follower, but skips the costly rebuild when exactly these two are
    // already shown.
    auto show = [rec](int first) {
        if (first != rec->firstShownPage || first + 1 != rec->lastShownPage) CreateFrames(rec, 0, first, first + 1);
    };
    // The current page is not in the set, or stands alone in it: it becomes the first of a new
    // pair.
    if (cur < rec->firstShownPage || cur > rec->lastShownPage || rec->firstShownPage == rec->lastShownPage) {
        CreateFrames(rec, 0, cur, cur + 1);
        return 1;
    }
    const int mid = rec->winOrgY + rec->textHeight / 2;
    if (cur == rec->firstShownPage) {
        // The view is in the upper half of the first page, so the page before is the nearer
        // neighbour. After the rebuild firstPageHeight is that page's height, which is why it is
        // added only then.
        if (mid < rec->firstPageHeight / 2 && cur > 0) {
            CreateFrames(rec, 0, cur - 1, cur);
            rec->winOrgY += rec->firstPageHeight;  // the view keeps its place on screen
            SetViewOrigin(rec);
        } else {
            show(cur);
        }
    } else if (rec->firstPageHeight + (rec->framesHeight - rec->firstPageHeight) / 2 < mid && cur + 1 < rec->pageCount) {
        // The first page is about to leave the set, so its height comes off the origin before the
        // rebuild replaces firstPageHeight.
        rec->winOrgY -= rec->firstPageHeight;
        CreateFrames(rec, 0, cur, cur + 1);
        SetViewOrigin(rec);
    } else {
        show(cur - 1);
    }
    return 1;
}
