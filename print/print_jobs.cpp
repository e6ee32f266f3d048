/*
 * Runs a print job from request to restored screen. VyrPrint and VyrPrint2 describe the job in a
 * JobRequest and pass it to RunJob, which settles the range, opens the printer, switches the
 * control to a print layout and makes the passes. Word-wrapped text goes through PrintPages and
 * unwrapped text through PrintLineMode, while short selections leave early for SelectPrintCopies,
 * a separate job fed with RTF. During the job Windows calls PrintProc, which keeps messages
 * moving; cancelling is signalled through rec->printAborted, which the printing loops test. View
 * changes made for the job are undone in RunJob's last part, so a new exit between the two would
 * leave the control in its print state.
 */
#include <algorithm>
#include <cstring>

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "format/font_create.h"
#include "format/hdrftr.h"
#include "format/sections.h"
#include "print/print.h"

// Print jobs: the range, the views switched for the job, the passes and the
// abort box, and the control restored afterwards.

static_assert(sizeof(DOCINFOA) == 20, "the document record of StartDoc");

namespace {

// Selection is a wish rather than a promise: RunJob turns it into All when nothing is highlighted.
enum class Range { All, Selection, Pages, Current };

// One job as the caller asked for it. RunJob takes it by value because the range dialog and the
// later checks overwrite its fields.
struct JobRequest {
    bool second;  // VyrPrint2's rules
    Range range;
    // Zero-based and inclusive, and read only for Range::Pages. Pages 3 to 5 in the dialog arrive
    // here as 2 and 4.
    int firstPage, lastPage;
    int copies;
    // True prints whole passes of the range, false repeats each page before the next one starts.
    bool collate;
};

// A packed line has one id that holds for every column, so i matters only for the unpacked form. A
// line without an id array counts as format 0.
int FormatIdAt(const LineRecord* rl, int i) {
    if (IsPackedFormat(rl)) return rl->cfmt.packed.id;
    return rl->cfmt.ids ? rl->cfmt.ids[i] : 0;
}

// Without a page table the answer is false, which lets RunJob treat the selection as one that
// starts inside a page.
bool PageStartsAt(const InstanceRecord* rec, int line) {
    for (int p = 0; rec->pageTable && p < rec->pageCount; ++p)
        if (rec->pageTable[p].firstLine == line) return true;
    return false;
}

// The line-mode printer: lines cut to the area's width, pages by line heights.
int PrintLineMode(InstanceRecord* rec, HDC dc, const JobRequest& job, int firstLine, int firstCol, int lastLine,
                  int lastCol, int copiesPerPage, bool* failed) {
    int width, height, left, top, bottom;
    GetPrintArea(rec, 0, &width, &height, &left, &top, &bottom);
    // These are local copies because a current-page job later turns itself into a one-page range,
    // while the job itself stays const for the next pass.
    bool pages = job.range == Range::Pages;
    bool current = job.range == Range::Current;
    int firstPage = pages ? job.firstPage : 0;
    int lastPage = pages ? job.lastPage : 0;
    // Pages before the wanted one are laid out but not drawn, since only the layout tells where a
    // page starts. For pages 2 to 3, pages 0 and 1 are measured with on false, and the sheet
    // opened below stays blank until page 2 begins.
    bool on = !((pages && firstPage > 0) || current);
    if (StartPage(dc) <= 0) {
        ReportError(rec, MSG_PRINT_START_ERROR, "VyrPrint");
        *failed = true;
        return 0;
    }
    rec->curPage = 0;
    int y = top;
    int copyOfPage = 0;
    // Where the current page began. Repeating a page, or replaying the cursor's page, means going
    // back to this line and column, so both must be set together whenever a new page starts.
    int pageLine = firstLine, pageCol = firstCol;
    char chars[301];
    uint16_t ids[301];
    uint8_t leads[301];
    int line = firstLine, col = firstCol;
    while (line <= lastLine && line < rec->totalLines) {
        const LineRecord* rl = LineAt(rec, line);
        int ascent = 0, leading = 0;
        int h = GetLineFontHeight(rec, line, &ascent, &leading);
        // A height of at least 1 keeps y growing, and it lets an explicit page break work, which
        // relies on y + h passing bottom.
        if (h <= 0) h = 1;
        // At most 300 characters of a line are taken, which fits the 301-element arrays. A missing
        // line record gives length 0 and is handled as an empty line.
        int len = rl ? std::min(rl->len, 300) : 0;
        // lastCol is inclusive and counts only on the last line; the lines before it are printed
        // to their end.
        int endCol = line == lastLine ? std::min(lastCol, len - 1) : len - 1;
        bool restart = false;
        // Decides whether the next piece of height h still fits. With top 0, bottom 100 and h 30,
        // pieces go at 0, 30 and 60; the fourth would reach 120 and causes a break. It must run
        // before each piece is drawn, and its caller must reload line and col when it returns 2.
        auto pageBreak = [&]() -> int {  // 1 pass ends, 2 replay, 0 go on
            if (y + h <= bottom) return 0;
            // The last wanted page is left open here, because RunJob ends each pass with its own
            // EndPage.
            if (on && pages && rec->curPage == lastPage && copyOfPage == copiesPerPage - 1) return 1;
            if (on) {
                EndPrintPage(rec, dc);
                if (rec->printAborted) return 1;
                StartPage(dc);
                // With two copies per page, the first overflow raises copyOfPage to 1 and replays
                // the page. The second overflow finds no copy left and falls through to the next
                // page.
                if (copyOfPage < copiesPerPage - 1) {
                    ++copyOfPage;
                    y = top;
                    return 2;
                }
            }
            copyOfPage = 0;
            // Pages are counted even while printing is off, since this count is what switches it
            // on.
            ++rec->curPage;
            pageLine = line;
            pageCol = col;
            y = top;
            if (rec->printAborted) return 1;
            if (!on && pages && rec->curPage >= firstPage) on = true;
            if (!on && pages && rec->curPage > lastPage) return 1;
            return 0;
        };
        if (len <= 0) {
            int r = pageBreak();
            if (r == 1) break;
            if (r == 2) { line = pageLine; col = pageCol; continue; }
            y += h;
            ++line;
            col = 0;
            continue;
        }
        for (int i = 0; i < len; ++i) {
            chars[i] = rl->text[i];
            ids[i] = uint16_t(FormatIdAt(rl, i));
            leads[i] = rl->lead ? rl->lead[i] : 0;
        }
        // A line can begin in the middle: at the selection's first column, or where a page was cut
        // inside a wrapped line.
        int start = col;
        bool ended = false;
        while (start <= endCol) {
            int r = pageBreak();
            if (r == 1) { ended = true; break; }
            if (r == 2) {
                line = pageLine;
                col = pageCol;
                restart = true;
                break;
            }
            int n = FitSegmentWidth(rec, chars, ids, leads, start, endCol, width);
            // At least one character is taken even if it is wider than the area; otherwise start
            // would not advance and the loop would not end.
            n = std::max(1, std::min(n, endCol - start + 1));
            // Reaching the cursor's line proves that its page is the one being measured. The test
            // is >= because an empty cursor line takes the branch above and never gets here, so a
            // later line has to trigger it.
            if (current && !on && line >= rec->curLine) {
                // The cursor's page is replayed from its start with printing on.
                on = true;
                pages = true;
                firstPage = lastPage = rec->curPage;
                line = pageLine;
                col = pageCol;
                y = top;
                restart = true;
                break;
            }
            if (n == 1 && uint8_t(chars[start]) == CHAR_PAGE_BREAK) {
                // Nothing is drawn for the page break character. Moving y to the bottom makes the
                // next pageBreak call start a new page.
                y = bottom;
            } else {
                if (on)
                    PrintTextRun(rec, rec->outputDC ? rec->outputDC : dc, dc, left, y, chars + start, ids + start,
                                 leads + start, n, h, ascent, nullptr, rl->para, 0, 0, leading);
                y += h;
            }
            start += n;
            // pageBreak stores col as the start of a new page, so it has to follow each piece, not
            // just each line.
            col = start;
        }
        if (ended) break;
        if (restart) continue;
        // The last page usually ends before it is full, so pageBreak does not get to repeat it.
        // Its remaining copies are started here instead.
        if (line == lastLine || line == rec->totalLines - 1) {
            if (on && copyOfPage < copiesPerPage - 1) {
                EndPrintPage(rec, dc);
                if (rec->printAborted) break;
                StartPage(dc);
                ++copyOfPage;
                y = top;
                line = pageLine;
                col = pageCol;
                continue;
            }
        }
        ++line;
        col = 0;
    }
    rec->curPage = 0;
    return 1;
}

int SelectPrintCopies(InstanceRecord* rec, int copies);

// Carries out a job for both entry points. The checks come first, while nothing has been changed
// for printing; after StartDocA succeeds, control runs through to the restoring part at the end.
// The result is 0 when a job is refused or cannot start a page.
int RunJob(HWND window, JobRequest job, int dialog) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !rec->printerSelected) return 0;
    if (rec->hilightType != SEL_NONE && !NormalizeBlock(rec)) return 1;
    // Footnote editing is closed before any line number is taken, and the sections are
    // recalculated after it.
    if (rec->editFootnotes) ToggleFootnoteEdit(rec);
    RecalcSections(rec);
    bool hasBlock = rec->hilightType != SEL_NONE;
    if (dialog) {
        INT_PTR code = RunDialog(rec, "RangeParam", RangeParam, 0);
        // A cancelled or failed dialog ends the job before the printer has been opened.
        if (code <= 0) return 0;
        job.copies = rec->dlgValue3;
        job.collate = rec->dlgValue4 != 0;
        switch (code) {
            case RANGE_CODE_SELECTION: job.range = Range::Selection; break;
            case RANGE_CODE_PAGES:
                job.range = Range::Pages;
                job.firstPage = rec->dlgValue1 - 1;
                job.lastPage = rec->dlgValue2 - 1;
                break;
            case RANGE_CODE_CURRENT_PAGE: job.range = Range::Current; break;
            default: job.range = Range::All; break;
        }
    }
    if (job.range == Range::Selection && !hasBlock) job.range = Range::All;
    // Page numbers are checked after the dialog, so the same test covers typed values and those
    // passed by the caller.
    if (job.range == Range::Pages && (job.firstPage < 0 || job.lastPage < job.firstPage)) return 0;
    if (job.copies < 1) job.copies = 1;
    if (job.range == Range::Selection && rec->wordWrap && rec->hdrFtrBlocks) {
        ReportError(rec, MSG_RANGE_PRINT_IN_HDRFTR, nullptr);
        return 0;
    }
    if (!OpenCurPrinter(rec, job.second ? 1 : 0)) return 0;
    // The printer's paper or orientation differs from the document's, so the document's settings
    // are applied. A paperSize of 0 or less leaves the paper out of the comparison, but the
    // orientation is always compared.
    if (rec->devMode && ((rec->paperSize > 0 && rec->devMode->dmPaperSize != rec->paperSize) ||
                         rec->devMode->dmOrientation != rec->orientation)) {
        VyrSetPaper(window, rec->paperSize, rec->orientation, 0);
        if (job.second && !OpenCurPrinter(rec, 1)) return 0;
    }
    // A shorter selection that begins inside a page is printed as a small document of its own. One
    // that starts exactly at a page's first line, or is too long, goes through the normal passes
    // with line limits.
    if (job.range == Range::Selection && !PageStartsAt(rec, rec->hilightBegLine) &&
        rec->hilightEndLine < rec->hilightBegLine + SELECT_PRINT_MAX_LINES)
        return SelectPrintCopies(rec, job.copies);

    // The area must hold something, or the pieces of a line would be empty.
    {
        int w, h, l, t, b;
        GetPrintArea(rec, 0, &w, &h, &l, &t, &b);
        if (w <= 0 || h <= 0) return ReportError(rec, MSG_PRINT_AREA_TOO_SMALL, "VyrPrint");
    }

    HDC dc = rec->hdcPrinter;
    // Registered before StartDocA so that the message pump and the cancel check are in place from
    // the start of the job.
    SetAbortProc(dc, PrintProc);
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = (!job.second && !rec->fileName[0]) ? "Untitled Document" : rec->fileName;
    if (StartDocA(dc, &info) <= 0) return ReportError(rec, MSG_PRINT_START_ERROR, "VyrPrint");

    // Cleared before the box can appear, or a cancel left from an earlier job would end this one
    // at once.
    rec->printAborted = 0;
    rec->hAbortDialog = CreateDialogParamA(gModuleInstance, "PrintAbortParam", window, PrintAbortParam, LPARAM(rec));
    if (rec->hAbortDialog) {
        // PrintProc receives no instance argument and finds the record through this slot of the
        // box.
        SetWindowLongPtrA(rec->hAbortDialog, DWLP_USER, LONG_PTR(rec));
        ShowWindow(rec->hAbortDialog, SW_SHOWNORMAL);
        UpdateWindow(rec->hAbortDialog);
    }
    // PrintProc dispatches messages during the job, so an enabled window would let the user edit
    // the text while its line numbers are in use.
    EnableWindow(window, FALSE);
    int savedRefresh = rec->refreshEnabled;
    rec->refreshEnabled = 0;
    rec->printing = 1;
    rec->bypassMessages = 1;
    int savedHdrFtrBlocks = rec->hdrFtrBlocks;
    int savedPageBorder = rec->pageBorder;
    rec->pageBorder = 0;

    bool switchedPrintView = false, switchedPageMode = false, shownHdrFtr = false;
    int savedFitted = rec->fittedView;
    if (rec->wordWrap && !rec->printView) {
        rec->printView = 1;
        switchedPrintView = true;
        if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    }
    if (rec->printView) {
        // Read before pageMode is forced on, because only a control that was already in page mode
        // can have header editing to close.
        bool hadPageMode = rec->pageMode != 0;
        if (!rec->pageMode) {
            rec->pageMode = 1;
            switchedPageMode = true;
        }
        rec->fittedView = 0;
        if (hadPageMode && rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        // Headers are shown only if some section has one, and shownHdrFtr remembers the toggle so
        // that it is reversed just once.
        if (!switchedPrintView && !rec->showHdrFtr) {
            bool anyHeader = false;
            for (int s = 0; rec->sectionLinksTable && s < rec->sectionCount; ++s)
                if (rec->sectionLinksTable[s].hdrFirstLine >= 0) anyHeader = true;
            if (anyHeader) {
                ToggleHdrFtrView(rec);
                shownHdrFtr = true;
            }
        }
    }

    // The range as lines and columns.
    int lastDocLine = std::max(0, rec->totalLines - 1);
    int firstLine = 0, firstCol = 0, lastLine = lastDocLine, lastCol = std::max(0, LineLength(rec, lastDocLine) - 1);
    if (job.range == Range::Pages && rec->printView && rec->pageTable && rec->pageCount > 0) {
        // Numbers past the end are pulled back to the last page. With three pages, a request for 1
        // to 9 becomes 1 to 2, and the last line is that of the document.
        int fp = std::min(job.firstPage, rec->pageCount - 1), lp = std::min(job.lastPage, rec->pageCount - 1);
        firstLine = rec->pageTable[fp].firstLine;
        lastLine = lp + 1 < rec->pageCount ? rec->pageTable[lp + 1].firstLine - 1 : lastDocLine;
        lastCol = std::max(0, LineLength(rec, lastLine) - 1);
    } else if (job.range == Range::Current && rec->printView && rec->pageTable && rec->pageCount > 0) {
        int p = 0;
        for (int k = 0; k < rec->pageCount; ++k)
            if (rec->pageTable[k].firstLine <= rec->curLine) p = k;
        firstLine = rec->pageTable[p].firstLine;
        lastLine = p + 1 < rec->pageCount ? rec->pageTable[p + 1].firstLine - 1 : lastDocLine;
        lastCol = std::max(0, LineLength(rec, lastLine) - 1);
    } else if (job.range == Range::Selection) {
        firstLine = rec->hilightBegLine;
        lastLine = rec->hilightEndLine;
        if (rec->hilightType == SEL_CHAR_BLOCK) {
            firstCol = rec->hilightBegCol;
            // hilightEndCol lies one past the block, while lastCol is inclusive. A block ending at
            // column 0 gives -1, which is raised to 0 below.
            lastCol = rec->hilightEndCol - 1;
        } else {
            lastCol = std::max(0, LineLength(rec, lastLine) - 1);
        }
    }
    if (lastCol < 0) lastCol = 0;

    if (rec->printView) {
        if (job.second && rec->htmlMode) VyrAdjustHtmlTable(window);
        // Repagination can re-wrap lines and change their numbers. The ends are therefore held as
        // absolute positions and turned back into rows and columns afterwards.
        int a = RowColToAbs(rec, firstLine, firstCol), b = RowColToAbs(rec, lastLine, lastCol);
        Repaginate(rec, 0, 0, 0, 1);
        if (rec->paraFrameCount > 1) Repaginate(rec, 0, 0, 0, 1);
        RecalcSections(rec);
        AbsToRowCol(rec, a, &firstLine, &firstCol);
        AbsToRowCol(rec, b, &lastLine, &lastCol);
        // Pages of the printer's layout, which the re-wrap may have moved.
        if ((job.range == Range::Pages || job.range == Range::Current) && rec->pageTable && rec->pageCount > 0) {
            int fp = 0, lp = 0;
            if (job.range == Range::Pages) {
                fp = std::min(job.firstPage, rec->pageCount - 1);
                lp = std::min(job.lastPage, rec->pageCount - 1);
            } else {
                for (int k = 0; k < rec->pageCount; ++k)
                    if (rec->pageTable[k].firstLine <= rec->curLine) fp = lp = k;
            }
            firstLine = rec->pageTable[fp].firstLine;
            lastLine = lp + 1 < rec->pageCount ? rec->pageTable[lp + 1].firstLine - 1 : std::max(0, rec->totalLines - 1);
            firstCol = 0;
            lastCol = std::max(0, LineLength(rec, lastLine) - 1);
        }
    }
    // Fonts are rebuilt for the printer only after the range is known, just before the passes need
    // them.
    RecreateFonts(rec, dc);
    rec->outputDC = dc;
    if (job.second) rec->printBkColor1 = rec->printBkColor2 = rec->printBkColor3 = COLOR_NONE;

    // VyrPrint's own copies are whole passes; the dialog's and VyrPrint2's follow the collate choice.
    bool collated = (!job.second && !dialog) ? true : job.collate;
    // Three copies of two pages come out as 1 2 1 2 1 2 when collated, with three passes of one
    // copy. Otherwise a single pass with three copies per page gives 1 1 1 2 2 2.
    int passes = collated ? job.copies : 1;
    int copiesPerPage = collated ? 1 : job.copies;
    bool failed = false;
    bool endFailed = false;
    for (int pass = 0; pass < passes && !failed; ++pass) {
        if (rec->wordWrap) {
            PrintPages(rec, dc, firstLine, lastLine, copiesPerPage);
        } else {
            if (!job.second && rec->hAbortDialog) SetDlgItemTextA(rec->hAbortDialog, ABORT_PAGE_FIELD, "1");
            PrintLineMode(rec, dc, job, firstLine, firstCol, lastLine, lastCol, copiesPerPage, &failed);
        }
        if (failed || rec->printAborted) {
            // An aborted document must not be ended as well, which is why EndDoc below is skipped
            // in both of these cases.
            AbortDoc(dc);
            break;
        }
        // Closes the page that the pass left open. A failure is remembered for the result but does
        // not stop the remaining passes.
        if (EndPage(dc) <= 0) {
            ReportError(rec, MSG_END_PAGE_ERROR, nullptr);
            endFailed = true;
        }
    }
    bool aborted = rec->printAborted != 0;
    if (!failed && !aborted) {
        if (EndDoc(dc) <= 0) {
            ReportError(rec, MSG_END_DOC_ERROR, nullptr);
            endFailed = true;
        }
    }

    // The view is put back in dependent steps: header display and page mode are toggled while
    // print view is still set, and only then are the flags cleared.
    rec->fittedView = savedFitted;
    rec->pageBorder = savedPageBorder;
    if (shownHdrFtr) ToggleHdrFtrView(rec);
    rec->hdrFtrBlocks = savedHdrFtrBlocks;
    if (switchedPageMode) TogglePageMode(rec);
    if (switchedPrintView) rec->pageMode = rec->printView = 0;
    // The stock font takes the place of a document font in the printer's device context before the
    // fonts are rebuilt for the window.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    rec->printing = 0;
    rec->bypassMessages = 0;
    if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    if (job.second && rec->htmlMode) VyrAdjustHtmlTable(window);
    // Lines wrapped with the printer's metrics go back to the window's.
    if (switchedPrintView) VyrRewrap(window);
    rec->refreshEnabled = savedRefresh;
    // The owner is enabled before the box is destroyed; in the other order Windows would have to
    // activate some other window.
    EnableWindow(window, TRUE);
    if (rec->hAbortDialog) DestroyWindow(rec->hAbortDialog);
    if (gAbortDialog == rec->hAbortDialog) gAbortDialog = nullptr;
    rec->hAbortDialog = nullptr;
    rec->shadePercent = 0;
    rec->paraBoxSides = 0;
    rec->outputDC = nullptr;
    rec->paintFlag = PAINT_ALL_CLEAR;
    PaintWindow(rec);
    if (rec->previewAfterPrint) {
        rec->previewAfterPrint = 0;
        // Posted rather than sent, so that the preview starts after this call has returned.
        PostMessageA(window, WM_COMMAND, CMD_PRINT_PREVIEW, 0);
    }
    if (failed) return 0;
    // VyrPrint returns 1 even after a cancel or a failed ending, while VyrPrint2 reports both as
    // 0.
    if (job.second) return (aborted || endFailed) ? 0 : 1;
    return 1;
}

// Prints the highlighted text as a document of its own: the selection is taken as RTF and merged
// to the printer once per copy. It shows no abort box and switches no view.
int SelectPrintCopies(InstanceRecord* rec, int copies) {
    if (!rec->printerSelected) return 0;
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec) || rec->hilightType == SEL_NONE) return 0;
    if (!rec->hdcPrinter && !OpenCurPrinter(rec, 0)) return 0;
    int size = 0;
    // The block belongs to this function, which frees it after the last copy; params only refers
    // to it meanwhile.
    HGLOBAL rtf = VyrGetRtfSel(rec->hWnd, &size);
    if (!rtf) return 0;
    MergePrintParams params = {};
    params.inputType = 'B';
    params.bufferHandle = rtf;
    params.bufferLength = size;
    params.lineDelimiter = 13;
    params.hdc = rec->hdcPrinter;
    HDC dc = rec->hdcPrinter;
    DOCINFOA info = {};
    info.cbSize = sizeof info;
    info.lpszDocName = rec->fileName;
    int result = 0;
    if (StartDocA(dc, &info) <= 0) {
        ReportError(rec, MSG_PRINT_START_ERROR, "VyrPrint");
    } else {
        result = 1;
        if (copies < 1) copies = 1;
        // Copies are whole passes over the same buffer, and the first failed merge ends the loop
        // and drops the job.
        for (int c = 0; c < copies && result; ++c) {
            result = VyrMergePrint(&params);
            if (result) EndPage(dc);
        }
        // A failed merge sends no empty job.
        if (result) EndDoc(dc);
        else AbortDoc(dc);
    }
    GlobalFree(rtf);
    return result;
}

}  // namespace

// With a dialog, type is ignored because the dialog's answer sets the range. Without one, 0 and 4
// both mean the selection, and an unknown type returns 0.
extern "C" int WINAPI VyrPrint(HWND window, int type, int firstPage, int lastPage, int copies, int dialog) {
    NoteCall(__func__);
    JobRequest job = {false, Range::All, firstPage, lastPage, copies < 1 ? 1 : copies, true};
    if (!dialog) {
        switch (type) {
            case 0: job.range = Range::Selection; break;
            case 1: job.range = Range::All; break;
            case 2: job.range = Range::Pages; break;
            case 4: job.range = Range::Selection; break;
            default: return 0;
        }
    }
    return RunJob(window, job, dialog);
}

// The sign of firstPage picks the range: zero or more means pages, PRINT_CURRENT_PAGE_ARG the
// cursor's page, and other negative values the selection.
extern "C" int WINAPI VyrPrint2(HWND window, int dialog, int firstPage, int lastPage, int copies, int collate) {
    NoteCall(__func__);
    JobRequest job = {true, Range::All, firstPage, lastPage, copies < 1 ? 1 : copies, collate != 0};
    if (firstPage >= 0) job.range = Range::Pages;
    else if (firstPage == PRINT_CURRENT_PAGE_ARG) job.range = Range::Current;
    else job.range = Range::Selection;
    // Reversed pages are refused here only without a dialog, since the dialog replaces them.
    if (!dialog && firstPage >= 0 && lastPage < firstPage) return 0;
    return RunJob(window, job, dialog);
}

extern "C" int WINAPI VyrPrintEx(HWND window, int dialog, int firstPage, int lastPage) {
    return VyrPrint2(window, dialog, firstPage, lastPage, 1, 1);
}

// Reports the flag RunJob holds during its passes; an invalid window counts as not printing.
extern "C" int WINAPI VyrIsPrinting(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? rec->printing : 0;
}

extern "C" int WINAPI VyrSelectPrint(HWND window) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? SelectPrintCopies(rec, 1) : 0;
}

// Handles waiting messages and returns TRUE to let the job go on, or FALSE to cancel it. An empty
// queue means go on.
BOOL CALLBACK PrintProc(HDC, int) {
    MSG msg;
    bool aborted = false;
    while (!aborted && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The host's quit stays for its own loop.
            PostQuitMessage(int(msg.wParam));
            // Leaving the loop is necessary: the reposted quit would be fetched again at once,
            // without end.
            break;
        }
        HWND box = gAbortDialog;
        if (!box || !IsDialogMessageA(box, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Read again because the message just dispatched may have closed the box.
        box = gAbortDialog;
        if (box)
            if (auto* rec = reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(box, DWLP_USER)))
                aborted = rec->printAborted != 0;
    }
    return aborted ? FALSE : TRUE;
}
