/*
 * Runs a merge print job from the host's record to the printed pages. VyrMergePrint checks the
 * record, creates the control, points it at the DC to print with, paginates before and after the
 * field merge, picks the range of lines and hands it to PrintPages; then it restores the DCs and
 * closes the control. VyrMergePrintVB and VyrMergePrintRep fill in the record and go through the
 * same function. Results travel back in the record: result from PrintPages, and nextPos, where a
 * following call can start.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "format/font_create.h"
#include "format/hdrftr.h"
#include "format/sections.h"
#include "print/print.h"

// Merge printing: a hidden working control reads the document, fills its
// fields and prints it onto the caller's DC or its own printer.

static_assert(sizeof(MergePrintParams) == 192, "MergePrintParams is the hosts' record");
// fileName takes bytes 1 to 131, so bufferHandle follows at 132 without a gap. Handles and
// pointers take 4 bytes here, which ties the record to a 32-bit build.
static_assert(offsetof(MergePrintParams, inputType) == 0 && offsetof(MergePrintParams, fileName) == 1 &&
                  offsetof(MergePrintParams, bufferHandle) == 132 && offsetof(MergePrintParams, bufferLength) == 136 &&
                  offsetof(MergePrintParams, lineDelimiter) == 140 && offsetof(MergePrintParams, hdc) == 144 &&
                  offsetof(MergePrintParams, rect) == 148 && offsetof(MergePrintParams, startPos) == 152 &&
                  offsetof(MergePrintParams, onePage) == 156 && offsetof(MergePrintParams, nextPos) == 160 &&
                  offsetof(MergePrintParams, fieldNames) == 164 && offsetof(MergePrintParams, fieldData) == 168 &&
                  offsetof(MergePrintParams, showHiddenText) == 172 && offsetof(MergePrintParams, hInstance) == 176 &&
                  offsetof(MergePrintParams, hwndParent) == 180 && offsetof(MergePrintParams, result) == 184 &&
                  offsetof(MergePrintParams, hdcOut) == 188,
              "MergePrintParams layout");

namespace {

constexpr DWORD WORKING_CONTROL_STYLE = 0xCF1000;
constexpr int FILE_NAME_MAX = 130;  // fileName holds 131 bytes with the terminator

int FirstLineOfPage(InstanceRecord* rec, int page) {
    if (!rec->pageTable || rec->pageCount <= 0) return 0;
    page = std::min(page, rec->pageCount - 1);
    return rec->pageTable[page].firstLine;
}

int PageOfLine(InstanceRecord* rec, int line) {
    int p = 0;
    for (int k = 0; rec->pageTable && k < rec->pageCount; ++k)
        if (rec->pageTable[k].firstLine <= line) p = k;
    return p;
}

}  // namespace

// Returns 1 once PrintPages has run, whatever that returned, and 0 otherwise. Failures before the
// control exists return at once; later ones leave the do block by break, so that the restoring
// steps after it still run.
extern "C" int WINAPI VyrMergePrint(MergePrintParams* params) {
    NoteCall(__func__);
    if (!params) return 0;
    HDC hdc = params->hdc;
    HDC hdcOut = params->hdcOut;
    bool onePage = params->onePage != 0;
    bool display = hdc && GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY;
    // A screen has no sheet of paper to take the page size from, so the rectangle must supply it,
    // and one call prints one page.
    if (display) {
        if (!params->rect) {
            ReportError(nullptr, MSG_PRINT_RECT_NULL, "VyrMergePrint");
            return 0;
        }
        onePage = true;
    }
    if (hdcOut) {
        // hdcOut receives the drawing while hdc stays the DC that text is measured on, so hdcOut
        // cannot be used alone.
        if (!hdc) return 0;
        onePage = true;
    }
    // The host's record may lack the terminator: at most 130 characters are read.
    char fileName[FILE_NAME_MAX + 1];
    size_t nameLen = strnlen(params->fileName, FILE_NAME_MAX);
    memcpy(fileName, params->fileName, nameLen);
    fileName[nameLen] = '\0';
    if (params->inputType == 'F' && fileName[0]) {
        // The file is opened just to learn that it can be read, before a control is created for
        // it.
        HANDLE f = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return 0;
        CloseHandle(f);
    }

    CreateParams cp = {};
    cp.createX = cp.createY = cp.createWidth = cp.createHeight = CW_USEDEFAULT;
    cp.initialLine = 1;
    cp.hInstance = params->hInstance;
    cp.hwndParent = params->hwndParent;
    cp.windowStyle = WORKING_CONTROL_STYLE;
    strcpy(cp.defaultTypeface, "Arial");
    cp.defaultPointSize = 12;
    cp.wordWrap = 1;
    cp.printView = 1;
    cp.pageMode = 1;
    cp.fittedView = 0;
    // Any type but 'B' is treated as a file.
    cp.inputType = params->inputType == 'B' ? 'B' : 'F';
    memcpy(cp.fileName, fileName, nameLen + 1);
    cp.bufferHandle = params->bufferHandle;
    cp.bufferLength = params->bufferLength;
    cp.lineDelimiter = params->lineDelimiter;
    HWND window = CreateVyrWindow(&cp);
    InstanceRecord* rec = window ? GetInstanceRecord(window) : nullptr;
    if (!rec) {
        if (window) DestroyWindow(window);
        return 0;
    }
    // The handle is the host's: it is taken out of the record so that closing the control later
    // does not find it there.
    rec->bufferHandle = nullptr;
    rec->bufferLength = 0;
    rec->showHiddenText = params->showHiddenText;
    rec->printing = 1;
    rec->bypassMessages = 1;
    rec->paintState |= PSTATE_MERGE_PRINTING;
    HCURSOR oldCursor = nullptr;
    if (!(rec->flags & FLAG_NO_WAIT_CURSOR)) oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // The callback is loaded once, so the pointer tested is the pointer called.
    if (VyrPrintCallback cb = gPrintCallback.load()) cb(params->hwndParent, window);

    // The control's own DC and its ownership flag are kept here and put back before the control is
    // closed. In between, the host's DC is marked as not owned.
    HDC ownRef = rec->hdcPrinter;
    int ownOwned = rec->printerDcOwned;
    int savedHdc = 0, savedOut = 0;
    if (hdc) {
        rec->hdcPrinter = hdc;
        rec->printerDcOwned = 0;
        // SaveDC returns 0 on failure, and RestoreDC is then skipped. MM_TEXT makes one logical
        // unit one device pixel, which the sizes computed from printerResX and printerResY rely
        // on.
        savedHdc = SaveDC(hdc);
        SetMapMode(hdc, MM_TEXT);
        rec->printerResX = GetDeviceCaps(hdc, LOGPIXELSX);
        rec->printerResY = GetDeviceCaps(hdc, LOGPIXELSY);
        // 40 twips in printer pixels: at 600 dpi MulDiv rounds 16.67 to 17.
        rec->flagExtraWidthPrt = MulDiv(40, rec->printerResX, 1440);
        if (!display && GetDeviceCaps(hdc, TECHNOLOGY) != DT_METAFILE) {
            POINT size = {0, 0};
            // The escape gives the whole sheet in pixels, and the device capabilities serve when
            // the driver does not answer it. At 600 dpi, 5100 pixels become a page 8.5 inches
            // wide.
            if (Escape(hdc, GETPHYSPAGESIZE, 0, nullptr, &size) <= 0) {
                size.x = GetDeviceCaps(hdc, PHYSICALWIDTH);
                size.y = GetDeviceCaps(hdc, PHYSICALHEIGHT);
            }
            if (size.x > 0 && size.y > 0) {
                rec->pageWidth = float(size.x) / float(rec->printerResX);
                rec->pageHeight = float(size.y) / float(rec->printerResY);
            }
            rec->paintState |= PSTATE_PAGE_FROM_PRINTER;
        } else if (params->rect) {
            SetViewportOrgEx(hdc, 0, 0, nullptr);
            SetWindowOrgEx(hdc, 0, 0, nullptr);
            // The rectangle is in millimetres from the page origin, so its right and bottom edges
            // are the page size: 210 gives about 8.27 inches.
            rec->pageWidth = float(params->rect->right) / 25.4f;
            rec->pageHeight = float(params->rect->bottom) / 25.4f;
        }
        if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    } else if (!rec->hdcPrinter || rec->hdcPrinter == rec->hdcWindow) {
        OpenCurPrinter(rec, 1);
    }
    HDC ref = rec->hdcPrinter;
    // From here on ref is for measuring and outputDC for drawing; they are the same DC unless the
    // host gave hdcOut.
    rec->outputDC = hdcOut ? hdcOut : ref;
    int result = 0;
    bool printerDc = ref && GetDeviceCaps(ref, TECHNOLOGY) != DT_RASDISPLAY && GetDeviceCaps(ref, TECHNOLOGY) != DT_METAFILE;

    do {
        if (!params->rect && !rec->showHdrFtr) {
            bool any = false;
            // The search ends at the first header or footer paragraph, and the view is switched
            // just for documents that have one.
            for (int i = 0; i < rec->totalLines && !any; ++i) {
                const LineRecord* rl = LineAt(rec, i);
                const ParaFormat* pf = rl ? ParaFormatOf(rec, rl->para) : nullptr;
                any = pf && (pf->flags & PFLAG_HDRFTR_MASK);
            }
            if (any) ToggleHdrFtrView(rec);
        }
        // A positive start is a character position, a negative one is a page index with its sign
        // turned, and 0 is the beginning of the document.
        int startPos = params->startPos;
        bool leadingDeleted = false;
        if (params->rect) {
            const RECT& r = *params->rect;
            if (GetDeviceCaps(rec->outputDC, TECHNOLOGY) != DT_METAFILE) {
                // Millimetres become printer pixels, since 254 mm are 10 inches: at 600 dpi, 254
                // gives 6000. LPtoDP is needed because clip regions are in device units.
                POINT pts[2] = {{MulDiv(r.left, rec->printerResX * 10, 254), MulDiv(r.top, rec->printerResY * 10, 254)},
                                {MulDiv(r.right, rec->printerResX * 10, 254), MulDiv(r.bottom, rec->printerResY * 10, 254)}};
                LPtoDP(rec->outputDC, pts, 2);
                // hdc was already saved above; hdcOut needs its own saved state so that the clip
                // region can be undone.
                if (rec->outputDC == hdcOut) savedOut = SaveDC(hdcOut);
                // A region leaves out its right and bottom edges; on the left and top it is
                // widened by a pixel. SelectClipRgn copies the region, so the handle can be
                // deleted at once.
                HRGN rgn = CreateRectRgn(pts[0].x - 1, pts[0].y - 1, pts[1].x, pts[1].y);
                if (rgn) {
                    SelectClipRgn(rec->outputDC, rgn);
                    DeleteObject(rgn);
                }
            }
            POINT off = {0, 0};
            if (printerDc && Escape(ref, GETPRINTINGOFFSET, 0, nullptr, &off) <= 0) off.x = off.y = 0;
            float ox = rec->printerResX > 0 ? float(off.x) / float(rec->printerResX) : 0;
            float oy = rec->printerResY > 0 ? float(off.y) / float(rec->printerResY) : 0;
            for (int s = 0; rec->sectionTable && s < rec->sectionCount; ++s) {
                SectionRecord& sr = rec->sectionTable[s];
                if (rec->sectionLinksTable) {
                    rec->sectionLinksTable[s].pageWidth = rec->pageWidth;
                    rec->sectionLinksTable[s].pageHeight = rec->pageHeight;
                }
                if (rec->devMode) sr.orient = rec->devMode->dmOrientation;
                // The rectangle counts from the printable area, so the printer's offset is added
                // here and GetPrintArea subtracts it again. With r.left 0 and an offset of 150
                // pixels at 600 dpi, the margin is 0.25 inch and the left edge comes out at 0.
                sr.leftMargin = ox + float(r.left) / 25.4f;
                sr.topMargin = oy + float(r.top) / 25.4f;
                // Off a printer the page was made to end at the rectangle's right and bottom
                // edges, so no margin remains there.
                sr.rightMargin = printerDc ? rec->pageWidth - float(r.right) / 25.4f - ox : 0;
                sr.bottomMargin = printerDc ? rec->pageHeight - float(r.bottom) / 25.4f - oy : 0;
                sr.hdrDist = sr.topMargin;
                sr.ftrDist = sr.bottomMargin;
            }
            // With a rectangle, the text before the start is deleted, so that what is left is laid
            // out from the top of the rectangle. leadingDeleted records that positions now count
            // from startPos.
            if (startPos > 0) {
                int line = 0, col = 0;
                AbsToRowCol(rec, startPos, &line, &col);
                rec->hilightType = SEL_CHAR_BLOCK;
                rec->hilightBegLine = 0;
                rec->hilightBegCol = 0;
                rec->hilightEndLine = line;
                rec->hilightEndCol = col;
                DeleteCharBlock(rec, 1, 0);
                rec->hilightType = SEL_NONE;
                leadingDeleted = true;
            }
        }
        RecalcSections(rec);
        Repaginate(rec, 0, 0, 0, 1);
        // With a rectangle a page start is resolved here, on the layout before the merge. Without
        // one it waits for the pagination after the merge.
        if (startPos < 0 && params->rect) startPos = RowColToAbs(rec, FirstLineOfPage(rec, -startPos), 0);
        if (!VyrMergeFields(window, params->fieldNames, params->fieldData, 0)) {
            ReportError(rec, MSG_MERGE_ERROR, nullptr);
            break;
        }
        // Filled fields change the length of the text, so sections and pages are computed again
        // before a line or page is looked up for printing.
        RecalcSections(rec);
        Repaginate(rec, 0, 0, 0, 1);
        RecalcSections(rec);
        if (rec->paraFrameCount > 1) Repaginate(rec, 0, 0, 0, 1);
        if (startPos < 0) startPos = RowColToAbs(rec, FirstLineOfPage(rec, -startPos), 0);

        int startLine = 0, startCol = 0, startPage = 0;
        if (!params->rect || startPos < 0) {
            if (startPos > 0) AbsToRowCol(rec, startPos, &startLine, &startCol);
            startPage = PageOfLine(rec, startLine);
        }
        if (params->rect && !leadingDeleted && startPos > 0) {
            AbsToRowCol(rec, startPos, &startLine, &startCol);
            startPage = PageOfLine(rec, startLine);
        }
        int w, h, l, t, b;
        GetPrintArea(rec, startLine, &w, &h, &l, &t, &b);
        // Margins that use up the page leave a width or height of 0 or less.
        if (w <= 0 || h <= 0) {
            ReportError(rec, MSG_PRINT_AREA_TOO_SMALL, nullptr);
            break;
        }
        int lastLine = std::max(0, rec->totalLines - 1);
        if (onePage) {
            rec->curPage = startPage;
            CreateFrames(rec, 1, startPage, startPage);
            // The page ends at the highest body line among its frames. Header and footer lines are
            // passed over because they do not belong to the running text; if no body line is
            // found, the end of the document stays the limit.
            int last = -1;
            for (int f = 0; f < rec->totalTextFrames; ++f) {
                const TextFrame& fr = rec->textFrameTable[f];
                if (fr.noText || fr.lastLine < 0) continue;
                const LineRecord* rl = LineAt(rec, fr.lastLine);
                const ParaFormat* pf = rl ? ParaFormatOf(rec, rl->para) : nullptr;
                if (pf && (pf->flags & PFLAG_HDRFTR_MASK)) continue;
                last = std::max(last, fr.lastLine);
            }
            if (last >= 0) lastLine = last;
        }
        // On the host's DC the host starts and ends the print job; the job is opened here just for
        // the control's own printer.
        if (!hdc) {
            DOCINFOA info = {};
            info.cbSize = sizeof info;
            info.lpszDocName = rec->fileName;
            if (StartDocA(ref, &info) <= 0) {
                ReportError(rec, MSG_PRINT_START_ERROR, "VyrMergePrint");
                break;
            }
        }
        EnableWindow(window, FALSE);
        RecreateFonts(rec, ref);
        params->result = PrintPages(rec, ref, startLine, lastLine, 1);
        if (!hdc) {
            // PrintPages leaves its last page open, so it is ended here before the job.
            EndPage(ref);
            EndDoc(ref);
        }
        int lastPrintedPage = PageOfLine(rec, lastLine);
        if (lastLine + 1 < rec->totalLines && lastPrintedPage < rec->pageCount - 1) {
            // With 500 characters deleted in front and the next line at 300 of the rest, the next
            // start is 800. A nextPos of 0 means that nothing remains.
            params->nextPos = RowColToAbs(rec, lastLine + 1, 0) + (leadingDeleted ? params->startPos : 0);
        } else {
            params->nextPos = 0;
        }
        result = 1;
    } while (false);

    // PrintOneSegment leaves its font selected, and GDI cannot delete a font while a DC holds it.
    if (ref) SelectObject(ref, GetStockObject(SYSTEM_FONT));
    if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    EnableWindow(window, TRUE);
    if (savedOut) RestoreDC(hdcOut, savedOut);
    if (savedHdc) RestoreDC(hdc, savedHdc);
    if (hdc) {
        rec->hdcPrinter = ownRef;
        rec->printerDcOwned = ownOwned;
    }
    rec->outputDC = nullptr;
    rec->printing = 0;
    rec->bypassMessages = 0;
    // The merge and the deletion changed just this working copy, so the count is cleared before
    // the control closes.
    rec->modifyCount = 0;
    CloseVyr(window, 1);
    if (oldCursor) SetCursor(oldCursor);
    return result;
}

extern "C" int WINAPI VyrMergePrintVB(MergePrintParams* params, RECT* rect, LPSTR fieldNames, LPSTR fieldData) {
    if (!params) return 0;
    // These three arguments replace what the record held; its other fields are used as the host
    // filled them.
    params->rect = rect;
    params->fieldNames = fieldNames;
    params->fieldData = fieldData;
    return VyrMergePrint(params);
}

// Prints one page per call. It returns the position for the next call, 0 when nothing remains and
// -1 on failure, so a host can repeat it while the result is positive.
extern "C" int WINAPI VyrMergePrintRep(HDC dc, LPCSTR fileName, HGLOBAL buffer, int bufferLength, RECT* rect,
                                       LPSTR fieldNames, LPSTR fieldData, int startPos, int* resultOut) {
    NoteCall(__func__);
    MergePrintParams params = {};
    if (fileName) {
        // The record's field holds 130 characters and the terminator.
        size_t n = strnlen(fileName, FILE_NAME_MAX + 1);
        // A length of 131 means more than 130 characters, and the name is refused rather than cut
        // into the name of another file.
        if (n > FILE_NAME_MAX) return -1;
        memcpy(params.fileName, fileName, n + 1);
        params.inputType = 'F';
    } else {
        params.inputType = 'B';
        params.bufferHandle = buffer;
        params.bufferLength = bufferLength;
        params.lineDelimiter = 13;
    }
    HDC screen = nullptr;
    if (dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE) {
        // A metafile is drawn on while the screen serves for measuring. VyrMergePrint then sees a
        // display DC and fails if rect is null.
        screen = GetDC(nullptr);
        params.hdcOut = dc;
        params.hdc = screen;
    } else {
        params.hdc = dc;
    }
    params.rect = rect;
    params.fieldNames = fieldNames;
    params.fieldData = fieldData;
    params.startPos = startPos;
    params.onePage = 1;
    int ok = VyrMergePrint(&params);
    if (screen) ReleaseDC(nullptr, screen);
    if (!ok) return -1;
    if (resultOut) *resultOut = params.result;
    return params.nextPos;
}
