/*
 * Draws the non-text items of a page at a given box. PrintPicture looks the item up in the font
 * table and chooses a routine by its kind: bitmaps are size-checked and stretched, metafiles are
 * replayed record by record under a mapping built for the box, and controls are redrawn from their
 * class, style and live window. PrintControl sends the text it finds through PrintControlText.
 * Items that are missing or unusable are skipped without an error, so a return of 1 does not show
 * that something was drawn.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "format/char_widths.h"
#include "print/print.h"

// Pictures, embedded controls and form-field placeholders on paper.

namespace {

// In characters, without the terminator, so buffers that hold such text are one longer.
constexpr int CONTROL_TEXT_MAX = 254;
constexpr WORD META_STOP_FUNCTION = 0x0041;  // no playable record has it
constexpr WORD META_SETWINDOWORG_FUNCTION = 0x020B;

// The bytes the bitmap header says its bits take; 0 for a header that
// describes no drawable bitmap.
SIZE_T DibBitsSize(const BITMAPINFOHEADER& h) {
    // The header has to be at least the standard size, because the later fields are read from it.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return 0;
    // The size of compressed bits cannot be worked out from the dimensions, so the header's own
    // figure is used.
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return h.biSizeImage;
    // Rows are padded to four bytes. A row of 10 pixels at 24 bits takes 240 bits, which rounds up
    // to 8 double words, or 32 bytes.
    long long stride = ((long long)h.biWidth * h.biBitCount + 31) / 32 * 4;
    // A negative height marks a top-down bitmap. Widening before the minus sign lets even the
    // smallest 32-bit value be negated.
    long long rows = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    long long total = stride * rows;
    return total > 0x7FFFFFFF ? 0 : SIZE_T(total);
}

// The header with its masks and colour table; in 64 bits, since the counts
// come from the document.
unsigned long long DibHeaderSize(const BITMAPINFOHEADER& h) {
    // A count of 0 means the full table for up to 8 bits per pixel and none above that. An 8-bit
    // bitmap with a 40-byte header then needs 40 + 256 * 4 = 1064 bytes.
    unsigned long long colours = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1ull << h.biBitCount) : 0);
    unsigned long long masks = h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
    return (unsigned long long)h.biSize + masks + colours * sizeof(RGBQUAD);
}

// Draws count copies side by side, advance apart, each stretched to width by height. Both memory
// blocks are locked only for the length of the call.
void PrintDib(const FontEntry& e, HDC dc, int x, int y, int width, int height, int count, int advance) {
    if (!e.hInfo || !e.hImage) return;
    SIZE_T infoSize = GlobalSize(e.hInfo), imageSize = GlobalSize(e.hImage);
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(e.hInfo));
    void* bits = GlobalLock(e.hImage);
    // The order of these tests matters: the block must be known to hold a whole header before
    // DibHeaderSize reads its fields.
    if (info && bits && infoSize >= sizeof(BITMAPINFOHEADER) && DibHeaderSize(info->bmiHeader) <= infoSize) {
        SIZE_T need = DibBitsSize(info->bmiHeader);
        // Bits shorter than the header says are not drawn: StretchDIBits would read past them.
        if (need > 0 && imageSize >= need) {
            int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
            for (int i = 0; i < count; ++i)
                StretchDIBits(dc, x + i * advance, y, width, height, 0, 0, e.origWidth, e.origHeight, bits, info,
                              DIB_RGB_COLORS, SRCCOPY);
            SetStretchBltMode(dc, oldMode);
        }
    }
    // Each block is unlocked on its own account, as one lock may have failed while the other
    // succeeded.
    if (bits) GlobalUnlock(e.hImage);
    if (info) GlobalUnlock(e.hInfo);
}

// Plays a metafile into the box. The box is given in ref's logical units, so ref's mapping is used
// to find its place on out. SaveDC and RestoreDC enclose the changes, since both this code and the
// records alter out.
void PrintMetafile(InstanceRecord* rec, const FontEntry& e, HDC out, HDC ref, int x, int y, int width, int height,
                   int count, int advance) {
    if (!e.hMeta || e.origWidth <= 0 || e.origHeight <= 0 || width <= 0 || height <= 0) return;
    int saved = SaveDC(out);
    POINT vpOrg = {0, 0}, wOrg = {0, 0};
    SIZE wExt = {1, 1}, vpExt = {1, 1};
    // Read before out is touched: ref may be the same device context, and its mapping would be
    // lost once the mode changes.
    GetViewportOrgEx(ref, &vpOrg);
    GetWindowOrgEx(ref, &wOrg);
    GetWindowExtEx(ref, &wExt);
    GetViewportExtEx(ref, &vpExt);
    // MulDiv returns -1 for a zero divisor, which would misplace the picture, so 1 stands in.
    if (wExt.cx == 0) wExt.cx = 1;
    if (wExt.cy == 0) wExt.cy = 1;
    SetMapMode(out, e.pictKind == PICT_METAFILE_ISO ? MM_ISOTROPIC : MM_ANISOTROPIC);
    SelectObject(out, GetStockObject(SYSTEM_FONT));
    bool metafileDc = GetDeviceCaps(out, TECHNOLOGY) == DT_METAFILE;
    for (int i = 0; i < count; ++i) {
        int cx = x + i * advance;
        if (metafileDc) {
            // The box is placed by the window origin alone, in picture units. With x 200, width
            // 100 and an original width of 400, the origin becomes -800, which puts the picture's
            // zero point 800 units to the right. PrtEnumMetafile keeps the records from replacing
            // it.
            SetWindowOrgEx(out, -MulDiv(cx, e.origWidth, width), -MulDiv(y, e.origHeight, height), nullptr);
            SetViewportExtEx(out, width / 250, height / 250, nullptr);
            EnumMetaFile(out, e.hMeta, reinterpret_cast<MFENUMPROC>(PrtEnumMetafile), LPARAM(rec));
        } else {
            // The window extent goes first because isotropic mapping adjusts the viewport extent
            // to the window extent already set. A width of 1440 under a ref mapping of 1440 to 600
            // gives 600 device units.
            SetWindowExtEx(out, e.origWidth, e.origHeight, nullptr);
            SetViewportExtEx(out, MulDiv(width, vpExt.cx, wExt.cx), MulDiv(height, vpExt.cy, wExt.cy), nullptr);
            SetViewportOrgEx(out, MulDiv(cx - wOrg.x, vpExt.cx, wExt.cx) + vpOrg.x,
                             MulDiv(y - wOrg.y, vpExt.cy, wExt.cy) + vpOrg.y, nullptr);
            // Set again for each repeat, because the records played before may have moved the
            // origin.
            SetWindowOrgEx(out, 0, 0, nullptr);
            EnumMetaFile(out, e.hMeta, reinterpret_cast<MFENUMPROC>(PlayMetafileRecordProc), LPARAM(rec));
        }
    }
    RestoreDC(out, saved);
}

}  // namespace

// Draws picture pictId, repeated count times for pictures. Controls and form fields are drawn once
// whatever count says. A null refDC is replaced by outDC for metafiles.
int PrintPicture(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int x, int y, int width, int height,
                 int count) {
    NoteCall(__func__);
    if (!rec->fontTable || pictId < 0 || pictId >= rec->totalFonts || count <= 0) return 1;
    const FontEntry& e = rec->fontTable[pictId];
    // Repeats are spaced by the character width stored for the picture, which can differ from the
    // drawn width; zero or a negative value falls back to width.
    int advance = e.widths ? e.widths[0] : width;
    if (advance <= 0) advance = width;
    switch (e.pictKind) {
        case PICT_DIB: PrintDib(e, outDC, x, y, width, height, count, advance); break;
        case PICT_METAFILE:
        case PICT_METAFILE_ISO: PrintMetafile(rec, e, outDC, refDC ? refDC : outDC, x, y, width, height, count, advance); break;
        case PICT_EMF:
            for (int i = 0; e.hEnhMeta && i < count; ++i) {
                RECT r = {x + i * advance, y, x + i * advance + width, y + height};
                PlayEnhMetaFile(outDC, e.hEnhMeta, &r);
            }
            break;
        case PICT_CONTROL: PrintControl(rec, outDC, refDC, pictId, x, y, width, height); break;
        case PICT_FORM_FIELD: PrintPlaceholder(rec, outDC, refDC, pictId, x, y, width, height); break;
        default: break;
    }
    return 1;
}

// Writes one line of text in a box, centred vertically. An align of 1 centres it, 2 puts it right
// and other values left, the last two with a space's width as margin. In a box 600 wide with text
// 200 and space 20, the text starts 200, 380 or 20 from the left.
int PrintControlText(InstanceRecord* rec, HDC outDC, HDC refDC, const char* text, int x, int y, int width, int height,
                     int align) {
    int n = int(strnlen(text, CONTROL_TEXT_MAX));
    SIZE size = {0, 0};
    // Measured with the font selected in outDC, so the caller has to select the font first.
    GetTextExtentPoint32A(outDC, text, n, &size);
    int space = GetFontCharWidth(rec, 0, 1, ' ', 0);
    if (align == 1) x += (width - size.cx) / 2;
    else if (align == 2) x += width - size.cx - space;
    else x += space;
    int ty = y + (height - size.cy) / 2;
    TextOutA(outDC, x, ty, text, n);
    return 1;
}

// Stands in for a form field with a grey, black-edged box. The pen and brush are stock objects, so
// they are put back but not deleted.
int PrintPlaceholder(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int left, int top, int width, int height) {
    HGDIOBJ pen = SelectObject(outDC, GetStockObject(BLACK_PEN));
    HGDIOBJ brush = SelectObject(outDC, GetStockObject(LTGRAY_BRUSH));
    Rectangle(outDC, left, top, left + width, top + height);
    SelectObject(outDC, brush);
    SelectObject(outDC, pen);
    return 1;
}

// Redraws a control as lines and text. Without a live window it still draws the outline that fits
// the class and style, but no text or check mark.
int PrintControl(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int left, int top, int width, int height) {
    const FontEntry& e = rec->fontTable[pictId];
    if (!e.hInfo || GlobalSize(e.hInfo) < sizeof(ControlInfo)) return 1;
    auto* ci = static_cast<const ControlInfo*>(GlobalLock(e.hInfo));
    if (!ci) return 1;
    // The stored name may fill its array without a terminator, so the copy has one extra byte for
    // it.
    char className[sizeof ci->className + 1];
    memcpy(className, ci->className, sizeof ci->className);
    className[sizeof ci->className] = '\0';
    uint32_t style = ci->style;
    // Class and style have been copied by now, so the block need not stay locked while messages
    // are sent to the control.
    GlobalUnlock(e.hInfo);
    HWND control = e.hControl;
    HGDIOBJ oldPen = SelectObject(outDC, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(outDC, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = rec->fontTable[0].hFont ? SelectObject(outDC, rec->fontTable[0].hFont) : nullptr;
    SetBkMode(outDC, TRANSPARENT);
    SetTextColor(outDC, 0);
    // At least 1, since it is the step of the multi-line loop and the smallest row height for
    // lists.
    int lineHeight = rec->fontTable[0].height > 0 ? rec->fontTable[0].height : 1;
    int right = left + width, bottom = top + height;
    bool button = _stricmp(className, "Button") == 0;
    bool checked = button && control && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    char text[CONTROL_TEXT_MAX + 1] = {};
    if (button && (style & 0xFF) == 4) {  // a radio button
        // Both circles scale with the box. For a width of 100 the ring spans 10 to 90 and the dot
        // of a checked button 33 to 67.
        int dx = width / 10, dy = height / 10;
        Ellipse(outDC, left + dx, top + dy, right - dx, bottom - dy);
        if (checked) {
            HGDIOBJ b = SelectObject(outDC, GetStockObject(BLACK_BRUSH));
            Ellipse(outDC, left + width / 3, top + height / 3, right - width / 3, bottom - height / 3);
            SelectObject(outDC, b);
        }
    } else if (button && (style & 0xFF) == 0) {
        // Type 0 is the plain push button, drawn with its caption centred.
        RoundRect(outDC, left, top, right, bottom, width / 4, height / 4);
        if (control) GetWindowTextA(control, text, sizeof text);
        PrintControlText(rec, outDC, refDC, text, left, top, width, height, 1);
    } else {
        Rectangle(outDC, left, top, right, bottom);
        if (button) {
            // The remaining button types are square boxes, crossed from corner to corner when
            // checked.
            if (checked) {
                MoveToEx(outDC, left, top, nullptr);
                LineTo(outDC, right, bottom);
                MoveToEx(outDC, right, top, nullptr);
                LineTo(outDC, left, bottom);
            }
        } else if (_stricmp(className, "Edit") == 0 && control) {
            // The low two bits of an edit style are 0 for left, 1 for centre and 2 for right, the
            // same values PrintControlText expects.
            int align = int(style & 3);
            if (style & ES_MULTILINE) {
                int lines = int(SendMessageA(control, EM_GETLINECOUNT, 0, 0));
                int y = top;
                // Starts at the line the user has scrolled to and stops before a line that would
                // cross the bottom edge.
                for (int i = int(SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0)); i < lines && y + lineHeight <= bottom; ++i) {
                    // EM_GETLINE reads the buffer's capacity from its first word, so this must be
                    // written before every call.
                    char buf[CONTROL_TEXT_MAX + 1] = {};
                    *reinterpret_cast<WORD*>(buf) = CONTROL_TEXT_MAX;
                    LRESULT n = SendMessageA(control, EM_GETLINE, i, LPARAM(buf));
                    // The control adds no terminator to the line; the returned count says where it
                    // belongs.
                    buf[std::clamp<LRESULT>(n, 0, CONTROL_TEXT_MAX)] = '\0';
                    PrintControlText(rec, outDC, refDC, buf, left, y, width, lineHeight, align);
                    y += lineHeight;
                }
            } else {
                GetWindowTextA(control, text, sizeof text);
                // The text read from the window is the real password, so each character is masked
                // before it reaches the paper. Its length stays visible.
                if (style & ES_PASSWORD)
                    for (char* p = text; *p; ++p) *p = '*';
                PrintControlText(rec, outDC, refDC, text, left, top, width, height, align);
            }
        } else if (_stricmp(className, "ComboBox") == 0 && control) {
            LRESULT sel = SendMessageA(control, CB_GETCURSEL, 0, 0);
            // A negative index means that nothing is selected, and the box stays empty.
            if (sel >= 0) {
                // The item's length first: the buffer holds the whole item.
                LRESULT len = SendMessageA(control, CB_GETLBTEXTLEN, sel, 0);
                if (len >= 0 && len < 65536) {
                    std::string item(size_t(len) + 1, '\0');
                    if (SendMessageA(control, CB_GETLBTEXT, sel, LPARAM(item.data())) >= 0) {
                        item.resize(strnlen(item.c_str(), CONTROL_TEXT_MAX));
                        PrintControlText(rec, outDC, refDC, item.c_str(), left, top, width, height, 0);
                    }
                }
            }
        } else if (_stricmp(className, "ListBox") == 0 && control) {
            RECT itemRect = {};
            int rowHeight = lineHeight;
            // The row height on screen is scaled to the printer: 16 pixels at 96 dots per inch
            // become 100 at 600. If the list gives no usable rectangle, the font's line height is
            // used.
            if (SendMessageA(control, LB_GETITEMRECT, 0, LPARAM(&itemRect)) != LB_ERR && itemRect.bottom > itemRect.top)
                rowHeight = MulDiv(itemRect.bottom - itemRect.top, rec->printerResY, std::max(1, rec->resY));
            rowHeight = std::max(1, rowHeight);
            int count = int(SendMessageA(control, LB_GETCOUNT, 0, 0));
            int y = top;
            // Prints the rows from the scrolled position that fit whole. A failed or oversized
            // item ends the list instead of leaving a gap.
            for (int i = int(SendMessageA(control, LB_GETTOPINDEX, 0, 0)); i >= 0 && i < count && y + rowHeight <= bottom; ++i) {
                LRESULT len = SendMessageA(control, LB_GETTEXTLEN, i, 0);
                if (len < 0 || len >= 65536) break;
                std::string item(size_t(len) + 1, '\0');
                if (SendMessageA(control, LB_GETTEXT, i, LPARAM(item.data())) == LB_ERR) break;
                item.resize(strnlen(item.c_str(), CONTROL_TEXT_MAX));
                PrintControlText(rec, outDC, refDC, item.c_str(), left, y, width, rowHeight, 0);
                y += rowHeight;
            }
        }
    }
    // Null when there was no font to select, in which case nothing has to be put back.
    if (oldFont) SelectObject(outDC, oldFont);
    SelectObject(outDC, oldBrush);
    SelectObject(outDC, oldPen);
    return 1;
}

// Used when the output is itself a metafile. Returning 0 ends the playback, while 1 goes on to the
// next record, including after one that was left out.
extern "C" int WINAPI PrtEnumMetafile(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM instance) {
    if (!record) return 0;
    if (record->rdFunction == META_STOP_FUNCTION) return 0;
    // The picture keeps the origin set for its box.
    if (record->rdFunction == META_SETWINDOWORG_FUNCTION) return 1;
    PlayMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}

// Used for all other devices. Unlike PrtEnumMetafile it also plays window origin records, because
// here the box is placed by the viewport.
int CALLBACK PlayMetafileRecordProc(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM instance) {
    if (!record) return 0;
    if (record->rdFunction == META_STOP_FUNCTION) return 0;
    PlayMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}
