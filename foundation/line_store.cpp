#include "foundation/line_store.h"

#include <algorithm>
#include <cstring>

#include "format/para_format.h"
#include "format/sections.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {

bool LineLimitApplies(const InstanceRecord* rec) {
    return rec->maxLinesLimit > 0 && !(rec->paintState & PSTATE_NO_LINE_LIMIT);
}

bool SlotInTable(const InstanceRecord* rec, int line) {
    return rec->lineTable && line >= 0 && line <= rec->lineCapacity;
}

// An id inherited from the line before is kept only while it still names an
// entry of its table.
int32_t InheritedId(int32_t id, int32_t count) { return id >= 0 && id < count ? id : 0; }

uint32_t HdrFtrKind(const InstanceRecord* rec, int32_t para) {
    if (!rec->paraTable || para < 0 || para >= rec->paraCount) return 0;
    return rec->paraTable[para].flags & PFLAG_HDRFTR_MASK;
}

void LowerFirstDirtyLine(InstanceRecord* rec, int line) {
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, std::max(line, 0));
}

// Moves the pointers of slots from .. totalLines - 1 by shift (up when
// positive), leaving the vacated slots null.
void ShiftSlots(InstanceRecord* rec, int from, int shift) {
    int moved = rec->totalLines - from;
    if (moved > 0) MoveBytes(rec->lineTable + from, rec->lineTable + from + shift, moved * int(sizeof(LineRecord*)));
    if (shift > 0) {
        for (int i = from; i < from + shift; ++i) rec->lineTable[i] = nullptr;
    } else {
        for (int i = rec->totalLines + shift; i < rec->totalLines; ++i) rec->lineTable[i] = nullptr;
    }
}

// Opens count slots at first (the lines from first on move up) and gives each
// a new line.  When a record cannot be had, the slots opened so far are closed
// again and the table is as it was.
int OpenSlots(InstanceRecord* rec, int first, int count) {
    if (rec->totalLines + count > rec->lineCapacity && !GrowLinePtrArray(rec, rec->totalLines + count)) return 0;
    ShiftSlots(rec, first, count);
    for (int i = 0; i < count; ++i) {
        if (InitLine(rec, first + i)) continue;
        for (int j = 0; j < i; ++j) FreeLine(rec, first + j);
        int total = rec->totalLines;
        rec->totalLines += count;  // the moved lines sit above the gap until they move back
        ShiftSlots(rec, first + count, -count);
        rec->totalLines = total;
        return 0;
    }
    rec->totalLines += count;
    return 1;
}

// Whether a line from firstLine to lastLine ends with ch before its end column.
int RangeEndsWith(const InstanceRecord* rec, unsigned char ch, int firstLine, int lastLine, int lastCol) {
    if (rec->hilightType == SEL_NONE) return 1;
    int from = std::max(firstLine, 0);
    int to = std::min(lastLine, rec->totalLines - 1);
    for (int l = from; l <= to; ++l) {
        const LineRecord* rl = LineAt(rec, l);
        if (!rl || rl->len <= 0 || !rl->text) continue;
        int endCol = l == lastLine ? lastCol : rl->len;
        if (static_cast<unsigned char>(rl->text[rl->len - 1]) == ch && rl->len - 1 < endCol) return 1;
    }
    return 0;
}

}  // namespace

LineRecord* LineAt(const InstanceRecord* rec, int line) {
    if (!rec || !rec->lineTable || line < 0 || line >= rec->totalLines || line > rec->lineCapacity) return nullptr;
    return rec->lineTable[line];
}

int GrowLinePtrArray(InstanceRecord* rec, int need) {
    bool limited = LineLimitApplies(rec);
    if (limited && need > rec->maxLinesLimit) return 0;
    if (need < rec->lineCapacity) return 1;

    int oldCapacity = rec->lineCapacity;
    int newCapacity = oldCapacity + oldCapacity / 4;
    if (need >= newCapacity) newCapacity = need + 1;
    if (limited && newCapacity > rec->maxLinesLimit) newCapacity = rec->maxLinesLimit;
    // At the limit the table already holds need (<= limit) entries.
    if (newCapacity <= oldCapacity && rec->lineTable) return 1;

    auto* grown = static_cast<LineRecord**>(OurAlloc((newCapacity + 1) * int(sizeof(LineRecord*))));
    if (!grown) return 0;
    int kept = rec->lineTable ? oldCapacity + 1 : 0;
    if (kept > 0) MoveBytes(rec->lineTable, grown, kept * int(sizeof(LineRecord*)));
    // Slots past the lines in use are stale; every new one, the spare included, starts null.
    for (int i = std::min(std::max(rec->totalLines, 0), kept); i <= newCapacity; ++i) grown[i] = nullptr;
    OurFree(rec->lineTable);
    rec->lineTable = grown;
    rec->lineCapacity = newCapacity;
    return 1;
}

int AllocLinePtr(InstanceRecord* rec, int line) {
    if (!SlotInTable(rec, line)) return 0;
    LineRecord* record;
    if (rec->freeLineCount > 0) {
        record = rec->freeLineRecords[--rec->freeLineCount];
        rec->freeLineRecords[rec->freeLineCount] = nullptr;
    } else {
        record = static_cast<LineRecord*>(MemAlloc(sizeof(LineRecord)));
        if (!record) return ReportError(rec, MSG_OUT_OF_MEMORY, "AllocLinePtr");
    }
    rec->lineTable[line] = record;
    return 1;
}

void FreeLinePtr(InstanceRecord* rec, int line) {
    if (!SlotInTable(rec, line) || !rec->lineTable[line]) return;
    LineRecord* record = rec->lineTable[line];
    rec->lineTable[line] = nullptr;
    if (rec->freeLineCount < LINE_POOL_SIZE) {
        rec->freeLineRecords[rec->freeLineCount++] = record;
    } else {
        MemFree(record);
    }
}

void NoteLineChange(InstanceRecord* rec, int line) {
    if (line < rec->absCacheLine) rec->absCacheLine = rec->absCachePos = 0;
}

int InitLine(InstanceRecord* rec, int line) {
    NoteLineChange(rec, line);
    if (!AllocLinePtr(rec, line)) return 0;
    LineRecord* rl = rec->lineTable[line];
    memset(rl, 0, sizeof *rl);
    SetPackedFormat(rl, 0);
    rl->height = rec->printerResY * 12 / 72;
    const LineRecord* prev = line > 0 ? rec->lineTable[line - 1] : nullptr;
    if (prev) {
        rl->para = InheritedId(prev->para, rec->paraCount);
        rl->cell = InheritedId(prev->cell, rec->cellCount);
        rl->paraFrame = InheritedId(prev->paraFrame, rec->paraFrameCount);
        if (rl->paraFrame == prev->paraFrame) {
            rl->y = prev->y + prev->height;
            rl->colX = prev->colX;
        }
    }
    return 1;
}

void FreeLine(InstanceRecord* rec, int line) {
    if (!SlotInTable(rec, line) || !rec->lineTable[line]) return;
    NoteLineChange(rec, line);
    LineRecord* rl = rec->lineTable[line];
    // An empty line owns no text or arrays; whatever is there is freed all the same.
    sFree(rl->text);
    if (!IsPackedFormat(rl)) sFree(rl->cfmt.ids);
    sFree(rl->ctid);
    sFree(rl->lead);
    rl->text = nullptr;
    rl->ctid = nullptr;
    rl->lead = nullptr;
    SetPackedFormat(rl, 0);
    rl->len = 0;
    if (rl->info && (rl->info->flags & LINFO_SECTION_BREAK)) {
        rec->sectionsDirty = 1;
        rec->sectionsChanged = 1;
    }
    FreeLineInfo(rec, line);
    FreeLinePtr(rec, line);
}

int InsertDeleteLines(InstanceRecord* rec, int line, int count, int code) {
    if (!rec || !rec->lineTable || count <= 0) return 0;
    if (code == INSDEL_AFTER) {
        if (line < 0 || line >= rec->totalLines || !OpenSlots(rec, line + 1, count)) return 0;
        AdjustSectLines(rec, line, count);
        LowerFirstDirtyLine(rec, line + 1);
        return 1;
    }
    if (code == INSDEL_BEFORE) {
        if (line < 0 || line > rec->totalLines || !OpenSlots(rec, line, count)) return 0;
        AdjustSectLines(rec, line - 1, count);
        LowerFirstDirtyLine(rec, line);
        return 1;
    }
    if (line < 0 || line >= rec->totalLines) return 0;
    NoteLineChange(rec, line);
    count = std::min(count, rec->totalLines - line);
    for (int i = line; i < line + count; ++i) FreeLine(rec, i);
    ShiftSlots(rec, line + count, -count);
    rec->totalLines -= count;
    if (rec->totalLines == 0) {
        // The records just released are in the pool (or the pool is full), so
        // the document's one empty line always gets a record.
        rec->totalLines = 1;
        InitLine(rec, 0);
    }
    AdjustSectLines(rec, line, -count);
    LowerFirstDirtyLine(rec, line - 1);
    return 1;
}

int InsertMarkerLine(InstanceRecord* rec, int line, int character, int formatId, int paraId, uint32_t infoFlags,
                     int cellId) {
    if (!GrowLinePtrArray(rec, rec->totalLines + 1))
        return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "InsertMarkerLine");
    if (!InsertDeleteLines(rec, line, 1, INSDEL_BEFORE)) return 0;
    if (!LineAlloc(rec, line, 0, 1)) {
        InsertDeleteLines(rec, line, 1, INSDEL_DELETE);
        return 0;
    }
    LineRecord* rl = rec->lineTable[line];
    rl->text[0] = static_cast<char>(character);
    rl->text[1] = '\0';
    SetPackedFormat(rl, static_cast<uint16_t>(formatId));

    if (paraId >= 0) {
        rl->para = paraId;
    } else if (const LineRecord* next = LineAt(rec, line + 1)) {
        // A marker inherits from the line before; it joins the line after when
        // that one lies on the other side of a header or footer boundary.
        if (HdrFtrKind(rec, rl->para) != HdrFtrKind(rec, next->para)) rl->para = next->para;
    }
    if (cellId >= 0) rl->cell = cellId;
    unsigned char ch = static_cast<unsigned char>(character);
    if (ch == rec->paraChar || ch == rec->cellChar) rl->flags |= LFLAG_PARA_END;
    if (infoFlags) {
        if (LineInfo* info = AllocLineInfo(rec, line)) info->flags = infoFlags;
    }
    return 1;
}

LineInfo* AllocLineInfo(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return nullptr;
    auto* info = static_cast<LineInfo*>(MemAlloc(sizeof(LineInfo)));
    if (!info) return nullptr;
    memset(info, 0, sizeof *info);
    // Callers ask only when there is none; one left over is released rather than lost.
    if (rl->info) FreeLineInfo(rec, line);
    rl->info = info;
    return info;
}

int AllocLineInfoBuf(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    bool madeInfo = false;
    if (!rl->info) {
        if (!AllocLineInfo(rec, line)) return 0;
        madeInfo = true;
    }
    auto* flags = static_cast<uint8_t*>(MemAlloc(rl->len));
    if (!flags) {
        if (madeInfo) FreeLineInfo(rec, line);
        return 0;
    }
    FillBytes(flags, 0, rl->len + 1);
    MemFree(rl->info->charFlags);
    rl->info->charFlags = flags;
    rl->info->charFlagCount = rl->len;
    return 1;
}

void FreeLineInfo(InstanceRecord* rec, int line) {
    if (!SlotInTable(rec, line) || !rec->lineTable[line]) return;
    LineRecord* rl = rec->lineTable[line];
    if (!rl->info) return;
    MemFree(rl->info->charFlags);
    MemFree(rl->info);
    rl->info = nullptr;
}

int HasLineInfoFlag(const InstanceRecord* rec, int line, uint32_t mask) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->info && (rl->info->flags & mask) ? 1 : 0;
}

int LineEndsParagraph(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0 || !rl->text) return 0;
    return IsParaEndChar(rec, static_cast<unsigned char>(rl->text[rl->len - 1]));
}

int IsParaEndChar(const InstanceRecord* rec, int character) {
    if (character == rec->paraChar || character == rec->cellChar) return 1;
    // The eight marker characters only: the closing 0 is no break character.
    for (int i = 0; i < BREAK_CHAR_COUNT; ++i)
        if (character == static_cast<unsigned char>(rec->breakChars[i])) return 1;
    return 0;
}

int RangeHasParaChar(const InstanceRecord* rec, int firstLine, int, int lastLine, int lastCol) {
    return RangeEndsWith(rec, rec->paraChar, firstLine, lastLine, lastCol);
}

int RangeHasCellChar(const InstanceRecord* rec, int firstLine, int, int lastLine, int lastCol) {
    return RangeEndsWith(rec, rec->cellChar, firstLine, lastLine, lastCol);
}
