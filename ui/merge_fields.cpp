// Mail-merge fields: double-underlined runs whose text names a data item are
// replaced by the item; unlisted names are asked of the host.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "ui/ui.h"

namespace {

// Replaces double-underlined runs of text with the data item whose name they spell. The caller's
// two lists, split at '|', become a table of pointers into those strings, so both strings must
// stay unchanged during the call. The loop then locates a run, joins the parts wrapped onto later
// lines, trims it, looks the name up and, failing that, asks the parent window. The line and
// column pair carries the search position through all these steps and has to end up behind the
// handled field. Rewrapping and painting wait until the search finds no more runs.
constexpr int MERGE_TABLE_START = 101;
constexpr int MERGE_TABLE_STEP = 100;
constexpr int MERGE_BUFFER_BYTES = 604;
constexpr int MERGE_FIELD_MAX = 300;   // characters of a run that are taken
constexpr int MERGE_SHORT_DATA = 100;  // bytes that always fit a line
constexpr int HOST_ANSWER_MAX = 32767;

// The table of items, from OurAlloc, grown by 100 items when full.
class MergeTable {
public:
    ~MergeTable() { OurFree(items_); }
    bool init() {
        items_ = static_cast<MergeItem*>(OurAlloc(MERGE_TABLE_START * int(sizeof(MergeItem))));
        capacity_ = items_ ? MERGE_TABLE_START : 0;
        return items_ != nullptr;
    }
    bool add(const char* name, int nameLen) {
        if (count_ == capacity_) {
            // The result goes into a local first, so on failure items_ still owns the old block
            // and the destructor frees it. The first growth goes from 101 to 201 items. The block
            // may move, so a reference taken from operator[] must not be kept across an add.
            void* grown = OurRealloc(items_, (capacity_ + MERGE_TABLE_STEP) * int(sizeof(MergeItem)));
            if (!grown) return false;
            items_ = static_cast<MergeItem*>(grown);
            capacity_ += MERGE_TABLE_STEP;
        }
        // The item keeps a pointer into the caller's list, not a copy. The name may be followed by
        // '|' instead of a zero, so it has to be read together with its length.
        items_[count_++] = {name, nullptr, nameLen, 0};
        return true;
    }
    int count() const { return count_; }
    // There is no range check; callers keep i below count().
    MergeItem& operator[](int i) { return items_[i]; }

private:
    MergeItem* items_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

// Releases a block on every way out of the scope, which covers the many early returns below.
struct FreeBlock {
    void* p;
    ~FreeBlock() { OurFree(p); }
};

bool IsFieldStop(const InstanceRecord* rec, unsigned char ch) {
    if (ch == rec->paraChar || ch == rec->cellChar) return true;
    // breakChars is zero-terminated, so a zero byte is never matched by this loop.
    for (const char* b = rec->breakChars; *b; ++b)
        if (static_cast<unsigned char>(*b) == ch) return true;
    return false;
}

// An id outside the font table counts as not being a field. A double-underlined picture is also
// refused, since its character is not part of a name.
bool IsFieldChar(const InstanceRecord* rec, int line, int col) {
    const int id = GetCharFormatId(rec, line, col);
    if (!rec->fontTable || id < 0 || id >= rec->totalFonts) return false;
    const uint32_t style = rec->fontTable[id].style;
    return (style & CSTYLE_DOUBLE_UNDERLINE) && !(style & CSTYLE_PICTURE);
}

// Yields 0 for a missing line or a column outside it, so the scanning loops can probe without
// checking bounds themselves.
unsigned char CharAt(const InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && col >= 0 && col < rl->len ? static_cast<unsigned char>(rl->text[col]) : 0;
}

// The bytes of count characters from (line, col), lead bytes joined.
std::string FieldBytes(const InstanceRecord* rec, int line, int col, int count) {
    std::string out;
    const LineRecord* rl = LineAt(rec, line);
    for (int k = col; rl && k < col + count && k < rl->len; ++k) {
        // A double-byte character gives two bytes here but counts as one in count, so the result
        // can be up to twice as long as the character count.
        if (gMbcsMode && rl->lead && rl->lead[k]) out.push_back(char(rl->lead[k]));
        out.push_back(rl->text[k]);
    }
    return out;
}

// A field wrapped over the following lines is joined onto its own line, as
// long as the line stays within the longest line; *joined tells the caller
// that the lines need wrapping again.
int JoinWrappedField(InstanceRecord* rec, int line, int end, bool* joined) {
    const LineRecord* rl = LineAt(rec, line);
    // Text is pulled up only if the run reaches the end of its line and the line does not close a
    // paragraph or end at a break. Otherwise the next line cannot continue the field.
    if (!rl || end < rl->len || (rl->flags & (LFLAG_PARA_END | LFLAG_BREAK_END))) return end;
    for (int next = line + 1; next < rec->totalLines;) {
        const int len = LineLength(rec, next);
        if (len == 0) {
            ++next;
            continue;
        }
        int take = 0;
        while (take < len && !IsFieldStop(rec, CharAt(rec, next, take)) && IsFieldChar(rec, next, take)) ++take;
        // The whole joined line is measured, not just the field. With a maxLineLen of 299 or more,
        // a line of 290 characters can take 9 more but not 10.
        const int limit = std::min(MERGE_FIELD_MAX - 1, rec->maxLineLen);
        if (take == 0 || LineLength(rec, line) + take > limit) break;
        const int at = LineLength(rec, line);
        // The line is first lengthened, then filled. If the move fails, it is cut back to its old
        // length, so no unset characters remain at its end.
        if (!LineAlloc(rec, line, at, at + take)) break;
        if (!MoveLineChars(rec, next, 0, line, at, take)) {
            LineAlloc(rec, line, at + take, at);
            break;
        }
        InsertDeleteChars(rec, next, 0, take, INSDEL_DELETE);
        *joined = true;
        // With a line of 40 characters and 5 field characters on the next one, at is 40 and end
        // becomes 45.
        end = at + take;
        // A remainder on the next line means the field ended there. A line taken whole may be
        // followed by more of the field, so the search goes on.
        if (take < len) break;
        ++next;
    }
    return end;
}

// The data in place of count characters at (line, col); 0 when it does not fit.
int PutFieldData(InstanceRecord* rec, int line, int col, int n, const char* data, bool* rewrap) {
    char* chars = nullptr;
    uint8_t* lead = nullptr;
    // d counts characters, not bytes. The split arrays serve for this count; the writing below
    // works from data itself.
    const int d = SplitMbcsAlloc(data, &chars, &lead);
    FreeBlock freeChars{chars}, freeLead{lead};
    if (!chars) return 0;
    // The length after the replacement decides: a line of 80 with a name of 6 and data of 10
    // becomes 84. Without word wrap an overlong line is refused with -1, which the caller tells
    // apart from the 0 of a failure.
    if (LineLength(rec, line) - n + d > rec->maxLineLen) {
        if (!rec->wordWrap) return -1;
        // The insertion breaks the line at the longest line; the wrap tidies up.
        const int start = RowColToAbs(rec, line, col);
        *rewrap = true;
        return ReplaceRange(rec, data, start, start + n - 1) ? 1 : 0;
    }
    // The format of the name's last character is read before any text shifts, because the added
    // characters take it over.
    const uint16_t lastId = uint16_t(GetCharFormatId(rec, line, col + n - 1));
    if (d > n)
        InsertDeleteChars(rec, line, col + n - 1, d - n, INSDEL_AFTER);
    else if (d < n)
        InsertDeleteChars(rec, line, col + d, n - d, INSDEL_DELETE);
    if (d > 0) WriteLineText(rec, data, line, col);
    if (d > n) {
        // For a name of 4 and data of 7, three characters were inserted behind the name. They get
        // the saved format and tag 0, while the first four keep their own.
        std::vector<uint16_t> ids(size_t(d - n), lastId), tags(size_t(d - n), 0);
        PutLineChars(rec, line, col + n, d - n, nullptr, nullptr, ids.data(), tags.data());
    }
    ++rec->modifyCount;
    return 1;
}

int MergeFields(InstanceRecord* rec, const char* names, const char* data, int repaint) {
    MergeTable table;
    if (!table.init()) return 0;
    void* buffer = OurAlloc(MERGE_BUFFER_BYTES);
    FreeBlock freeBuffer{buffer};
    if (!buffer) return 0;

    // Names: none may be empty; a closing '|' opens no further name.
    for (const char* p = names;;) {
        const char* bar = strchr(p, '|');
        const int len = bar ? int(bar - p) : int(strlen(p));
        // "a||b" and an empty list both stop here, before any text is touched.
        if (len == 0) return ReportError(rec, MSG_MERGE_EMPTY_NAME, "");
        if (!table.add(p, len)) return 0;
        if (!bar || !bar[1]) break;
        p = bar + 1;
    }
    // Data: empty items allowed, a closing '|' opens an empty last item.
    int dataCount = 0;
    for (const char* p = data;;) {
        const char* bar = strchr(p, '|');
        const int len = bar ? int(bar - p) : int(strlen(p));
        // Surplus items are counted but not stored, so the comparison below sees the true number.
        // Names "a|b|" make two, while data "1|2|" makes three and is rejected.
        if (dataCount < table.count()) {
            table[dataCount].data = p;
            table[dataCount].dataLen = len;
        }
        ++dataCount;
        if (!bar) break;
        p = bar + 1;
    }
    if (dataCount != table.count()) return ReportError(rec, MSG_MERGE_COUNT_MISMATCH, "");

    bool changed = false, rewrap = false;
    int line = 0, col = 0;
    for (;;) {
        int count = 0;
        if (!LocateStyleRun(rec, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count)) break;
        // Paragraph, cell and break characters can carry the underline too. They are stepped over
        // at the front here and cut off at the end below, so they are never replaced.
        while (count > 0 && IsFieldStop(rec, CharAt(rec, line, col))) {
            ++col;
            --count;
        }
        if (count == 0) continue;
        if (count > MERGE_FIELD_MAX) {
            col += count;  // longer than any field the control keeps
            continue;
        }
        int end = JoinWrappedField(rec, line, col + count, &rewrap);
        while (end > col && IsFieldStop(rec, CharAt(rec, line, end - 1))) --end;
        int lead = 0, trail = 0;
        while (col + lead < end && CharAt(rec, line, col + lead) == ' ') ++lead;
        while (end - trail > col + lead && CharAt(rec, line, end - trail - 1) == ' ') ++trail;
        // The outer spaces stay in the text. For a run from column 10 to 17 with two spaces in
        // front and one behind, fieldCol is 12 and n is 4.
        const int fieldCol = col + lead;
        const int n = end - trail - fieldCol;
        if (n <= 0) {
            // A run of nothing but spaces is passed by at least one column, so the search cannot
            // find it again forever.
            col = std::max(end, col + 1);
            continue;
        }
        const std::string name = FieldBytes(rec, line, fieldCol, n);
        // A name has at most 300 characters of two bytes each, so with its zero it needs 601 of
        // the 604 bytes.
        memcpy(buffer, name.c_str(), name.size() + 1);

        std::string value;
        bool have = false;
        for (int i = 0; i < table.count() && !have; ++i) {
            // Lengths in bytes are compared first, then the text without regard to case. With
            // duplicate names the first one wins, and a match with empty data still counts as
            // found.
            const MergeItem& item = table[i];
            if (item.nameLen != int(name.size())) continue;
            if (lstrcmpiA(std::string(item.name, size_t(item.nameLen)).c_str(), name.c_str()) == 0) {
                value.assign(item.data, size_t(item.dataLen));
                have = true;
            }
        }
        if (!have && rec->hwndParent) {
            // The control is disabled while the host answers and enabled again only if it was
            // enabled before. The host may destroy the control during the call, so the handle is
            // copied beforehand and nothing in rec is read until the guard has confirmed it.
            const BOOL wasDisabled = EnableWindow(rec->hWnd, FALSE);
            HWND self = rec->hWnd;
            RecordGuard guard(rec);
            LRESULT answer = SendMessageA(rec->hwndParent, NOTIFY_MERGE_FIELD, WPARAM(self), LPARAM(buffer));
            if (!guard.alive()) return 0;
            if (!wasDisabled) EnableWindow(self, TRUE);
            if (answer) {
                const char* text = reinterpret_cast<const char*>(answer);
                // The answer is copied at once and cut at 32767 bytes.
                value.assign(text, strnlen(text, HOST_ANSWER_MAX));
                have = true;
            }
        }
        if (!have) {
            // A name nobody knows stays in the text, underline included.
            col = end;
            continue;
        }
        if (int(value.size()) > MERGE_SHORT_DATA) {
            if (!rec->wordWrap) return ReportError(rec, MSG_MERGE_DATA_TOO_LONG, "");
            rewrap = true;
        }
        const int put = PutFieldData(rec, line, fieldCol, n, value.c_str(), &rewrap);
        if (put < 0) return ReportError(rec, MSG_MERGE_DATA_TOO_LONG, "");
        if (put == 0) return 0;
        changed = true;
        // From here on characters are counted, not bytes. Two leading spaces, 10 characters of
        // data and one trailing space make a block of 13, which is restyled as a whole.
        const int d = MbcsStrLen(value.c_str());
        const int blockChars = lead + d + trail;
        if (blockChars > 0) {
            SelectCharRange(rec, line, col, blockChars);
            SetVyrCharStyle(rec->hWnd, CSTYLE_DOUBLE_UNDERLINE, 0, 0);
        }
        // Long data may have been broken over several lines, so the next position is found by
        // counting characters instead of adding to the column.
        AdvanceChars(rec, line, col, blockChars, &line, &col);
    }
    if (changed) FlushUndo(rec);  // steps recorded before would replay at shifted positions
    // The wrap must precede the painting, which would otherwise show the overlong or joined lines.
    if (rewrap) VyrRewrap(rec->hWnd);
    if (repaint) PaintWindow(rec);
    return 1;
}

}  // namespace

extern "C" int WINAPI VyrMergeFields(HWND window, LPCSTR names, LPCSTR data, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // A missing list means there is nothing to merge and counts as success, while an unknown
        // window gives 0.
        if (!names || !data) return 1;
        NoteCall(__func__);
        return MergeFields(rec, names, data, repaint);
    });
}
