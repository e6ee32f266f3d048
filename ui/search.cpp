// The Find, Replace and Jump commands and dialogs, the repeat commands and
// the host's search, text and overwrite export.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/mbcs.h"
#include "ui/ui.h"

namespace {

constexpr int DIALOG_FIELD_MAX = 38;  // characters the dialogs take of a typed text

// Reads back what StoreDialogRecord put into DWLP_USER. The slot holds zero until WM_INITDIALOG
// has run, and stays null when no init parameter came, so handlers test the result before using
// it.
InstanceRecord* DialogRecord(HWND dialog) {
    return reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Must run first in WM_INITDIALOG: only there does lParam carry the DialogInitParam. Just its
// instance pointer is kept, so nothing here relies on the parameter block afterwards.
void StoreDialogRecord(HWND dialog, LPARAM lParam) {
    const DialogInitParam* init = reinterpret_cast<const DialogInitParam*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(init ? init->instance : nullptr));
}

// GetDlgItemTextA counts the terminator in its size, so at most 38 bytes arrive and longer input
// is cut. The target needs room for 39 bytes.
void ReadDialogText(HWND dialog, int itemId, char* target) {
    char text[DIALOG_FIELD_MAX + 1] = {};
    GetDlgItemTextA(dialog, itemId, text, sizeof text);
    text[DIALOG_FIELD_MAX] = '\0';
    strcpy(target, text);
}

void KeepCursorInDocument(InstanceRecord* rec) {
    // The inner max matters for an empty document: totalLines - 1 would be -1, and std::clamp
    // requires that the upper bound is not below the lower.
    rec->curLine = std::clamp(rec->curLine, 0, std::max(rec->totalLines - 1, 0));
}

// The position just after the last character of the last line, a fixed point for measuring
// distances from the end of the document.
int TotalAbs(InstanceRecord* rec) {
    const int last = std::max(rec->totalLines - 1, 0);
    return RowColToAbs(rec, last, LineLength(rec, last));
}

// The inclusive end of n characters from (line, col), as an absolute position.
int InclusiveEndAbs(InstanceRecord* rec, int line, int col, int n) {
    int el, ec;
    AdvanceChars(rec, line, col, n, &el, &ec);
    // AdvanceChars yields the position just after the n characters, hence the minus one: 3
    // characters from absolute position 10 end at 12.
    return RowColToAbs(rec, el, ec) - 1;
}

// One occurrence of f characters at (line, col) becomes the replacement's w.
// The inclusive range end (*endLine, *endCol), which lies at or after the
// occurrence's end, moves with the text after the occurrence.
void ReplaceOccurrence(InstanceRecord* rec, int line, int col, int f, const char* with, int w, int* endLine,
                       int* endCol) {
    // k is the part of the occurrence in this line, f - k the part that runs on. With len 80, col
    // 78 and f 5, k is 2 and 3 characters lie on the following lines.
    const int len = LineLength(rec, line);
    const int k = std::min(f, len - col);
    if (len - k + w > rec->maxLineLen) {
        // Too long for one line: the insertion breaks it at the longest line.
        // Nothing after the range changes, so its end keeps its distance
        // from the end of the document.
        const int tail = TotalAbs(rec) - RowColToAbs(rec, *endLine, *endCol);
        // The tail has to be measured before this call, while endLine and endCol still fit the
        // text. With 1000 characters, a range end at 900 and 3 characters replaced by 10, the tail
        // of 100 puts the end at 907.
        ReplaceRange(rec, with, RowColToAbs(rec, line, col), InclusiveEndAbs(rec, line, col, f));
        AbsToRowCol(rec, std::max(TotalAbs(rec) - tail, 0), endLine, endCol);
        return;
    }
    // The part of the occurrence on the following lines goes first.
    int rest = f - k, removed = 0, cutLine = -1, cut = 0;
    bool endRemoved = false;
    // After a deletion l stays put, because the next line has moved into its place. With rest 3
    // and a following line of 2 characters, that line is deleted and the line now at l loses its
    // first character.
    for (int l = line + 1; rest > 0 && l < rec->totalLines;) {
        const int n = LineLength(rec, l);
        // An empty line holds no part of the occurrence, so it is stepped over and kept.
        if (n == 0) {
            ++l;
        } else if (rest >= n) {
            // l + removed is the line's number before any deletion, the numbering *endLine keeps
            // until the end of this function. The test must therefore come before removed is
            // raised.
            endRemoved = endRemoved || l + removed == *endLine;
            InsertDeleteLines(rec, l, 1, INSDEL_DELETE);
            ++removed;
            rest -= n;
        } else {
            InsertDeleteChars(rec, l, 0, rest, INSDEL_DELETE);
            // Kept in the numbering before the deletions too, so that it can be compared with
            // *endLine below.
            cutLine = l + removed;
            cut = rest;
            rest = 0;
        }
    }
    // Read before the line changes length, since the characters a longer replacement adds take
    // this format. It needs k to be at least 1, that is, an occurrence that starts on a character
    // of the line.
    const uint16_t lastId = uint16_t(GetCharFormatId(rec, line, col + k - 1));
    // The line is first brought to its new length, then the text is written over it. With k 3 and
    // w 5, two places open after col + 2; with k 3 and w 1, two characters go from col + 1 on.
    if (w > k)
        InsertDeleteChars(rec, line, col + k - 1, w - k, INSDEL_AFTER);
    else if (w < k)
        InsertDeleteChars(rec, line, col + w, k - w, INSDEL_DELETE);
    if (w > 0) WriteLineText(rec, with, line, col);
    // Only the w - k added places get a format and a zero tag here; text and lead bytes are passed
    // as null because the text is already written.
    if (w > k) {
        std::vector<uint16_t> ids(size_t(w - k), lastId), tags(size_t(w - k), 0);
        PutLineChars(rec, line, col + k, w - k, nullptr, nullptr, ids.data(), tags.data());
    }
    // The early return above does without this, as ReplaceRange raises the count itself.
    ++rec->modifyCount;
    // On the same line the end shifts by the change in length: end column 20 with k 3 and w 5
    // becomes 22.
    if (*endLine == line) {
        *endCol += w - k;
    } else if (endRemoved) {
        // The range ended with the occurrence: it now ends with the replacement.
        *endLine = line;
        *endCol = std::max(col + w - 1, 0);
    } else if (*endLine > line) {
        if (*endLine == cutLine) *endCol -= cut;
        *endLine -= removed;
    }
}

// The message box runs its own message loop, in which the control can be destroyed, so the guard
// is asked before the answer is passed on. 0 is no button's value and tells the caller to leave
// the record alone.
int AskReplace(InstanceRecord* rec) {
    RecordGuard guard(rec);
    int answer = MessageBoxA(rec->hWnd, MessageText(MSG_REPLACE_PROMPT), "", MB_YESNOCANCEL);
    return guard.alive() ? answer : 0;
}

}  // namespace

int RunFindDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    // Set before the dialog opens, because SearchParam takes its check box from SRCH_CASE. Other
    // bits, such as whole word left by a host search, are dropped; SRCH_SELECT makes SearchText
    // select the hit and scroll to it.
    rec->searchFlags = SRCH_SELECT | (rec->searchFlags & SRCH_CASE);
    // The dialog's 1 only says OK; text, case and direction come back in the record.
    if (RunDialog(rec, "SearchParam", SearchParam, 0) != 1 || !rec->searchString[0]) return 1;
    // The four zeros are unused: the directions this dialog offers start from the document's top
    // or the cursor.
    if (!SearchText(rec, rec->searchString, rec->searchDirection, 0, 0, 0, 0)) {
        ReportError(rec, MSG_STRING_NOT_FOUND, "");
        KeepCursorInDocument(rec);
    }
    return 1;
}

int SearchForward(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->searchString[0]) return RunFindDialog(rec);
    // Steps off the current hit so that it is not found again: with a hit at column 10 the search
    // starts at 11. SearchText moves the cursor only on success, so a failure takes the step back.
    ++rec->curCol;
    if (!SearchText(rec, rec->searchString, SDIR_FORWARD, 0, 0, 0, 0)) {
        ReportError(rec, MSG_STRING_NOT_FOUND, MessageText(MSG_END_OF_FORWARD_SEARCH));
        --rec->curCol;
    }
    return 1;
}

int SearchBackward(InstanceRecord* rec) {
    NoteCall(__func__);
    // Backward, the cursor column is the last one a match may end on, so a hit at column 10 lets
    // the next end at 9. From column 0 this gives -1, which SearchText accepts and goes on in the
    // line above.
    --rec->curCol;
    if (!SearchText(rec, rec->searchString, SDIR_BACKWARD, 0, 0, 0, 0)) {
        ReportError(rec, MSG_STRING_NOT_FOUND, MessageText(MSG_END_OF_BACKWARD_SEARCH));
        ++rec->curCol;
    }
    return 1;
}

// Runs the dialog, then loops: find the next occurrence in the range, check that it may be
// deleted, ask if wanted, replace it, and go on behind it. Returns 0 only when the control
// vanished during a prompt.
int RunReplaceDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_NONE && !NormalizeBlock(rec)) return 1;
    RecordGuard guard(rec);
    // The order of the tests counts: the record may be read only after the guard has confirmed
    // that it outlived the dialog.
    if (RunDialog(rec, "ReplaceParam", ReplaceParam, 0) != 1 || !guard.alive() || !rec->replaceFrom[0]) return 1;
    FlushUndo(rec);
    // Lengths in characters, not bytes, because columns count characters.
    const int f = MbcsStrLen(rec->replaceFrom);
    const int w = MbcsStrLen(rec->replaceWith);

    // Replacements before the range's end move it (ReplaceOccurrence).
    int sl = 0, sc = 0, el, ec;
    const int last = std::max(rec->totalLines - 1, 0);
    if (rec->replaceInBlock && rec->hilightType != SEL_NONE) {
        const bool chars = rec->hilightType == SEL_CHAR_BLOCK;
        sl = rec->hilightBegLine;
        sc = chars ? rec->hilightBegCol : 0;
        el = rec->hilightEndLine;
        // A character block's end column is exclusive while SearchText takes an inclusive one: a
        // block over columns 5 to 9 has hilightEndCol 10 and gives ec 9.
        ec = chars ? rec->hilightEndCol - 1 : std::max(LineLength(rec, el) - 1, 0);
    } else {
        el = last;
        ec = std::max(LineLength(rec, last) - 1, 0);
    }
    const bool wholeFile = !(rec->replaceInBlock && rec->hilightType != SEL_NONE);

    const bool verify = rec->verifyReplace != 0;
    // Replace matches case regardless of the Find dialog's setting. Hits are selected and painted
    // by SearchText only when the user has to see them.
    rec->searchFlags = SRCH_CASE | (verify ? SRCH_SELECT : 0);
    HCURSOR previousCursor = nullptr;
    const bool wait = !verify && !(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor;
    if (wait) previousCursor = SetCursor(rec->hWaitCursor);

    int found = 0, lastLine = -1, lastCol = 0;
    for (;;) {
        // Replacements can change the number of lines and the last line's length, so the
        // document's end is taken afresh on each pass.
        if (wholeFile) {
            el = std::max(rec->totalLines - 1, 0);
            ec = std::max(LineLength(rec, el) - 1, 0);
        }
        if (!SearchText(rec, rec->replaceFrom, SDIR_RANGE_FORWARD, sl, sc, el, ec)) break;
        const int line = rec->curLine, col = rec->curCol;
        // The occurrence is made the current block for CheckBlockDelete, whose nonzero result
        // refuses the change. The block is cleared again afterwards.
        SelectCharRange(rec, line, col, f);
        const bool refused = CheckBlockDelete(rec, 0) != 0;
        rec->hilightType = SEL_NONE;
        // A refused occurrence is skipped and not counted, so if all are refused the command
        // reports the string as not found.
        if (refused) {
            int nl, nc;
            AdvanceChars(rec, line, col, f, &nl, &nc);
            sl = nl;
            sc = nc;
            continue;
        }
        // Counts occurrences offered, including those answered No, so declining all of them is not
        // reported as not found.
        ++found;
        if (verify) {
            // The check above cleared the selection SearchText made, so it is set again for the
            // prompt.
            SelectCharRange(rec, line, col, f);
            rec->curCol = col;
            PosCurLine(rec, line + 1);
            int answer = AskReplace(rec);
            if (!answer) return 0;  // the control was closed meanwhile
            if (answer == IDCANCEL) {
                if (wait) SetCursor(previousCursor);
                return 1;
            }
            if (answer == IDNO) {
                lastLine = line;
                lastCol = col;
                sl = line;
                sc = std::min(col + f, rec->maxLineLen);
                continue;
            }
            rec->hilightType = SEL_NONE;
        }
        ReplaceOccurrence(rec, line, col, f, rec->replaceWith, w, &el, &ec);
        lastLine = line;
        lastCol = col;
        // The search goes on behind the replacement, never inside it, so replacing "a" with "aa"
        // at column 4 continues at 6 and the loop ends. If the replacement was broken over several
        // lines, AdvanceChars finds the place behind it.
        if (col + w <= LineLength(rec, line)) {
            sl = line;
            sc = std::min(col + w, rec->maxLineLen);
        } else {
            AdvanceChars(rec, line, col, w, &sl, &sc);
        }
    }

    if (wait) SetCursor(previousCursor);
    KeepCursorInDocument(rec);
    if (!found) {
        ReportError(rec, MSG_STRING_NOT_FOUND, "");
        PaintWindow(rec);
        return 1;
    }
    if (lastLine >= 0) {
        rec->curCol = lastCol;
        if (w > 0) SelectCharRange(rec, lastLine, lastCol, w);
        PosCurLine(rec, lastLine + 1);
        rec->curCol = lastCol;
    }
    PaintWindow(rec);
    return 1;
}

int RunJumpDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    INT_PTR line = RunDialog(rec, "JumpParam", JumpParam, 0);
    if (line < 0) return 0;
    // PosCurLine counts lines from 1, as the typed number does, so nothing is added here.
    PosCurLine(rec, int(std::min<INT_PTR>(line, INT32_MAX)));
    return 1;
}

extern "C" INT_PTR WINAPI SearchParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<INT_PTR>(FALSE, [&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            StoreDialogRecord(dialog, lParam);
            InstanceRecord* rec = DialogRecord(dialog);
            if (!rec) return TRUE;
            SetDlgItemTextA(dialog, IDC_FIND_TEXT, rec->searchString);
            SetDlgGuiFont(rec, dialog, IDC_FIND_TEXT);
            CheckDlgButton(dialog, IDC_FIND_CASE, (rec->searchFlags & SRCH_CASE) ? BST_CHECKED : BST_UNCHECKED);
            // Each opening starts from the document's top, whatever direction was used last, and
            // this is stored even if the user then cancels.
            rec->searchDirection = SDIR_FROM_START;
            CheckRadioButton(dialog, IDC_FIND_FROM_START, IDC_FIND_BACKWARD, IDC_FIND_FROM_START);
            return TRUE;
        }
        if (message != WM_COMMAND) return FALSE;
        InstanceRecord* rec = DialogRecord(dialog);
        switch (LOWORD(wParam)) {
            case IDOK:
                // Without a record OK does nothing and the dialog stays open; Cancel still closes
                // it.
                if (!rec) return TRUE;
                ReadDialogText(dialog, IDC_FIND_TEXT, rec->searchString);
                if (IsDlgButtonChecked(dialog, IDC_FIND_CASE) == BST_CHECKED)
                    rec->searchFlags |= SRCH_CASE;
                else
                    rec->searchFlags &= ~SRCH_CASE;
                rec->searchDirection = IsDlgButtonChecked(dialog, IDC_FIND_FROM_START) == BST_CHECKED ? SDIR_FROM_START
                                       : IsDlgButtonChecked(dialog, IDC_FIND_FORWARD) == BST_CHECKED  ? SDIR_FORWARD
                                                                                                      : SDIR_BACKWARD;
                EndDialog(dialog, 1);
                return TRUE;
            case IDCANCEL:
                EndDialog(dialog, 0);
                return TRUE;
        }
        return FALSE;
    });
}

extern "C" INT_PTR WINAPI ReplaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<INT_PTR>(FALSE, [&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            StoreDialogRecord(dialog, lParam);
            InstanceRecord* rec = DialogRecord(dialog);
            if (!rec) return TRUE;
            SetDlgItemTextA(dialog, IDC_REPLACE_FROM, rec->replaceFrom);
            SetDlgItemTextA(dialog, IDC_REPLACE_WITH, rec->replaceWith);
            SetDlgGuiFont(rec, dialog, IDC_REPLACE_FROM);
            SetDlgGuiFont(rec, dialog, IDC_REPLACE_WITH);
            rec->verifyReplace = 0;
            CheckDlgButton(dialog, IDC_REPLACE_VERIFY, BST_UNCHECKED);
            // An existing line or character block preselects the in-block choice.
            rec->replaceInBlock = rec->hilightType == SEL_LINE_BLOCK || rec->hilightType == SEL_CHAR_BLOCK;
            CheckRadioButton(dialog, IDC_REPLACE_WHOLE_FILE, IDC_REPLACE_IN_BLOCK,
                             rec->replaceInBlock ? IDC_REPLACE_IN_BLOCK : IDC_REPLACE_WHOLE_FILE);
            return TRUE;
        }
        if (message != WM_COMMAND) return FALSE;
        InstanceRecord* rec = DialogRecord(dialog);
        switch (LOWORD(wParam)) {
            case IDOK: {
                if (!rec) return TRUE;
                ReadDialogText(dialog, IDC_REPLACE_FROM, rec->replaceFrom);
                ReadDialogText(dialog, IDC_REPLACE_WITH, rec->replaceWith);
                rec->verifyReplace = IsDlgButtonChecked(dialog, IDC_REPLACE_VERIFY) == BST_CHECKED;
                rec->replaceInBlock = IsDlgButtonChecked(dialog, IDC_REPLACE_IN_BLOCK) == BST_CHECKED;
                // In-block without a block is refused and the dialog stays open. The texts and
                // choices are already in the record by then.
                if (rec->replaceInBlock && rec->hilightType != SEL_LINE_BLOCK && rec->hilightType != SEL_CHAR_BLOCK) {
                    MessageBoxA(dialog, MessageText(MSG_INVALID_SELECTION), nullptr, MB_OK);
                    HWND item = GetDlgItem(dialog, IDC_REPLACE_IN_BLOCK);
                    if (item) SetFocus(item);
                    return TRUE;
                }
                EndDialog(dialog, 1);
                return TRUE;
            }
            case IDCANCEL:
                EndDialog(dialog, 0);
                return TRUE;
        }
        return FALSE;
    });
}

extern "C" INT_PTR WINAPI JumpParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<INT_PTR>(FALSE, [&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            StoreDialogRecord(dialog, lParam);
            HWND item = GetDlgItem(dialog, IDC_JUMP_LINE);
            if (item) SetFocus(item);
            return FALSE;  // the focus is set
        }
        if (message != WM_COMMAND) return FALSE;
        switch (LOWORD(wParam)) {
            case IDOK: {
                int line = 0;
                // The dialog's result is the line number itself. Input that GetDlgUnsigned does
                // not accept leaves the dialog open.
                if (GetDlgUnsigned(dialog, IDC_JUMP_LINE, &line)) EndDialog(dialog, line);
                return TRUE;
            }
            case IDCANCEL:
                // Not 0 as in the other dialogs, since results from 0 up count as line numbers in
                // RunJumpDialog.
                EndDialog(dialog, -1);
                return TRUE;
        }
        return FALSE;
    });
}

extern "C" int WINAPI VyrSetSearchString(HWND window, LPCSTR text, int caseSensitive) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !text) return 0;
        // Longer text is cut at SEARCH_TEXT_LEN bytes, leaving the place for the terminator.
        // Unlike in VyrSearchReplace, escapes such as ^p are not expanded.
        const size_t n = strnlen(text, SEARCH_TEXT_LEN);
        memcpy(rec->searchString, text, n);
        rec->searchString[n] = '\0';
        if (caseSensitive)
            rec->searchFlags |= SRCH_CASE;
        else
            rec->searchFlags &= ~SRCH_CASE;
        rec->searchFlags |= SRCH_SELECT;
        return 1;
    });
}

// The flags choose one action, tested in the order find, replace, get text; with none of them set
// only the flags are stored. For find, end is output only; the other two read it as the inclusive
// end of the range.
extern "C" int WINAPI VyrSearchReplace(HWND window, LPSTR buffer, LPCSTR replaceText, UINT flags, int start, int* end,
                                       int* length) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Stored in the record because SearchText reads its options there; they stay in force
        // after the call.
        rec->searchFlags = flags;
        if (flags & SRCH_FIND) {
            if (!buffer || !end) return 0;
            if (!ExpandSearchEscapes(rec, buffer, rec->searchString)) return 0;
            int line, col;
            AbsToRowCol(rec, std::max(start, 0), &line, &col);
            const int savedLine = rec->curLine, savedCol = rec->curCol;
            int ok;
            if (flags & SRCH_BACKWARD) {
                ok = SearchText(rec, rec->searchString, SDIR_RANGE_BACKWARD, line, col, 0, 0);
            } else {
                const int last = std::max(rec->totalLines - 1, 0);
                ok = SearchText(rec, rec->searchString, SDIR_RANGE_FORWARD, line, col, last,
                                std::max(LineLength(rec, last) - 1, 0));
            }
            // searchString serves only as working space here. Left empty, it makes the next
            // SearchForward open the dialog.
            rec->searchString[0] = '\0';
            if (!ok) return 0;
            *end = RowColToAbs(rec, rec->curLine, rec->curCol);
            // SearchText moves the cursor on every hit, so without SRCH_SELECT it is put back once
            // the position has been read.
            if (!(flags & SRCH_SELECT)) {
                rec->curLine = savedLine;
                rec->curCol = savedCol;
            }
            return 1;
        }
        if (flags & SRCH_REPLACE) {
            if (!replaceText || !end) return 0;
            // replaceFrom is borrowed for the expanded replacement text, so the next Replace
            // dialog shows that text. Text longer than SEARCH_TEXT_LEN fails.
            if (!ExpandSearchEscapes(rec, replaceText, rec->replaceFrom)) return 0;
            if (!ReplaceRange(rec, rec->replaceFrom, start, *end)) return 0;
            PaintWindow(rec);
            return 1;
        }
        if (flags & SRCH_GET_TEXT) {
            // A host can call with a null buffer to learn the length, then again with a buffer of
            // that length plus one for the terminator.
            if (!end || (!buffer && !length)) return 0;
            std::string text;
            const int bytes = GetRangeText(rec, start, *end, &text);
            if (bytes < 0) return 0;
            if (buffer) {
                memcpy(buffer, text.data(), size_t(bytes));
                buffer[bytes] = '\0';
            }
            if (length) *length = bytes;
            return 1;
        }
        return 1;
    });
}
