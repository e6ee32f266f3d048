/*
 * Works out the bullet or number of a list paragraph and draws it in the font of the paragraph's
 * last character. DrawParaNumber looks up the list entry, has CountAbove walk up the lines for the
 * position in the list, adds the start value and lets NumberText format the sum. Bullets skip the
 * counting and get a font of their own. The cost of a number grows with the distance to the start
 * of its list, because nothing is cached between calls.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"

// The number of a list paragraph is never stored: it is counted afresh from
// the paragraphs above at every paint, so that edits renumber at once.

namespace {

// Null stands for a paragraph outside any list, and callers rely on it: CountAbove passes over
// such paragraphs and DrawParaNumber draws nothing.
const BulletEntry* BulletOfPara(const InstanceRecord* rec, int paraId) {
    const ParaFormat* pf = ParaFormatOf(const_cast<InstanceRecord*>(rec), paraId);
    if (!pf || !(pf->flags & PFLAG_BULLET) || !rec->bulletTable) return nullptr;
    if (pf->bulletId <= 0 || pf->bulletId > BULLET_TABLE_SIZE) return nullptr;
    return &rec->bulletTable[pf->bulletId];
}

// The low three bits of auxId hold the nesting and the next three are nonzero in a list: 10 gives
// nesting 2 and isList true.
int HtmlNesting(const InstanceRecord* rec, int paraId, bool* isList) {
    const ParaFormat* pf = ParaFormatOf(const_cast<InstanceRecord*>(rec), paraId);
    int aux = pf ? pf->auxId : 0;
    *isList = ((aux >> 3) & 7) != 0;
    return aux & 7;
}

// The count of paragraphs of the same list above, and the paragraph whose
// start value the list takes.
int CountAbove(InstanceRecord* rec, int line, const BulletEntry& entry, int* startPara) {
    int count = 0;
    *startPara = LineAt(rec, line)->para;
    // The caller's line should be the first of its paragraph; from a lower one the walk would meet
    // that paragraph's own first line and count it too.
    for (int l = line - 1; l >= 0; --l) {
        const LineRecord* rl = LineAt(rec, l);
        if (!rl) break;
        const BulletEntry* b = BulletOfPara(rec, rl->para);
        bool first = (rl->flags & LFLAG_PARA_FIRST) != 0;
        if (rec->htmlMode) {
            bool isList = false;
            int nesting = HtmlNesting(rec, rl->para, &isList);
            if (isList) {
                // In HTML mode a shallower nesting ends the list, text outside lists is passed
                // over, and startPara stays the paragraph itself.
                if (nesting < entry.level) break;
                if (b && b->level <= entry.level && first) ++count;
            }
            continue;
        }
        if (!b || (b->flags & BULLET_FLAG_NO_NUMBER)) continue;
        // A bullet, an outer level or different surrounding characters end the list, while deeper
        // levels are skipped. Above a third item, two items with a sublist between them give a
        // count of 2, and startPara ends as the topmost item.
        if (b->isBullet || b->level < entry.level || b->textBefore != entry.textBefore ||
            b->textAfter != entry.textAfter)
            break;
        if (b->level > entry.level) continue;
        *startPara = rl->para;
        // Counting first lines only makes a wrapped paragraph count once.
        if (first) ++count;
    }
    return count;
}

// The number as its list shows it.  Letters run A..Z only: past 26 the code
// would leave the alphabet, so larger numbers are shown in decimal.
void NumberText(const InstanceRecord* rec, const BulletEntry& entry, long number, char* out, size_t size) {
    char body[16];
    // Type 1 turns 3 into 64 + 3, "C", and type 2 into 96 + 3, "c". Zero, negative numbers and the
    // other types come out in decimal.
    if ((entry.numberType == 1 || entry.numberType == 2) && number >= 1 && number <= 26)
        snprintf(body, sizeof body, "%c", char((entry.numberType == 1 ? 64 : 96) + number));
    else
        snprintf(body, sizeof body, "%ld", number);
    bool framed = !rec->htmlMode && (entry.textBefore || entry.textAfter);
    if (framed) {
        // A zero character becomes an empty string, so one side may be missing: "(" and ")" give
        // "(3)", ")" alone gives "3)".
        char before[2] = {char(entry.textBefore), 0}, after[2] = {char(entry.textAfter), 0};
        snprintf(out, size, "%s%s%s", before, body, after);
    } else {
        snprintf(out, size, "%s.", body);
    }
}

}  // namespace

int DrawParaNumber(InstanceRecord* rec, HDC fontDc, HDC drawDc, int line, int paraId, int x, int y, int baseline) {
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat* pf = ParaFormatOf(rec, paraId);
    const BulletEntry* entry = BulletOfPara(rec, paraId);
    if (!rl || !pf || !entry) return 1;
    int last = line;
    // Finds the paragraph's last line, whose final character supplies size and colour; a picture
    // there cannot, so font 0 steps in.
    while (last < rec->totalLines - 1) {
        const LineRecord* l = LineAt(rec, last);
        if (!l || (l->flags & LFLAG_PARA_END)) break;
        ++last;
    }
    const LineRecord* lastRl = LineAt(rec, last);
    int markId = lastRl && lastRl->len > 0 ? GetCharFormatId(rec, last, lastRl->len - 1) : 0;
    const FontEntry* mark = FontAt(rec, markId);
    if (!mark || (mark->style & CSTYLE_PICTURE)) {
        markId = 0;
        mark = FontAt(rec, 0);
    }
    if (!mark) return 1;

    char text[32] = {};
    int fontId = markId;
    if (entry->isBullet) {
        const FontEntry* f0 = FontAt(rec, 0);
        const char* face = entry->bulletFont == BULLET_FONT_SYMBOL      ? "Symbol"
                           : entry->bulletFont == BULLET_FONT_WINGDINGS ? "Wingdings"
                           : f0                                         ? f0->typeFace
                                                                        : "";
        int size = mark->pointSize;
        if (entry->bulletChar == 0xA8) size = rec->printing ? size * 4 / 5 : size * 3 / 4;
        COLORREF colour = mark->textColor;
        int id = FindOrCreateFont(rec, fontDc, -1, face, size, 0, colour, 0xFFFFFF, 0, 0, 0, 1, pf->styleId, 0, 0);
        if (id < 0) return 1;
        fontId = id;
        mark = FontAt(rec, fontId);
        if (!mark) return 1;
        text[0] = char(entry->bulletChar);
    } else {
        int startPara = paraId;
        int count = CountAbove(rec, line, *entry, &startPara);
        const BulletEntry* start = BulletOfPara(rec, startPara);
        // Counting starts at zero, so the first item shows the start value itself: count 2 and
        // start 1 give 3.
        long number = long(count) + (start ? start->start : entry->start);
        NumberText(rec, *entry, number, text, sizeof text);
    }
    if (entry->flags & BULLET_FLAG_NO_NUMBER) return 1;
    int length = int(strlen(text));
    if (length >= std::abs(pf->firstIndentPx)) return 1;
    SelectFontId(rec, drawDc, fontId, 'T');
    const FontEntry* f = FontAt(rec, fontId);
    // Puts the text on the line's baseline whatever its font size: y 100, baseline 15 and ascent
    // 12 give 103, shifted by baseOffset.
    int ty = y + baseline + (f ? f->baseOffset - f->ascent : 0);
    gTextOut(drawDc, x, ty, 0, nullptr, text, UINT(length), nullptr);
    return 1;
}
