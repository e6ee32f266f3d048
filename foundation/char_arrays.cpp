/*
 * Keeps the parallel arrays of a line in step: its text, format ids, tag ids and lead bytes.
 * Format ids are either one packed id for the whole line or an array with an entry per character,
 * while tag ids and lead bytes exist only where needed. LineAlloc resizes whatever a line has, and
 * the insert, move, get and put routines build on it or on the lock calls. A lock expands an array
 * for writing and the matching unlock folds it back when it carries no information, so the pointer
 * ends with the unlock. GetEffectiveFormatId reads the same arrays to choose the format of typed
 * text.
 */
#include "foundation/char_arrays.h"

#include <algorithm>
#include <cstring>

#include "format/font_table.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"

namespace {

// Packing, unpacking and the locks change a line's form, not the document.
class KeepModifyCount {
public:
    // The allocators raise modifyCount on entry; the destructor puts the saved value back on every
    // return path of the enclosing scope.
    explicit KeepModifyCount(InstanceRecord* rec) : rec_(rec), saved_(rec->modifyCount) {}
    ~KeepModifyCount() { rec_->modifyCount = saved_; }
    KeepModifyCount(const KeepModifyCount&) = delete;
    KeepModifyCount& operator=(const KeepModifyCount&) = delete;

private:
    InstanceRecord* rec_;
    int saved_;
};

// With word wrap on, PackLineFormatIds leaves a line with one of these flags expanded even when
// its ids are all equal.
constexpr uint32_t NEVER_PACKED_IN_WRAP = LFLAG_HAS_NB_SPACE | LFLAG_HAS_NB_DASH | LFLAG_HAS_OPT_HYPHEN;

int Report(InstanceRecord* rec, const char* routine) { return ReportError(rec, MSG_OUT_OF_MEMORY, routine); }

// Resizes a heap array to entries + 1 entries of entrySize bytes.  A shrink
// that the heap refuses keeps the larger block: the array still holds every
// character.
bool ResizeArray(void** array, int entrySize, int oldCount, int newCount) {
    void* resized = *array ? sReAlloc(*array, (newCount + 1) * entrySize) : sAlloc((newCount + 1) * entrySize);
    if (!resized) return *array && newCount < oldCount;
    int from = *array ? std::max(oldCount, 0) : 0;
    // Growing a 16-bit array from 3 to 5 entries allocates 6 and clears entries 3 to 5, the
    // closing one included. A shrink clears nothing.
    if (from <= newCount)
        FillBytes(static_cast<char*>(resized) + from * entrySize, 0, (newCount + 1 - from) * entrySize);
    *array = resized;
    return true;
}

// Tag ids and lead bytes follow the same rules: made zero-filled, resized with
// new entries 0, freed at a count of 0.
int ResizeOptional(InstanceRecord* rec, void** array, int entrySize, int oldCount, int newCount, bool mayCreate,
                   const char* routine) {
    if (oldCount < 0 || newCount < 0) return 0;
    // Counted before anything is tested, so a call that leaves the array alone raises the count
    // too; callers that only change the form wrap it in KeepModifyCount.
    ++rec->modifyCount;
    if (!*array) {
        // Success without an array: a return of 1 does not prove that *array is set.
        if (newCount == 0 || !mayCreate) return 1;
        // With no array the caller's old count means nothing, so every entry starts at 0.
        return ResizeArray(array, entrySize, 0, newCount) ? 1 : Report(rec, routine);
    }
    if (newCount == 0) {
        sFree(*array);
        *array = nullptr;
        return 1;
    }
    if (oldCount == newCount) return 1;
    return ResizeArray(array, entrySize, oldCount, newCount) ? 1 : Report(rec, routine);
}

uint32_t StyleOf(const InstanceRecord* rec, int id) {
    // An id outside the font table has no style bits, so the style tests below treat it as plain
    // text.
    return rec->fontTable && id >= 0 && id < rec->totalFonts ? rec->fontTable[id].style : 0;
}

int FieldOf(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts ? rec->fontTable[id].fieldId : FIELD_NONE;
}

void LowerFirstDirtyLine(InstanceRecord* rec, int line) {
    // The first dirty line only ever moves up here; with PSTATE_KEEP_DIRTY_LINE set it stays where
    // it is.
    if (!(rec->paintState & PSTATE_KEEP_DIRTY_LINE)) rec->firstDirtyLine = std::min(rec->firstDirtyLine, line);
}

// Moves the characters from..len - 1 of every array the line has by shift.
void ShiftChars(LineRecord* rl, int from, int shift, int tail) {
    // A positive shift needs the arrays grown beforehand, a negative one needs them shrunk
    // afterwards. A packed line has no ids to move, and the 16-bit arrays pass their size in
    // bytes.
    if (tail <= 0) return;
    MoveBytes(rl->text + from, rl->text + from + shift, tail);
    if (!IsPackedFormat(rl)) MoveWords(rl->cfmt.ids + from, rl->cfmt.ids + from + shift, tail * 2);
    if (rl->ctid) MoveWords(rl->ctid + from, rl->ctid + from + shift, tail * 2);
    if (rl->lead) MoveBytes(rl->lead + from, rl->lead + from + shift, tail);
}

bool AllZero(const void* bytes, int count) {
    auto* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < count; ++i)
        if (p[i]) return false;
    return true;
}

// The format for typed text taken from the lines above: the last character of
// the nearest line that holds one besides a final break character.
int FormatAbove(const InstanceRecord* rec, int line) {
    for (int l = line - 1; l >= 0; --l) {
        const LineRecord* rl = LineAt(rec, l);
        if (!rl) continue;
        // A line of one character that is its break counts as empty and is passed over; one of 5
        // characters ending in a break gives the id at column 3.
        int chars = rl->len - ((rl->flags & LFLAG_BREAK_END) ? 1 : 0);
        if (chars > 0) return GetCharFormatId(rec, l, chars - 1);
    }
    return 0;
}

}  // namespace

// Resizes the side arrays first and the text last, and sets len only once the text has its new
// size. After a failure len is still the old length, though side arrays handled earlier may
// already have the new one.
int LineAlloc(InstanceRecord* rec, int line, int oldLen, int newLen) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || oldLen < 0 || newLen < 0) return 0;
    ++rec->modifyCount;
    NoteLineChange(rec, line);
    if (oldLen == 0 && newLen == 0) {
        // A record that holds nothing: its pointers are not trusted, only cleared.
        rl->text = nullptr;
        rl->len = 0;
        rl->info = nullptr;
        return 1;
    }
    // A packed line is skipped because its id holds for any length: with id 7, growing from 3 to
    // 10 gives ten characters of format 7. In an expanded line the new entries are 0.
    if (!IsPackedFormat(rl) && !FmtAlloc(rec, line, oldLen, newLen)) return Report(rec, "LineAlloc");
    if (rl->ctid && !CtidAlloc(rec, line, oldLen, newLen)) return Report(rec, "LineAlloc");
    if (rl->lead && !LeadAlloc(rec, line, oldLen, newLen)) return Report(rec, "LineAlloc");
    if (oldLen == newLen) {
        rl->len = newLen;
        return 1;
    }
    // Existing tag ids and lead bytes were freed by the calls above at a count of 0; the text and
    // the line info remain to be released.
    if (newLen == 0) {
        sFree(rl->text);
        rl->text = nullptr;
        rl->len = 0;
        FreeLineInfo(rec, line);
        return 1;
    }
    char* text = static_cast<char*>(rl->text ? sReAlloc(rl->text, newLen) : sAlloc(newLen));
    if (!text) {
        if (!rl->text || newLen > oldLen) return Report(rec, "LineAlloc");
        text = rl->text;  // a refused shrink keeps the larger block
    }
    text[newLen] = '\0';
    rl->text = text;
    rl->len = newLen;
    return 1;
}

// Resizes an expanded id array, or turns a packed line into an expanded one even when both counts
// are equal, which is what UnpackLineFormatIds relies on. A count of 0 returns the line to the
// packed form.
int FmtAlloc(InstanceRecord* rec, int line, int oldCount, int newCount) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || oldCount < 0 || newCount < 0) return 0;
    ++rec->modifyCount;
    if (newCount == 0) {
        // An empty line is always packed with id 0: it never has neither form.
        if (!IsPackedFormat(rl)) sFree(rl->cfmt.ids);
        SetPackedFormat(rl, 0);
        return 1;
    }
    if (IsPackedFormat(rl)) {
        auto* ids = static_cast<uint16_t*>(sAlloc((newCount + 1) * 2));
        if (!ids) return Report(rec, "FmtAlloc");
        uint16_t id = rl->cfmt.packed.id;
        // Only characters that existed before take over the packed id. With id 7, going from 3 to
        // 5 gives 7 7 7 0 0 and a closing 0.
        int kept = std::min(oldCount, newCount);
        for (int i = 0; i <= newCount; ++i) ids[i] = i < kept ? id : 0;
        rl->cfmt.ids = ids;
        return 1;
    }
    if (oldCount == newCount && rl->cfmt.ids) return 1;
    void* ids = rl->cfmt.ids;
    // A line marked as expanded but without an array starts from 0 entries, so all its ids become
    // 0.
    if (!ResizeArray(&ids, 2, rl->cfmt.ids ? oldCount : 0, newCount)) return Report(rec, "FmtAlloc");
    rl->cfmt.ids = static_cast<uint16_t*>(ids);
    return 1;
}

int CtidAlloc(InstanceRecord* rec, int line, int oldCount, int newCount) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    void* ids = rl->ctid;
    int result = ResizeOptional(rec, &ids, 2, oldCount, newCount, true, "CtidAlloc");
    // Stored back after a failure as well: ResizeOptional then leaves the pointer at the old
    // block.
    rl->ctid = static_cast<uint16_t*>(ids);
    return result;
}

// An array that exists is resized in any mode; the mode only decides whether a new one may be
// made.
int LeadAlloc(InstanceRecord* rec, int line, int oldCount, int newCount) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    void* bytes = rl->lead;
    // Without a multi-byte code page every character is single-byte: no array is made.
    int result = ResizeOptional(rec, &bytes, 1, oldCount, newCount, gMbcsMode != 0, "LeadAlloc");
    rl->lead = static_cast<uint8_t*>(bytes);
    return result;
}

// Opens a gap of count characters or, for any other code, deletes count characters at column. An
// insert clamps the column into the line, while a delete out of range is refused. The text bytes
// of a new gap are not set here; the caller writes them.
int InsertDeleteChars(InstanceRecord* rec, int line, int column, int count, int code) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || count <= 0) return 0;
    int len = rl->len;
    if (code == INSDEL_AFTER || code == INSDEL_BEFORE) {
        // The gap always lies within the new length, next to existing text.
        int gap = code == INSDEL_AFTER ? std::clamp(column, -1, std::max(len - 1, -1)) + 1 : std::clamp(column, 0, len);
        if (!LineAlloc(rec, line, len, len + count)) return 0;
        int tail = len - gap;
        ShiftChars(rl, gap, count, tail);
        if (tail > 0) {
            // The gap takes the format of the character after it; at the end it
            // keeps what the resize gave (0, or the packed id).
            if (!IsPackedFormat(rl)) {
                uint16_t id = rl->cfmt.ids[gap + count];
                for (int i = gap; i < gap + count; ++i) rl->cfmt.ids[i] = id;
            }
            // The shift leaves old entries behind in the gap. Unlike the format, tags and lead
            // bytes are not inherited by the new characters.
            if (rl->ctid) FillBytes(rl->ctid + gap, 0, count * 2);
            if (rl->lead) FillBytes(rl->lead + gap, 0, count);
        }
    } else {
        // Only a run that lies wholly inside the line is deleted.
        if (column < 0 || column + count > len) return 0;
        // The run is searched before the shift overwrites it. AfterMessage acts on these two marks
        // when a section break has gone.
        for (int i = column; i < column + count; ++i) {
            if (static_cast<unsigned char>(rl->text[i]) == CHAR_SECTION_BREAK) {
                rec->sectionsDirty = 1;
                rec->sectionsChanged = 1;
            }
        }
        // Deleting 3 of 10 characters at column 2 moves the 5 from column 5 down to column 2 and
        // then cuts the length to 7. Shrinking first would cut off characters still to be moved.
        ShiftChars(rl, column + count, -count, len - column - count);
        LineAlloc(rec, line, len, len - count);  // a shrink cannot fail
    }
    LowerFirstDirtyLine(rec, line);
    return 1;
}

// Copies count characters with their formats, tags and lead bytes over existing characters of the
// target. The source text is not removed and the target does not grow, so it must already have the
// room. modifyCount is not raised.
int MoveLineChars(InstanceRecord* rec, int sourceLine, int sourceCol, int targetLine, int targetCol, int count) {
    LineRecord* source = LineAt(rec, sourceLine);
    LineRecord* target = LineAt(rec, targetLine);
    if (!source || !target || count < 0) return 0;
    if (sourceCol < 0 || sourceCol + count > source->len || targetCol < 0 || targetCol + count > target->len) return 0;
    if (count == 0) return 1;
    // Only the target's arrays are made, and only those the copy changes:
    // moving text between lines without tags or lead bytes allocates nothing.
    bool ids = !(IsPackedFormat(source) && IsPackedFormat(target) && source->cfmt.packed.id == target->cfmt.packed.id);
    bool tags = source->ctid || target->ctid;
    bool leads = gMbcsMode && (source->lead || target->lead);
    // Every array is made before anything is copied, so a failure copies nothing.
    uint16_t* targetIds = ids ? LockLineFormatIds(rec, targetLine) : nullptr;
    uint16_t* targetTags = tags ? LockLineTagIds(rec, targetLine) : nullptr;
    uint8_t* targetLead = leads ? LockLeadBytes(rec, targetLine) : nullptr;
    bool ok = (!ids || targetIds) && (!tags || targetTags) && (!leads || targetLead);
    if (ok) {
        MoveBytes(source->text + sourceCol, target->text + targetCol, count);
        // Within one line the lock has expanded the source too.
        if (ids && IsPackedFormat(source))
            std::fill(targetIds + targetCol, targetIds + targetCol + count, source->cfmt.packed.id);
        else if (ids)
            MoveWords(source->cfmt.ids + sourceCol, targetIds + targetCol, count * 2);
        // A target with tags but a source without gets zeros, otherwise the copied characters
        // would carry the tags of those they replace. Lead bytes follow the same rule.
        if (tags && source->ctid)
            MoveWords(source->ctid + sourceCol, targetTags + targetCol, count * 2);
        else if (tags)
            FillBytes(targetTags + targetCol, 0, count * 2);
        if (leads && source->lead)
            MoveBytes(source->lead + sourceCol, targetLead + targetCol, count);
        else if (leads)
            FillBytes(targetLead + targetCol, 0, count);
    }
    // Runs after a failed lock too, so that arrays already expanded are folded back.
    if (ids) UnlockLineFormatIds(rec, targetLine);
    if (tags) UnlockLineTagIds(rec, targetLine);
    if (leads) UnlockLeadBytes(rec, targetLine);
    return ok ? 1 : 0;
}

// Copies a range out without changing the line's form: a packed id is written count times and a
// missing optional array reads as zeros. Any output may be null. A range that does not fit is
// refused whole, not cut.
int GetLineChars(InstanceRecord* rec, int line, int column, int count, char* textOut, uint8_t* leadOut,
                 uint16_t* formatIdsOut, uint16_t* tagIdsOut) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || count < 0 || column + count > rl->len) return 0;
    if (textOut) {
        MoveBytes(rl->text + column, textOut, count);
        // textOut needs room for count + 1 bytes, the other buffers for count entries.
        textOut[count] = '\0';
    }
    // Outside multi-byte mode leadOut is not written at all, so its content stays the caller's.
    if (leadOut && gMbcsMode) {
        if (rl->lead)
            MoveBytes(rl->lead + column, leadOut, count);
        else
            FillBytes(leadOut, 0, count);
    }
    if (formatIdsOut) {
        if (IsPackedFormat(rl))
            std::fill(formatIdsOut, formatIdsOut + count, rl->cfmt.packed.id);
        else
            MoveWords(rl->cfmt.ids + column, formatIdsOut, count * 2);
    }
    if (tagIdsOut) {
        if (rl->ctid)
            MoveWords(rl->ctid + column, tagIdsOut, count * 2);
        else
            FillBytes(tagIdsOut, 0, count * 2);
    }
    return 1;
}

// Overwrites a range that must already exist. A null input leaves that array as it is, so formats
// can be set without touching the text. Locks are all taken before the first write, and the
// unlocks pack the line again if its ids came out equal.
int PutLineChars(InstanceRecord* rec, int line, int column, int count, const char* text, const uint8_t* lead,
                 const uint16_t* formatIds, const uint16_t* tagIds) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || count < 0 || column + count > rl->len) return 0;
    // Tested before the locks, since on an empty line they return null, which would look like a
    // failure.
    if (count == 0) return 1;
    bool withLead = lead && gMbcsMode;
    uint16_t* ids = formatIds ? LockLineFormatIds(rec, line) : nullptr;
    uint16_t* tags = tagIds ? LockLineTagIds(rec, line) : nullptr;
    uint8_t* leads = withLead ? LockLeadBytes(rec, line) : nullptr;
    bool ok = (!formatIds || ids) && (!tagIds || tags) && (!withLead || leads);
    if (ok) {
        if (text) MoveBytes(text, rl->text + column, count);
        if (ids) MoveWords(formatIds, ids + column, count * 2);
        if (tags) MoveWords(tagIds, tags + column, count * 2);
        if (leads) MoveBytes(lead, leads + column, count);
    }
    if (formatIds) UnlockLineFormatIds(rec, line);
    if (tagIds) UnlockLineTagIds(rec, line);
    if (withLead) UnlockLeadBytes(rec, line);
    return ok ? 1 : 0;
}

// Splits a multi-byte string into characters and lead bytes and writes them over the line from
// column on, lengthening it when they pass its end. A column equal to the length appends.
int WriteLineText(InstanceRecord* rec, const char* mbcs, int line, int column) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || !mbcs || column < 0 || column > rl->len) return 0;
    char* text = nullptr;
    uint8_t* lead = nullptr;
    int chars = SplitMbcsAlloc(mbcs, &text, &lead);
    if (!text) return 0;
    int oldLen = rl->len;
    // With 5 characters, writing 4 at column 3 gives a length of 7; writing 1 there keeps 5.
    int newLen = std::max(oldLen, column + chars);
    bool hasLead = lead && !AllZero(lead, chars);
    bool madeLead = false;
    bool ok = true;
    if (gMbcsMode && hasLead && !rl->lead) {
        // Made at the final size first, so that a failure leaves the line as it was.
        ok = LeadAlloc(rec, line, 0, newLen) != 0;
        madeLead = ok;
    }
    // LineAlloc resizes the lead array as well, which at this point may already have newLen
    // entries; only its new tail is cleared again.
    if (ok && newLen > oldLen && !LineAlloc(rec, line, oldLen, newLen)) {
        ok = false;
        if (madeLead) {
            sFree(rl->lead);
            rl->lead = nullptr;
        }
    }
    if (ok) {
        MoveBytes(text, rl->text + column, chars);
        if (rl->lead) {
            // Characters without lead bytes must clear the entries of those they replace. If that
            // leaves only zeros, the unlock frees the array.
            for (int i = 0; i < chars; ++i) rl->lead[column + i] = lead ? lead[i] : 0;
            UnlockLeadBytes(rec, line);
        }
    }
    OurFree(text);
    OurFree(lead);
    return ok ? 1 : 0;
}

// Returns an array with one id per character, or null for an empty line, which stays packed.
// Unlocking may free the array, so the pointer must not be used after it.
uint16_t* LockLineFormatIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || !UnpackLineFormatIds(rec, line) || IsPackedFormat(rl)) return nullptr;
    return rl->cfmt.ids;
}

// The result is dropped on purpose of the form only: a line that cannot be packed simply stays
// expanded.
void UnlockLineFormatIds(InstanceRecord* rec, int line) { PackLineFormatIds(rec, line); }

// A line without tags gets a zero-filled array, which the unlock frees again if no tag was
// written.
uint16_t* LockLineTagIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0 || !AllocLineTagIds(rec, line)) return nullptr;
    return rl->ctid;
}

void UnlockLineTagIds(InstanceRecord* rec, int line) { FreeEmptyTagIds(rec, line); }

// Null is the normal answer outside multi-byte mode and for an empty line, so callers have to tell
// these from a failed allocation.
uint8_t* LockLeadBytes(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!gMbcsMode || !rl || rl->len <= 0) return nullptr;
    if (!rl->lead) {
        KeepModifyCount keep(rec);
        if (!LeadAlloc(rec, line, 0, rl->len)) return nullptr;
    }
    return rl->lead;
}

void UnlockLeadBytes(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!gMbcsMode || !rl || !rl->lead) return;
    if (AllZero(rl->lead, rl->len)) {
        sFree(rl->lead);
        rl->lead = nullptr;
    }
}

// Locks whichever arrays are asked for. When one fails the other may still be expanded;
// UnlockLineArrays copes with either state and folds it back.
int LockLineArrays(InstanceRecord* rec, int line, uint16_t** formatIds, uint16_t** tagIds) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    bool ok = true;
    if (formatIds) {
        *formatIds = LockLineFormatIds(rec, line);
        // An empty line has no array to give, so null counts as success there.
        ok = ok && (*formatIds || rl->len == 0);
    }
    if (tagIds) {
        *tagIds = LockLineTagIds(rec, line);
        ok = ok && (*tagIds || rl->len == 0);
    }
    return ok ? 1 : 0;
}

void UnlockLineArrays(InstanceRecord* rec, int line) {
    UnlockLineFormatIds(rec, line);
    UnlockLineTagIds(rec, line);
}

// Hands out the text pointer itself, which can be null for an empty line. Only a request for lead
// bytes can allocate.
int LockLineText(InstanceRecord* rec, int line, char** text, uint8_t** leadBytes) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    if (text) *text = rl->text;
    if (!leadBytes) return 1;
    *leadBytes = LockLeadBytes(rec, line);
    // A null lead array is a failure only in multi-byte mode on a line that has characters.
    return *leadBytes || !gMbcsMode || rl->len == 0 ? 1 : 0;
}

void UnlockLineText(InstanceRecord* rec, int line) { UnlockLeadBytes(rec, line); }

// Returns 1 when the line ends up packed and 0 when it has to stay expanded. Word wrap and
// unwrapped text have different reasons to refuse, then all ids must be equal.
int PackLineFormatIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    if (IsPackedFormat(rl)) return 1;
    KeepModifyCount keep(rec);
    if (rec->wordWrap) {
        if (rl->len <= 0) {
            sFree(rl->cfmt.ids);
            SetPackedFormat(rl, 0);
            return 1;
        }
        // A line with line info keeps its id array while word wrap is on.
        if (rl->info || (rl->flags & NEVER_PACKED_IN_WRAP)) return 0;
    } else if (rl->len > 0 && rl->text && memchr(rl->text, CHAR_TAB, rl->len)) {
        return 0;
    }
    // Ids 4 4 4 become the packed id 4, while 4 4 5 stay an array. A missing array counts as id 0.
    uint16_t id = rl->len > 0 && rl->cfmt.ids ? rl->cfmt.ids[0] : 0;
    for (int i = 1; i < rl->len && rl->cfmt.ids; ++i)
        if (rl->cfmt.ids[i] != id) return 0;
    sFree(rl->cfmt.ids);
    SetPackedFormat(rl, id);
    return 1;
}

int UnpackLineFormatIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    // An empty line stays packed and still reports success, which is why LockLineFormatIds tests
    // the form again.
    if (!IsPackedFormat(rl) || rl->len <= 0) return 1;
    KeepModifyCount keep(rec);
    return FmtAlloc(rec, line, rl->len, rl->len);
}

int AllocLineTagIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return 0;
    if (rl->ctid) return 1;
    KeepModifyCount keep(rec);
    return CtidAlloc(rec, line, 0, rl->len);
}

void FreeEmptyTagIds(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->ctid) return;
    // Tag ids take two bytes each, so the test covers len * 2 bytes.
    if (AllZero(rl->ctid, rl->len * 2)) {
        sFree(rl->ctid);
        rl->ctid = nullptr;
    }
}

// Id 0 stands for any place without a character, so callers may pass a column at or past the
// line's end.
int GetCharFormatId(const InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || column >= rl->len) return 0;
    if (IsPackedFormat(rl)) return rl->cfmt.packed.id;
    return rl->cfmt.ids ? rl->cfmt.ids[column] : 0;
}

// The column may equal the length, the place after the last character. At column 0 the search goes
// up over empty lines: if the line above is empty and the next has 6 characters, its column 5 is
// used.
int GetPrevCharFormatId(const InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || column > rl->len) return 0;
    if (column > 0) return GetCharFormatId(rec, line, column - 1);
    for (int l = line - 1; l >= 0; --l) {
        const LineRecord* above = LineAt(rec, l);
        if (above && above->len > 0) return GetCharFormatId(rec, l, above->len - 1);
    }
    return 0;
}

// Here the column must be on a character. After the last one the search goes down to column 0 of
// the next line that is not empty.
int GetNextCharFormatId(const InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || column >= rl->len) return 0;
    if (column + 1 < rl->len) return GetCharFormatId(rec, line, column + 1);
    for (int l = line + 1; l < rec->totalLines; ++l) {
        const LineRecord* below = LineAt(rec, l);
        if (below && below->len > 0) return GetCharFormatId(rec, l, 0);
    }
    return 0;
}

int GetLeadByteAt(const InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->lead || column < 0 || column >= rl->len) return 0;
    return rl->lead[column];
}

// Chooses the id for typed text in three steps: a candidate from the first rule that fits, a
// correction at the edge of a field, and a check by PickInputFormatId that moves left until an id
// is accepted. The order of the rules is their priority, with a pending inputFontId first.
int GetEffectiveFormatId(InstanceRecord* rec) {
    const int curLine = rec->curLine;
    const int curCol = rec->curCol;
    const bool charBlock = rec->hilightType == SEL_CHAR_BLOCK;
    const LineRecord* cursorLine = LineAt(rec, curLine);
    const int len = cursorLine ? cursorLine->len : 0;
    const LineRecord* prevLine = LineAt(rec, curLine - 1);
    // At column 0 the format comes from the lines above, except in HTML mode, where that holds
    // only for an empty line or a single character in the same paragraph as the line before.
    const bool fromAbove =
        curLine > 0 && (len == 0 || (curCol == 0 && !rec->htmlMode) ||
                        (curCol == 0 && rec->htmlMode && len == 1 && prevLine && cursorLine->para == prevLine->para));

    int candidate;
    if (rec->inputFontId >= 0) {
        candidate = rec->inputFontId;
    } else if (charBlock) {
        // A block may have been marked backwards, so the earlier of its two ends supplies the
        // format.
        bool begFirst = rec->hilightBegLine < rec->hilightEndLine ||
                        (rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol <= rec->hilightEndCol);
        candidate = begFirst ? GetCharFormatId(rec, rec->hilightBegLine, rec->hilightBegCol)
                             : GetCharFormatId(rec, rec->hilightEndLine, rec->hilightEndCol);
    } else if (fromAbove) {
        candidate = FormatAbove(rec, curLine);
    } else if (rec->totalLines == 1 && len == 1) {
        // Has to precede the packed test, which would return the line's own id instead of 0.
        candidate = 0;
    } else if (cursorLine && IsPackedFormat(cursorLine)) {
        candidate = cursorLine->cfmt.packed.id;
    } else if (len > 0 && curCol >= len) {
        candidate = GetCharFormatId(rec, curLine, len - 1);
    } else {
        int before = curCol > 0 ? GetCharFormatId(rec, curLine, curCol - 1) : 0;
        // After a hyperlink the character at the caret decides, so that text typed behind a link
        // does not continue it.
        if (rec->htmlMode && (StyleOf(rec, before) & CSTYLE_HYPERLINK)) {
            candidate = GetCharFormatId(rec, curLine, curCol);
        } else if (curCol > 0) {
            candidate = before;
        } else {
            candidate = GetCharFormatId(rec, curLine, curCol);
            if (rec->htmlMode && (StyleOf(rec, candidate) & CSTYLE_HIDDEN) && !rec->showHiddenText) {
                // Looks right for the first character that is neither hidden nor a link. If there
                // is none the hidden id remains and is left to the check below.
                for (int c = curCol + 1; c < len; ++c) {
                    int later = GetCharFormatId(rec, curLine, c);
                    if (!(StyleOf(rec, later) & (CSTYLE_HIDDEN | CSTYLE_HYPERLINK))) {
                        candidate = later;
                        break;
                    }
                }
            }
        }
    }

    const int at = GetCharFormatId(rec, curLine, curCol);
    // With the caret at the edge of a field the character outside it wins. If both sides lie in
    // fields, column 0 gives 0 and other columns keep the candidate.
    if (FieldOf(rec, candidate) > 0 && !charBlock) {
        if (FieldOf(rec, at) <= 0)
            candidate = at;
        else if (curCol == 0)
            candidate = 0;
    }
    int chosen = candidate;
    if (!PickInputFormatId(rec, &chosen, at)) {
        int right = candidate;
        chosen = 0;
        // With the caret at column 5 the candidate normally comes from column 4, so the search
        // starts at 3. Each refused id becomes the neighbour of the next one to the left, and 0
        // remains when none is accepted.
        for (int n = curCol - 2; n >= 0; --n) {
            int offered = GetCharFormatId(rec, curLine, n);
            int taken = offered;
            if (PickInputFormatId(rec, &taken, right)) {
                chosen = taken;
                break;
            }
            right = offered;
        }
    }
    // A picture's format is never used for text, even when no neighbour could replace it.
    return (StyleOf(rec, chosen) & CSTYLE_PICTURE) ? 0 : chosen;
}

// Tests whether text may be typed with *id, first trading a protected or picture format for the
// neighbour's. Returns 0 when the result is refused, and then *id is unchanged.
int PickInputFormatId(const InstanceRecord* rec, int* id, int neighbour) {
    int chosen = *id;
    uint32_t neighbourStyle = StyleOf(rec, neighbour);
    // The swap needs a neighbour that is not protected itself. With a character block the
    // protected format is kept.
    if ((StyleOf(rec, chosen) & CSTYLE_PROTECT) && !(neighbourStyle & CSTYLE_PROTECT) &&
        rec->hilightType != SEL_CHAR_BLOCK)
        chosen = neighbour;
    if ((StyleOf(rec, chosen) & CSTYLE_PICTURE) && !(neighbourStyle & CSTYLE_PICTURE)) chosen = neighbour;

    uint32_t style = StyleOf(rec, chosen);
    int field = FieldOf(rec, chosen);
    if ((style & CSTYLE_HIDDEN) && !rec->showHiddenText) return 0;
    if ((style & CSTYLE_FNOTE_TEXT) && !rec->editFootnotes) return 0;
    if (style & (CSTYLE_FNOTE_REF | CSTYLE_FNOTE_REST)) return 0;
    if (field > 0 && field != FIELD_CODE && field != FIELD_RESULT) return 0;
    // Field codes take text only while field names are shown, and field results only while they
    // are not.
    if (field == FIELD_CODE && !rec->showFieldNames) return 0;
    if (field == FIELD_RESULT && rec->showFieldNames) return 0;
    *id = chosen;
    return 1;
}
