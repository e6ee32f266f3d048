/*
 * Draws the ribbon under the text area and the page tip beside the vertical bar. DrawStatusRibbon
 * paints everything and stores where each number starts and which value it shows;
 * UpdateStatusRibbon relies on those, so a full draw must come first, and repaints only the
 * numbers that changed through a small off-screen bitmap. ShowScrollPageTip works apart from both:
 * it places its box once, then redraws it when the thumb reaches another page.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "format/font_create.h"
#include "format/sections.h"
#include "foundation/call_log.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/notifications.h"
#include "layout/layout.h"

// The status ribbon along the bottom of the window (insert mode, page or
// row, line and column), and the page tip that follows the vertical thumb in
// page mode.  A control without a ribbon tells its host instead.

namespace {

constexpr COLORREF RIBBON_DARK = 0x7F7F7F;
constexpr COLORREF RIBBON_LIGHT = 0xEFEFEF;
constexpr COLORREF TIP_GREY = 0xC0C0C0;
// Widths in characters. The text buffers hold 8 bytes, so with the terminator no field may be
// wider than 7.
constexpr int PAGE_FIELD = 3;
constexpr int LINE_FIELD = 5;
constexpr int COL_FIELD = 4;

int NotifyHost(InstanceRecord* rec) {
    return int(SendParentMessage(rec, NOTIFY_STATUS_UPDATE, WPARAM(rec->hWnd), 0, 0));
}

// The value in decimal, padded with blanks and cut to the field.
void Field(char* out, int width, int value) {
    char digits[16];
    snprintf(digits, sizeof digits, "%d", value);
    int n = int(strlen(digits));
    // The buffer needs width + 1 bytes. In a field of 4, 12345 is cut to 1234; 7 is followed by
    // three blanks, which wipe the digits of a longer old value.
    for (int i = 0; i < width; ++i) out[i] = i < n ? digits[i] : ' ';
    out[width] = '\0';
}

// Through the painters' text pointer, so that a test can read the ribbon's texts.
void Out(HDC dc, int x, int y, const char* text, int count) { gTextOut(dc, x, y, 0, nullptr, text, UINT(count), nullptr); }

// Measured in the font now selected in the DC, so the ribbon font must be selected first.
int TextWidth(HDC dc, const char* text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    return size.cx;
}

bool PageView(const InstanceRecord* rec) { return rec->wordWrap && rec->printView; }

int PageOrRowValue(InstanceRecord* rec) {
    // Rows and pages are counted from 1 on the ribbon. The page table's own number is used only
    // with the flag set and the current page inside the table.
    if (!PageView(rec)) return rec->curRow + 1;
    if ((rec->flags2 & FLAG2_PAGE_NUMBERS_FROM_TABLE) && rec->pageTable && rec->curPage >= 0 &&
        rec->curPage < rec->pageCount)
        return rec->pageTable[rec->curPage].pageNo;
    return rec->curPage + 1;
}

void ClipTo(HDC dc, const RECT& r) {
    HRGN region = CreateRectRgnIndirect(&r);
    SelectClipRgn(dc, region);
    // The DC holds a copy of the region, so this one can be deleted at once.
    if (region) DeleteObject(region);
}

// Selects the ribbon's font and colours for one draw and puts the old ones back when it goes out
// of scope, on every return path. The clip is not saved: a clip set here ends as no clip at all.
struct RibbonDc {
    HDC dc;
    HGDIOBJ oldFont;
    COLORREF oldText, oldBk;
    int oldMode;
    const bool clipped;
    RibbonDc(InstanceRecord* rec, const RECT* clip) : dc(rec->hdcWindow), clipped(clip != nullptr) {
        if (clip) ClipTo(dc, *clip);
        oldFont = SelectObject(dc, rec->hRibbonFont ? rec->hRibbonFont : GetStockObject(DEFAULT_GUI_FONT));
        oldText = SetTextColor(dc, rec->ribbonTextColor & 0xFFFFFF);
        oldBk = SetBkColor(dc, rec->ribbonBkColor & 0xFFFFFF);
        oldMode = SetBkMode(dc, OPAQUE);
    }
    ~RibbonDc() {
        SetBkMode(dc, oldMode);
        SetBkColor(dc, oldBk);
        SetTextColor(dc, oldText);
        SelectObject(dc, oldFont);
        if (clipped) SelectClipRgn(dc, nullptr);
    }
};

}  // namespace

void DropRibbonFieldDC(InstanceRecord* rec) {
    // The ribbon font is swapped out before the DC is deleted, and the DC goes before the bitmap,
    // since GDI does not delete a bitmap still selected in a DC.
    if (rec->hRibbonFieldDC) SelectObject(rec->hRibbonFieldDC, GetStockObject(SYSTEM_FONT));
    DeleteGdiDC(rec->hRibbonFieldDC);
    DeleteGdi(rec->hRibbonFieldBitmap);
    rec->hRibbonFieldDC = nullptr;
    rec->hRibbonFieldBitmap = nullptr;
}

int DrawStatusRibbon(InstanceRecord* rec) {
    if (rec->printPreview) return 1;
    // No ribbon to draw: the host is told, and its answer becomes the result.
    if (!rec->showStatus) return NotifyHost(rec);
    if (!rec->hdcWindow) return 1;
    // Must come before RibbonDc, which selects the ribbon font.
    if (rec->fontsDeleted) RecreateFonts(rec, rec->hdcWindow);
    const RECT& client = rec->clientRect;
    const RECT clip{client.left, rec->textRect.top, client.right, client.bottom};
    RibbonDc rd(rec, &clip);
    HDC dc = rd.dc;
    const int u = std::max(rec->ribbonUnit, 1);
    HPEN dark = CreatePen(PS_SOLID, u, RIBBON_DARK);
    HPEN light = CreatePen(PS_SOLID, u, RIBBON_LIGHT);

    // The DC's coordinates move with the scroll offset, so the window origin is added to keep the
    // ribbon fixed just below the text area.
    int y = rec->winOrgY + rec->textHeight;
    int left = rec->winOrgX + client.left - rec->textRect.left;
    // Room for the font and six units: a font of 16 with a unit of 1 makes 22 pixels.
    int height = rec->ribbonFontHeight + 6 * u;
    RECT ribbon{left, y, left + (client.right - client.left), y + height};
    HBRUSH bk = CreateSolidBrush(rec->ribbonBkColor & 0xFFFFFF);
    FillRect(dc, &ribbon, bk);
    DeleteObject(bk);
    DrawLine(rec, dc, ribbon.left, ribbon.bottom - 1, ribbon.right, ribbon.bottom - 1, light);

    const char* mode = rec->insertMode ? "INS" : "OT ";
    Out(dc, rec->winOrgX + 2 + u, y + 3 * u, mode, 3);
    // The box is measured for INS in both modes, so it keeps its size when the mode changes; the
    // other text is padded to three characters for the same reason.
    int insRight = rec->winOrgX + 2 + TextWidth(dc, "INS") + 2 * u;
    int boxTop = y + 2 * u, boxBottom = y + 3 * u + rec->ribbonFontHeight;
    Draw3DBox(rec, rec->winOrgX + 2, boxTop, insRight, boxBottom, dark, light);

    // Centred by a sample with full fields, so the texts do not shift as the numbers grow.
    const char* templ = rec->fittedView ? "Line: 00000 Col: 0000" : "Row: 000 Line: 00000 Col: 0000";
    int centred = rec->winOrgX + (rec->textWidth - TextWidth(dc, templ)) / 2;
    // A narrow window would centre the box over the mode box; it then starts 10 pixels to the
    // right of that one.
    int boxLeft = std::max(insRight + 10, centred);
    int x = boxLeft + 4;
    int ty = y + 3 * u;
    char text[8];
    if (!rec->fittedView) {
        const char* label = PageView(rec) ? "Page: " : "Row: ";
        Out(dc, x, ty, label, int(strlen(label)));
        x += TextWidth(dc, label);
        // Stored without the window origin, so that UpdateStatusRibbon finds the field again after
        // the view has scrolled sideways.
        rec->ribbonPageX = x - rec->winOrgX;
        Field(text, PAGE_FIELD, PageOrRowValue(rec));
        Out(dc, x, ty, text, PAGE_FIELD);
        // Steps on by the full field and a blank, not by the digits shown.
        x += TextWidth(dc, "000 ");
    }
    Out(dc, x, ty, "Line: ", 6);
    x += TextWidth(dc, "Line: ");
    rec->ribbonLineX = x - rec->winOrgX;
    Field(text, LINE_FIELD, rec->curLine + 1);
    Out(dc, x, ty, text, LINE_FIELD);
    x += TextWidth(dc, "00000 ");
    Out(dc, x, ty, "Col: ", 5);
    x += TextWidth(dc, "Col: ");
    rec->ribbonColX = x - rec->winOrgX;
    Field(text, COL_FIELD, rec->curCol + 1);
    Out(dc, x, ty, text, COL_FIELD);
    Draw3DBox(rec, boxLeft, boxTop, x + TextWidth(dc, "00000") + 1, boxBottom, dark, light);
    DeleteObject(dark);
    DeleteObject(light);
    // The full draw showed the values of the moment, in a font that may be new.
    rec->ribbonShown[0] = rec->fittedView ? 0 : PageOrRowValue(rec);
    rec->ribbonShown[1] = rec->curLine + 1;
    rec->ribbonShown[2] = rec->curCol + 1;
    return 1;
}

int UpdateStatusRibbon(InstanceRecord* rec) {
    if (!rec->showStatus) return NotifyHost(rec);
    if (!rec->hdcWindow || rec->printPreview) return 1;
    bool pageLines = PageView(rec) && !rec->fittedView;
    // Page or row, line and column, in the order of ribbonShown. A fitted view has no first field;
    // it gets 0 here as in the full draw, so it never counts as changed.
    const int values[3] = {rec->fittedView ? 0 : PageOrRowValue(rec),
                           pageLines ? GetPageLineNumber(rec) : rec->curLine + 1, rec->curCol + 1};
    // Typing changes one field at a time: only what changed is drawn again.
    if (std::equal(values, values + 3, rec->ribbonShown)) return 1;
    HDC dc = rec->hdcWindow;
    // The off-screen DC is built on first use and again when the ribbon font has changed, because
    // the cell size and the bitmap depend on the font.
    if (rec->ribbonDigitCell <= 0 || !rec->hRibbonFieldDC ||
        GetCurrentObject(rec->hRibbonFieldDC, OBJ_FONT) != rec->hRibbonFont) {
        HGDIOBJ old = SelectObject(dc, rec->hRibbonFont ? rec->hRibbonFont : GetStockObject(DEFAULT_GUI_FONT));
        // The average digit width serves as a fixed cell: ten digits 80 pixels wide give cells of
        // 8.
        rec->ribbonDigitCell = std::max(1, TextWidth(dc, "0123456789") / 10);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        rec->ribbonTextHeight = std::max(1, int(tm.tmHeight));
        SelectObject(dc, old);
        DropRibbonFieldDC(rec);
        rec->hRibbonFieldDC = TrackGdi(CreateCompatibleDC(dc));
        // The line field is the widest, so one bitmap serves all three: five cells of 8 and one
        // spare make 41 pixels.
        rec->hRibbonFieldBitmap = TrackGdi(
            CreateCompatibleBitmap(dc, LINE_FIELD * rec->ribbonDigitCell + 1, rec->ribbonTextHeight));
        if (rec->hRibbonFieldDC && rec->hRibbonFieldBitmap) {
            SelectObject(rec->hRibbonFieldDC, rec->hRibbonFieldBitmap);
            SelectObject(rec->hRibbonFieldDC, rec->hRibbonFont ? rec->hRibbonFont : GetStockObject(DEFAULT_GUI_FONT));
        }
    }
    if (!rec->hRibbonFieldBitmap || !rec->hRibbonFieldDC) return 1;
    const int cell = rec->ribbonDigitCell, height = rec->ribbonTextHeight;
    int cells[8];
    // Each character advances by the same cell, so digits keep their columns whatever their own
    // width.
    for (int& c : cells) c = cell;
    // Must equal the text height used by DrawStatusRibbon, three units below the text area, or the
    // numbers land beside their labels.
    int y = rec->winOrgY + rec->textHeight + 3 * std::max(rec->ribbonUnit, 1);
    // The fields are cut at the text area's right edge.
    const int rightEdge = rec->winOrgX + rec->textWidth - 1;
    char text[8];
    // A repaint may leave the text area's clip selected; the fields lie below it.
    SelectClipRgn(dc, nullptr);
    HDC mdc = rec->hRibbonFieldDC;
    SetTextColor(mdc, rec->ribbonTextColor & 0xFFFFFF);
    SetBkColor(mdc, rec->ribbonBkColor & 0xFFFFFF);
    // Text and ground are made off screen and copied in one step, so the number does not flicker.
    // The shown value is updated only here, after drawing.
    auto draw = [&](int field, int storedX, int width) {
        if (values[field] == rec->ribbonShown[field]) return;
        Field(text, width, values[field]);
        int x = rec->winOrgX + storedX;
        RECT r{0, 0, width * cell, height};
        gTextOut(mdc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, text, UINT(width), cells);
        // A field of 40 pixels starting at 480 with the edge at 500 copies only 20; one that
        // starts past the edge copies nothing.
        int shown = std::min(width * cell, rightEdge - x);
        if (shown > 0) BitBlt(dc, x, y, shown, height, mdc, 0, 0, SRCCOPY);
        rec->ribbonShown[field] = values[field];
    };
    // Skipped in a fitted view, where the full draw stores no place for this field.
    if (!rec->fittedView) draw(0, rec->ribbonPageX, PAGE_FIELD);
    draw(1, rec->ribbonLineX, LINE_FIELD);
    draw(2, rec->ribbonColX, COL_FIELD);
    return 1;
}

int ShowScrollPageTip(InstanceRecord* rec, HDC dc, int thumbPos) {
    NoteCall(__func__);
    if (!rec->scrollPageTip || !rec->pageTable || rec->pageCount <= 0 || !dc) return 0;
    const RECT& tip = rec->pageTipRect;
    bool placed = rec->pageTipShown && tip.right > tip.left;
    // A new tip waits until the thumb has left the stored position; one already placed goes on
    // following it.
    if (!placed && thumbPos == rec->vScrollPos) return 0;
    // A thumb that fills the track gives no page.
    long long divisor = SCROLL_RANGE - rec->vThumbSize;
    if (divisor <= 0) return 0;
    // The thumb travels only the range less its own size. With 20 pages and a thumb of 100,
    // position 450 gives 450 * 20 / 900 = index 10, shown as page 11 when the table's numbers are
    // not used.
    long long page = (long long)thumbPos * rec->pageCount / divisor;
    // The very end gives 900 * 20 / 900 = 20, one past the table, and is brought back to 19.
    long long index = std::clamp<long long>(page >= rec->pageCount ? page - 1 : page, 0, rec->pageCount - 1);
    int height = rec->rulerFontHeight * 3 / 2;
    // 1100 twips, about 73 pixels at 96 per inch.
    int width = MulDiv(1100, rec->screenResX > 0 ? rec->screenResX : 96, 1440);
    if (!placed) {
        if (height >= rec->textHeight) return 0;
        // The thumb's share of the range is applied to the text height: position 500 in 600 pixels
        // puts the tip 300 below the origin.
        int top = int(std::max<long long>((long long)thumbPos * rec->textHeight / SCROLL_RANGE + rec->winOrgY,
                                          rec->winOrgY + 1));
        // Near the bottom the box is moved up so that it stays inside the text area; the height
        // test above makes sure it fits.
        if (top + height >= rec->winOrgY + rec->textHeight) top = rec->winOrgY + rec->textHeight - 1 - height;
        int right = rec->winOrgX + rec->textWidth - width / 8;
        int left = right - width;
        if (left < rec->winOrgX) return 0;
        rec->pageTipRect = RECT{left, top, right, top + height};
        // No index is negative, so -1 forces the first drawing below.
        rec->pageTipPage = -1;
        rec->pageTipShown = 1;
    }
    // Moves within the same page draw nothing. The box stays where it was first placed; only its
    // text changes.
    if (index != rec->pageTipPage) {
        RECT box = rec->pageTipRect;
        HBRUSH grey = CreateSolidBrush(TIP_GREY);
        FillRect(dc, &box, grey);
        DeleteObject(grey);
        // A white edge would vanish on a white background, so the ribbon's colour is used there.
        HPEN light = CreatePen(PS_SOLID, 1, (rec->bkColor & 0xFFFFFF) == 0xFFFFFF ? RIBBON_BK_COLOR : 0xFFFFFF);
        HPEN black = CreatePen(PS_SOLID, 1, 0);
        Draw3DBox(rec, box.left, box.top, box.right - 1, box.bottom - 1, light, black);
        DeleteObject(light);
        DeleteObject(black);
        // A thumb position past the page table (a host may send up to 65535)
        // shows the last page.
        long long shown = (rec->flags2 & FLAG2_PAGE_NUMBERS_FROM_TABLE) ? rec->pageTable[index].pageNo : index + 1;
        char text[32];
        int len = snprintf(text, sizeof text, "Page: %lld", shown);
        HGDIOBJ oldFont = SelectObject(dc, rec->hRulerFont ? rec->hRulerFont : GetStockObject(DEFAULT_GUI_FONT));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldText = SetTextColor(dc, 0);
        Out(dc, box.left + width / 8, box.top + rec->rulerFontHeight / 4, text, len);
        SetTextColor(dc, oldText);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        rec->pageTipPage = int(index);
    }
    return 1;
}
