// The picture dialog on the picture at the cursor, and the cell colour dialog
// with the colour chooser replaced.

#include <string>

#include "foundation/dialog_runner.h"
#include "tables/tables.h"
#include "tests/edit/edit_fixture.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"
#include "ui/table_dialogs.h"

namespace {

using Step = BoxRecorder::Step;

std::string Text(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

class PictureDialog : public EditUnit {};

TEST_F(PictureDialog, SizeInInchesAndAlignment) {
    rec->flags |= FLAG_METRIC_UNITS;  // the picture dialog is in inches all the same
    SetLines({"ab\x15"});
    const int pict = MakeFont(CSTYLE_PICTURE);
    // The picture's font id sits on column 1, and the cursor is put there below: the dialog finds
    // its picture through the cell at the cursor.
    SetIds(0, {0, pict, 0});
    // Sizes are stored in points, 72 to the inch. 72 is shown as 1.00 and 36 as .50, and a typed 2
    // is stored as 144.
    rec->fontTable[pict].pictWidth = 72;
    rec->fontTable[pict].pictHeight = 36;
    rec->fontTable[pict].vertAlign = 1;
    rec->curLine = 0;
    rec->curCol = 1;
    std::string width, height;
    UINT middle = 0;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          width = Text(d, IDC_PICT_WIDTH);
                          height = Text(d, IDC_PICT_HEIGHT);
                          middle = IsDlgButtonChecked(d, IDC_PICT_MIDDLE);
                          SetDlgItemTextA(d, IDC_PICT_WIDTH, "15.5");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},  // out of range
                 Step{[](HWND d) {
                          // The height is left as shown, so ".50" without its leading zero must
                          // also be read back as 36.
                          SetDlgItemTextA(d, IDC_PICT_WIDTH, "2");
                          CheckRadioButton(d, IDC_PICT_BOTTOM, IDC_PICT_TOP, IDC_PICT_TOP);
                      },
                      IDOK}});
    EXPECT_EQ(RunDialog(rec, "EditPictureParam", EditPictureParam, 0), 1);
    EXPECT_EQ(width, "1.00");
    EXPECT_EQ(height, ".50") << "an integer part 0 is not written";
    EXPECT_EQ(middle, UINT(BST_CHECKED));
    // The refused 15.5 brings a message and then the dialog again, which makes three boxes with
    // the message in the middle.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].caption, "Value Out of Range");
    EXPECT_EQ(rec->fontTable[pict].pictWidth, 144);
    EXPECT_EQ(rec->fontTable[pict].pictHeight, 36);
    // The alignment started as 1, shown as middle; the top button stores 2.
    EXPECT_EQ(rec->fontTable[pict].vertAlign, 2);
}

TEST_F(PictureDialog, TextAtTheCursorIsNoPicture) {
    SetLines({"ab\x15"});
    rec->curLine = 0;
    rec->curCol = 0;
    BoxRecorder boxes(IDOK);
    // Column 0 holds ordinary text, so the result is 0, where an accepted picture gives 1.
    EXPECT_EQ(RunDialog(rec, "EditPictureParam", EditPictureParam, 0), 0);
}

// The colour chooser stands in for the system's dialog.
COLORREF gOffered = 0;
// Has the signature of ChooseColorA so that gChooseColor can point to it. It notes the colour
// offered before overwriting it, and returns TRUE as the system's dialog does when the user
// presses OK.
BOOL WINAPI ChooseGreen(LPCHOOSECOLORA cc) {
    gOffered = cc->rgbResult;
    cc->rgbResult = RGB(0, 200, 0);
    return TRUE;
}

TEST_F(PictureDialog, CellColourComesFromTheChooserIntoTheCarrier) {
    ASSERT_NE(rec->cellTable, nullptr);
    // Entry 0 of the cell table serves as the carrier: the dialog reads its starting colour there
    // and writes the chosen one back.
    rec->cellTable[0].bkColor = RGB(192, 192, 192);
    rec->hilightType = 0;
    gChooseColor = ChooseGreen;
    BoxRecorder boxes;
    boxes.onDialog([](HWND d) {
        // SendMessageA returns after the click is handled, so the chooser has already run when the
        // range is picked.
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CELL_COLOR, BN_CLICKED), 0);
        CheckRadioButton(d, RANGE_COLUMNS, RANGE_ALL_CELLS, RANGE_COLUMNS);
        CheckDlgButton(d, RANGE_ALL_CELLS, BST_UNCHECKED);
        CheckDlgButton(d, RANGE_COLUMNS, BST_CHECKED);
    });
    INT_PTR code = RunDialog(rec, "CellColorParam", CellColorParam, 0);
    // The hook is global. It is put back right after the run so that later code gets the system's
    // chooser again.
    gChooseColor = ChooseColorA;
    // The return code is the id of the chosen range button; the colour travels separately, in the
    // carrier.
    EXPECT_EQ(code, RANGE_COLUMNS);
    EXPECT_EQ(gOffered, RGB(192, 192, 192)) << "the carrier's colour is preselected";
    EXPECT_EQ(rec->cellTable[0].bkColor, RGB(0, 200, 0));
}

// A face of the field's full length still names its font.
TEST_F(PictureDialog, FontFaceOfThirtyCharactersIsKept) {
    const std::string face(30, 'F');
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        // 35 characters are set, and the first 30 must come back.
        SetDlgItemTextA(d, IDC_FONT_FACE, (face + "extra").c_str());
        // The blanks around the number must not keep it from being read as 14.
        SetDlgItemTextA(d, IDC_FONT_SIZE, " 14 ");
    });
    EXPECT_EQ(RunDialog(rec, "FontParam", FontParam, 0), 1);
    EXPECT_EQ(std::string(rec->dlgFontFace), face);
    EXPECT_EQ(rec->dlgPointSize, 14);
}

}  // namespace
