// Wraps a generated document of 10,000 paragraphs in one pass, then types
// into a long paragraph in its middle, and prints the figures.  Runs on the
// core alone with synthetic font widths, so no window or printer is needed.

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"

namespace {

std::string Paragraph(int p) { return GeneratedParagraph(p, 120); }

constexpr int PARAGRAPHS = 10000;
constexpr int TYPED = 2000;

// Builds by hand the smallest instance that wrapping can run on: one font, one paragraph format,
// one tab set and one line. The tables in rec point at members of this object, so it must stay in
// place for as long as rec is used.
struct Doc {
    InstanceRecord* rec = new InstanceRecord{};
    FontEntry font = {};
    FontDeviceMetrics device = {};
    ParaFormat para = {};
    TabSet tabs = {};
    int widths[256] = {};
    int printerWidths[256] = {};

    Doc() {
        rec->flags = FLAG_STORE_MESSAGES;
        rec->wordWrap = 1;
        rec->resX = rec->resY = 96;
        rec->printerResX = rec->printerResY = 600;
        rec->textWidth = 640;
        rec->textHeight = 480;
        rec->winHeightRows = 30;
        rec->maxLineLen = MAX_LINE_LEN;
        rec->paraChar = CHAR_PARA;
        rec->cellChar = CHAR_CELL_END;
        rec->wrapLineStep = 1;
        rec->defaultTabWidth = 720;
        memcpy(rec->breakChars, BREAK_CHARS, sizeof BREAK_CHARS);
        for (int c = 0; c < 256; ++c) widths[c] = 7;
        widths[' '] = 4;
        // Scales the 96 per inch screen widths to the 600 per inch printer, rounding down: a
        // letter of 7 gives 4200 / 96 = 43 and a space of 4 gives 25. The device height and ascent
        // below follow the same ratio, 16 to 100 and 13 to 81.
        for (int c = 0; c < 256; ++c) printerWidths[c] = widths[c] * 600 / 96;
        font.widths = widths;
        font.height = 16;
        font.ascent = 13;
        device.widths = printerWidths;
        device.height = 100;
        device.ascent = 81;
        rec->fontTable = &font;
        rec->fontDevTable = &device;
        rec->totalFonts = 1;
        rec->paraTable = &para;
        rec->paraCount = 1;
        rec->tabTable = &tabs;
        rec->tabCount = 1;
        rec->lineCapacity = LINE_TABLE_START_CAPACITY;
        // The table has one slot more than its capacity and is cleared at once, so that slots
        // without a line hold null.
        rec->lineTable = static_cast<LineRecord**>(OurAlloc((rec->lineCapacity + 1) * int(sizeof(LineRecord*))));
        memset(rec->lineTable, 0, (rec->lineCapacity + 1) * sizeof(LineRecord*));
        rec->totalLines = 1;
        InitLine(rec, 0);
        rec->wrapBufSize = 12000;  // about a screenful at 1280 x 1024
        rec->wrapBuf = static_cast<char*>(OurAlloc(rec->wrapBufSize + 2));
        // Format ids and tags take two bytes for each character, hence the doubled sizes; all four
        // wrap buffers have room for the same number of characters.
        rec->wrapFonts = static_cast<uint16_t*>(OurAlloc(2 * (rec->wrapBufSize + 2)));
        rec->wrapTags = static_cast<uint16_t*>(OurAlloc(2 * (rec->wrapBufSize + 2)));
        rec->wrapLead = static_cast<unsigned char*>(OurAlloc(rec->wrapBufSize + 2));
    }
};

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    Doc doc;
    InstanceRecord* rec = doc.rec;

    int chars = 0;
    int line = 0;
    for (int p = 0; p < PARAGRAPHS; ++p) {
        std::string text = Paragraph(p) + char(CHAR_PARA);
        // Cuts the paragraph into input lines of at most 250 characters, the last one ending in
        // the paragraph mark. A text of 600 characters with its mark becomes lines of 250, 250 and
        // 100.
        for (size_t at = 0; at < text.size(); at += 250) {
            std::string piece = text.substr(at, 250);
            if (line > 0) InsertDeleteLines(rec, line - 1, 1, INSDEL_AFTER);
            LineAlloc(rec, line, 0, int(piece.size()));
            memcpy(LineAt(rec, line)->text, piece.data(), piece.size());
            chars += int(piece.size());
            ++line;
        }
    }
    // Taken before wrapping, which changes totalLines.
    int inputLines = rec->totalLines;

    rec->rewrapScope = REWRAP_RANGE;
    double t0 = Now();
    // The count lies far beyond the document's size, so the pass covers every line.
    WordWrap(rec, 0, INT_MAX - 1);
    double wrapTime = Now() - t0;
    printf("wrap: %d paragraphs, %d characters, %d input lines -> %d lines in %.1f ms\n", PARAGRAPHS, chars,
           inputLines, rec->totalLines, wrapTime * 1000.0);

    double t1 = Now();
    // The input is now the result of the first pass, so this figure is the cost of going over
    // lines that are already broken.
    WordWrap(rec, 0, INT_MAX - 1);
    printf("rewrap of the wrapped document: %.1f ms\n", (Now() - t1) * 1000.0);

    // Typing: the longest paragraph near the middle, at the end of its first line.
    int target = rec->totalLines / 2;
    while (target < rec->totalLines - 1 && !(LineAt(rec, target)->flags & LFLAG_PARA_FIRST)) ++target;
    // The target is the first line from the middle onwards that starts a paragraph, or the last
    // line if none does. The cursor goes before that line's last character: length 80 gives column
    // 79, and length 0 or 1 gives column 0.
    rec->curLine = target;
    rec->curCol = LineAt(rec, target)->len > 1 ? LineAt(rec, target)->len - 1 : 0;
    rec->beginLine = target;
    int fast = 0;
    double worst = 0;
    double t2 = Now();
    for (int k = 0; k < TYPED; ++k) {
        // Every sixth character is a space, so the typed text forms words of five letters and
        // keeps giving the wrapper places to break.
        char c = (k % 6 == 5) ? ' ' : char('a' + k % 26);
        // Opens a one-character gap at the cursor, which the next statement fills; wrapping must
        // not run between the two.
        InsertDeleteChars(rec, rec->curLine, rec->curCol, 1, INSDEL_BEFORE);
        LineAt(rec, rec->curLine)->text[rec->curCol] = c;
        ++rec->curCol;
        int before = rec->totalLines;
        rec->rewrapScope = REWRAP_LINE;
        // Set to the full repaint before each wrap, so that a PAINT_ROW found afterwards can only
        // come from WordWrap. A keystroke counts as fast when that happens and the number of lines
        // is unchanged.
        rec->paintFlag = PAINT_ALL;
        double ts = Now();
        WordWrap(rec, rec->curLine, 1);
        double step = Now() - ts;
        if (step > worst) worst = step;
        if (rec->paintFlag == PAINT_ROW && rec->totalLines == before) ++fast;
    }
    // The total includes inserting and storing the characters, while the worst figure covers the
    // WordWrap call alone.
    double typeTime = Now() - t2;
    printf("typing: %d characters in %.1f ms, %.1f us a character (worst %.1f us), fast path %d of %d\n", TYPED,
           typeTime * 1000.0, typeTime * 1e6 / TYPED, worst * 1e6, fast, TYPED);
    return 0;
}
