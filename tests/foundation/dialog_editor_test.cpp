/*
 * Tests what a dialog editor gets from the control library: the exported information and style
 * functions, and the dialog templates held as resources. The plain tests call the exports through
 * VYR(...) and compare what comes back. The StyleDialogTest cases that run CustomControlStyle
 * first set up a BoxRecorder with the closing button and a hook that works the check boxes while
 * the dialog is open, then read flStyle after the call returns. The template tests create dialogs
 * straight from the resources and destroy them again.
 */
#include <cstring>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// "CtlDlgParam": one box per style bit.
constexpr int WORD_WRAP_BOX = 805;
constexpr int VSCROLL_BOX = 808;
constexpr int PRINT_VIEW_BOX = 806;
constexpr int READ_ONLY_BOX = 813;
constexpr int WS_BORDER_BOX = 804;

TEST(DialogEditor, NullRecordAsksForTheNumberOfControlTypes) { EXPECT_EQ(VYR(CustomControlInfoA)(nullptr), 1u); }

TEST(DialogEditor, InfoRecordDescribesTheControl) {
    CCINFOA info;
    // The garbage fill gives the zero checks their meaning: a field such as flOptions or
    // dwReserved1 that the function left unwritten would read 0xCDCDCDCD, not 0.
    memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(VYR(CustomControlInfoA)(&info), 1u);
    EXPECT_STREQ(info.szClass, "Vyr32Class");
    EXPECT_EQ(info.flOptions, 0u);
    EXPECT_STREQ(info.szDesc, "VYR Edit Control");
    EXPECT_EQ(info.cxDefault, 160u);
    EXPECT_EQ(info.cyDefault, 64u);
    // WS_CHILD, WS_VISIBLE, WS_BORDER and WS_TABSTOP, plus word wrap 0x1, vertical scroll 0x8 and
    // border margin 0x40. The Cancel and OK tests below start from this same value.
    EXPECT_EQ(info.flStyleDefault, 0x50810049u);
    EXPECT_EQ(info.flExtStyleDefault, 0u);
    EXPECT_EQ(info.flCtrlTypeMask, 0u);
    EXPECT_STREQ(info.szTextDefault, " ");
    EXPECT_EQ(info.dwReserved1, 0u);
    EXPECT_EQ(info.dwReserved2, 0u);
    EXPECT_EQ(reinterpret_cast<FARPROC>(info.lpfnStyle), GetProcAddress(VyrModule(), "CustomControlStyle"));
    EXPECT_EQ(reinterpret_cast<FARPROC>(info.lpfnSizeToText), GetProcAddress(VyrModule(), "CustomControlSizeToText"));

    static const struct {
        DWORD style;
        const char* name;
    } kFlags[] = {{0x1, "VYR_WORD_WRAP"},      {0x2, "VYR_PRINT_VIEW"},    {0x4, "VYR_HSCROLL"},
                  {0x8, "VYR_VSCROLL"},        {0x10, "VYR_SHOW_STATUS"},  {0x20, "VYR_SHOW_RULER"},
                  {0x40, "VYR_BORDER_MARGIN"}, {0x80, "VYR_OUTPUT_RTF"},   {0x100, "VYR_USE_PARAMS"},
                  {0x200, "VYR_READ_ONLY"},    {0x400, "VYR_PAGE_MODE"},   {0x800, "VYR_SHOW_TOOLBAR"},
                  {0x1000, "VYR_INVISIBLE"},   {0x2000, "VYR_FITTED_VIEW"}};
    // An ASSERT because the loop indexes the table up to 13, so a shorter one has to stop the test
    // here. Entry i holds the bit 1 << i: entry 9, for example, is 0x200, VYR_READ_ONLY.
    ASSERT_EQ(info.cStyleFlags, 14u);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(info.aStyleFlags[i].flStyle, kFlags[i].style);
        EXPECT_EQ(info.aStyleFlags[i].flStyleMask, 0u);
        EXPECT_STREQ(info.aStyleFlags[i].pszStyle, kFlags[i].name);
    }

    // The table is the process's: a change by one editor is undone by the next call.
    info.aStyleFlags[3].flStyle = 0;
    info.aStyleFlags[3].pszStyle[0] = 'X';
    CCINFOA again = {};
    ASSERT_EQ(VYR(CustomControlInfoA)(&again), 1u);
    // Compares addresses, not contents: both records point at one table, so the second call also
    // repairs what the first record sees.
    EXPECT_EQ(again.aStyleFlags, info.aStyleFlags);
    EXPECT_EQ(again.aStyleFlags[3].flStyle, 0x8u);
    EXPECT_STREQ(again.aStyleFlags[3].pszStyle, "VYR_VSCROLL");
}

TEST(DialogEditor, OlderEntryPointsAndSizing) {
    EXPECT_EQ(VYR(CustomControlSizeToText)(0x50810049, 0, nullptr, const_cast<LPSTR>("text")), -1);
    EXPECT_EQ(VYR(CtlStyle)(), 1);
    EXPECT_EQ(VYR(CtlInfo)(), 1);
    EXPECT_EQ(VYR(CtlFlags)(), 1);
}

// Returns FALSE for each message, which leaves the work to the system's default dialog handling.
// The template tests can then create a dialog without the procedure it normally runs with.
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class StyleDialogTest : public ControlTest {};

TEST_F(StyleDialogTest, CancelLeavesTheStyleAlone) {
    CCSTYLEA style = {};
    style.flStyle = 0x50810049;
    BoxRecorder dialogs(IDCANCEL);
    // Ticks a box that was clear, so that a Cancel which stored anything would show up: the style
    // would become 0x50810249.
    dialogs.onDialog([](HWND dialog) { CheckDlgButton(dialog, READ_ONLY_BOX, BST_CHECKED); });
    EXPECT_EQ(VYR(CustomControlStyle)(host.window(), &style), TRUE);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].owner, host.window());
    EXPECT_EQ(style.flStyle, 0x50810049u);
}

TEST_F(StyleDialogTest, OkStoresTheTickedBits) {
    CCSTYLEA style = {};
    style.flStyle = 0x50810049;
    std::vector<UINT> shown;
    BoxRecorder dialogs(IDOK);
    // The boxes are read before any is changed, so shown holds what the dialog derived from the
    // style: 0x1 and 0x8 are set in 0x50810049 and 0x2 is not. The values are kept for checking
    // after the call has returned.
    dialogs.onDialog([&](HWND dialog) {
        for (int box : {WORD_WRAP_BOX, VSCROLL_BOX, PRINT_VIEW_BOX}) shown.push_back(IsDlgButtonChecked(dialog, box));
        CheckDlgButton(dialog, WORD_WRAP_BOX, BST_UNCHECKED);
        CheckDlgButton(dialog, READ_ONLY_BOX, BST_CHECKED);
        CheckDlgButton(dialog, WS_BORDER_BOX, BST_UNCHECKED);
    });
    EXPECT_EQ(VYR(CustomControlStyle)(host.window(), &style), TRUE);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], UINT(BST_CHECKED)) << "the dialog shows the style it was given";
    EXPECT_EQ(shown[1], UINT(BST_CHECKED));
    EXPECT_EQ(shown[2], UINT(BST_UNCHECKED));
    // Worked through: 0x50810049 without 0x1 and without WS_BORDER (0x00800000) is 0x50010048, and
    // read-only adds 0x200, giving 0x50010248. The other bits must survive the round trip.
    EXPECT_EQ(style.flStyle, (0x50810049u & ~0x1u & ~DWORD(WS_BORDER)) | 0x200u);
}

// The bits without a box (among them VYR_USE_PARAMS, VYR_INVISIBLE and the
// window styles the dialog does not show) come back as they went in, whatever
// the boxes say.
TEST_F(StyleDialogTest, BitsWithoutABoxAreKept) {
    // The last two rows are complements. Clearing the boxes on a style of all ones leaves the bits
    // that have no box, 0xE77CD100; ticking them on a style of zero gives the bits that have one,
    // 0x18832EFF. A new box for a style bit changes both numbers.
    struct Case {
        DWORD style;
        bool tickAll;
        DWORD expected;
    } cases[] = {
        {0x1000u | 0x100u | WS_CLIPSIBLINGS, false, 0x1000u | 0x100u | WS_CLIPSIBLINGS},
        {0xFFFFFFFFu, false, 0xE77CD100u},
        {0, true, 0x18832EFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CCSTYLEA style = {};
        style.flStyle = c.style;
        BoxRecorder dialogs(IDOK);
        dialogs.onDialog([&](HWND dialog) {
            // Runs over 17 ids, and 0x18832EFF has 17 bits set, one for each box.
            for (int box = 800; box <= 816; ++box) CheckDlgButton(dialog, box, c.tickAll ? BST_CHECKED : BST_UNCHECKED);
        });
        EXPECT_EQ(VYR(CustomControlStyle)(host.window(), &style), TRUE);
        EXPECT_EQ(style.flStyle, c.expected);
    }
}

// Every template runs with its parts: the modal ones can be ended with OK or Cancel.
TEST_F(StyleDialogTest, TemplatesAreResourcesOfTheLibrary) {
    const char* const kModal[] = {
        "BookmarkParam",    "CellBorderParam",  "CellColorParam",     "CellShadingParam",  "CellVertAlignParam",
        "RowHeightParam",   "RowPositionParam", "CellWidthFlagParam", "CharSpaceParam",    "FontParam",
        "ClearTabParam",    "SetTabParam",      "DeleteCellsParam",   "DrawObjectParam",   "ObjectAttribParam",
        "ObjectPosParam",   "EditPictureParam", "InsertObjectParam",  "PasteSpecialParam", "EditStyleParam",
        "SelectStyleParam", "FootnoteParam",    "JumpParam",          "ReplaceParam",      "SearchParam",
        "PageParam",        "RangeParam",       "ParaBoxParam",       "ParaSpaceParam",    "SectionParam",
        "TableParam",       "ZoomParam",        "CtlDlgParam",        "FILEPARAM",         "UNDOPARAM"};
    const char* const kModeless[] = {"PrintAbortParam", "PrintPreview", "ToolBarParam"};
    DLGPROC proc = NoHandling;
    for (const char* name : kModal) {
        SCOPED_TRACE(name);
        EXPECT_NE(FindResourceA(VyrModule(), name, RT_DIALOG), nullptr);
        // CreateDialogParamA starts no modal loop, so even the modal templates come up without
        // waiting for an answer. It returns null when a control in the template has an
        // unregistered window class, which the resource lookup above cannot detect.
        HWND dialog = CreateDialogParamA(VyrModule(), name, host.window(), proc, 0);
        ASSERT_NE(dialog, nullptr);
        // The dialog manager also sends IDCANCEL for the Escape key.
        EXPECT_NE(GetDlgItem(dialog, IDCANCEL), nullptr);
        DestroyWindow(dialog);
    }
    for (const char* name : kModeless) {
        SCOPED_TRACE(name);
        HWND dialog = CreateDialogParamA(VyrModule(), name, host.window(), proc, 0);
        ASSERT_NE(dialog, nullptr);
        DestroyWindow(dialog);
    }
}

// The controls that the dialogs' procedures address by number.
TEST_F(StyleDialogTest, TemplatesHoldTheNumberedControls) {
    // Ids need to be unique only within one template: 887, 888 and 889 occur in both
    // DeleteCellsParam and CellBorderParam. For CtlDlgParam the list includes 800 and 816, the
    // ends of the box range used above.
    struct Case {
        const char* name;
        std::vector<int> items;
    } cases[] = {
        {"BookmarkParam", {781, 965, 966, 967, IDCANCEL}},
        {"FootnoteParam", {904, 905, 906, IDOK, IDCANCEL}},
        {"FontParam", {779, 780, IDOK, IDCANCEL}},
        {"DeleteCellsParam", {887, 888, 889, IDOK, IDCANCEL}},
        {"CellBorderParam", {942, 889, 887, 888}},
        {"CtlDlgParam", {800, 804, 805, 813, 816, IDOK, IDCANCEL}},
    };
    DLGPROC proc = NoHandling;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND dialog = CreateDialogParamA(VyrModule(), c.name, host.window(), proc, 0);
        ASSERT_NE(dialog, nullptr);
        for (int item : c.items) EXPECT_NE(GetDlgItem(dialog, item), nullptr) << item;
        DestroyWindow(dialog);
    }
    HWND bookmark = CreateDialogParamA(VyrModule(), "BookmarkParam", host.window(), proc, 0);
    // Zeroed so that the comparison sees an empty string, not garbage, if no caption is copied.
    char caption[64] = {};
    GetWindowTextA(bookmark, caption, sizeof caption);
    EXPECT_STREQ(caption, "Bookmark");
    DestroyWindow(bookmark);
}

}  // namespace
