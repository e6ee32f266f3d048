/*
 * Drives the calls that change and read cell and row attributes, on a two by two table with a
 * paragraph on either side. Each test places the caret or a selection, calls a setter through the
 * window handle, then reads the cell and row records directly. Where a setter asks its dialog,
 * gFormatDialogHook plays the user: it edits the instance record and returns a range, or 0 to
 * cancel. In the document strings "1:a]" is a line of cell 1 that closes the cell, "2#" is the row
 * marker naming the row's last cell, and "|" ends a paragraph.
 */
#include <climits>

#include "format/dialog_seam.h"
#include "tests/tables/table_fixture.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"

namespace {

class CellFormat : public TableUnit {
protected:
    void SetUp() override {
        TableUnit::SetUp();
        ids = Grid({{1000, 1000}, {1000, 1000}});
        SetDoc(Lines{"before|", "1:a]", "2:b]", "2#", "3:c]", "4:d]", "4#", "after|"});
    }
    // The hook is a global, so left in place it would answer the dialogs of the next test.
    void TearDown() override {
        gFormatDialogHook = nullptr;
        TableUnit::TearDown();
    }
    std::vector<std::vector<int>> ids;
};

TEST_F(CellFormat, BordersAreCappedToTheMarginAndSetTheirSides) {
    Caret(1, 0);
    Cell(1).borderSides = BORDER_BOTTOM | BORDER_LEFT;
    Cell(1).borderBottom = 45;
    Cell(1).borderLeft = 20;
    // The widths are top, bottom, left and right: 30 is stored as given, -1 keeps the bottom's 45,
    // 0 clears the left side, and 200 is cut to the margin of 60.
    ASSERT_EQ(VyrCellBorder(window, 1, 30, -1, 0, 200, 0), 1);
    EXPECT_EQ(Cell(1).borderTop, 30);
    EXPECT_EQ(Cell(1).borderBottom, 45);
    EXPECT_EQ(Cell(1).borderLeft, 0);
    EXPECT_EQ(Cell(1).borderRight, 60);
    EXPECT_EQ(Cell(1).borderSides, BORDER_TOP | BORDER_BOTTOM | BORDER_RIGHT);
    EXPECT_EQ(Cell(2).borderSides, 0u);
    // The whole table takes the caret cell's margin.
    Cell(1).cellMargin = 40;
    ASSERT_EQ(VyrCellBorder(window, 4, 100, 100, 100, 100, 0), 1);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(Cell(c).cellMargin, 40);
        EXPECT_EQ(Cell(c).borderTop, 40);
    }
    // Range 4 from outside a table does nothing for borders.
    Caret(0, 0);
    Select(0, 0, 1, 1);
    int modify = rec->modifyCount;
    ASSERT_EQ(VyrCellBorder(window, 4, 5, 5, 5, 5, 0), 1);
    EXPECT_EQ(Cell(1).borderTop, 40);
    EXPECT_EQ(rec->modifyCount, modify);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    // Shading marks no cell then, but drops the selection and counts a change.
    ASSERT_EQ(VyrCellShading(window, 4, 50, 0), 1);
    EXPECT_EQ(Cell(1).shading, 0);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    EXPECT_GT(rec->modifyCount, modify);
}

TEST_F(CellFormat, ValuesAreCheckedAsTheSettersDefine) {
    Caret(1, 0);
    struct Case {
        const char* what;
        int (*set)(HWND);
        int result;
        int CellRecord::*field;
        int want;
    };
    // The cases share cell 1 and depend on their order: the second leaves the shading at 0, which
    // is how the last one shows that its 70 was not stored, although the call returns 1.
    Case cases[] = {
        {"shading above 100", [](HWND w) { return VyrCellShading(w, 1, 150, 0); }, 1, &CellRecord::shading, 100},
        {"shading below 0", [](HWND w) { return VyrCellShading(w, 1, -5, 0); }, 1, &CellRecord::shading, 0},
        {"a colour", [](HWND w) { return VyrCellColor(w, 1, RGB(1, 2, 3), 0); }, 1, nullptr, 0},
        {"a range outside 1..4", [](HWND w) { return VyrCellShading(w, 5, 70, 0); }, 1, &CellRecord::shading, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set(window), c.result) << c.what;
        if (c.field) {
            EXPECT_EQ(Cell(1).*c.field, c.want) << c.what;
        }
    }
    EXPECT_EQ(Cell(1).bkColor, RGB(1, 2, 3));
    EXPECT_FALSE(Cell(1).flags & CELL_BK_COLOR);

    struct Align {
        int value;
        uint32_t want;
    } aligns[] = {{0x1000, CELL_VALIGN_CENTER}, {0x2000, CELL_VALIGN_BOTTOM}, {0x3000, 0}, {7, 0}};
    // 0x3000 comes right after the bottom alignment, so a result of 0 shows that the old bits are
    // cleared and not merely left unset.
    for (const auto& a : aligns) {
        ASSERT_EQ(VyrCellVertAlign(window, 1, a.value, 0), 1);
        EXPECT_EQ(Cell(1).flags & CELL_VALIGN_MASK, a.want) << a.value;
    }

    Cell(1).width = 1234;
    // 256 makes the width fixed and copies the cell's 1234 into htmlWidth, 512 sets percent and
    // auto together and zeroes htmlWidth, and 300 is refused.
    ASSERT_EQ(VyrHtmlCellWidthFlag(window, 1, 256, 0), 1);
    EXPECT_EQ(Cell(1).flags & (CELL_HTML_AUTO | CELL_HTML_FIXED | CELL_HTML_PERCENT), CELL_HTML_FIXED);
    EXPECT_EQ(Cell(1).htmlWidth, 1234);
    ASSERT_EQ(VyrHtmlCellWidthFlag(window, 1, 512, 0), 1);
    EXPECT_EQ(Cell(1).flags & (CELL_HTML_AUTO | CELL_HTML_FIXED | CELL_HTML_PERCENT),
              CELL_HTML_PERCENT | CELL_HTML_AUTO);
    EXPECT_EQ(Cell(1).htmlWidth, 0);
    EXPECT_EQ(VyrHtmlCellWidthFlag(window, 1, 300, 0), 0);

    rec->printView = 0;
    EXPECT_EQ(VyrCellShading(window, 1, 77, 0), 1);
    EXPECT_EQ(Cell(1).shading, 0) << "outside print view nothing happens";
}

TEST_F(CellFormat, TheDialogEditsTheCarrierWhichGetsItsValueBack) {
    Caret(2, 0);  // cell 2
    Cell(2).shading = 5;
    // The lambda captures nothing, so it can only report back through a variable with static
    // storage.
    static int seen;
    gFormatDialogHook = [](InstanceRecord* r, const char* name, int) {
        int carrier = r->lineTable[r->curLine]->cell;
        seen = r->cellTable[carrier].shading;
        r->cellTable[carrier].shading = 40;
        return std::string(name) == "CellShadingParam" ? int(RANGE_COLUMNS) : 0;
    };
    // Range 0 asks the dialog. The hook finds cell 2's own 5, writes 40 and picks the column, so
    // cells 2 and 4 take 40 while cell 1 stays at 0.
    ASSERT_EQ(VyrCellShading(window, 0, 0, 0), 1);
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(Cell(2).shading, 40);
    EXPECT_EQ(Cell(4).shading, 40);
    EXPECT_EQ(Cell(1).shading, 0);
    gFormatDialogHook = [](InstanceRecord* r, const char*, int) {
        r->cellTable[r->lineTable[r->curLine]->cell].shading = 90;
        return 0;
    };
    ASSERT_EQ(VyrCellShading(window, 0, 0, 0), 1);
    EXPECT_EQ(Cell(2).shading, 40) << "cancelled: the carrier keeps its value";
}

TEST_F(CellFormat, RowHeightsAndPositions) {
    Caret(1, 0);
    ASSERT_EQ(VyrRowHeight(window, -400, 1, 0), 1);
    EXPECT_EQ(Row(1).rowHeight, -400);
    EXPECT_EQ(Row(2).rowHeight, -400);
    Caret(4, 0);
    ASSERT_EQ(VyrRowHeight(window, 300, 0, 0), 1);
    EXPECT_EQ(Row(1).rowHeight, -400);
    EXPECT_EQ(Row(2).rowHeight, 300);
    gFormatDialogHook = [](InstanceRecord* r, const char*, int) {
        r->dlgValue1 = 0;
        return int(RANGE_TABLE_ROWS);
    };
    // A height of -1 asks the dialog, and the range it returns wins over the argument: the 0 would
    // limit the change to the caret's row, yet both rows change.
    ASSERT_EQ(VyrRowHeight(window, -1, 0, 0), 1);
    EXPECT_EQ(Row(1).rowHeight, 0);
    EXPECT_EQ(Row(2).rowHeight, 0);

    ASSERT_EQ(VyrRowPositionEx(window, 1, 200, 1, 0), 1);
    EXPECT_EQ(Row(1).flags & (ROW_CENTER | ROW_RIGHT | ROW_LEFT), ROW_LEFT);
    EXPECT_EQ(Row(1).indent, 200);
    ASSERT_EQ(VyrRowPosition(window, 2, 0, 0), 1);
    EXPECT_TRUE(Row(2).flags & ROW_RIGHT);
    EXPECT_FALSE(Row(1).flags & ROW_RIGHT);
    EXPECT_EQ(Row(2).indent, 0);
    gFormatDialogHook = [](InstanceRecord*, const char*, int) {
        gScratchText[0] = 1;
        return int(RANGE_ROWS);
    };
    // Here the argument says all rows, but the hook answers RANGE_ROWS, so only row 2, where the
    // caret is, gets centred.
    ASSERT_EQ(VyrRowPosition(window, 0, 1, 0), 1);
    EXPECT_TRUE(Row(2).flags & ROW_CENTER);
    EXPECT_FALSE(Row(1).flags & ROW_CENTER);
    Caret(0, 0);
    EXPECT_EQ(VyrRowHeight(window, 50, 1, 0), 1);
    EXPECT_EQ(Row(1).rowHeight, 0) << "outside a table nothing happens";
}

TEST_F(CellFormat, CellsAndRowsByTheirIds) {
    int row = -1, prev = 0, next = 0, width = 0, shading = 0, rowSpan = 0, colSpan = 0;
    DWORD sides = 7, flags = 7;
    ASSERT_EQ(VyrGetCellInfo(window, 2, &row, &prev, &next, &width, &sides, &shading, &rowSpan, &colSpan, &flags), 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(next, -1);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(sides, 0u);
    EXPECT_EQ(
        VyrGetCellInfo(window, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    for (int bad : {-1, 5, 99999, INT_MIN}) {
        // The planted 77 shows that a failed lookup leaves the caller's output untouched.
        row = 77;
        EXPECT_EQ(
            VyrGetCellInfo(window, bad, &row, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0);
        EXPECT_EQ(row, 77);
    }
    ASSERT_EQ(VyrSetCellInfo(window, 3, RGB(9, 9, 9), -1), 1);
    COLORREF color = 0;
    int margin = 0;
    ASSERT_EQ(VyrGetCellInfo2(window, 3, &color, &margin), 1);
    EXPECT_EQ(color, RGB(9, 9, 9));
    EXPECT_EQ(margin, 60);
    EXPECT_EQ(VyrSetCellInfo(window, 0, 0, 0), 0) << "the reserved slot is not set";

    Cell(4).borderSides = BORDER_TOP;
    Cell(4).borderTop = 11;
    Cell(4).borderLeft = 22;
    int l = -1, r = -1, t = -1, b = -1;
    ASSERT_EQ(VyrGetCellBorderWidth(window, 4, &l, &r, &t, &b), 1);
    EXPECT_EQ(l, 0) << "a width without its side bit counts 0";
    EXPECT_EQ(t, 11);

    Row(2).indent = 321;
    int indent = 0, sum = 0;
    // A negative id names a cell: -4 asks for the row holding cell 4, which is row 2, and its
    // widths 1000 + 1000 make the sum.
    ASSERT_EQ(VyrGetRowInfo(window, -4, nullptr, nullptr, nullptr, nullptr, nullptr, &indent, nullptr, nullptr, &sum),
              1);
    EXPECT_EQ(indent, 321);
    EXPECT_EQ(sum, 2000);
    // INT_MIN has no positive counterpart in an int, so it cannot be turned into a cell id and has
    // to be refused.
    EXPECT_EQ(
        VyrGetRowInfo(window, INT_MIN, nullptr, nullptr, nullptr, nullptr, nullptr, &indent, nullptr, nullptr, nullptr),
        0);
    EXPECT_EQ(VyrGetRowInfo(window, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    rec->pageMode = 0;
    EXPECT_EQ(VyrGetCellInfo2(window, 3, &color, &margin), 0);
}

}  // namespace
