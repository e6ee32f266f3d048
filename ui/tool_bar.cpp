// The tool bar: a modeless child dialog at the top of the control showing the
// character format at the cursor and the cursor paragraph's flags; its
// controls call the control's own formatting exports.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/font_gdi.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/liveness.h"
#include "foundation/memory.h"
#include "foundation/notifications.h"
#include "ui/ui.h"

namespace {

// FaceCommand passes this plus one to GetWindowTextA, whose count includes the terminating null,
// so a longer typed name is cut to 38 characters.
constexpr int FACE_TYPED_MAX = 38;  // characters taken of a typed face
constexpr int BAR_TEXT_MAX = 300;   // the bar's own work buffers, never the dialogs' result texts
constexpr int STATE_TEXT_MAX = 8;

// These values index gToolBarBitmaps directly, so their order must stay the order in which that
// array is filled. Each character button has an on and an off picture; the paragraph buttons have
// one picture each.
enum BarBitmap {
    BM_BOLD_ON,
    BM_BOLD_OFF,
    BM_ITALIC_ON,
    BM_ITALIC_OFF,
    BM_ULINE_ON,
    BM_ULINE_OFF,
    BM_JUST_RIGHT,
    BM_JUST_CENTER,
    BM_DOUBLE_SPACE,
    BM_INDENT_LEFT,
    BM_INDENT_RIGHT,
    BM_INDENT_HANGING,
};

// Null when no style is being edited (a negative editStyle), when there is no table, or when the
// index is at or past styleCount.
const StyleEntry* EditedStyle(const InstanceRecord* rec) {
    if (rec->editStyle < 0 || !rec->styleTable || rec->editStyle >= rec->styleCount) return nullptr;
    return &rec->styleTable[rec->editStyle];
}

// Follows the format id the bar last showed, not the cursor, so a press acts on what the user
// sees. An id of -1 gives null, and the callers then turn to EditedStyle.
const FontEntry* ShownFont(const InstanceRecord* rec) {
    if (rec->toolBarLastFont < 0 || !rec->fontTable || rec->toolBarLastFont >= rec->totalFonts) return nullptr;
    return &rec->fontTable[rec->toolBarLastFont];
}

// Falls back to paragraph id 0 when the cursor line has no record, so the result can still be
// looked up in ParaFlagsOf.
int CursorParaId(const InstanceRecord* rec) {
    const LineRecord* rl = LineAt(rec, rec->curLine);
    return rl ? rl->para : 0;
}

// An id outside the paragraph table reads as no flags set.
uint32_t ParaFlagsOf(const InstanceRecord* rec, int para) {
    return rec->paraTable && para >= 0 && para < rec->paraCount ? rec->paraTable[para].flags : 0;
}

// The character style the bar shows, or false without a source.
bool ShownCharStyle(const InstanceRecord* rec, uint32_t* style) {
    // The shown font wins over the edited style; UpdateToolBar sets toolBarLastFont to -1 while it
    // shows a style, which is what lets the second source be reached.
    if (const FontEntry* f = ShownFont(rec)) {
        *style = f->style;
        return true;
    }
    if (const StyleEntry* s = EditedStyle(rec)) {
        *style = s->styleBits;
        return true;
    }
    return false;
}

// Walks every id from first to last inclusive, so the buttons of one group need consecutive ids in
// the dialog resource. Ids without a window are skipped. The background is not erased, because
// drawing a button stretches its bitmap over the whole item.
void InvalidateItems(HWND bar, int first, int last) {
    for (int id = first; id <= last; ++id)
        if (HWND item = GetDlgItem(bar, id)) InvalidateRect(item, nullptr, FALSE);
}

// Posted rather than sent, so the button handler finishes before the control handles the message.
void Wake(InstanceRecord* rec) { PostMessageA(rec->hWnd, WM_CTL_WAKEUP, 0, 0); }

// Fills the face list once, when the bar is created. VyrEnumFonts gathers the names in a zeroed
// buffer passed through lParam; the buffer is freed before returning.
void FillFaceBox(InstanceRecord* rec, HWND bar) {
    auto* buffer = static_cast<FontEnumBuffer*>(OurAlloc(int(sizeof(FontEnumBuffer))));
    if (!buffer) return;  // the box stays empty
    memset(buffer, 0, sizeof *buffer);
    buffer->collectMode = 1;
    buffer->collectFaces = 1;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    // Without a window DC nothing is enumerated, faceCount stays 0 and the list is left empty.
    if (rec->hdcWindow) Gdi().EnumFamilies(rec->hdcWindow, &lf, VyrEnumFonts, reinterpret_cast<LPARAM>(buffer));
    // The clamp keeps the loop inside the faces array whatever count the enumeration reports.
    const int count = std::clamp(buffer->faceCount, 0, int(std::size(buffer->faces)));
    rec->toolBarFontCount = count;
    HWND box = GetDlgItem(bar, IDC_TB_FONT);
    for (int i = 0; i < count; ++i) {
        // One byte longer than a stored face, so a name that fills its slot completely still ends
        // in a null for CB_ADDSTRING.
        char face[sizeof buffer->faces[0] + 1];
        memcpy(face, buffer->faces[i], sizeof buffer->faces[0]);
        face[sizeof buffer->faces[0]] = '\0';
        SendMessageA(box, CB_ADDSTRING, 0, LPARAM(face));
    }
    OurFree(buffer);
}

// Replaces the window procedure of the edit field inside a combo box. A null in *installed tells
// that no edit field was found; *previous is then left as it was.
void Subclass(HWND bar, int id, WNDPROC procedure, WNDPROC* installed, WNDPROC* previous) {
    HWND edit = GetComboEdit(bar, id);
    *installed = nullptr;
    // The old procedure is stored before the new one goes in, so it is already there for the first
    // message the new one receives.
    if (!edit) return;
    *previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(procedure));
    *installed = procedure;
}

// A character button: the bit flips from what the bar shows.
void PressCharButton(InstanceRecord* rec, HWND bar, uint32_t bit) {
    uint32_t style = 0;
    // With neither a font nor a style shown there is no state to flip from, so the press does
    // nothing.
    if (!ShownCharStyle(rec, &style)) return;
    SetFocus(rec->hWnd);
    // The third argument is the new state: with bold shown as on, a press passes 0 and turns it
    // off; with it off, 1.
    SetVyrCharStyle(rec->hWnd, bit, (style & bit) ? 0 : 1, 1);
    // A value of -1 marks style editing and must survive the press, so only a real id is replaced.
    if (rec->toolBarLastFont >= 0) rec->toolBarLastFont = GetEffectiveFormatId(rec);
    // The refresh compares with the id just stored, so the buttons are redrawn here.
    InvalidateItems(bar, IDC_TB_BOLD, IDC_TB_UNDERLINE);
    Wake(rec);
}

// A press needs a target: a shown paragraph or a style being edited. EnableToolBarFont leaves the
// paragraph buttons enabled in a read-only control, so the read-only test here is what stops them.
bool ParaButtonsMayAct(const InstanceRecord* rec) {
    return !rec->readOnly && (rec->toolBarLastPara >= 0 || rec->editStyle >= 0);
}

// Stores the cursor paragraph's id after the change, so the next refresh sees no difference. No
// redraw is lost, since these buttons look the same whether their flag is on or off. A -1 is kept,
// as it stands for style editing.
void AfterParaPress(InstanceRecord* rec) {
    if (rec->toolBarLastPara >= 0) rec->toolBarLastPara = CursorParaId(rec);
}

void PressParaFlag(InstanceRecord* rec, uint32_t flag) {
    if (!ParaButtonsMayAct(rec)) return;
    uint32_t flags = 0;
    // The shown paragraph comes first, then the edited style. If neither can be looked up, flags
    // stays 0 and the press sets the flag.
    if (rec->toolBarLastPara >= 0)
        flags = ParaFlagsOf(rec, rec->toolBarLastPara);
    else if (const StyleEntry* s = EditedStyle(rec))
        flags = s->paraFlags;
    SetFocus(rec->hWnd);
    SetVyrParaFmt(rec->hWnd, flag, (flags & flag) ? 0 : 1, 1);
    AfterParaPress(rec);
    Wake(rec);
}

void PressIndent(InstanceRecord* rec, int id) {
    if (!ParaButtonsMayAct(rec)) return;
    SetFocus(rec->hWnd);
    if (id == IDC_TB_INDENT_LEFT)
        ParaLeftIndent(rec->hWnd, 1, 1);
    else if (id == IDC_TB_INDENT_RIGHT)
        ParaRightIndent(rec->hWnd, 1, 1);
    else
        ParaHangingIndent(rec->hWnd, 1, 1);
    AfterParaPress(rec);
    // Indents are also shown on the ruler, so it is marked for redrawing and drawn at once.
    rec->rulerRedrawPending = 1;
    DrawRuler(rec, 0);
    Wake(rec);
}

HBITMAP ButtonBitmap(const InstanceRecord* rec, int id) {
    uint32_t style = 0;
    const bool known = ShownCharStyle(rec, &style);
    // Without a known style the off picture is used, so a bar with no source shows its character
    // buttons as not pressed.
    auto pick = [&](uint32_t bit, int on, int off) { return gToolBarBitmaps[known && (style & bit) ? on : off]; };
    switch (id) {
        case IDC_TB_BOLD:
            return pick(CSTYLE_BOLD, BM_BOLD_ON, BM_BOLD_OFF);
        case IDC_TB_ITALIC:
            return pick(CSTYLE_ITALIC, BM_ITALIC_ON, BM_ITALIC_OFF);
        case IDC_TB_UNDERLINE:
            return pick(CSTYLE_UNDERLINE, BM_ULINE_ON, BM_ULINE_OFF);
        case IDC_TB_RIGHT:
            return gToolBarBitmaps[BM_JUST_RIGHT];
        case IDC_TB_CENTER:
            return gToolBarBitmaps[BM_JUST_CENTER];
        case IDC_TB_DOUBLE_SPACE:
            return gToolBarBitmaps[BM_DOUBLE_SPACE];
        case IDC_TB_INDENT_LEFT:
            return gToolBarBitmaps[BM_INDENT_LEFT];
        case IDC_TB_INDENT_RIGHT:
            return gToolBarBitmaps[BM_INDENT_RIGHT];
        case IDC_TB_INDENT_HANGING:
            return gToolBarBitmaps[BM_INDENT_HANGING];
    }
    // An id that is no button of the bar gets no bitmap, and DrawToolBarBitmap then draws nothing.
    return nullptr;
}

// Applies a face picked from the list or typed and confirmed with Enter. Other notification codes,
// such as those for each typed character, are ignored, so a half-typed name never reaches the
// text.
void FaceCommand(InstanceRecord* rec, HWND bar, int code) {
    const FontEntry* font = ShownFont(rec);
    const StyleEntry* style = font ? nullptr : EditedStyle(rec);
    if (!font && !style) return;  // nothing to compare with, nothing to change
    const char* current = font ? font->typeFace : style->typeface;
    char face[BAR_TEXT_MAX + 1] = {};
    HWND box = GetDlgItem(bar, IDC_TB_FONT);
    if (code == CBN_SELCHANGE) {
        LRESULT index = SendMessageA(box, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) return;
        LRESULT length = SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(index), 0);
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. It excludes the
        // terminating null: 300 characters just fit the 301 bytes of face.
        if (length == CB_ERR || length > BAR_TEXT_MAX) return;
        SendMessageA(box, CB_GETLBTEXT, WPARAM(index), LPARAM(face));
    } else if (code == COMBO_ENTER_CODE) {
        GetWindowTextA(box, face, FACE_TYPED_MAX + 1);
    } else {
        return;
    }
    // An empty name or the current face in different case is no change, so no formatting call is
    // made.
    if (!face[0] || lstrcmpiA(face, current) == 0) return;
    // The keyboard goes back to the text before the change is applied; otherwise typing would
    // continue in the combo box.
    SetFocus(rec->hWnd);
    SetVyrFont(rec->hWnd, face, 1);
    if (rec->toolBarLastFont >= 0) rec->toolBarLastFont = GetEffectiveFormatId(rec);
    Wake(rec);
}

// Works like FaceCommand, with one more case: opening the list fills it for the shown face.
void SizeCommand(InstanceRecord* rec, HWND bar, int code) {
    const FontEntry* font = ShownFont(rec);
    const StyleEntry* style = font ? nullptr : EditedStyle(rec);
    if (!font && !style) return;
    HWND box = GetDlgItem(bar, IDC_TB_POINTS);
    if (code == CBN_DROPDOWN) {
        // Point sizes depend on the face, so they are fetched again at each opening instead of
        // once at creation.
        SetPointSizes(rec, bar, font ? font->typeFace : style->typeface, font ? font->pointSize : style->pointSize);
        return;
    }
    const int current = font ? font->pointSize : style->pointSize;
    char text[BAR_TEXT_MAX + 1] = {};
    if (code == CBN_SELCHANGE) {
        LRESULT index = SendMessageA(box, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) return;
        LRESULT length = SendMessageA(box, CB_GETLBTEXTLEN, WPARAM(index), 0);
        if (length == CB_ERR || length > BAR_TEXT_MAX) return;
        SendMessageA(box, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
    } else if (code == COMBO_ENTER_CODE) {
        GetWindowTextA(box, text, sizeof text);
        EditBeep(rec);
    } else {
        return;
    }
    // Only a whole number of at least one point is a size.
    int size = 0;
    // Blanks around the digits are accepted, so " 12 " gives 12, while "12.5", "0" and empty text
    // change nothing. Neither does the size already shown.
    if (!ParseWholeNumber(text, &size) || size < 1 || size == current) return;
    SetFocus(rec->hWnd);
    SetVyrPointSize(rec->hWnd, size, 1);
    if (rec->toolBarLastFont >= 0) rec->toolBarLastFont = GetEffectiveFormatId(rec);
    Wake(rec);
}

}  // namespace

// Looks through the direct children of the combo box for one of class "Edit", ignoring case. A
// missing combo, or one without an edit field, gives null.
HWND GetComboEdit(HWND dialog, int itemId) {
    HWND combo = GetDlgItem(dialog, itemId);
    for (HWND child = combo ? GetWindow(combo, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Edit") == 0) return child;
    }
    return nullptr;
}

// Scales the whole bitmap to the item rectangle through the shared gMemoryDC. Returns 0 when a
// handle or the rectangle is missing, or when the bitmap's size can't be read.
int DrawToolBarBitmap(InstanceRecord*, HDC dc, HBITMAP bitmap, const RECT* item) {
    if (!bitmap || !dc || !item || !gMemoryDC) return 0;
    BITMAP info = {};
    if (!GetObjectA(bitmap, sizeof info, &info)) return 0;
    HGDIOBJ previous = SelectObject(gMemoryDC, bitmap);
    StretchBlt(dc, item->left, item->top, item->right - item->left, item->bottom - item->top, gMemoryDC, 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is taken out again before the
    // next button uses the shared DC.
    SelectObject(gMemoryDC, previous);
    return 1;
}

// Safe to repeat: a hidden or existing bar counts as success, and 0 means only that the dialog
// could not be created.
int CreateToolBar(InstanceRecord* rec) {
    if (!rec->showToolBar) return 1;
    if (rec->hToolBar) return 1;
    rec->toolBarProc = ToolBarProc;
    HWND bar = TrackUser(CreateDialogParamA(gModuleInstance, "ToolBarParam", rec->hWnd, ToolBarProc, 0));
    if (!bar) return 0;
    rec->hToolBar = bar;
    // Stored after creation, so ToolBarProc can't use it during WM_INITDIALOG and looks the record
    // up through the parent instead.
    SetWindowLongPtrA(bar, DWLP_USER, LONG_PTR(rec));
    RECT r = {};
    GetWindowRect(bar, &r);
    // WM_INITDIALOG has already run and changed only the width, so this is the template's height.
    rec->toolBarHeight = r.bottom - r.top;
    Subclass(bar, IDC_TB_FONT, BarFontSubclass, &rec->fontComboSubclass, &rec->fontComboProc);
    Subclass(bar, IDC_TB_POINTS, BarPointSubclass, &rec->pointComboSubclass, &rec->pointComboProc);
    FillFaceBox(rec, bar);
    SetDlgItemTextA(bar, IDC_TB_STATE, " ");
    if (rec->readOnly) EnableToolBarFont(rec, 0);
    // No paragraph has id -1, so the forced refresh below treats everything as changed and fills
    // the whole bar.
    rec->toolBarLastFont = -1;
    rec->toolBarLastPara = -1;
    UpdateToolBar(rec, 1);
    return 1;
}

// Leaves showToolBar alone, so a later CreateToolBar can bring the bar back. Without a bar it only
// resets the fields.
int DestroyToolBar(InstanceRecord* rec) {
    if (rec->hToolBar) DestroyUserWindow(rec->hToolBar);
    rec->hToolBar = nullptr;
    rec->toolBarHeight = 0;
    rec->fontComboSubclass = nullptr;
    rec->pointComboSubclass = nullptr;
    return 1;
}

// Covers just the two combo boxes and the three character buttons; the paragraph buttons are
// guarded by ParaButtonsMayAct.
int EnableToolBarFont(InstanceRecord* rec, int enable) {
    if (!rec->hToolBar) return 1;
    for (int id : {IDC_TB_FONT, IDC_TB_POINTS, IDC_TB_BOLD, IDC_TB_ITALIC, IDC_TB_UNDERLINE})
        if (HWND item = GetDlgItem(rec->hToolBar, id)) EnableWindow(item, enable ? TRUE : FALSE);
    return 1;
}

// The host is told before each part that changes, with or without a bar, so
// that a host drawing its own bar can follow.
int UpdateToolBar(InstanceRecord* rec, int force) {
    // A refresh without a live cursor is refused unless forced, as CreateToolBar does.
    if (!rec->cursorLive && !force) return 0;
    NoteCall(__func__);
    RecordGuard guard(rec);
    HWND window = rec->hWnd;
    const bool hadFocus = GetFocus() == window;
    const int font = GetEffectiveFormatId(rec);
    const int para = CursorParaId(rec);
    const LineRecord* rl = LineAt(rec, rec->curLine);
    const bool marks = rl && (rl->flags & LFLAG_MARKS);
    const StyleEntry* style = EditedStyle(rec);
    // The host runs its own code inside this call and may destroy the control, so a false result
    // ends the refresh before the record is touched again.
    auto notify = [&]() {
        SendParentMessage(rec, NOTIFY_TOOLBAR_UPDATE, WPARAM(window), 0, 0);
        return guard.alive();
    };

    // This part must run first, because it compares with the last font and paragraph before the
    // parts below overwrite them. Moving from paragraph 3 to 5 with the same font runs this part
    // and the last one, and skips the middle.
    if (para != rec->toolBarLastPara || font != rec->toolBarLastFont || marks || rec->editStyle >= 0) {
        const char* state = "";
        const uint32_t flags = ParaFlagsOf(rec, para);
        if (flags & PFLAG_HEADER)
            state = "H";
        else if (flags & PFLAG_FOOTER)
            state = "F";
        // Footnote bits belong to single characters, so the format at the exact cursor column is
        // read. Later tests override earlier ones: "N" replaces "H" or "F", and "S" replaces all
        // three.
        if (marks && rec->fontTable) {
            const int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
            if (id >= 0 && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_FNOTE_MASK)) state = "N";
        }
        if (rec->editStyle >= 0) state = "S";
        if (!notify()) return 0;
        if (rec->hToolBar) {
            char shown[STATE_TEXT_MAX + 1] = {};
            GetDlgItemTextA(rec->hToolBar, IDC_TB_STATE, shown, sizeof shown);
            if (strcmp(shown, state) != 0) SetDlgItemTextA(rec->hToolBar, IDC_TB_STATE, state);
        }
    }

    if (font != rec->toolBarLastFont || rec->editStyle >= 0) {
        const char* face = "";
        int size = 0;
        if (rec->editStyle < 0 || !style) {
            // Must be stored before the lookup, since ShownFont reads this field.
            rec->toolBarLastFont = font;
            if (const FontEntry* f = ShownFont(rec)) {
                face = f->typeFace;
                size = f->pointSize;
            }
        } else {
            rec->toolBarLastFont = -1;
            face = style->typeface;
            size = style->pointSize;  // 0: the box stays empty
        }
        if (!notify()) return 0;
        if (rec->hToolBar) {
            char shown[BAR_TEXT_MAX + 1] = {};
            GetDlgItemTextA(rec->hToolBar, IDC_TB_FONT, shown, sizeof shown);
            // Text is rewritten only if it differs, which spares the box a needless repaint and
            // keeps the user's selection in it.
            if (lstrcmpiA(shown, face) != 0) SetDlgItemTextA(rec->hToolBar, IDC_TB_FONT, face);
            char sizeText[16] = "";
            // Padded to two places, so 8 becomes " 8".
            if (size) snprintf(sizeText, sizeof sizeText, "%2d", size);
            GetDlgItemTextA(rec->hToolBar, IDC_TB_POINTS, shown, sizeof shown);
            if (lstrcmpiA(shown, sizeText) != 0) SetDlgItemTextA(rec->hToolBar, IDC_TB_POINTS, sizeText);
            InvalidateItems(rec->hToolBar, IDC_TB_BOLD, IDC_TB_UNDERLINE);
        }
    }

    if (para != rec->toolBarLastPara) {
        rec->toolBarLastPara = rec->editingStyle ? -1 : para;
        if (!notify()) return 0;
        if (rec->hToolBar) InvalidateItems(rec->hToolBar, IDC_TB_RIGHT, IDC_TB_INDENT_HANGING);
    }
    // Gives the focus back if the host or a bar control took it during the refresh.
    if (hadFocus && GetFocus() != window) SetFocus(window);
    return 1;
}

int ToggleToolBar(InstanceRecord* rec) {
    NoteCall(__func__);
    const bool shown = rec->hToolBar != nullptr;
    // Set before CreateToolBar, which does nothing while this flag is 0.
    rec->showToolBar = shown ? 0 : 1;
    if (shown)
        DestroyToolBar(rec);
    else
        CreateToolBar(rec);
    // The text area moves with the strip.
    ComputeWindowLayout(rec);
    InvalidateRect(rec->hWnd, nullptr, TRUE);
    return 1;
}

extern "C" INT_PTR WINAPI ToolBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<INT_PTR>(FALSE, [&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            // DWLP_USER is still empty here. The bar is placed at the top, aligned with the text
            // rectangle and as wide as it, keeping its own height.
            InstanceRecord* rec = FindInstanceRecord(GetParent(bar));
            if (rec) {
                RECT r = {};
                GetWindowRect(bar, &r);
                SetWindowPos(bar, nullptr, rec->textRect.left, 0, rec->textWidth, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
                SetDlgGuiFont(rec, bar, IDC_TB_FONT);
                SetDlgGuiFont(rec, bar, IDC_TB_POINTS);
            }
            // FALSE tells the system not to move the focus to a control of the bar.
            return FALSE;
        }
        // For this message a dialog procedure returns the brush itself; a stock brush needs no
        // deleting.
        if (message == WM_CTLCOLORDLG) return INT_PTR(GetStockObject(LTGRAY_BRUSH));
        InstanceRecord* rec = reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(bar, DWLP_USER));
        if (!rec) return FALSE;
        if (message == WM_DRAWITEM) {
            // Drawing only: a press acts on its click, once.
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!item || item->CtlType != ODT_BUTTON) return FALSE;
            DrawToolBarBitmap(rec, item->hDC, ButtonBitmap(rec, int(item->CtlID)), &item->rcItem);
            return TRUE;
        }
        if (message != WM_COMMAND) return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // The combo boxes come before the click test, because their notification codes are not
        // BN_CLICKED.
        switch (id) {
            case IDC_TB_FONT:
                FaceCommand(rec, bar, code);
                return TRUE;
            case IDC_TB_POINTS:
                SizeCommand(rec, bar, code);
                return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (id) {
            case IDC_TB_BOLD:
                PressCharButton(rec, bar, CSTYLE_BOLD);
                return TRUE;
            case IDC_TB_ITALIC:
                PressCharButton(rec, bar, CSTYLE_ITALIC);
                return TRUE;
            case IDC_TB_UNDERLINE:
                PressCharButton(rec, bar, CSTYLE_UNDERLINE);
                return TRUE;
            case IDC_TB_RIGHT:
                PressParaFlag(rec, PFLAG_RIGHT);
                return TRUE;
            case IDC_TB_CENTER:
                PressParaFlag(rec, PFLAG_CENTER);
                return TRUE;
            case IDC_TB_DOUBLE_SPACE:
                PressParaFlag(rec, PFLAG_DOUBLE_SPACE);
                return TRUE;
            case IDC_TB_INDENT_LEFT:
            case IDC_TB_INDENT_RIGHT:
            case IDC_TB_INDENT_HANGING:
                PressIndent(rec, id);
                return TRUE;
        }
        return FALSE;
    });
}
