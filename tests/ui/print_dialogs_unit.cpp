// The page, print range, abort and preview dialogs run through the dialog
// seam on a control's record, their result channels read back.

#include <string>

#include "foundation/dialog_runner.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "tests/foundation/control_unit.h"
#include "ui/dialog_ids.h"
#include "ui/print_dialogs.h"

namespace {

using Step = BoxRecorder::Step;

std::string Text(HWND dialog, int id) {
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// Sets a radio group from a list of ids, which need not be consecutive as they must for
// CheckRadioButton. CheckDlgButton sends no click notification, so what the dialog does on a click
// does not run.
void Radio(HWND dialog, std::initializer_list<int> group, int on) {
    for (int id : group) CheckDlgButton(dialog, id, id == on ? BST_CHECKED : BST_UNCHECKED);
}

// Gives each test a child control and its record. The modal dialogs are run on that record, while
// the abort box and the preview bar are created directly as modeless windows.
class PrintDialogs : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override {
        if (window) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

TEST_F(PrintDialogs, PageSetupShowsTheUnitAndRefusesMarginsThatLeaveNoPage) {
    rec->flags |= FLAG_METRIC_UNITS;
    // Margins are stored in inches. With metric units on, the 1 is shown as 2.54 under the label
    // "Margin (cm)".
    rec->sectionTable[0].leftMargin = 1;
    std::string left, group;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          left = Text(d, IDC_PAGE_LEFT);
                          group = Text(d, IDC_UNIT_LABEL);
                          SetDlgItemTextA(d, IDC_PAGE_LEFT, "9.5");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},  // above 9 (cm)
                 Step{[&](HWND d) {
                          // The unit is switched while the dialog is open. The OK handler goes by
                          // the flag as it stands then, so the 4 and 4 below count as inches and
                          // together leave too little page.
                          rec->flags &= ~FLAG_METRIC_UNITS;  // typed from here on in inches
                          SetDlgItemTextA(d, IDC_PAGE_LEFT, "4");
                          SetDlgItemTextA(d, IDC_PAGE_RIGHT, "4");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},  // message 87
                 Step{[&](HWND d) {
                          SetDlgItemTextA(d, IDC_PAGE_LEFT, "1.5");
                          SetDlgItemTextA(d, IDC_PAGE_RIGHT, "0.5");
                          SetDlgItemTextA(d, IDC_PAGE_HEADER, "0.25");
                      },
                      IDOK}});
    // Taken before the run to show that the two refusals change nothing: the whole dialog counts
    // as a single modification.
    const int modified = rec->modifyCount;
    EXPECT_EQ(RunDialog(rec, "PageParam", PageParam, 0), 1);
    EXPECT_EQ(left, "2.54");
    EXPECT_EQ(group, "Margin (cm)");
    // Each refusal adds its message and then the dialog again, so the order is dialog, message,
    // dialog, message, dialog, and entry 3 is the second message.
    ASSERT_EQ(boxes.boxes().size(), 5u);
    EXPECT_EQ(boxes.boxes()[3].text, "Margin(s) or Header/Footer distance Too Large!");
    EXPECT_FLOAT_EQ(rec->sectionTable[0].leftMargin, 1.5f);
    EXPECT_FLOAT_EQ(rec->sectionTable[0].rightMargin, 0.5f);
    EXPECT_FLOAT_EQ(rec->sectionTable[0].hdrDist, 0.25f);
    EXPECT_EQ(rec->modifyCount, modified + 1);
}

TEST_F(PrintDialogs, PrintRangeCodes) {
    // The page count is what the dialog offers as the end of the range.
    rec->pageCount = 7;
    std::string last;
    bool disabled = false;
    BoxRecorder boxes;
    boxes.queue(
        {Step{[&](HWND d) {
                  last = Text(d, IDC_RANGE_TO);
                  disabled = !IsWindowEnabled(GetDlgItem(d, IDC_RANGE_FROM));
                  // Nothing is selected in the new control, so choosing the block must be refused
                  // with a message.
                  Radio(d, {IDC_RANGE_BLOCK, IDC_RANGE_ALL, IDC_RANGE_CURRENT_PAGE, IDC_RANGE_PAGES}, IDC_RANGE_BLOCK);
              },
              IDOK},
         Step{[](HWND) {}, IDOK},  // no block: message 93
         Step{[&](HWND d) {
                  Radio(d, {IDC_RANGE_BLOCK, IDC_RANGE_ALL, IDC_RANGE_CURRENT_PAGE, IDC_RANGE_PAGES}, IDC_RANGE_PAGES);
                  // A range that runs from 5 back to 3 is refused. The next step swaps the two
                  // ends and leaves the copies and the collate box as set here.
                  SetDlgItemTextA(d, IDC_RANGE_FROM, "5");
                  SetDlgItemTextA(d, IDC_RANGE_TO, "3");
                  SetDlgItemTextA(d, IDC_RANGE_COPIES, "2");
                  CheckDlgButton(d, IDC_RANGE_COLLATE, BST_UNCHECKED);
              },
              IDOK, true},  // stays without a message
         Step{[&](HWND d) {
                  SetDlgItemTextA(d, IDC_RANGE_FROM, "3");
                  SetDlgItemTextA(d, IDC_RANGE_TO, "5");
              },
              IDOK}});
    // The return code is the id of the chosen button. The numbers come back in the record: first
    // page 3, last page 5, 2 copies, and 0 for not collated.
    EXPECT_EQ(RunDialog(rec, "RangeParam", RangeParam, 0), IDC_RANGE_PAGES);
    EXPECT_EQ(last, "7");
    EXPECT_TRUE(disabled);
    // The silent refusal of 5 to 3 adds no box: there is the dialog, the message about the block
    // and the dialog again.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].caption, "Invalid Selection");
    EXPECT_EQ(boxes.boxes()[1].text, "No Highlighted Block Found!");
    EXPECT_EQ(rec->dlgValue1, 3);
    EXPECT_EQ(rec->dlgValue2, 5);
    EXPECT_EQ(rec->dlgValue3, 2);
    EXPECT_EQ(rec->dlgValue4, 0);

    BoxRecorder current;
    current.onDialog([](HWND d) {
        Radio(d, {IDC_RANGE_BLOCK, IDC_RANGE_ALL, IDC_RANGE_CURRENT_PAGE, IDC_RANGE_PAGES}, IDC_RANGE_CURRENT_PAGE);
    });
    EXPECT_EQ(RunDialog(rec, "RangeParam", RangeParam, 0), IDC_RANGE_CURRENT_PAGE);
    EXPECT_EQ(rec->dlgValue4, 1) << "collated by default";
    BoxRecorder cancel(IDCANCEL);
    // Cancel gives 0 here, not the -1 of the zoom dialog. No button id may therefore be 0.
    EXPECT_EQ(RunDialog(rec, "RangeParam", RangeParam, 0), 0);
}

TEST_F(PrintDialogs, AbortBoxSetsTheFlagAndIsTheActiveBoxWhileActive) {
    // Set to answer with Cancel, so if the recorder did take the abort box, the box would be
    // cancelled at once and listed in boxes().
    BoxRecorder shown(IDCANCEL);
    HWND box = CreateDialogParamA(gModuleInstance, "PrintAbortParam", window, PrintAbortParam, LPARAM(rec));
    ASSERT_NE(box, nullptr);
    // The box recorder leaves a running job's abort box alone: its text is read here.
    EXPECT_TRUE(shown.boxes().empty());
    char text[64] = {};
    // Finds the first static control by its window class, so the text is read without a control
    // id.
    GetWindowTextA(FindWindowExA(box, nullptr, "Static", nullptr), text, sizeof text);
    EXPECT_STREQ(text, "Printing in Progress...");
    // The activation messages are sent directly, which makes the check independent of whether the
    // test's window really gets the focus.
    SendMessageA(box, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(gAbortDialog, box);
    SendMessageA(box, WM_ACTIVATE, WA_INACTIVE, 0);
    // The pointer must be cleared when the box is deactivated, or it would go on naming a box that
    // is no longer active.
    EXPECT_EQ(gAbortDialog, nullptr);
    // Cleared first, so the 1 below can come from nothing but the Cancel command.
    rec->printAborted = 0;
    SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(rec->printAborted, 1);
    DestroyWindow(box);
}

TEST_F(PrintDialogs, PreviewBarZoomAndPages) {
    rec->previewZoom = 0;
    rec->previewPages = 1;
    HWND bar = CreateDialogParamA(gModuleInstance, "PrintPreview", window, PrintPreviewProc, LPARAM(rec));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_GETCOUNT, 0, 0), 8);
    char first[16] = {};
    SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_GETLBTEXT, 0, LPARAM(first));
    EXPECT_STREQ(first, "Fitted");
    // The item data of a row holds the percentage as a number, so a choice from the list needs no
    // parsing.
    EXPECT_EQ(SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_GETITEMDATA, 1, 0), 200);
    EXPECT_EQ(Text(bar, IDC_PREVIEW_ZOOM), "Fitted");
    // The button names what a click will do, not the present state: with one page shown it offers
    // two.
    EXPECT_EQ(Text(bar, IDC_PREVIEW_PAGES), "Two Pages");

    // The cases run in order on one bar, and the order matters: the empty text keeps the 150 of
    // the case before it. 500 is brought down to 200, "fitted" is accepted in small letters, and
    // text that is no number gives 0, the fitted zoom.
    struct Case {
        const char* typed;
        int zoom;
    } cases[] = {{"75%", 75}, {"fitted", 0}, {"150", 150}, {"", 150}, {"500", 200}, {"nonsense", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetDlgItemTextA(bar, IDC_PREVIEW_ZOOM, c.typed);
        SendMessageA(bar, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW_ZOOM, 2), 0);
        EXPECT_EQ(rec->previewZoom, c.zoom);
    }
    SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_SETCURSEL, 4, 0);  // "75%"
    // CB_SETCURSEL does not notify the parent, so the test sends the notification that a user's
    // choice would cause.
    SendMessageA(bar, WM_COMMAND, MAKEWPARAM(IDC_PREVIEW_ZOOM, CBN_SELCHANGE), 0);
    EXPECT_EQ(rec->previewZoom, 75);

    SendMessageA(bar, WM_COMMAND, IDC_PREVIEW_PAGES, 0);
    EXPECT_EQ(rec->previewPages, 2);
    EXPECT_EQ(Text(bar, IDC_PREVIEW_PAGES), "One Page");

    // "Print" leaves the preview and prints, in that order.
    MSG stale;
    // Takes out any WM_COMMAND still waiting from the steps above, so the two read below are those
    // of the Print button.
    while (PeekMessageA(&stale, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    }
    rec->previewAfterPrint = 0;
    SendMessageA(bar, WM_COMMAND, IDC_PREVIEW_PRINT, 0);
    EXPECT_EQ(rec->previewAfterPrint, 1);
    MSG m1 = {}, m2 = {};
    // The bar posts its commands to the control instead of sending them, so they wait in the queue
    // and come out in the order they were posted.
    ASSERT_TRUE(PeekMessageA(&m1, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m2, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m1.wParam, WPARAM(CMD_PRINT_PREVIEW));
    EXPECT_EQ(m2.wParam, WPARAM(CMD_PRINT));
    DestroyWindow(bar);
}

}  // namespace
