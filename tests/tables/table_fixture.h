#pragma once

// White-box fixture of the tables: a real control whose document is written
// in a small notation, one string a line, and whose row and cell records are
// made by hand.
//   "text|"    a line outside tables ending its paragraph ("|" is the mark 21)
//   "3:ab]"    a line of cell 3; "]" is the cell-end character (19), and a
//              line ending in it carries LINFO_CELL_END
//   "3:ab|"    a line of cell 3 that ends a paragraph inside the cell
//   "3#"       a row-marker line (18, LINFO_ROW_END) naming cell 3
// Doc() writes the document back in the same notation.

#include <string>
#include <vector>

#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "tables/tables.h"
#include "tests/foundation/control_unit.h"

using Lines = std::vector<std::string>;

class TableUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        CreateParams p = ChildParams();
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        // Print view and page mode without a printer: the table code only asks the switches.
        rec->printView = 1;
        rec->pageMode = 1;
        rec->refreshEnabled = 0;  // no repaint: it would re-wrap the hand-made lines
        beeps() = 0;
        SetEditBeepHook([](InstanceRecord*) { ++beeps(); });
        ClearCallLog();
    }
    void TearDown() override {
        SetEditBeepHook(nullptr);
        ClearAllocFaults();
        if (window && Record(window)) {
            rec->printView = rec->pageMode = 0;
            VyrSetModify(window, 0);
            CloseVyr(window, 0);
        }
        UnitControlTest::TearDown();
    }
    static int& beeps() {
        static int count = 0;
        return count;
    }

    void SetDoc(const Lines& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        if (lines.size() > 1) {
            ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        }
        for (int i = 0; i < int(lines.size()); ++i) SetLine(i, lines[i]);
        FlushUndo(rec);
        rec->hilightType = SEL_NONE;
        rec->curLine = rec->curCol = 0;
        rec->beginLine = rec->curRow = 0;
        rec->firstDirtyLine = 0;
    }

    void SetLine(int i, const std::string& entry) {
        std::string text = entry;
        int cell = 0;
        size_t colon = text.find(':');
        size_t hash = text.find('#');
        bool marker = false;
        if (hash != std::string::npos && hash + 1 == text.size() && hash > 0 &&
            text.find_first_not_of("0123456789") == hash) {
            cell = std::stoi(text.substr(0, hash));
            text = std::string(1, char(CHAR_ROW_END));
            marker = true;
        } else if (colon != std::string::npos && colon > 0 && text.find_first_not_of("0123456789") == colon) {
            cell = std::stoi(text.substr(0, colon));
            text = text.substr(colon + 1);
        }
        for (char& c : text) {
            if (c == '|') c = char(CHAR_PARA);
            if (c == ']') c = char(CHAR_CELL_END);
        }
        LineRecord* rl = LineAt(rec, i);
        ASSERT_NE(rl, nullptr);
        if (!text.empty()) {
            ASSERT_EQ(WriteLineText(rec, text.c_str(), i, 0), 1);
        }
        rl = LineAt(rec, i);
        rl->cell = cell;
        rl->para = 0;
        rl->flags = 0;
        uint32_t info = 0;
        if (marker) info = LINFO_ROW_END;
        if (!text.empty() && text.back() == char(CHAR_CELL_END)) info = LINFO_CELL_END;
        if (!text.empty() && (text.back() == char(CHAR_CELL_END) || text.back() == char(CHAR_PARA)))
            rl->flags |= LFLAG_PARA_END;
        if (info) AllocLineInfo(rec, i)->flags = info;
    }

    std::string Describe(int i) const {
        const LineRecord* rl = LineAt(rec, i);
        std::string text = rl && rl->len ? std::string(rl->text, rl->len) : std::string();
        bool rowEnd = HasLineInfoFlag(rec, i, LINFO_ROW_END);
        bool cellEnd = HasLineInfoFlag(rec, i, LINFO_CELL_END);
        if (rowEnd && text == std::string(1, char(CHAR_ROW_END))) return std::to_string(rl->cell) + "#";
        std::string out;
        for (char c : text) {
            if (c == char(CHAR_PARA))
                out += '|';
            else if (c == char(CHAR_CELL_END))
                out += ']';
            else
                out += c;
        }
        // A closing character and its flag go together; a mismatch shows.
        bool endsCell = !text.empty() && text.back() == char(CHAR_CELL_END);
        if (endsCell != cellEnd) out += cellEnd ? "{E}" : "{noE}";
        if (rowEnd) out += "{R}";
        return rl && rl->cell ? std::to_string(rl->cell) + ":" + out : out;
    }
    Lines Doc() const {
        Lines out;
        for (int i = 0; i < rec->totalLines; ++i) out.push_back(Describe(i));
        return out;
    }

    // Records: a row in use, and cells of the given widths linked into it.
    int NewRow(int prevRow = -1) {
        int r = AllocRow(rec);
        EXPECT_GT(r, 0);
        RowRecord& row = rec->rowTable[r];
        row.inUse = 1;
        row.prevRow = prevRow;
        row.nextRow = -1;
        row.firstCell = row.lastCell = -1;
        row.gap = 60;
        if (prevRow > 0) rec->rowTable[prevRow].nextRow = r;
        return r;
    }
    int NewCell(int row, int width, int margin = 60) {
        int c = AllocCell(rec, 0);
        EXPECT_GT(c, 0);
        CellRecord& cell = rec->cellTable[c];
        cell.width = width;
        cell.cellMargin = margin;
        LinkCellInRow(rec, c, -1, row, 'B');
        const CellRecord* prev = cell.prevCell > 0 ? &rec->cellTable[cell.prevCell] : nullptr;
        cell.x = prev ? prev->x + prev->width : 0;
        return c;
    }
    // A table of rows with these widths; the ids of its cells, row by row.
    std::vector<std::vector<int>> Grid(const std::vector<std::vector<int>>& widths) {
        std::vector<std::vector<int>> ids;
        int prev = -1;
        // Records before their lines, as while RTF is read: no collection meanwhile.
        int reading = rec->rtfReading;
        rec->rtfReading = 1;
        for (const auto& rowWidths : widths) {
            int r = NewRow(prev);
            std::vector<int> cells;
            for (int w : rowWidths) cells.push_back(NewCell(r, w));
            ids.push_back(cells);
            prev = r;
        }
        rec->rtfReading = reading;
        return ids;
    }
    // The lines of such a table: each cell one line "id:]" (or its text), then the marker.
    static Lines GridLines(const std::vector<std::vector<int>>& ids) {
        Lines out;
        for (const auto& row : ids) {
            for (int c : row) out.push_back(std::to_string(c) + ":]");
            out.push_back(std::to_string(row.back()) + "#");
        }
        return out;
    }

    CellRecord& Cell(int id) { return rec->cellTable[id]; }
    RowRecord& Row(int id) { return rec->rowTable[id]; }
    // The cells of a row, following the links (at most cellCount steps).
    std::vector<int> RowCells(int row) {
        std::vector<int> out;
        for (int c = rec->rowTable[row].firstCell; c > 0 && int(out.size()) < rec->cellCount;
             c = rec->cellTable[c].nextCell)
            out.push_back(c);
        return out;
    }
    void Select(int bl, int bc, int el, int ec) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = bl;
        rec->hilightBegCol = bc;
        rec->hilightEndLine = el;
        rec->hilightEndCol = ec;
    }
    void Caret(int line, int col) {
        rec->curLine = line;
        rec->curCol = col;
    }
    static int LastMessage() { return VyrGetLastMessage(nullptr, nullptr); }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};
