/*
 * Inserts footnotes into the current line as runs of specially formatted characters, sets the
 * background picture, and moves the cursor to the ends of headers, footers, body text and frames.
 * The placing functions share one path: find the section's first line by counting section breaks,
 * scan lines from there for the wanted part, then hand line and column to PlaceAt. Line numbers
 * are taken afresh after a step that may change the text, since they are plain indexes. Results
 * are 1 for success and 0 for a refused argument, a missing target or a failed step.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/dialog_seam.h"
#include "format/font_table.h"
#include "format/hdrftr.h"
#include "format/sections.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/mbcs.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"

// Footnotes, the background picture, and placing the cursor at the start or
// end of a header, footer, body text or frame.

namespace {

constexpr int FOOTNOTE_BYTES_MAX = 303;  // mark and text together
constexpr int DIALOG_MARK_MAX = 9;
// A footnote from the dialog takes at most 9 + 1 + 288 = 298 bytes, the 1 being the space put
// between mark and text, so it fits FOOTNOTE_BYTES_MAX without a length check of its own.
constexpr int DIALOG_TEXT_MAX = 288;
constexpr int WRAP_LINES_AFTER_FOOTNOTE = 30;

int WithStyle(InstanceRecord* rec, int id, uint32_t bits, int on) {
    return ApplyStyleBitsCallback(rec, id, intptr_t(bits), on, rec->curLine);
}

// A text as characters and lead bytes (lead bytes only in a multi-byte code page).
struct SplitText {
    char text[FOOTNOTE_BYTES_MAX + 2] = {};
    char lead[FOOTNOTE_BYTES_MAX + 2] = {};
    int count = 0;
};

// Expects a freshly constructed SplitText. In single-byte mode nothing writes the lead array or a
// terminator, so both rely on the zeros from the initializers.
void Split(const char* source, SplitText* out) {
    if (gMbcsMode) {
        out->count = SplitMbcs(source, out->text, out->lead);
    } else {
        out->count = int(strlen(source));
        memcpy(out->text, source, out->count);
    }
}

// Scans the text of the whole document, not one line, and stops at the first character with the
// format. An unused format costs a full pass, so test cheaper conditions first.
bool LineUsesFormat(InstanceRecord* rec, int id) {
    for (int line = 0; line < rec->totalLines; ++line)
        for (int c = 0; c < LineLength(rec, line); ++c)
            if (GetCharFormatId(rec, line, c) == id) return true;
    return false;
}

// First line of section n (after its n-th section-break line), or -1.
int SectionFirstLine(InstanceRecord* rec, int section) {
    if (section < 0) return -1;
    if (section == 0) return 0;
    int seen = 0;
    for (int line = 0; line < rec->totalLines; ++line)
        if (HasLineInfoFlag(rec, line, LINFO_SECTION_BREAK) && ++seen == section)
            return line + 1 < rec->totalLines ? line + 1 : -1;
    return -1;
}

bool IsSectionBreak(InstanceRecord* rec, int line) { return HasLineInfoFlag(rec, line, LINFO_SECTION_BREAK) != 0; }

// An empty line gives column 0 instead of -1.
int LastCharCol(InstanceRecord* rec, int line) { return std::max(LineLength(rec, line) - 1, 0); }

int PlaceAt(InstanceRecord* rec, int line, int col, int repaint) {
    return SetVyrCursorPos(rec->hWnd, line, std::max(col, 0), repaint) ? 1 : 0;
}

// The delimiter line of the kind in the section, or -1.
int FindDelimiter(InstanceRecord* rec, int first, uint32_t flag) {
    // The scan ends at the section-break line without testing it, so a delimiter of the next
    // section is not mistaken for one of this section.
    for (int line = first; line < rec->totalLines && !IsSectionBreak(rec, line); ++line)
        if (LineAt(rec, line)->flags & flag) return line;
    return -1;
}

// Runs with painting switched to the repaint argument.
template <typename F>
int WithPainting(InstanceRecord* rec, int repaint, F f) {
    const int saved = rec->refreshEnabled;
    // A nonzero repaint leaves the flag as it is rather than forcing it on, so painting that was
    // already switched off stays off.
    if (!repaint) rec->refreshEnabled = 0;
    const int result = f();
    rec->refreshEnabled = saved;
    return result;
}

bool IsHdrFtrLine(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return false;
    // The line's own flags are tested first, then the format of its paragraph, so a line without a
    // flag of its own still counts when its paragraph belongs to a header or footer.
    if (rl->flags & LFLAG_HDRFTR_MASK) return true;
    const ParaFormat* para = ParaFormatOf(rec, rl->para);
    return para && (para->flags & PFLAG_HDRFTR_MASK);
}

}  // namespace

extern "C" int WINAPI VyrInsertFootnote(HWND window, LPCSTR mark, LPCSTR text, DWORD styleBits, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // A footnote cannot be nested in another one.
        if (!rec || rec->cursorInFootnote) return 0;

        char combined[FOOTNOTE_BYTES_MAX + 2] = {};
        char markBytes[FOOTNOTE_BYTES_MAX + 2] = {};
        // The dialog is used as soon as either string is null; the other string and the caller's
        // styleBits are then ignored.
        if (mark && text) {
            // The limit is one byte above the maximum, so an overlong string is noticed without
            // being read to its end.
            const size_t m = strnlen(mark, FOOTNOTE_BYTES_MAX + 1);
            const size_t t = strnlen(text, FOOTNOTE_BYTES_MAX + 1);
            if (m == 0 || m + t > size_t(FOOTNOTE_BYTES_MAX)) return 0;
            memcpy(markBytes, mark, m);
            memcpy(combined, mark, m);
            memcpy(combined + m, text, t);
            // The footnote bits are handed out below, one role to each piece, so the caller may
            // not bring its own.
            styleBits &= ~CSTYLE_FNOTE_MASK;
        } else {
            gScratchText[0] = gScratchText2[0] = '\0';
            rec->dlgValue1 = CSTYLE_SUPERSCRIPT;
            if (RunFormatDialog(rec, "FootnoteParam", FootnoteParam, 0) <= 0) return 0;
            const size_t m = strnlen(gScratchText, DIALOG_MARK_MAX);
            const size_t t = strnlen(gScratchText2, DIALOG_TEXT_MAX);
            if (m == 0) return 0;
            memcpy(markBytes, gScratchText, m);
            memcpy(combined, gScratchText, m);
            // Mark "1" and text "See" become "1 See". The direct path adds no separator; a caller
            // who wants one puts it in the text.
            combined[m] = ' ';
            memcpy(combined + m + 1, gScratchText2, t);
            styleBits = rec->dlgValue1 == CSTYLE_SUPERSCRIPT ? CSTYLE_SUPERSCRIPT : 0;
        }
        SplitText markChars, all;
        Split(markBytes, &markChars);
        Split(combined, &all);
        // Both counts are characters, not bytes, because a double-byte character takes one place
        // in the line with its lead byte kept apart. n already includes the mark.
        const int m = markChars.count, n = all.count;
        const int line = rec->curLine, col = rec->curCol;
        const int len = LineLength(rec, line);
        if (m <= 0 || !LineAt(rec, line)) return 0;
        // Text mode has no wrap to take the line apart again.
        if (!rec->wordWrap && len + m + n > MAX_LINE_LEN) return 0;

        rec->hilightType = SEL_NONE;
        rec->inputFontId = -1;
        int base = GetEffectiveFormatId(rec);
        // Footnote bits and the requested style are cleared first, so the four formats below
        // differ just in what is added to them and the footnote's own text does not inherit the
        // mark's style from the cursor's surroundings.
        base = WithStyle(rec, base, styleBits | CSTYLE_FNOTE_MASK, 0);
        const int refFormat = WithStyle(rec, base, styleBits | CSTYLE_FNOTE_REF, 1);
        const int textFormat = WithStyle(rec, base, CSTYLE_FNOTE_TEXT, 1);
        const int markTextFormat = WithStyle(rec, base, styleBits | CSTYLE_FNOTE_TEXT, 1);
        const int restFormat = WithStyle(rec, base, styleBits | CSTYLE_FNOTE_REST, 1);

        // Older undo positions would point into the shifted text.
        FlushUndo(rec);
        // The cursor may stand past the end of the line; the run then goes to the end.
        const int at = std::min(col, len);
        const int total = m + n;
        // The gap is opened before anything is written, so a failure here leaves no half-written
        // footnote.
        if (!InsertDeleteChars(rec, line, at, total, INSDEL_BEFORE)) return 0;
        // The mark goes in twice, once as reference and once with the text. Both m and n are at
        // most 303, so the total of 606 fits.
        char chars[2 * FOOTNOTE_BYTES_MAX + 2];
        uint8_t leads[2 * FOOTNOTE_BYTES_MAX + 2];
        uint16_t ids[2 * FOOTNOTE_BYTES_MAX + 2];
        int k = 0;
        auto put = [&](char ch, char lead, int id) {
            chars[k] = ch;
            leads[k] = static_cast<uint8_t>(lead);
            ids[k] = static_cast<uint16_t>(id);
            ++k;
        };
        // The run is the mark's first character, then mark and text, then the rest of the mark.
        // Mark "12" with text "abc" gives m = 2, n = 5 and the seven characters 1, 12abc, 2,
        // formatted as reference, footnote text and rest. k ends equal to total, the size of the
        // gap.
        put(markChars.text[0], markChars.lead[0], refFormat);
        for (int i = 0; i < n; ++i) put(all.text[i], all.lead[i], i < m ? markTextFormat : textFormat);
        for (int i = 1; i < m; ++i) put(markChars.text[i], markChars.lead[i], restFormat);
        PutLineChars(rec, line, at, total, chars, gMbcsMode ? leads : nullptr, ids, nullptr);
        ++rec->modifyCount;
        rec->curCol = at + total;
        if (rec->wordWrap) WordWrap(rec, line, WRAP_LINES_AFTER_FOOTNOTE);
        if (repaint) {
            rec->paintFlag = PAINT_ALL;
            PaintWindow(rec);
        }
        return 1;
    });
}

extern "C" int WINAPI VyrSetBkPictId(HWND window, int pictId, int style, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // A negative id asks for a picture file to be inserted first; no usable id from that
        // leaves the present background untouched.
        if (pictId < 0) {
            pictId = VyrInsertPictureFile(window, nullptr, 1, 0, 0);
            if (pictId <= 0) return 0;
        }
        if (pictId >= rec->totalFonts) return 0;
        const FontEntry* entry = FontAt(rec, pictId);
        if (!entry || !entry->inUse) return 0;
        // Id 0 passes without being a picture and stands for no background.
        if (pictId != 0 && !(entry->style & CSTYLE_PICTURE)) return 0;

        const int previous = rec->bkPictId;
        // A picture the text still shows stays; the purge frees it once unused.
        const FontEntry* old = previous > 0 && previous < rec->totalFonts ? FontAt(rec, previous) : nullptr;
        // The test for an unchanged id comes before the document scan; without it, setting the
        // same picture again could release the entry about to be used.
        if (old && old->inUse && (old->style & CSTYLE_PICTURE) && previous != pictId && !LineUsesFormat(rec, previous))
            ReleaseFontEntry(rec, previous);
        // The cached bitmap was made for the previous picture or style, so it must go even when
        // just the style changes.
        DeleteGdi(rec->hBkPictureCache);
        rec->hBkPictureCache = nullptr;
        rec->bkPictId = pictId;
        rec->bkPictStyle = style;
        if (pictId > 0 && style == 1)
            SetPictCharMetrics(rec, pictId, rec->textRect.bottom - rec->textRect.top,
                               rec->textRect.right - rec->textRect.left, 0);
        if (repaint) VyrRepaint(window, 1);
        return 1;
    });
}

extern "C" int WINAPI VyrPosHdrFtrEx(HWND window, int section, int kind, int end, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->pageMode || (end != 0 && end != 1)) return 0;
        const uint32_t flag = HdrFtrDelimFlag(kind);
        if (!flag || section < 0) return 0;
        // Header and footer lines must be in the text before they can be searched, and the
        // section's first line is looked up after this for that reason.
        if (!rec->hdrFtrBlocks) WithPainting(rec, repaint, [&] { return ToggleHdrFtrEdit(rec); });
        int first = SectionFirstLine(rec, section);
        if (first < 0) return 0;
        if (kind == CHAR_FIRST_HEADER || kind == CHAR_FIRST_FOOTER) {
            RecalcSections(rec);
            const SectionLinks& links = rec->sectionLinksTable[GetLineSect(rec, first)];
            // A negative line means the section has no first-page header or footer yet. The cursor
            // is put into the section before one is created, and the first line is then looked up
            // again because the creation can shift lines.
            if ((kind == CHAR_FIRST_HEADER ? links.fpHdrFirstLine : links.fpFtrFirstLine) < 0) {
                rec->curLine = first;
                rec->curCol = 0;
                WithPainting(rec, repaint, [&] { return VyrCreateFirstHdrFtr(window, kind == CHAR_FIRST_HEADER); });
                first = SectionFirstLine(rec, section);
                if (first < 0) return 0;
            }
        }
        const int delimiter = FindDelimiter(rec, first, flag);
        if (delimiter < 0 || delimiter + 1 >= rec->totalLines) return 0;
        if (!end) return PlaceAt(rec, delimiter + 1, 0, repaint);
        const int closing = FindDelimiter(rec, delimiter + 1, LFLAG_HDRFTR_MASK);
        if (closing < 0) return 0;
        return PlaceAt(rec, closing - 1, LastCharCol(rec, closing - 1), repaint);
    });
}

extern "C" int WINAPI VyrPosHdrFtr(HWND window, int section, int header, int end, int repaint) {
    return VyrPosHdrFtrEx(window, section, header ? CHAR_HEADER : CHAR_FOOTER, end, repaint);
}

// Needs no page mode, unlike the header, footer and frame functions. Leading header and footer
// lines are skipped to reach the start.
extern "C" int WINAPI VyrPosBodyText(HWND window, int section, int end, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || (end != 0 && end != 1)) return 0;
        int line = SectionFirstLine(rec, section);
        if (line < 0) return 0;
        while (line < rec->totalLines && IsHdrFtrLine(rec, line)) ++line;
        if (line >= rec->totalLines) return 0;
        if (!end) return PlaceAt(rec, line, 0, repaint);
        while (line < rec->totalLines && !IsSectionBreak(rec, line)) ++line;
        // The end of the body is the section-break line itself, or the document's last line when
        // no break follows.
        if (line >= rec->totalLines) line = rec->totalLines - 1;
        return PlaceAt(rec, line, LastCharCol(rec, line), repaint);
    });
}

extern "C" int WINAPI VyrPosFrame(HWND window, int frameId, int end, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->pageMode || (end != 0 && end != 1)) return 0;
        // Frame ids start at 1; 0 is refused.
        if (frameId < 1 || frameId >= rec->paraFrameCount) return 0;
        int line = 0;
        while (line < rec->totalLines && LineAt(rec, line)->paraFrame != frameId) ++line;
        if (line >= rec->totalLines) return 0;
        if (!end) return PlaceAt(rec, line, 0, repaint);
        while (line + 1 < rec->totalLines && LineAt(rec, line + 1)->paraFrame == frameId) ++line;
        // The end is that of the first unbroken run of lines with this id; a later separate run is
        // not looked at.
        return PlaceAt(rec, line, LastCharCol(rec, line), repaint);
    });
}
