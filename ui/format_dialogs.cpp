// The formatting dialogs: character spacing, typeface and size, paragraph
// borders and spacing, tab stops and the style sheet.  Each hands its values
// to the function that opened it through the exchange fields of the record.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "edit/edit.h"
#include "format/char_format.h"
#include "format/font_gdi.h"
#include "format/format.h"
#include "format/style_sheet.h"
#include "format/tab_sets.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "ui/dialog_common.h"
#include "ui/param_dialogs.h"
#include "ui/ui.h"

namespace {

constexpr int CHAR_SPACE_MAX = 5000;  // twips
constexpr int CHAR_SPACE_SHOWN = 20;  // shown for normal spacing
// Bytes, without the terminator. It limits the edit field and sizes the buffer the name is read
// into, so the two stay in step.
constexpr int STYLE_NAME_TYPED_MAX = 62;
constexpr int POINT_TEXT_MAX = 30;
// Entry i here belongs to entry i of kBoxBits. The loops over both run to a fixed 6, so a new box
// needs a change in both arrays and in the loops.
const int kBoxIds[] = {IDC_BOX_TOP, IDC_BOX_BOTTOM, IDC_BOX_LEFT, IDC_BOX_RIGHT, IDC_BOX_DOUBLE, IDC_BOX_THICK};
const uint32_t kBoxBits[] = {PFLAG_BOX_TOP,   PFLAG_BOX_BOTTOM, PFLAG_BOX_LEFT,
                             PFLAG_BOX_RIGHT, PFLAG_BOX_DOUBLE, PFLAG_BOX_THICK};

// A style being edited takes precedence over the text: the dialogs show its values when this is
// not null, and otherwise those of the font or the line at the cursor.
StyleEntry* EditedStyleOf(InstanceRecord* rec) { return rec->editStyle >= 0 ? StyleAt(rec, rec->editStyle) : nullptr; }

bool Block(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE; }

int ShowBox(HWND dialog, int messageNumber, UINT flags = MB_OK) {
    return MessageBoxA(dialog, MessageText(messageNumber), nullptr, flags);
}

// Looks at the low word alone, so the notification code in the high word is ignored.
bool IsCommand(WPARAM wParam, int id) { return LOWORD(wParam) == id; }

// ---- Character spacing

void EnableCharSpaceAmount(HWND dialog) {
    EnableItems(dialog, {IDC_SPACE_AMOUNT, IDC_SPACE_AMOUNT_LABEL}, !Checked(dialog, IDC_SPACE_NORMAL));
}

// One signed number carries both direction and amount through dlgValue1: above 0 expands, below 0
// compresses, 0 is normal. For example -30 opens as Compress with 30 in the field, and OK turns
// that back into -30.
INT_PTR CharSpace(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const int value = rec ? rec->dlgValue1 : 0;
        CheckRadioButton(dialog, IDC_SPACE_EXPAND, IDC_SPACE_NORMAL,
                         value > 0   ? IDC_SPACE_EXPAND
                         : value < 0 ? IDC_SPACE_COMPRESS
                                     : IDC_SPACE_NORMAL);
        // Normal spacing fills the field with 20 although it is disabled, so a usable amount is
        // waiting when the user switches to Expand or Compress.
        SetItemInt(dialog, IDC_SPACE_AMOUNT, value ? std::abs(value) : CHAR_SPACE_SHOWN);
        EnableCharSpaceAmount(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    const int id = LOWORD(wParam);
    // Needs the three button numbers to stay consecutive (970 to 972), as does the
    // CheckRadioButton call above.
    if (id >= IDC_SPACE_EXPAND && id <= IDC_SPACE_NORMAL) {
        EnableCharSpaceAmount(dialog);
        return TRUE;
    }
    // Tested before the record, so that a dialog opened without one can still be closed.
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK || !rec) return FALSE;
    if (Checked(dialog, IDC_SPACE_NORMAL)) {
        rec->dlgValue1 = 0;
        return EndDialog(dialog, 1);
    }
    int amount = 0;
    // GetDlgUnsigned has already shown its message and moved the focus on failure; the dialog only
    // has to stay open.
    if (!GetDlgUnsigned(dialog, IDC_SPACE_AMOUNT, &amount)) return TRUE;
    // 0 is refused here because normal spacing has its own button; the accepted amounts are 1 to
    // 5000.
    if (amount < 1 || amount > CHAR_SPACE_MAX) {
        DialogBeep(dialog);
        FocusItem(dialog, IDC_SPACE_AMOUNT);
        return TRUE;
    }
    rec->dlgValue1 = Checked(dialog, IDC_SPACE_COMPRESS) ? -amount : amount;
    return EndDialog(dialog, 1);
}

// ---- Typeface and size

void FillFaces(InstanceRecord* rec, HWND dialog) {
    // Reset first, so the early return below doesn't leave the count of an earlier fill behind.
    rec->toolBarFontCount = 0;
    auto* buffer = static_cast<FontEnumBuffer*>(OurAlloc(int(sizeof(FontEnumBuffer))));
    if (!buffer) return;  // the list stays empty; the dialog still runs
    memset(buffer, 0, sizeof *buffer);
    buffer->collectMode = 1;
    buffer->collectFaces = 1;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (rec->hdcWindow) Gdi().EnumFamilies(rec->hdcWindow, &lf, VyrEnumFonts, reinterpret_cast<LPARAM>(buffer));
    // Bounded by the array itself, so the loop cannot read past the last slot whatever count comes
    // back.
    const int count = std::clamp(buffer->faceCount, 0, int(std::size(buffer->faces)));
    rec->toolBarFontCount = count;
    for (int i = 0; i < count; ++i) {
        // One byte longer than a slot: a name that fills its slot completely has no terminator of
        // its own.
        char face[sizeof buffer->faces[0] + 1];
        memcpy(face, buffer->faces[i], sizeof buffer->faces[0]);
        face[sizeof buffer->faces[0]] = '\0';
        SendDlgItemMessageA(dialog, IDC_FONT_FACE, CB_ADDSTRING, 0, LPARAM(face));
    }
    OurFree(buffer);
}

// CB_GETLBTEXT takes no buffer size and copies the whole entry, so the length is asked for first.
// The length excludes the terminator: with a capacity of 31, an entry of 30 characters is read
// directly and one of 31 takes the detour through the string. Without a selection the result is
// empty.
void SelectedComboText(HWND dialog, int id, char* text, int capacity) {
    text[0] = '\0';
    LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (sel == CB_ERR) return;
    LRESULT len = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, WPARAM(sel), 0);
    if (len == CB_ERR || len >= capacity) {
        // Too long for the caller's field: read it whole, then cut.
        if (len == CB_ERR) return;
        std::string whole(size_t(len) + 1, '\0');
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(sel), LPARAM(whole.data()));
        CopyTextBounded(text, whole.c_str(), size_t(capacity - 1));
        return;
    }
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(sel), LPARAM(text));
}

// Starts from the edited style, or else from the font whose number is in the parameter's value.
// dlgFontFace and dlgPointSize are filled on opening and the size follows each pick from the list,
// so both can differ from their earlier values even after Cancel; only a result of 1 marks them as
// the user's choice.
INT_PTR Font(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        if (!rec) return TRUE;
        FillFaces(rec, dialog);
        const DialogInitParam* param = DialogParam(dialog);
        const StyleEntry* style = EditedStyleOf(rec);
        const FontEntry* font = TextFontAt(rec, param ? param->value : 0);
        const char* face = style ? style->typeface : font ? font->typeFace : "";
        rec->dlgFontFace[0] = '\0';
        // A style may name no typeface. Then no entry is selected and dlgFontFace stays empty,
        // instead of the first face in the list being taken for the style's own.
        if (!style || face[0]) {
            LRESULT at = SendDlgItemMessageA(dialog, IDC_FONT_FACE, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(face));
            SendDlgItemMessageA(dialog, IDC_FONT_FACE, CB_SETCURSEL, at == CB_ERR ? 0 : WPARAM(at), 0);
            CopyTextBounded(rec->dlgFontFace, face, FONT_FACE_LEN);
        }
        rec->dlgPointSize = style ? style->pointSize : font ? font->pointSize : 0;
        SetPointSizes(rec, dialog, rec->dlgFontFace, rec->dlgPointSize);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return IsCommand(wParam, IDCANCEL) ? EndDialog(dialog, 0) : FALSE;
    const int id = LOWORD(wParam);
    if (id == IDC_FONT_FACE && HIWORD(wParam) == CBN_SELCHANGE) {
        char face[FONT_FACE_LEN + 1];
        // The choice is read from the list because CBN_SELCHANGE arrives before the combo's edit
        // field shows the new text.
        SelectedComboText(dialog, IDC_FONT_FACE, face, sizeof face);
        SetPointSizes(rec, dialog, face, rec->dlgPointSize);
        return TRUE;
    }
    if (id == IDC_FONT_SIZE && HIWORD(wParam) == CBN_SELCHANGE) {
        char size[POINT_TEXT_MAX + 1];
        SelectedComboText(dialog, IDC_FONT_SIZE, size, sizeof size);
        int points = 0;
        // An entry that is not a whole number of at least 1 leaves the last size in place.
        if (ParseWholeNumber(size, &points) && points >= 1) rec->dlgPointSize = points;
        return TRUE;
    }
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK) return FALSE;
    char size[POINT_TEXT_MAX + 1];
    // OK goes by the text in the field and not by the list selection, so the size is parsed again
    // here, whatever the selection handler stored.
    ReadItemText(dialog, IDC_FONT_SIZE, size, sizeof size);
    int points = 0;
    // A size that is no whole number would become 0 points.
    if (!ParseWholeNumber(size, &points) || points < 1) {
        DialogBeep(dialog);
        FocusItem(dialog, IDC_FONT_SIZE);
        return TRUE;
    }
    char face[FONT_FACE_LEN + 1];
    ReadItemText(dialog, IDC_FONT_FACE, face, sizeof face);
    CopyTextBounded(rec->dlgFontFace, face, FONT_FACE_LEN);
    rec->dlgPointSize = points;
    return EndDialog(dialog, 1);
}

// ---- Paragraph box

INT_PTR ParaBox(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        if (!rec) return TRUE;
        uint32_t flags;
        int shading;
        // Turns false at the first selected line whose box bits or shading differ from those of
        // the current line. A single difference puts all six boxes in the third state, not just
        // the one that differs.
        bool uniform = true;
        if (const StyleEntry* style = EditedStyleOf(rec)) {
            flags = style->paraFlags;
            shading = style->shading;
        } else {
            const ParaFormat p = LineParaFormat(rec, rec->curLine);
            flags = p.flags;
            shading = p.shading;
            if (Block(rec)) {
                for (int line = rec->hilightBegLine + 1; line <= rec->hilightEndLine && uniform; ++line) {
                    // Lines that fail this test are skipped, so their borders have no say in
                    // whether the selection is uniform.
                    if (!IsLineInCellSelection(rec, line)) continue;
                    const ParaFormat q = LineParaFormat(rec, line);
                    uniform = (q.flags & PFLAG_BOX_MASK) == (flags & PFLAG_BOX_MASK) && q.shading == shading;
                }
            }
        }
        for (int i = 0; i < 6; ++i)
            CheckDlgButton(dialog, kBoxIds[i],
                           !uniform                ? BST_INDETERMINATE
                           : (flags & kBoxBits[i]) ? BST_CHECKED
                                                   : BST_UNCHECKED);
        // Shading is held in hundredths of the number shown: 1500 appears as 15. With mixed values
        // the field stays empty.
        if (uniform) SetItemInt(dialog, IDC_BOX_SHADING, shading / 100);
        // Kept for the click handler below, which offers the third state only when this is 0.
        rec->dlgValue1 = uniform ? 1 : 0;
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    const int id = LOWORD(wParam);
    for (int i = 0; i < 6; ++i) {
        if (id != kBoxIds[i]) continue;
        // Mixed values keep the third state reachable; uniform ones work as two-state boxes.
        UINT state = IsDlgButtonChecked(dialog, id);
        // Mixed values cycle from indeterminate to checked to unchecked and back to indeterminate;
        // uniform ones alternate between checked and unchecked.
        UINT next = state == BST_INDETERMINATE ? BST_CHECKED
                    : state == BST_CHECKED     ? BST_UNCHECKED
                    : (rec && rec->dlgValue1)  ? BST_CHECKED
                                               : BST_INDETERMINATE;
        CheckDlgButton(dialog, id, next);
        return TRUE;
    }
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK || !rec) return FALSE;
    // Two masks are needed to express three states. A checked box goes into set, an unchecked one
    // into clear, and an indeterminate one into neither, which tells the opener to leave that
    // border as each paragraph has it.
    uint32_t set = 0, clear = 0;
    for (int i = 0; i < 6; ++i) {
        UINT state = IsDlgButtonChecked(dialog, kBoxIds[i]);
        if (state == BST_CHECKED) set |= kBoxBits[i];
        if (state == BST_UNCHECKED) clear |= kBoxBits[i];
    }
    rec->boxFlagsSet = int(set);
    rec->boxFlagsClear = int(clear);
    // Handed over as text, so that an empty field remains distinct from a typed 0.
    ReadItemText(dialog, IDC_BOX_SHADING, gScratchText, sizeof gScratchText);
    return EndDialog(dialog, 1);
}

// ---- Paragraph spacing

// Whether the block's lines all belong to the paragraph of its first line.
bool BlockInOneParagraph(InstanceRecord* rec) {
    // The last line is left out on purpose: it may end the paragraph without the block reaching
    // into another one.
    for (int line = rec->hilightBegLine; line < rec->hilightEndLine; ++line)
        if (LineEndsParagraph(rec, line)) return false;
    return true;
}

// The record holds spacing in twips, the fields show points, 20 twips each: 240 appears as 12. The
// sign of the line spacing marks an exact height, so -280 appears as 14 with the box ticked. The
// typed numbers go back in the unit shown, not multiplied by 20, so the opener must not take them
// for twips.
INT_PTR ParaSpace(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        if (!rec) return TRUE;
        int before, after, between;
        if (const StyleEntry* style = EditedStyleOf(rec)) {
            before = style->spaceBefore;
            after = style->spaceAfter;
            between = style->spaceBetween;
        } else {
            if (Block(rec) && !BlockInOneParagraph(rec)) return TRUE;  // the fields stay empty
            const ParaFormat p = LineParaFormat(rec, rec->curLine);
            before = p.spaceBefore;
            after = p.spaceAfter;
            between = p.spaceBetween;
        }
        SetItemInt(dialog, IDC_SPACE_BEFORE, before / 20);
        SetItemInt(dialog, IDC_SPACE_AFTER, after / 20);
        SetItemInt(dialog, IDC_SPACE_BETWEEN, std::abs(between) / 20);
        Check(dialog, IDC_SPACE_EXACTLY, between < 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!IsCommand(wParam, IDOK) || !rec) return FALSE;
    int before = 0, after = 0, between = 0;
    // Stops at the first field that is not a whole number, so the user gets one message at a time.
    // Fields left empty for a mixed block are refused too. Nothing is stored until all three have
    // been read.
    if (!GetDlgUnsigned(dialog, IDC_SPACE_BEFORE, &before) || !GetDlgUnsigned(dialog, IDC_SPACE_AFTER, &after) ||
        !GetDlgUnsigned(dialog, IDC_SPACE_BETWEEN, &between))
        return TRUE;
    rec->dlgValue1 = before;
    rec->dlgValue2 = after;
    rec->dlgValue3 = Checked(dialog, IDC_SPACE_EXACTLY) ? -between : between;
    return EndDialog(dialog, 1);
}

// ---- Style sheet

int CountStyles(InstanceRecord* rec, int kind) {
    int n = 0;
    for (int i = 0; i < rec->styleCount; ++i)
        if (const StyleEntry* s = StyleAt(rec, i); s && s->inUse && s->type == kind) ++n;
    return n;
}

// The name field and the list exclude each other: a new style is typed, an existing one is picked.
void EnableStyleName(HWND dialog, bool naming) {
    EnableItems(dialog, {IDC_STYLE_NAME, IDC_STYLE_NAME_LABEL}, naming);
    EnableItems(dialog, {IDC_STYLE_LIST, IDC_STYLE_LIST_LABEL}, !naming);
}

// Returns the value stored with the selected entry, not its row, or -1 when nothing is selected.
int SelectedItemData(HWND dialog, int listId) {
    LRESULT sel = SendDlgItemMessageA(dialog, listId, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return -1;
    return int(SendDlgItemMessageA(dialog, listId, LB_GETITEMDATA, WPARAM(sel), 0));
}

// Ends with 1 after leaving the style's name in gScratchText, whether it is new in dlgValue1 and
// its kind in dlgValue2. The style itself is neither created nor changed here; that is left to the
// opener, which should take the name from the shared buffer before something else writes to it.
INT_PTR EditStyleDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        CheckRadioButton(dialog, IDC_STYLE_CHARACTER, IDC_STYLE_PARAGRAPH, IDC_STYLE_PARAGRAPH);
        if (rec) FillStyleList(rec, dialog, STYLE_PARA, 0);
        SendDlgItemMessageA(dialog, IDC_STYLE_NAME, EM_LIMITTEXT, STYLE_NAME_TYPED_MAX, 0);
        EnableStyleName(dialog, false);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return IsCommand(wParam, IDCANCEL) ? EndDialog(dialog, 0) : FALSE;
    const int id = LOWORD(wParam);
    switch (id) {
        case IDC_STYLE_PARAGRAPH:
            FillStyleList(rec, dialog, STYLE_PARA, 0);
            EnableStyleName(dialog, false);
            return TRUE;
        case IDC_STYLE_CHARACTER:
            FillStyleList(rec, dialog, STYLE_CHAR, 0);
            // Counted in the style table and not in the list box, so a list that could not be
            // filled completely doesn't force a new style.
            if (CountStyles(rec, STYLE_CHAR) <= 1) {
                // Only the default font style: a new character style must be created.
                Check(dialog, IDC_STYLE_NEW);
                EnableStyleName(dialog, true);
            }
            return TRUE;
        case IDC_STYLE_NEW:
            EnableStyleName(dialog, Checked(dialog, IDC_STYLE_NEW));
            return TRUE;
        case IDCANCEL:
            return EndDialog(dialog, 0);
        case IDC_STYLE_LIST:
            if (HIWORD(wParam) != LBN_DBLCLK) return FALSE;
            // A double click leaves the switch the same way as OK and is handled by the code after
            // it.
            break;
        case IDOK:
            break;
        default:
            return FALSE;
    }
    const bool creating = Checked(dialog, IDC_STYLE_NEW);
    const int kind = Checked(dialog, IDC_STYLE_PARAGRAPH) ? STYLE_PARA : STYLE_CHAR;
    if (creating) {
        char name[STYLE_NAME_TYPED_MAX + 1];
        ReadItemText(dialog, IDC_STYLE_NAME, name, sizeof name);
        if (!name[0]) {
            ShowBox(dialog, MSG_STYLE_NAME_REQUIRED);
            FocusItem(dialog, IDC_STYLE_NAME);
            return TRUE;
        }
        // The search isn't given a kind, so a new name must differ from those of both paragraph
        // and character styles; the message then tells which kind holds it.
        const int existing = FindStyleByName(rec, name);
        if (existing >= 0) {
            const bool para = rec->styleTable[existing].type == STYLE_PARA;
            ShowBox(dialog, para ? MSG_NAME_USED_BY_PARA_STYLE : MSG_NAME_USED_BY_CHAR_STYLE);
            FocusItem(dialog, IDC_STYLE_NAME);
            return TRUE;
        }
        CopyTextBounded(gScratchText, name, SCRATCH_TEXT_LEN);
    } else {
        const StyleEntry* style = StyleAt(rec, SelectedItemData(dialog, IDC_STYLE_LIST));
        // A null style passes on an empty name, and the dialog still ends with 1, so the opener
        // has to expect one.
        CopyTextBounded(gScratchText, style ? style->name : "", SCRATCH_TEXT_LEN);
    }
    rec->dlgValue1 = creating ? 1 : 0;
    rec->dlgValue2 = kind;
    return EndDialog(dialog, 1);
}

// The dialog's result is itself the index in the style table. Since 0 is a valid index, Cancel and
// an empty selection both give -1.
INT_PTR SelectStyle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const DialogInitParam* param = DialogParam(dialog);
        if (rec && param) FillStyleList(rec, dialog, param->value, 1);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) return EndDialog(dialog, -1);
    if (id == IDOK || (id == IDC_STYLE_LIST && HIWORD(wParam) == LBN_DBLCLK))
        return EndDialog(dialog, SelectedItemData(dialog, IDC_STYLE_LIST));
    return FALSE;
}

// ---- Tab stops

int DialogTabId(InstanceRecord* rec) {
    // The same source as in the other dialogs: the edited style first, then the line at the
    // cursor.
    if (const StyleEntry* style = EditedStyleOf(rec)) return style->tabId;
    return LineParaFormat(rec, rec->curLine).tabId;
}

// The stops of a set as the shown unit with 2 decimals, in the set's order
// (ascending): an entry's place in the list is its stop number.
void ListTabStops(InstanceRecord* rec, HWND dialog, int tabId, UINT addMessage) {
    const TabSet* set = TabSetOf(rec, tabId);
    // Keeps the loop within the position array even if the stored count is out of range.
    const int count = std::clamp(set->count, 0, MAX_TAB_STOPS);
    for (int i = 0; i < count; ++i) {
        char text[DECIMAL_TEXT_MAX];
        // Positions are in twips, 1440 to the inch: 720 is shown as half an inch, or as 1.27 with
        // metric units.
        DecimalToStr(rec, InchesToShown(rec, set->pos[i] / 1440.0), 2, text);
        // The set dialog has a combo box and the clear dialog a list box under the same control
        // number, so the caller supplies the matching add message.
        SendDlgItemMessageA(dialog, IDC_TAB_POSITIONS, addMessage, 0, LPARAM(text));
    }
}

// dlgValue1 has two roles here. While the dialog runs it holds the tab set's number, which the
// selection handler needs; OK replaces it with the new position in twips and puts the type in
// dlgValue2 and the leader in dlgValue3. It must therefore be overwritten only once the input is
// accepted.
INT_PTR SetTab(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        if (!rec) return TRUE;
        if (MetricUnits(rec)) SetDlgItemTextA(dialog, IDC_UNIT_LABEL, "Tab Positions (cm)");
        const int tabId = DialogTabId(rec);
        ListTabStops(rec, dialog, tabId, CB_ADDSTRING);
        SendDlgItemMessageA(dialog, IDC_TAB_POSITIONS, CB_SETCURSEL, 0, 0);
        ShowTabTypeInDlg(rec, dialog, tabId, 0);
        rec->dlgValue1 = tabId;
        FocusItem(dialog, IDC_TAB_POSITIONS);
        // FALSE tells Windows that the focus has been set already; TRUE would move it to the
        // default control.
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return IsCommand(wParam, IDCANCEL) ? EndDialog(dialog, 0) : FALSE;
    const int id = LOWORD(wParam);
    if (id == IDC_TAB_POSITIONS && HIWORD(wParam) == CBN_SELCHANGE) {
        int stop = int(SendDlgItemMessageA(dialog, IDC_TAB_POSITIONS, CB_GETCURSEL, 0, 0));
        // With no selection the stop is -1, which ShowTabTypeInDlg answers with the left and
        // no-leader buttons.
        ShowTabTypeInDlg(rec, dialog, rec->dlgValue1, stop);
        return TRUE;
    }
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK) return FALSE;
    char text[SCRATCH_TEXT_LEN + 1];
    ReadItemText(dialog, IDC_TAB_POSITIONS, text, sizeof text);
    // An empty field becomes 0 and is turned down by the lower limit below. With metric units 2.54
    // is first converted to 1 inch, then to 1440 twips.
    const double twips = text[0] ? ShownToInches(rec, StrToDecimal(rec, text)) * 1440.0 : 0.0;
    // Not finite, or outside what a stop position can hold.
    if (!std::isfinite(twips) || twips < 1.0 || twips > double(INT_MAX)) {
        DialogBeep(dialog);
        FocusItem(dialog, IDC_TAB_POSITIONS);
        return TRUE;
    }
    const int type = FirstChecked(dialog, {IDC_TAB_RIGHT, IDC_TAB_CENTER, IDC_TAB_DECIMAL});
    const int leader = FirstChecked(dialog, {IDC_LEADER_DOTS, IDC_LEADER_HYPHENS, IDC_LEADER_UNDERLINE});
    // The type is the button's distance from the left button: Center, 920 - 918, gives 2.
    // FirstChecked returns 0 when none of the three is on, which means left. The button numbers
    // and the TAB_ values must keep the same order.
    rec->dlgValue2 = type ? type - IDC_TAB_LEFT : TAB_LEFT;
    // The leader codes are 1, 2 and 4, with no 3; ShowTabTypeInDlg decodes the same values and has
    // to change along with this line.
    rec->dlgValue3 = leader == IDC_LEADER_DOTS ? 1 : leader == IDC_LEADER_HYPHENS ? 2 : leader ? 4 : 0;
    // Drops the fraction: 0.33 inch is 475.2 twips and becomes 475. The limits above make the cast
    // valid, as a double beyond the range of int has no defined result.
    rec->dlgValue1 = int(twips);
    return EndDialog(dialog, 1);
}

// The result is the row of the chosen entry, which is used as the stop number, so the list box
// must keep the order in which the stops were added. -1 stands for Cancel and for no selection,
// because 0 is the first stop.
INT_PTR ClearTab(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const DialogInitParam* param = DialogParam(dialog);
        if (rec && param) ListTabStops(rec, dialog, param->value, LB_ADDSTRING);
        SendDlgItemMessageA(dialog, IDC_TAB_POSITIONS, LB_SETCURSEL, 0, 0);
        FocusItem(dialog, IDC_TAB_POSITIONS);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) return EndDialog(dialog, -1);
    if (id == IDOK || (id == IDC_TAB_POSITIONS && HIWORD(wParam) == LBN_DBLCLK)) {
        LRESULT sel = SendDlgItemMessageA(dialog, IDC_TAB_POSITIONS, LB_GETCURSEL, 0, 0);
        return EndDialog(dialog, sel == LB_ERR ? -1 : INT_PTR(sel));
    }
    return FALSE;
}

// Every procedure: behind the firewall, and its state let go when the dialog goes.
template <INT_PTR (*Body)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR Guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Done before the body sees the message, so DialogParam is already null for a body that
    // handles WM_DESTROY.
    if (message == WM_DESTROY) EndDialogState(dialog);
    return DialogFirewall([&] { return Body(dialog, message, wParam, lParam); });
}

}  // namespace

int FillStyleList(InstanceRecord* rec, HWND dialog, int kind, int selectCurrent) {
    // The list is emptied first because the edit dialog refills it each time the user switches
    // between paragraph and character styles.
    SendDlgItemMessageA(dialog, IDC_STYLE_LIST, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < rec->styleCount; ++i) {
        const StyleEntry* s = StyleAt(rec, i);
        if (!s || !s->inUse || s->type != kind) continue;
        // The style's table index goes along as item data, since rows and indexes drift apart once
        // entries of the other kind are skipped. A failed add has already shown its message; going
        // on could show one for every remaining style.
        if (!AddListBoxItem(dialog, IDC_STYLE_LIST, s->name, LPARAM(i))) break;
    }
    if (!selectCurrent) {
        SendDlgItemMessageA(dialog, IDC_STYLE_LIST, LB_SETCURSEL, 0, 0);
        return 1;
    }
    int current;
    if (kind == STYLE_CHAR) {
        const FontEntry* f = TextFontAt(rec, GetEffectiveFormatId(rec));
        // -1 matches no entry, as the stored indexes start at 0; the list then stays without a
        // selection.
        current = f ? f->charStyleId : -1;
    } else {
        current = LineParaFormat(rec, rec->curLine).styleId;
    }
    const LRESULT count = SendDlgItemMessageA(dialog, IDC_STYLE_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Compared by item data and not by position, so the search also works if the list box
        // sorts its entries.
        if (SendDlgItemMessageA(dialog, IDC_STYLE_LIST, LB_GETITEMDATA, WPARAM(i), 0) == current) {
            SendDlgItemMessageA(dialog, IDC_STYLE_LIST, LB_SETCURSEL, WPARAM(i), 0);
            break;
        }
    }
    return 1;
}

int ShowTabTypeInDlg(InstanceRecord* rec, HWND dialog, int tabId, int stop) {
    const TabSet* set = TabSetOf(rec, tabId);
    int typeButton = IDC_TAB_LEFT, leaderButton = IDC_LEADER_NONE;
    // A stop outside the set, such as -1 or any stop of an empty set, keeps the defaults: left and
    // no leader.
    if (stop >= 0 && stop < std::min(set->count, MAX_TAB_STOPS)) {
        const int type = set->type[stop];
        // Adding the type to the left button's number reverses the subtraction in SetTab; a value
        // outside the known types stays on left.
        if (type >= TAB_LEFT && type <= TAB_DECIMAL) typeButton = IDC_TAB_LEFT + type;
        const int leader = set->leader[stop];
        leaderButton = leader == 1   ? IDC_LEADER_DOTS
                       : leader == 2 ? IDC_LEADER_HYPHENS
                       : leader == 4 ? IDC_LEADER_UNDERLINE
                                     : IDC_LEADER_NONE;
    }
    CheckRadioButton(dialog, IDC_TAB_LEFT, IDC_TAB_DECIMAL, typeButton);
    // CheckRadioButton needs the lowest and highest numbers of the group. No-leader has the
    // highest (926) and so closes the range although it is the default.
    CheckRadioButton(dialog, IDC_LEADER_DOTS, IDC_LEADER_NONE, leaderButton);
    return 1;
}

// The bodies are reachable only through Guarded. A new dialog should be exported the same way, or
// its window property would stay behind and an exception could escape into the window system.
INT_PTR CALLBACK CharSpaceParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<CharSpace>(d, m, w, l); }
INT_PTR CALLBACK FontParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Font>(d, m, w, l); }
INT_PTR CALLBACK ParaBoxParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<ParaBox>(d, m, w, l); }
INT_PTR CALLBACK ParaSpaceParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<ParaSpace>(d, m, w, l); }
INT_PTR CALLBACK EditStyleParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<EditStyleDialog>(d, m, w, l); }
INT_PTR CALLBACK SelectStyleParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<SelectStyle>(d, m, w, l); }
INT_PTR CALLBACK SetTabParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<SetTab>(d, m, w, l); }
INT_PTR CALLBACK ClearTabParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<ClearTab>(d, m, w, l); }
