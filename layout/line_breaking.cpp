/*
 * Cuts the text in the wrap buffer into lines and stores them in the line table from firstLine on,
 * with their flags, cached layout data and height. WrapParseBuffer first measures the whole buffer
 * into segments, then gets the room and memory it needs, and changes line records last, so it can
 * still give up cleanly in between. Positions run in two scales side by side, layout units for
 * deciding the cut and screen pixels for what is stored for display. The record carries the shared
 * state: wrapBuf and wrapFonts are the input, wrapInLine is the last line the text was read from,
 * and wrapOutLine is the line being written. Lines are written from top to bottom, because a
 * line's paragraph and border flags depend on the one above it.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "format/char_widths.h"
#include "format/hdrftr.h"
#include "format/style_sheet.h"
#include "layout/layout.h"

namespace {

// True for text that is not shown: hidden text, field codes while results are shown, and field
// results while codes are shown. The breaker must not cut a line at such a space or hyphen, since
// the reader would see no reason for the break. An id outside the font table counts as shown.
bool IsHiddenBreak(const InstanceRecord* rec, int id) {
    if (!rec->fontTable || id < 0 || id >= rec->totalFonts) return false;
    const FontEntry& f = rec->fontTable[id];
    if ((f.style & CSTYLE_HIDDEN) && !rec->showHiddenText) return true;
    if (f.fieldId == FIELD_CODE && !rec->showFieldNames) return true;
    if (f.fieldId == FIELD_RESULT && rec->showFieldNames) return true;
    return false;
}

constexpr int OLE_CONTROL_KIND = 5;  // `oleType` of an OLE control

bool IsEmbeddedControl(const FontEntry& f) {
    return (f.style & CSTYLE_PICTURE) && (f.pictKind == PICT_CONTROL || f.oleType == OLE_CONTROL_KIND);
}

// Such a picture adds neither width nor height to its line. An id outside the font table is no
// picture.
bool IsFramedPicture(const InstanceRecord* rec, int id) {
    if (!rec->fontTable || id < 0 || id >= rec->totalFonts) return false;
    const FontEntry& f = rec->fontTable[id];
    return (f.style & CSTYLE_PICTURE) && f.frameIndex > 0;
}

// These characters must open a line of their own. The section break is not among them because it
// ends the line it stands on, and the breaker tests for it earlier.
bool IsMarkerChar(char c) {
    return c == CHAR_PAGE_BREAK || c == CHAR_FOOTER || c == CHAR_HEADER || c == CHAR_ROW_END ||
           c == CHAR_COLUMN_BREAK || c == CHAR_FIRST_HEADER || c == CHAR_FIRST_FOOTER;
}

// Gives 0 for a line break and for header and footer delimiters, which have no flag of their own
// in LineInfo.
uint32_t EndCharInfoFlag(const InstanceRecord* rec, char c) {
    if (c == CHAR_SECTION_BREAK) return LINFO_SECTION_BREAK;
    if (c == CHAR_PAGE_BREAK) return LINFO_PAGE_BREAK;
    if (c == CHAR_COLUMN_BREAK) return LINFO_COLUMN_BREAK;
    if (c == char(rec->cellChar)) return LINFO_CELL_END;
    if (c == CHAR_ROW_END) return LINFO_ROW_END;
    return 0;
}

// An open right, centre or decimal tab of the line being measured.
struct OpenTab {
    // -1 means no tab is open; the other fields count only while kind is set.
    int kind = -1;
    int stop = 0;   // layout units
    int stopS = 0;  // screen pixels
    // -1 when the line already has MAX_TABS_PER_LINE tabs: the tab still moves the text, but its
    // width is not stored.
    int index = -1;
    // Width of the text that may stand past the stop: all text since a centre tab, or the text
    // from the decimal character on after a decimal tab. It stays 0 for a right tab.
    int w = 0;
    int ws = 0;
    bool decimalSeen = false;
};

// Converts between the two scales. With ref set, a printer at 600 and a screen at 96 pixels per
// inch, S(600) gives 96 and X(96) gives 600. Without ref both scales are the same and values pass
// through unchanged.
struct Measure {
    InstanceRecord* rec;
    bool ref;  // layout in reference-device pixels
    int X(int screenX) const { return ref && rec->resX > 0 ? MulDiv(screenX, rec->printerResX, rec->resX) : screenX; }
    int S(int x) const { return ref && rec->printerResX > 0 ? MulDiv(x, rec->resX, rec->printerResX) : x; }
};

// Settles an open tab at a following tab (atLineEnd false) or at the line end.
void SettleTab(const Measure& m, OpenTab* open, LineInfo* img, int* x, int* xs, bool atLineEnd) {
    if (open->kind < 0) return;
    // Example for a centre tab: the stop is at 1000, the text before the tab ends at 200 and 100
    // units follow, so x is 300 and w is 50. The tab becomes 1000 - 300 + 50 = 750 wide, x ends at
    // 1050, and the text runs from 950 to 1050 around the stop.
    int w = open->kind == TAB_CENTER ? open->w / 2 : (open->kind == TAB_DECIMAL ? open->w : 0);
    int ws = open->kind == TAB_CENTER ? open->ws / 2 : (open->kind == TAB_DECIMAL ? open->ws : 0);
    if (open->kind == TAB_RIGHT || (open->kind == TAB_DECIMAL && !open->decimalSeen)) {
        w = 0;  // without its character a decimal tab ends the text at the stop
        ws = 0;
    }
    // The text after the tab has been measured into x already; the tab takes
    // what is left before the stop, less the part that stands past it.
    int width = std::max(0, open->stop - *x + w);
    *x += width;
    // What is stored is the width for the output in use. On screen, a tab followed by another is
    // measured to the stop's own pixel position, while at the line end it is taken from the
    // converted layout position, so that the rounding of single characters does not shift the end
    // of the line.
    int stored = width;
    if (m.ref && !m.rec->printing) {
        if (!atLineEnd) stored = std::max(0, open->stopS - *xs + ws);
        else stored = std::max(0, m.S(*x) - *xs);
    }
    *xs += stored;
    if (open->index >= 0 && open->index < MAX_TABS_PER_LINE) img->tabWidth[open->index] = stored;
    open->kind = -1;
}

// One line cut from the buffer, measured before any line is written.
struct Segment {
    // start and end are indexes into the wrap buffer; end is exclusive.
    int start;
    int end;
    // lastChar is the very last character of the line. closing is the one that ended its text,
    // which differs only when a section break follows on the same line.
    int lastChar;
    char closing;
    // The break, cell or delimiter character that ended the line at once; 0 for a line that ended
    // at its width, at a paragraph mark or at the end of the buffer.
    char endChar;
    bool trailingSection;
    bool pageField;
    bool boxed;
    uint32_t flags;
    int free;  // E: room left on the line, negative when it does not fit
    int bandWidth;
    int frameSkip;
    // Spaces that justification may stretch. The space a line was broken at is not counted.
    int spaces;
    int spacesBeforeLastTab;
    int endXs;  // screen x where the line ends
    LineInfo img;
};

// Arrays for a line whose own cannot take its new text.
struct Prepared {
    // Null arrays mean that the line keeps its own. Until they are handed to a line record, the
    // arrays belong to this struct.
    char* text = nullptr;
    uint16_t* ids = nullptr;
    uint16_t* tags = nullptr;
    uint8_t* lead = nullptr;
    // Resets the pointers as well, so a second call cannot free the same arrays again.
    void Free() {
        sFree(text);
        sFree(ids);
        sFree(tags);
        sFree(lead);
        *this = Prepared();
    }
};

}  // namespace

// Scratch kept between calls, so a wrap allocates only when a buffer holds
// more lines than any before.  One per control, freed with its wrap buffers:
// a thread-local object with a destructor is not safe here, as the runtime
// may free its storage before running its destructor at thread exit.
struct WrapScratch {
    std::vector<Segment> segments;
    std::vector<Prepared> prepared;
};

// Clearing the pointer matters as much as the delete: the next wrap looks at it to find its
// scratch.
void FreeWrapScratch(InstanceRecord* rec) {
    delete rec->wrapScratch;
    rec->wrapScratch = nullptr;
}

namespace {

// The unnamed namespace is closed around WrapScratch because layout.h declares that struct at
// global scope. Defined inside, it would be a different type from the one the instance record
// points to.
void WriteLine(InstanceRecord* rec, const Segment& seg, const ParaFormat& pf, int paraId);
void GrowParaFrame(InstanceRecord* rec, const Segment& seg, int endXs);
void GrownLineBand(InstanceRecord* rec, int slot, int firstLine, int paraId, int* bandLeft, int* bandWidth);

}  // namespace

// Returns 1 when the lines are written and also for an empty buffer, which leaves wrapOutLine at
// firstLine - 1. Returns 0 when lines or arrays could not be had. The whole buffer is taken as
// text of one paragraph, wrapParaId, in one cell and one paragraph frame.
int WrapParseBuffer(InstanceRecord* rec, int firstLine) {
    rec->wrapOutLine = firstLine - 1;
    // Printer units are used only in a print view that is not fitted and when both resolutions are
    // known, since each conversion divides by one of them.
    Measure m{rec, rec->printView && !rec->fittedView && rec->printerResX > 0 && rec->resX > 0};
    int paraId = rec->wrapParaId;
    // A stale paragraph id falls back to paragraph 0, and without a paragraph table a zeroed
    // format stands in, so pf can be read without further tests.
    if (paraId < 0 || paraId >= rec->paraCount) paraId = 0;
    ParaFormat blank = {};
    const ParaFormat& pf = rec->paraTable && rec->paraCount > 0 ? rec->paraTable[paraId] : blank;
    int W = GetWrapWidth(rec, rec->wrapInLine, -1);
    if (m.ref) W = MulDiv(W, rec->printerResX, rec->resX);
    int layoutRes = m.ref ? rec->printerResX : (rec->resX > 0 ? rec->resX : 96);
    char decimal = (rec->flags & FLAG_DECIMAL_COMMA) ? ',' : '.';
    // With a character limit in force, the pixel width no longer decides where a line is cut.
    int charLimit = rec->wrapWidth > 0 && !rec->printView ? rec->wrapWidth : 0;
    // Even then a line is cut once it holds more than MAX_WRAP_LINE_CHARS characters.
    bool noWrap = (pf.pflags & PFLAG2_NO_WRAP) || ((rec->flags & FLAG_HSCROLL_LONGEST_LINE) && !rec->pageMode);
    const TabSet* tabs = rec->tabTable && pf.tabId >= 0 && pf.tabId < TAB_TABLE_SIZE ? &rec->tabTable[pf.tabId] : nullptr;
    char para = char(rec->paraChar);

    WrapScratch local;
    WrapScratch& scratch = KeptScratch(rec->wrapScratch, local);
    std::vector<Segment>& segs = scratch.segments;
    segs.clear();
    // Formats are re-based on the paragraph's style once per change of id.
    int prevId = -1, prevResolved = -1;
    int lastControl = -1;
    const LineRecord* before = LineAt(rec, firstLine - 1);
    // Decides whether the first line takes the first-line indent. A wrap that starts in
    // mid-paragraph must not apply it again.
    bool paraFirst = firstLine <= 0 || (before && (before->flags & (LFLAG_PARA_END | LFLAG_BREAK_END)));
    int i = 0;
    while (i < rec->wrapLen) {
        int lineStart = i;
        int indent = pf.leftIndent;
        // With a bullet, a negative first indent is left out, so the text starts at the left
        // indent. Example: left 720 and first -360 twips start the text at 720 with a bullet and
        // at 360 without one; at 600 pixels per inch, 720 twips are 300 units.
        if (paraFirst) indent += (pf.flags & PFLAG_BULLET) && pf.firstIndent < 0 ? 0 : pf.firstIndent;
        int x = MulDiv(indent, layoutRes, 1440);
        int xs = MulDiv(indent, rec->resX > 0 ? rec->resX : 96, 1440);
        int rightLimit = W - (m.ref ? MulDiv(pf.rightIndentPx, rec->printerResX, rec->resX) : pf.rightIndentPx);

        // The slot this line goes to: its frame band, skip and alignment.
        int slot = firstLine + int(segs.size());
        // alignX is the value the slot holds from earlier. The band is given in page positions but
        // x counts from the line's start, so alignX is added wherever the two are compared.
        const LineRecord* slotRl = LineAt(rec, slot);
        int alignX = slotRl ? slotRl->alignX : 0;
        int bandLeft = 0, bandWidth = 0;
        GrownLineBand(rec, slot, firstLine, paraId, &bandLeft, &bandWidth);
        // The band is kept as the flow gave it, before any conversion, because it is stored with
        // the line and later compared with a fresh answer of the flow.
        const int cutBandLeft = bandWidth > 0 ? bandLeft : 0, cutBandWidth = bandWidth > 0 ? bandWidth : 0;
        if (!m.ref && rec->printerResX > 0) {
            alignX = MulDiv(alignX, rec->resX, rec->printerResX);
            bandLeft = MulDiv(bandLeft, rec->resX, rec->printerResX);
            bandWidth = MulDiv(bandWidth, rec->resX, rec->printerResX);
        }
        int frameSkip = GetLineFrameSkip(rec, slot, 0);
        // Where the current word starts, in the buffer and in both scales. A word that meets a
        // band moves as a whole, so its start has to be known.
        int wordStart = lineStart, wordX = x, wordXs = xs;

        LineInfo img = {};
        img.flags = LINFO_TABS_CACHED;
        img.jumpCol = -1;
        img.cutBandLeft = cutBandLeft;
        img.cutBandWidth = cutBandWidth;
        OpenTab open;
        uint32_t lflags = 0;
        int spaces = 0, spacesBeforeLastTab = 0;
        // The last place the line may be cut, with the positions and space count at that point.
        // Going back to it restores these values instead of measuring again.
        int breakAt = -1, breakX = 0, breakXs = 0, breakSpaces = 0;
        bool breakIsSpace = false;
        char endChar = 0;
        bool trailingSection = false, pageField = false, boxed = false;
        bool prevBoxed = false;
        int lineEnd = -1;  // exclusive
        int lastChar = 0;

        for (int j = lineStart; j < rec->wrapLen; ++j) {
            char c = rec->wrapBuf[j];
            int id = rec->wrapFonts[j];
            // prevId holds the id as read from the buffer, not the resolved one, so a run of 200
            // characters in one format asks SetFontStyleId at most once.
            if (id != prevId) {
                prevId = id;
                prevResolved = id;
                if (rec->fontTable && id < rec->totalFonts && rec->fontTable[id].paraStyleId != pf.styleId)
                    prevResolved = SetFontStyleId(rec, id, pf.styleId);
            }
            // wrapFonts holds 16-bit ids. A failed or larger result is ignored and the character
            // keeps its format.
            if (prevResolved != id && prevResolved >= 0 && prevResolved <= 0xFFFF) {
                id = prevResolved;
                rec->wrapFonts[j] = uint16_t(id);
            }
            int lead = rec->wrapHasLead ? rec->wrapLead[j] : 0;
            // A section break right behind a closing character stays on that line; otherwise it
            // would make a line of its own.
            bool nextIsSection = j + 1 < rec->wrapLen && rec->wrapBuf[j + 1] == CHAR_SECTION_BREAK;
            bool framed = false;
            if (rec->fontTable && id < rec->totalFonts) {
                const FontEntry& f = rec->fontTable[id];
                if (f.fieldId == FIELD_PAGE || f.fieldId == FIELD_NUMPAGES) pageField = true;
                if (f.style & CSTYLE_FNOTE_MASK) lflags |= LFLAG_MARKS;
                if (f.style & CSTYLE_FNOTE_TEXT) lflags |= LFLAG_FNOTE_TEXT;
                if (IsEmbeddedControl(f)) lastControl = j;
                framed = (f.style & CSTYLE_PICTURE) && f.frameIndex > 0;
                if (framed) lflags |= LFLAG_HAS_FRAMED_PICT;
            }
            if (c == CHAR_NB_SPACE) lflags |= LFLAG_HAS_NB_SPACE;
            if (c == CHAR_NB_DASH) lflags |= LFLAG_HAS_NB_DASH;
            if (c == CHAR_OPTIONAL_HYPHEN) lflags |= LFLAG_HAS_OPT_HYPHEN;

            // Characters that end the line at once.
            if (c == char(rec->cellChar) || c == CHAR_LINE_BREAK) {
                // These characters belong to the line they end. They are handled before the width
                // test, so they cannot be pushed to the next line.
                endChar = c;
                lineEnd = j + 1;
                if (nextIsSection) {
                    trailingSection = true;
                    ++lineEnd;
                }
                break;
            }
            if (c == CHAR_SECTION_BREAK) {
                endChar = c;
                lineEnd = j + 1;
                break;
            }
            if (IsMarkerChar(c)) {
                // Example: "abc" followed by a page break gives the line "abc" and then a line
                // holding just the break. The first of them keeps endChar at 0, so it is not
                // flagged as ending at a break.
                if (j == lineStart) {
                    endChar = c;
                    lineEnd = j + 1;
                } else {
                    lineEnd = j;
                }
                break;
            }

            int cw = 0, cws = 0;
            if (c == CHAR_TAB) {
                // The earlier tab must get its width first, because the search for the next stop
                // starts from the current position.
                SettleTab(m, &open, &img, &x, &xs, false);
                int stop = 0, kind = TAB_LEFT;
                GetNextTabStop(rec, paraId, tabs, m.ref ? x : xs, &stop, &kind, m.ref ? 0 : 1);
                int tabNo = img.tabCount < MAX_TABS_PER_LINE ? img.tabCount : -1;
                // Justification starts over after the last tab: stretching spaces before it would
                // move the text off the stop.
                spacesBeforeLastTab = spaces;
                int stopS = m.S(stop);
                // A left tab has its width at once. The other kinds depend on the text that
                // follows, so x goes on as if the tab were 0 wide until SettleTab runs.
                if (kind == TAB_LEFT) {
                    int width = std::max(0, stop - x);
                    int stored = m.ref && !rec->printing ? std::max(0, stopS - xs) : width;
                    if (tabNo >= 0) img.tabWidth[tabNo] = stored;
                    x += width;
                    xs += stored;
                } else {
                    open.kind = kind;
                    open.stop = stop;
                    open.stopS = stopS;
                    open.index = tabNo;
                    open.w = open.ws = 0;
                    open.decimalSeen = false;
                }
                if (tabNo >= 0) ++img.tabCount;
            } else if (c != para) {
                // A framed picture stands in its frame, not in the line.
                cw = framed ? 0 : GetFontCharWidth(rec, id, m.ref ? 0 : 1, (unsigned char)c, lead);
                // The screen width is asked from the screen font rather than converted, so the two
                // sums can drift apart by rounding.
                cws = framed ? 0 : (m.ref ? GetFontCharWidth(rec, id, 1, (unsigned char)c, lead) : cw);
                // A box margin before a boxed run and after it.
                bool isBoxed = rec->fontTable && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_BOXED);
                // The margin is added to the character at the change, so it moves with that
                // character if the line is cut before it.
                if (isBoxed != prevBoxed) {
                    cw += m.ref ? rec->flagExtraWidthPrt : rec->flagExtraWidth;
                    cws += rec->flagExtraWidth;
                    boxed = true;
                }
                prevBoxed = isBoxed;
                x += cw;
                xs += cws;
                // A word that reaches the band of a paragraph frame beside the
                // line goes on at the band's right edge.
                if (bandWidth > 0 && rec->wrapParaFrame == 0 && wordX + alignX < bandLeft + bandWidth &&
                    x + alignX >= bandLeft) {
                    // d is how far the word already stands inside the band. Example without
                    // alignment: a band from 1000 to 1500 and a word from 900 to 1040 give d = 0,
                    // jumpX = 1000, and the word goes on from 1500 to 1640. A word starting at
                    // 1200 gives d = 200, so the stored gap starts at 1200 and is 300 wide.
                    int d = std::max(0, wordX + alignX - bandLeft);
                    int right = bandLeft + bandWidth - alignX;
                    img.jumpCol = wordStart - lineStart;
                    img.jumpX = m.ref || rec->resX <= 0 ? bandLeft + d : MulDiv(bandLeft + d, rec->printerResX, rec->resX);
                    img.jumpBandWidth =
                        m.ref || rec->resX <= 0 ? bandWidth - d : MulDiv(bandWidth - d, rec->printerResX, rec->resX);
                    // jumpWidth is in screen pixels and runs from the start of the word, so it
                    // also covers the piece between the word and the band.
                    img.jumpWidth = m.ref ? m.S(right) - wordXs : right - wordX;
                    x = right + (x - wordX);
                    xs = m.ref ? m.S(x) : x;
                    // With the word's start at the band's right edge, the test above fails for its
                    // remaining characters, and the word jumps once.
                    wordX = right;
                    wordXs = m.S(right);
                }
                // Set before the widths are added, so the decimal character itself counts: for
                // "12.50" the part past the stop is ".50".
                if (c == decimal) open.decimalSeen = true;
                if (open.kind == TAB_CENTER || (open.kind == TAB_DECIMAL && open.decimalSeen)) {
                    open.w += cw;
                    open.ws += cws;
                }
            }

            int held = j - lineStart + 1;
            // In print view a space may hang past the limit, and so may a paragraph mark right
            // after a space or tab, so trailing blanks do not open a new line. The last term is
            // the hard limit and overrides every exception, since a line may not grow past
            // MAX_WRAP_LINE_CHARS.
            bool over = (!noWrap && (x > rightLimit || charLimit > 0) && !(rec->printView && c == ' ') &&
                         !(rec->printView && c == para && j > lineStart &&
                           (rec->wrapBuf[j - 1] == ' ' || rec->wrapBuf[j - 1] == CHAR_TAB)) &&
                         (charLimit == 0 || held > charLimit)) ||
                        held > MAX_WRAP_LINE_CHARS;
            // In the first two cases nothing is cut and the scan goes on below; the other two end
            // the line.
            if (over) {
                if (breakAt < 0 && j == lineStart) {
                    // a line holds at least one character
                } else if (breakAt < 0 && c == para && !(j > lineStart && rec->wrapBuf[j - 1] == para)) {
                    // the mark stays past the limit
                } else if (breakAt >= 0) {
                    // The characters after the break were measured for nothing and are read again
                    // as the start of the next line.
                    lineEnd = breakAt + 1;
                    x = breakX;
                    xs = breakXs;
                    spaces = breakSpaces;
                    // The space at the cut stands at the line's edge. Example: "one two " cut
                    // before "three" counted 2 spaces, and only the inner one can be stretched.
                    if (breakIsSpace) --spaces;
                    break;
                } else {
                    // A word wider than the line is cut before the character that did not fit, and
                    // that character's width is taken off again.
                    lineEnd = j;
                    x -= cw;
                    xs -= cws;
                    break;
                }
            }
            if (c == para) {
                lineEnd = j + 1;
                if (nextIsSection) {
                    trailingSection = true;
                    ++lineEnd;
                }
                break;
            }
            // Text without a closing mark ends with the buffer; the line then gets no
            // paragraph-end flag from here.
            if (j == rec->wrapLen - 1) {
                lineEnd = j + 1;
                break;
            }
            // The break character stays on the upper line and the next word starts behind it.
            // Spaces are counted here, past the exits above, so one that ends the buffer does not
            // count.
            if ((c == ' ' || c == CHAR_TAB || c == '-' || c == CHAR_OPTIONAL_HYPHEN) && !IsHiddenBreak(rec, id)) {
                if (c == ' ') ++spaces;
                breakAt = j;
                breakX = x;
                breakXs = xs;
                breakSpaces = spaces;
                breakIsSpace = c == ' ';
                wordStart = j + 1;
                wordX = x;
                wordXs = xs;
            }
        }
        // Each round must take at least one character, or the outer loop would not end.
        if (lineEnd <= lineStart) lineEnd = std::min(rec->wrapLen, lineStart + 1);
        if (lineEnd > rec->wrapLen) lineEnd = rec->wrapLen;
        if (img.jumpCol >= lineEnd - lineStart) {  // the jumping word went to the next line
            img.jumpCol = -1;
            img.jumpX = img.jumpBandWidth = img.jumpWidth = 0;
        }
        if (lastControl >= lineStart && lastControl < lineEnd) lflags |= LFLAG_HAS_CONTROL;

        // Must run before the closing mark is added below, because an open tab places only the
        // text measured since it.
        SettleTab(m, &open, &img, &x, &xs, true);
        lastChar = (unsigned char)rec->wrapBuf[lineEnd - 1];
        char closing = trailingSection ? rec->wrapBuf[lineEnd - 2] : char(lastChar);
        // The mark had no part in the fit test but has a width where the line ends. It can push
        // the end past the limit and make the free room negative.
        if (closing == para || endChar) {
            int id = rec->wrapFonts[trailingSection ? lineEnd - 2 : lineEnd - 1];
            x += GetFontCharWidth(rec, id, m.ref ? 0 : 1, (unsigned char)closing, 0);
            xs += GetFontCharWidth(rec, id, 1, (unsigned char)closing, 0);
        } else if (closing == CHAR_OPTIONAL_HYPHEN && !(rec->showParaMarks && !rec->printing)) {
            // An optional hyphen at the end of a line takes the width of a real one, unless the
            // screen is showing paragraph marks.
            int id = rec->wrapFonts[lineEnd - 1];
            x += GetFontCharWidth(rec, id, m.ref ? 0 : 1, '-', 0);
            xs += GetFontCharWidth(rec, id, 1, '-', 0);
        }

        Segment seg;
        seg.start = lineStart;
        seg.end = lineEnd;
        seg.lastChar = lastChar;
        seg.closing = closing;
        seg.endChar = endChar;
        seg.trailingSection = trailingSection;
        seg.pageField = pageField;
        seg.boxed = boxed;
        seg.flags = lflags;
        // A cell mark gets both flags, the paragraph end here and the break end below. A line
        // break gets neither, so the line after it does not count as the first of a paragraph.
        if (closing == para || closing == char(rec->cellChar)) seg.flags |= LFLAG_PARA_END;
        if (endChar == CHAR_LINE_BREAK) seg.flags |= LFLAG_LINE_BREAK;
        else if (endChar) seg.flags |= LFLAG_BREAK_END;
        if (paraFirst) seg.flags |= LFLAG_PARA_FIRST;
        // Measured in the units of the output. Example on screen with a printer at 600 and a
        // screen at 96: a limit of 3600 becomes 576, and a line ending at 560 has 16 pixels free.
        seg.free = rec->printing ? rightLimit - x : m.S(rightLimit) - xs;
        seg.bandWidth = bandWidth;
        seg.frameSkip = frameSkip > 0 ? frameSkip : 0;
        seg.endXs = xs;
        seg.spaces = spaces;
        seg.spacesBeforeLastTab = spacesBeforeLastTab;
        seg.img = img;
        segs.push_back(seg);
        paraFirst = (seg.flags & (LFLAG_PARA_END | LFLAG_BREAK_END)) != 0;
        i = lineEnd;
    }
    if (segs.empty()) return 1;

    // Room for every line, then arrays for every line whose own do not fit:
    // when either cannot be had the pass gives up before a line changes.
    int have = rec->wrapInLine - firstLine + 1;
    int need = int(segs.size());
    int inserted = 0;
    if (need > have) {
        // Lines are inserted in whole steps. Example: 7 lines needed, 4 at hand and a step of 5
        // give (3 + 4) / 5 * 5 = 5 new lines, more than the 3 missing.
        int step = std::max(1, rec->wrapLineStep);
        inserted = (need - have + step - 1) / step * step;
        if (!ShiftWrapLines(rec, rec->wrapInLine + 1, inserted)) return 0;
    }
    std::vector<Prepared>& prepared = scratch.prepared;
    prepared.assign(segs.size(), Prepared());
    bool ok = true;
    for (size_t k = 0; k < segs.size() && ok; ++k) {
        const LineRecord* rl = LineAt(rec, firstLine + int(k));
        int n = segs[k].end - segs[k].start;
        // A line keeps its arrays when its length is unchanged, its format ids are unpacked and it
        // has the tag and lead arrays this buffer needs.
        if (rl && rl->len == n && !IsPackedFormat(rl) && (!rec->wrapHasTags || rl->ctid) && (!rec->wrapHasLead || rl->lead))
            continue;
        Prepared& pr = prepared[k];
        pr.text = static_cast<char*>(sAlloc(n + 1));
        pr.ids = static_cast<uint16_t*>(sAlloc((n + 1) * 2));
        if (rec->wrapHasTags) pr.tags = static_cast<uint16_t*>(sAlloc((n + 1) * 2));
        if (rec->wrapHasLead) pr.lead = static_cast<uint8_t*>(sAlloc(n + 1));
        // A missing line record is created here as well, so the writing loop can use its records
        // without testing them.
        ok = pr.text && pr.ids && (!rec->wrapHasTags || pr.tags) && (!rec->wrapHasLead || pr.lead) && (rl || InitLine(rec, firstLine + int(k)));
    }
    if (!ok) {
        // Undoes this pass: the unused arrays go, then the inserted lines are taken out at the
        // same place and in the same number.
        for (Prepared& pr : prepared) pr.Free();
        if (inserted) ShiftWrapLines(rec, rec->wrapInLine + 1, -inserted);
        return 0;
    }

    for (size_t k = 0; k < segs.size(); ++k) {
        const Segment& seg = segs[k];
        ++rec->wrapOutLine;
        LineRecord* rl = LineAt(rec, rec->wrapOutLine);
        Prepared& pr = prepared[k];
        int n = seg.end - seg.start;
        // Compared before the arrays are exchanged, while the line still holds its old text. The
        // length is tested first, so memcmp never reads past a shorter line.
        bool recut = rl->len != n || memcmp(rl->text, rec->wrapBuf + seg.start, n) != 0;
        if (recut && rec->firstDirtyLine > rec->wrapOutLine) rec->firstDirtyLine = rec->wrapOutLine;
        if (rl->len != n) NoteLineChange(rec, rec->wrapOutLine);
        if (pr.text) {
            sFree(rl->text);
            // A packed line has no id array to free.
            if (!IsPackedFormat(rl)) sFree(rl->cfmt.ids);
            sFree(rl->ctid);
            sFree(rl->lead);
            rl->text = pr.text;
            rl->cfmt.ids = pr.ids;
            rl->ctid = pr.tags;
            rl->lead = pr.lead;
            rl->len = seg.end - seg.start;
            // A line that got new arrays and goes on below its cut affects the lines after it, so
            // everything is repainted. One that ends at a paragraph or cell mark does not ask for
            // this.
            if (rec->paintFlag != PAINT_ALL && seg.lastChar != rec->paraChar && seg.lastChar != rec->cellChar)
                rec->paintFlag = PAINT_ALL;
            // The line record owns the arrays now; clearing the pointers drops them here without
            // freeing.
            pr = Prepared();
        }
        // The text goes in before WriteLine runs, because the height and box marks are worked out
        // from the stored line.
        StoreWrappedLine(rec, seg.start, seg.end, seg.lastChar);
        WriteLine(rec, seg, pf, paraId);
        GrowParaFrame(rec, seg, seg.endXs);
    }
    return 1;
}

namespace {

// Fills the line at wrapOutLine from its segment: owner ids, flags, LineInfo, packed formats, then
// the height in print view. The caller must have advanced wrapOutLine and stored the text.
void WriteLine(InstanceRecord* rec, const Segment& seg, const ParaFormat& pf, int paraId) {
    char para = char(rec->paraChar);
    char endChar = seg.endChar;
    char closing = seg.closing;
    bool trailingSection = seg.trailingSection;
    int lastChar = seg.lastChar;
    int E = seg.free;
    int spaces = seg.spaces;
    int spacesBeforeLastTab = seg.spacesBeforeLastTab;
    const LineInfo& img = seg.img;
    bool pageField = seg.pageField;
    bool boxed = seg.boxed;
        LineRecord* rl = LineAt(rec, rec->wrapOutLine);
        rl->para = paraId;
        rl->cell = rec->wrapCellId;
        rl->paraFrame = rec->wrapParaFrame;
        // Two flags survive from the old line because the wrap does not work them out. The
        // paragraph-first flag is left out and set anew from the line above as it now stands.
        uint32_t flags = (rl->flags & (LFLAG_NEW_COLUMN | LFLAG_FRAME_FIRST)) | (seg.flags & ~LFLAG_PARA_FIRST);
        if (lastChar == CHAR_SECTION_BREAK) flags |= LFLAG_BEFORE_SECTION;
        const LineRecord* above = LineAt(rec, rec->wrapOutLine - 1);
        if (rec->wrapOutLine == 0 || (above && (above->flags & (LFLAG_PARA_END | LFLAG_BREAK_END))))
            flags |= LFLAG_PARA_FIRST;
        if (rec->htmlMode && pf.auxId > 0 && IsPctWidthPara(rec, paraId)) flags |= LFLAG_PCT_WIDTH;
        rl->flags = flags;
        SetHdrFtrDelimFlag(rec, rec->wrapOutLine, lastChar);  // only delimiter lines keep a header/footer flag
        // Neighbouring paragraphs of one border group share a single box, so the top edge goes to
        // the first line of the group and the bottom edge to its last. Text in a paragraph frame
        // gets neither flag.
        if ((pf.flags & PFLAG_BOX_TOP) && (flags & LFLAG_PARA_FIRST) && rl->paraFrame == 0 &&
            (rec->wrapOutLine == 0 || !IsSameBorderGroup(rec, rec->wrapOutLine, rec->wrapOutLine - 1)))
            rl->flags |= LFLAG_BORDER_FIRST;
        if ((pf.flags & PFLAG_BOX_BOTTOM) && (flags & (LFLAG_PARA_END | LFLAG_BREAK_END)) && rl->paraFrame == 0 &&
            (rec->wrapOutLine + 1 >= rec->totalLines || !IsSameBorderGroup(rec, rec->wrapOutLine, rec->wrapOutLine + 1)))
            rl->flags |= LFLAG_BORDER_LAST;

        // A plain line carries no LineInfo, which saves memory in long documents. Both band widths
        // are tested because converting to screen pixels can round a narrow band to 0: 2 units at
        // 600 per inch are 0.32 pixels at 96.
        bool needInfo = img.tabCount > 0 || endChar || trailingSection || (pf.flags & PFLAG_JUSTIFY) || E < 0 ||
                        pageField || boxed || seg.bandWidth > 0 || img.cutBandWidth > 0 || seg.frameSkip > 0;
        if (!needInfo) {
            FreeLineInfo(rec, rec->wrapOutLine);
        } else {
            LineInfo* info = rl->info ? rl->info : AllocLineInfo(rec, rec->wrapOutLine);
            if (!info) {
                AbortWithMessage(rec, "RAN OUT OF MEMORY (WrapParseBuffer)", 0);
            } else {
                // Must go first: the assignment that follows overwrites the pointer, and the
                // buffer would be lost.
                if (info->charFlags) MemFree(info->charFlags);
                *info = img;
                info->charFlags = nullptr;
                info->charFlagCount = 0;
                if (info->tabCount == 0) info->flags &= ~LINFO_TABS_CACHED;
                if (endChar || trailingSection) {
                    info->flags |= trailingSection ? LINFO_SECTION_BREAK : EndCharInfoFlag(rec, endChar);
                    // Cached tabs are kept only on lines that can hold text before their end:
                    // those closed by a cell mark, a line break or a section break behind another
                    // closing character.
                    if (!(endChar == char(rec->cellChar) || endChar == CHAR_LINE_BREAK || trailingSection)) info->tabCount = 0;
                    info->sectIndex = rec->curSectionId;
                }
                if (pageField) info->flags |= LINFO_PAGE_FIELD;
                // Set for any line beside a band, even when no word had to jump; the jump itself
                // shows in jumpX.
                if (seg.bandWidth > 0 && rec->printView) info->flags |= LINFO_FLOW_JUMP;
                if (seg.frameSkip > 0) {
                    info->flags |= LINFO_FRAME_SKIP;
                    info->frameSkip = seg.frameSkip;
                }
                bool jumped = (info->flags & LINFO_FLOW_JUMP) && info->jumpX != 0;
                int n = spaces - spacesBeforeLastTab;
                // The last line of a paragraph is not stretched, but one that is too long is
                // squeezed whatever its alignment. A line with a jump is left alone, since changed
                // spaces would move the word off the band's edge.
                if (((pf.flags & PFLAG_JUSTIFY) || E < 0) && !jumped && E != 0 && n > 0 &&
                    (!(closing == para || endChar) || E < 0)) {
                    info->flags |= LINFO_JUSTIFIED;
                    // Rounds so that the remainder is not negative. Example with 4 spaces: 10 free
                    // gives 2 each and 2 left over; -10 gives -3 each and 2 left over, because 4 *
                    // -3 + 2 = -10.
                    info->justExtra = E / n - (E < 0 ? 1 : 0);
                    info->justRemainder = E - info->justExtra * n;
                    info->justSpaceCount = spaces;
                    info->justFirstSpace = spacesBeforeLastTab;
                }
                if (boxed && AllocLineInfoBuf(rec, rec->wrapOutLine)) {
                    // Mark 1 on the first character of each boxed run, 2 on its last.
                    for (int k = 0; k < rl->len; ++k) {
                        auto boxedAt = [&](int at) {
                            // Positions outside the segment count as not boxed, so a run that
                            // crosses a line end is closed on this line and opened again on the
                            // next. A run of one character gets both marks, 3.
                            if (at < seg.start || at >= seg.end) return false;
                            int f = rec->wrapFonts[at];
                            return rec->fontTable && f < rec->totalFonts && (rec->fontTable[f].style & CSTYLE_BOXED);
                        };
                        if (!boxedAt(seg.start + k)) continue;
                        if (!boxedAt(seg.start + k - 1)) rl->info->charFlags[k] |= 1;
                        if (!boxedAt(seg.start + k + 1)) rl->info->charFlags[k] |= 2;
                    }
                }
            }
        }
        // Comes after the last direct use of the ids; from here on they are read through
        // GetCharFormatId.
        PackLineFormatIds(rec, rec->wrapOutLine);

        if (rec->printView) {
            int h = 0;
            LineRecord* line = LineAt(rec, rec->wrapOutLine);
            int maxA = 0, maxD = 0, maxL = 0;
            int count = line->len;
            // The closing mark counts only on a line of nothing but framed pictures.
            if (count > 1 && (lastChar == para || lastChar == rec->cellChar || lastChar == CHAR_LINE_BREAK)) {
                bool allFramed = true;
                for (int k = 0; k < count - 1 && allFramed; ++k)
                    allFramed = IsFramedPicture(rec, GetCharFormatId(rec, rec->wrapOutLine, k));
                if (!allFramed) --count;
            }
            // Blanks do not set the height beside other text, so one large space does not push the
            // lines apart. On a line of nothing but blanks the last one counts.
            bool blankFont = false, counted = false;
            for (int k = 0; k < count; ++k) {
                int id = GetCharFormatId(rec, rec->wrapOutLine, k);
                if (!rec->fontDevTable || id < 0 || id >= rec->totalFonts) continue;
                // The frame gives such a picture its room on the page.
                if (IsFramedPicture(rec, id)) continue;
                const FontDeviceMetrics& d = rec->fontDevTable[id];
                char c = line->text[k];
                if ((c == ' ' || c == CHAR_TAB) && !(k == count - 1 && !counted)) {
                    if (d.height > 0) blankFont = true;
                    continue;
                }
                counted = true;
                maxA = std::max(maxA, d.ascent);
                // Ascent, descent and leading are maximised separately because all fonts share one
                // baseline. Example: 80 + 20 beside 70 + 30 makes a line of 80 + 30 = 110, taller
                // than either font.
                maxD = std::max(maxD, d.height - d.ascent - d.extLeading);
                maxL = std::max(maxL, d.extLeading);
            }
            h = maxA + maxD + maxL;
            // Reached when blanks are followed only by framed pictures: the line still needs a
            // height, and font 0 gives it.
            if (h == 0 && blankFont && rec->fontDevTable) h = rec->fontDevTable[0].height + rec->fontDevTable[0].extLeading;
            int before = 0, after = 0;
            if (h > 0) CalcParaSpacing(rec, rec->wrapOutLine, h, &before, &after, 0);
            h += before + after;
            // An empty header or footer takes no room.  A neighbour outside the
            // document is no delimiter line.
            if (line->len == 1 && (pf.flags & PFLAG_HDRFTR_MASK) && rec->hdrFtrBlocks == 0) {
                const LineRecord* up = LineAt(rec, rec->wrapOutLine - 1);
                const LineRecord* down = LineAt(rec, rec->wrapOutLine + 1);
                if (up && down && (up->flags & LFLAG_HDRFTR_MASK) && (down->flags & LFLAG_HDRFTR_MASK)) h = 0;
            }
            if (endChar == CHAR_FOOTER || endChar == CHAR_HEADER || endChar == CHAR_ROW_END ||
                endChar == CHAR_FIRST_HEADER || endChar == CHAR_FIRST_FOOTER)
                h = 0;
            // A continuous section takes no room for its break line.
            if (rec->pageMode && line->len == 1 && line->text[0] == CHAR_SECTION_BREAK &&
                rec->wrapOutLine + 1 < rec->totalLines) {
                // The section after the break decides whether a new page starts, so the next line
                // is asked and not this one. Without a valid section entry the break counts as
                // continuous.
                int sect = GetLineSect(rec, rec->wrapOutLine + 1);
                bool newPage = rec->sectionTable && sect >= 0 && sect < rec->sectionCount &&
                               (rec->sectionTable[sect].flags & SECT_NEW_PAGE);
                if (!newPage) h = 0;
            }
            if (rec->pageMode && (endChar == CHAR_PAGE_BREAK || endChar == CHAR_COLUMN_BREAK) && rec->resY > 0)
                h = MulDiv(rec->rulerFontHeight, rec->printerResY, rec->resY);
            // Repainting is asked for only when the height differs, since a new height moves
            // everything below the line.
            if (h != line->height) {
                if (rec->paintFlag < PAINT_ALL) rec->paintFlag = PAINT_ALL;
                line->height = h;
            }
        }
}

}  // namespace


namespace {

// The band beside the line going to `slot`.  A body paragraph that grows
// past the lines it was read from goes on in slots that still hold the
// lines after it, shifted down only once the paragraph is cut: a frame's
// line there would answer for itself (no band).  Asked instead is the line
// this paragraph puts there, right below the one before it.
void GrownLineBand(InstanceRecord* rec, int slot, int firstLine, int paraId, int* bandLeft, int* bandWidth) {
    // The record's own answer is used unless the slot lies past the lines read, the paragraph is
    // body text outside cells, the slot holds a frame's line, and the line above is body text that
    // already has a position.
    LineRecord* rl = LineAt(rec, slot);
    const LineRecord* above = slot > firstLine ? LineAt(rec, slot - 1) : nullptr;
    if (!rl || !above || slot <= rec->wrapInLine || rec->wrapParaFrame != 0 || rec->wrapCellId != 0 ||
        rl->paraFrame <= 0 || above->paraFrame != 0 || !LineYLaidOut(above->y)) {
        GetLineFlowExclusion(rec, slot, nullptr, bandLeft, bandWidth, nullptr);
        return;
    }
    // The flow looks the line up in the table, so the record itself is changed for the length of
    // the call and then put back whole, pointers included.
    const LineRecord kept = *rl;
    rl->paraFrame = 0, rl->cell = 0, rl->para = paraId, rl->flags = 0;
    // The height is an estimate taken from the line above, since this line is not measured yet.
    // Example: above at y 5000 and 240 high, the new line is asked for at 5240.
    rl->y = above->y + above->height, rl->height = above->height, rl->colX = above->colX;
    GetLineFlowExclusion(rec, slot, nullptr, bandLeft, bandWidth, nullptr);
    *rl = kept;
}

// A paragraph frame always fits one character: one that holds a lone
// character (and its paragraph mark) grows to take it.
void GrowParaFrame(InstanceRecord* rec, const Segment& seg, int endXs) {
    // Id 0 is body text, which has no frame to widen.
    int id = rec->wrapParaFrame;
    if (id <= 0 || !rec->paraFrameTable || id >= rec->paraFrameCount || rec->resX <= 0) return;
    ParaFrame& frame = rec->paraFrameTable[id];
    // Line and rectangle objects keep the size they were given.
    if (frame.flags & (PFRAME_LINE | PFRAME_RECT)) return;
    int n = seg.end - seg.start;
    if (!(n == 1 || (n == 2 && (seg.flags & LFLAG_PARA_END)))) return;
    int endTwips = MulDiv(endXs, 1440, rec->resX);
    // The margin counts on both sides. Example in twips: width 300 and margin 100 leave 100, and a
    // character ending at 240 widens the frame to 440. A frame is never narrowed here.
    if (frame.width - 2 * frame.margin < endTwips) {
        frame.width = 2 * frame.margin + endTwips;
        // The flow keeps its answers for body lines, and these depend on the widths of the frames
        // beside them.
        NoteFrameChanged(rec);
    }
}

}  // namespace
