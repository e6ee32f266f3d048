// The formatting, section, zoom-free object dialogs opened for real by their
// openers, filled and answered, and the document read back.

#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"
#include "ui/dialog_ids.h"

namespace {

using Step = BoxRecorder::Step;

// Like the other helpers here, this takes a control id and acts on a dialog that is already open,
// so it is meant for calls from inside a recorder callback.
void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
std::string Text(HWND dialog, int id) {
    char text[320] = {};
    // Copies at most 319 characters plus the terminator. The zeroed buffer makes an empty control,
    // or an id the dialog lacks, come back as an empty string.
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}
// Sends the click notice straight to the dialog procedure and bypasses the button itself. The
// button's own automatic toggling therefore does not run, and a state change seen after Click was
// made by the dialog's handler.
void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}
// Sets the mark without sending BN_CLICKED, so the dialog does not react to it. Follow it with
// Click where other controls have to be enabled or disabled in response.
void Check(HWND dialog, int id) { CheckDlgButton(dialog, id, BST_CHECKED); }
// A control missing from the dialog also reads as disabled, because GetDlgItem then gives null. A
// test that expects "disabled" cannot tell the two apart.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Gives each test a fresh visible control in window. The tests open a dialog on it through an
// export or a WM_COMMAND, let a BoxRecorder fill and answer that dialog, then read the result back
// through the exports.
class FormatDialogs : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild(WS_VISIBLE);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, so window may still be null here.
        if (window) VYR(CloseVyr)(window, 1);
        // The flags are set without naming a window, so closing the control does not reset them.
        // Clearing them here keeps the metric test from changing the units that later tests
        // expect.
        VYR(VyrSetFlags)(nullptr, 0, FLAG_METRIC_UNITS | FLAG_DECIMAL_COMMA);
        ControlTest::TearDown();
    }
    // Font id to hand to VyrGetFontSpace or GetFontInfo when a character format was chosen with no
    // text selected.
    int Typed() { return VYR(VyrGetEffectiveFont)(window); }
    // Reads the three spacings of paragraph 0 and drops the other values. The results are in
    // twips, 20 to the point, and a negative between means exact line spacing.
    void Between(int* before, int* after, int* between) {
        int l, r, f, t, s, a, sh;
        DWORD pf, flags;
        VYR(VyrGetParaInfo)(window, 0, &l, &r, &f, &t, &s, &a, &sh, &pf, before, after, between, &flags);
    }
    HWND window = nullptr;
};

TEST_F(FormatDialogs, CharacterSpacing) {
    // Normal spacing shows 20, disabled; 5001 is refused with a beep; 40 compressed gives -40.
    bool shownDisabled = false;
    std::string shown;
    BoxRecorder boxes;
    // Both steps are played on one opening of the dialog: the first OK is refused, the dialog
    // stays up, and the second step corrects it. The true after IDOK marks the step whose answer
    // is refused with a beep.
    boxes.queue({Step{[&](HWND d) {
                          shown = Text(d, IDC_SPACE_AMOUNT);
                          shownDisabled = !Enabled(d, IDC_SPACE_AMOUNT) && !Enabled(d, IDC_SPACE_AMOUNT_LABEL);
                          // CheckRadioButton sends no click notice, so the Click below is what
                          // tells the dialog that the choice moved away from normal.
                          CheckRadioButton(d, IDC_SPACE_EXPAND, IDC_SPACE_NORMAL, IDC_SPACE_EXPAND);
                          Click(d, IDC_SPACE_EXPAND);
                          SetText(d, IDC_SPACE_AMOUNT, "5001");
                      },
                      IDOK, true},
                 Step{[&](HWND d) {
                          // No Click follows this time. The -40 read back below shows that the
                          // sign is taken from the button that is checked when OK is pressed.
                          CheckRadioButton(d, IDC_SPACE_EXPAND, IDC_SPACE_NORMAL, IDC_SPACE_COMPRESS);
                          SetText(d, IDC_SPACE_AMOUNT, "40");
                      },
                      IDOK}});
    EXPECT_EQ(VYR(VyrSetCharSpace)(window, 1, 0, 0), 1);
    EXPECT_EQ(shown, "20");
    EXPECT_TRUE(shownDisabled);
    EXPECT_EQ(VYR(VyrGetFontSpace)(window, Typed()), -40);
    // Zero steps left proves that 5001 was really refused; had it been accepted, the second step
    // would never have been played.
    EXPECT_EQ(boxes.stepsLeft(), 0u);

    // The dialog opens on the current spacing.
    BoxRecorder again(IDCANCEL);
    // The stored -40 has to be split again into the amount 40 and the compressed button.
    // Cancelling makes the export return 0.
    again.onDialog([&](HWND d) {
        shown = Text(d, IDC_SPACE_AMOUNT);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_SPACE_COMPRESS), UINT(BST_CHECKED));
    });
    EXPECT_EQ(VYR(VyrSetCharSpace)(window, 1, 0, 0), 0);
    EXPECT_EQ(shown, "40");
}

TEST_F(FormatDialogs, ParagraphSpacingExactly) {
    // The minus sign selects exact spacing: -360 is exactly 360 twips, which the dialog shows as
    // 360 / 20 = 18 points.
    ASSERT_EQ(VYR(VyrSetParaSpacing)(window, 0, 0, -360, 0), 1);
    std::string between;
    bool exactly = false;
    BoxRecorder boxes;
    // "x" is not a number, so OK brings up a message box and not a beep, and that box uses up a
    // step of its own. The last step retypes only the second amount, so the 6 entered here must
    // survive the refusal.
    boxes.queue({Step{[&](HWND d) {
                          between = Text(d, IDC_SPACE_BETWEEN);
                          exactly = IsDlgButtonChecked(d, IDC_SPACE_EXACTLY) == BST_CHECKED;
                          SetText(d, IDC_SPACE_BEFORE, "6");
                          SetText(d, IDC_SPACE_AFTER, "x");
                      },
                      IDOK},
                 // The refusal box (80) is answered; the dialog gets the next step.
                 Step{[&](HWND) {}, IDOK}, Step{[&](HWND d) { SetText(d, IDC_SPACE_AFTER, "3"); }, IDOK}});
    // SendMessage returns after the modal dialog has closed, so the document can be read right
    // away.
    SendMessageA(window, WM_COMMAND, CMD_PARA_SPACING, 0);
    EXPECT_EQ(between, "18");
    EXPECT_TRUE(exactly);
    int before = -1, after = -1, b = -1;
    Between(&before, &after, &b);
    // Points times 20: 6 gives 120 and 3 gives 60, while the untouched 18 goes back to -360 with
    // its sign kept.
    EXPECT_EQ(before, 120);
    EXPECT_EQ(after, 60);
    EXPECT_EQ(b, -360);
}

TEST_F(FormatDialogs, TabStopsInMetricUnitsWithADecimalComma) {
    // Must come before CreateChild so that the new control is created with metric units and the
    // decimal comma in force.
    VYR(VyrSetFlags)(nullptr, 1, FLAG_METRIC_UNITS | FLAG_DECIMAL_COMMA);
    HWND metric = CreateChild(WS_VISIBLE);
    ASSERT_NE(metric, nullptr);
    // 1440 twips are one inch, or 2.54 cm, and the stop below at 2880 is 5.08 cm. These are the
    // two list entries expected, written with a comma.
    ASSERT_EQ(VYR(VyrSetTab)(metric, TAB_RIGHT, 1440, 0, 0), 1);
    ASSERT_EQ(VYR(VyrSetTab)(metric, TAB_CENTER, 2 * 1440, 1, 0), 1);
    std::vector<std::string> listed;
    std::string label;
    UINT secondType = 0, secondLeader = 0;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          label = Text(d, IDC_UNIT_LABEL);
                          for (int i = 0; i < 2; ++i) {
                              char t[40] = {};
                              SendDlgItemMessageA(d, IDC_TAB_POSITIONS, CB_GETLBTEXT, i, LPARAM(t));
                              listed.push_back(t);
                          }
                          // CB_SETCURSEL sends no CBN_SELCHANGE, so the notice is sent by hand.
                          // Without it the dialog would not load the second stop's type and leader
                          // into the buttons.
                          SendDlgItemMessageA(d, IDC_TAB_POSITIONS, CB_SETCURSEL, 1, 0);
                          SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_TAB_POSITIONS, CBN_SELCHANGE),
                                       LPARAM(GetDlgItem(d, IDC_TAB_POSITIONS)));
                          secondType = IsDlgButtonChecked(d, IDC_TAB_CENTER);
                          secondLeader = IsDlgButtonChecked(d, IDC_LEADER_DOTS);
                          // Zero is no valid position. The refusal leaves the dialog open for the
                          // next step.
                          SetText(d, IDC_TAB_POSITIONS, "0");
                      },
                      IDOK, true},
                 Step{[&](HWND d) {
                          SetText(d, IDC_TAB_POSITIONS, "5");
                          CheckRadioButton(d, IDC_TAB_LEFT, IDC_TAB_DECIMAL, IDC_TAB_DECIMAL);
                          CheckRadioButton(d, IDC_LEADER_DOTS, IDC_LEADER_NONE, IDC_LEADER_UNDERLINE);
                      },
                      IDOK}});
    // A position of -1 asks for the stop through the dialog instead of setting one directly.
    EXPECT_EQ(VYR(VyrSetTab)(metric, 0, -1, 0, 0), 1);
    EXPECT_EQ(label, "Tab Positions (cm)");
    EXPECT_EQ(listed, (std::vector<std::string>{"2,54", "5,08"}));
    EXPECT_EQ(secondType, UINT(BST_CHECKED));
    EXPECT_EQ(secondLeader, UINT(BST_CHECKED));
    int pos = -1, type = -1, leader = -1;
    // The return value is the number of stops, and the index counts from 0 in order of position.
    // With stops at 1440, 2834 and 2880, index 1 is the new one.
    ASSERT_EQ(VYR(VyrGetTabStop)(metric, 0, 1, &pos, &type, &leader), 3) << "between 2.54 and 5.08 cm";
    // 5 / 2.54 * 1440 is 2834.6, and the fraction is cut off, not rounded.
    EXPECT_EQ(pos, 2834) << "5 cm";
    EXPECT_EQ(type, TAB_DECIMAL);
    EXPECT_EQ(leader, 4);
    // TearDown closes only window, so this second control has to be closed here.
    VYR(CloseVyr)(metric, 1);
}

TEST_F(FormatDialogs, ClearTabListsTheStopsInOrder) {
    // The farther stop is set first, so the list cannot match by order of insertion. Sorting as
    // text would fail too, since "12.00" comes before "2.00".
    ASSERT_EQ(VYR(VyrSetTab)(window, TAB_LEFT, 12 * 1440, 0, 0), 1);
    ASSERT_EQ(VYR(VyrSetTab)(window, TAB_LEFT, 2 * 1440, 0, 0), 1);
    std::vector<std::string> listed;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        for (int i = 0; i < 2; ++i) {
            char t[40] = {};
            SendDlgItemMessageA(d, IDC_TAB_POSITIONS, LB_GETTEXT, i, LPARAM(t));
            listed.push_back(t);
        }
        // Index 1 is the 12-inch stop only if the list is in order of position; the check on the
        // remaining stop depends on that.
        SendDlgItemMessageA(d, IDC_TAB_POSITIONS, LB_SETCURSEL, 1, 0);
    });
    SendMessageA(window, WM_COMMAND, CMD_CLEAR_TAB, 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"2.00", "12.00"}));
    int pos = -1, type = -1, leader = -1;
    ASSERT_EQ(VYR(VyrGetTabStop)(window, 0, 0, &pos, &type, &leader), 1) << "the 12-inch stop is gone";
    EXPECT_EQ(pos, 2 * 1440);
}

TEST_F(FormatDialogs, NewStyleNamedLikeAParagraphStyleIsRefused) {
    BoxRecorder boxes;
    // Five steps alternate between the dialog and the message boxes it raises. "NORMAL" collides
    // with the existing "Normal", so names are compared without case, and a name of one blank
    // counts as no name.
    boxes.queue({Step{[&](HWND d) {
                          Check(d, IDC_STYLE_NEW);
                          Click(d, IDC_STYLE_NEW);
                          SetText(d, IDC_STYLE_NAME, "NORMAL");
                      },
                      IDOK},
                 Step{[](HWND) {}, IDOK},                                                                // message 118
                 Step{[&](HWND d) { SetText(d, IDC_STYLE_NAME, " "); }, IDOK}, Step{[](HWND) {}, IDOK},  // message 37
                 Step{[&](HWND d) { SetText(d, IDC_STYLE_NAME, "Quote"); }, IDOK}});
    EXPECT_GE(VYR(VyrEditStyle)(window, 1, nullptr, 0, 0, 0), 0);
    // Each step leaves one record, even when the same dialog comes back, so the dialog is at 0, 2
    // and 4 and the message boxes are at 1 and 3.
    ASSERT_EQ(boxes.boxes().size(), 5u);
    EXPECT_EQ(boxes.boxes()[1].text, "This name is already in use by a Paragraph style. Select New Name");
    EXPECT_EQ(boxes.boxes()[3].text, "Specify a name for the new style");
    // The second argument switches the mode: 1 opens the dialog and starts editing the style, 0
    // ends that edit. The new style is looked up only after this.
    EXPECT_GE(VYR(VyrEditStyle)(window, 0, nullptr, 0, 0, 0), 0) << "the edit of the new style ends";
    // The new paragraph style is now offered by the style selector, and choosing it applies it.
    int offered = -1;
    BoxRecorder select;
    select.onDialog([&](HWND d) {
        // Starting at -1 searches the whole list. If the name is missing, the result is LB_ERR,
        // the item data read with it is also -1, and the ASSERT_GE below stops the test.
        LRESULT at = SendDlgItemMessageA(d, IDC_STYLE_LIST, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Quote"));
        SendDlgItemMessageA(d, IDC_STYLE_LIST, LB_SETCURSEL, WPARAM(at), 0);
        offered = int(SendDlgItemMessageA(d, IDC_STYLE_LIST, LB_GETITEMDATA, WPARAM(at), 0));
    });
    EXPECT_EQ(VYR(VyrSelectParaStyle)(window, -1, 0), 1);
    ASSERT_GE(offered, 2);
    int l, r, f, t, s = -1, a, sh, b1, b2, b3;
    DWORD pf, flags;
    VYR(VyrGetParaInfo)(window, 0, &l, &r, &f, &t, &s, &a, &sh, &pf, &b1, &b2, &b3, &flags);
    // The item data of the list is the style id itself, so it can be compared directly with the
    // paragraph's style.
    EXPECT_EQ(s, offered);
}

TEST_F(FormatDialogs, SectionDialogWithoutPrintView) {
    bool columnsDisabled = false, firstPageDisabled = false;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        // Outside print view the column and orientation controls are locked. The first page number
        // is locked for another reason: it waits for the restart box, which is ticked below.
        columnsDisabled = !Enabled(d, IDC_SECT_COLUMNS) && !Enabled(d, IDC_SECT_PORTRAIT);
        firstPageDisabled = !Enabled(d, IDC_SECT_FIRST_PAGE);
        Check(d, IDC_SECT_NEW_PAGE);
        // Check sets the mark and Click reports it to the dialog. The new-page button above gets
        // no Click, so its state has to be picked up on OK.
        Check(d, IDC_SECT_RESTART_PAGES);
        Click(d, IDC_SECT_RESTART_PAGES);
        SetText(d, IDC_SECT_FIRST_PAGE, "40000");
    });
    EXPECT_EQ(VYR(VyrSetSectEx)(window, 0, 0, 0, 0), 1);
    EXPECT_TRUE(columnsDisabled);
    EXPECT_TRUE(firstPageDisabled);
    // The record starts zeroed, so a column count of 1 must have been written by GetVyrFields.
    FieldsRecord fields = {};
    ASSERT_EQ(VYR(GetVyrFields)(window, &fields), 1);
    EXPECT_EQ(fields.sectColumns, 1) << "columns are not changed outside print view";
    // 40000 does not fit the section's 16-bit field: held at the largest number.
    std::string shown;
    BoxRecorder again(IDCANCEL);
    again.onDialog([&](HWND d) {
        shown = Text(d, IDC_SECT_FIRST_PAGE);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_SECT_NEW_PAGE), UINT(BST_CHECKED));
    });
    EXPECT_EQ(VYR(VyrSetSectEx)(window, 0, 0, 0, 0), 1);
    // 32767 is the largest signed 16-bit number. Stored without the limit, 40000 would wrap round
    // to -25536.
    EXPECT_EQ(shown, "32767");
}

TEST_F(FormatDialogs, BordersOfAMixedBlock) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "first\r\nsecond\r\n", 1), 1);
    ASSERT_EQ(VYR(SetVyrCursorPos)(window, 0, 0, 0), 1);
    // Only paragraph 0 gets the bottom border, because the cursor stands there with nothing
    // selected. The selection below then reaches into paragraph 1, which makes the block mixed.
    ASSERT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_BOX_BOTTOM, 1, 0), 1);
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 0, 1, 2, 0), 1);
    std::vector<UINT> states;
    std::vector<UINT> afterClicks;
    // Starts as "?" so that a callback that never ran cannot pass for an empty shading field.
    std::string shading = "?";
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        // Relies on the six box ids being consecutive, from top to thick.
        for (int id = IDC_BOX_TOP; id <= IDC_BOX_THICK; ++id) states.push_back(IsDlgButtonChecked(d, id));
        shading = Text(d, IDC_BOX_SHADING);
        // Mixed values: indeterminate -> checked -> unchecked -> indeterminate.
        for (int i = 0; i < 3; ++i) {
            Click(d, IDC_BOX_LEFT);
            afterClicks.push_back(IsDlgButtonChecked(d, IDC_BOX_LEFT));
        }
        // One click takes the top from indeterminate to checked, so it is applied to both
        // paragraphs. The left box has been through its full cycle and is indeterminate again,
        // which leaves that border as it was.
        Click(d, IDC_BOX_TOP);
    });
    SendMessageA(window, WM_COMMAND, CMD_PARA_BORDER, 0);
    // The two paragraphs differ only in the bottom border, yet all six boxes start indeterminate:
    // one difference makes the whole set mixed.
    EXPECT_EQ(states, std::vector<UINT>(6, BST_INDETERMINATE));
    EXPECT_EQ(shading, "");
    EXPECT_EQ(afterClicks, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_INDETERMINATE}));
    int l, r, f, t, st, a, sh, b1, b2, b3;
    DWORD pf, flags0 = 0, flags1 = 0;
    VYR(VyrGetParaInfo)(window, 0, &l, &r, &f, &t, &st, &a, &sh, &pf, &b1, &b2, &b3, &flags0);
    VYR(VyrGetParaInfo)(window, 1, &l, &r, &f, &t, &st, &a, &sh, &pf, &b1, &b2, &b3, &flags1);
    EXPECT_EQ(flags0 & PFLAG_BOX_MASK, DWORD(PFLAG_BOX_TOP | PFLAG_BOX_BOTTOM)) << "only the top is added";
    // Paragraph 1 does not gain the bottom border of paragraph 0, since an indeterminate box keeps
    // what each paragraph had.
    EXPECT_EQ(flags1 & PFLAG_BOX_MASK, DWORD(PFLAG_BOX_TOP));
}

TEST_F(FormatDialogs, UniformBordersWorkAsTwoStateBoxes) {
    ASSERT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_BOX_TOP, 1, 0), 1);
    std::vector<UINT> clicks;
    BoxRecorder boxes;
    boxes.onDialog([&](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_BOX_TOP), UINT(BST_CHECKED));
        // With a single paragraph nothing is mixed, so the cycle has two states. Two clicks bring
        // the top back to checked, and it must still be set after OK.
        for (int i = 0; i < 2; ++i) {
            Click(d, IDC_BOX_TOP);
            clicks.push_back(IsDlgButtonChecked(d, IDC_BOX_TOP));
        }
        Click(d, IDC_BOX_THICK);
        SetText(d, IDC_BOX_SHADING, "150");
    });
    SendMessageA(window, WM_COMMAND, CMD_PARA_BORDER, 0);
    EXPECT_EQ(clicks, (std::vector<UINT>{BST_UNCHECKED, BST_CHECKED}));
    int l, r, f, t, st, a, sh = -1, b1, b2, b3;
    DWORD pf, flags = 0;
    VYR(VyrGetParaInfo)(window, 0, &l, &r, &f, &t, &st, &a, &sh, &pf, &b1, &b2, &b3, &flags);
    EXPECT_EQ(flags & PFLAG_BOX_MASK, DWORD(PFLAG_BOX_TOP | PFLAG_BOX_THICK));
    // Shading is stored in hundredths of a percent: 150 is cut to 100, which is stored as 10000.
    EXPECT_EQ(sh, 10000) << "the percentage is held at 100";
}

TEST_F(FormatDialogs, FontSizeMustBeAWholeNumber) {
    std::string chosen;
    BoxRecorder boxes;
    boxes.queue({Step{[&](HWND d) {
                          LRESULT count = SendDlgItemMessageA(d, IDC_FONT_FACE, CB_GETCOUNT, 0, 0);
                          // A failed assertion here leaves only this callback; the test body goes
                          // on.
                          ASSERT_GT(count, 0) << "the faces of the window's device";
                          char face[64] = {};
                          SendDlgItemMessageA(d, IDC_FONT_FACE, CB_GETLBTEXT, WPARAM(count - 1), LPARAM(face));
                          chosen = face;
                          // The last face is picked once, in the first step, and has to survive
                          // the two refused sizes that follow.
                          SendDlgItemMessageA(d, IDC_FONT_FACE, CB_SETCURSEL, WPARAM(count - 1), 0);
                          SetText(d, IDC_FONT_SIZE, "big");
                      },
                      IDOK, true},
                 Step{[&](HWND d) { SetText(d, IDC_FONT_SIZE, "0"); }, IDOK, true},
                 Step{[&](HWND d) { SetText(d, IDC_FONT_SIZE, "22"); }, IDOK}});
    SendMessageA(window, WM_COMMAND, CMD_FONTS, 0);
    EXPECT_EQ(boxes.stepsLeft(), 0u);
    int points = 0;
    DWORD style = 0;
    char shown[31] = {};
    ASSERT_EQ(VYR(GetFontInfo)(window, Typed(), shown, &points, &style), 1);
    // The buffer holds 30 characters and a terminator, so the name from the list is cut to the
    // same length before comparing.
    EXPECT_EQ(std::string(shown), chosen.substr(0, 30));
    EXPECT_EQ(points, 22);

    // Opened again on text in that format, the dialog shows its face and size.
    ASSERT_EQ(VYR(InsertVyrText)(window, "abc", 1), 1);
    // Moves the caret back onto the inserted text, so the dialog has to read its format from the
    // document.
    ASSERT_EQ(VYR(SetVyrCursorPos)(window, 0, 0, 0), 1);
    std::string face, size;
    BoxRecorder again(IDCANCEL);
    again.onDialog([&](HWND d) {
        face = Text(d, IDC_FONT_FACE);
        size = Text(d, IDC_FONT_SIZE);
    });
    SendMessageA(window, WM_COMMAND, CMD_FONTS, 0);
    EXPECT_EQ(face, chosen);
    EXPECT_NE(size.find("22"), std::string::npos);
}

TEST_F(FormatDialogs, TabPositionsThatAreNoStopAreRefused) {
    BoxRecorder boxes;
    std::vector<Step> steps;
    // "1e12", "nan" and "inf" are accepted by the C number parsers, so a successful parse is not
    // enough: the value must also be finite, positive and within range.
    for (const char* bad : {"0", "-1", "1e12", "nan", "inf", ""})
        steps.push_back(Step{[bad](HWND d) { SetText(d, IDC_TAB_POSITIONS, bad); }, IDOK, true});
    steps.push_back(Step{[](HWND d) { SetText(d, IDC_TAB_POSITIONS, "1.5"); }, IDOK});
    boxes.queue(std::move(steps));
    EXPECT_EQ(VYR(VyrSetTab)(window, 0, -1, 0, 0), 1);
    EXPECT_EQ(boxes.stepsLeft(), 0u);
    int pos = -1, type = -1, leader = -1;
    ASSERT_EQ(VYR(VyrGetTabStop)(window, 0, 0, &pos, &type, &leader), 1);
    // 1.5 inches times 1440 is 2160. The count of 1 above shows that none of the refused entries
    // was stored.
    EXPECT_EQ(pos, 2160);
}

// With only the default character style, a character style must be created.
TEST_F(FormatDialogs, CharacterStylesStartWithANewName) {
    bool naming = false, listOff = false;
    std::vector<std::string> paraStyles;
    BoxRecorder boxes(IDCANCEL);
    boxes.onDialog([&](HWND d) {
        // The list is read before the switch to character styles, while it still holds the
        // paragraph styles.
        LRESULT n = SendDlgItemMessageA(d, IDC_STYLE_LIST, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char t[80] = {};
            SendDlgItemMessageA(d, IDC_STYLE_LIST, LB_GETTEXT, WPARAM(i), LPARAM(t));
            paraStyles.push_back(t);
        }
        EXPECT_FALSE(Enabled(d, IDC_STYLE_NAME));
        CheckRadioButton(d, IDC_STYLE_CHARACTER, IDC_STYLE_PARAGRAPH, IDC_STYLE_CHARACTER);
        Click(d, IDC_STYLE_CHARACTER);
        // The test does not tick the new-style box. The dialog does so itself when character
        // styles are chosen, and it swaps the list for the name field.
        naming = IsDlgButtonChecked(d, IDC_STYLE_NEW) == BST_CHECKED && Enabled(d, IDC_STYLE_NAME) &&
                 Enabled(d, IDC_STYLE_NAME_LABEL);
        listOff = !Enabled(d, IDC_STYLE_LIST) && !Enabled(d, IDC_STYLE_LIST_LABEL);
    });
    // Cancelling gives -1, which sets it apart from the results of 0 or more that mean success.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(paraStyles, (std::vector<std::string>{"Normal"}));
    EXPECT_TRUE(naming);
    EXPECT_TRUE(listOff);
}

TEST_F(FormatDialogs, BookmarksInsertedAndDeletedFromTheDialog) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "one two\r\n", 1), 1);
    // Column 4 is the start of "two", where the bookmark is to be placed.
    ASSERT_EQ(VYR(SetVyrCursorPos)(window, 0, 4, 0), 1);
    bool disabled = false;
    {
        // The dialog is answered with its Insert button, not OK. The block ends this recorder
        // before the next one is set up with a different answer.
        BoxRecorder boxes(IDC_BOOKMARK_INSERT);
        boxes.onDialog([&](HWND d) {
            disabled = !Enabled(d, IDC_BOOKMARK_INSERT) && !Enabled(d, IDC_BOOKMARK_GOTO);
            SetText(d, IDC_BOOKMARK_NAME, "second");
        });
        SendMessageA(window, WM_COMMAND, CMD_BOOKMARK, 0);
    }
    EXPECT_TRUE(disabled) << "without bookmarks the buttons start disabled";
    // Index -1 asks for the number of bookmarks, while 0 and up fetch a name.
    ASSERT_EQ(VYR(VyrGetBookmark)(window, -1, nullptr), 1);
    char name[64] = {};
    VYR(VyrGetBookmark)(window, 0, name);
    EXPECT_STREQ(name, "second");

    std::string listed;
    {
        BoxRecorder boxes(IDC_BOOKMARK_DELETE);
        // Nothing is typed here, so Delete acts on the name that the dialog filled in when it
        // opened.
        boxes.onDialog([&](HWND d) { listed = Text(d, IDC_BOOKMARK_NAME); });
        SendMessageA(window, WM_COMMAND, CMD_BOOKMARK, 0);
    }
    EXPECT_EQ(listed, "second") << "the first bookmark is selected";
    EXPECT_EQ(VYR(VyrGetBookmark)(window, -1, nullptr), 0);
}

}  // namespace
