/*
 * Keeps the table of paragraph formats that text lines refer to by id, and carries the lookups,
 * setters and host calls built on it. A line changes format by getting another id: FindOrAddParaId
 * returns a record with equal fields or adds one, so lines can share records. Undo steps hold ids
 * too, which is why MarkUsedParaIds looks at both before a record is reused or stripped. Setters
 * take their range first, save undo, change the lines and then finish with a paint or a rewrap.
 * Adding a record can move the table, so pointers into it must not be held across a lookup.
 */
#include "format/para_format.h"

#include <algorithm>
#include <cstring>

#include "edit/edit.h"
#include "format/para_frame.h"
#include "format/style_sheet.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"

namespace {

// The 15 fields that make two records the same format (the pixel fields
// follow from the twips).
bool SameFormat(const ParaFormat& a, const ParaFormat& b) {
    return a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent && a.firstIndent == b.firstIndent &&
           a.tabId == b.tabId && a.bulletId == b.bulletId && a.auxId == b.auxId && a.aux1Id == b.aux1Id &&
           a.styleId == b.styleId && a.shading == b.shading && a.pflags == b.pflags && a.spaceBefore == b.spaceBefore &&
           a.spaceAfter == b.spaceAfter && a.spaceBetween == b.spaceBetween && a.bkColor == b.bkColor &&
           a.flags == b.flags;
}

// The lowest id from 1 up that neither a line nor an undo step refers to; -1
// when there is none or the map cannot be had.
int ReusableParaId(InstanceRecord* rec) {
    // One byte for each id up to the capacity, nonzero when the id is in use.
    auto* map = static_cast<uint8_t*>(OurAlloc(rec->paraCapacity));
    if (!map) return -1;
    memset(map, 0, rec->paraCapacity);
    MarkUsedParaIds(rec, map, rec->paraCapacity, false);
    int found = -1;
    // Starts at 1 because record 0 is the fallback LineParaFormat uses for lines without a valid
    // id.
    for (int id = 1; id < rec->paraCount && id < rec->paraCapacity && found < 0; ++id)
        if (!map[id]) found = id;
    OurFree(map);
    return found;
}

// Half as many records again; the old records are copied and their block freed.
bool GrowParaTable(InstanceRecord* rec) {
    // A capacity of 100 becomes 150, with 151 records allocated since the table keeps one spare. A
    // capacity of 1 gains nothing from the halving and is refused, as is a size whose byte count
    // would not fit an int.
    long newCapacity = long(rec->paraCapacity) + rec->paraCapacity / 2;
    if (newCapacity <= rec->paraCapacity || newCapacity >= 0x7FFFFFFF / long(sizeof(ParaFormat)) - 1) return false;
    auto* table = static_cast<ParaFormat*>(OurAlloc(int((newCapacity + 1) * sizeof(ParaFormat))));
    if (!table) return false;
    memset(table, 0, (newCapacity + 1) * sizeof(ParaFormat));
    // The spare record is copied along, hence the added one.
    memcpy(table, rec->paraTable, (rec->paraCapacity + 1) * sizeof(ParaFormat));
    OurFree(rec->paraTable);
    rec->paraTable = table;
    rec->paraTableHandle = GlobalHandle(table);
    rec->paraCapacity = int(newCapacity);
    return true;
}

}  // namespace

// Null for an id outside 0 to paraCount - 1. The pointer is good only until the table grows.
ParaFormat* ParaFormatOf(InstanceRecord* rec, int paraId) {
    if (!rec->paraTable || paraId < 0 || paraId >= rec->paraCount) return nullptr;
    return &rec->paraTable[paraId];
}

// Returns a copy, so the caller may change it and look it up again even if the table moves. A
// missing line or a bad id falls back to record 0, and without a table to a plain left-aligned
// format with no background colour.
ParaFormat LineParaFormat(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat* para = ParaFormatOf(rec, rl ? rl->para : 0);
    if (!para) para = ParaFormatOf(rec, 0);
    if (para) return *para;
    ParaFormat plain = {};
    plain.flags = PFLAG_LEFT;
    plain.bkColor = COLOR_NONE;
    return plain;
}

// Zeroes one chosen id field, given as a member pointer, in the records that no line or undo step
// uses, so that they no longer refer to anything through it. Record 0 is left alone. Returns 0
// with nothing changed when the map cannot be allocated.
int DropRefsOfUnusedParas(InstanceRecord* rec, int32_t ParaFormat::*field) {
    const int paraCount = rec->paraCount;
    auto* usedPara = static_cast<uint8_t*>(OurAlloc(std::max(paraCount, 1)));
    if (!usedPara) return 0;
    memset(usedPara, 0, std::max(paraCount, 1));
    MarkUsedParaIds(rec, usedPara, paraCount, false);
    for (int id = 1; id < paraCount; ++id)
        if (!usedPara[id]) rec->paraTable[id].*field = 0;
    OurFree(usedPara);
    return 1;
}

// Only sets bytes and never clears them, so the caller must pass a zeroed map of at least size
// bytes. Ids outside the map are ignored. With linesOnly the undo blocks are not counted, and an
// id found unused may still be needed by an undo step.
void MarkUsedParaIds(InstanceRecord* rec, uint8_t* map, int size, bool linesOnly) {
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (rl && rl->para >= 0 && rl->para < size) map[rl->para] = 1;
    }
    if (linesOnly) return;
    // The ids a 'P' step keeps: a 16-bit count, then that many ids.  The count
    // is trusted only as far as the block reaches.
    for (int slot = 0; slot < rec->redoLimit && slot < UNDO_SLOTS; ++slot) {
        HGLOBAL block = rec->undoParaIds[slot];
        if (!block) continue;
        SIZE_T bytes = GlobalSize(block);
        auto* words = static_cast<const uint16_t*>(GlobalLock(block));
        if (!words) continue;
        if (bytes >= sizeof(uint16_t)) {
            // A block of 8 bytes holds four words, one of them the count, so a stored count of 10
            // is cut to 3.
            size_t count = std::min<size_t>(words[0], bytes / sizeof(uint16_t) - 1);
            for (size_t i = 1; i <= count; ++i)
                if (words[i] < size) map[words[i]] = 1;
        }
        GlobalUnlock(block);
    }
}

int FindOrAddParaId(InstanceRecord* rec, int hint, int leftIndent, int rightIndent, int firstIndent, int tabId,
                    int bulletId, int auxId, int aux1Id, int styleId, int shading, uint32_t pflags, int spaceBefore,
                    int spaceAfter, int spaceBetween, COLORREF bkColor, uint32_t flags) {
    ParaFormat want = {};
    want.leftIndent = leftIndent;
    want.rightIndent = rightIndent;
    want.firstIndent = firstIndent;
    want.flags = flags;
    want.tabId = tabId;
    // Without the bullet flag the id is dropped, so formats that differ only in an unused bullet
    // id share one record.
    want.bulletId = (flags & PFLAG_BULLET) ? bulletId : 0;
    want.styleId = styleId;
    want.shading = shading;
    want.pflags = pflags;
    want.spaceBefore = spaceBefore;
    want.spaceAfter = spaceAfter;
    want.spaceBetween = spaceBetween;
    want.auxId = auxId;
    want.aux1Id = aux1Id;
    want.bkColor = bkColor;

    if (rec->searchExistingFonts) {
        // The hint is usually the line's present id, and testing it first spares the scan when
        // nothing has changed. The scan then settles on the lowest equal id.
        if (const ParaFormat* hinted = ParaFormatOf(rec, hint); hinted && SameFormat(*hinted, want)) return hint;
        for (int id = 0; id < rec->paraCount; ++id)
            if (SameFormat(rec->paraTable[id], want)) return id;
    } else {
        // The font lookup uses and resets this same flag, so whichever of the two lookups runs
        // first consumes it.
        rec->searchExistingFonts = 1;  // one-shot: only this lookup appends without a search
    }

    int id = -1;
    // Reuse is tried only when the table is full, has reached the minimum capacity and compaction
    // is on; otherwise, or when no id is free, the table grows.
    if (rec->paraCount >= rec->paraCapacity && rec->paraCapacity >= PARA_REUSE_MIN_CAPACITY && rec->fontCompaction)
        id = ReusableParaId(rec);
    if (id < 0) {
        if (rec->paraCount >= rec->paraCapacity && !GrowParaTable(rec)) return -1;
        id = rec->paraCount++;
    }
    // Twips are 1440 to the inch: an indent of 720 at 96 pixels per inch gives 48. These are
    // filled in after the search, which does not compare them.
    want.leftIndentPx = MulDiv(leftIndent, rec->resX, 1440);
    want.rightIndentPx = MulDiv(rightIndent, rec->resX, 1440);
    want.firstIndentPx = MulDiv(firstIndent, rec->resX, 1440);
    rec->paraTable[id] = want;
    return id;
}

// The fields are passed by value, so p may itself be a record in the table even if the lookup
// moves it.
int FindOrAddPara(InstanceRecord* rec, int hint, const ParaFormat& p) {
    return FindOrAddParaId(rec, hint, p.leftIndent, p.rightIndent, p.firstIndent, p.tabId, p.bulletId, p.auxId,
                           p.aux1Id, p.styleId, p.shading, p.pflags, p.spaceBefore, p.spaceAfter, p.spaceBetween,
                           p.bkColor, p.flags);
}

// Gives the lines of the selection, or the caret line without one, widened at both ends to whole
// paragraphs. A selection that cannot be normalized is dropped and the caret line is used instead.
int GetSelectedParaRange(InstanceRecord* rec, int* firstLine, int* lastLine) {
    const int lastDocLine = std::max(rec->totalLines - 1, 0);
    if (rec->hilightType != SEL_NONE && !NormalizeBlock(rec)) rec->hilightType = SEL_NONE;
    int first, last;
    if (rec->hilightType != SEL_NONE) {
        first = rec->hilightBegLine;
        last = rec->hilightEndLine;
        // A character block that ends at column 0 takes nothing of its last
        // line (a line block always covers its lines).
        const LineRecord* end = LineAt(rec, last);
        if (rec->hilightType == SEL_CHAR_BLOCK && rec->hilightEndCol == 0 && last > first && !(end && end->cell))
            --last;
    } else {
        first = last = rec->curLine;
    }
    // Clamping comes before the widening, which looks at neighbouring lines and stops at the
    // document's ends. In an empty document both ends become 0.
    first = std::clamp(first, 0, lastDocLine);
    last = std::clamp(last, first, lastDocLine);
    while (first > 0 && !LineEndsParagraph(rec, first - 1)) --first;
    while (last < lastDocLine && !LineEndsParagraph(rec, last)) ++last;
    *firstLine = first;
    *lastLine = last;
    return 1;
}

// The application ids, the style id and the pixel indents stay 0, since they are not taken from
// the style. A caller that needs a style id on the paragraph has to set it.
ParaFormat ParaFromStyle(const StyleEntry& style) {
    ParaFormat p = {};
    p.leftIndent = style.leftIndent;
    p.rightIndent = style.rightIndent;
    p.firstIndent = style.firstIndent;
    p.flags = style.paraFlags;
    p.tabId = style.tabId;
    p.bulletId = style.bulletId;
    p.shading = style.shading;
    p.pflags = style.pflags;
    p.spaceBefore = style.spaceBefore;
    p.spaceAfter = style.spaceAfter;
    p.spaceBetween = style.spaceBetween;
    p.bkColor = style.paraBkColor;
    return p;
}

void ParaToStyle(const ParaFormat& p, StyleEntry* style) {
    style->leftIndent = p.leftIndent;
    style->rightIndent = p.rightIndent;
    style->firstIndent = p.firstIndent;
    // Header and footer bits mark where a paragraph stands in the document, so they must not
    // travel into a style and from there to body text.
    style->paraFlags = p.flags & ~PFLAG_HDRFTR_MASK;
    style->tabId = p.tabId;
    style->bulletId = p.bulletId;
    style->shading = p.shading;
    style->pflags = p.pflags & PFLAG2_API_MASK;
    style->spaceBefore = p.spaceBefore;
    style->spaceAfter = p.spaceAfter;
    style->spaceBetween = p.spaceBetween;
    style->paraBkColor = p.bkColor;
}

// A non-null result means that a setter's change belongs to the style being edited rather than to
// the selected lines.
StyleEntry* EditedParaStyle(InstanceRecord* rec) {
    if (!rec->editingStyle) return nullptr;
    return StyleAt(rec, rec->editStyle);
}

// ---- The frame of the paragraph setters.

ParaSetterRange ParaSetterBegin(InstanceRecord* rec) {
    ParaSetterRange range = {};
    GetSelectedParaRange(rec, &range.first, &range.last);
    range.style = EditedParaStyle(rec);
    return range;
}

// Must run before the lines change, as it records their present state. The range runs from column
// 0 of the first line to the last character of the last line, or column 0 if that line is empty.
void SaveParaUndo(InstanceRecord* rec, int first, int last) {
    const LineRecord* rl = LineAt(rec, last);
    int lastCol = rl && rl->len > 0 ? rl->len - 1 : 0;
    SaveUndo(rec, first, 0, last, lastCol, UNDO_PARA);
}

// Counts the modification, then either paints or, when no paint is wanted, rewraps if asked. The
// ruler is redrawn only after a paint, and only when an update is forced.
void ParaSetterEnd(InstanceRecord* rec, const ParaSetterRange& range, int repaint, bool rewrap, bool rulerAfterPaint) {
    ++rec->modifyCount;
    if (repaint) {
        PaintWindow(rec);
        if (rulerAfterPaint && rec->forceRulerUpdate) DrawRuler(rec, 1);
    } else if (rewrap) {
        WordWrap(rec, range.first, range.last - range.first + 1 + 10);
    }
}

void StoreLinePara(InstanceRecord* rec, int line, const ParaFormat& para) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return;
    int id = FindOrAddPara(rec, rl->para, para);
    // When no record can be had, the line keeps its old format.
    if (id >= 0) rl->para = id;
}

// ---- Records by id, the paragraph getter and the application ids.

extern "C" int WINAPI VyrCreateParaIdEx(HWND window, int id, int reuse, int leftIndent, int rightIndent,
                                        int firstIndent, int tabId, int styleId, int auxId, int shading, DWORD pflags,
                                        int spaceBefore, int spaceAfter, int spaceBetween, DWORD flags, int bulletId,
                                        COLORREF bkColor) {
    // A negative id asks for any suitable record and returns the one found or added. An id of 0 or
    // more names the record to overwrite: the format is first added as a new record and then
    // copied there. Lines already using that id take on the new format. Returns -1 without an
    // instance, with word wrap off, for an id at or past the capacity, or when no record can be
    // added.
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap || id >= rec->paraCapacity) return -1;
        if (id >= rec->paraCount) {
            // The records between are left zero-filled, as the host asked for an id beyond them.
            memset(&rec->paraTable[rec->paraCount], 0, sizeof(ParaFormat) * (id + 1 - rec->paraCount));
            // With 5 records and id 8, records 5 to 8 are cleared and the count becomes 9; the
            // lookup then normally adds record 9, which is copied to 8.
            rec->paraCount = id + 1;
        }
        // Turning the search off forces a separate record, either for a named id or because the
        // host refused reuse.
        if (id >= 0 || !reuse) rec->searchExistingFonts = 0;
        int found = FindOrAddParaId(rec, id < 0 ? 0 : id, leftIndent, rightIndent, firstIndent, tabId, bulletId, auxId,
                                    rec->nextParaAux1Id, styleId, shading, pflags, spaceBefore, spaceAfter,
                                    spaceBetween, bkColor, flags);
        // The pending value serves one creation and is cleared even if the lookup failed, but a
        // call refused by the checks above leaves it waiting.
        rec->nextParaAux1Id = 0;
        if (found < 0) return -1;
        if (id < 0) return found;
        // Indexes the table afresh, since the lookup may have moved it.
        rec->paraTable[id] = rec->paraTable[found];
        return id;
    });
}

extern "C" int WINAPI VyrCreateParaId(HWND window, int id, int reuse, int leftIndent, int rightIndent, int firstIndent,
                                      int tabId, int styleId, int auxId, int shading, DWORD pflags, int spaceBefore,
                                      int spaceAfter, int spaceBetween, DWORD flags) {
    return Firewall(-1, [&]() -> int {
        return VyrCreateParaIdEx(window, id, reuse, leftIndent, rightIndent, firstIndent, tabId, styleId, auxId,
                                 shading, pflags, spaceBefore, spaceAfter, spaceBetween, flags, 0, COLOR_NONE);
    });
}

extern "C" int WINAPI VyrGetParaInfo(HWND window, int lineOrId, int* leftIndent, int* rightIndent, int* firstIndent,
                                     int* tabId, int* styleId, int* auxId, int* shading, DWORD* pflags,
                                     int* spaceBefore, int* spaceAfter, int* spaceBetween, DWORD* flags) {
    // A value of 0 or more is a line and a negative one is a negated id, so -3 reads record 3.
    // Record 0 cannot be named this way, because 0 means the first line. Returns -1 without an
    // instance or word wrap, 0 for an unknown line or id; output pointers may be null.
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap) return -1;
        int paraId;
        if (lineOrId < 0) {
            paraId = -lineOrId;
        } else {
            const LineRecord* rl = LineAt(rec, lineOrId);
            if (!rl) return 0;
            paraId = rl->para;
        }
        const ParaFormat* p = ParaFormatOf(rec, paraId);
        if (!p) return 0;
        if (leftIndent) *leftIndent = p->leftIndent;
        if (rightIndent) *rightIndent = p->rightIndent;
        if (firstIndent) *firstIndent = p->firstIndent;
        if (tabId) *tabId = p->tabId;
        if (styleId) *styleId = p->styleId;
        if (auxId) *auxId = p->auxId;
        if (shading) *shading = p->shading;
        if (pflags) *pflags = p->pflags;
        if (spaceBefore) *spaceBefore = p->spaceBefore;
        if (spaceAfter) *spaceAfter = p->spaceAfter;
        if (spaceBetween) *spaceBetween = p->spaceBetween;
        if (flags) *flags = p->flags;
        return 1;
    });
}

extern "C" int WINAPI VyrGetParaAux1Id(HWND window, int paraId) {
    // A result of 0 can mean an unknown window or id as well as a stored 0.
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const ParaFormat* p = rec ? ParaFormatOf(rec, paraId) : nullptr;
        return p ? p->aux1Id : 0;
    });
}

extern "C" int WINAPI VyrSetNextParaAux1Id(HWND window, int value) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Held until VyrCreateParaIdEx puts it into the next record it creates or finds.
        rec->nextParaAux1Id = value;
        return 1;
    });
}

namespace {

// The lines a host names: the selected paragraphs for a negative first line,
// else lines of the document (the last one cut to the document's end).
bool HostLineRange(InstanceRecord* rec, int firstLine, int lastLine, int* first, int* last) {
    if (firstLine < 0) return GetSelectedParaRange(rec, first, last) != 0;
    // In a document of 10 lines, 8 to 20 becomes 8 to 9, while a first line of 10 is refused.
    if (firstLine >= rec->totalLines || lastLine < firstLine) return false;
    *first = firstLine;
    *last = std::min(lastLine, rec->totalLines - 1);
    return true;
}

}  // namespace

// The two setters that name lines act on the text even while a paragraph
// style is edited: a style has no application ids.
extern "C" int WINAPI VyrSetParaAuxId(HWND window, int firstLine, int lastLine, int auxId) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap) return 0;
        // The style member stays null here, so the range names text lines only.
        ParaSetterRange range = {};
        if (!HostLineRange(rec, firstLine, lastLine, &range.first, &range.last)) return 0;
        SaveParaUndo(rec, range.first, range.last);
        ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
            p.auxId = auxId;
            return true;
        });
        ++rec->modifyCount;
        return 1;
    });
}

extern "C" int WINAPI VyrSetParaId(HWND window, int firstLine, int lastLine, int paraId) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // The id must name an existing record, as it is written into the lines without a lookup.
        if (!rec || !rec->wordWrap || paraId < 0 || paraId >= rec->paraCount) return 0;
        int first, last;
        if (!HostLineRange(rec, firstLine, lastLine, &first, &last)) return 0;
        SaveParaUndo(rec, first, last);
        for (int line = first; line <= last; ++line)
            if (LineRecord* rl = LineAt(rec, line)) rl->para = paraId;
        // Nothing is rewrapped or painted here, so the new format's layout shows only after a
        // later wrap and paint.
        ++rec->modifyCount;
        return 1;
    });
}
