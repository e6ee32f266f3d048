// The font and colour dialogs of character formatting.

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "ui/param_dialogs.h"

namespace {

// The format at a position: a packed line's one id, else the character's;
// 0 past the end of the line or for a picture.
int FormatAt(InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    int id = IsPackedFormat(rl) ? rl->cfmt.packed.id : (col < rl->len ? GetCharFormatId(rec, line, col) : 0);
    return TextFontAt(rec, id) ? id : 0;
}

}  // namespace

int RunFontDialog(InstanceRecord* rec) {
    int id;
    if (rec->hilightType == SEL_LINE_BLOCK) id = FormatAt(rec, rec->hilightBegLine, 0);
    else if (rec->hilightType == SEL_CHAR_BLOCK) id = FormatAt(rec, rec->hilightBegLine, rec->hilightBegCol);
    else id = FormatAt(rec, rec->curLine, rec->curCol);
    if (RunFormatDialog(rec, "FontParam", FontParam, id) <= 0) return 0;
    rec->dlgFontFace[FONT_FACE_LEN] = '\0';
    // Two format changes, so two undo steps.
    SetCharFace(rec, rec->dlgFontFace, 0);
    SetCharPointSize(rec, rec->dlgPointSize, 1);
    return 1;
}

int RunColorDialog(InstanceRecord* rec, int text) {
    static COLORREF customColors[16];
    FillGreyCustomColors(customColors);
    COLORREF initial;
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
    cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
    BOOL chosen = gChooseColor(&cc);
    if (rec->hWnd && IsWindow(rec->hWnd)) SetFocus(rec->hWnd);
    if (!chosen) return 0;
    return text ? SetCharTextColor(rec, cc.rgbResult, 1) : SetCharBkColor(rec, cc.rgbResult, 1);
}
