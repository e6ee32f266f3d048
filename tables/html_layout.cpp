// Cell widths computed from the content, as for tables from HTML pages, and
// the line index of cells that the table operations use.

#include <algorithm>
#include <climits>
#include <vector>

#include "display/display.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "tables/table_lines.h"
#include "tables/tables.h"

using namespace tables;

// Works out column widths from the cells' content and writes x and width back into the cell
// records. For each table start row, AdjustHtmlTables has LayOutTable collect a minimum and a
// maximum per column, using MeasureCellContent, and then share out the available width. Measuring
// reads the firstLine and lastLine cached by IndexCellLines and does not refresh them, so the
// index must be rebuilt after lines change. EquateTable is separate: it fills short rows with
// extra cells and keeps the cached ranges current while it inserts lines.
int IndexCellLines(InstanceRecord* rec) {
    if (!rec->cellTable) return 1;
    for (int i = 0; i < rec->cellCount; ++i) {
        CellRecord& c = rec->cellTable[i];
        if (c.inUse) c.firstLine = c.lastLine = -1;
    }
    for (int line = 0; line < rec->totalLines; ++line) {
        if (IsRowEndLine(rec, line)) continue;
        // Lines outside tables give 0 and so write to entry 0, which the loops over cells pass by
        // starting at 1.
        CellRecord& c = rec->cellTable[LineCell(rec, line)];
        if (c.firstLine == -1) c.firstLine = line;
        c.lastLine = line;
    }
    return 1;
}

namespace {

int PrinterCharWidth(InstanceRecord* rec, int formatId, int ch, int lead) {
    return GetFontCharWidth(rec, formatId, 0, ch, lead);
}

// Converts device units to twips, 1440 to the inch: 300 units at 600 per inch give 720. A
// resolution of 0 or less counts as 1440, which avoids a division by zero.
int ToTwips(long long units, int resX) {
    if (resX <= 0) resX = 1440;
    return ClampTwips(units * 1440 / resX);
}

// The widths of a table's columns while it is laid out.
struct Columns {
    long long min[HTML_MAX_COLUMNS] = {};
    long long max[HTML_MAX_COLUMNS] = {};
    // Set once a single-column cell states its width; measured single-column cells then leave that
    // column alone.
    bool fixed[HTML_MAX_COLUMNS] = {};
    int count = 0;
};

// When printing, this is the page width less the margins of section 0; otherwise it is the text
// width. A negative result, which MulDiv also gives on overflow, is replaced by 10080 twips, or 7
// inches.
long long AvailableWidth(InstanceRecord* rec) {
    long long a;
    if (rec->printing && rec->sectionTable && rec->sectionLinksTable) {
        const SectionRecord& s = rec->sectionTable[0];
        double inches = double(rec->sectionLinksTable[0].pageWidth) - s.leftMargin - s.rightMargin;
        a = (long long)(inches * 1440);
    } else {
        a = MulDiv(rec->textWidth, 1440, rec->resX > 0 ? rec->resX : 1440);
    }
    return a < 0 ? 10080 : a;
}

long long Percent(long long a, long long percent) { return a * percent / 100; }

// The width of one column of a table of the given sums.
long long ColumnWidth(const Columns& cols, int j, long long a, long long sumMin, long long sumMax, bool fixedTable) {
    // If the minimums alone fill the table, each column gets its minimum and the table may come
    // out wider than a.
    if (sumMin >= a) return cols.min[j];
    if (sumMax <= a) {
        if (!fixedTable || sumMax == 0) return cols.max[j];
        // Stretches the maximums in proportion: a table set to 6000 with maximums of 1000 and 2000
        // gives 2000 and 4000.
        return cols.max[j] * a / sumMax;
    }
    long long b = a - sumMin;
    // Without a set width only nine tenths of the spare room is shared out. With a = 5000, sumMin
    // = 3000 and sumMax = 8000, the spare 2000 becomes 1800, and a column with limits 1000 and
    // 3500 gets 1000 + 2500 * 1800 / 5000 = 1900.
    if (!fixedTable) b = b * 9 / 10;
    if (b < 0) b = 0;
    long long slack = sumMax - sumMin;
    return cols.min[j] + (slack > 0 ? (cols.max[j] - cols.min[j]) * b / slack : 0);
}

// The first walk gathers column limits from the rows, and the second writes positions and widths.
// Both are needed because a lower row can still widen a column.
void LayOutTable(InstanceRecord* rec, int firstRow) {
    long long a = AvailableWidth(rec);
    // 0 lets the content decide, a positive value is the table width itself, and a negative one is
    // a percentage: -50 with 9000 available gives 4500.
    int h = Row(rec, firstRow).htmlTableWidth;
    bool fixedTable = h != 0;
    if (h > 0)
        a = h;
    else if (h < 0)
        a = Percent(a, -(long long)h);
    Columns cols;
    bool tooWide = false;
    ForEachTableRow(rec, firstRow, [&](int row) {
        long long f = 0;
        ForEachCell(rec, row, [&](int cell) {
            CellRecord& c = Cell(rec, cell);
            if (c.htmlWidth == 0) c.flags |= CELL_HTML_AUTO;
            long long mn, mx;
            bool fixed = false;
            // The flag wins over a stated htmlWidth: a cell that carries it is measured.
            if (c.flags & CELL_HTML_AUTO) {
                int lo = 0, hi = 0;
                MeasureCellContent(rec, cell, &lo, &hi);
                mn = lo + 2LL * c.cellMargin;
                mx = hi + 2LL * c.cellMargin;
            } else {
                mn = mx = c.htmlWidth > 0 ? c.htmlWidth : Percent(a, -(long long)c.htmlWidth);
                fixed = true;
            }
            if (c.colSpan < 1) c.colSpan = 1;
            int n = CellSpan(rec, cell);
            // Columns past the arrays: the table keeps the widths it has.
            if (f + n > HTML_MAX_COLUMNS) {
                tooWide = true;
                return false;
            }
            int j = int(f);
            if (n == 1) {
                if (fixed) {
                    // A stated width replaces what earlier rows left in the column, including an
                    // earlier stated width.
                    cols.min[j] = mn;
                    cols.max[j] = mx;
                } else if (!cols.fixed[j]) {
                    cols.min[j] = std::max(cols.min[j], mn);
                    cols.max[j] = std::max(cols.max[j], mx);
                }
                if (fixed) cols.fixed[j] = true;
            } else {
                // A spanning cell spreads what is lacking evenly: a minimum of 900 over three
                // columns that sum to 600 adds 100 to each.
                long long s = 0;
                for (int k = j; k < j + n; ++k) s += cols.min[k];
                // The spanned maximum is weighed against the sum of the minimums, like the minimum.
                if (mn > s)
                    for (int k = j; k < j + n; ++k) cols.min[k] += (mn - s) / n;
                if (mx > s)
                    for (int k = j; k < j + n; ++k) cols.max[k] += (mx - s) / n;
            }
            f += n;
            cols.count = std::max(cols.count, int(f));
            return true;
        });
        return !tooWide;
    });
    if (tooWide) return;
    long long sumMin = 0, sumMax = 0;
    for (int j = 0; j < cols.count; ++j) {
        if (cols.min[j] > 11520) cols.min[j] = a;
        // Keeps each maximum at or above its minimum, so ColumnWidth cannot work with a negative
        // difference.
        if (cols.max[j] < cols.min[j]) cols.max[j] = cols.min[j];
        sumMin += cols.min[j];
        sumMax += cols.max[j];
    }
    ForEachTableRow(rec, firstRow, [&](int row) {
        long long x = 0;
        int f = 0;
        ForEachCell(rec, row, [&](int cell) {
            CellRecord& c = Cell(rec, cell);
            int n = CellSpan(rec, cell);
            long long w = 0;
            for (int k = f; k < f + n && k < cols.count; ++k) w += ColumnWidth(cols, k, a, sumMin, sumMax, fixedTable);
            c.x = ClampTwips(x);
            c.width = ClampTwips(w);
            // The next cell starts from the clamped values, so that neighbours touch.
            x = (long long)c.x + c.width;
            f += n;
            return true;
        });
        return true;
    });
}

int AdjustHtmlTables(InstanceRecord* rec) {
    if (!rec->rowTable || !rec->cellTable) return 1;
    IndexCellLines(rec);
    for (int r = 1; r < rec->rowCount; ++r) {
        // Only start rows are taken here, since LayOutTable goes through the table's other rows
        // itself.
        if (!rec->rowTable[r].inUse || !IsTableStartRow(rec, r) || FirstCellOf(rec, r) <= 0) continue;
        LayOutTable(rec, r);
    }
    rec->firstDirtyLine = 0;
    return 1;
}

bool RoomForLine(InstanceRecord* rec) {
    return rec->totalLines < INT_MAX - 1 && GrowLinePtrArray(rec, rec->totalLines + 1);
}

// Adds cells at the end of rows that cover fewer than the given number of columns. A failure
// returns 0 but leaves the cells added up to then.
int EquateTable(InstanceRecord* rec, int cell, int columns) {
    if (!IsValidCell(rec, cell)) return 0;
    if (columns < 1) return 1;
    if (columns > HTML_MAX_COLUMNS) return 0;
    // For each column, the number of further rows that a cell from above still covers. A rowSpan
    // of 3 stores 2, and each CELL_VMERGED cell met below takes one off.
    std::vector<int> pending(columns + 1, 0);
    IndexCellLines(rec);
    int result = 1;
    ForEachTableRow(rec, RowOfCell(rec, cell), [&](int row) {
        long long covered = 0;
        int last = 0;
        ForEachCell(rec, row, [&](int c) {
            const CellRecord& cr = Cell(rec, c);
            for (long long j = covered; j < covered + CellSpan(rec, c) && j < columns; ++j) {
                if (cr.flags & CELL_VMERGED)
                    --pending[j];
                else
                    pending[j] = cr.rowSpan - 1;
            }
            covered += CellSpan(rec, c);
            last = c;
            return true;
        });
        if (!last) return true;
        int b = last, added = 0;
        int bLast = Cell(rec, b).lastLine;
        for (long long i = covered; i < columns && bLast >= 0; ++i) {
            // The line table grows first: a filler without its line is never made.
            if (!RoomForLine(rec)) {
                result = 0;
                break;
            }
            int c = AllocCell(rec, 0);
            if (c < 0) {
                result = 0;
                break;
            }
            CopyCellRecord(rec, b, c);
            CellRecord& cc = Cell(rec, c);
            const CellRecord& cb = Cell(rec, b);
            cc.rowSpan = cc.colSpan = 1;
            cc.htmlWidth = 0;
            cc.flags &= ~CELL_MARKS;
            // Under a cell that still reaches down, the filler has to continue that span;
            // elsewhere it is an ordinary cell.
            if (pending[i] > 0) {
                cc.flags = CELL_VMERGED;
                --pending[i];
            } else {
                cc.flags &= ~CELL_VMERGED;
            }
            // A copied cell over 3 columns with width 3000 gives a filler of 1000. Later fillers
            // copy this one, whose span is 1, and so keep that width.
            cc.width = cb.width / CellSpan(rec, b);
            LinkCellInRow(rec, c, b, row, 'A');
            int ins = bLast + 1;
            const LineRecord* at = LineAt(rec, ins);
            if (!InsertMarkerLine(rec, ins, rec->cellChar, 0, at ? at->para : LineAt(rec, bLast)->para, LINFO_CELL_END,
                                  c)) {
                UnlinkCell(rec, c);
                result = 0;
                break;
            }
            // The cached line ranges below move with the inserted line.
            for (int o = 1; o < rec->cellCount; ++o) {
                CellRecord& other = rec->cellTable[o];
                if (!other.inUse || o == c) continue;
                if (other.firstLine >= ins) ++other.firstLine;
                if (other.lastLine >= ins) ++other.lastLine;
            }
            Cell(rec, c).firstLine = Cell(rec, c).lastLine = ins;
            b = c;
            bLast = ins;
            ++added;
        }
        if (added && IsRowEndLine(rec, bLast + 1)) LineAt(rec, bLast + 1)->cell = b;
        return result == 1;
    });
    return result;
}

}  // namespace

// MeasureCellContent gets its widths through this pointer. The results must be in printer units,
// as the sums are converted with printerResX.
CellCharWidthFn gCellCharWidth = PrinterCharWidth;

// The minimum is the longest stretch without a place to wrap, the maximum the longest paragraph or
// line up to a break. An unknown cell, or one without lines, gives 0 for both.
int MeasureCellContent(InstanceRecord* rec, int cell, int* minTwips, int* maxTwips) {
    long long longestWord = 0, longestLine = 0, word = 0, lineWidth = 0;
    int chars = 0;
    bool picture = false;
    const CellRecord* c = cell >= 0 && cell < rec->cellCount ? &rec->cellTable[cell] : nullptr;
    int first = c ? c->firstLine : -1, last = c ? c->lastLine : -1;
    for (int line = std::max(first, 0); c && first >= 0 && line <= last && line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        const ParaFormat* pf = ParaFormatOf(rec, rl->para);
        bool noWrap = pf && (pf->pflags & 0x10);
        bool prevSpace = false;
        for (int col = 0; col < rl->len; ++col) {
            int ch = static_cast<unsigned char>(rl->text[col]);
            bool space = ch == ' ';
            // A word ends where text follows a space, so the spaces count with the word before
            // them: in "ab cd" the first word is three characters wide.
            if (!noWrap && !space && prevSpace) {
                longestWord = std::max(longestWord, word);
                word = 0;
            }
            prevSpace = space;
            int id = GetCharFormatId(rec, line, col);
            const FontEntry* f = FontAt(rec, id);
            if (f && (f->style & CSTYLE_PICTURE)) picture = true;
            ++chars;
            // A cell holding just a picture measures as the picture.
            if (ch == rec->cellChar && rec->readOnly && chars == 2 && picture) continue;
            int w = gCellCharWidth(rec, id, ch, gMbcsMode ? GetLeadByteAt(rec, line, col) : 0);
            word += w;
            lineWidth += w;
        }
        if (noWrap) {
            longestWord = std::max(longestWord, word);
            word = 0;
        }
        // Sums run on over lines that merely wrapped, so the result does not depend on how the
        // text is wrapped at present. Only a paragraph end or a line break starts a new sum.
        if (rl->flags & (LFLAG_PARA_END | LFLAG_LINE_BREAK)) {
            longestLine = std::max(longestLine, lineWidth);
            lineWidth = 0;
            longestWord = std::max(longestWord, word);
            word = 0;
        }
    }
    longestWord = std::max(longestWord, word);
    longestLine = std::max({longestLine, lineWidth, longestWord});
    if (minTwips) *minTwips = ToTwips(longestWord, rec->printerResX);
    if (maxTwips) *maxTwips = ToTwips(longestLine, rec->printerResX);
    return 1;
}

extern "C" int WINAPI VyrAdjustHtmlTable(HWND window) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? AdjustHtmlTables(rec) : 0;
    });
}

extern "C" int WINAPI VyrSetHtmlTblWidth(HWND window, int cell, int width) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Without a cell number the width goes to the rows of the caret's table; with one, just to
        // that cell's row. LayOutTable reads it from the table's first row.
        bool caret = cell <= 0;
        if (caret) cell = LineCell(rec, rec->curLine);
        if (!IsValidCell(rec, cell) || !RowOfCell(rec, cell)) return 0;
        if (!caret) {
            Row(rec, RowOfCell(rec, cell)).htmlTableWidth = width;
            return 1;
        }
        ForEachTableRow(rec, RowOfCell(rec, cell), [&](int row) {
            Row(rec, row).htmlTableWidth = width;
            return true;
        });
        return 1;
    });
}

extern "C" int WINAPI VyrEquateHtmlTable(HWND window, int cell, int columns) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? EquateTable(rec, cell, columns) : 0;
    });
}
