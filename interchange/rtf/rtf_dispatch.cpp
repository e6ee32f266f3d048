// The control-word dispatcher: the words of the document, sections, headers
// and footers, characters, special characters, paragraphs, borders and tabs.
// The words of frames, drawing objects, tables, fields and objects follow in
// rtf_object_words.cpp.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

// Lets the dispatcher switch on a word instead of comparing strings. Spellings that are treated
// alike share one value, and W_NONE stands for a word missing from the table, which is then
// offered to ProcessRtfObjectWord.
enum Word {
    W_NONE,
    // document and information
    W_INFO, W_MARGL, W_MARGR, W_MARGT, W_MARGB, W_HEADERY, W_FOOTERY, W_PAPERW, W_PAPERH, W_LANDSCAPE, W_DEFF,
    W_FONTTBL, W_COLORTBL, W_STYLESHEET, W_S, W_CS,
    // sections
    W_SECTD, W_MARGLSXN, W_MARGRSXN, W_MARGTSXN, W_MARGBSXN, W_SBKNONE, W_SBKPAGE, W_PGNSTARTS, W_PGNRESTART,
    W_PGNCONT, W_COLS, W_COLSX, W_PGWSXN, W_PGHSXN, W_LNDSCPSXN, W_BINFSXN, W_BINSXN, W_SECT,
    // headers and footers
    W_HEADER, W_HEADERF, W_FOOTER, W_FOOTERF,
    // characters
    W_PLAIN, W_LOCH, W_HICH, W_DBCH, W_F, W_FS, W_ZXCHARAUX, W_CF, W_CB, W_B, W_CAPS, W_ZXHLINK, W_I, W_V, W_DN,
    W_SUB, W_STRIKE, W_PROTECT, W_UL, W_ULDB, W_ULNONE, W_EXPND, W_EXPNDTW, W_UP, W_SUPER, W_FOOTNOTE, W_CHFTN,
    W_SUBPICTID,
    // special characters
    W_TAB, W_PAGE, W_COLUMN, W_PAR, W_LINE, W_BULLET, W_EMDASH, W_ENDASH, W_LQUOTE, W_RQUOTE, W_LDBLQUOTE,
    W_RDBLQUOTE,
    // paragraphs
    W_PARD, W_QL, W_QR, W_QC, W_QJ, W_FI, W_LI, W_RI, W_SB, W_SA, W_SL, W_SLMULT, W_KEEP, W_KEEPN, W_WIDOWCTRL,
    W_WIDCTLPAR, W_NOWIDCTLPAR, W_PN, W_SHADING, W_CBPAT,
    // borders
    W_BOX, W_BRDRT, W_BRDRB, W_BRDRL, W_BRDRR, W_BRDRS, W_BRDRTH, W_BRDRW, W_BRDRDB, W_BRSP,
    // tabs
    W_TQR, W_TQDEC, W_TQC, W_TLDOT, W_TLHYPH, W_TLUL, W_TX,
    // unlisted words with a meaning
    W_PNTEXT,
};

// Built on the first call and kept for the life of the program. The keys are views of string
// literals, so they stay valid. Lookup is exact, so a new entry must be in lower case:
// ProcessRtfControlWord lowers the word before it searches.
const std::unordered_map<std::string_view, Word>& WordTable() {
    static const std::unordered_map<std::string_view, Word> table = {
        {"info", W_INFO}, {"margl", W_MARGL}, {"margr", W_MARGR}, {"margt", W_MARGT}, {"margb", W_MARGB},
        {"headery", W_HEADERY}, {"footery", W_FOOTERY}, {"paperw", W_PAPERW}, {"paperh", W_PAPERH},
        {"landscape", W_LANDSCAPE}, {"deff", W_DEFF}, {"fonttbl", W_FONTTBL}, {"colortbl", W_COLORTBL},
        {"stylesheet", W_STYLESHEET}, {"s", W_S}, {"cs", W_CS},
        {"sectd", W_SECTD}, {"marglsxn", W_MARGLSXN}, {"margrsxn", W_MARGRSXN}, {"margtsxn", W_MARGTSXN},
        {"margbsxn", W_MARGBSXN}, {"sbknone", W_SBKNONE}, {"sbkpage", W_SBKPAGE}, {"pgnstarts", W_PGNSTARTS},
        {"pgnrestart", W_PGNRESTART}, {"pgncont", W_PGNCONT}, {"cols", W_COLS}, {"colsx", W_COLSX},
        {"pgwsxn", W_PGWSXN}, {"pghsxn", W_PGHSXN}, {"lndscpsxn", W_LNDSCPSXN}, {"binfsxn", W_BINFSXN},
        {"binsxn", W_BINSXN}, {"sect", W_SECT},
        {"header", W_HEADER}, {"headerl", W_HEADER}, {"headerr", W_HEADER}, {"headerf", W_HEADERF},
        {"footer", W_FOOTER}, {"footerl", W_FOOTER}, {"footerr", W_FOOTER}, {"footerf", W_FOOTERF},
        {"plain", W_PLAIN}, {"loch", W_LOCH}, {"hich", W_HICH}, {"dbch", W_DBCH}, {"f", W_F}, {"fs", W_FS},
        {"zxcharaux", W_ZXCHARAUX}, {"cf", W_CF}, {"cb", W_CB}, {"b", W_B}, {"caps", W_CAPS},
        {"zxhlink", W_ZXHLINK}, {"i", W_I}, {"v", W_V}, {"dn", W_DN}, {"sub", W_SUB}, {"strike", W_STRIKE},
        {"protect", W_PROTECT}, {"ul", W_UL}, {"uld", W_UL}, {"ulw", W_UL}, {"uldb", W_ULDB},
        {"ulnone", W_ULNONE}, {"expnd", W_EXPND}, {"expndtw", W_EXPNDTW}, {"up", W_UP}, {"super", W_SUPER},
        {"footnote", W_FOOTNOTE}, {"chftn", W_CHFTN}, {"subpictid", W_SUBPICTID},
        {"tab", W_TAB}, {"page", W_PAGE}, {"column", W_COLUMN}, {"par", W_PAR}, {"line", W_LINE},
        {"bullet", W_BULLET}, {"emdash", W_EMDASH}, {"endash", W_ENDASH}, {"lquote", W_LQUOTE},
        {"rquote", W_RQUOTE}, {"ldblquote", W_LDBLQUOTE}, {"rdblquote", W_RDBLQUOTE},
        {"pard", W_PARD}, {"ql", W_QL}, {"qr", W_QR}, {"qc", W_QC}, {"qj", W_QJ}, {"fi", W_FI}, {"li", W_LI},
        {"ri", W_RI}, {"sb", W_SB}, {"sa", W_SA}, {"sl", W_SL}, {"slmult", W_SLMULT}, {"keep", W_KEEP},
        {"keepn", W_KEEPN}, {"widowctrl", W_WIDOWCTRL}, {"widctlpar", W_WIDCTLPAR},
        {"nowidctlpar", W_NOWIDCTLPAR}, {"pn", W_PN}, {"shading", W_SHADING}, {"cbpat", W_CBPAT},
        {"box", W_BOX}, {"brdrt", W_BRDRT}, {"brdrb", W_BRDRB}, {"brdrl", W_BRDRL}, {"brdrr", W_BRDRR},
        {"brdrs", W_BRDRS}, {"brdrth", W_BRDRTH}, {"brdrw", W_BRDRW}, {"brdrdb", W_BRDRDB}, {"brsp", W_BRSP},
        {"tqr", W_TQR}, {"tqdec", W_TQDEC}, {"tqc", W_TQC}, {"tldot", W_TLDOT}, {"tlhyph", W_TLHYPH},
        {"tlul", W_TLUL}, {"tx", W_TX},
        {"pntext", W_PNTEXT}, {"pntextb", W_PNTEXT},
    };
    return table;
}

// Starred words whose group is read although they are unknown.
bool IsKeptStarredWord(const char* w) {
    // Compared with the lowered word, so entries must be in lower case here too.
    static const char* const kept[] = {"deleted", "kerning", "outl", "revised", "revauth", "revdttm",
                                       "scaps",   "shad",    "rtlch", "ltrch",  "cchs",    "lang"};
    for (const char* k : kept) {
        if (strcmp(w, k) == 0) return true;
    }
    return false;
}

// Guards the words that set up the page or the document. In other read modes those words are
// accepted and dropped, so the RTF being read does not change the margins or paper of the document
// that receives it.
bool WholeRead(const InstanceRecord* rec) { return rec->rtfReadMode == RTFR_FILE || rec->rtfReadMode == RTFR_BUFFER; }

// Zero clears the bit and any other number, negative ones included, sets it: \b0 ends bold, \b1
// starts it. A bare \b therefore works only while st->param is nonzero for a word without digits.
void Toggle(uint32_t* bits, uint32_t bit, int n) {
    if (n) {
        *bits |= bit;
    } else {
        *bits &= ~bit;
    }
}

// There are 1440 twips to the inch, so 720 gives 0.5.
float TwipsToInches(int twips) { return static_cast<float>(twips) / 1440.0f; }

// Margins and distances: a negative value becomes half an inch.
int MarginTwips(int n) { return n < 0 ? 720 : ClampRtfTwips(n); }

// Numbers the section stores in 16 bits: out of range they would wrap.
int Word16(int n) { return n < 0 ? 0 : (n > MAX_FIRST_PAGE_NO ? MAX_FIRST_PAGE_NO : n); }

// Falls back to 0, which is black, while there is no font table.
COLORREF Entry0TextColor(const InstanceRecord* rec) { return rec->fontTable ? rec->fontTable[0].textColor : 0; }

// Looks up a colour table index. When the index is out of range or no map exists, *out is left
// untouched, so callers that ignore the result keep the colour they had.
int ColorAt(InstanceRecord* rec, RtfReadState* st, int n, COLORREF* out) {
    if (n < 0 || n >= rec->colorCapacity || !st->colorMap) return 0;
    *out = st->colorMap[n];
    return 1;
}

// Runs a group reader that nests; a reader past the limit counts as unlisted.
template <typename Reader>
int RunReader(InstanceRecord* rec, RtfReadState* st, Reader reader, bool* ran) {
    // A refused entry must not be paired with LeaveRtfReader. The value returned here says nothing
    // about the group; callers have to test *ran before they use it.
    if (!EnterRtfReader(st)) {
        *ran = false;
        return RTF_CONTINUE;
    }
    *ran = true;
    int r = reader(rec, st);
    // Runs whatever the reader returned, so the nesting count stays balanced after an error too.
    LeaveRtfReader(st);
    return r;
}

// Last stop for a word nobody handled. The group is dropped only if its word count is 1; further
// into a group the word alone is ignored and the text around it is still read. A nonzero result
// from SkipRtfGroup is passed on as RTF_ERR_EOF.
int Unlisted(InstanceRecord* rec, RtfReadState* st, const char* w) {
    RtfGroup* g = TopRtfGroup(st);
    if (g->wordCount != 1) return RTF_CONTINUE;
    if (!st->isStarred) {
        // These groups hold a plain text copy of a paragraph's number or bullet. Reading them
        // would put that copy into the body text, so they are skipped even without a star.
        if (strcmp(w, "pntext") == 0 || strcmp(w, "pntextb") == 0) {
            return SkipRtfGroup(rec, st) ? RTF_ERR_EOF : RTF_CONTINUE;
        }
        return RTF_CONTINUE;
    }
    if (IsKeptStarredWord(w)) return RTF_CONTINUE;
    return SkipRtfGroup(rec, st) ? RTF_ERR_EOF : RTF_CONTINUE;
}

// A header or footer group: its marker becomes the block's first delimiter line.
int BeginHdrFtr(InstanceRecord* rec, RtfReadState* st, bool skip, uint32_t paraBit, int marker, int mode,
                uint32_t flagsSet, uint32_t flags2Set) {
    // Callers set skip when the section's block of this kind is already marked done or a frame is
    // open. The whole group is then passed over and no state changes.
    if (skip) {
        SkipRtfGroup(rec, st);
        return RTF_CONTINUE;
    }
    RtfGroup* g = TopRtfGroup(st);
    // Set before the flush below, so the delimiter line itself already carries the header or
    // footer bit.
    g->paraFlags |= paraBit;
    st->hdrFtrMarker = static_cast<uint8_t>(marker);
    // Overwrites the text buffer instead of appending to it. No text is lost, because
    // ProcessRtfControlWord has flushed what was pending before it reaches the header and footer
    // words.
    st->text[0] = static_cast<char>(marker);
    st->text[1] = 0;
    st->textLen = 1;
    if (!FlushRtfText(rec, st)) return RTF_STOP;
    // ResetRtfParaProps rebuilds the paragraph flags from this mode, which is how a \pard inside
    // the block stays in the header or footer. It is set only once the marker has been flushed, so
    // a failed flush leaves mode and flags as they were.
    rec->rtfHdrFtrMode = mode;
    st->flags &= ~RTFF_RUN_IN_HDRFTR;
    st->flags |= flagsSet;
    st->flags2 |= flags2Set;
    return RTF_CONTINUE;
}

// Leaves the character in the buffer, to be handed over together with the text that follows it.
// AppendAndHandOver is for characters that end a line.
int Append(InstanceRecord* rec, RtfReadState* st, int c) { return AppendRtfChar(rec, st, c) ? RTF_CONTINUE : RTF_STOP; }

int AppendAndHandOver(InstanceRecord* rec, RtfReadState* st, int c) {
    if (!AppendRtfChar(rec, st, c)) return RTF_STOP;
    return FlushRtfText(rec, st) ? RTF_CONTINUE : RTF_STOP;
}

}  // namespace

// Maps a font number of the RTF to a slot of fontMap, or returns -1. Numbers from 0 up to
// RTF_FONT_DIRECT are their own slot and are returned without a look at inUse; other numbers,
// negative ones included, are searched for in the slots from RTF_FONT_DIRECT on.
int FindRtfFontSlot(InstanceRecord* rec, RtfReadState* st, int rtfNumber) {
    if (!st->fontMap) return -1;
    if (rtfNumber >= 0 && rtfNumber < RTF_FONT_DIRECT) return rtfNumber < rec->rtfFontCapacity ? rtfNumber : -1;
    for (int slot = RTF_FONT_DIRECT; slot < rec->rtfFontCapacity; ++slot) {
        if (st->fontMap[slot].inUse && st->fontMap[slot].rtfNumber == rtfNumber) return slot;
    }
    return -1;
}

// The side codes are those the border words leave in borderSide: 12 for the whole box, 0 to 3 for
// top, bottom, left and right. Any other side sets no paragraph flag.
void SetRtfParaBorder(InstanceRecord* rec, RtfGroup* group, int side) {
    switch (side) {
        case 12: group->paraFlags |= PFLAG_BOX_ALL; break;
        case 0: group->paraFlags |= PFLAG_BOX_TOP; break;
        case 1: group->paraFlags |= PFLAG_BOX_BOTTOM; break;
        case 2: group->paraFlags |= PFLAG_BOX_LEFT; break;
        case 3: group->paraFlags |= PFLAG_BOX_RIGHT; break;
        default: break;
    }
}

// Puts the paragraph properties of the current group, groups[st->depth], back to their defaults.
// Character properties are not touched, and some paragraph state survives on purpose: see the
// conditions below.
void ResetRtfParaProps(InstanceRecord* rec, RtfReadState* st, RtfGroup* groups) {
    RtfGroup* g = &groups[st->depth];
    g->leftIndent = g->rightIndent = g->firstIndent = 0;
    // Drops alignment, borders and the rest in one assignment, but takes the header and footer
    // bits from the current mode, so the paragraph does not fall out of its block.
    g->paraFlags = static_cast<uint32_t>(rec->rtfHdrFtrMode) & PFLAG_HDRFTR_MASK;
    g->tabs.count = 0;
    g->borderSpace = g->shading = g->cellShading = 0;
    g->cellBkColor = COLOR_NONE;
    g->spaceBefore = g->spaceAfter = g->spaceBetween = 0;
    g->paraBkColor = COLOR_NONE;
    g->paraStyle = 0;
    g->pflags &= 0xFFF0u;
    // \widowctrl sets a default for the document, so the bit comes back at each reset. A
    // \nowidctlpar therefore lasts only until the next one.
    if (st->widowControl) g->pflags |= PFLAG2_WIDOW_ORPHAN;
    // While a frame is being read, or inside the text of a text box, the frame belongs to more
    // than one paragraph. A \pard there must not lose its position, size or id.
    if (st->startFrame == 0 && !(g->groupFlags & RTFG_TEXTBOX_TEXT)) {
        g->frameX = g->frameY = g->frameWidth = g->frameHeight = g->frameDistance = g->frameZOrder = 0;
        g->frameFlags = 0;
        g->textBoxMargin = 0;
        g->frameId = 0;
        g->groupFlags &= ~(RTFG_POS_HERE | RTFG_POSITIONED);
    }
    // Inside a cell the paragraph remains part of the table after a \pard.
    if (st->startCell == 0) g->inTable = 0;
    memset(g->borderWidth, 0, sizeof g->borderWidth);
}

// Finds the paper code for the current width and height. It runs after either one changes, so it
// can see a new width with an old height; the call for the second value settles the result.
// Without a match, paperSize is left alone until both sizes are positive.
void MapRtfPaperSize(InstanceRecord* rec, RtfReadState* st) {
    struct Size {
        int w, h, code;
    };
    static const Size sizes[] = {{12240, 15840, 1}, {12240, 20160, 5}, {11909, 16834, 9}, {24480, 15840, 3}};
    const int w = st->paperWidth, h = st->paperHeight;
    // Allows for rounding by the writer: A4 given as 11906 by 16838 is 3 and 4 twips off the
    // table's 11909 by 16834 and still gets code 9. A difference of 10 fails. The subtraction is
    // done in long long, so it cannot overflow.
    auto close = [](int a, int b) { return std::abs(static_cast<long long>(a) - b) <= 9; };
    for (const Size& s : sizes) {
        // Tried both ways round, so a landscape page of 16834 by 11909 gets the same code as the
        // portrait one.
        if ((close(w, s.w) && close(h, s.h)) || (close(w, s.h) && close(h, s.w))) {
            rec->paperSize = s.code;
            return;
        }
    }
    if (w > 0 && h > 0) {
        rec->paperSize = 0;
        st->paperCustom = 1;
    }
}

// Handles the word in st->word with its parameter in st->param. Pending text is flushed first,
// then the word is looked up and acted on; every case but W_NONE returns from the switch. What
// remains goes to ProcessRtfObjectWord and, if unknown there, to Unlisted. RTF_STOP means that
// text could not be stored.
int ProcessRtfControlWord(InstanceRecord* rec, RtfReadState* st) {
    char w[RTF_TEXT_MAX + 1];
    // Works on a copy, so st->word keeps its spelling. The buffer has one byte more than the
    // bound, for the terminator.
    CopyTextBounded(w, st->word, RTF_TEXT_MAX);
    LowerCaseString(w);
    const std::string_view name(w);

    // Text read so far belongs to the old properties and must be handed over before a word changes
    // them: in "abc\b def" the "abc" leaves here, still without bold. \par and \line are let
    // through because they add their own character and flush it together with the text before it.
    if (!(name == "par" || name == "line" || name == "cell" || name == "tab" || name == "tx")) {
        if (!FlushRtfText(rec, st)) return RTF_STOP;
    }

    RtfGroup* g = TopRtfGroup(st);
    const int n = st->param;
    const int t = ClampRtfTwips(n);  // the parameter as twips
    const bool whole = WholeRead(rec);
    SectionRecord* sect0 = rec->sectionTable;
    bool ran = true;
    int r;

    auto found = WordTable().find(name);
    const Word word = found == WordTable().end() ? W_NONE : found->second;
    switch (word) {
        case W_NONE: break;
        // Goes straight to Unlisted, without asking ProcessRtfObjectWord.
        case W_PNTEXT: return Unlisted(rec, st, w);

        case W_INFO:
            if (whole) {
                r = RunReader(rec, st, ReadRtfInfoGroup, &ran);
                if (!ran) return Unlisted(rec, st, w);
            } else {
                SkipRtfGroup(rec, st);
            }
            return RTF_CONTINUE;
        // The document margins and distances are written to st->sect and also to section 0 of the
        // table. \sectd copies a section back from that table, so a value kept only in st->sect
        // would be lost there. \margl1800 gives 1.25 inches.
        case W_MARGL:
            if (whole) st->sect.leftMargin = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->leftMargin = st->sect.leftMargin;
            return RTF_CONTINUE;
        case W_MARGR:
            if (whole) st->sect.rightMargin = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->rightMargin = st->sect.rightMargin;
            return RTF_CONTINUE;
        case W_MARGT:
            if (whole) st->sect.topMargin = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->topMargin = st->sect.topMargin;
            return RTF_CONTINUE;
        case W_MARGB:
            if (whole) st->sect.bottomMargin = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->bottomMargin = st->sect.bottomMargin;
            return RTF_CONTINUE;
        case W_HEADERY:
            if (whole) st->sect.hdrDist = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->hdrDist = st->sect.hdrDist;
            return RTF_CONTINUE;
        case W_FOOTERY:
            if (whole) st->sect.ftrDist = TwipsToInches(MarginTwips(n));
            if (whole && sect0) sect0->ftrDist = st->sect.ftrDist;
            return RTF_CONTINUE;
        // The section words share the document's width and height, so the last size read applies
        // to the whole document.
        case W_PAPERW:
        case W_PGWSXN:
            if (whole) {
                st->paperWidth = t;
                MapRtfPaperSize(rec, st);
            }
            return RTF_CONTINUE;
        case W_PAPERH:
        case W_PGHSXN:
            if (whole) {
                st->paperHeight = t;
                MapRtfPaperSize(rec, st);
            }
            return RTF_CONTINUE;
        case W_LANDSCAPE:
        case W_LNDSCPSXN:
            if (whole) {
                st->sect.orient = ORIENT_LANDSCAPE;
                rec->orientation = ORIENT_LANDSCAPE;
            }
            return RTF_CONTINUE;
        // \deff normally comes before the font table. That works because FindRtfFontSlot returns a
        // direct slot without asking whether a font has been read into it. An unknown number keeps
        // the slot already set.
        case W_DEFF: {
            int slot = FindRtfFontSlot(rec, st, n);
            if (slot >= 0) g->fontSlot = slot;
            return RTF_CONTINUE;
        }
        // The reader takes the whole group. If the nesting limit refuses it, the word is treated
        // as unlisted, so the group can still be skipped.
        case W_FONTTBL:
            r = RunReader(rec, st, ReadRtfFontTable, &ran);
            return ran ? r : Unlisted(rec, st, w);
        case W_COLORTBL:
            r = RunReader(rec, st, ReadRtfColorTable, &ran);
            return ran ? r : Unlisted(rec, st, w);
        case W_STYLESHEET: g->groupFlags |= RTFG_STYLESHEET; return RTF_CONTINUE;
        // Inside the style sheet the number names the style being defined; elsewhere it refers to
        // a style to apply. \cs makes the same distinction and also marks the definition as a
        // character style.
        case W_S:
            if (g->groupFlags & RTFG_STYLESHEET) {
                g->paraStyle = n;
            } else {
                ApplyRtfStyle(rec, st, n, STYLE_PARA, 0);
            }
            return RTF_CONTINUE;
        case W_CS:
            if (g->groupFlags & RTFG_STYLESHEET) {
                g->charStyleId = n;
                g->groupFlags |= RTFG_CHAR_STYLE;
            } else {
                ApplyRtfStyle(rec, st, n, STYLE_CHAR, 1);
            }
            return RTF_CONTINUE;

        // Returns to the values stored for the current section, not to fixed defaults. If the
        // index has no entry in the table, st->sect stays as it is.
        case W_SECTD:
            if (rec->sectionTable && st->sectIndex >= 0 && st->sectIndex < rec->sectionCount) {
                st->sect = rec->sectionTable[st->sectIndex];
            }
            return RTF_CONTINUE;
        // Unlike \margl and its kin, these change st->sect alone and work in every read mode.
        case W_MARGLSXN: st->sect.leftMargin = TwipsToInches(MarginTwips(n)); return RTF_CONTINUE;
        case W_MARGRSXN: st->sect.rightMargin = TwipsToInches(MarginTwips(n)); return RTF_CONTINUE;
        case W_MARGTSXN: st->sect.topMargin = TwipsToInches(MarginTwips(n)); return RTF_CONTINUE;
        case W_MARGBSXN: st->sect.bottomMargin = TwipsToInches(MarginTwips(n)); return RTF_CONTINUE;
        case W_SBKNONE: st->sect.flags &= ~SECT_NEW_PAGE; return RTF_CONTINUE;
        case W_SBKPAGE: st->sect.flags |= SECT_NEW_PAGE; return RTF_CONTINUE;
        case W_PGNSTARTS: st->sect.firstPageNo = static_cast<int16_t>(Word16(n)); return RTF_CONTINUE;
        case W_PGNRESTART: st->sect.flags |= SECT_RESTART_PAGENO; return RTF_CONTINUE;
        // Undoes both \pgnstarts and \pgnrestart.
        case W_PGNCONT:
            st->sect.firstPageNo = 0;
            st->sect.flags &= ~SECT_RESTART_PAGENO;
            return RTF_CONTINUE;
        case W_COLS: st->sect.columns = n < 1 ? 1 : n; return RTF_CONTINUE;  // layout divides by it
        case W_COLSX: st->sect.columnSpace = TwipsToInches(t < 0 ? 0 : t); return RTF_CONTINUE;
        case W_BINFSXN:
            if (whole) st->sect.firstPageBin = static_cast<int16_t>(Word16(n));
            return RTF_CONTINUE;
        case W_BINSXN:
            if (whole) st->sect.otherPageBin = static_cast<int16_t>(Word16(n));
            return RTF_CONTINUE;
        case W_SECT:
            // Inside a table no break is stored and the paragraph properties are kept. The done
            // flags below are cleared in either case.
            if (!g->inTable) {
                st->text[0] = static_cast<char>(CHAR_SECTION_BREAK);
                st->text[1] = 0;
                st->textLen = 1;
                // Flushed before the reset, so the break still carries the properties of the
                // paragraph it ends.
                if (!FlushRtfText(rec, st)) return RTF_STOP;
                ResetRtfParaProps(rec, st, st->groups);
            }
            // Allows the next section to bring headers and footers of its own; with the flags
            // still set, BeginHdrFtr would be told to skip them.
            st->flags &= ~(RTFF_HEADER_DONE | RTFF_FOOTER_DONE);
            st->flags2 &= ~(RTFF2_FIRST_HEADER_DONE | RTFF2_FIRST_FOOTER_DONE);
            return RTF_CONTINUE;

        // \headerl and \headerr arrive here too and share RTFF_HEADER_DONE: once it is set, the
        // remaining variants are skipped until \sect. The first page header has its own flag, so a
        // section can have both kinds. Footers work the same way.
        case W_HEADER:
            return BeginHdrFtr(rec, st, (st->flags & RTFF_HEADER_DONE) || (st->flags2 & RTFF2_IN_FRAME), PFLAG_HEADER,
                               CHAR_HEADER, PFLAG_HEADER, 0x480, 0x8000);
        case W_HEADERF:
            return BeginHdrFtr(rec, st, (st->flags2 & (RTFF2_FIRST_HEADER_DONE | RTFF2_IN_FRAME)) != 0,
                               PFLAG_HEADER, CHAR_FIRST_HEADER, PFLAG_HEADER, 0x80, 0x8008);
        case W_FOOTER:
            return BeginHdrFtr(rec, st, (st->flags & RTFF_FOOTER_DONE) || (st->flags2 & RTFF2_IN_FRAME), PFLAG_FOOTER,
                               CHAR_FOOTER, PFLAG_FOOTER, 0x880, 0x8000);
        case W_FOOTERF:
            return BeginHdrFtr(rec, st, (st->flags2 & (RTFF2_FIRST_FOOTER_DONE | RTFF2_IN_FRAME)) != 0,
                               PFLAG_FOOTER, CHAR_FIRST_FOOTER, PFLAG_FOOTER, 0x80, 0x8010);

        case W_PLAIN:
            g->typeface[0] = 0;
            g->halfPoints = 0;
            g->textColor = Entry0TextColor(rec);
            // In a whole read, black from font entry 0 is taken to mean no particular colour and
            // becomes the automatic text colour.
            if (whole && g->textColor == 0) g->textColor = COLOR_AUTO_TEXT;
            g->bkColor = COLOR_NONE;
            // Keeps the footnote bits, so a \plain inside a footnote does not turn the rest of it
            // into body text. Capitals are held in groupFlags and have to be cleared separately.
            g->charStyle &= CSTYLE_FNOTE_MASK;
            g->charStyleId = 1;
            g->charAuxId = 0;
            g->groupFlags &= ~RTFG_CAPS;
            return RTF_CONTINUE;
        case W_LOCH: g->charSet = 1; return RTF_CONTINUE;
        case W_HICH: g->charSet = 2; return RTF_CONTINUE;
        case W_DBCH: g->charSet = 3; return RTF_CONTINUE;
        case W_F: {
            int slot = FindRtfFontSlot(rec, st, n);
            if (slot >= 0) {
                CopyTextBounded(g->typeface, st->fontMap[slot].face, sizeof g->typeface - 1);
                CopyTextBounded(g->family, st->fontMap[slot].family, sizeof g->family - 1);
            } else {
                // An unknown font clears both names instead of leaving the previous font in force.
                g->typeface[0] = g->family[0] = 0;
            }
            return RTF_CONTINUE;
        }
        // In half points: \fs24 is 12 points, and the upper limit of 3276 is 1638 points.
        case W_FS: g->halfPoints = n < 0 ? 0 : (n > 3276 ? 3276 : n); return RTF_CONTINUE;
        case W_ZXCHARAUX:
            if (!rec->htmlMode) g->charAuxId = n;
            return RTF_CONTINUE;
        // Without digits the word means entry 0, whatever st->param holds. An index outside the
        // table leaves the colour unchanged, here and for \cb.
        case W_CF: ColorAt(rec, st, st->paramText[0] ? n : 0, &g->textColor); return RTF_CONTINUE;
        case W_CB: ColorAt(rec, st, st->paramText[0] ? n : 0, &g->bkColor); return RTF_CONTINUE;
        case W_B: Toggle(&g->charStyle, CSTYLE_BOLD, n); return RTF_CONTINUE;
        case W_CAPS: Toggle(&g->groupFlags, RTFG_CAPS, n); return RTF_CONTINUE;
        case W_ZXHLINK: Toggle(&g->charStyle, CSTYLE_HYPERLINK, n); return RTF_CONTINUE;
        case W_I: Toggle(&g->charStyle, CSTYLE_ITALIC, n); return RTF_CONTINUE;
        case W_V: Toggle(&g->charStyle, CSTYLE_HIDDEN, n); return RTF_CONTINUE;
        case W_DN: Toggle(&g->charStyle, CSTYLE_SUBSCRIPT, n); return RTF_CONTINUE;
        case W_SUB: g->charStyle |= CSTYLE_SUBSCRIPT; return RTF_CONTINUE;
        case W_STRIKE: Toggle(&g->charStyle, CSTYLE_STRIKE, n); return RTF_CONTINUE;
        case W_PROTECT: Toggle(&g->charStyle, CSTYLE_PROTECT, n); return RTF_CONTINUE;
        case W_UL: Toggle(&g->charStyle, CSTYLE_UNDERLINE, n); return RTF_CONTINUE;
        case W_ULDB: Toggle(&g->charStyle, CSTYLE_DOUBLE_UNDERLINE, n); return RTF_CONTINUE;
        case W_ULNONE: g->charStyle &= ~(CSTYLE_UNDERLINE | CSTYLE_DOUBLE_UNDERLINE); return RTF_CONTINUE;
        // The parameter is in quarter points, so \expnd4 is 20 twips, or one point. Widened before
        // the multiplication, so a large number is clamped instead of overflowing. \expndtw is in
        // twips already.
        case W_EXPND: g->charSpacing = ClampRtfTwips(static_cast<long long>(n) * 20 / 4); return RTF_CONTINUE;
        case W_EXPNDTW: g->charSpacing = t; return RTF_CONTINUE;
        case W_UP: Toggle(&g->charStyle, CSTYLE_SUPERSCRIPT, n); return RTF_CONTINUE;
        case W_SUPER: g->charStyle |= CSTYLE_SUPERSCRIPT; return RTF_CONTINUE;
        // What follows in the group is the note's text, so the mark for the remaining digits of
        // its reference number is taken off.
        case W_FOOTNOTE:
            g->charStyle |= CSTYLE_FNOTE_TEXT;
            g->charStyle &= ~CSTYLE_FNOTE_REST;
            return RTF_CONTINUE;
        case W_CHFTN: {
            char digits[16];
            // Inside the note, or once the remaining digits are marked, the word repeats the
            // current number and does not count a new note.
            if (g->charStyle & (CSTYLE_FNOTE_TEXT | CSTYLE_FNOTE_REST)) {
                snprintf(digits, sizeof digits, "%d", st->footnoteNumber);
                for (const char* p = digits; *p; ++p) {
                    if (!AppendRtfChar(rec, st, *p)) return RTF_STOP;
                }
                return RTF_CONTINUE;
            }
            // A reference in the body counts a new note. The limit keeps the number to six digits,
            // so at most five are left over for pendingFtnText.
            if (st->footnoteNumber < 999999) st->footnoteNumber++;
            snprintf(digits, sizeof digits, "%d", st->footnoteNumber);
            if (!AppendRtfChar(rec, st, digits[0])) return RTF_STOP;
            // Only the first digit goes into the text; the others wait in pendingFtnText. For note
            // 12, "1" is appended and "2" is kept. For note 5 nothing is left, and the flag below
            // is not set.
            CopyTextBounded(rec->pendingFtnText, digits + 1, sizeof rec->pendingFtnText - 1);
            if (!FlushRtfText(rec, st)) return RTF_STOP;
            // Set after the flush, so the first digit is handed over without this mark.
            if (rec->pendingFtnText[0]) g->charStyle |= CSTYLE_FNOTE_REST;
            return RTF_CONTINUE;
        }
        case W_SUBPICTID:
            // Only undo's own RTF may name a picture of the table: pasted RTF
            // could otherwise share any entry.
            if (!st->undoReplay) return RTF_CONTINUE;
            g->subPictId = n;
            // A single "-" carries the picture id through the flush. The id is cleared straight
            // afterwards, even if the flush failed, so that later text is not taken for the
            // picture.
            st->text[0] = '-';
            st->text[1] = 0;
            st->textLen = 1;
            r = FlushRtfText(rec, st);
            g->subPictId = 0;
            return r ? RTF_CONTINUE : RTF_STOP;

        case W_TAB: return Append(rec, st, CHAR_TAB);
        // A page break inside a table is dropped, and so is a column break.
        case W_PAGE:
            if (!g->inTable) return AppendAndHandOver(rec, st, CHAR_PAGE_BREAK);
            return RTF_CONTINUE;
        case W_COLUMN:
            // Handed over like a page break, so the text after it starts a line of its own.
            if (!g->inTable) return AppendAndHandOver(rec, st, CHAR_COLUMN_BREAK);
            return RTF_CONTINUE;
        case W_PAR: return AppendAndHandOver(rec, st, rec->paraChar);
        case W_LINE: return AppendAndHandOver(rec, st, CHAR_LINE_BREAK);
        // This and the codes below are the Windows-1252 positions of the bullet, the dashes and
        // the curly quotes.
        case W_BULLET: return Append(rec, st, 149);
        case W_EMDASH: return Append(rec, st, 151);
        case W_ENDASH: return Append(rec, st, 150);
        case W_LQUOTE: return Append(rec, st, 145);
        case W_RQUOTE: return Append(rec, st, 146);
        case W_LDBLQUOTE: return Append(rec, st, 147);
        case W_RDBLQUOTE: return Append(rec, st, 148);

        case W_PARD: ResetRtfParaProps(rec, st, st->groups); return RTF_CONTINUE;
        // The four alignments exclude each other, so each word clears the other three bits before
        // it sets its own.
        case W_QL:
            g->paraFlags = (g->paraFlags & ~(PFLAG_CENTER | PFLAG_RIGHT | PFLAG_JUSTIFY)) | PFLAG_LEFT;
            return RTF_CONTINUE;
        case W_QR:
            g->paraFlags = (g->paraFlags & ~(PFLAG_CENTER | PFLAG_LEFT | PFLAG_JUSTIFY)) | PFLAG_RIGHT;
            return RTF_CONTINUE;
        case W_QC:
            g->paraFlags = (g->paraFlags & ~(PFLAG_RIGHT | PFLAG_LEFT | PFLAG_JUSTIFY)) | PFLAG_CENTER;
            return RTF_CONTINUE;
        case W_QJ:
            g->paraFlags = (g->paraFlags & ~(PFLAG_CENTER | PFLAG_RIGHT | PFLAG_LEFT)) | PFLAG_JUSTIFY;
            return RTF_CONTINUE;
        // Negative values are kept: \li360 with \fi-360 makes a hanging indent.
        case W_FI: g->firstIndent = t; return RTF_CONTINUE;
        case W_LI: g->leftIndent = t; return RTF_CONTINUE;
        case W_RI: g->rightIndent = t; return RTF_CONTINUE;
        case W_SB: g->spaceBefore = t; return RTF_CONTINUE;
        case W_SA: g->spaceAfter = t; return RTF_CONTINUE;
        // A new spacing cancels double spacing set earlier, and the value 1 is stored as 0,
        // meaning no spacing of its own.
        case W_SL:
            g->paraFlags &= ~PFLAG_DOUBLE_SPACE;
            g->spaceBetween = t == 1 ? 0 : t;
            return RTF_CONTINUE;
        case W_SLMULT:
            // Relies on \sl coming first. \sl480\slmult1 becomes the double spacing flag with
            // spaceBetween at 0, while \sl480\slmult0 keeps the 480 twips.
            if (g->spaceBetween == 480 && n == 1) {
                g->spaceBetween = 0;
                g->paraFlags |= PFLAG_DOUBLE_SPACE;
            }
            return RTF_CONTINUE;
        case W_KEEP: g->paraFlags |= PFLAG_KEEP; return RTF_CONTINUE;
        case W_KEEPN: g->paraFlags |= PFLAG_KEEP_NEXT; return RTF_CONTINUE;
        // Sets the default that ResetRtfParaProps applies, and the current paragraph as well.
        // \widctlpar and \nowidctlpar change only the paragraph.
        case W_WIDOWCTRL:
            st->widowControl = 1;
            g->pflags |= PFLAG2_WIDOW_ORPHAN;
            return RTF_CONTINUE;
        case W_WIDCTLPAR: g->pflags |= PFLAG2_WIDOW_ORPHAN; return RTF_CONTINUE;
        case W_NOWIDCTLPAR: g->pflags &= ~PFLAG2_WIDOW_ORPHAN; return RTF_CONTINUE;
        case W_PN:
            r = RunReader(rec, st, ReadRtfBullet, &ran);
            return ran ? r : Unlisted(rec, st, w);
        // In hundredths of a percent: 2500 is 25 percent, and 10000 is solid.
        case W_SHADING: g->shading = n < 0 ? 0 : (n > 10000 ? 10000 : n); return RTF_CONTINUE;
        case W_CBPAT: ColorAt(rec, st, n, &g->paraBkColor); return RTF_CONTINUE;

        // The side words draw nothing. They choose the side that the next style or width word
        // applies to, so \brdrb\brdrs puts a plain line at the bottom.
        case W_BOX: g->borderSide = 12; return RTF_CONTINUE;
        case W_BRDRT: g->borderSide = 0; return RTF_CONTINUE;
        case W_BRDRB: g->borderSide = 1; return RTF_CONTINUE;
        case W_BRDRL: g->borderSide = 2; return RTF_CONTINUE;
        case W_BRDRR: g->borderSide = 3; return RTF_CONTINUE;
        case W_BRDRS: SetRtfParaBorder(rec, g, g->borderSide); return RTF_CONTINUE;
        case W_BRDRTH:
        case W_BRDRDB:
            SetRtfParaBorder(rec, g, g->borderSide);
            g->paraFlags |= word == W_BRDRTH ? PFLAG_BOX_THICK : PFLAG_BOX_DOUBLE;
            // borderSide is an index here, so a side outside 0 to 12 gets no width.
            if (g->borderSide >= 0 && g->borderSide < 13) g->borderWidth[g->borderSide] = 50;
            return RTF_CONTINUE;
        // A width alone also turns the border on. Above 20 twips the line counts as thick:
        // \brdrw30 sets the flag and the width, \brdrw15 only the width.
        case W_BRDRW:
            SetRtfParaBorder(rec, g, g->borderSide);
            if (n > 20) g->paraFlags |= PFLAG_BOX_THICK;
            if (g->borderSide >= 0 && g->borderSide < 13) g->borderWidth[g->borderSide] = t;
            return RTF_CONTINUE;
        case W_BRSP: g->borderSpace = t; return RTF_CONTINUE;

        // Alignment and leader words come before the position they belong to. They wait in st
        // until \tx uses them: \tqr\tldot\tx4320 makes a right tab with dots at three inches.
        case W_TQR: st->tabKind = TAB_RIGHT; return RTF_CONTINUE;
        case W_TQDEC: st->tabKind = TAB_DECIMAL; return RTF_CONTINUE;
        case W_TQC: st->tabKind = TAB_CENTER; return RTF_CONTINUE;
        case W_TLDOT: st->tabLeader = TAB_LEADER_DOTS; return RTF_CONTINUE;
        case W_TLHYPH: st->tabLeader = TAB_LEADER_HYPHENS; return RTF_CONTINUE;
        case W_TLUL: st->tabLeader = TAB_LEADER_UNDERLINE; return RTF_CONTINUE;
        case W_TX: {
            TabSet& tabs = g->tabs;
            // A count out of range is treated as an empty set before it is used as an index.
            if (tabs.count < 0 || tabs.count > MAX_TAB_STOPS) tabs.count = 0;
            bool present = false;
            for (int i = 0; i < tabs.count; ++i) {
                // Position and kind together make a duplicate. A repeat with another leader keeps
                // the first leader, while another kind at the same position is stored as a
                // separate stop.
                if (tabs.pos[i] == t && tabs.type[i] == st->tabKind) present = true;
            }
            // Once the set is full, further stops are dropped and reading goes on.
            if (!present && tabs.count < MAX_TAB_STOPS) {
                tabs.pos[tabs.count] = t;
                tabs.type[tabs.count] = st->tabKind;
                tabs.leader[tabs.count] = st->tabLeader;
                tabs.count++;
            }
            // Reset even if the stop was not stored, so its kind and leader do not pass to the
            // next \tx.
            st->tabKind = 0;
            st->tabLeader = 0;
            return RTF_CONTINUE;
        }
    }

    r = ProcessRtfObjectWord(rec, st, w);
    // A negative result means the word is not known there either; other results, RTF_CONTINUE
    // among them, are final.
    if (r >= 0) return r;
    return Unlisted(rec, st, w);
}
