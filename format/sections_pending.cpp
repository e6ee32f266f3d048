/*
 * Keeps paragraph formats shared by value: a caller describes a format and gets the id of an equal
 * record, or of a new one added at the end. The request is built as a whole record, compared with
 * the hint and then with the table from 0 up, and stored only when nothing matches. Ids are table
 * indexes and stay good when the table grows, but pointers into it may not.
 */
#include "format/sections_pending.h"

#include "format/para_format.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {

// The pixel indents are left out on purpose: they are derived from the twip indents and are still
// 0 in the wanted record during the search.
bool SameFormat(const ParaFormat& a, const ParaFormat& b) {
    return a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent && a.firstIndent == b.firstIndent &&
           a.tabId == b.tabId && a.bulletId == b.bulletId && a.auxId == b.auxId && a.aux1Id == b.aux1Id &&
           a.styleId == b.styleId && a.shading == b.shading && a.pflags == b.pflags && a.spaceBefore == b.spaceBefore &&
           a.spaceAfter == b.spaceAfter && a.spaceBetween == b.spaceBetween && a.bkColor == b.bkColor &&
           a.flags == b.flags;
}

}  // namespace

int FindOrAddParaId(InstanceRecord* rec, int hintId, int leftIndent, int rightIndent, int firstIndent, int tabId,
                    int bulletId, int auxId, int aux1Id, int styleId, int shading, uint32_t pflags, int spaceBefore,
                    int spaceAfter, int spaceBetween, COLORREF bkColor, uint32_t flags) {
    if (!rec || !rec->paraTable) return -1;
    ParaFormat wanted = {};
    wanted.leftIndent = leftIndent;
    wanted.rightIndent = rightIndent;
    wanted.firstIndent = firstIndent;
    wanted.tabId = tabId;
    // Without the bullet flag the id has no effect on the match, so formats differing only there
    // share one record.
    wanted.bulletId = (flags & PFLAG_BULLET) ? bulletId : 0;
    wanted.auxId = auxId;
    wanted.aux1Id = aux1Id;
    wanted.styleId = styleId;
    wanted.shading = shading;
    wanted.pflags = pflags;
    wanted.spaceBefore = spaceBefore;
    wanted.spaceAfter = spaceAfter;
    wanted.spaceBetween = spaceBetween;
    wanted.bkColor = bkColor;
    wanted.flags = flags;

    if (hintId >= 0 && hintId < rec->paraCount && SameFormat(rec->paraTable[hintId], wanted)) return hintId;
    for (int id = 0; id < rec->paraCount; ++id)
        if (SameFormat(rec->paraTable[id], wanted)) return id;

    if (rec->paraCount >= rec->paraCapacity) {
        void* table = rec->paraTable;
        int capacity = rec->paraCapacity;
        if (!GrowTableArray(int(sizeof(ParaFormat)), &table, &capacity, capacity + capacity / 2, -1)) return -1;
        rec->paraTable = static_cast<ParaFormat*>(table);
        // The block may have moved while growing, so its handle is fetched again.
        rec->paraTableHandle = GlobalHandle(table);
        rec->paraCapacity = capacity;
    }
    int id = rec->paraCount++;
    // Twips to device pixels: 720 twips at 96 per inch give 48.
    wanted.leftIndentPx = MulDiv(leftIndent, rec->resX, 1440);
    wanted.rightIndentPx = MulDiv(rightIndent, rec->resX, 1440);
    wanted.firstIndentPx = MulDiv(firstIndent, rec->resX, 1440);
    rec->paraTable[id] = wanted;
    return id;
}
