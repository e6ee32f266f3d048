// Tables made and changed through the exports and messages of a real control
// in print view and page mode, the lines and the records checked together.

#include <functional>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

constexpr DWORD CELL_END_FLAG = 0x10;  // LineInfo flags as VyrGetLineInfo reports them
constexpr DWORD ROW_END_FLAG = 0x20;

// The values VyrGetCellInfo hands out for one cell; prev and next are ids in the same row, -1 at
// its ends.
struct Cell {
    int row, prev, next, width, rowSpan, colSpan;
    DWORD sides, flags;
    int shading;
};

// Each test gets its own print-view control, and the helpers read the text and the records through
// the exports alone, so the results are what a host program sees.
class TableExports : public ControlTest {
protected:
    // The base class sets up first and, in TearDown, cleans up last, so the control lives entirely
    // within its lifetime.
    void SetUp() override {
        ControlTest::SetUp();
        CreateParams p = ChildParams();
        p.printView = 1;
        p.pageMode = 1;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr) << "a print-view control needs the printer queue";
    }
    void TearDown() override {
        // A failed creation leaves window null, and TearDown still runs, so the close is skipped
        // then.
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }

    // One line: "text" outside tables, "N:text" in cell N, with "]" for a line
    // flagged as a cell end and "#" for a row marker.
    std::string Line(int line) {
        char text[400] = {};
        VYR(VyrGetLine)(window, line, text, nullptr);
        int para = 0, cell = 0, frame = 0, x = 0, y = 0, h = 0;
        DWORD lineFlags = 0, info = 0;
        VYR(VyrGetLineInfo)(window, line, &para, &cell, &frame, &x, &y, &h, &lineFlags, &info);
        std::string s;
        // Control characters become visible marks: 21 is shown as |, 19 as ] and 18 as #. The last
        // two need the matching line flag; without it {19} or {18} appears, and the comparison of
        // the text fails.
        for (const char* c = text; *c; ++c) {
            if (*c == 21)
                s += '|';
            else if (*c == 19)
                s += (info & CELL_END_FLAG) ? "]" : "{19}";
            else if (*c == 18)
                s += (info & ROW_END_FLAG) ? "#" : "{18}";
            else
                s += *c;
        }
        // A marker line is written without a colon, as 2#, so that it cannot pass for a line of
        // cell text.
        if (s == "#") return std::to_string(cell) + "#";
        return cell ? std::to_string(cell) + ":" + s : s;
    }
    std::vector<std::string> Doc() {
        std::vector<std::string> out;
        // Null buffers ask only whether the line exists; a negative result ends the document.
        for (int i = 0; VYR(VyrGetLine)(window, i, nullptr, nullptr) >= 0; ++i) out.push_back(Line(i));
        return out;
    }
    Cell CellInfo(int id) {
        // Values no cell is expected to have, so an output that the export leaves unwritten shows
        // up in the comparisons.
        Cell c = {-9, -9, -9, -9, -9, -9, 0xBAD, 0xBAD, -9};
        EXPECT_EQ(VYR(VyrGetCellInfo)(window, id, &c.row, &c.prev, &c.next, &c.width, &c.sides, &c.shading, &c.rowSpan,
                                      &c.colSpan, &c.flags),
                  1)
            << id;
        return c;
    }
    int RowOf(int cell) { return CellInfo(cell).row; }
    void Row(int row, int* prev, int* next, int* sum) {
        EXPECT_EQ(
            VYR(VyrGetRowInfo)(window, row, nullptr, nullptr, nullptr, prev, next, nullptr, nullptr, nullptr, sum), 1);
    }
    // The text of a cell's lines, in order, without their cell ids.
    std::string CellText(int cell) {
        // The colon is part of the prefix, so cell 1 does not also collect the lines of cell 10,
        // nor the marker 1#.
        std::string out, prefix = std::to_string(cell) + ":";
        for (const auto& l : Doc())
            if (l.compare(0, prefix.size(), prefix) == 0) out += l.substr(prefix.size());
        return out;
    }
    void Command(int id) { SendMessageA(window, WM_COMMAND, id, 0); }
    void Caret(int line, int col) { ASSERT_EQ(VYR(SetVyrCursorPos)(window, line, col, 0), 1); }
    std::pair<int, int> CaretPos() {
        int line = -1, col = 0;  // a column of -1 would ask for an absolute position
        VYR(GetVyrCursorPos)(window, &line, &col);
        return {line, col};
    }

    HWND window = nullptr;
};

TEST_F(TableExports, ATableOfRowsAndColumnsAtTheCaret) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 3, 2, 1), 1);
    // Ids are given row by row, and each marker repeats the id of its row's last cell. A row of
    // two cells thus takes three lines.
    std::vector<std::string> want = {"1:]", "2:]", "2#", "3:]", "4:]", "4#", "5:]", "6:]", "6#"};
    std::vector<std::string> doc = Doc();
    ASSERT_GE(doc.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(doc.begin(), doc.begin() + want.size()), want);
    int w = CellInfo(1).width;
    EXPECT_GT(w, 1000) << "half the page's text width";
    for (int c = 1; c <= 6; ++c) {
        Cell info = CellInfo(c);
        EXPECT_EQ(info.width, w);
        // With two columns the odd ids open a row and the even ids close it: cell 3 has no prev
        // and next 4, cell 4 has prev 3 and no next.
        EXPECT_EQ(info.prev, c % 2 ? -1 : c - 1);
        EXPECT_EQ(info.next, c % 2 ? c + 1 : -1);
        EXPECT_EQ(info.rowSpan, 1);
    }
    int prev = 0, next = 0, sum = 0;
    Row(RowOf(3), &prev, &next, &sum);
    EXPECT_EQ(prev, RowOf(1));
    EXPECT_EQ(next, RowOf(5));
    EXPECT_EQ(sum, 2 * w);
    EXPECT_EQ(CaretPos(), std::make_pair(0, 0));

    // Tab moves to the next cell, Shift+Tab back.
    SendMessageA(window, WM_CHAR, 9, 0);
    EXPECT_EQ(CaretPos(), std::make_pair(1, 0));
    SendMessageA(window, WM_CHAR, 9, 0);
    EXPECT_EQ(CaretPos(), std::make_pair(3, 0)) << "over the row marker";
    ASSERT_EQ(VYR(VyrPosTable)(window, 0, 2, 1, 0, 0), 1);
    EXPECT_EQ(CaretPos(), std::make_pair(7, 0));
    EXPECT_EQ(VYR(VyrPosTable)(window, 0, 3, 0, 0, 0), 0) << "no fourth row";
}

TEST_F(TableExports, RowsColumnsSplitAndDelete) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 2, 2, 0), 1);
    int w = CellInfo(1).width;
    Caret(0, 0);
    // The new row goes above the caret's row and takes ids 5 and 6; the column then appears at the
    // right end of each row, as 7, 8 and 9.
    ASSERT_EQ(VYR(VyrInsertTableRow)(window, 1, 0), 1);
    ASSERT_EQ(VYR(VyrInsertTableCol)(window, 0, 1, 0), 1);
    std::vector<std::string> doc = Doc();
    // The copies are made in the order of the marked cells' ids: the new first row's comes last.
    std::vector<std::string> want = {"5:]", "6:]", "9:]", "9#", "1:]", "2:]", "7:]", "7#", "3:]", "4:]", "8:]", "8#"};
    ASSERT_GE(doc.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(doc.begin(), doc.begin() + want.size()), want);
    EXPECT_EQ(CellInfo(9).width, w);

    Caret(4, 0);
    Command(CMD_SPLIT_CELL);
    EXPECT_EQ(CellInfo(1).width, w / 2);
    EXPECT_EQ(CellInfo(1).next, 10);
    EXPECT_EQ(Line(5), "10:]");

    Caret(5, 0);
    // 3 deletes the whole row of the caret's cell: 1, 10, 2 and 7 go with their marker.
    ASSERT_EQ(VYR(VyrDeleteCells)(window, 3, 0), 1) << "the row";
    doc = Doc();
    want = {"5:]", "6:]", "9:]", "9#", "3:]", "4:]", "8:]", "8#"};
    ASSERT_GE(doc.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(doc.begin(), doc.begin() + want.size()), want);
    int prev = 0, next = 0, sum = 0;
    Row(RowOf(3), &prev, &next, &sum);
    EXPECT_EQ(prev, RowOf(5));
    EXPECT_EQ(VYR(VyrDeleteCells)(window, 4, 0), 0);
}

TEST_F(TableExports, MergeAndFormatThroughTheRangeSetters) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 1, 3, 0), 1);
    int w = CellInfo(1).width;
    // The selection runs from cell 1 to the start of cell 2, and both merge into cell 2, which
    // takes the summed width and a colSpan of 1 + 1 = 2.
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 0, 1, 0, 0), 1);
    Command(CMD_MERGE_CELLS);
    EXPECT_EQ(Line(0), "2:]");
    EXPECT_EQ(CellInfo(2).width, 2 * w);
    EXPECT_EQ(CellInfo(2).colSpan, 2);
    Caret(0, 0);
    // Range 4 reaches cell 3 as well as the caret's cell, and a shading of 150 is cut to 100.
    ASSERT_EQ(VYR(VyrCellShading)(window, 4, 150, 0), 1);
    EXPECT_EQ(CellInfo(2).shading, 100);
    EXPECT_EQ(CellInfo(3).shading, 100);
    // Of the widths passed, 30 arrives unchanged at the top, 200 is cut to 60 at the right, and -1
    // and 0 both end as 0.
    ASSERT_EQ(VYR(VyrCellBorder)(window, 1, 30, -1, 0, 200, 0), 1);
    int l = -1, r = -1, t = -1, b = -1;
    ASSERT_EQ(VYR(VyrGetCellBorderWidth)(window, 2, &l, &r, &t, &b), 1);
    EXPECT_EQ(t, 30);
    EXPECT_EQ(r, 60);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(TableExports, RepaginationRepairsTheTablesFromTheText) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 1, 2, 0), 1);
    // Text typed by a host between the last cell end and the row marker.
    Caret(2, 0);
    ASSERT_EQ(VYR(VyrInsertLine)(window, "pasted", 0, 0, 2, 0, 0), 1);
    // A cell too narrow for its margins: with text it stays, empty it goes.
    Caret(0, 0);
    ASSERT_EQ(VYR(VyrInsertLine)(window, "keep", 0, 0, 1, 0, 0), 1);
    Caret(0, 0);
    // A width of 0 is below what two margins need; the repair raises it to 2 * 60 + 1 = 121.
    ASSERT_EQ(VYR(VyrSetTableColWidth)(window, 0, 0), 1);
    Command(CMD_REPAGINATE);
    // The repaint after the repair re-wraps the cells' lines: their texts are compared whole.
    EXPECT_EQ(CellText(1), "keep]");
    EXPECT_EQ(CellText(2), "pasted]") << "the stray text joins the last cell, its empty cell end goes";
    std::vector<std::string> doc = Doc();
    int markers = 0;
    for (const auto& l : doc) markers += l == "2#";
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(CellInfo(1).width, 121);
    EXPECT_EQ(CellInfo(1).next, 2);
    EXPECT_EQ(CellInfo(2).prev, 1);
}

// Every table export with a window that is not a control: its failure value,
// message 129, and no output written.
TEST_F(TableExports, NotAControlGivesZeroAndMessage129) {
    int a = 7;
    DWORD d = 7;
    COLORREF color = 7;
    struct Case {
        const char* name;
        // std::function takes both the lambdas without captures and those that capture the outputs
        // by reference.
        std::function<int(HWND)> call;
    };
    const Case cases[] = {
        {"VyrCreateTable", [](HWND w) { return VYR(VyrCreateTable)(w, 1, 1, 1); }},
        {"VyrCreateCellId", [](HWND w) { return VYR(VyrCreateCellId)(w, 1, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0); }},
        {"VyrInsertTableRow", [](HWND w) { return VYR(VyrInsertTableRow)(w, 1, 1); }},
        {"VyrInsertTableCol", [](HWND w) { return VYR(VyrInsertTableCol)(w, 1, 1, 1); }},
        {"VyrSetTableColWidth", [](HWND w) { return VYR(VyrSetTableColWidth)(w, 100, 1); }},
        {"VyrDeleteCells", [](HWND w) { return VYR(VyrDeleteCells)(w, 1, 0); }},
        {"VyrCellBorder", [](HWND w) { return VYR(VyrCellBorder)(w, 1, 1, 1, 1, 1, 1); }},
        {"VyrCellShading", [](HWND w) { return VYR(VyrCellShading)(w, 1, 10, 1); }},
        {"VyrCellVertAlign", [](HWND w) { return VYR(VyrCellVertAlign)(w, 1, 0, 1); }},
        {"VyrCellColor", [](HWND w) { return VYR(VyrCellColor)(w, 1, 0, 1); }},
        {"VyrHtmlCellWidthFlag", [](HWND w) { return VYR(VyrHtmlCellWidthFlag)(w, 1, 0, 1); }},
        {"VyrRowHeight", [](HWND w) { return VYR(VyrRowHeight)(w, 10, 1, 1); }},
        {"VyrRowPositionEx", [](HWND w) { return VYR(VyrRowPositionEx)(w, 1, 0, 1, 1); }},
        {"VyrRowPosition", [](HWND w) { return VYR(VyrRowPosition)(w, 1, 1, 1); }},
        {"VyrSetCellInfo", [](HWND w) { return VYR(VyrSetCellInfo)(w, 1, 0, 0); }},
        {"VyrGetCellInfo", [&](HWND w) { return VYR(VyrGetCellInfo)(w, 0, &a, &a, &a, &a, &d, &a, &a, &a, &d); }},
        {"VyrGetCellInfo2", [&](HWND w) { return VYR(VyrGetCellInfo2)(w, 0, &color, &a); }},
        {"VyrGetCellBorderWidth", [&](HWND w) { return VYR(VyrGetCellBorderWidth)(w, 1, &a, &a, &a, &a); }},
        {"VyrGetRowInfo", [&](HWND w) { return VYR(VyrGetRowInfo)(w, 0, &a, &a, &a, &a, &a, &a, &d, &d, &a); }},
        {"VyrAdjustHtmlTable", [](HWND w) { return VYR(VyrAdjustHtmlTable)(w); }},
        {"VyrSetHtmlTblWidth", [](HWND w) { return VYR(VyrSetHtmlTblWidth)(w, 1, 100); }},
        {"VyrEquateHtmlTable", [](HWND w) { return VYR(VyrEquateHtmlTable)(w, 1, 2); }},
        {"VyrPosTable", [](HWND w) { return VYR(VyrPosTable)(w, 0, 0, 0, 0, 1); }},
        {"VyrSelectCol", [](HWND w) { return VYR(VyrSelectCol)(w, 1); }},
    };
    // Three ways of not being a control: a real window of another kind, null, and a made-up handle
    // value.
    for (HWND notControl : {host.window(), HWND(nullptr), reinterpret_cast<HWND>(0x12345)}) {
        for (const Case& c : cases) {
            a = 7;
            d = color = 7;
            // Cleared before each call, so that a 129 left by the call before cannot pass for this
            // one's.
            VYR(VyrResetLastMessage)();
            EXPECT_EQ(c.call(notControl), 0) << c.name;
            EXPECT_EQ(ReadLastMessage().id, 129) << c.name;
            EXPECT_TRUE(a == 7 && d == 7 && color == 7) << c.name << " wrote an output";
        }
    }
}

TEST_F(TableExports, TypingInACellLeavesNothingToRepair) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 2, 2, 1), 1);
    Caret(3, 0);
    // The cast through unsigned char keeps a char above 127 from being sign-extended into a
    // WPARAM.
    for (char c : std::string("typed text")) SendMessageA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
    SendMessageA(window, WM_CHAR, 13, 0);  // a paragraph inside the cell
    SendMessageA(window, WM_CHAR, 'z', 0);
    std::vector<std::string> before = Doc();
    EXPECT_EQ(CellText(3), "typed text|z]");
    Command(CMD_REPAGINATE);
    EXPECT_EQ(Doc(), before);
    EXPECT_EQ(CellInfo(3).next, 4);
    EXPECT_EQ(CellInfo(4).prev, 3);
    // The typing can still be undone: the repair made no step of its own.
    SendMessageA(window, WM_COMMAND, 638, 0);
    EXPECT_NE(Doc(), before);
}

}  // namespace
