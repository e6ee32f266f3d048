// The object, picture, bookmark, footnote and zoom dialogs, and those of the
// frames and drawing objects.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "edit/edit.h"
#include "format/font_table.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "ui/dialog_common.h"
#include "ui/param_dialogs.h"
#include "ui/ui.h"

namespace {

// Holds the dialog procedures for pasting, inserting objects, zooming, footnotes, pictures,
// bookmarks, and frames and drawing objects. Each body fills its controls on WM_INITDIALOG, after
// BeginDialog has tied the record to the dialog, and checks the input on WM_COMMAND. Results
// travel back through the EndDialog code, the shared scratch texts and the record's dlg fields, so
// the caller has to read them before another dialog reuses them. EditPicture is the exception and
// writes straight into the font table. The entry points at the end run the bodies through Guarded.
constexpr int PASTE_FLAG_COUNT = 6;
constexpr int PASTE_LINK_OFFSET = 6;
constexpr int ZOOM_MIN = 25;
constexpr int ZOOM_MAX = 200;
constexpr int FOOTNOTE_MARK_MAX = 9;
constexpr int FOOTNOTE_TEXT_MAX = 288;
constexpr int BOOKMARK_TEXT_MAX = 299;
constexpr int REG_KEY_NAME_MAX = 255;
constexpr int OBJECT_NAME_MAX = 98;
constexpr LONG REG_VALUE_READ_MAX = 32768;  // bytes of a class name read before it is cut
const char kServerKey[] = "\\protocol\\StdFileEditing\\server";
const char kObjectSuffix[] = " Object";

// The notification code in the high word is ignored, so this suits buttons and not controls whose
// notifications differ in meaning.
bool IsCommand(WPARAM wParam, int id) { return LOWORD(wParam) == id; }

// ---- Paste special

bool ClipboardHasLink(InstanceRecord* rec) {
    return rec && rec->cfObjectLink && IsClipboardFormatAvailable(rec->cfObjectLink);
}

// The dialog's parameter value carries the address of PASTE_FLAG_COUNT bytes, one per kind in the
// order of kKinds. The caller's array must live as long as the dialog is being filled.
const unsigned char* PasteFlags(HWND dialog) {
    const DialogInitParam* param = DialogParam(dialog);
    return param ? reinterpret_cast<const unsigned char*>(intptr_t(param->value)) : nullptr;
}

// Ends with the position in the list, not with the kind: if flags 0, 2 and 4 are set, "Bitmap" is
// added third. The caller has to map the position back with the same flags. Linking adds 6, so a
// linked first entry gives 6, and -1 stands for cancel or no selection.
INT_PTR PasteSpecial(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    static const char* const kKinds[PASTE_FLAG_COUNT] = {
        nullptr, "Formatted Text (RTF)", "Unformatted Text", "Picture", "Bitmap", "Device Independent Bitmap"};
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        // The source is shown before the loop below appends the suffix to the same scratch text.
        SetDlgItemTextA(dialog, IDC_PASTE_SOURCE, gScratchText);
        SetDlgItemTextA(dialog, IDC_PASTE_ITEM, gScratchText2);
        const unsigned char* flags = PasteFlags(dialog);
        for (int i = 0; flags && i < PASTE_FLAG_COUNT; ++i) {
            if (!flags[i]) continue;
            if (i == 0) {
                // The object entry is the source's name: cut so that the suffix fits.
                size_t room = SCRATCH_TEXT_LEN - (sizeof kObjectSuffix - 1);
                // The suffix has 7 characters, so the name is cut to SCRATCH_TEXT_LEN minus 7 and
                // the sum never exceeds SCRATCH_TEXT_LEN.
                gScratchText[std::min(strlen(gScratchText), room)] = '\0';
                strcat(gScratchText, kObjectSuffix);
                SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_ADDSTRING, 0, LPARAM(gScratchText));
            } else {
                SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_ADDSTRING, 0, LPARAM(kKinds[i]));
            }
        }
        SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_SETCURSEL, 0, 0);
        // Linking needs the object entry, which is preselected when offered, as well as a link on
        // the clipboard.
        EnableItems(dialog, {IDC_PASTE_LINK}, flags && flags[0] && ClipboardHasLink(rec));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    const int id = LOWORD(wParam);
    const int selected = int(SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_GETCURSEL, 0, 0));
    if (id == IDC_PASTE_FORMATS && HIWORD(wParam) == LBN_SELCHANGE) {
        bool link = false;
        // Position 0 is the object entry only if that kind was offered, so its text is compared
        // with gScratchText, which still holds the name with its suffix. That text must stay
        // untouched while the dialog is open.
        if (selected == 0 && ClipboardHasLink(rec)) {
            LRESULT len = SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_GETTEXTLEN, 0, 0);
            // The length is asked first because LB_GETTEXT takes no buffer size.
            if (len != LB_ERR && len <= SCRATCH_TEXT_LEN) {
                SendDlgItemMessageA(dialog, IDC_PASTE_FORMATS, LB_GETTEXT, 0, LPARAM(gScratchText2));
                link = strcmp(gScratchText2, gScratchText) == 0;
            }
        }
        EnableItems(dialog, {IDC_PASTE_LINK}, link);
        return TRUE;
    }
    // LB_GETCURSEL gives a negative value when nothing is selected, which becomes the same -1 as
    // cancel.
    if (id == IDC_PASTE || (id == IDC_PASTE_FORMATS && HIWORD(wParam) == LBN_DBLCLK))
        return EndDialog(dialog, selected < 0 ? -1 : selected);
    if (id == IDC_PASTE_LINK) return EndDialog(dialog, selected < 0 ? -1 : selected + PASTE_LINK_OFFSET);
    if (id == IDCANCEL) return EndDialog(dialog, -1);
    return FALSE;
}

// ---- Insert object

// Whether the class key names an embedding server and has a readable name
// (cut to the capacity, which is how long a listed name may be).
bool ObjectClassName(HKEY root, const char* key, char* name, LONG capacity) {
    // The size of kServerKey includes its zero, so the longest accepted key and the suffix fit
    // exactly.
    char serverKey[REG_KEY_NAME_MAX + sizeof kServerKey];
    if (strlen(key) > REG_KEY_NAME_MAX) return false;  // a key that does not fit is skipped
    strcpy(serverKey, key);
    strcat(serverKey, kServerKey);
    LONG size = 0;
    // The reported size counts the closing zero, so 1 or less means an empty value. Such a class
    // names no server and is left out.
    if (RegQueryValueA(root, serverKey, nullptr, &size) != ERROR_SUCCESS || size <= 1) return false;
    size = 0;
    if (RegQueryValueA(root, key, nullptr, &size) != ERROR_SUCCESS || size <= 1 || size > REG_VALUE_READ_MAX)
        return false;
    // The extra zeroed byte keeps the text terminated even if the stored value has no zero of its
    // own.
    std::string value(size_t(size) + 1, '\0');
    if (RegQueryValueA(root, key, value.data(), &size) != ERROR_SUCCESS) return false;
    CopyTextBounded(name, value.c_str(), size_t(capacity - 1));
    // TrimString works in place, so the caller gets the trimmed name, and a name of blanks alone
    // is rejected.
    return TrimString(name)[0] != '\0';
}

// Ends with the index of the chosen class among the subkeys of HKEY_CLASSES_ROOT, or -1. The
// caller has to enumerate the same root to turn the index back into a key.
INT_PTR InsertObject(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BeginDialog(dialog, lParam);
        char key[REG_KEY_NAME_MAX + 1];
        for (DWORD index = 0; RegEnumKeyA(HKEY_CLASSES_ROOT, index, key, sizeof key) == ERROR_SUCCESS; ++index) {
            char name[OBJECT_NAME_MAX + 1];
            // The registry index is stored with the entry because skipped classes make list
            // positions and indexes differ. The enumeration stops when the list takes no more
            // entries.
            if (ObjectClassName(HKEY_CLASSES_ROOT, key, name, sizeof name) &&
                !AddListBoxItem(dialog, IDC_OBJECT_TYPES, name, LPARAM(index)))
                break;
        }
        SendDlgItemMessageA(dialog, IDC_OBJECT_TYPES, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) return EndDialog(dialog, -1);
    if (id == IDOK || (id == IDC_OBJECT_TYPES && HIWORD(wParam) == LBN_DBLCLK)) {
        LRESULT sel = SendDlgItemMessageA(dialog, IDC_OBJECT_TYPES, LB_GETCURSEL, 0, 0);
        return EndDialog(dialog,
                         sel == LB_ERR ? -1 : SendDlgItemMessageA(dialog, IDC_OBJECT_TYPES, LB_GETITEMDATA, sel, 0));
    }
    return FALSE;
}

// ---- Drawing object kind, zoom

INT_PTR DrawObject(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BeginDialog(dialog, lParam);
        Check(dialog, IDC_DRAW_TEXT_BOX);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!IsCommand(wParam, IDOK)) return FALSE;
    // The results are 1 for a text box, 2 for a rectangle and 3 for the remaining choice, which
    // leaves 0 free for cancel.
    return EndDialog(dialog, Checked(dialog, IDC_DRAW_TEXT_BOX) ? 1 : Checked(dialog, IDC_DRAW_RECTANGLE) ? 2 : 3);
}

// Ends with the percentage itself, from 25 to 200, or with -1 on cancel.
INT_PTR Zoom(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (InstanceRecord* rec = BeginDialog(dialog, lParam)) SetItemInt(dialog, IDC_ZOOM_PERCENT, rec->zoomPercent);
        FocusItem(dialog, IDC_ZOOM_PERCENT);
        // FALSE tells Windows that the focus has been set here; with TRUE it would move it to the
        // default control.
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, -1);
    if (!IsCommand(wParam, IDOK)) return FALSE;
    int percent = 0;
    // Input that cannot be read as a number leaves the dialog open.
    if (!GetDlgUnsigned(dialog, IDC_ZOOM_PERCENT, &percent)) return TRUE;
    if (percent < ZOOM_MIN || percent > ZOOM_MAX) {
        DialogBeep(dialog);
        FocusItem(dialog, IDC_ZOOM_PERCENT);
        return TRUE;
    }
    return EndDialog(dialog, percent);
}

// ---- Footnote

bool HasBreakChar(const InstanceRecord* rec, const char* text) {
    // The list's closing zero ends the loop and is never searched for; strchr would find it in any
    // text.
    for (const char* p = rec->breakChars; *p; ++p)
        if (strchr(text, *p)) return true;
    return false;
}

// Ends with 1 once the mark is in gScratchText, the note in gScratchText2 and the mark's style in
// dlgValue1. None of them is written before both entries have passed their checks.
INT_PTR Footnote(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        Check(dialog, IDC_FOOTNOTE_SUPERSCRIPT);
        // What the edits hold is what is read: nothing typed is lost.
        SendDlgItemMessageA(dialog, IDC_FOOTNOTE_MARK, EM_LIMITTEXT, FOOTNOTE_MARK_MAX, 0);
        // The limits leave out the zero, and the arrays used on OK are one byte longer for it.
        SendDlgItemMessageA(dialog, IDC_FOOTNOTE_TEXT, EM_LIMITTEXT, FOOTNOTE_TEXT_MAX, 0);
        SetDlgGuiFont(rec, dialog, IDC_FOOTNOTE_MARK);
        SetDlgGuiFont(rec, dialog, IDC_FOOTNOTE_TEXT);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!IsCommand(wParam, IDOK) || !rec) return FALSE;
    char mark[FOOTNOTE_MARK_MAX + 1] = {};
    GetDlgItemTextA(dialog, IDC_FOOTNOTE_MARK, mark, sizeof mark);
    // An empty mark, like an empty note further down, keeps the dialog open without a message.
    if (!mark[0]) return TRUE;
    // The mark may hold neither a space nor a break character. The note may hold spaces but is
    // tested for break characters as well.
    if (strchr(mark, ' ') || HasBreakChar(rec, mark)) {
        MessageBoxA(dialog, MessageText(MSG_BAD_FOOTNOTE_MARKER), nullptr, MB_OK);
        FocusItem(dialog, IDC_FOOTNOTE_MARK);
        return TRUE;
    }
    char text[FOOTNOTE_TEXT_MAX + 1] = {};
    GetDlgItemTextA(dialog, IDC_FOOTNOTE_TEXT, text, sizeof text);
    if (!text[0]) return TRUE;
    if (HasBreakChar(rec, text)) {
        MessageBoxA(dialog, MessageText(MSG_BAD_FOOTNOTE_MARKER), nullptr, MB_OK);
        FocusItem(dialog, IDC_FOOTNOTE_TEXT);
        return TRUE;
    }
    CopyTextBounded(gScratchText, mark, SCRATCH_TEXT_LEN);
    CopyTextBounded(gScratchText2, text, SCRATCH_TEXT_LEN);
    // The style word is stored directly, so 0 means a mark on the normal line.
    rec->dlgValue1 = Checked(dialog, IDC_FOOTNOTE_SUPERSCRIPT) ? int(CSTYLE_SUPERSCRIPT) : 0;
    return EndDialog(dialog, 1);
}

// ---- Picture

FontEntry* CaretPicture(InstanceRecord* rec) {
    if (!rec || !rec->fontTable) return nullptr;
    // The entry is looked up from the caret each time, at the start and again on OK, so no pointer
    // into the font table is held while the dialog is open.
    int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
    if (id < 0 || id >= rec->totalFonts) return nullptr;
    FontEntry* f = &rec->fontTable[id];
    return f->inUse && (f->style & CSTYLE_PICTURE) ? f : nullptr;
}

// Writes the number with two decimals.
void SetItemPlainInches(HWND dialog, int itemId, double inches) {
    char text[DECIMAL_TEXT_MAX];
    DecimalToStr(DialogRecord(dialog), inches, 2, text);
    SetDlgItemTextA(dialog, itemId, text);
}

// Changes the picture's entry in place and ends with 1, or with 0 if cancelled or if the caret is
// no longer on a picture.
INT_PTR EditPicture(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const FontEntry* pict = CaretPicture(rec);
        if (!pict) return TRUE;
        // Always inches, also in metric units.
        SetItemPlainInches(dialog, IDC_PICT_WIDTH, pict->pictWidth / 72.0);
        SetItemPlainInches(dialog, IDC_PICT_HEIGHT, pict->pictHeight / 72.0);
        // The stored alignment is 2 for top, 1 for middle and anything else for bottom. The line
        // that reads the buttons on OK uses the same numbers, with 0 for bottom.
        Check(dialog, pict->vertAlign == 2 ? IDC_PICT_TOP : pict->vertAlign == 1 ? IDC_PICT_MIDDLE : IDC_PICT_BOTTOM);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!IsCommand(wParam, IDOK)) return FALSE;
    FontEntry* pict = CaretPicture(DialogRecord(dialog));
    if (!pict) return EndDialog(dialog, 0);
    // Both sizes must lie between 0.1 and 15 inches before either is stored, so a bad height
    // cannot leave a new width behind.
    if (!CheckDlgRange(dialog, 'F', IDC_PICT_WIDTH, 0.1, 15) || !CheckDlgRange(dialog, 'F', IDC_PICT_HEIGHT, 0.1, 15))
        return TRUE;
    double width = 0, height = 0;
    ReadItemDecimal(dialog, IDC_PICT_WIDTH, &width);
    ReadItemDecimal(dialog, IDC_PICT_HEIGHT, &height);
    // There are 72 units to the inch and the fraction is cut: 2.5 gives 180, and 1.39 gives
    // 100.08, stored as 100.
    pict->pictWidth = int(width * 72);
    pict->pictHeight = int(height * 72);
    pict->vertAlign = Checked(dialog, IDC_PICT_MIDDLE) ? 1 : Checked(dialog, IDC_PICT_BOTTOM) ? 0 : 2;
    return EndDialog(dialog, 1);
}

// ---- Bookmark

int BookmarkCount(InstanceRecord* rec) { return rec && rec->hWnd ? VyrGetBookmark(rec->hWnd, -1, nullptr) : 0; }

// With 1 as the last argument the check asks for an existing bookmark; the calls with 0 ask
// whether the name can be used at all.
bool BookmarkExists(InstanceRecord* rec, const char* name) { return CheckBookmarkName(rec, name, 1) != 0; }

// The array passed in must hold BOOKMARK_TEXT_MAX + 1 bytes. It is emptied first, so a failed read
// leaves an empty name.
void ComboText(HWND dialog, char* text) {
    text[0] = '\0';
    GetDlgItemTextA(dialog, IDC_BOOKMARK_NAME, text, BOOKMARK_TEXT_MAX + 1);
}

// Inserting needs an acceptable name, while deleting and going to a bookmark need one that exists.
void UpdateBookmarkButtons(HWND dialog, InstanceRecord* rec, const char* text) {
    EnableItems(dialog, {IDC_BOOKMARK_INSERT}, CheckBookmarkName(rec, text, 0) != 0);
    EnableItems(dialog, {IDC_BOOKMARK_DELETE, IDC_BOOKMARK_GOTO}, BookmarkExists(rec, text));
}

// Ends with 1, the trimmed name in gScratchText and the id of the requested button in dlgValue1;
// the action itself is left to the caller.
INT_PTR Bookmark(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const int count = BookmarkCount(rec);
        for (int i = 0; i < count; ++i) {
            char name[SCRATCH_TEXT_LEN + 1] = {};
            // Entries that give no name are skipped, and the line below terminates the text in any
            // case.
            if (VyrGetBookmark(rec->hWnd, i, name) <= 0) continue;
            name[SCRATCH_TEXT_LEN] = '\0';
            SendDlgItemMessageA(dialog, IDC_BOOKMARK_NAME, CB_ADDSTRING, 0, LPARAM(name));
        }
        SendDlgItemMessageA(dialog, IDC_BOOKMARK_NAME, CB_SETCURSEL, 0, 0);
        // Without bookmarks the buttons start disabled; typing a name then updates them through
        // the notifications of the combo box.
        if (count <= 0) EnableItems(dialog, {IDC_BOOKMARK_INSERT, IDC_BOOKMARK_DELETE, IDC_BOOKMARK_GOTO}, false);
        FocusItem(dialog, IDC_BOOKMARK_NAME);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    // Without a record there is nothing to check names against, so cancel is the only command that
    // still works.
    if (!rec) return IsCommand(wParam, IDCANCEL) ? EndDialog(dialog, 0) : FALSE;
    const int id = LOWORD(wParam);
    char text[BOOKMARK_TEXT_MAX + 1];
    int button = id;
    if (id == IDC_BOOKMARK_NAME) {
        ComboText(dialog, text);
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            // The edit field takes the selected entry only after the notification.
            LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
            LRESULT len = sel == CB_ERR ? CB_ERR : SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, WPARAM(sel), 0);
            // An entry too long for the array is not fetched, and the text read from the edit
            // field is used instead.
            if (len != CB_ERR && len <= BOOKMARK_TEXT_MAX)
                SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(sel), LPARAM(text));
        }
        UpdateBookmarkButtons(dialog, rec, text);
        // All notifications but a double click end here after updating the buttons. A double click
        // on a usable name goes on as if a button had been pressed: go to if the bookmark exists,
        // insert if not.
        if (HIWORD(wParam) != CBN_DBLCLK || !CheckBookmarkName(rec, TrimString(text), 0)) return TRUE;
        button = BookmarkExists(rec, text) ? IDC_BOOKMARK_GOTO : IDC_BOOKMARK_INSERT;
    } else if (id == IDCANCEL) {
        return EndDialog(dialog, 0);
    } else if (id == IDC_BOOKMARK_INSERT || id == IDC_BOOKMARK_DELETE || id == IDC_BOOKMARK_GOTO) {
        ComboText(dialog, text);
    } else {
        return FALSE;
    }
    TrimString(text);
    // An unusable name keeps the dialog open, and neither the scratch text nor dlgValue1 is
    // changed.
    if (!CheckBookmarkName(rec, text, 0)) return TRUE;
    CopyTextBounded(gScratchText, text, SCRATCH_TEXT_LEN);
    rec->dlgValue1 = button;
    return EndDialog(dialog, 1);
}

// ---- Frames and drawing objects

ParaFrame* DialogFrame(InstanceRecord* rec) {
    if (!rec || !rec->paraFrameTable) return nullptr;
    // The caller puts the frame's index into dlgValue1 before opening the dialog. Index 0 is not
    // accepted as a frame, nor is an entry that is not in use.
    int id = rec->dlgValue1;
    return id > 0 && id < rec->paraFrameCount && rec->paraFrameTable[id].inUse ? &rec->paraFrameTable[id] : nullptr;
}

// Leaves the base in dlgValue2: 0 for page, 1 for margin, 2 for paragraph. The frame's index in
// dlgValue1 survives, and the frame itself is not changed here.
INT_PTR ObjectPos(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const ParaFrame* frame = DialogFrame(BeginDialog(dialog, lParam));
        const uint32_t flags = frame ? frame->flags : 0;
        // The page flag wins over the margin flag. With neither, or without a valid frame,
        // paragraph is checked.
        Check(dialog, (flags & PFRAME_BASE_PAGE)     ? IDC_POS_PAGE
                      : (flags & PFRAME_BASE_MARGIN) ? IDC_POS_MARGIN
                                                     : IDC_POS_PARAGRAPH);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!IsCommand(wParam, IDOK) || !rec) return FALSE;
    rec->dlgValue2 = Checked(dialog, IDC_POS_PAGE) ? 0 : Checked(dialog, IDC_POS_MARGIN) ? 1 : 2;
    return EndDialog(dialog, 1);
}

// Reads the state from the check box, so the box has to be set before this is called.
void EnableLineItems(HWND dialog) {
    EnableItems(dialog, {IDC_OBJ_SOLID, IDC_OBJ_DOTTED, IDC_OBJ_LINE_COLOR, IDC_OBJ_LINE_WIDTH},
                Checked(dialog, IDC_OBJ_DRAW_LINE));
}

// Ends with 1 and the choices in the record: width in dlgValue1, line style in dlgValue2, fill in
// dlgValue3, order in dlgValue4 and the colours in dlgColor1 and dlgColor2. The frame is looked up
// at the start only, because OK overwrites its index in dlgValue1 with the width.
INT_PTR ObjectAttrib(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const ParaFrame* frame = DialogFrame(rec);
        if (!frame) return TRUE;
        SetItemInt(dialog, IDC_OBJ_LINE_WIDTH, frame->lineWidth);
        SetItemInt(dialog, IDC_OBJ_Z_ORDER, frame->zOrder);
        const bool line = (frame->flags & PFRAME_BORDER_SOLID) != 0;
        Check(dialog, IDC_OBJ_DRAW_LINE, line);
        // The whole dotted mask has to be set; if just part of it is, the line shows as solid.
        Check(dialog,
              line && (frame->flags & PFRAME_BORDER_DOTTED) == PFRAME_BORDER_DOTTED ? IDC_OBJ_DOTTED : IDC_OBJ_SOLID);
        EnableLineItems(dialog);
        Check(dialog, IDC_OBJ_TRANSPARENT, frame->filled == 0);
        EnableItems(dialog, {IDC_OBJ_FILL_COLOR}, frame->filled != 0);
        // A line has no inside to fill. This must follow the statement above, which may have
        // enabled the fill colour.
        if (frame->flags & PFRAME_LINE) EnableItems(dialog, {IDC_OBJ_TRANSPARENT, IDC_OBJ_FILL_COLOR}, false);
        // Colours under choice: result words of their own, not the text handed to the host.
        rec->dlgColor1 = frame->lineColor;
        rec->dlgColor2 = frame->fillColor;
        FocusItem(dialog, IDC_OBJ_LINE_WIDTH);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (IsCommand(wParam, IDCANCEL)) return EndDialog(dialog, 0);
    if (!rec) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_OBJ_DRAW_LINE:
            EnableLineItems(dialog);
            return TRUE;
        case IDC_OBJ_TRANSPARENT:
            EnableItems(dialog, {IDC_OBJ_FILL_COLOR}, !Checked(dialog, IDC_OBJ_TRANSPARENT));
            return TRUE;
        case IDC_OBJ_LINE_COLOR:
            // The colour last picked is the starting point of the next choice. It is stored at
            // once, even if the dialog is cancelled later, so the colours count only after a
            // result of 1.
            rec->dlgColor1 = PickColor(rec, dialog, rec->dlgColor1, 1);
            return TRUE;
        case IDC_OBJ_FILL_COLOR:
            rec->dlgColor2 = PickColor(rec, dialog, rec->dlgColor2, 1);
            return TRUE;
        case IDOK:
            break;
        default:
            return FALSE;
    }
    int width = 0;
    // A width that cannot be read keeps the dialog open, whereas an unreadable order below falls
    // back to 0. The order may be negative.
    if (!GetDlgUnsigned(dialog, IDC_OBJ_LINE_WIDTH, &width)) return TRUE;
    BOOL read = FALSE;
    int z = int(GetDlgItemInt(dialog, IDC_OBJ_Z_ORDER, &read, TRUE));
    rec->dlgValue1 = width;
    rec->dlgValue4 = read ? z : 0;
    // The line style is 0 for none, 1 for solid and 2 for dotted. The fill in dlgValue3 is 0 for
    // transparent and 1 for filled.
    rec->dlgValue2 = !Checked(dialog, IDC_OBJ_DRAW_LINE) ? 0 : Checked(dialog, IDC_OBJ_DOTTED) ? 2 : 1;
    rec->dlgValue3 = Checked(dialog, IDC_OBJ_TRANSPARENT) ? 0 : 1;
    return EndDialog(dialog, 1);
}

// The body is a template argument, so each dialog gets a plain function of its own with the same
// frame around it.
template <INT_PTR (*Body)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR Guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog's state is released when the window goes, however it was closed. The bodies
    // handle nothing but WM_INITDIALOG and WM_COMMAND, so none needs the state after that.
    if (message == WM_DESTROY) EndDialogState(dialog);
    return DialogFirewall([&] { return Body(dialog, message, wParam, lParam); });
}

}  // namespace

// These are the functions with the calling convention Windows expects of a dialog procedure. A new
// dialog needs a body above and a line here, since a body used directly would bypass Guarded.
INT_PTR CALLBACK PasteSpecialParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<PasteSpecial>(d, m, w, l); }
INT_PTR CALLBACK InsertObjectParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<InsertObject>(d, m, w, l); }
INT_PTR CALLBACK DrawObjectParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<DrawObject>(d, m, w, l); }
INT_PTR CALLBACK ZoomParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Zoom>(d, m, w, l); }
INT_PTR CALLBACK FootnoteParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Footnote>(d, m, w, l); }
INT_PTR CALLBACK EditPictureParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<EditPicture>(d, m, w, l); }
INT_PTR CALLBACK BookmarkParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Bookmark>(d, m, w, l); }
INT_PTR CALLBACK ObjectPosParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<ObjectPos>(d, m, w, l); }
INT_PTR CALLBACK ObjectAttribParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<ObjectAttrib>(d, m, w, l); }
