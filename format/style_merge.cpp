/*
 * Carries style properties into character and paragraph formats, by force or only where the
 * present value still matches the old style or the default, so that direct formatting survives.
 * The merge and remove functions edit a record their caller supplies. The functions that work on
 * font ids copy the table entry, edit the copy and get an id from FindOrCreateFormat, because
 * other text may share the entry. Pictures are the exception: SetFontStyleId changes their entry
 * in place.
 */
#include <cstring>

#include "format/char_format.h"
#include "format/format.h"
#include "format/para_format.h"
#include "format/style_sheet.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"

namespace {

// Names that differ only in case count as the same face.
bool SameFace(const char* a, const char* b) { return _strnicmp(a, b, FONT_FACE_LEN) == 0; }

// The face of new text, from the creation record (whose field may be full).
void DefaultFace(const InstanceRecord* rec, char* out) {
    // A full field has no terminating zero, so the length is bounded and out must be one byte
    // larger than the field.
    size_t n = strnlen(rec->defaultTypeface, sizeof rec->defaultTypeface);
    memcpy(out, rec->defaultTypeface, n);
    out[n] = '\0';
}

// Still null when the normal style is missing too.
StyleEntry* StyleOrNormal(InstanceRecord* rec, int index) {
    StyleEntry* style = StyleAt(rec, index);
    return style ? style : StyleAt(rec, STYLE_NORMAL);
}

}  // namespace

// Here o is the style being left and n the one taken on.
void MergeStyleIntoFont(InstanceRecord* rec, FontEntry* f, const StyleEntry* o, const StyleEntry* n, int force) {
    char defaultFace[sizeof rec->defaultTypeface + 1];
    DefaultFace(rec, defaultFace);
    const int defaultSize = rec->defaultPointSize;

    bool face = force || SameFace(f->typeFace, o->typeface) || SameFace(f->typeFace, defaultFace);
    if (face) CopyFace(f->typeFace, n->typeface[0] ? n->typeface : defaultFace);
    // With an old style of 12, a new one of 14 and a default of 10, text at 12 or 10 becomes 14
    // and text at 9 keeps its size.
    bool size = force || f->pointSize == o->pointSize || f->pointSize == defaultSize;
    if (size) f->pointSize = n->pointSize > 0 ? n->pointSize : defaultSize;

    if (force) {
        f->style = (f->style & ~o->styleBits & ~CSTYLE_NORMAL_MASK) | n->styleBits;
        // Under force, a value the new style leaves unset does not wipe the text's own colour or
        // spacing.
        if (n->textColor != 0) f->textColor = n->textColor;
        if (n->bkColor != COLOR_NONE) f->backColor = n->bkColor;
        if (n->charSpacing != 0) f->charSpacing = n->charSpacing;
        return;
    }
    // A bit does not tell where it came from: bold set both by the old style and directly goes
    // when the new style lacks it.
    f->style = (f->style & ~o->styleBits) | n->styleBits;
    if (f->textColor == o->textColor || f->textColor == 0) f->textColor = n->textColor;
    if (f->backColor == o->bkColor || f->backColor == COLOR_NONE) f->backColor = n->bkColor;
    if (f->charSpacing == o->charSpacing || f->charSpacing == 0) f->charSpacing = n->charSpacing;
}

void MergeStyleIntoPara(InstanceRecord* rec, ParaFormat* p, const StyleEntry* o, const StyleEntry* n, int force) {
    const ParaFormat p0 = LineParaFormat(rec, -1);  // record 0
    const ParaFormat op = ParaFromStyle(*o);
    const ParaFormat np = ParaFromStyle(*n);
    if (force) {
        // These flags are kept from the paragraph, since the whole record is about to be
        // overwritten from the style.
        const uint32_t hdrFtr = p->flags & PFLAG_HDRFTR_MASK;
        // The two bits masked out here come from the new style alone; the others are added to it.
        const uint32_t ownPflags = p->pflags & ~(PFLAG2_NO_WRAP | PFLAG2_WIDOW_ORPHAN);
        int styleId = p->styleId, auxId = p->auxId, aux1Id = p->aux1Id;
        *p = np;
        p->flags = n->paraFlags | hdrFtr;
        p->pflags = n->pflags | ownPflags;
        // The record keeps its earlier style id; this function never sets the new one.
        p->styleId = styleId;
        p->auxId = auxId;
        p->aux1Id = aux1Id;
    } else {
        // A field follows the new style where it came from the old one, or
        // where the old one left it at the default of record 0.
        auto follow = [](int32_t& field, int32_t oldValue, int32_t newValue, int32_t unset, int32_t base) {
            // With an old indent of 720, only a paragraph at 720 follows. With the old one unset
            // and record 0 at 360, a paragraph at 360 follows too, but one at 500 stays.
            if (field == oldValue || (oldValue == unset && field == base)) field = newValue;
        };
        follow(p->leftIndent, op.leftIndent, np.leftIndent, 0, p0.leftIndent);
        follow(p->rightIndent, op.rightIndent, np.rightIndent, 0, p0.rightIndent);
        follow(p->firstIndent, op.firstIndent, np.firstIndent, 0, p0.firstIndent);
        follow(p->shading, op.shading, np.shading, 0, p0.shading);
        follow(p->spaceBefore, op.spaceBefore, np.spaceBefore, 0, p0.spaceBefore);
        follow(p->spaceAfter, op.spaceAfter, np.spaceAfter, 0, p0.spaceAfter);
        follow(p->spaceBetween, op.spaceBetween, np.spaceBetween, 0, p0.spaceBetween);
        follow(p->tabId, op.tabId, np.tabId, 0, p0.tabId);
        follow(p->bulletId, op.bulletId, np.bulletId, 0, p0.bulletId);
        int32_t bk = int32_t(p->bkColor);
        // Unset is COLOR_NONE here, because 0 is black, a real colour.
        follow(bk, int32_t(op.bkColor), int32_t(np.bkColor), int32_t(COLOR_NONE), int32_t(p0.bkColor));
        p->bkColor = COLORREF(bk);

        const uint32_t mask = o->setMask;
        // A bit in the old style's mask survives only if both the paragraph and the new style have
        // it, so one removed directly stays off. Outside the mask, either side is enough.
        uint32_t flags = (p->flags & n->paraFlags & mask) | ((p->flags | n->paraFlags) & ~mask);
        uint32_t align = p->flags & 0x803u;
        // These bits move as one group, and only if the paragraph still has the old style's
        // combination. When none remains, PFLAG_LEFT is set instead.
        if (align == (o->paraFlags & 0x803u)) align = n->paraFlags & 0x803u;
        flags = (flags & ~(0x803u | PFLAG_LEFT)) | align | (align ? 0 : PFLAG_LEFT);
        p->flags = flags;
        p->pflags = (p->pflags & n->pflags & o->pflags) | ((p->pflags | n->pflags) & ~o->pflags);
    }
    // Both branches may have changed the twip indents, so the pixel values are derived again.
    p->leftIndentPx = MulDiv(p->leftIndent, rec->resX, 1440);
    p->rightIndentPx = MulDiv(p->rightIndent, rec->resX, 1440);
    p->firstIndentPx = MulDiv(p->firstIndent, rec->resX, 1440);
}

// Puts values equal to the style's back to the defaults, where an unforced merge can replace them.
// A value set directly to the same amount goes with them.
void RemoveParaStyleFromFont(InstanceRecord* rec, FontEntry* f, const StyleEntry* s) {
    char defaultFace[sizeof rec->defaultTypeface + 1];
    DefaultFace(rec, defaultFace);
    if (s->typeface[0] && SameFace(f->typeFace, s->typeface)) CopyFace(f->typeFace, defaultFace);
    if (s->pointSize > 0 && f->pointSize == s->pointSize) f->pointSize = rec->defaultPointSize;
    f->style &= ~s->styleBits;
    if (f->textColor == s->textColor) f->textColor = 0;
    if (f->backColor == s->bkColor) f->backColor = COLOR_NONE;
    if (f->charSpacing == s->charSpacing) f->charSpacing = 0;
}

int ApplyCharStyleToFont(InstanceRecord* rec, int fontId, intptr_t newStyle, intptr_t, int line) {
    const FontEntry* entry = TextFontAt(rec, fontId);
    StyleEntry* n = StyleAt(rec, int(newStyle));
    if (!entry || !n) return fontId;
    FontEntry f = *entry;
    StyleEntry* p = StyleOrNormal(rec, LineParaFormat(rec, line).styleId);
    StyleEntry* k = StyleAt(rec, f.charStyleId);
    if (!k) k = StyleAt(rec, STYLE_DEFAULT_PARA_FONT);
    StyleEntry* fp = StyleOrNormal(rec, f.paraStyleId);
    // The order matters. With default 10 and paragraph styles at 12, text at 12 first drops to 10.
    // A character style of 16 then takes it to 16, which the last merge leaves alone; one without
    // a size leaves 10, which the last merge returns to 12.
    RemoveParaStyleFromFont(rec, &f, p);
    if (k) MergeStyleIntoFont(rec, &f, k, n, 0);
    MergeStyleIntoFont(rec, &f, fp, p, 0);
    f.charStyleId = int(newStyle);
    return FindOrCreateFormat(rec, fontId, f);
}

int ApplyParaStyleToLineFonts(InstanceRecord* rec, int line, int newStyle, int oldStyle) {
    StyleEntry* n = StyleAt(rec, newStyle);
    StyleEntry* o = StyleOrNormal(rec, oldStyle);
    if (!n || !o) return 0;
    uint16_t* ids = LockLineFormatIds(rec, line);
    if (!ids) return 1;
    const LineRecord* rl = LineAt(rec, line);
    int lastIn = -1, lastOut = -1;
    for (int col = 0; col < rl->len; ++col) {
        // Neighbouring characters often share an id, so a run is worked out once. The comparison
        // uses the id as read, not the one written back, and the starting -1 matches no 16-bit id.
        if (ids[col] == lastIn) {
            ids[col] = uint16_t(lastOut);
            continue;
        }
        lastIn = ids[col];
        lastOut = ids[col];
        if (const FontEntry* entry = TextFontAt(rec, ids[col])) {
            FontEntry f = *entry;
            RemoveParaStyleFromFont(rec, &f, o);
            if (n->typeface[0]) CopyFace(f.typeFace, n->typeface);
            // A style size equal to the default is passed over, so a size set directly on the text
            // stays.
            if (n->pointSize > 0 && n->pointSize != rec->defaultPointSize) f.pointSize = n->pointSize;
            f.style |= n->styleBits;
            if (n->textColor != 0) f.textColor = n->textColor;
            if (n->bkColor != COLOR_NONE) f.backColor = n->bkColor;
            if (n->charSpacing != 0) f.charSpacing = n->charSpacing;
            f.paraStyleId = newStyle;
            int id = FindOrCreateFormat(rec, ids[col], f);
            // Cells hold 16 bits; an id that does not fit leaves the character with its former
            // format.
            if (id >= 0 && id <= 0xFFFF) lastOut = id;
        }
        ids[col] = uint16_t(lastOut);
    }
    UnlockLineFormatIds(rec, line);
    return 1;
}

int SetFontStyleId(InstanceRecord* rec, int fontId, int paraStyle) {
    if (fontId < 0 || fontId >= rec->totalFonts || !rec->fontTable) return fontId;
    FontEntry& entry = rec->fontTable[fontId];
    if (entry.style & CSTYLE_PICTURE) {
        entry.paraStyleId = paraStyle;
        return fontId;
    }
    StyleEntry* n = StyleAt(rec, paraStyle);
    if (!entry.inUse || !n) return fontId;
    FontEntry f = entry;
    // Forced, so face and size are replaced even where they were set directly.
    MergeStyleIntoFont(rec, &f, StyleOrNormal(rec, f.paraStyleId), n, 1);
    f.paraStyleId = paraStyle;
    int id = FindOrCreateFormat(rec, fontId, f);
    return id < 0 ? fontId : id;
}
