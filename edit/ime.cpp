#include "edit/ime.h"

#include <algorithm>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "foundation/call_log.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"

// Inline composition: each change of the composition string is applied to the
// text at once, as a replacement at the composition's start.

namespace {

const ImmSeam kSystemImm = {ImmIsUIMessage, ImmGetContext, ImmGetCompositionStringA, ImmNotifyIME,
                            ImmReleaseContext};
// Bound once by tests before any control exists; read by the window's thread only.
const ImmSeam* gImm = &kSystemImm;

constexpr int LAST_REFUSED_CODE = 26;  // typing takes no control code up to here

// Characters in the first `bytes` bytes of s (a character cut by the offset
// counts whole), and the string's character count.
int CharsIn(const char* s, int length, int bytes) {
    int chars = 0;
    for (int i = 0; i < length && i < bytes; i += MbcsCharBytes(s + i)) ++chars;
    return chars;
}

void CursorToAbs(InstanceRecord* rec, int pos) {
    int line = 0, col = 0;
    AbsToRowCol(rec, pos, &line, &col);
    rec->curLine = line;
    rec->curCol = col;
    rec->curRow = rec->curLine - rec->beginLine;
}

// Applies the new composition string s (n bytes): the old characters from d
// on go, the new ones from d on are typed.
void ApplyComposition(InstanceRecord* rec, const char* s, int n, int deltaBytes, int cursorBytes) {
    const int newChars = CharsIn(s, n, n);
    const int d = std::clamp(CharsIn(s, n, std::clamp(deltaBytes, 0, n)), 0, rec->imeChars);
    const int cursorChars = CharsIn(s, n, std::clamp(cursorBytes, 0, n));
    const bool insert = rec->insertMode != 0;

    if (insert) ++rec->undoSuspended;
    for (int i = rec->imeChars - 1; i >= d; --i) {
        CursorToAbs(rec, rec->imeStartPos + d);
        DeleteCurChar(rec);
    }
    if (insert) --rec->undoSuspended;
    rec->imeChars = d;

    int at = 0;
    for (int i = 0; i < d && at < n; ++i) at += MbcsCharBytes(s + at);
    for (int i = d; i < newChars && at < n; ++i) {
        CursorToAbs(rec, rec->imeStartPos + i);
        const int width = at + 1 < n ? MbcsCharBytes(s + at) : 1;
        const int lead = width == 2 ? static_cast<unsigned char>(s[at]) : 0;
        const int ch = static_cast<unsigned char>(s[at + width - 1]);
        const int before = RowColToAbs(rec, rec->curLine, rec->curCol);
        InsertTypedChar(rec, ch, lead);
        if (RowColToAbs(rec, rec->curLine, rec->curCol) == before) {
            // The text refused the character: what was typed so far stays.
            CancelImeComposition(rec, 0);
            return;
        }
        at += width;
        rec->imeChars = i + 1;
        rec->imeBytes = at;
    }
    rec->imeBytes = n;
    rec->imeChars = newChars;
    CursorToAbs(rec, rec->imeStartPos + std::min(cursorChars, newChars));
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

void OnComposition(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    HIMC context = gImm->getContext(window);
    if (!context) return;
    const LONG cursorBytes = gImm->getCompositionString(context, GCS_CURSORPOS, nullptr, 0);
    const LONG deltaBytes = gImm->getCompositionString(context, GCS_DELTASTART, nullptr, 0);
    const LONG n = gImm->getCompositionString(context, GCS_COMPSTR, nullptr, 0);
    // A negative length is an error of the input method: nothing changes.
    if (n >= 0) {
        std::vector<char> copy(size_t(n) + 1, '\0');
        const LONG got = n ? gImm->getCompositionString(context, GCS_COMPSTR, copy.data(), DWORD(n)) : 0;
        if (got >= 0) {
            const int bytes = int(std::min(got, n));
            copy[bytes] = '\0';
            ApplyComposition(rec, copy.data(), bytes, int(deltaBytes), int(cursorBytes));
        }
    }
    gImm->releaseContext(window, context);
}

}  // namespace

const ImmSeam* SetImmSeam(const ImmSeam* seam) {
    const ImmSeam* before = gImm;
    gImm = seam ? seam : &kSystemImm;
    return before;
}

int FinishImeComposition(InstanceRecord* rec, int repaint) {
    if (!rec->imeComposing || rec->imeChars <= 0) return 1;
    int line1 = 0, col1 = 0, line2 = 0, col2 = 0;
    AbsToRowCol(rec, rec->imeStartPos, &line1, &col1);
    AbsToRowCol(rec, rec->imeStartPos + rec->imeChars - 1, &line2, &col2);
    if (rec->insertMode) SaveUndo(rec, line1, col1, line2, col2, UNDO_INSERT);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = line1;
    rec->hilightBegCol = col1;
    rec->hilightEndLine = line2;
    rec->hilightEndCol = col2 + 1;
    rec->stretchHilight = 0;
    // Clearing the mark is part of the composition's one step.
    rec->paintState |= PSTATE_IME_FINISHING;
    ++rec->undoSuspended;
    SetFontStyleExBits(rec, STYLEEX_COMPOSITION, 0, repaint);
    --rec->undoSuspended;
    rec->paintState &= ~PSTATE_IME_FINISHING;
    rec->hilightType = SEL_NONE;
    rec->imeChars = rec->imeBytes = 0;
    return 1;
}

int CancelImeComposition(InstanceRecord* rec, int repaint) {
    FinishImeComposition(rec, repaint);
    rec->imeComposing = 0;
    HWND window = rec->hWnd;
    if (HIMC context = gImm->getContext(window)) {
        gImm->notifyIme(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        gImm->releaseContext(window, context);
    }
    return 1;
}

int HandleImeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!rec->imeEnabled || !gImm->isUIMessage(nullptr, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_IME_STARTCOMPOSITION:
            rec->imeStartPos = RowColToAbs(rec, rec->curLine, rec->curCol);
            rec->imeComposing = 1;
            rec->imeChars = rec->imeBytes = 0;
            break;
        case WM_IME_ENDCOMPOSITION:
            FinishImeComposition(rec, 1);
            rec->imeComposing = 0;
            break;
        case WM_IME_COMPOSITION:
            if (rec->imeComposing && !(lParam & GCS_RESULTSTR)) OnComposition(rec);
            break;
        default:
            break;
    }
    return 1;
}

int InsertImeChar(InstanceRecord* rec, WPARAM code) {
    NoteCall(__func__);
    const int high = int((code >> 8) & 0xFF), low = int(code & 0xFF);
    // Any program may post the message: a high byte counts only as a lead byte of the code page.
    if (gMbcsMode && high && IsLeadByte(static_cast<unsigned char>(high))) return InsertTypedChar(rec, low, high), 1;
    if (low <= LAST_REFUSED_CODE) return 1;
    InsertTypedChar(rec, low, 0);
    return 1;
}
