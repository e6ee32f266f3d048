/*
 * Asks real controls, through their window handles, which menu commands are enabled or checked.
 * Make builds a control from adjusted creation parameters, and the tests compare Enabled and
 * Checked with tables of expected answers for read-only, word-wrap, print-view, page-mode and
 * file-based controls. The paste test also puts chosen formats on the clipboard, which belongs to
 * the whole desktop, so the fixture empties it after each test. Only one control is open at a
 * time, because Make closes the previous one first.
 */
#include <cstring>
#include <functional>
#include <string>

#include "tests/foundation/control_fixture.h"

namespace {

class MenuStateTest : public ControlTest {
protected:
    // The test's control may already be closed, hence the IsWindow check. The clipboard is opened
    // through the host window, so this work comes before the base class is torn down.
    void TearDown() override {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        EmptyTheClipboard();
        ControlTest::TearDown();
    }

    // Gives a new control on each call, so no state carries over between table rows. adjust may be
    // left empty, and then the default child parameters are used. The result is null when creation
    // fails, so callers assert on it before asking for menu states.
    HWND Make(const std::function<void(CreateParams&)>& adjust = {}) {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        CreateParams p = ChildParams();
        if (adjust) adjust(p);
        window = VYR(CreateVyrWindow)(&p);
        return window;
    }

    // MF_ENABLED is 0, the same value that a window which is no control answers. A true result
    // therefore means something only after Make has succeeded.
    bool Enabled(int id) const { return VYR(VyrMenuEnable)(window, id) == MF_ENABLED; }
    bool Checked(int id) const { return VYR(VyrMenuSelect)(window, id) == MF_CHECKED; }

    void EmptyTheClipboard() {
        if (OpenClipboard(host.window())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // The clipboard takes movable global memory, and CF_TEXT must end in a null byte, hence the +
    // 1. The block is not freed here: once SetClipboardData accepts it, it belongs to the system.
    static HGLOBAL Text(const char* text) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
        memcpy(GlobalLock(block), text, strlen(text) + 1);
        GlobalUnlock(block);
        return block;
    }

    // Bit values, so that formats can be combined: TEXT | RTF is 3 and puts both on the clipboard.
    enum Held { TEXT = 1, RTF = 2, BITMAP = 4 };
    void Hold(int formats) {
        ASSERT_TRUE(OpenClipboard(host.window()));
        // Emptying makes the host window the clipboard's owner, which has to happen before data is
        // set. It also drops the formats of the previous row, so Hold(0) leaves the clipboard
        // empty.
        EmptyClipboard();
        if (formats & TEXT) SetClipboardData(CF_TEXT, Text("x"));
        if (formats & RTF) SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), Text("{\\rtf1 x}"));
        // The smallest monochrome bitmap will do, since the menu state depends on which formats
        // are present and not on their content.
        if (formats & BITMAP) SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 1, nullptr));
        CloseClipboard();
    }

    HWND window = nullptr;
};

TEST_F(MenuStateTest, WindowThatIsNoControlAnswersZero) {
    for (int id : {CMD_SAVE, CMD_PRINT_PREVIEW, CMD_RULER, 9999}) {
        EXPECT_EQ(VYR(VyrMenuEnable)(host.window(), id), 0);
        EXPECT_EQ(VYR(VyrMenuSelect)(host.window(), id), 0);
        EXPECT_EQ(VYR(VyrMenuEnable)(nullptr, id), 0);
    }
    // The zero answers are not silent: asking about a window that is no control also records
    // message 129.
    EXPECT_EQ(ReadLastMessage().id, 129);
}

// Editing and formatting commands are greyed in a read-only control; moving,
// searching, the views and the commands that are always there stay enabled.
TEST_F(MenuStateTest, ReadOnlyControlGreysTheEditingCommands) {
    // Some rows are false in both columns because a fresh control lacks what the command needs:
    // CMD_COPY wants a selection, CMD_UNDO an entry to undo and CMD_PAGE_MODE a print view.
    struct Case {
        int id;
        bool editable;  // enabled in an editable word-wrap control
        bool readOnly;  // enabled when read-only
    } cases[] = {
        {CMD_SELECT_ALL, true, true},
        {CMD_PRINT_PREVIEW, true, true},
        {CMD_PAGE_UP, true, true},
        {CMD_CHAR_RIGHT, true, true},
        {CMD_DELETE_CHAR, true, true},
        {CMD_DELETE_PREV_WORD, true, true},
        {CMD_SEARCH, true, true},
        {CMD_SEARCH_BACKWARD, true, true},
        {CMD_HELP, true, true},
        {CMD_TOGGLE_INSERT, true, true},
        {CMD_JUMP, true, true},
        {CMD_RULER, true, true},
        {CMD_TOOLBAR, true, true},
        {CMD_STATUS_RIBBON, true, true},
        {CMD_HYPERLINK_CURSOR, true, true},
        {CMD_ZOOM, true, true},
        {CMD_BACKGROUND_PICTURE, true, true},
        {CMD_DELETE_LINE, true, false},
        {CMD_SAVE, true, false},
        {CMD_PAGE_LAYOUT, true, false},
        {CMD_EDIT_SECTION, true, false},
        {CMD_BOLD, true, false},
        {CMD_CHAR_NORMAL, true, false},
        {CMD_FONTS, true, false},
        {CMD_HIDDEN, true, false},
        {CMD_BK_COLOR, true, false},
        {CMD_HYPERLINK, true, false},
        {CMD_CHAR_SPACING, true, false},
        {CMD_BOXED, true, false},
        {CMD_CENTER, true, false},
        {CMD_PARA_BORDER, true, false},
        {CMD_SET_TAB, true, false},
        {CMD_WIDOW_ORPHAN, true, false},
        {CMD_NUMBERING, true, false},
        {CMD_PARA_BK_COLOR, true, false},
        {CMD_EDIT_STYLE, true, false},
        {CMD_CHAR_STYLE, true, false},
        {CMD_PARA_STYLE, true, false},
        {CMD_INLINE_IME, true, false},
        {CMD_REPLACE, true, false},
        {CMD_SHOW_HIDDEN, true, false},
        {CMD_PROTECTION_LOCK, true, false},
        {CMD_SNAP_TO_GRID, true, false},
        {CMD_BOOKMARK, true, false},
        {CMD_FIELD_NAMES, true, false},
        {CMD_PAGE_BREAK, true, false},
        {CMD_PARA_MARKER, true, false},
        {CMD_PAGE_NUMBER, true, false},
        {CMD_NB_SPACE, true, false},
        {CMD_INSERT_FOOTNOTE, true, false},
        {CMD_EDIT_FOOTNOTE, true, false},
        {CMD_EMBED_PICTURE, true, false},
        {CMD_LINK_PICTURE, true, false},
        {CMD_COPY, false, false},
        {CMD_CUT, false, false},
        {CMD_UNDO, false, false},
        {CMD_REDO, false, false},
        {CMD_PROTECT, false, false},
        {CMD_EXIT, false, false},
        {CMD_INSERT_OLE_OBJECT, false, false},
        {CMD_INSERT_LINE_AFTER, false, false},
        {CMD_CLEAR_TAB, false, false},
        {CMD_PAGE_MODE, false, false},
        {CMD_INSERT_TABLE, false, false},
        {CMD_NEW, false, false},
        {CMD_PRINT, false, false},
    };
    for (int readOnly : {0, 1}) {
        ASSERT_NE(Make([&](CreateParams& p) { p.readOnly = readOnly; }), nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (readOnly ? " read-only" : " editable"));
            EXPECT_EQ(Enabled(c.id), readOnly ? c.readOnly : c.editable);
        }
    }
}

TEST_F(MenuStateTest, PasteNeedsAFormatTheModeCanTake) {
    // With word wrap on, any of the three formats can be pasted. Without it plain text is
    // required, so RTF alone is refused while TEXT | RTF is accepted, and Paste Special stays off.
    struct Case {
        int wordWrap;
        int held;
        bool paste;
        bool pasteSpecial;
    } cases[] = {
        {1, 0, false, false},   {1, TEXT, true, true},  {1, RTF, true, true},      {1, BITMAP, true, true},
        {0, TEXT, true, false}, {0, RTF, false, false}, {0, BITMAP, false, false}, {0, TEXT | RTF, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wordWrap << " formats " << c.held);
        ASSERT_NE(Make([&](CreateParams& p) { p.wordWrap = c.wordWrap; }), nullptr);
        // The second argument says whether the flag is set or cleared: 0 clears FLAG_NO_OLE here,
        // and the later call with 1 sets it again for the opposite check.
        VYR(VyrSetFlags)(window, 0, FLAG_NO_OLE);  // OLE allowed for Paste Special
        Hold(c.held);
        EXPECT_EQ(Enabled(CMD_PASTE), c.paste);
        EXPECT_EQ(Enabled(CMD_PASTE_SPECIAL), c.pasteSpecial);
        VYR(VyrSetFlags)(window, 1, FLAG_NO_OLE);
        EXPECT_FALSE(Enabled(CMD_PASTE_SPECIAL)) << "Paste Special needs OLE";
    }
}

TEST_F(MenuStateTest, TextModeLineCommands) {
    for (int wordWrap : {0, 1}) {
        SCOPED_TRACE(wordWrap);
        ASSERT_NE(Make([&](CreateParams& p) { p.wordWrap = wordWrap; }), nullptr);
        // Line commands belong to controls without word wrap, and the page and paragraph commands
        // below to those with it, so each mode must enable one group and grey the other.
        for (int id : {CMD_INSERT_LINE_AFTER, CMD_INSERT_LINE_BEFORE, CMD_SPLIT_LINE, CMD_JOIN_LINE})
            EXPECT_EQ(Enabled(id), wordWrap == 0) << id;
        for (int id : {CMD_PAGE_BREAK, CMD_PARA_MARKER, CMD_CENTER}) EXPECT_EQ(Enabled(id), wordWrap == 1) << id;
    }
}

TEST_F(MenuStateTest, FileCommandsNeedADocumentFromAFile) {
    char directory[MAX_PATH];
    GetCurrentDirectoryA(sizeof directory, directory);
    std::string name = std::string(directory) + "\\menu_state.txt";
    // An empty file is enough. The handle is closed straight away because a share mode of 0 would
    // keep the control from opening the file.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    for (char input : {'B', 'F'}) {
        SCOPED_TRACE(input);
        ASSERT_NE(Make([&](CreateParams& p) {
                      // An 'F' control names its file and lets the user close it, while a 'B'
                      // control has neither. Save is enabled for both, unlike the four commands in
                      // the loop.
                      p.inputType = input;
                      if (input == 'F') strcpy(p.fileName, name.c_str());
                      p.userCanClose = input == 'F';
                  }),
                  nullptr);
        for (int id : {CMD_NEW, CMD_OPEN, CMD_SAVE_AS, CMD_EXIT}) EXPECT_EQ(Enabled(id), input == 'F') << id;
        EXPECT_TRUE(Enabled(CMD_SAVE));
    }
    // The control is closed before its file is deleted. TearDown then finds that the window is
    // gone and skips it.
    VYR(CloseVyr)(window, 1);
    DeleteFileA(name.c_str());
}

TEST_F(MenuStateTest, ViewCommandsFollowTheViewModes) {
    // Page mode is tried only together with print view. The middle row, print view alone,
    // separates the two groups: CMD_INSERT_TABLE is already enabled there, while CMD_PAGE_BORDER
    // still needs page mode.
    struct Case {
        int printView;
        int pageMode;
    } cases[] = {{0, 0}, {1, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "print view " << c.printView << " page mode " << c.pageMode);
        ASSERT_NE(Make([&](CreateParams& p) {
                      p.printView = c.printView;
                      p.pageMode = c.pageMode;
                  }),
                  nullptr);
        for (int id :
             {CMD_PAGE_MODE, CMD_SHOW_HDRFTR, CMD_FITTED_VIEW, CMD_REPAGINATE, CMD_INSERT_FRAME, CMD_INSERT_TABLE})
            EXPECT_EQ(Enabled(id), c.printView == 1) << id;
        for (int id : {CMD_TABLE_GRID, CMD_EDIT_HDRFTR, CMD_PAGE_BORDER}) EXPECT_EQ(Enabled(id), c.pageMode == 1) << id;
        EXPECT_EQ(Checked(CMD_PAGE_MODE), c.pageMode == 1);
        EXPECT_EQ(Checked(CMD_TABLE_GRID), c.pageMode == 1) << "grid lines count in page mode only";
        EXPECT_EQ(Enabled(CMD_SECTION_BREAK), c.printView == 1);
    }
}

TEST_F(MenuStateTest, ChecksOfAFreshControl) {
    ASSERT_NE(Make([](CreateParams& p) { p.showRuler = 1; }), nullptr);
    // Several checks are on without any user action, such as insert mode and the protection lock.
    // The ruler is on because the parameters asked for it, and the unknown id 9999 must come out
    // unchecked.
    struct Case {
        int id;
        bool checked;
    } cases[] = {{CMD_TOGGLE_INSERT, true},  {CMD_PROTECTION_LOCK, true},
                 {CMD_SNAP_TO_GRID, true},   {CMD_INLINE_IME, true},
                 {CMD_RULER, true},          {CMD_STATUS_RIBBON, false},
                 {CMD_ZOOM, false},          {CMD_BOLD, false},
                 {CMD_PRINT_PREVIEW, false}, {CMD_BACKGROUND_PICTURE, false},
                 {CMD_EDIT_STYLE, false},    {CMD_PARA_BK_COLOR, false},
                 {CMD_SAVE, false},          {9999, false}};
    for (const auto& c : cases) EXPECT_EQ(Checked(c.id), c.checked) << c.id;
}

}  // namespace
