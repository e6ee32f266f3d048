// The HTML automatic layout of a table of 200 rows of 6 cells of mixed text,
// re-laid out after one character typed in a cell, as an HTML host does after
// every change.  Target: well under a millisecond per row.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "tables/tables.h"

namespace {

// Builds the table directly in the control's line, row and cell records, then times
// VyrAdjustHtmlTable on it. Fill makes the records and SetLine the text of each line. Every run
// puts one character into a cell of the middle row, lays the table out and takes the character
// away again, so each run starts from the same text. The shortest run is printed, whole and
// divided by the number of rows.
constexpr int ROWS = 200;
constexpr int COLUMNS = 6;
constexpr int RUNS = 20;

// The line must already exist, since only its text is resized here. The text pointer is fetched
// after LineAlloc, which sets the size the copy needs.
void SetLine(InstanceRecord* rec, int line, const std::string& text, int cell, uint32_t info) {
    LineAlloc(rec, line, 0, int(text.size()));
    memcpy(LineAt(rec, line)->text, text.data(), text.size());
    LineRecord* rl = LineAt(rec, line);
    rl->cell = cell;
    rl->flags = LFLAG_PARA_END;
    if (LineInfo* i = AllocLineInfo(rec, line)) i->flags = info;
}

// Each cell one line of generated text (a short word, a sentence or a number), then the row marker.
void Fill(InstanceRecord* rec) {
    InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
    // The table needs 200 x 7 = 1,400 lines; 1,399 are added because the count relies on one line
    // remaining after the delete.
    InsertDeleteLines(rec, 0, ROWS * (COLUMNS + 1) - 1, INSDEL_AFTER);
    int line = 0, prevRow = -1;
    for (int r = 0; r < ROWS; ++r) {
        int row = AllocRowEx(rec, 0);
        RowRecord& rr = rec->rowTable[row];
        rr.inUse = 1;
        // Rows are chained both ways with -1 for no neighbour; nextRow is filled in when the
        // following row is made.
        rr.prevRow = prevRow;
        rr.nextRow = -1;
        rr.firstCell = rr.lastCell = -1;
        if (prevRow > 0) rec->rowTable[prevRow].nextRow = row;
        int last = 0;
        for (int c = 0; c < COLUMNS; ++c) {
            int cell = AllocCell(rec, 0);
            rec->cellTable[cell].cellMargin = 60;
            rec->cellTable[cell].width = 1000;
            LinkCellInRow(rec, cell, -1, row, 'B');
            // Columns 0 and 3 hold numbers: row 13 gives 102947 % 100000 = 2947. Columns 1 and 4
            // hold 6, 9, 12 or 15 words, because p * 37 % 12 equals p % 12 and p is 6r + 1 or 6r +
            // 4.
            std::string text = c % 3 == 0   ? std::to_string(r * 7919 % 100000)
                               : c % 3 == 1 ? GeneratedParagraph(r * COLUMNS + c, 12)
                                            : std::string("word");
            SetLine(rec, line++, text + char(CHAR_CELL_END), cell, LINFO_CELL_END);
            last = cell;
        }
        // The marker has no cell of its own, so it carries the id of the row's last cell.
        SetLine(rec, line++, std::string(1, char(CHAR_ROW_END)), last, LINFO_ROW_END);
        prevRow = row;
    }
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    HWND host =
        CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
    p.hwndParent = host;
    p.windowStyle = WS_CHILD;
    p.defaultPointSize = 10;
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control (message %d)\n", VyrGetLastMessage(nullptr, nullptr));
        return 1;
    }
    rec->refreshEnabled = 0;  // the layout alone is measured
    rec->htmlMode = 1;
    Fill(rec);
    printf("table: %d rows of %d cells in %d lines\n", ROWS, COLUMNS, rec->totalLines);
    double best = 1e9;
    int line = (ROWS / 2) * (COLUMNS + 1) + 1;
    for (int run = 0; run < RUNS; ++run) {
        // The edit and its removal stay outside the clock; the line is looked up again after the
        // insertion, before its text is written.
        InsertDeleteChars(rec, line, 0, 1, INSDEL_BEFORE);
        LineAt(rec, line)->text[0] = 'x';
        double t = Now();
        VyrAdjustHtmlTable(window);
        best = std::min(best, Now() - t);
        InsertDeleteChars(rec, line, 0, 1, INSDEL_DELETE);
    }
    printf("re-layout after one typed character: %.3f ms, %.4f ms a row (target: well under 1 ms a row)\n", best * 1e3,
           best * 1e3 / ROWS);
    rec->refreshEnabled = 1;
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    DestroyWindow(host);
    return 0;
}
