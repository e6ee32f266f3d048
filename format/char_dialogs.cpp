// The font and colour dialogs of character formatting.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/dialog_seam.h"
#include "format/font_gdi.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "ui/param_dialogs.h"

namespace {

constexpr int SIZE_COMBO_ID = 780;
// Sizes in points, listed when a face is scalable or when no heights were collected for it.
constexpr int STANDARD_SIZES[] = {4, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 30, 36, 72};

// The format at a position: a packed line's one id, else the character's;
// 0 past the end of the line or for a picture.
int FormatAt(InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    // A packed id answers for every column; col is checked against the length only where
    // characters have ids of their own, so column 5 of a 5-character line gives 0.
    int id = IsPackedFormat(rl) ? rl->cfmt.packed.id : (col < rl->len ? GetCharFormatId(rec, line, col) : 0);
    return TextFontAt(rec, id) ? id : 0;
}

}  // namespace

int RunFontDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    int id;
    if (rec->hilightType == SEL_LINE_BLOCK)
        id = FormatAt(rec, rec->hilightBegLine, 0);
    else if (rec->hilightType == SEL_CHAR_BLOCK)
        id = FormatAt(rec, rec->hilightBegLine, rec->hilightBegCol);
    else
        id = FormatAt(rec, rec->curLine, rec->curCol);
    // The dialog starts from the one format found above and leaves its answers in dlgFontFace and
    // dlgPointSize; a result of 0 or less leaves the text alone.
    if (RunFormatDialog(rec, "FontParam", FontParam, id) <= 0) return 0;
    rec->dlgFontFace[FONT_FACE_LEN] = '\0';
    // Two format changes, so two undo steps.
    SetCharFace(rec, rec->dlgFontFace, 0);
    // Only this second change gets a repaint, so the window is drawn once, with face and size both
    // in place.
    SetCharPointSize(rec, rec->dlgPointSize, 1);
    return 1;
}

int RunColorDialog(InstanceRecord* rec, int background) {
    NoteCall(__func__);
    const bool text = !background;
    thread_local COLORREF customColors[16];  // the dialog keeps a pointer while it runs
    FillGreyCustomColors(customColors);
    COLORREF initial;
    // While a style is edited the colour setters write to it, so the dialog has to start from the
    // style's colour and not from the text at the cursor.
    if (rec->editStyle >= 0 && StyleAt(rec, rec->editStyle)) {
        const StyleEntry* style = StyleAt(rec, rec->editStyle);
        initial = text ? style->textColor : style->bkColor;
    } else {
        const FontEntry* f = TextFontAt(rec, FormatAt(rec, rec->curLine, rec->curCol));
        initial = f ? (text ? f->textColor : f->backColor) : (text ? COLOR_AUTO_TEXT : COLOR_NONE);
    }
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = rec->hWnd;
    cc.rgbResult = initial;
    cc.lpCustColors = customColors;
    // CC_RGBINIT makes the dialog open on rgbResult; CC_PREVENTFULLOPEN disables its button for
    // defining custom colours.
    cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
    BOOL chosen = gChooseColor(&cc);
    // The focus goes back before the answer is looked at, so a cancelled dialog returns it too.
    if (rec->hWnd && IsWindow(rec->hWnd)) SetFocus(rec->hWnd);
    if (!chosen) return 0;
    return text ? SetCharTextColor(rec, cc.rgbResult, 1) : SetCharBkColor(rec, cc.rgbResult, 1);
}

int SetPointSizes(InstanceRecord* rec, HWND dialog, const char* face, int size) {
    auto* buffer = static_cast<FontEnumBuffer*>(OurAlloc(sizeof(FontEnumBuffer)));
    if (!buffer) return ReportError(rec, MSG_OUT_OF_MEMORY, "SetPointSizes");
    memset(buffer, 0, sizeof *buffer);
    buffer->collectMode = 1;
    buffer->collectFaces = 0;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    const char* name = face && face[0] ? face : (rec->fontTable ? rec->fontTable[0].typeFace : "");
    // lf starts zeroed and the copy stops one short of the field, so a long name is cut and still
    // terminated.
    strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    // Without a window device context the buffer stays zeroed, and the standard sizes are listed
    // below.
    if (rec->hdcWindow) Gdi().EnumFamilies(rec->hdcWindow, &lf, VyrEnumFonts, reinterpret_cast<LPARAM>(buffer));

    int sizes[ENUM_HEIGHTS_MAX];
    int count = 0;
    // Bounds the loop for both arrays, since heights is read and sizes is written up to this
    // count.
    const int heights = std::clamp(buffer->sizeCount, 0, ENUM_HEIGHTS_MAX);
    if (buffer->scalable || heights == 0) {
        for (int points : STANDARD_SIZES) sizes[count++] = points;
    } else {
        int dpi = rec->hdcWindow ? Gdi().DeviceCaps(rec->hdcWindow, LOGPIXELSY) : 0;
        if (dpi <= 0) dpi = 96;
        // Pixels to points, rounded down: at 96 dpi a height of 16 gives 12, and 13 gives 9 (936 /
        // 96).
        for (int i = 0; i < heights; ++i) sizes[count++] = buffer->heights[i] * 72 / dpi;
    }
    OurFree(buffer);

    HWND combo = GetDlgItem(dialog, SIZE_COMBO_ID);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    char text[16];
    for (int i = 0; i < count; ++i) {
        snprintf(text, sizeof text, "%2d", sizes[i]);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Different heights can round to the same size; the first match is the one selected.
        if (sizes[i] == size && selected < 0) selected = i;
    }
    SendMessageA(combo, CB_SETCURSEL, selected < 0 ? 0 : selected, 0);
    // A size missing from the list still shows: 13 is no standard size, so the first item is
    // selected and the text is then overwritten with 13. Size 0 keeps the selected item's text.
    if (size) {
        snprintf(text, sizeof text, "%2d", size);
        SetWindowTextA(combo, text);
    }
    return count;
}
