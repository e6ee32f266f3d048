// The exported text insertions: at the cursor, at the end of the document,
// and one whole line before the cursor line.

#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "layout/layout.h"

namespace {

int RepaintNow(InstanceRecord* rec) {
    // The first font's height serves as the row height. A text height of 400 with rows of 16 gives
    // 25 rows; without a usable height the old row count stays, which also avoids a division by
    // zero.
    const int rowHeight = rec->fontTable && rec->totalFonts > 0 ? rec->fontTable[0].height : 0;
    if (rowHeight > 0) rec->winHeightRows = rec->textHeight / rowHeight;
    return PaintWindow(rec);
}

// Text inserted at the cursor: repainted at once, or only re-wrapped.
void AfterInsertion(InstanceRecord* rec, int fromLine, int repaint) {
    if (repaint)
        RepaintNow(rec);
    else if (rec->wordWrap)
        WordWrap(rec, fromLine, std::max(rec->curLine - fromLine, 0));
}

// The font id serves as inputFontId for the scope when it names a used entry.
class InputFontScope {
public:
    // The old id is saved before the body changes it. An id not in use leaves the input font as it
    // was.
    InputFontScope(InstanceRecord* rec, int fontId) : rec_(rec), saved_(rec->inputFontId) {
        if (IsUsedFontId(rec, fontId)) rec->inputFontId = fontId;
    }
    // Runs on every way out of the scope, an exception included, so the user's input font comes
    // back.
    ~InputFontScope() { rec_->inputFontId = saved_; }
    InputFontScope(const InputFontScope&) = delete;
    InputFontScope& operator=(const InputFontScope&) = delete;

private:
    InstanceRecord* rec_;
    int saved_;
};

// The split form of a host text, freed with the scope.
struct SplitText {
    // The member initialisers run before this body, so ok() sees a null pointer for a buffer the
    // call did not set.
    explicit SplitText(const char* s) { chars = SplitMbcsAlloc(s, &text, &lead); }
    ~SplitText() {
        OurFree(text);
        OurFree(lead);
    }
    // A copy would free both buffers a second time.
    SplitText(const SplitText&) = delete;
    SplitText& operator=(const SplitText&) = delete;
    // Lead bytes are required only in multi-byte mode; otherwise the text alone is enough.
    bool ok() const { return text && (lead || !gMbcsMode); }
    char* text = nullptr;
    uint8_t* lead = nullptr;
    int chars = 0;
};

int InsertAtCursor(InstanceRecord* rec, const char* text, int fontId, int paraId, bool withIds, int repaint) {
    // Taken before the insertion moves the cursor, since the rewrapping has to start at the first
    // changed line.
    const int fromLine = rec->curLine;
    int result;
    {
        InputFontScope font(rec, withIds ? fontId : -1);
        const int paraIds[2] = {paraId, -1};
        // A paragraph id outside the table is dropped, not refused.
        bool givePara = withIds && paraId >= 0 && paraId < rec->paraCount;
        result = InsertTextBuffer(rec, text, nullptr, nullptr, givePara ? paraIds : nullptr, 0);
    }
    AfterInsertion(rec, fromLine, repaint);
    return result;
}

// The one format, paragraph, cell and frame of a line the text functions build.
void DressLine(InstanceRecord* rec, int line, int fontId, int paraId, int cellId, int frameId) {
    LineRecord* rl = LineAt(rec, line);
    // The given font is used if valid, then the input font, then entry 0.
    int id = IsUsedFontId(rec, fontId) ? fontId : rec->inputFontId >= 0 ? rec->inputFontId : 0;
    // A line with characters has a format for each of them; an empty one has only the packed
    // format to carry the font.
    if (rl->len > 0) {
        std::vector<uint16_t> ids(rl->len, static_cast<uint16_t>(id));
        PutLineChars(rec, line, 0, rl->len, nullptr, nullptr, ids.data(), nullptr);
    } else {
        SetPackedFormat(rl, static_cast<uint16_t>(id));
    }
    // An id out of range leaves what the line already has, so -1 means no change.
    if (paraId >= 0 && paraId < rec->paraCount) rl->para = paraId;
    if (cellId >= 0 && cellId < rec->cellCount) rl->cell = cellId;
    if (frameId >= 0 && frameId < rec->paraFrameCount) rl->paraFrame = frameId;
}

// Fills a new line with count characters of the split text; a closing CR LF
// becomes the paragraph character in word-wrap mode and goes in text mode.
// 1 when it did so (the line ends a paragraph); -1 without memory.
int FillLine(InstanceRecord* rec, int line, const char* text, const uint8_t* lead, int count) {
    const bool crlf = count >= 2 && text[count - 2] == '\r' && text[count - 1] == '\n';
    // For "ab" with CR LF, 4 characters, word-wrap mode keeps 3, the last to become the paragraph
    // character, and text mode keeps 2.
    const int kept = crlf ? (rec->wordWrap ? count - 1 : count - 2) : count;
    // A bare CR LF in text mode leaves the line empty but still reports a line end.
    if (kept == 0) return crlf ? 1 : 0;
    if (!LineAlloc(rec, line, 0, kept)) return -1;
    if (!PutLineChars(rec, line, 0, kept, text, lead, nullptr, nullptr)) return -1;
    // Overwrites the CR that was kept as a place holder.
    if (crlf && rec->wordWrap) LineAt(rec, line)->text[kept - 1] = static_cast<char>(rec->paraChar);
    return crlf ? 1 : 0;
}

// The info block is created only when there is a flag to put in it, and flags already set are
// kept.
void GiveInfoFlags(InstanceRecord* rec, int line, uint32_t flags) {
    if (!flags) return;
    LineRecord* rl = LineAt(rec, line);
    LineInfo* info = rl->info ? rl->info : AllocLineInfo(rec, line);
    if (info) info->flags |= flags;
}

// bytes is the length of the host text and chars that of the split text, where a double-byte
// character counts once. A position of -1 means none was found.
struct TextCounts {
    int bytes = 0;
    int chars = 0;
    int paraLike = 0;
    int crCount = 0;
    int firstCr = -1;
    int lastParaLike = -1;
};

TextCounts CountText(const InstanceRecord* rec, const char* text, int chars, int bytes) {
    TextCounts c;
    c.bytes = bytes;
    c.chars = chars;
    for (int i = 0; i < chars; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        // Paragraph, cell and line-break characters all count as ends here, while a CR is counted
        // apart.
        if (ch == rec->paraChar || ch == rec->cellChar || ch == CHAR_LINE_BREAK) {
            ++c.paraLike;
            c.lastParaLike = i;
        }
        if (ch == '\r') {
            if (c.firstCr < 0) c.firstCr = i;
            ++c.crCount;
        }
    }
    return c;
}

// More than one simple line: the text goes through the buffer insertion.
bool NeedsBufferInsertion(const InstanceRecord* rec, const TextCounts& c) {
    // In text mode a line cannot be wrapped, so a text reaching the length limit does not count as
    // simple.
    if (!rec->wordWrap && c.bytes >= rec->maxLineLen) return true;
    if (c.crCount + c.paraLike > 1) return true;
    // A single CR must start the closing pair: "ab" with CR LF has it at 2 of 4 characters and
    // passes, while "a", CR LF, "b" has it at 1 and does not.
    if (c.crCount == 1 && c.firstCr != c.chars - 2) return true;
    // Likewise a single end mark is simple only as the last character.
    if (c.paraLike == 1 && c.lastParaLike != c.chars - 1) return true;
    return false;
}

int AppendByInsertion(InstanceRecord* rec, const char* text, int fontId, int paraId, int cellId, int frameId) {
    const int last = rec->totalLines - 1;
    LineRecord* lastLine = LineAt(rec, last);
    const int savedCell = lastLine->cell;
    const int savedFrame = lastLine->paraFrame;
    // Zero asks for no cell or frame, so the last line gives up its own during the insertion and
    // has them put back afterwards.
    if (cellId == 0) lastLine->cell = 0;
    if (frameId == 0) lastLine->paraFrame = 0;
    const int savedLine = rec->curLine, savedCol = rec->curCol, savedRow = rec->curRow;
    rec->curRow += last - rec->curLine;
    rec->curLine = last;
    rec->curCol = lastLine->len;
    int result;
    {
        InputFontScope font(rec, fontId);
        const int paraIds[2] = {paraId, -1};
        bool givePara = paraId >= 0 && paraId < rec->paraCount;
        result = InsertTextBuffer(rec, text, nullptr, nullptr, givePara ? paraIds : nullptr, 0);
    }
    lastLine->cell = savedCell;
    lastLine->paraFrame = savedFrame;
    // Appending borrows the cursor; the user's place comes back whether or not the insertion
    // worked.
    rec->curLine = savedLine;
    rec->curCol = savedCol;
    rec->curRow = savedRow;
    return result;
}

// Whole lines at the end of the document, without an undo step.
int AppendLines(InstanceRecord* rec, const SplitText& split, const TextCounts& counts, int fontId, int paraId,
                int cellId, int frameId) {
    const char* text = split.text;
    bool wholeText = true;
    // A limit below 3 or above MAX_LINE_LEN is replaced by MAX_LINE_LEN, which keeps the chunk
    // size above zero.
    const int maxLen = rec->maxLineLen > 2 && rec->maxLineLen <= MAX_LINE_LEN ? rec->maxLineLen : MAX_LINE_LEN;
    // With a limit of 300, word-wrap chunks take 100 characters and text-mode chunks 298, leaving
    // room for a CR LF.
    const int chunkSize = rec->wordWrap ? maxLen / 3 : maxLen - 2;
    bool changed = false;
    int at = 0;
    while (at < counts.chars) {
        const int rest = counts.chars - at;
        int chunk = std::min(rest, chunkSize);
        // A CR LF at the chunk's end stays with it: the line end takes no
        // room, and split off it would make an empty line of its own.
        if (text[at + chunk - 1] == '\r' && text[at + chunk] == '\n')
            chunk += 1;
        else if (text[at + chunk] == '\r' && text[at + chunk + 1] == '\n')
            chunk += 2;
        // A line end inside the chunk, other than the text's closing one, ends it.
        for (int i = at; i + 2 <= at + chunk && i < at + rest - 2; ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                // The pair goes with the text before it: in "ab", CR LF, "cd" the first chunk is 4
                // long and the next starts at "c".
                chunk = i + 2 - at;
                break;
            }
        }
        // The pointer array must have room before the line is inserted. On failure the lines
        // already appended stay, and the result is 0.
        if (!GrowLinePtrArray(rec, rec->totalLines + 1) ||
            !InsertDeleteLines(rec, rec->totalLines - 1, 1, INSDEL_AFTER)) {
            wholeText = false;
            break;
        }
        // Noted before the line is filled, because the document has been changed even if this line
        // is taken out again.
        changed = true;
        const int line = rec->totalLines - 1;
        const int endsPara = FillLine(rec, line, text + at, split.lead ? split.lead + at : nullptr, chunk);
        if (endsPara < 0) {
            // The line without its text is removed, so no empty one is left at the end.
            InsertDeleteLines(rec, line, 1, INSDEL_DELETE);
            wholeText = false;
            break;
        }
        // Follows FillLine, since formats are written for the characters the line now holds.
        DressLine(rec, line, fontId, paraId, cellId, frameId);
        // A line carries the end marks of the cell or row end it holds.
        uint32_t infoFlags = 0;
        for (int i = at; i < at + chunk; ++i) {
            const unsigned char ch = static_cast<unsigned char>(text[i]);
            if (ch == rec->cellChar) infoFlags |= LINFO_CELL_END;
            if (ch == CHAR_ROW_END) infoFlags |= LINFO_ROW_END;
        }
        GiveInfoFlags(rec, line, infoFlags);
        at += chunk;
        const bool lastChunk = at >= counts.chars;
        // In word-wrap mode a CR LF ends a paragraph at any chunk; the last chunk ends one as well
        // when the text held an end mark of its own.
        if ((endsPara == 1 && rec->wordWrap) || (lastChunk && counts.paraLike > 0))
            LineAt(rec, line)->flags = LFLAG_PARA_END;
    }
    // Later undo steps would replay at shifted positions.
    if (changed) FlushUndo(rec);
    return wholeText ? 1 : 0;
}

// Complex text without a cell or frame goes through the buffer insertion, and everything else is
// appended as whole lines. An empty text adds nothing and still returns 1, with the repaint if
// asked for.
int AppendText(InstanceRecord* rec, const char* text, int fontId, int paraId, int cellId, int frameId, int repaint) {
    SplitText split(text);
    if (!split.ok()) return 0;
    const TextCounts counts = CountText(rec, split.text, split.chars, static_cast<int>(strlen(text)));
    int result = 1;
    if (counts.chars > 0) {
        if (cellId <= 0 && frameId <= 0 && NeedsBufferInsertion(rec, counts))
            result = AppendByInsertion(rec, text, fontId, paraId, cellId, frameId);
        else
            result = AppendLines(rec, split, counts, fontId, paraId, cellId, frameId);
    }
    if (repaint) RepaintNow(rec);
    return result;
}

int InsertLine(InstanceRecord* rec, const char* text, int fontId, int paraId, int cellId, int frameId, int repaint) {
    // The length is checked before anything is allocated or moved.
    if (strnlen(text, HOST_LINE_MAX + 1) > HOST_LINE_MAX) return 0;
    if (!GrowLinePtrArray(rec, rec->totalLines + 1)) return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "VyrInsertLine");
    SplitText split(text);
    if (!split.ok()) return 0;
    const int line = rec->curLine;
    if (!InsertDeleteLines(rec, line, 1, INSDEL_BEFORE)) return 0;
    // The cursor line has moved down by one, so the cursor follows it and ends at column 0.
    ++rec->curLine;
    ++rec->curRow;
    rec->curCol = 0;
    // A block at or after the new line stays on its text, as the cursor does.
    auto shiftBlock = [rec, line](int by) {
        // Each end moves on its own: with the new line at 5, a block from 3 to 7 becomes 3 to 8.
        if (rec->hilightType == SEL_NONE) return;
        if (rec->hilightBegLine >= line) rec->hilightBegLine += by;
        if (rec->hilightEndLine >= line) rec->hilightEndLine += by;
    };
    shiftBlock(1);
    int endsPara = FillLine(rec, line, split.text, split.lead, split.chars);
    if (endsPara < 0) {
        // Takes back the line, the cursor's line and row and the block shift, in that order; the
        // column stays 0.
        InsertDeleteLines(rec, line, 1, INSDEL_DELETE);
        --rec->curLine;
        --rec->curRow;
        shiftBlock(-1);
        return 0;
    }
    DressLine(rec, line, fontId, paraId, cellId, frameId);
    // Without a CR LF, the text's last character may itself be an end mark, and the line then gets
    // the matching flags.
    if (endsPara == 0 && split.chars > 0) {
        const unsigned char lastChar = static_cast<unsigned char>(split.text[split.chars - 1]);
        if (lastChar == rec->paraChar) endsPara = 1;
        if (lastChar == rec->cellChar) GiveInfoFlags(rec, line, LINFO_CELL_END);
        if (lastChar == CHAR_ROW_END) GiveInfoFlags(rec, line, LINFO_ROW_END);
    }
    if (endsPara) LineAt(rec, line)->flags = LFLAG_PARA_END;
    // Older undo steps hold positions from before the lines moved down.
    FlushUndo(rec);
    if (repaint) RepaintNow(rec);
    return 1;
}

}  // namespace

// Uses the current input font and gives no paragraph id.
extern "C" int WINAPI InsertVyrText(HWND window, LPCSTR text, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec && text ? InsertAtCursor(rec, text, -1, -1, false, repaint) : 0;
    });
}

// Ids that are not valid are passed over, and the text is still inserted.
extern "C" int WINAPI VyrInsertText(HWND window, LPCSTR text, int fontId, int paraId, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec && text ? InsertAtCursor(rec, text, fontId, paraId, true, repaint) : 0;
    });
}

extern "C" int WINAPI VyrAppendTextEx(HWND window, LPCSTR text, int fontId, int paraId, int cellId, int frameId,
                                      int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec && text ? AppendText(rec, text, fontId, paraId, cellId, frameId, repaint) : 0;
    });
}

extern "C" int WINAPI VyrAppendText(HWND window, LPCSTR text, int fontId, int paraId, int repaint) {
    // With -1 for cell and frame, the new lines keep the ones they were created with.
    return VyrAppendTextEx(window, text, fontId, paraId, -1, -1, repaint);
}

// Inserts before the cursor line and returns 1 only when the line stands with its text.
extern "C" int WINAPI VyrInsertLine(HWND window, LPCSTR text, int fontId, int paraId, int cellId, int frameId,
                                    int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec && text ? InsertLine(rec, text, fontId, paraId, cellId, frameId, repaint) : 0;
    });
}
