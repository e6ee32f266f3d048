#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_writer.h"
#include "objects/objects.h"

// The picture paste the clipboard hands a picture format to; replaced only by
// tests, before their controls work, to see which format was chosen.
PastePictureFn gPastePicture = VyrPastePicture;

namespace {

// The clipboard is open only inside one of these: every path out closes it.
class ClipboardSession {
public:
    explicit ClipboardSession(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~ClipboardSession() { Close(); }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool open() const { return open_; }
    void Close() {
        if (open_) CloseClipboard();
        open_ = false;
    }

private:
    bool open_;
};

// A global block locked for reading; unlocked however the reader leaves.
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL block) : block_(block), data_(block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {}
    ~LockedBlock() {
        if (data_) GlobalUnlock(block_);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    const char* data() const { return data_; }
    // The bytes before the first NUL, never past the block's end.
    size_t length() const {
        if (!data_) return 0;
        return strnlen(data_, GlobalSize(block_));
    }

private:
    HGLOBAL block_;
    const char* data_;
};

enum class Fetch { Found, Missing, Unlockable, NoMemory };

// Copies the clipboard's block of a format, bounded by its size and its first NUL.
Fetch FetchFormat(UINT format, std::string* out) {
    HANDLE block = GetClipboardData(format);
    if (!block) return Fetch::Missing;
    LockedBlock locked(static_cast<HGLOBAL>(block));
    if (!locked.data()) return Fetch::Unlockable;
    try {
        out->assign(locked.data(), locked.length());
    } catch (const std::bad_alloc&) {
        return Fetch::NoMemory;
    }
    return out->empty() ? Fetch::Missing : Fetch::Found;
}

// The reader takes only input that opens a group with the word rtf; anything
// else would delete the selection and insert nothing.
bool LooksLikeRtf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
    return text.size() - i >= 5 && text[i] == '{' && text[i + 1] == '\\' && _strnicmp(&text[i + 2], "rtf", 3) == 0;
}

// Foreign text must not forge the control's own structure characters: control
// bytes other than tab and the few the text functions take become spaces, and
// any lone CR or LF is a line end of its own.
std::string CleanForeignText(const std::string& in) {
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c < 32 && c != 9 && c != 6 && c != 14 && c != 23) {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// After a paste or a drop: the cursor on a line, in the window.
void KeepCursorInWindow(InstanceRecord* rec) {
    if (rec->curLine >= rec->totalLines) rec->curLine = std::max(rec->totalLines - 1, 0);
    if (rec->curLine < rec->beginLine || rec->curLine >= rec->beginLine + rec->winHeightRows) {
        rec->beginLine = std::max(rec->curLine - rec->winHeightRows / 2, 0);
        rec->curRow = rec->curLine - rec->beginLine;
    }
}

void ClampCursorCol(InstanceRecord* rec) {
    rec->curLine = std::clamp(rec->curLine, 0, std::max(rec->totalLines - 1, 0));
    rec->curCol = std::clamp(rec->curCol, 0, LineLength(rec, rec->curLine));
}

// Deletes the character block for a replacement; the deletion and what follows
// make one undo step.  false when the block may not go.
bool DeleteForReplacement(InstanceRecord* rec) {
    const int group = rec->undoGroupId;
    if (!DeleteBlock(rec, 1)) return false;
    // The deletion's repaint closed its group: the insertion joins it again.
    rec->undoGroupId = group;
    return true;
}

void FinishRepaint(InstanceRecord* rec) {
    rec->hilightType = SEL_NONE;
    rec->stretchHilight = 0;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

}  // namespace

int CopyLineText(InstanceRecord* rec, int line, int fromCol, int toCol, int lineEndCrLf, std::string* out) {
    const LineRecord* rl = LineAt(rec, line);
    const int len = rl ? rl->len : 0;
    toCol = std::min(toCol, len - 1);
    std::string part;
    if (fromCol >= 0 && fromCol < len) {
        int lastId = -1;
        bool lastHidden = false;
        for (int col = fromCol; col <= toCol; ++col) {
            const int id = GetCharFormatId(rec, line, col);
            // A run of one format is tested once.
            if (id != lastId) {
                lastHidden = IsHiddenFont(rec, id) != 0;
                lastId = id;
            }
            if (lastHidden) continue;
            // A double-byte character goes out joined: its lead byte first.
            if (const int lead = gMbcsMode ? GetLeadByteAt(rec, line, col) : 0) part += static_cast<char>(lead);
            part += rl->text[col];
        }
    }
    // Word wrap: the marks that close the line become one CR LF; a wrapped
    // line ends without a mark and gets nothing.
    const bool takesEnd = len > 0 && fromCol < len && toCol >= len - 1;
    if (rec->wordWrap) {
        bool dropped = false;
        auto last = [&] { return part.empty() ? 0 : static_cast<unsigned char>(part.back()); };
        if (takesEnd && last() == CHAR_SECTION_BREAK) {
            part.pop_back();
            dropped = true;
        }
        if (takesEnd && !part.empty() && (last() == rec->paraChar || last() == rec->cellChar || last() == CHAR_LINE_BREAK)) {
            part.pop_back();
            dropped = true;
        }
        if (dropped) part += "\r\n";
    } else if (lineEndCrLf) {
        part += "\r\n";
    }
    out->append(part);
    return 1;
}

int CopyToClipboard(InstanceRecord* rec, int commandId, int toClipboard) {
    NoteCall(__func__);
    const bool cut = commandId == CMD_CUT;
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return 0;
    if (rec->hilightType == SEL_CHAR_BLOCK && !ExtendBlockOverFootnotes(rec)) return 0;
    if (cut && CheckBlockDelete(rec, 1)) return 0;
    // A line block covers its lines whole.
    int bl, bc, el, ec;
    GetBlockRange(rec, &bl, &bc, &el, &ec);
    const bool lineBlock = rec->hilightType == SEL_LINE_BLOCK;
    std::string text;
    try {
        for (int line = bl; line <= el; ++line) {
            const int from = line == bl ? bc : 0;
            const int to = line == el ? ec - 1 : LineLength(rec, line) - 1;
            // In text mode a line end is taken when the block runs past it.
            CopyLineText(rec, line, from, to, line < el || lineBlock, &text);
        }
    } catch (const std::bad_alloc&) {
        return ReportError(rec, MSG_OUT_OF_MEMORY, "CopyToClipboard");
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    char* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block) GlobalFree(block);
        return ReportError(rec, MSG_OUT_OF_MEMORY, "CopyToClipboard");
    }
    memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);

    if (!toClipboard) {
        // A text the host never took is ours to free.
        if (rec->textSelHandle) GlobalFree(rec->textSelHandle);
        rec->textSelHandle = block;
        rec->textSelLength = int(text.size()) + 1;
        return 1;
    }
    ClipboardSession clipboard(rec->hWnd);
    if (!clipboard.open()) {
        GlobalFree(block);
        return ReportError(rec, MSG_CLIPBOARD_IN_USE, "");
    }
    EmptyClipboard();
    const bool textSet = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!textSet) GlobalFree(block);  // refused: still ours
    // The writer frees its own block when the clipboard refuses it.
    const bool rtfSet = RtfWrite(rec, RTFW_CLIPBOARD, nullptr) != 0;
    clipboard.Close();
    int result = textSet && rtfSet ? 1 : 0;
    // A cut deletes only what both formats now hold.
    if (cut && result && !DeleteBlock(rec, 1)) result = 0;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return result;
}

int CopyFromClipboard(InstanceRecord* rec, UINT format) {
    NoteCall(__func__);
    const UINT cfRtf = rec->cfRtf;
    if (format == 0 && !(cfRtf && IsClipboardFormatAvailable(cfRtf))) {
        const UINT enhMetafile = rec->cfEnhMetafile ? rec->cfEnhMetafile : CF_ENHMETAFILE_STANDARD;
        for (UINT picture : {UINT(CF_METAFILEPICT), enhMetafile, UINT(CF_DIB), UINT(CF_BITMAP)})
            if (IsClipboardFormatAvailable(picture)) return gPastePicture(rec->hWnd, picture, nullptr, 0, 0, 1);
    }
    // A character block is replaced from its begin; anything else at the cursor.
    const bool replace = rec->hilightType == SEL_CHAR_BLOCK && NormalizeBlock(rec) && rec->hilightType == SEL_CHAR_BLOCK;
    const int atLine = replace ? rec->hilightBegLine : rec->curLine;
    const int atCol = replace ? rec->hilightBegCol : rec->curCol;
    if (!IsInsertAllowed(rec, atLine, atCol)) {
        EditBeep(rec);
        return 1;
    }

    // The data is taken before anything changes, so a failed paste keeps the selection.
    std::string data;
    bool isRtf = false;
    {
        ClipboardSession clipboard(rec->hWnd);
        if (!clipboard.open()) return ReportError(rec, MSG_CLIPBOARD_IN_USE, ""), 1;
        Fetch got = Fetch::Missing;
        if (format != 1 && cfRtf) {
            got = FetchFormat(cfRtf, &data);
            if (got == Fetch::Found && !LooksLikeRtf(data)) got = Fetch::Missing;
            isRtf = got == Fetch::Found;
        }
        if (got == Fetch::Missing && (format == 0 || format == 1)) got = FetchFormat(CF_TEXT, &data);
        if (got == Fetch::Missing) return ReportError(rec, MSG_CLIPBOARD_NO_FORMAT, ""), 1;
        if (got != Fetch::Found) return ReportError(rec, MSG_OUT_OF_MEMORY, "CopyFromClipboard"), 1;
    }
    if (!isRtf) {
        try {
            data = CleanForeignText(data);
        } catch (const std::bad_alloc&) {
            return ReportError(rec, MSG_OUT_OF_MEMORY, "CopyFromClipboard"), 1;
        }
    }

    if (replace && !DeleteForReplacement(rec)) return 1;
    ClampCursorCol(rec);
    if (isRtf) {
        InsertRtfBuf(rec->hWnd, data.data(), int(std::min<size_t>(data.size(), 0x7FFFFFFF)), rec->curLine, rec->curCol,
                     0);
    } else {
        InsertTextBuffer(rec, data.c_str(), nullptr, nullptr, nullptr, 0);
    }
    KeepCursorInWindow(rec);
    FinishRepaint(rec);
    return 1;
}

int DropDraggedBlock(InstanceRecord* rec, LPARAM point) {
    NoteCall(__func__);
    auto finish = [rec] {
        rec->textDragging = 0;
        FinishRepaint(rec);
        return 1;
    };
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return finish();
    MouseToTextPos(rec, point, 0);
    if (rec->autoScrollDir != AUTOSCROLL_NONE) return finish();
    int bl, bc, el, ec;
    GetBlockRange(rec, &bl, &bc, &el, &ec);
    const int s = RowColToAbs(rec, bl, bc);
    const int e = RowColToAbs(rec, el, ec);
    int d = RowColToAbs(rec, rec->mouseLine, rec->mouseCol);
    if (s <= d && d <= e) return finish();  // onto the block or its own end: nothing moves

    std::string rtf;
    {
        int size = 0;
        HGLOBAL block = VyrGetRtfSel(rec->hWnd, &size);
        if (!block) return finish();
        bool copied = false;
        {
            LockedBlock locked(block);
            try {
                if (locked.data()) rtf.assign(locked.data(), locked.length());
                copied = locked.data() != nullptr;
            } catch (const std::bad_alloc&) {
                ReportError(rec, MSG_OUT_OF_MEMORY, "DropDraggedBlock");
            }
        }
        GlobalFree(block);
        if (!copied || rtf.empty()) return finish();
    }
    rec->curLine = rec->mouseLine;
    rec->curCol = rec->mouseCol;
    if (!IsInsertAllowed(rec, rec->curLine, rec->curCol)) {
        EditBeep(rec);
        return finish();
    }
    // The copy goes in first and the block goes only once it is there: a
    // drop whose insertion fails (a line limit, no memory) loses nothing.
    // A line block stays: the drop copies it.
    const bool moving = rec->hilightType == SEL_CHAR_BLOCK;
    const int group = rec->undoGroupId;
    auto documentLength = [rec] { return RowColToAbs(rec, rec->totalLines - 1, LineLength(rec, rec->totalLines - 1)); };
    const int lengthBefore = documentLength();
    const int length = int(std::min<size_t>(rtf.size(), 0x7FFFFFFF));
    if (!InsertRtfBuf(rec->hWnd, rtf.data(), length, d, -1, 0)) return finish();
    if (moving) {
        const int lengthInserted = documentLength();
        // Text put in before the block pushed it on by what was added.
        const int shift = d < s ? lengthInserted - lengthBefore : 0;
        int line = 0, col = 0;
        AbsToRowCol(rec, s + shift, &line, &col);
        rec->hilightBegLine = line;
        rec->hilightBegCol = col;
        AbsToRowCol(rec, e + shift, &line, &col);
        rec->hilightEndLine = line;
        rec->hilightEndCol = col;
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->undoGroupId = group;  // the insertion's repaint closed the group: the deletion joins it
        if (DeleteForReplacement(rec)) {
            // The cursor ends after the moved text, wherever the deletion left it.
            const int removed = d < s ? 0 : lengthInserted - documentLength();
            AbsToRowCol(rec, d + (lengthInserted - lengthBefore) - removed, &rec->curLine, &rec->curCol);
        }
    }
    KeepCursorInWindow(rec);
    return finish();
}
