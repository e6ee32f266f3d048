// The table dialogs opened by the table functions of a real control in print
// view and page mode, filled and answered, and the table records read back.

#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"
#include "ui/dialog_ids.h"

namespace {

using Step = BoxRecorder::Step;

void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
std::string Text(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}
void Radio(HWND dialog, std::vector<int> group, int on) {
    for (int id : group) CheckDlgButton(dialog, id, id == on ? BST_CHECKED : BST_UNCHECKED);
}
const std::vector<int> kRange = {RANGE_ALL_CELLS, RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS};

class TableDialogs : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateParams p = ChildParams(WS_VISIBLE);
        p.printView = 1;
        p.pageMode = 1;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr) << "a print-view control needs the printer queue";
    }
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    int Shading(int cell) {
        int s = -1;
        VYR(VyrGetCellInfo)(window, cell, nullptr, nullptr, nullptr, nullptr, nullptr, &s, nullptr, nullptr, nullptr);
        return s;
    }
    HWND window = nullptr;
};

TEST_F(TableDialogs, TableSetupChecksBothCounts) {
    std::string rows, cols;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          rows = Text(d, IDC_TABLE_ROWS);
                          cols = Text(d, IDC_TABLE_COLUMNS);
                          SetText(d, IDC_TABLE_ROWS, "1000");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},
                 Step{[](HWND d) {
                          SetText(d, IDC_TABLE_ROWS, "999");
                          SetText(d, IDC_TABLE_COLUMNS, "0");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},
                 Step{[](HWND d) {
                          SetText(d, IDC_TABLE_ROWS, "2");
                          SetText(d, IDC_TABLE_COLUMNS, "3");
                      },
                      IDOK}});
    EXPECT_EQ(VYR(VyrCreateTable)(window, -1, 0, 0), 1);
    EXPECT_EQ(rows, "3");
    EXPECT_EQ(cols, "2");
    ASSERT_EQ(boxes.boxes().size(), 5u);
    for (int i : {1, 3}) {
        EXPECT_EQ(boxes.boxes()[i].caption, "Value Out of Range");
        EXPECT_EQ(boxes.boxes()[i].text, "Must Enter a Valid Number");
    }
    EXPECT_EQ(
        VYR(VyrGetCellInfo)(window, 6, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        1);
    EXPECT_EQ(
        VYR(VyrGetCellInfo)(window, 7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        0)
        << "two rows of three cells";
}

TEST_F(TableDialogs, ShadingAppliesToTheChosenRangeAndAnEmptyFieldChangesNothing) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 2, 2, 0), 1);
    bool allCellsChosen = false;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        allCellsChosen = IsDlgButtonChecked(d, RANGE_ALL_CELLS) == BST_CHECKED;
        EXPECT_EQ(Text(d, IDC_CELL_SHADING), "0");
        SetText(d, IDC_CELL_SHADING, "30");
    });
    EXPECT_EQ(VYR(VyrCellShading)(window, 0, 0, 0), 1);
    EXPECT_TRUE(allCellsChosen) << "without a block";
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(Shading(c), 30) << c;

    BoxRecorder empty;
    empty.onDialog([&](HWND d) { SetText(d, IDC_CELL_SHADING, "  "); });
    EXPECT_EQ(VYR(VyrCellShading)(window, 0, 0, 0), 1);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(Shading(c), 30) << c;

    // The carrier cell gets its own value back: only the range changes.
    BoxRecorder columns;
    columns.onDialog([&](HWND d) {
        SetText(d, IDC_CELL_SHADING, "55");
        Radio(d, kRange, RANGE_COLUMNS);
    });
    EXPECT_EQ(VYR(VyrCellShading)(window, 0, 0, 0), 1);
    EXPECT_EQ(Shading(1), 55);
    EXPECT_EQ(Shading(3), 55);
    EXPECT_EQ(Shading(2), 30);
}

TEST_F(TableDialogs, BordersAboveTheMarginAreRefusedAndRowsClearTheWidths) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 1, 2, 0), 1);
    COLORREF bk = 0;
    int margin = -1;
    ASSERT_EQ(VYR(VyrGetCellInfo2)(window, 1, &bk, &margin), 1);
    ASSERT_GT(margin, 0);
    const std::string tooWide = std::to_string(margin + 1);
    std::vector<std::string> afterRows;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) { SetText(d, IDC_CELL_BORDER_TOP, tooWide.c_str()); }, IDOK}, Step{[](HWND) {}, IDOK},
                 Step{[&](HWND d) {
                          SetText(d, IDC_CELL_BORDER_TOP, "10");
                          Radio(d, kRange, RANGE_ROWS);
                          Click(d, RANGE_ROWS);
                          for (int id : {IDC_CELL_BORDER_TOP, IDC_CELL_BORDER_BOTTOM, IDC_CELL_BORDER_LEFT,
                                         IDC_CELL_BORDER_RIGHT})
                              afterRows.push_back(Text(d, id));
                      },
                      IDOK}});
    EXPECT_EQ(VYR(VyrCellBorder)(window, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].caption, "Value Out of Range");
    EXPECT_EQ(afterRows, (std::vector<std::string>{"", "", "", ""}));
    int l = -1, r = -1, t = -1, b = -1;
    ASSERT_EQ(VYR(VyrGetCellBorderWidth)(window, 1, &l, &r, &t, &b), 1);
    EXPECT_EQ(t, 0) << "the sides given as unchanged stay as they were";
}

TEST_F(TableDialogs, RowHeightExactAndAuto) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 1, 2, 0), 1);
    ASSERT_EQ(VYR(VyrRowHeight)(window, -400, 1, 0), 1);
    std::string shown;
    bool exact = false;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        shown = Text(d, IDC_ROW_HEIGHT);
        exact = IsDlgButtonChecked(d, IDC_ROW_HEIGHT_EXACT) == BST_CHECKED;
        Radio(d, {IDC_ROW_HEIGHT_AUTO, IDC_ROW_HEIGHT_MINIMUM, IDC_ROW_HEIGHT_EXACT}, IDC_ROW_HEIGHT_AUTO);
        SetText(d, IDC_ROW_HEIGHT, "junk");
    });
    EXPECT_EQ(VYR(VyrRowHeight)(window, -1, 0, 0), 1);
    EXPECT_EQ(shown, "400");
    EXPECT_TRUE(exact);
    int rowHeight = -7;
    ASSERT_EQ(VYR(VyrGetRowInfo)(window, -1, nullptr, &rowHeight, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr),
              1);
    EXPECT_EQ(rowHeight, 0) << "Auto, whatever the field holds";
}

TEST_F(TableDialogs, RowAlignmentAndDeleteCellsEndWithTheirCodes) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 2, 2, 0), 1);
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_ROW_ALL), UINT(BST_CHECKED));
        Radio(d, {IDC_ROW_LEFT, IDC_ROW_CENTER, IDC_ROW_RIGHT}, IDC_ROW_RIGHT);
    });
    EXPECT_EQ(VYR(VyrRowPositionEx)(window, 0, 0, 0, 0), 1);
    for (int cell : {1, 3}) {
        DWORD flags = 0;
        ASSERT_EQ(VYR(VyrGetRowInfo)(window, -cell, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &flags,
                                     nullptr, nullptr),
                  1);
        EXPECT_EQ(flags & 0x3u, 0x2u) << "every row of the table is right-justified";
    }
    BoxRecorder remove;
    remove.onDialog([&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, RANGE_CELLS), UINT(BST_CHECKED));
        Radio(d, {RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS}, RANGE_ROWS);
    });
    EXPECT_EQ(VYR(VyrDeleteCells)(window, 0, 0), 1);
    int live = 0;
    for (int c = 1; c <= 4; ++c)
        live += VYR(VyrGetCellInfo)(window, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr);
    EXPECT_EQ(live, 2) << "the caret's row is gone";
}

// The section dialog of a print-view control changes the columns too.
TEST_F(TableDialogs, SectionColumnsInPrintView) {
    BoxRecorder boxes;
    boxes.queue({Step{[](HWND d) {
                          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_SECT_COLUMNS)));
                          SetText(d, IDC_SECT_COLUMNS, "5");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},  // at most 4 columns
                 Step{[](HWND d) {
                          SetText(d, IDC_SECT_COLUMNS, "2");
                          SetText(d, IDC_SECT_COLUMN_SPACE, "0.5");
                      },
                      IDOK}});
    EXPECT_EQ(VYR(VyrSetSectEx)(window, 0, 0, 0, 0), 1);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].caption, "Value Out of Range");
    FieldsRecord fields = {};
    ASSERT_EQ(VYR(GetVyrFields)(window, &fields), 1);
    EXPECT_EQ(fields.sectColumns, 2);
    std::string space;
    BoxRecorder again(IDCANCEL);
    again.onDialog([&](HWND d) { space = Text(d, IDC_SECT_COLUMN_SPACE); });
    EXPECT_EQ(VYR(VyrSetSectEx)(window, 0, 0, 0, 0), 1);
    EXPECT_EQ(space, ".50");
}

TEST_F(TableDialogs, VerticalAlignmentAndWidthType) {
    ASSERT_EQ(VYR(VyrCreateTable)(window, 1, 2, 0), 1);
    UINT topShown = 0;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        topShown = IsDlgButtonChecked(d, IDC_CELL_ALIGN_TOP);
        Radio(d, {IDC_CELL_ALIGN_TOP, IDC_CELL_ALIGN_CENTER, IDC_CELL_ALIGN_BOTTOM}, IDC_CELL_ALIGN_BOTTOM);
    });
    EXPECT_EQ(VYR(VyrCellVertAlign)(window, 0, 0, 0), 1);
    EXPECT_EQ(topShown, UINT(BST_CHECKED));
    for (int c : {1, 2}) {
        DWORD flags = 0;
        VYR(VyrGetCellInfo)(window, c, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
        EXPECT_EQ(flags & 0x3000u, 0x2000u) << c;
    }
    // No alignment chosen ends as if cancelled.
    BoxRecorder none;
    none.onDialog([&](HWND d) { Radio(d, {IDC_CELL_ALIGN_TOP, IDC_CELL_ALIGN_CENTER, IDC_CELL_ALIGN_BOTTOM}, 0); });
    EXPECT_EQ(VYR(VyrCellVertAlign)(window, 0, 0, 0), 1);
    DWORD flags = 0;
    VYR(VyrGetCellInfo)(window, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
    EXPECT_EQ(flags & 0x3000u, 0x2000u);

    bool columnsChosen = false;
    BoxRecorder width;
    width.onDialog([&](HWND d) {
        columnsChosen = IsDlgButtonChecked(d, RANGE_COLUMNS) == BST_CHECKED;
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_CELL_WIDTH_AUTO), UINT(BST_CHECKED));
        Radio(d, {IDC_CELL_WIDTH_AUTO, IDC_CELL_WIDTH_CURRENT, IDC_CELL_WIDTH_PERCENT}, IDC_CELL_WIDTH_PERCENT);
    });
    EXPECT_EQ(VYR(VyrHtmlCellWidthFlag)(window, 0, 0, 0), 1);
    EXPECT_TRUE(columnsChosen) << "the width type goes by columns unless a block is highlighted";
    VYR(VyrGetCellInfo)(window, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &flags);
    EXPECT_EQ(flags & 0x300u, 0x200u);
}

// The drawing-object dialogs of the frame functions (page mode as well).
TEST_F(TableDialogs, DrawingObjectKindAndAttributes) {
    BoxRecorder kind;
    kind.onDialog([](HWND d) { Radio(d, {IDC_DRAW_TEXT_BOX, IDC_DRAW_RECTANGLE, IDC_DRAW_LINE}, IDC_DRAW_RECTANGLE); });
    const int frame = VYR(VyrInsertDrawObject)(window, 0, 1440, 1440, 2880, 1440);
    ASSERT_GT(frame, 0);
    ASSERT_EQ(kind.boxes().size(), 1u);
    EXPECT_EQ(kind.boxes()[0].caption, "Select Drawing Object Type");
    DWORD flags = 0;
    ASSERT_EQ(VYR(VyrGetDrawObjectInfo)(window, frame, nullptr, nullptr, nullptr, nullptr, nullptr, &flags), 1);
    EXPECT_TRUE(flags & PFRAME_RECT);
}

TEST_F(TableDialogs, FootnoteFromTheDialog) {
    BoxRecorder boxes;
    boxes.onDialog([](HWND d) {
        SetText(d, IDC_FOOTNOTE_MARK, "*");
        SetText(d, IDC_FOOTNOTE_TEXT, "see page 2");
    });
    EXPECT_EQ(VYR(VyrInsertFootnote)(window, nullptr, nullptr, 0, 0), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Footnote Properties");
    char line[400] = {};
    VYR(VyrGetLine)(window, 0, line, nullptr);
    EXPECT_NE(std::string(line).find("*"), std::string::npos);
    EXPECT_NE(std::string(line).find("see page 2"), std::string::npos);
}

}  // namespace
