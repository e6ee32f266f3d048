// The formatting of the document as RTF: the header tables, the page setup,
// sections, and the character and paragraph properties as differences from
// what was written last.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "format/bullets.h"
#include "format/font_table.h"
#include "format/para_format.h"
#include "format/sections.h"
#include "format/style_sheet.h"
#include "format/tab_sets.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "interchange/rtf/rtf_writer.h"

namespace {

// Writes the RTF header tables, the page and section setup, and the words that take a reader from
// one format to the next. The font and color tables must come before the style sheet and the text:
// one assigns the rtfFontNumber values, the other fills the colours that later words refer to.
// WriteRtfCharFormat and WriteRtfParaFormat keep a local copy of the format in force and change it
// when \plain or \pard resets the reader, so that later comparisons are made against what the
// reader holds. A return of 0 means that writing failed.
bool SameFace(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        const unsigned char lx = (x >= 'A' && x <= 'Z') ? x + 32 : x, ly = (y >= 'A' && y <= 'Z') ? y + 32 : y;
        if (lx != ly) return false;
        if (!x) return true;
    }
}

// Pictures share the font table with fonts, so every search for a face has to leave them out.
bool IsTextEntry(const FontEntry& e) { return e.inUse && !(e.style & CSTYLE_PICTURE); }

// The high four bits hold the Windows font family and the low ones the pitch, so 0x12 masks to 16
// and gives froman.
const char* FamilyWord(uint8_t family) {
    switch (family & 0xF0) {
        case 16: return "froman";
        case 32: return "fswiss";
        case 48: return "fmodern";
        case 64: return "fscript";
        case 80: return "fdecor";
        default: return "fnil";
    }
}

// Inches to twips, rounded, so that a value read and written again stays put.
long InchesToTwips(float inches) { return std::lround(double(inches) * 1440.0); }

// Portrait measure: PaperOfCode gives the shorter side as the width.
struct PaperTwips {
    long width, height;
};

// Takes a paper code as in dmPaperSize. Code 5, for example, gives 12240 by 20160 twips, which is
// 8.5 by 14 inches at 1440 twips to the inch. An unlisted code falls back to 8.5 by 11.
PaperTwips PaperOfCode(InstanceRecord* rec, int code) {
    switch (code) {
        case 3: return {15840, 24480};
        case 5: return {12240, 20160};
        case 9: return {11908, 16833};
        // Code 0 takes the size from the record. The sides are sorted, so a page held as 11 by 8.5
        // inches still comes out as portrait; the landscape case is handled in WriteRtfSection.
        case 0: {
            const long w = InchesToTwips(rec->pageWidth), h = InchesToTwips(rec->pageHeight);
            if (w > 0 && h > 0) return {std::min(w, h), std::max(w, h)};
            return {12240, 15840};
        }
        default: return {12240, 15840};
    }
}

// The device mode, when there is one, wins over the stored paper size.
int PaperCode(InstanceRecord* rec) { return rec->devMode ? rec->devMode->dmPaperSize : rec->paperSize; }

// Adds a colour unless it is already listed. A colour's position is its number in the file, so
// entries must not be moved once numbers have been written.
int AddColour(InstanceRecord* rec, RtfWriteState* s, COLORREF c) {
    for (int i = 0; i < s->colourCount; ++i)
        if (s->colours[i] == c) return 1;
    if (s->colourCount >= s->colourRoom) {
        // Room grows by half plus 16: 0, 16, 40, 76. The old array is replaced only after the call
        // succeeds, so a failure leaves the list as it was.
        const int room = s->colourRoom + s->colourRoom / 2 + 16;
        auto* grown = static_cast<COLORREF*>(OurRealloc(s->colours, int(sizeof(COLORREF)) * room));
        if (!grown) return 0;
        s->colours = grown;
        s->colourRoom = room;
    }
    s->colours[s->colourCount++] = c;
    return 1;
}


// Writes the words that switch style bits on. Clear bits write nothing, which suits a style
// definition, where there is no earlier state to undo.
int CharBitWords(InstanceRecord* rec, RtfWriteState* s, uint32_t bits) {
    static const struct {
        uint32_t bit;
        const char* word;
    } kBits[] = {{CSTYLE_BOLD, "b"},         {CSTYLE_UNDERLINE, "ul"},    {CSTYLE_DOUBLE_UNDERLINE, "uldb"},
                 {CSTYLE_ITALIC, "i"},       {CSTYLE_HIDDEN, "v"},        {CSTYLE_STRIKE, "strike"},
                 {CSTYLE_PROTECT, "protect"}, {CSTYLE_SUPERSCRIPT, "super"}, {CSTYLE_SUBSCRIPT, "sub"},
                 {CSTYLE_HYPERLINK, "zxhlink"}};
    for (const auto& b : kBits)
        if ((bits & b.bit) && !RtfWord(rec, s, b.word)) return 0;
    return 1;
}

// Character properties compared while text is written.
struct CharProps {
    // Borrowed from the font entry, so it is good only as long as that entry stays in place.
    const char* face;
    uint8_t family;
    uint32_t style;
    COLORREF textColor, backColor;
    int pointSize, fieldKind, charStyle, charAux, spacing;
};

// A style made with the control has no colour of its own (0): it takes the automatic one.
COLORREF StyleTextColor(const StyleEntry& st) { return st.textColor == 0 ? COLOR_AUTO_TEXT : st.textColor; }

// The state assumed after \plain. The empty face and the size 0 differ from those of a real font,
// so both get written; character style 1 counts as the default and is left out.
CharProps DefaultCharProps() { return {"", 0, 0, 0, COLOR_NONE, 0, 0, 1, 0, 0}; }

CharProps PropsOf(const FontEntry& e) {
    return {e.typeFace, e.family, e.style, e.textColor, e.backColor, e.pointSize, e.fieldId, e.charStyleId, e.charAuxId,
            e.charSpacing};
}

}  // namespace

// Numbers the faces from 0 and stores each number in the font entries, where the style, text and
// bullet writers pick it up. Entries that agree in face, ignoring case, and in family share a
// number: Arial, ARIAL, Symbol become 0, 0, 1 if the first two have the same family.
int WriteRtfFontTable(InstanceRecord* rec, RtfWriteState* s) {
    bool bullets = false;
    // One bulleted paragraph is enough to need the bullet faces.
    for (int p = 0; p < rec->paraCount && !bullets; ++p) bullets = (rec->paraTable[p].flags & PFLAG_BULLET) != 0;
    if (bullets) {
        for (const char* face : {"Symbol", "Wingdings"}) {
            bool held = false;
            for (int i = 0; i < rec->totalFonts && !held; ++i)
                held = IsTextEntry(rec->fontTable[i]) && SameFace(rec->fontTable[i].typeFace, face);
            // Has to happen before the numbering below, or the new entry would get no number. The
            // result is not tested: without the face, WriteRtfBullet uses the number of font 0.
            if (!held) FindOrCreateFont(rec, rec->hdcWindow, 0, face, 12, 0, 0, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
        }
    }
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "fonttbl")) return 0;
    int next = 0;
    for (int i = 0; i < rec->totalFonts; ++i) {
        FontEntry& e = rec->fontTable[i];
        // Picture entries keep this 0; they get no line in the table.
        e.rtfFontNumber = 0;
        if (!IsTextEntry(e)) continue;
        int number = -1;
        // Looks back for the same font among the earlier entries, which all have their numbers by
        // now.
        for (int j = 0; j < i && number < 0; ++j) {
            const FontEntry& earlier = rec->fontTable[j];
            if (IsTextEntry(earlier) && earlier.family == e.family && SameFace(earlier.typeFace, e.typeFace))
                number = earlier.rtfFontNumber;
        }
        if (number >= 0) {
            e.rtfFontNumber = number;
            continue;
        }
        e.rtfFontNumber = next++;
        if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "f", e.rtfFontNumber)) return 0;
        if (gMbcsMode && !RtfWord(rec, s, "fcharset", e.charSet)) return 0;
        if (!RtfWord(rec, s, FamilyWord(e.family))) return 0;
        s->noBreak = 1;
        const int ok = WriteRtfName(rec, s, e.typeFace) && PutRtfChar(rec, s, ';');
        // Cleared before the result is tested, so a failed write does not leave it set.
        s->noBreak = 0;
        if (!ok || !EndRtfGroup(rec, s)) return 0;
    }
    return EndRtfGroup(rec, s);
}

// Collects the colours of fonts, styles, cells and paragraphs without repeats, then writes them in
// the order found. The text colour of font 0 goes in first and so becomes entry 0.
int WriteRtfColorTable(InstanceRecord* rec, RtfWriteState* s) {
    s->colourCount = 0;
    const FontEntry* e0 = FontAt(rec, 0);
    bool ok = AddColour(rec, s, e0 ? e0->textColor : COLOR_AUTO_TEXT);
    for (int i = 0; ok && i < rec->totalFonts; ++i)
        ok = AddColour(rec, s, rec->fontTable[i].textColor) && AddColour(rec, s, rec->fontTable[i].backColor);
    for (int i = 0; ok && i < rec->styleCount; ++i) {
        const StyleEntry& st = rec->styleTable[i];
        // StyleTextColor is applied here just as in WriteRtfStyleCharProps; if the two differed,
        // the style would ask for a colour that may not be in the table.
        ok = AddColour(rec, s, StyleTextColor(st)) && AddColour(rec, s, st.bkColor);
    }
    for (int c = 1; ok && rec->cellTable && c < rec->cellCount; ++c)
        if (rec->cellTable[c].inUse) ok = AddColour(rec, s, rec->cellTable[c].bkColor);
    for (int p = 0; ok && p < rec->paraCount; ++p) ok = AddColour(rec, s, rec->paraTable[p].bkColor);
    if (!ok) return ReportError(rec, MSG_OUT_OF_MEMORY, "RtfWrite"), 0;
    // Colours past the table's capacity still get their own numbers.
    rec->colorCapacity = std::max(rec->colorCapacity, s->colourCount);

    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "colortbl")) return 0;
    // Entry 0 can be written as a bare semicolon, which RTF reads as the automatic colour. Undo
    // output does so in every case, file and document memory output unless FLAG2_FULL_COLOR_ENTRY0
    // is set; the other modes write the entry in full.
    const bool autoEntry0 =
        (s->mode == RTFW_FILE || s->mode == RTFW_DOC_MEMORY || s->mode == RTFW_UNDO) &&
        !(s->mode != RTFW_UNDO && (rec->flags2 & FLAG2_FULL_COLOR_ENTRY0));
    for (int i = 0; i < s->colourCount; ++i) {
        if (i > 0 || !autoEntry0) {
            // The automatic colour has no RGB value to write, so in a full entry it goes out as
            // black.
            const COLORREF c = s->colours[i] == COLOR_AUTO_TEXT ? 0 : s->colours[i];
            if (!RtfWord(rec, s, "red", GetRValue(c)) || !RtfWord(rec, s, "green", GetGValue(c)) ||
                !RtfWord(rec, s, "blue", GetBValue(c)))
                return 0;
        }
        if (!PutRtfChar(rec, s, ';')) return 0;
    }
    return EndRtfGroup(rec, s);
}

// The index in styleTable is the style's number in the file, so unused entries are skipped without
// renumbering the rest. The font table has to be written by then, because the style properties use
// its numbers.
int WriteRtfStyleSheet(InstanceRecord* rec, RtfWriteState* s) {
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "stylesheet")) return 0;
    for (int i = 0; i < rec->styleCount; ++i) {
        const StyleEntry& st = rec->styleTable[i];
        if (!st.inUse) continue;
        if (!BeginRtfGroup(rec, s)) return 0;
        if (st.type == STYLE_PARA) {
            // Paragraph style 0 goes without a number: in RTF a style without one is the default
            // style.
            if (i != 0 && !RtfWord(rec, s, "s", i)) return 0;
            if (!WriteRtfStyleCharProps(rec, s, i) || !WriteRtfStyleParaProps(rec, s, i)) return 0;
        } else {
            if (!RtfWord(rec, s, "cs", i) || !WriteRtfStyleCharProps(rec, s, i)) return 0;
        }
        char name[STYLE_NAME_LEN + 1];
        // Cuts a longer name to STYLE_NAME_LEN bytes and ends it with a zero. The semicolon
        // written after the name closes the entry.
        lstrcpynA(name, st.name, sizeof name);
        if (!WriteRtfName(rec, s, name) || !PutRtfChar(rec, s, ';') || !EndRtfGroup(rec, s)) return 0;
    }
    return EndRtfGroup(rec, s);
}

// Writes the style's character properties in full, not as differences. An index out of range
// writes nothing and counts as success.
int WriteRtfStyleCharProps(InstanceRecord* rec, RtfWriteState* s, int styleId) {
    if (styleId < 0 || styleId >= rec->styleCount) return 1;
    const StyleEntry& st = rec->styleTable[styleId];
    if ((st.setMask & STYLE_SET_MASK_ADDITIVE) && !RtfWord(rec, s, "additive")) return 0;
    if (st.typeface[0]) {
        // The first text entry with this face supplies the number; the family is not compared. If
        // there is none, the style goes out without a font.
        for (int i = 0; i < rec->totalFonts; ++i) {
            const FontEntry& e = rec->fontTable[i];
            if (IsTextEntry(e) && SameFace(e.typeFace, st.typeface)) {
                if (!RtfWord(rec, s, "f", e.rtfFontNumber)) return 0;
                break;
            }
        }
    }
    if (st.pointSize > 0 && !RtfWord(rec, s, "fs", long(st.pointSize) * 2)) return 0;
    if (!CharBitWords(rec, s, st.styleBits)) return 0;
    if (!RtfWord(rec, s, "cf", RtfColorNumber(s, StyleTextColor(st))) || !RtfWord(rec, s, "cb", RtfColorNumber(s, st.bkColor)))
        return 0;
    // The spacing goes out twice, in quarter points and in twips. A value of 20 twips gives
    // \expnd4 and \expndtw20; 3 gives \expnd0 by integer division, and only the twips word keeps
    // the exact value.
    if (st.charSpacing != 0 &&
        (!RtfWord(rec, s, "expnd", long(st.charSpacing) * 4 / 20) || !RtfWord(rec, s, "expndtw", st.charSpacing)))
        return 0;
    return 1;
}

// Writes only what departs from the state after \pard, so nothing has to be switched off here.
int WriteRtfStyleParaProps(InstanceRecord* rec, RtfWriteState* s, int styleId) {
    if (styleId < 0 || styleId >= rec->styleCount) return 1;
    const StyleEntry& st = rec->styleTable[styleId];
    if (st.tabId > 0 && !WriteRtfTabs(rec, s, st.tabId)) return 0;
    if ((st.paraFlags & PFLAG_BOX_MASK) && !WriteRtfParaBorder(rec, s, st.paraFlags, 0)) return 0;
    // The first line indent may be negative, for a hanging indent, whereas left and right indents
    // are written only above zero.
    if (st.firstIndent != 0 && !RtfWord(rec, s, "fi", st.firstIndent)) return 0;
    if (st.leftIndent > 0 && !RtfWord(rec, s, "li", st.leftIndent)) return 0;
    if (st.rightIndent > 0 && !RtfWord(rec, s, "ri", st.rightIndent)) return 0;
    if (st.spaceBefore > 0 && !RtfWord(rec, s, "sb", st.spaceBefore)) return 0;
    if (st.spaceAfter > 0 && !RtfWord(rec, s, "sa", st.spaceAfter)) return 0;
    if (st.spaceBetween != 0 && !RtfWord(rec, s, "sl", st.spaceBetween)) return 0;
    if (st.shading != 0 && !RtfWord(rec, s, "shading", st.shading)) return 0;
    if ((st.paraFlags & PFLAG_BULLET) && !WriteRtfBullet(rec, s, st.bulletId)) return 0;
    if ((st.paraFlags & PFLAG_RIGHT) && !RtfWord(rec, s, "qr")) return 0;
    if ((st.paraFlags & PFLAG_CENTER) && !RtfWord(rec, s, "qc")) return 0;
    if ((st.paraFlags & PFLAG_JUSTIFY) && !RtfWord(rec, s, "qj")) return 0;
    if ((st.paraFlags & PFLAG_KEEP) && !RtfWord(rec, s, "keep")) return 0;
    if ((st.paraFlags & PFLAG_KEEP_NEXT) && !RtfWord(rec, s, "keepn")) return 0;
    // Comes after the \sl of spaceBetween, so double spacing wins when a style has both. With
    // \slmult1 the value counts in units of 240 to a line: 480 is two lines.
    if ((st.paraFlags & PFLAG_DOUBLE_SPACE) && (!RtfWord(rec, s, "sl", 480) || !RtfWord(rec, s, "slmult", 1))) return 0;
    return 1;
}

// Writes the info group, the paper size and the document's margins. The info group is for whole
// documents, in a file or in memory, and is left out when no value is filled in.
int WriteRtfDocInfo(InstanceRecord* rec, RtfWriteState* s) {
    if (s->mode == RTFW_FILE || s->mode == RTFW_DOC_MEMORY) {
        bool any = false;
        for (const char* v : rec->docInfoValues) any = any || (v && v[0]);
        if (any) {
            if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "info")) return 0;
            for (int i = 0; i < DOC_INFO_SLOTS; ++i) {
                const char* v = rec->docInfoValues[i];
                if (!v || !v[0]) continue;
                // The keys and the values run in parallel, so slot i of one must match slot i of
                // the other.
                if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, kDocInfoKeys[i]) ||
                    !WriteRtfText(rec, s, v, lstrlenA(v)) || !EndRtfGroup(rec, s))
                    return 0;
            }
            if (!EndRtfGroup(rec, s)) return 0;
        }
    }
    const int code = PaperCode(rec);
    // Code 1 writes no size and leaves the reader with RTF's default page of 12240 by 15840 twips.
    if (code != 1) {
        // The portrait size is given here even for a landscape document; WriteRtfSection sets the
        // turned page for its section.
        const PaperTwips paper = PaperOfCode(rec, code);
        if (!RtfWord(rec, s, "paperw", paper.width) || !RtfWord(rec, s, "paperh", paper.height)) return 0;
    }
    if (rec->sectionTable && rec->sectionCount > 0) {
        // The first section supplies the document's margins. WriteRtfSection repeats the margins
        // for the section it writes, so later sections can differ.
        const SectionRecord& sec = rec->sectionTable[0];
        if (!RtfWord(rec, s, "margl", InchesToTwips(sec.leftMargin)) ||
            !RtfWord(rec, s, "margr", InchesToTwips(sec.rightMargin)) ||
            !RtfWord(rec, s, "margt", InchesToTwips(sec.topMargin)) ||
            !RtfWord(rec, s, "margb", InchesToTwips(sec.bottomMargin)) ||
            !RtfWord(rec, s, "headery", InchesToTwips(sec.hdrDist)) ||
            !RtfWord(rec, s, "footery", InchesToTwips(sec.ftrDist)))
            return 0;
    }
    return RtfWord(rec, s, "formshade");
}

// Writes one section in full. \sectd resets the reader's section properties, so nothing is
// compared with the section before.
int WriteRtfSection(InstanceRecord* rec, RtfWriteState* s, int sectionIndex) {
    if (!rec->sectionTable || sectionIndex < 0 || sectionIndex >= rec->sectionCount) return 1;
    const SectionRecord& sec = rec->sectionTable[sectionIndex];
    if (!RtfWord(rec, s, "sectd")) return 0;
    // Without a device mode the section's own orientation and the paper code still count.
    if (sec.orient == ORIENT_LANDSCAPE) {
        const PaperTwips paper = PaperOfCode(rec, PaperCode(rec));
        // Width and height are already turned here, the longer side first. For code 0 the portrait
        // pair from PaperOfCode is swapped.
        long w = 15840, h = 12240;
        switch (PaperCode(rec)) {
            case 5: w = 20160, h = 12240; break;
            case 9: w = 16833, h = 11908; break;
            case 0: w = paper.height, h = paper.width; break;
            default: break;
        }
        if (!RtfWord(rec, s, "lndscpsxn") || !RtfWord(rec, s, "pgwsxn", w) || !RtfWord(rec, s, "pghsxn", h)) return 0;
    }
    // Bins 0 and 7 are not written, which leaves the choice to the reader's default.
    if (sec.firstPageBin != 0 && sec.firstPageBin != 7 && !RtfWord(rec, s, "binfsxn", sec.firstPageBin)) return 0;
    if (sec.otherPageBin != 0 && sec.otherPageBin != 7 && !RtfWord(rec, s, "binsxn", sec.otherPageBin)) return 0;
    if (rec->sectionLinksTable) {
        const SectionLinks& links = rec->sectionLinksTable[sectionIndex];
        // A first line of 0 or more means that the first page has a header or footer of its own;
        // without this word a reader would not treat that page apart.
        if ((links.fpHdrFirstLine >= 0 || links.fpFtrFirstLine >= 0) && !RtfWord(rec, s, "titlepg")) return 0;
    }
    if (!RtfWord(rec, s, "marglsxn", InchesToTwips(sec.leftMargin)) ||
        !RtfWord(rec, s, "margrsxn", InchesToTwips(sec.rightMargin)) ||
        !RtfWord(rec, s, "margtsxn", InchesToTwips(sec.topMargin)) ||
        !RtfWord(rec, s, "margbsxn", InchesToTwips(sec.bottomMargin)) ||
        !RtfWord(rec, s, "headery", InchesToTwips(sec.hdrDist)) || !RtfWord(rec, s, "footery", InchesToTwips(sec.ftrDist)))
        return 0;
    if (!RtfWord(rec, s, (sec.flags & SECT_NEW_PAGE) ? "sbkpage" : "sbknone")) return 0;
    if (sec.flags & SECT_RESTART_PAGENO) {
        if (!RtfWord(rec, s, "pgnstarts", sec.firstPageNo) || !RtfWord(rec, s, "pgnrestart")) return 0;
    } else if (!RtfWord(rec, s, "pgncont")) {
        return 0;
    }
    // A single column is the state after \sectd and needs no word.
    if (sec.columns >= 2 &&
        (!RtfWord(rec, s, "cols", sec.columns) || !RtfWord(rec, s, "colsx", InchesToTwips(sec.columnSpace))))
        return 0;
    // Noted only once the whole section is out; a failure or an index out of range leaves the
    // previous value.
    s->lastSection = sectionIndex;
    return 1;
}

// Writes the step from font entry oldId to newId. Groups are closed first, then properties are
// written, then groups are opened, since a word written inside a group is lost when that group
// ends. A negative oldId starts from \plain.
int WriteRtfCharFormat(InstanceRecord* rec, RtfWriteState* s, int newId, int oldId) {
    if (newId < 0 || newId >= rec->totalFonts || oldId >= rec->totalFonts) return 1;
    const FontEntry& ne = rec->fontTable[newId];
    const CharProps n = PropsOf(ne);
    CharProps o = DefaultCharProps();
    if (oldId >= 0) {
        o = PropsOf(rec->fontTable[oldId]);
    } else {
        if (!RtfWord(rec, s, "plain")) return 0;
        s->flags &= ~RTFW_TEXT_SUPPRESSED;
    }
    const bool noOld = oldId < 0;

    // 1. Superscript and subscript groups close; they open again below.
    if ((s->flags & RTFW_SUPER_OPEN) && !EndRtfGroup(rec, s)) return 0;
    if ((o.style & CSTYLE_SUPERSCRIPT) && !(n.style & CSTYLE_SUPERSCRIPT)) s->flags &= ~RTFW_SUPER_OPEN;
    if ((s->flags & RTFW_SUB_OPEN) && !EndRtfGroup(rec, s)) return 0;
    if ((o.style & CSTYLE_SUBSCRIPT) && !(n.style & CSTYLE_SUBSCRIPT)) s->flags &= ~RTFW_SUB_OPEN;

    // 2. Fields.
    auto resetOld = [&]() -> int {
        if (!RtfWord(rec, s, "plain")) return 0;
        const int aux = o.charAux;
        o = DefaultCharProps();
        o.charAux = aux;
        return 1;
    };
    const bool oldInField = o.fieldKind == FIELD_CODE || o.fieldKind == FIELD_RESULT;
    if (n.fieldKind == FIELD_NONE && oldInField) {
        // Two groups are open inside a field: the instruction or result, and the field around it.
        if (!EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;
        s->flags &= ~RTFW_FIELD_INST_OPEN;
        if (!resetOld()) return 0;
    } else if (n.fieldKind == FIELD_RESULT && o.fieldKind == FIELD_CODE) {
        // Moving from code to result stays inside the same field, so only the instruction group
        // ends.
        if (!EndRtfGroup(rec, s) || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "fldrslt")) return 0;
        s->flags &= ~RTFW_FIELD_INST_OPEN;
        if (!resetOld()) return 0;
    } else if (n.fieldKind == FIELD_CODE && (o.fieldKind == FIELD_NONE || o.fieldKind == FIELD_RESULT)) {
        // Code straight after a result is a new field, and the old one has to be closed completely
        // first.
        if (o.fieldKind == FIELD_RESULT && (!EndRtfGroup(rec, s) || !EndRtfGroup(rec, s))) return 0;
        if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "field") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") ||
            !RtfWord(rec, s, "fldinst"))
            return 0;
        s->flags |= RTFW_FIELD_INST_OPEN;
        if (!resetOld()) return 0;
    } else if ((o.fieldKind == FIELD_PAGE || o.fieldKind == FIELD_NUMPAGES) && n.fieldKind != o.fieldKind) {
        // Closes the result and field groups that step 7 left open around the number.
        if (!EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;
        s->flags &= ~RTFW_TEXT_SUPPRESSED;
        if (!resetOld()) return 0;
    }
    // Completes what the EQ opening in step 6 began: the closing bracket, the end of the
    // instruction, an empty result and the end of the field.
    if ((o.style & CSTYLE_BOXED) && !(n.style & CSTYLE_BOXED)) {
        if (!WriteRtfText(rec, s, ")", 1) || !EndRtfGroup(rec, s) || !BeginRtfGroup(rec, s) ||
            !RtfWord(rec, s, "fldrslt") || !EndRtfGroup(rec, s) || !EndRtfGroup(rec, s))
            return 0;
        s->flags &= ~RTFW_TEXT_SUPPRESSED;
        if (!resetOld()) return 0;
    }

    // 3. Footnotes.
    const uint32_t oRef = o.style & CSTYLE_FNOTE_REF, oText = o.style & CSTYLE_FNOTE_TEXT,
                   oRest = o.style & CSTYLE_FNOTE_REST;
    const uint32_t nRef = n.style & CSTYLE_FNOTE_REF, nText = n.style & CSTYLE_FNOTE_TEXT,
                   nRest = n.style & CSTYLE_FNOTE_REST;
    // The reference mark opens one group and the note text a second one inside it. Going from
    // reference to text to ordinary text therefore closes two. Going from text to the rest closes
    // the inner one, and leaving the rest closes the outer.
    int closes = 0;
    if (oText && nRest) ++closes;
    if (oRest && !nText && !nRest) ++closes;
    if (oRef && !nRef && !nText && !nRest) ++closes;
    if (oText && !nText && !nRest) closes += 2;
    for (int i = 0; i < closes; ++i)
        if (!EndRtfGroup(rec, s)) return 0;
    if (nRef && !oRef && !BeginRtfGroup(rec, s)) return 0;
    if (oRef && nText && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "footnote"))) return 0;

    // 4. Style and face.
    if (n.charStyle != o.charStyle && !RtfWord(rec, s, "cs", n.charStyle)) return 0;
    if ((!SameFace(n.face, o.face) || n.family != o.family) && !RtfWord(rec, s, "f", ne.rtfFontNumber)) return 0;

    // 5. Colours, size, aux value, spacing.
    if ((noOld || n.textColor != o.textColor) && !RtfWord(rec, s, "cf", RtfColorNumber(s, n.textColor))) return 0;
    if (n.backColor != o.backColor && !RtfWord(rec, s, "cb", RtfColorNumber(s, n.backColor))) return 0;
    if (n.pointSize != o.pointSize && !RtfWord(rec, s, "fs", long(n.pointSize) * 2)) return 0;
    if (n.charAux != o.charAux && !rec->htmlMode && !RtfWord(rec, s, "zxcharaux", n.charAux)) return 0;
    if (n.spacing != o.spacing &&
        (!RtfWord(rec, s, "expnd", long(n.spacing) * 4 / 20) || !RtfWord(rec, s, "expndtw", n.spacing)))
        return 0;

    // 6. Style bits.
    static const struct {
        uint32_t bit;
        const char* word;
    } kBits[] = {{CSTYLE_BOLD, "b"},   {CSTYLE_HYPERLINK, "zxhlink"}, {CSTYLE_UNDERLINE, "ul"},
                 {CSTYLE_DOUBLE_UNDERLINE, "uldb"}, {CSTYLE_ITALIC, "i"},     {CSTYLE_HIDDEN, "v"},
                 {CSTYLE_STRIKE, "strike"},        {CSTYLE_PROTECT, "protect"}};
    const uint32_t changed = n.style ^ o.style;
    for (const auto& b : kBits) {
        if (!(changed & b.bit)) continue;
        const bool on = (n.style & b.bit) != 0;
        // With this flag hidden text is not marked in the file; the change is kept in the writer's
        // state as RTFW_TEXT_SUPPRESSED.
        if (b.bit == CSTYLE_HIDDEN && (rec->flags2 & FLAG2_HIDDEN_IN_WRITER_STATE)) {
            s->flags = on ? (s->flags | RTFW_TEXT_SUPPRESSED) : (s->flags & ~RTFW_TEXT_SUPPRESSED);
            continue;
        }
        if (!(on ? RtfWord(rec, s, b.word) : RtfWord(rec, s, b.word, 0))) return 0;
    }
    if ((n.style & CSTYLE_BOXED) && !(o.style & CSTYLE_BOXED)) {
        // The instruction group stays open, so the boxed text is written inside the brackets until
        // step 2 of a later call closes it.
        if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "field") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "fldinst") ||
            !WriteRtfText(rec, s, "EQ \\X(", 6))
            return 0;
    }

    // 7. Page number and page count.
    if ((n.fieldKind == FIELD_PAGE || n.fieldKind == FIELD_NUMPAGES) && n.fieldKind != o.fieldKind) {
        const char* code = n.fieldKind == FIELD_PAGE ? "PAGE" : "NUMPAGES";
        // The result group is left open for the number itself; the step to another field kind
        // closes it.
        if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "field") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "fldinst") ||
            !WriteRtfText(rec, s, code, lstrlenA(code)) || !EndRtfGroup(rec, s) || !BeginRtfGroup(rec, s) ||
            !RtfWord(rec, s, "fldrslt"))
            return 0;
    }

    // 8, 9. Superscript and subscript groups.
    if ((n.style & CSTYLE_SUPERSCRIPT) && !(o.style & CSTYLE_SUPERSCRIPT)) s->flags |= RTFW_SUPER_OPEN;
    // Tests the flag, not the style change, so a group closed at the top of this call is opened
    // again when the text is still raised.
    if ((s->flags & RTFW_SUPER_OPEN) && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "super"))) return 0;
    if ((n.style & CSTYLE_SUBSCRIPT) && !(o.style & CSTYLE_SUBSCRIPT)) s->flags |= RTFW_SUB_OPEN;
    if ((s->flags & RTFW_SUB_OPEN) && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "sub"))) return 0;
    return 1;
}

// Writes the step from oldPara to newPara, together with changes of cell and frame. The copy named
// in holds what the reader has in force: \pard clears it, and the steps after that compare with
// the cleared values, which writes the needed properties again.
int WriteRtfParaFormat(InstanceRecord* rec, RtfWriteState* s, int newPara, int oldPara, int newCell, int oldCell,
                       int newFrame, int oldFrame) {
    if (newPara < 0 || newPara >= rec->paraCount || oldPara >= rec->paraCount) return 1;
    const ParaFormat& np = rec->paraTable[newPara];
    ParaFormat in{};  // the values in force
    in.bkColor = COLOR_NONE;
    if (oldPara >= 0) in = rec->paraTable[oldPara];
    // Taken before any reset, because the widow control test near the end needs the old
    // paragraph's value.
    const uint32_t oldPflags = in.pflags;
    // The header and footer bits are masked out on both sides, so a difference in them alone
    // writes no words.
    const uint32_t nFlags = np.flags & ~PFLAG_HDRFTR_MASK;
    in.flags &= ~PFLAG_HDRFTR_MASK;
    COLORREF bkInForce = in.bkColor;

    // Gives null for no frame, an index out of range or an unused entry, so the callers test the
    // pointer alone.
    auto frameAt = [&](int id) -> const ParaFrame* {
        if (id <= 0 || id >= rec->paraFrameCount || !rec->paraFrameTable || !rec->paraFrameTable[id].inUse)
            return nullptr;
        return &rec->paraFrameTable[id];
    };
    // Row 0 stands for being outside a table, so entering a table from ordinary text counts as a
    // change of row.
    auto rowOf = [&](int cell) -> int {
        if (cell <= 0 || cell >= rec->cellCount || !rec->cellTable) return 0;
        return rec->cellTable[cell].row;
    };

    // 1. Leaving a text box.
    const ParaFrame* oldF = frameAt(oldFrame);
    // Comes before any word of the new paragraph, since the groups that step 5 opened for the text
    // box are still open.
    if (oldF && newFrame != oldFrame && (oldF->flags & PFRAME_TEXT_BOX) && !WriteRtfDrawObject(rec, s, oldFrame))
        return 0;
    // 2. Entering another row.
    if (newCell > 0 && rowOf(newCell) != rowOf(oldCell) && !(s->flags & RTFW_IN_ONE_CELL) &&
        !WriteRtfRowDef(rec, s, newCell))
        return 0;
    // 3. A plain paragraph.
    if (np.leftIndent == 0 && np.rightIndent == 0 && np.firstIndent == 0 && nFlags == 0 && np.tabId == 0 &&
        np.shading == 0 && np.styleId == 0 && np.spaceBefore == 0 && np.spaceAfter == 0 && np.spaceBetween == 0 &&
        (np.pflags & ~0xFu) == 0 && np.bkColor == COLOR_NONE && newCell <= 0 && newFrame <= 0 && oldFrame <= 0)
        return RtfWord(rec, s, "pard");

    bool wrote = false;
    // Mirrors in the local copy what the reader forgets at \pard.
    auto resetInForce = [&](bool keepShading) {
        const int shading = in.shading;
        in.leftIndent = in.rightIndent = in.firstIndent = 0;
        in.spaceBefore = in.spaceAfter = in.spaceBetween = 0;
        in.shading = keepShading ? shading : 0;
        in.tabId = in.styleId = 0;
        in.flags = 0;
        in.pflags = 0;
        bkInForce = COLOR_NONE;  // \pard drops the background as well
    };
    // 4. What only \pard can take back.
    if (newCell != oldCell || np.tabId != in.tabId || np.bulletId != in.bulletId || newFrame != oldFrame ||
        np.styleId != in.styleId || ((nFlags ^ in.flags) & 0xC3F8u) || ((np.pflags ^ in.pflags) & PFLAG2_WIDOW_ORPHAN)) {
        if (!RtfWord(rec, s, "pard")) return 0;
        // \pard also takes the paragraph out of its table, so \intbl has to follow it.
        if (newCell > 0 && !(s->flags & RTFW_IN_ONE_CELL) && !RtfWord(rec, s, "intbl")) return 0;
        resetInForce(false);
        wrote = true;
    }
    // 5. Entering a frame.
    const ParaFrame* nf = frameAt(newFrame);
    if (nf && newFrame != oldFrame) {
        // A frame without a drawing kind is a positioned paragraph and needs no group; the other
        // kinds are drawing objects in a \do group.
        if (!(nf->flags & PFRAME_DRAW_KIND_MASK)) {
            const char* v = (nf->flags & 0x20) ? "pvpg" : (nf->flags & 0x40) ? "pvmrg" : "pvpara";
            if (!RtfWord(rec, s, v) || !RtfWord(rec, s, (nf->flags & 0x1) ? "phpg" : "phmrg") || !RtfWord(rec, s, "posx", nf->x) ||
                !RtfWord(rec, s, "posy", nf->yOffset) || !RtfWord(rec, s, "absh", nf->minHeight) ||
                !RtfWord(rec, s, "absw", nf->width) || !RtfWord(rec, s, "dxfrtext", nf->textDistance) ||
                !RtfWord(rec, s, "dfrmtxtx", nf->textDistance) || !RtfWord(rec, s, "dfrmtxty", 0))
                return 0;
            if ((nf->flags & PFRAME_NO_TEXT_BESIDE) && !RtfWord(rec, s, "nowrap")) return 0;
        } else {
            if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "do") ||
                !RtfWord(rec, s, (nf->flags & 0x1) ? "dobxpage" : "dobxmargin") ||
                !RtfWord(rec, s, (nf->flags & 0x20) ? "dobypage" : "dobypara"))
                return 0;
            if (nf->zOrder > 0 && !RtfWord(rec, s, "dodhgt", nf->zOrder)) return 0;
            if (nf->flags & PFRAME_LINE) {
                // Lines and rectangles hold no paragraph text, so the object is handed on at once.
                if (!RtfWord(rec, s, "dpline") || !WriteRtfDrawObject(rec, s, newFrame)) return 0;
            } else if (nf->flags & PFRAME_RECT) {
                if (!RtfWord(rec, s, "dprect") || !WriteRtfDrawObject(rec, s, newFrame)) return 0;
            } else {
                // The \do group and the text group inside it stay open here, and the paragraphs
                // that follow are written into the box until step 1 sees the frame change.
                if (!RtfWord(rec, s, "dptxbx") || !RtfWord(rec, s, "dptxbxmar", nf->margin) || !BeginRtfGroup(rec, s) ||
                    !RtfWord(rec, s, "dptxbxtext"))
                    return 0;
            }
        }
        // Step 4 has already run when a frame changes, so the shading kept here is the 0 it set.
        resetInForce(true);
        wrote = true;
    }
    // 6. Style.
    if ((np.styleId != in.styleId || wrote) && !(newCell > 0 && (rec->flags2 & FLAG2_NO_STYLE_IN_CELLS)) &&
        !RtfWord(rec, s, "s", np.styleId))
        return 0;
    // 7. Tab stops.
    if (np.tabId != in.tabId || wrote) {
        if (!WriteRtfTabs(rec, s, np.tabId)) return 0;
        in.leftIndent = in.rightIndent = in.firstIndent = 0;
        in.spaceBefore = in.spaceAfter = in.spaceBetween = 0;
        in.flags = 0;
    }
    // 8. Bullet.
    if ((nFlags & PFLAG_BULLET) && (!(in.flags & PFLAG_BULLET) || wrote) && !WriteRtfBullet(rec, s, np.bulletId))
        return 0;
    // 9. Borders.
    if (((nFlags ^ in.flags) & PFLAG_BOX_MASK) || wrote) {
        if (!WriteRtfParaBorder(rec, s, nFlags, newFrame)) return 0;
        in.leftIndent = in.rightIndent = in.firstIndent = 0;
        in.flags = 0;
    }
    // 10. Indents and spacing.
    if (np.firstIndent != in.firstIndent && !RtfWord(rec, s, "fi", np.firstIndent)) return 0;
    if (np.leftIndent != in.leftIndent && !RtfWord(rec, s, "li", np.leftIndent)) return 0;
    if (np.rightIndent != in.rightIndent && !RtfWord(rec, s, "ri", np.rightIndent)) return 0;
    if (np.spaceBefore != in.spaceBefore && !RtfWord(rec, s, "sb", np.spaceBefore)) return 0;
    if (np.spaceAfter != in.spaceAfter && !RtfWord(rec, s, "sa", np.spaceAfter)) return 0;
    // An explicit line spacing takes precedence: when it was just written, step 12 adds no second
    // \sl that would override it.
    const bool slChanged = np.spaceBetween != in.spaceBetween;
    if (slChanged && !RtfWord(rec, s, "sl", np.spaceBetween)) return 0;
    // 11. Alignment.
    const uint32_t kAlign = PFLAG_RIGHT | PFLAG_CENTER | PFLAG_JUSTIFY | PFLAG_LEFT;
    // Going from centred to no alignment flag leaves the centre bit in the difference, and the
    // choice falls through to \ql.
    if ((nFlags ^ in.flags) & kAlign) {
        const char* w = (nFlags & PFLAG_RIGHT) ? "qr" : (nFlags & PFLAG_CENTER) ? "qc" : (nFlags & PFLAG_JUSTIFY) ? "qj" : "ql";
        if (!RtfWord(rec, s, w)) return 0;
    }
    // 12. Double spacing.
    if (((nFlags ^ in.flags) & PFLAG_DOUBLE_SPACE) && !slChanged) {
        if (nFlags & PFLAG_DOUBLE_SPACE) {
            if (!RtfWord(rec, s, "sl", 480) || !RtfWord(rec, s, "slmult", 1)) return 0;
        } else if (!RtfWord(rec, s, "sl", 0)) {
            return 0;
        }
    }
    // 13. Keep and widow control.
    if ((nFlags & PFLAG_KEEP) && !(in.flags & PFLAG_KEEP) && !RtfWord(rec, s, "keep")) return 0;
    if ((nFlags & PFLAG_KEEP_NEXT) && !(in.flags & PFLAG_KEEP_NEXT) && !RtfWord(rec, s, "keepn")) return 0;
    if ((np.pflags & PFLAG2_WIDOW_ORPHAN) && !(in.pflags & PFLAG2_WIDOW_ORPHAN) && !RtfWord(rec, s, "widctlpar"))
        return 0;
    // A reader keeps widow control over \pard: only this word takes it back.
    if (!(np.pflags & PFLAG2_WIDOW_ORPHAN) && (oldPflags & PFLAG2_WIDOW_ORPHAN) && !RtfWord(rec, s, "nowidctlpar"))
        return 0;
    // 14, 15. Shading and background.
    if (np.shading != in.shading && !RtfWord(rec, s, "shading", np.shading)) return 0;
    if (np.bkColor != bkInForce && !RtfWord(rec, s, "cbpat", RtfColorNumber(s, np.bkColor))) return 0;
    return 1;
}

// Writes a plain text bullet for readers that do not know \pn, then the \pn group that describes
// the bullet or number itself. A bullet index out of range writes nothing and counts as success.
int WriteRtfBullet(InstanceRecord* rec, RtfWriteState* s, int bulletId) {
    if (bulletId < 0 || bulletId >= rec->bulletCount || !rec->bulletTable) return 1;
    const BulletEntry& b = rec->bulletTable[bulletId];
    if (b.isBullet == 1) {
        if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "pntext") || !RtfWord(rec, s, "pard") || !RtfWord(rec, s, "plain") ||
            !RtfWord(rec, s, "f", 1) || !RtfWord(rec, s, "fs", 20) || !WriteRtfHexChar(rec, s, 0xB7) ||
            !RtfWord(rec, s, "tab") || !EndRtfGroup(rec, s))
            return 0;
    }
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") || !RtfWord(rec, s, "pn")) return 0;
    // Such a paragraph belongs to the list but shows no number, so \pnlvlcont takes the place of
    // the level word.
    const bool cont = (b.flags & BULLET_FLAG_NO_NUMBER) != 0;
    if (cont && !RtfWord(rec, s, "pnlvlcont")) return 0;
    if (b.isBullet == 0) {
        if (!cont) {
            // Numbered levels run from 1 to 9 in RTF; 0 and 10 are written as simple body
            // numbering.
            if (b.level == 0 || b.level == 10) {
                if (!RtfWord(rec, s, "pnlvlbody")) return 0;
            } else if (!RtfWord(rec, s, "pnlvl", b.level)) {
                return 0;
            }
        }
        if (!RtfWord(rec, s, "pnstart", b.start)) return 0;
        const char* type = b.numberType == 1 ? "pnucltr" : b.numberType == 2 ? "pnlcltr" : "pndec";
        if (!RtfWord(rec, s, type)) return 0;
    } else if (!cont && !RtfWord(rec, s, "pnlvlblt")) {
        return 0;
    }
    if (!RtfWord(rec, s, "pnhang")) return 0;
    if (b.isBullet != 0) {
        // Font 0 is the fallback when the bullet names neither face or the face is not in the
        // table. The numbers come from WriteRtfFontTable, which has to run first.
        int number = FontAt(rec, 0) ? rec->fontTable[0].rtfFontNumber : 0;
        const char* face = b.bulletFont == BULLET_FONT_SYMBOL ? "Symbol" : b.bulletFont == BULLET_FONT_WINGDINGS ? "Wingdings" : nullptr;
        for (int i = 0; face && i < rec->totalFonts; ++i)
            if (IsTextEntry(rec->fontTable[i]) && SameFace(rec->fontTable[i].typeFace, face)) {
                number = rec->fontTable[i].rtfFontNumber;
                break;
            }
        // The first of the two closing calls ends the bullet text, the second the whole \pn group.
        if (!RtfWord(rec, s, "pnf", number) || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "pntxtb") ||
            !WriteRtfHexChar(rec, s, b.bulletChar) || !EndRtfGroup(rec, s) || !EndRtfGroup(rec, s))
            return 0;
        return 1;
    }
    // A zero means no character. An opening bracket before and a closing one after give numbers
    // such as (1).
    if (b.textBefore && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "pntxtb") || !WriteRtfHexChar(rec, s, b.textBefore) ||
                         !EndRtfGroup(rec, s)))
        return 0;
    if (b.textAfter && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "pntxta") || !WriteRtfHexChar(rec, s, b.textAfter) ||
                        !EndRtfGroup(rec, s)))
        return 0;
    return EndRtfGroup(rec, s);
}

// Writes the border words for the sides set in paraFlags, or nothing when no side is set. Callers
// without a frame pass 0 as frameId.
int WriteRtfParaBorder(InstanceRecord* rec, RtfWriteState* s, uint32_t paraFlags, int frameId) {
    // Width and line kind apply to the border word just before them, so this runs once after \box
    // or after each side.
    auto kind = [&]() -> int {
        if ((paraFlags & PFLAG_BOX_THICK) && !RtfWord(rec, s, "brdrw", 30)) return 0;
        return RtfWord(rec, s, (paraFlags & PFLAG_BOX_DOUBLE) ? "brdrdb" : "brdrs");
    };
    const uint32_t sides = paraFlags & PFLAG_BOX_ALL;
    if (!sides) return 1;
    // Four equal sides need only the one word \box.
    if (sides == PFLAG_BOX_ALL) {
        if (!RtfWord(rec, s, "box") || !kind()) return 0;
    } else {
        static const struct {
            uint32_t bit;
            const char* word;
        } kSides[] = {{PFLAG_BOX_TOP, "brdrt"}, {PFLAG_BOX_BOTTOM, "brdrb"}, {PFLAG_BOX_LEFT, "brdrl"},
                      {PFLAG_BOX_RIGHT, "brdrr"}};
        for (const auto& side : kSides)
            if ((sides & side.bit) && (!RtfWord(rec, s, side.word) || !kind())) return 0;
    }
    if (frameId > 0 && frameId < rec->paraFrameCount && rec->paraFrameTable) {
        const ParaFrame& f = rec->paraFrameTable[frameId];
        // The distance between text and border is taken from the frame's margin, for positioned
        // paragraphs and not for drawing objects; a negative margin counts as 0.
        if (f.inUse && !(f.flags & PFRAME_DRAW_KIND_MASK) && !RtfWord(rec, s, "brsp", std::max(f.margin, 0))) return 0;
    }
    return 1;
}

// Writes the stops of one tab set in stored order. An unknown set writes nothing and counts as
// success.
int WriteRtfTabs(InstanceRecord* rec, RtfWriteState* s, int tabId) {
    const TabSet* set = TabSetOf(rec, tabId);
    if (!set) return 1;
    // Keeps the loop inside the set's arrays even if the stored count is out of range.
    const int count = std::clamp(set->count, 0, MAX_TAB_STOPS);
    for (int i = 0; i < count; ++i) {
        // Kind and leader have to come before \tx, which completes the stop. A right tab with dots
        // at 5040 gives \tqr, \tldot, \tx5040; a left tab has no kind word.
        const char* kind = set->type[i] == TAB_RIGHT ? "tqr" : set->type[i] == TAB_DECIMAL ? "tqdec" : set->type[i] == TAB_CENTER ? "tqc" : nullptr;
        if (kind && !RtfWord(rec, s, kind)) return 0;
        const char* leader = set->leader[i] == TAB_LEADER_DOTS      ? "tldot"
                             : set->leader[i] == TAB_LEADER_HYPHENS  ? "tlhyph"
                             : set->leader[i] == TAB_LEADER_UNDERLINE ? "tlul"
                                                                       : nullptr;
        if (leader && !RtfWord(rec, s, leader)) return 0;
        if (!RtfWord(rec, s, "tx", set->pos[i])) return 0;
    }
    return 1;
}
