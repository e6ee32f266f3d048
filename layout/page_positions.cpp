/*
 * Answers where a line or the view stands in the pages, how large a page is on screen, and keeps
 * the page numbers and footnotes in the text in step with the layout. Heights from
 * GetPageScreenHeight feed the sums that the vertical scroll bar works with. The exported calls go
 * through WithControl, which finds the record for a window and gives a fixed failure value when
 * there is none or it has no pages. Positions cross that border in twips, 1440 to the inch, and
 * are converted with the screen resolution.
 */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/char_widths.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// Which page holds a line, where the page-mode view stands, the size of a
// page on screen and the numbers pages show.

using namespace pages;

// The pages' first lines ascend: a binary search.  Header and footer lines
// belong to whichever page of their section is asked about.
int GetPageOfLine(InstanceRecord* rec, int line, int hintPage) {
    if (!rec->pageTable || rec->pageCount <= 0) return 0;
    int count = rec->pageCount;
    if (hintPage >= 0 && hintPage < count && IsHdrFtrPara(rec, line) &&
        GetLineSect(rec, line) == GetLineSect(rec, rec->pageTable[hintPage].firstLine))
        return hintPage;
    int lo = 0, hi = count - 1;
    if (rec->pageTable[0].firstLine > line) return 0;
    while (lo < hi) {
        // Rounds up, because lo = mid would make no progress with two candidates left if mid could
        // equal lo.
        int mid = lo + (hi - lo + 1) / 2;
        if (rec->pageTable[mid].firstLine <= line) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

// The height of the page's frames: the paper less the hidden header and
// footer areas, so that the bar, the thumb and the frame set agree.
int GetPageScreenHeight(InstanceRecord* rec, int page) {
    if (!rec->pageTable || rec->pageCount <= 0 || !rec->sectionTable) return 0;
    page = std::clamp(page, 0, rec->pageCount - 1);
    if (rec->fittedView) return rec->pageTable[page].screenHeight;
    int s = SectIndex(rec, GetLineSect(rec, rec->pageTable[page].firstLine));
    const SectionRecord& sect = Sect(rec, s);
    float inches = Links(rec, s).pageHeight;
    int h;
    // With borders shown the whole paper counts; with headers and footers alone, the offset
    // printOffsetY is taken off at top and bottom.
    if (rec->showHdrFtr || rec->borderView) {
        h = int(float(rec->resY) * inches);
        if (rec->showHdrFtr && !rec->borderView) h -= 2 * ScreenY(rec, Links(rec, s).printOffsetY);
    } else {
        int hdr = GetPageHeaderHeight(rec, page), ftr = GetPageFooterHeight(rec, page);
        // Neither is shown: the distances and heights of header and footer are taken off in layout
        // units, and the result is converted to screen pixels once.
        int layout = InchY(rec, inches) - (InchY(rec, sect.hdrDist) + InchY(rec, sect.ftrDist) + hdr + ftr);
        h = ScreenY(rec, layout);
    }
    // Border and gap are held in printer units. At 600 to the inch, a sum of 300 is half an inch,
    // or 48 pixels on a 96 dpi screen.
    if (rec->borderView && rec->printerResY > 0)
        h += int((long long)(rec->borderHeight + rec->pageGap) * rec->resY / rec->printerResY);
    return h;
}

// Sums up to count pages and stops at the last one. The sum is kept in 64 bits and cut to INT_MAX,
// so a very long text gives a large height and not a negative one.
int SumPageHeights(InstanceRecord* rec, int firstPage, int count) {
    if (firstPage < 0 || rec->pageCount <= 0) return 0;
    firstPage = std::min(firstPage, rec->pageCount - 1);
    long long sum = 0;
    for (int p = firstPage; p < firstPage + count && p < rec->pageCount; ++p) sum += GetPageScreenHeight(rec, p);
    return int(std::min<long long>(sum, INT_MAX));
}

// The width follows the section of the current page, with a border on both sides. Without sections
// the window's own text width is returned, so callers find no room to scroll.
int GetPageScreenWidth(InstanceRecord* rec) {
    if (!rec->sectionTable || rec->sectionCount <= 0) return rec->textWidth;
    int page = rec->pageTable && rec->pageCount > 0 ? std::clamp(rec->curPage, 0, rec->pageCount - 1) : 0;
    int s = rec->pageTable ? SectIndex(rec, GetLineSect(rec, rec->pageTable[page].firstLine)) : 0;
    return int(float(rec->resX) * Links(rec, s).pageWidth) + 2 * ScreenX(rec, rec->borderWidth);
}

namespace {

// The page-number field at a position, or 0 for any other field, plain text or an unusable font
// id.
int FieldKind(const InstanceRecord* rec, int line, int col) {
    int id = GetCharFormatId(rec, line, col);
    if (!rec->fontTable || id < 0 || id >= rec->totalFonts) return 0;
    int kind = rec->fontTable[id].fieldId;
    return kind == FIELD_PAGE || kind == FIELD_NUMPAGES ? kind : 0;
}

}  // namespace

// Rewrites each run of page-number or page-count characters in the line with the present value,
// growing or shrinking the run as needed.
int UpdatePageNumFields(InstanceRecord* rec, int line, int page) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->pageTable || rec->pageCount <= 0) return 1;
    page = std::clamp(page, 0, rec->pageCount - 1);
    char number[16], count[16];
    snprintf(number, sizeof number, "%d", rec->pageTable[page].pageNo);
    snprintf(count, sizeof count, "%d", rec->pageCount);
    // Refreshing a number is no edit by the user, so the change count is put back at the end.
    int savedModify = rec->modifyCount;
    int col = 0;
    int lastKind = 0;
    bool endsInRun = false;
    // The line record is fetched anew in each round, since inserting or deleting characters may
    // have replaced it.
    while ((rl = LineAt(rec, line)) && col < rl->len) {
        int kind = FieldKind(rec, line, col);
        if (!kind) {
            ++col;
            continue;
        }
        // Adjoining characters of the same kind form one field.
        int end = col;
        while (end < rl->len && FieldKind(rec, line, end) == kind) ++end;
        const char* text = kind == FIELD_PAGE ? number : count;
        int want = int(strlen(text));
        int have = end - col;
        int formatId = GetCharFormatId(rec, line, col);
        if (have < want) {
            // A full line keeps its old number rather than overrun.
            if (rl->len + want - have > rec->maxLineLen) break;
            // Going from "9" to "10", have is 1 and want is 2, so one place is added behind the
            // run.
            if (!InsertDeleteChars(rec, line, end, want - have, INSDEL_BEFORE)) break;
            // The new places first get a blank in the font of the character before them; the
            // digits follow below.
            for (int i = end; i < col + want; ++i) {
                uint16_t id = uint16_t(GetCharFormatId(rec, line, i > 0 ? i - 1 : 0));
                PutLineChars(rec, line, i, 1, " ", nullptr, &id, nullptr);
            }
        } else if (have > want) {
            // Going from "10" to "9", the surplus character behind the first is removed.
            if (!InsertDeleteChars(rec, line, col + want, have - want, INSDEL_DELETE)) break;
        }
        for (int i = 0; i < want; ++i) {
            uint16_t id = uint16_t(formatId);
            // Written one by one with the font of the run's first character, so the whole number
            // has one format and stays a field.
            PutLineChars(rec, line, col + i, 1, text + i, nullptr, &id, nullptr);
        }
        int delta = want - have;
        if (delta) {
            // Cursor and block columns behind the run keep their characters.
            if (rec->curLine == line && rec->curCol >= end) rec->curCol += delta;
            if (rec->hilightBegLine == line && rec->hilightBegCol >= end) rec->hilightBegCol += delta;
            if (rec->hilightEndLine == line && rec->hilightEndCol >= end) rec->hilightEndCol += delta;
        }
        col += want;
        rl = LineAt(rec, line);
        lastKind = kind;
        endsInRun = rl && col >= rl->len;
    }
    // A number wrapped onto the next line is not kept there twice, but only
    // when this line ends inside the run and the run goes on over the end.
    rl = LineAt(rec, line);
    if (endsInRun && rl && !(rl->flags & (LFLAG_PARA_END | LFLAG_BREAK_END | LFLAG_LINE_BREAK))) {
        // The leading characters of the same kind on the next line are the rest of the old number.
        // The full number now stands on this line, so they go, and a cursor behind them moves left
        // with its text.
        int next = line + 1;
        int n = 0;
        const LineRecord* nl = LineAt(rec, next);
        while (nl && n < nl->len && FieldKind(rec, next, n) == lastKind) ++n;
        if (n > 0 && nl && n < nl->len + 1) {
            InsertDeleteChars(rec, next, 0, n, INSDEL_DELETE);
            if (rec->curLine == next) rec->curCol = std::max(rec->curCol - n, 0);
        }
    }
    rec->modifyCount = savedModify;
    return 1;
}

namespace {

// A column outside the line is simply no footnote text, so callers may ask for the last column of
// an empty line, which is -1.
bool IsFootnoteText(const InstanceRecord* rec, int line, int col) {
    if (col < 0 || col >= LineLength(rec, line) || !rec->fontTable) return false;
    int id = GetCharFormatId(rec, line, col);
    return id >= 0 && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_FNOTE_TEXT);
}

}  // namespace

// Footnote text stands right after its mark and may run on over the next
// lines; each run is wrapped in the wrap buffer and measured or drawn.
int DrawLineFootnotes(InstanceRecord* rec, HDC dc, int x, int y, int line, int sect, int toScreen, int draw) {
    const LineRecord* rl = LineAt(rec, line);
    if (rec->fittedView || IsHdrFtrPara(rec, line) || !rl || !rec->wrapBuf || !rec->wrapFonts ||
        !rec->sectionTable || rec->sectionCount <= 0 || rec->wrapBufSize < 2)
        return 0;
    // The swapped metrics must be swapped back at the end; no return may be put between the two
    // calls.
    SwapFontMetricSets(rec, 1);
    const SectionRecord& s = Sect(rec, sect);
    int width = InchX(rec, Links(rec, sect).pageWidth - s.leftMargin - s.rightMargin);
    int col = 0;
    // Text that goes on from the line before belongs to an earlier footnote.
    if (line > 0 && IsFootnoteText(rec, line, 0) && IsFootnoteText(rec, line - 1, LineLength(rec, line - 1) - 1))
        while (col < rl->len && IsFootnoteText(rec, line, col)) ++col;
    // One place of the buffer is kept free.
    const int room = rec->wrapBufSize - 1;
    long long total = 0;
    while (col < rl->len) {
        if (!IsFootnoteText(rec, line, col)) {
            ++col;
            continue;
        }
        // l and c follow the run over line ends while line and col stay where the footnote began.
        // Empty lines on the way are stepped over.
        int n = 0, l = line, c = col;
        while (l < rec->totalLines) {
            const LineRecord* cl = LineAt(rec, l);
            if (!cl || c >= cl->len) {
                ++l;
                c = 0;
                continue;
            }
            if (!IsFootnoteText(rec, l, c)) break;
            if (n >= room) {  // a full buffer is flushed and collecting goes on
                // Each piece starts below the height used up so far.
                total += DrawWrappedText(rec, dc, x, int(y + total), line, n, width, toScreen, draw);
                n = 0;
            }
            rec->wrapBuf[n] = cl->text[c];
            rec->wrapFonts[n] = uint16_t(GetCharFormatId(rec, l, c));
            if (rec->wrapLead) rec->wrapLead[n] = cl->lead ? cl->lead[c] : 0;
            ++n;
            ++c;
        }
        if (n > 0) total += DrawWrappedText(rec, dc, x, int(y + total), line, n, width, toScreen, draw);
        // A run that reached a later line has used up the rest of this one, so there is no further
        // footnote to look for.
        if (l != line) break;  // the run went on to the end of the line
        col = c;
    }
    SwapFontMetricSets(rec, 0);
    return int(std::min<long long>(total, INT_MAX));
}

// Puts a page-number field at the cursor, or a page-count field when pageNumber is 0. A font
// carrying the field kind is made first, and the digits are then inserted in it.
int InsertPageNumField(InstanceRecord* rec, int pageNumber) {
    NoteCall(__func__);
    int kind = pageNumber ? FIELD_PAGE : FIELD_NUMPAGES;
    if (rec->curCol >= LineLength(rec, rec->curLine)) return 1;
    if (!ForEachSelectedFont(rec, SetFieldIdCallback, kind, 0, 0)) return 0;
    int id = rec->inputFontId;
    // The id is taken once and cleared, so that later typing does not continue in the field's
    // font.
    rec->inputFontId = -1;
    // Without the right field kind in the font, the digits would be plain text that
    // UpdatePageNumFields does not recognise.
    if (id < 0 || !rec->fontTable || id >= rec->totalFonts || rec->fontTable[id].fieldId != kind) return 0;
    char text[16];
    // A first value of the current page plus one, for both kinds; UpdatePageNumFields replaces it
    // with the proper text when it handles the line.
    snprintf(text, sizeof text, "%d", std::max(rec->curPage, 0) + 1);
    int n = int(strlen(text));
    // A number that does not fit is refused whole, before anything in the line has changed.
    if (LineLength(rec, rec->curLine) + n > rec->maxLineLen) return 0;
    if (!InsertDeleteChars(rec, rec->curLine, rec->curCol, n, INSDEL_BEFORE)) return 0;
    for (int i = 0; i < n; ++i) {
        uint16_t fid = uint16_t(id);
        PutLineChars(rec, rec->curLine, rec->curCol + i, 1, text + i, nullptr, &fid, nullptr);
    }
    // The end column is inclusive: two digits at column 5 are recorded as 5 to 6.
    SaveUndo(rec, rec->curLine, rec->curCol, rec->curLine, rec->curCol + n - 1, 'I');
    rec->curCol += n;
    PaintWindow(rec);
    return 1;
}

int TogglePageBorder(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->wordWrap || !rec->pageMode || rec->fittedView) return 0;
    rec->pageBorder = !rec->pageBorder;
    // The border view cannot outlast the page border. Page heights depend on it, which is why the
    // text is paginated again.
    if (!rec->pageBorder) rec->borderView = 0;
    VyrRepaginate(rec->hWnd, 1);
    return 1;
}

// ---------------------------------------------------------------------------
// The exports.

namespace {

// A page out of range becomes the nearest valid one, and 0 when there are no pages.
int ClampPage(const InstanceRecord* rec, int page) { return std::clamp(page, 0, std::max(rec->pageCount - 1, 0)); }

// Runs body with the record of a window. The same failure value serves for an unknown window, a
// missing page table and the firewall, so each export picks one that suits its result.
template <class Body>
int WithControl(HWND window, int failure, Body body) {
    return Firewall(failure, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->pageTable) return failure;
        return body(rec);
    });
}

}  // namespace

// Reports the page at the window's top and the distance below that page's top. Either pointer may
// be null; outside page mode nothing is written and 0 is returned.
extern "C" int WINAPI VyrGetPagePos(HWND window, int* page, int* offsetTwips) {
    return WithControl(window, 0, [&](InstanceRecord* rec) {
        if (!rec->pageMode) return 0;
        // The view top at the second shown page's top is that page, at offset 0.
        int p = rec->firstShownPage, offset = rec->winOrgY;
        if (offset >= rec->firstPageHeight && p + 1 < rec->pageCount && rec->lastShownPage > p) {
            ++p;
            offset -= rec->firstPageHeight;
        }
        if (page) *page = p;
        // At 96 pixels to the inch, 48 pixels are 720 twips. A negative offset is reported as 0.
        if (offsetTwips) *offsetTwips = rec->resY > 0 ? MulDiv(std::max(offset, 0), 1440, rec->resY) : 0;
        return 1;
    });
}

// Brings a page to the top of the window, shifted down by an offset, and puts the cursor at the
// start of the line found there.
extern "C" int WINAPI VyrSetPagePos(HWND window, int page, int offsetTwips) {
    return WithControl(window, 0, [&](InstanceRecord* rec) {
        if (!rec->pageMode) return 0;
        page = ClampPage(rec, page);
        int y = MulDiv(std::max(offsetTwips, 0), rec->resY, 1440);
        bool changed = page != rec->curPage;
        rec->curPage = page;
        // The pair is rebuilt unless the page is already both the current and the first shown one.
        if (changed || page != rec->firstShownPage) CreateFrames(rec, 0, page, page + 1);
        // If the page stands second in the set after that, the height of the first is added.
        int org = page == rec->firstShownPage ? y : y + rec->firstPageHeight;
        // Near the end of the text the window stops at the last full view, so the offset reached
        // may be smaller than the one asked for.
        org = std::min(org, rec->framesHeight - rec->textHeight);
        rec->winOrgY = std::max(org, 0);
        SetViewOrigin(rec);
        uint32_t saved = rec->paintState;
        // The frame grab margin is switched off for the lookup alone, and the state is restored
        // afterwards.
        rec->paintState |= PSTATE_NO_FRAME_GRAB_MARGIN;
        rec->curLine = std::clamp(PixToLine(rec, 0, std::min(rec->winOrgY, rec->framesTextBottom - 1)), 0,
                                  rec->totalLines - 1);
        rec->paintState = saved;
        rec->curCol = 0;
        if (rec->cursorLive) SaveCursorPos(rec);
        PaintWindow(rec);
        return 1;
    });
}

extern "C" int WINAPI VyrPosPage(HWND window, int page) { return VyrSetPagePos(window, page, 0); }

// Failure is -1 here, because 0 is a valid page.
extern "C" int WINAPI VyrPageFromLine(HWND window, int line) {
    return WithControl(window, -1, [&](InstanceRecord* rec) { return GetPageOfLine(rec, line, rec->curPage); });
}

// Paper size and orientation come from the section of the page's first line. Either size pointer
// may be null; 11 inches are given as 15840 twips.
extern "C" int WINAPI VyrGetPageOrientEx(HWND window, int page, int* widthTwips, int* heightTwips) {
    return WithControl(window, 0, [&](InstanceRecord* rec) {
        if (!rec->sectionTable || rec->sectionCount <= 0) return 0;
        int s = SectIndex(rec, GetLineSect(rec, rec->pageTable[ClampPage(rec, page)].firstLine));
        if (widthTwips) *widthTwips = int(Links(rec, s).pageWidth * 1440);
        if (heightTwips) *heightTwips = int(Links(rec, s).pageHeight * 1440);
        return int(Sect(rec, s).orient);
    });
}

extern "C" int WINAPI VyrGetPageOrient(HWND window, int page) {
    return VyrGetPageOrientEx(window, page, nullptr, nullptr);
}

extern "C" int WINAPI VyrGetPageFirstLine(HWND window, int page) {
    return WithControl(window, 0, [&](InstanceRecord* rec) { return rec->pageTable[ClampPage(rec, page)].firstLine; });
}

// The number shown on a page, which may differ from its index. A page out of range gives 0 and is
// not moved to the nearest one, unlike in VyrGetPageFirstLine.
extern "C" int WINAPI VyrGetDispPageNo(HWND window, int page) {
    return WithControl(window, 0, [&](InstanceRecord* rec) {
        if (page < 0 || page >= rec->pageCount) return 0;
        return rec->pageTable[page].pageNo;
    });
}
