/*
 * Keeps bullet and numbering formats in a per-instance table and lets paragraph and style records
 * refer to them by id. A request is turned into an entry, matched against the table and added only
 * if no equal one is there; when the table is full, an id that nothing refers to is reused.
 * SetBullets applies such an id to a range of paragraphs together with the flag and the indents.
 * The exported functions look up the instance from the window and run inside Firewall, whose first
 * argument is the same value they return when there is no instance.
 */
#include "format/bullets.h"

#include <algorithm>
#include <cstring>

#include "format/para_format.h"
#include "format/para_frame.h"
#include "format/style_sheet.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {

// The index is the bullet type that callers pass, so the order matters. The first entry also
// serves types out of range, and VyrGetBulletInfo searches the table the other way, from glyph to
// type.
const BulletGlyph kGlyphs[BULLET_TYPE_COUNT] = {
    {183, BULLET_FONT_SYMBOL},    {168, BULLET_FONT_SYMBOL},    {167, BULLET_FONT_WINGDINGS},
    {113, BULLET_FONT_WINGDINGS}, {118, BULLET_FONT_WINGDINGS}, {216, BULLET_FONT_WINGDINGS},
    {252, BULLET_FONT_WINGDINGS},
};

// isBullet, bulletFont and the reserved bytes are not compared.
bool SameBullet(const BulletEntry& a, const BulletEntry& b) {
    // Bullets made from kGlyphs differ in their character code, so they can be told apart without
    // the font.
    return a.flags == b.flags && a.start == b.start && a.level == b.level && a.numberType == b.numberType &&
           a.bulletChar == b.bulletChar && a.textBefore == b.textBefore && a.textAfter == b.textAfter;
}

// As with tab sets: the records no line uses let go of their bullets; what
// undo steps keep and what styles name stays marked.
int ReclaimBulletId(InstanceRecord* rec) {
    // Has to come before the marking: bullets are marked from the paragraph records, and one still
    // named by an unused record would count as taken.
    if (!DropRefsOfUnusedParas(rec, &ParaFormat::bulletId)) return -1;
    const int paraCount = rec->paraCount;

    uint8_t usedBullet[BULLET_TABLE_SIZE] = {};
    // Ids outside the table are ignored, so a stray value in a record cannot write past the array.
    auto mark = [&](int bulletId) {
        if (bulletId > 0 && bulletId < BULLET_TABLE_SIZE) usedBullet[bulletId] = 1;
    };
    for (int id = 0; id < paraCount; ++id) mark(rec->paraTable[id].bulletId);
    for (int s = 0; s < rec->styleCount; ++s)
        if (rec->styleTable[s].inUse) mark(rec->styleTable[s].bulletId);
    // While a style is being edited its backup still names a bullet, and that id must not be given
    // to another format.
    if (rec->editStyle >= 0) mark(rec->styleBackup.bulletId);
    // Begins at 1, so entry 0, the template for new entries, is not handed out for reuse.
    for (int id = 1; id < BULLET_TABLE_SIZE; ++id)
        if (!usedBullet[id]) return id;
    return -1;
}

}  // namespace

BulletGlyph BulletGlyphOf(int type) { return kGlyphs[(type >= 0 && type < BULLET_TYPE_COUNT) ? type : 0]; }

// Gives 0 when there is no table, so loops and range checks built on this count do not touch a
// null pointer. The clamp keeps them inside the table whatever the stored count says.
int BulletsInUse(const InstanceRecord* rec) {
    return rec->bulletTable ? std::clamp(rec->bulletCount, 0, BULLET_TABLE_SIZE) : 0;
}

// With 3 entries and no match the new one gets id 3 and the count becomes 4. In a full table a
// reclaimed id is overwritten and the count stays. If nothing can be reclaimed, the error is
// reported and hint comes back with the table unchanged.
int FindOrAddBulletId(InstanceRecord* rec, int hint, const BulletEntry* entry) {
    const int count = BulletsInUse(rec);
    for (int id = 0; id < count; ++id)
        if (SameBullet(rec->bulletTable[id], *entry)) return id;
    int id = -1;
    if (count < BULLET_TABLE_SIZE) {
        id = count;
        rec->bulletCount = count + 1;
    } else {
        id = ReclaimBulletId(rec);
    }
    if (id < 0) {
        ReportError(rec, MSG_BULLET_TABLE_FULL, nullptr);
        return hint;
    }
    rec->bulletTable[id] = *entry;
    return id;
}

// Entry 0 supplies the fields not set here, such as flags and the text before and after, so the
// table must exist. For a bullet, start and level are ignored. A full table yields id 0, the hint
// passed below.
int CreateBulletId(InstanceRecord* rec, int isBullet, int start, int level, int type) {
    BulletEntry entry = rec->bulletTable[0];
    if (isBullet) {
        BulletGlyph glyph = BulletGlyphOf(type);
        entry.isBullet = 1;
        entry.level = BULLET_LEVEL_OF_BULLETS;
        entry.bulletChar = glyph.bulletChar;
        entry.bulletFont = glyph.bulletFont;
    } else {
        entry.isBullet = 0;
        entry.start = start;
        entry.level = level;
        entry.numberType = type;
    }
    return FindOrAddBulletId(rec, 0, &entry);
}

int SetBullets(InstanceRecord* rec, int on, int isBullet, int start, int level, int type, int repaint) {
    if (!rec->wordWrap) return 0;
    level = std::clamp(level, 0, BULLET_MAX_LEVEL);
    ParaSetterRange range = ParaSetterBegin(rec);
    // Saved before any record changes, since the undo step keeps the paragraph ids as they are
    // now. A change to a style takes no such step.
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    int bulletId = -1;  // made once, at the first paragraph that needs it
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        const bool had = (p.flags & PFLAG_BULLET) != 0;
        if (on) {
            if (bulletId < 0) bulletId = CreateBulletId(rec, isBullet, start, level, type);
            p.flags |= PFLAG_BULLET;
            p.bulletId = bulletId;
            // Indents move only when the bullet state changes, so setting a bullet twice does not
            // indent twice. From left 0 and first 0 the result is left BULLET_INDENT and first
            // -BULLET_INDENT: the first line still begins at 0 and the others hang.
            if (!had) {
                p.firstIndent -= BULLET_INDENT;
                p.leftIndent += BULLET_INDENT;
            }
        } else {
            p.flags &= ~PFLAG_BULLET;
            p.bulletId = 0;
            if (had) {
                p.firstIndent += BULLET_INDENT;
                p.leftIndent -= BULLET_INDENT;
            }
        }
        p.leftIndent = std::max(p.leftIndent, 0);
        // The first line's indent is relative to the left one, and their sum must not be negative:
        // left 100 with first -300 becomes first -100.
        if (p.leftIndent + p.firstIndent < 0) p.firstIndent = -p.leftIndent;
        return true;
    });
    if (styled) return 1;
    ParaSetterEnd(rec, range, repaint, true, true);
    return 1;
}

// Replaces entries from id 0 on and sets the count to match; records beyond the table's size are
// dropped. Paragraph and style records are not adjusted, so their ids must fit the loaded table.
// Returns the number kept, or 0 with nothing changed.
int LoadBulletRecords(InstanceRecord* rec, const BulletEntry* records, int count) {
    if (!rec->bulletTable || !records || count <= 0) return 0;
    int kept = std::min(count, BULLET_TABLE_SIZE);
    memcpy(rec->bulletTable, records, sizeof(BulletEntry) * kept);
    rec->bulletCount = kept;
    return kept;
}

// ---- Exports.  Those the commands reach note their calls, as every handler
// of the command table does.

extern "C" int WINAPI VyrSetBulletEx(HWND window, int on, int isBullet, int start, int level, int type, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetBullets(rec, on, isBullet, start, level, type, repaint) : 0;
    });
}

extern "C" int WINAPI VyrSetBullet(HWND window, int on, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return VyrSetBulletEx(window, on, 1, 1, 0, BULLET_DOT, repaint); });
}

// An id that no paragraph or style record names yet is not reserved: once the table is full, a
// later request may reuse it.
extern "C" int WINAPI VyrCreateBulletId(HWND window, int isBullet, int start, int level, int type) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap) return 0;
        return CreateBulletId(rec, isBullet, start, level, type);
    });
}

extern "C" int WINAPI VyrSetBulletId(HWND window, int bulletId, int paraId) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        ParaFormat* para = ParaFormatOf(rec, paraId);
        if (!para || bulletId < 0 || bulletId >= BulletsInUse(rec)) return 0;
        // Only the id is set; the bullet flag and the indents stay as they were.
        para->bulletId = bulletId;  // in the record itself: every paragraph sharing it changes
        return 1;
    });
}

// kind selects what id means: 0 a line, with -1 for the current one, 1 a paragraph id, and other
// values the bullet id itself. Returns -1 when the lookup fails and 0 for bullet id 0, in both
// cases without writing any output. Output pointers may be null.
extern "C" int WINAPI VyrGetBulletInfo(HWND window, int kind, int id, int* isBullet, int* start, int* level, int* type,
                                       int* flags) {
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return -1;
        int bulletId = id;
        if (kind == 0 || kind == 1) {
            int paraId = id;
            if (kind == 0) {
                int line = id == -1 ? rec->curLine : id;
                const LineRecord* rl = line >= 0 ? LineAt(rec, line) : nullptr;
                if (!rl) return -1;
                paraId = rl->para;
            }
            const ParaFormat* para = ParaFormatOf(rec, paraId);
            if (!para) return -1;
            bulletId = para->bulletId;
        }
        if (bulletId < 0 || bulletId >= BulletsInUse(rec)) return -1;
        if (bulletId == 0) return 0;
        const BulletEntry& entry = rec->bulletTable[bulletId];
        if (isBullet) *isBullet = entry.isBullet;
        if (start) *start = entry.start;
        if (level) *level = entry.level;
        if (flags) *flags = entry.flags;
        if (type) {
            // A bullet whose glyph and font are not in kGlyphs is reported as type 0.
            int found = 0;
            if (!entry.isBullet) {
                found = entry.numberType;
            } else {
                for (int t = 0; t < BULLET_TYPE_COUNT; ++t)
                    if (kGlyphs[t].bulletChar == entry.bulletChar && kGlyphs[t].bulletFont == entry.bulletFont)
                        found = t;
            }
            *type = found;
        }
        return bulletId;
    });
}
