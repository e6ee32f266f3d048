// The object, zoom, footnote, bookmark and frame dialogs run through the
// dialog seam on a control's record, their result channels read back.

#include <cstring>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "foundation/dialog_runner.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "tests/foundation/control_unit.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"

namespace {

using Step = BoxRecorder::Step;

// The buffer starts zeroed, so a control that is empty or can't be read gives "". Text beyond 399
// characters is cut by GetDlgItemTextA.
std::string Text(HWND dialog, int id) {
    char text[400] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// Returns the list box's entries in row order. LB_GETTEXT takes no buffer size, so the buffer must
// be larger than the longest entry a dialog lists. If the control isn't there, the count is not
// positive and the result is empty.
std::vector<std::string> ListEntries(HWND dialog, int id) {
    std::vector<std::string> out;
    LRESULT n = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[400] = {};
        SendDlgItemMessageA(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(text));
        out.push_back(text);
    }
    return out;
}
// A missing control also reads as disabled, because IsWindowEnabled is then asked about a null
// handle.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Gives each test a child control and direct access to its record. The dialogs take their input
// from that record and from the scratch globals, and leave their results there.
class ObjectDialogs : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override {
        // The record gets its own frame table back before CloseVyr runs, so the close does not
        // meet the array inside this test object. savedFrames stays null in tests that never call
        // UseFrame, and the record is then left alone.
        if (savedFrames) {
            rec->paraFrameTable = savedFrames;
            rec->paraFrameCount = savedFrameCount;
        }
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the window may be
        // null here.
        if (window) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    // The dialogs read frame 1 of a table of the test's own.
    void UseFrame(const ParaFrame& frame) {
        // Saves the control's table for TearDown. Call this once per test: a second call would
        // save the test's own array as if it were the control's.
        savedFrames = rec->paraFrameTable;
        savedFrameCount = rec->paraFrameCount;
        frames[1] = frame;
        frames[1].inUse = 1;
        rec->paraFrameTable = frames;
        rec->paraFrameCount = 2;
        // Carries the frame's index into the dialog. The dialog may use the same field for a
        // result, as the line width in LineAndFillAttributesKeepTheHostsTextHandle shows, so set
        // it again before another run.
        rec->dlgValue1 = 1;
    }
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
    // The record points into this array after UseFrame, so it must be a member that outlives the
    // test body. Entry 0 stays zeroed.
    ParaFrame frames[2] = {};
    ParaFrame* savedFrames = nullptr;
    int savedFrameCount = 0;
};

TEST_F(ObjectDialogs, ZoomAcceptsTwentyFiveToTwoHundred) {
    rec->zoomPercent = 100;
    std::string shown;
    BoxRecorder boxes;
    // The steps run in order on one dialog: 24 and 201 are refused, 200 is accepted. The true in a
    // step marks an OK that leaves the dialog open without a message box, so the next step fills
    // the same dialog.
    boxes.queue({Step{[&](HWND d) {
                          shown = Text(d, IDC_ZOOM_PERCENT);
                          SetDlgItemTextA(d, IDC_ZOOM_PERCENT, "24");
                      },
                      IDOK, true},
                 Step{[](HWND d) { SetDlgItemTextA(d, IDC_ZOOM_PERCENT, "201"); }, IDOK, true},
                 Step{[](HWND d) { SetDlgItemTextA(d, IDC_ZOOM_PERCENT, "200"); }, IDOK}});
    // The accepted percentage is itself the dialog's return code; cancel gives -1.
    EXPECT_EQ(RunDialog(rec, "ZoomParam", ZoomParam, 0), 200);
    EXPECT_EQ(shown, "100");
    // Had 24 or 201 been accepted, the dialog would have ended early and left steps in the queue.
    EXPECT_EQ(boxes.stepsLeft(), 0u);
    BoxRecorder low;
    low.onDialog([](HWND d) { SetDlgItemTextA(d, IDC_ZOOM_PERCENT, "25"); });
    EXPECT_EQ(RunDialog(rec, "ZoomParam", ZoomParam, 0), 25);
    BoxRecorder cancel(IDCANCEL);
    EXPECT_EQ(RunDialog(rec, "ZoomParam", ZoomParam, 0), -1);
}

TEST_F(ObjectDialogs, FootnoteMarkerAndText) {
    BoxRecorder boxes;
    // The blank in "a b" makes OK raise a message instead of ending the dialog. The third step
    // retypes the marker alone, so the note's text must survive the refusal.
    boxes.queue({Step{[](HWND d) {
                          SetDlgItemTextA(d, IDC_FOOTNOTE_MARK, "a b");
                          SetDlgItemTextA(d, IDC_FOOTNOTE_TEXT, "see page 2");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},  // message 2
                 Step{[](HWND d) { SetDlgItemTextA(d, IDC_FOOTNOTE_MARK, "*"); }, IDOK}});
    EXPECT_EQ(RunDialog(rec, "FootnoteParam", FootnoteParam, 0), 1);
    // The dialog is recorded again after the message: entry 0 is the dialog, entry 1 the message,
    // entry 2 the dialog once more.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].text, "A space or an invalid character in the footnote marker!");
    EXPECT_STREQ(gScratchText, "*");
    EXPECT_STREQ(gScratchText2, "see page 2");
    // The test never touches the superscript box, so this is the style the dialog offers by
    // default.
    EXPECT_EQ(rec->dlgValue1, int(CSTYLE_SUPERSCRIPT));
}

// What the edits accept is what is read: the last typed character is kept.
TEST_F(ObjectDialogs, FootnoteFieldsKeepEveryAcceptedCharacter) {
    const std::string mark(20, 'm'), text(400, 't');
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        SetDlgItemTextA(d, IDC_FOOTNOTE_MARK, mark.c_str());
        SetDlgItemTextA(d, IDC_FOOTNOTE_TEXT, text.c_str());
        // Typed text is cut at the limits; set text is not, so cut as typing would.
        SendDlgItemMessageA(d, IDC_FOOTNOTE_MARK, EM_SETSEL, 0, -1);
        SendDlgItemMessageA(d, IDC_FOOTNOTE_MARK, EM_REPLACESEL, FALSE, LPARAM(mark.c_str()));
        CheckDlgButton(d, IDC_FOOTNOTE_SUPERSCRIPT, BST_UNCHECKED);
    });
    EXPECT_EQ(RunDialog(rec, "FootnoteParam", FootnoteParam, 0), 1);
    // Of the 20 characters inserted by EM_REPLACESEL the edit's limit lets 9 in, and all 9 must
    // reach the scratch text.
    EXPECT_EQ(std::string(gScratchText), std::string(9, 'm'));
    // SetDlgItemTextA ignores the edit's limit, so all 400 characters reach the control and the
    // cut to 288 comes when the dialog's text is taken over.
    EXPECT_EQ(std::string(gScratchText2), std::string(288, 't'));
    EXPECT_EQ(rec->dlgValue1, 0);
}

TEST_F(ObjectDialogs, PasteSpecialListsTheClipboardsKinds) {
    // One byte per clipboard kind, in a fixed order; a nonzero byte lists that kind. Here bytes 1
    // and 2 give the two text entries, and below bytes 0 and 5 give the object and the bitmap.
    unsigned char flags[6] = {0, 1, 1, 0, 0, 0};
    std::vector<std::string> listed;
    bool linkEnabled = true;
    // This dialog is ended by its Paste button, so the recorder presses that instead of OK.
    BoxRecorder boxes(IDC_PASTE);
    boxes.onDialog([&](HWND d) {
        listed = ListEntries(d, IDC_PASTE_FORMATS);
        linkEnabled = Enabled(d, IDC_PASTE_LINK);
        SendDlgItemMessageA(d, IDC_PASTE_FORMATS, LB_SETCURSEL, 1, 0);
    });
    // The dialog takes the object's source name from gScratchText, a global that other dialogs
    // write too, so leftovers are cleared first.
    gScratchText[0] = gScratchText2[0] = '\0';
    // The result is the selected row, 1, and not the index of the kind's byte, which is 2.
    EXPECT_EQ(RunDialog(rec, "PasteSpecialParam", PasteSpecialParam, int(intptr_t(flags))), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"Formatted Text (RTF)", "Unformatted Text"}));
    EXPECT_FALSE(linkEnabled);

    // The object entry is the source's name and " Object"; a long name is cut to leave room.
    unsigned char object[6] = {1, 0, 0, 0, 0, 1};
    // Fills the scratch text to its full length; the terminator goes into the element after the
    // last character.
    memset(gScratchText, 'n', SCRATCH_TEXT_LEN);
    gScratchText[SCRATCH_TEXT_LEN] = '\0';
    BoxRecorder cancel(IDCANCEL);
    cancel.onDialog([&](HWND d) { listed = ListEntries(d, IDC_PASTE_FORMATS); });
    EXPECT_EQ(RunDialog(rec, "PasteSpecialParam", PasteSpecialParam, int(intptr_t(object))), -1);
    ASSERT_EQ(listed.size(), 2u);
    // The entry is no longer than the name alone was: the seven characters of " Object" take the
    // place of the last seven of the name.
    EXPECT_EQ(listed[0].size(), size_t(SCRATCH_TEXT_LEN));
    EXPECT_EQ(listed[0].substr(listed[0].size() - 7), " Object");
    EXPECT_EQ(listed[1], "Device Independent Bitmap");
}

// A class of the private test prefix that names an embedding server.
class FakeObjectClass {
public:
    // RegSetValueA creates the missing keys on the path, so the two calls build the class with its
    // readable name and the server key below it. The 14 is the length of the path without its
    // terminator.
    FakeObjectClass(std::string key, const std::string& name) : key_(std::move(key)) {
        RegSetValueA(HKEY_CLASSES_ROOT, key_.c_str(), REG_SZ, name.c_str(), DWORD(name.size()));
        RegSetValueA(HKEY_CLASSES_ROOT, (key_ + "\\protocol\\StdFileEditing\\server").c_str(), REG_SZ,
                     "C:\\vyrtest.exe", 14);
    }
    // Deletes from the deepest key upwards, because RegDeleteKeyA refuses a key that still has
    // subkeys. The empty last entry stands for the class key itself.
    ~FakeObjectClass() {
        for (const char* sub : {"\\protocol\\StdFileEditing\\server", "\\protocol\\StdFileEditing", "\\protocol", ""})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (key_ + sub).c_str());
    }

private:
    std::string key_;
};

TEST_F(ObjectDialogs, InsertObjectListsServersByTheirNames) {
    FakeObjectClass fake("VyrTest.Object", "Vyr Test Object");
    // "Vyr Test " has 9 characters, so the name has 209 and its first 98 are those 9 and 89 times
    // 'L'.
    const std::string longName = "Vyr Test " + std::string(200, 'L');
    FakeObjectClass longer("VyrTest.Longer", longName);
    bool cut = false;
    int expectedIndex = -1;
    char key[256];
    // Works out the expected result by walking the same registry root. It must run after both fake
    // classes are registered, since each new key can shift the indexes of the others.
    for (DWORD i = 0; RegEnumKeyA(HKEY_CLASSES_ROOT, i, key, sizeof key) == ERROR_SUCCESS; ++i)
        if (strcmp(key, "VyrTest.Object") == 0) expectedIndex = int(i);
    ASSERT_GE(expectedIndex, 0);
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        // The row is looked up by the readable name, and the dialog must turn it back into the
        // registry index, which need not equal the row.
        LRESULT at =
            SendDlgItemMessageA(d, IDC_OBJECT_TYPES, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Vyr Test Object"));
        // A failed ASSERT in here leaves the lambda, not the test; the dialog is still answered
        // afterwards.
        ASSERT_NE(at, LB_ERR);
        SendDlgItemMessageA(d, IDC_OBJECT_TYPES, LB_SETCURSEL, WPARAM(at), 0);
        // An exact search for the 98-character prefix matches an entry of just that length, so a
        // hit proves the cut.
        cut = SendDlgItemMessageA(d, IDC_OBJECT_TYPES, LB_FINDSTRINGEXACT, WPARAM(-1),
                                  LPARAM(longName.substr(0, 98).c_str())) != LB_ERR;
    });
    EXPECT_EQ(RunDialog(rec, "InsertObjectParam", InsertObjectParam, 0), expectedIndex);
    EXPECT_TRUE(cut) << "a long readable name is listed cut to 98 characters";
}

TEST_F(ObjectDialogs, DrawingObjectKinds) {
    struct Case {
        int button;
        int kind;
    } cases[] = {{IDC_DRAW_TEXT_BOX, 1}, {IDC_DRAW_RECTANGLE, 2}, {IDC_DRAW_LINE, 3}};
    for (const Case& c : cases) {
        BoxRecorder boxes;
        // CheckRadioButton clears every button whose id lies between the two given, so a default
        // choice can't stay checked beside the new one.
        boxes.onDialog([&](HWND d) { CheckRadioButton(d, IDC_DRAW_TEXT_BOX, IDC_DRAW_LINE, c.button); });
        EXPECT_EQ(RunDialog(rec, "DrawObjectParam", DrawObjectParam, 0), c.kind);
    }
}

TEST_F(ObjectDialogs, FramePositionBase) {
    ParaFrame frame = {};
    frame.flags = PFRAME_BASE_MARGIN;
    UseFrame(frame);
    UINT shown = 0;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        shown = IsDlgButtonChecked(d, IDC_POS_MARGIN);
        CheckRadioButton(d, IDC_POS_PAGE, IDC_POS_PARAGRAPH, IDC_POS_PARAGRAPH);
    });
    EXPECT_EQ(RunDialog(rec, "ObjectPosParam", ObjectPosParam, 0), 1);
    EXPECT_EQ(shown, UINT(BST_CHECKED));
    // The new base comes back in dlgValue2, where 2 is the paragraph.
    EXPECT_EQ(rec->dlgValue2, 2);
}

TEST_F(ObjectDialogs, LineAndFillAttributesKeepTheHostsTextHandle) {
    ParaFrame frame = {};
    frame.flags = PFRAME_BORDER_DOTTED;
    frame.lineWidth = 30;
    frame.zOrder = -2;
    frame.filled = 0;
    frame.lineColor = RGB(1, 2, 3);
    frame.fillColor = RGB(4, 5, 6);
    UseFrame(frame);
    // Remembered before the run, so that a dialog which replaced or cleared the handle would show
    // up in the last check.
    HGLOBAL handle = rec->textSelHandle;
    bool fillDisabled = false, dotted = false;
    std::string z;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        fillDisabled = !Enabled(d, IDC_OBJ_FILL_COLOR);
        dotted = IsDlgButtonChecked(d, IDC_OBJ_DOTTED) == BST_CHECKED;
        z = Text(d, IDC_OBJ_Z_ORDER);
        SetDlgItemTextA(d, IDC_OBJ_LINE_WIDTH, "45");
        // The frame came in with filled 0 and so shows as transparent; unchecking the box must
        // bring dlgValue3 back as 1.
        CheckDlgButton(d, IDC_OBJ_TRANSPARENT, BST_UNCHECKED);
    });
    EXPECT_EQ(RunDialog(rec, "ObjectAttribParam", ObjectAttribParam, 0), 1);
    EXPECT_TRUE(fillDisabled) << "a transparent frame has no fill colour to choose";
    EXPECT_TRUE(dotted);
    EXPECT_EQ(z, "-2");
    EXPECT_EQ(rec->dlgValue1, 45);
    EXPECT_EQ(rec->dlgValue2, 2);
    EXPECT_EQ(rec->dlgValue3, 1);
    EXPECT_EQ(rec->dlgValue4, -2);
    // Neither colour is touched in the dialog, so both must return just as the frame held them.
    EXPECT_EQ(rec->dlgColor1, RGB(1, 2, 3));
    EXPECT_EQ(rec->dlgColor2, RGB(4, 5, 6));
    EXPECT_EQ(rec->textSelHandle, handle) << "the text last handed to the host stays its";
}

TEST_F(ObjectDialogs, BookmarkButtonsFollowTheName) {
    ASSERT_EQ(InsertVyrText(window, "one two\r\n", 1), 1);
    ASSERT_EQ(VyrInsertBookmark(window, 0, 0, "start"), 1);
    // Both start as the opposite of what is expected, so a handler that never ran would fail the
    // checks.
    bool gotoEnabled = false, insertEnabled = true;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          gotoEnabled = Enabled(d, IDC_BOOKMARK_GOTO);
                          SetDlgItemTextA(d, IDC_BOOKMARK_NAME, "has blank");
                          // The notification is sent by hand and handled before SendMessageA
                          // returns, so the button's state can be read on the next line.
                          SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_BOOKMARK_NAME, CBN_EDITCHANGE), 0);
                          insertEnabled = Enabled(d, IDC_BOOKMARK_INSERT);
                          SetDlgItemTextA(d, IDC_BOOKMARK_NAME, " later ");
                      },
                      IDC_BOOKMARK_INSERT}});
    EXPECT_EQ(RunDialog(rec, "BookmarkParam", BookmarkParam, 0), 1);
    EXPECT_TRUE(gotoEnabled);
    EXPECT_FALSE(insertEnabled);
    // Blanks at the ends are trimmed, while the blank inside "has blank" disabled the Insert
    // button.
    EXPECT_STREQ(gScratchText, "later");
    // The return code says that the dialog was accepted; dlgValue1 holds the id of the button that
    // ended it.
    EXPECT_EQ(rec->dlgValue1, IDC_BOOKMARK_INSERT);
}

}  // namespace
