/*
 * Creates controls through the library's functions, CreateWindowEx, a dialog template and a window
 * of a foreign class, and checks what a host can see of them: the record written back, styles,
 * titles, boxes, notices and the stored message. The suite names are aliases of ControlTest, so a
 * case starts with a host window and a cleared last message. A case that expects boxes declares
 * its own BoxRecorder before the call that raises them, because a box left to the fixture's
 * recorder fails the case in TearDown. Several cases query a handle after its window is gone, to
 * show that the control went with it.
 */
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// The buffer starts zeroed, so a window without text, or a failed call, gives an empty string. A
// title over 255 characters would come back cut; the longest one compared here has 130.
std::string TitleOf(HWND window) {
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// The DLL's own class procedure, so that a test can create a control through a
// template or CreateWindowEx.
HINSTANCE Library() { return VyrModule(); }

// FALSE leaves each message to the dialog manager's default processing. For WM_INITDIALOG it also
// keeps the manager from setting the focus.
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

using CreateVyrWindowTest = ControlTest;

TEST_F(CreateVyrWindowTest, ChildControlWritesBackAndTakesFocus) {
    CreateParams p = ChildParams();
    BoxRecorder boxes;
    HWND window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(p.hwndOut, window);
    EXPECT_EQ(p.ready, 1);
    EXPECT_EQ(TitleOf(window), "(UNNAMED)");
    EXPECT_EQ(GetParent(window), host.window());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetFocus(), window);
    // ChildParams() passes WS_CHILD alone, so the clipping bit, the params bit and the visibility
    // checked above were all added during creation.
    DWORD style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CLIPSIBLINGS);
    EXPECT_TRUE(style & VYR_USE_PARAMS);
    EXPECT_EQ(GetMenu(window), nullptr) << "a child never gets the built-in menu";
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ReadLastMessage().id, 0);
    EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
}

TEST_F(CreateVyrWindowTest, InvisibleControlIsNeitherShownNorFocused) {
    // The focus is put on the host first, so that the later check compares against a known owner
    // of the focus.
    SetFocus(host.window());
    CreateParams p = ChildParams(VYR_INVISIBLE);
    // An empty document has one line, so 5 lies past its end; creation must still succeed and
    // report ready.
    p.initialLine = 5;
    HWND window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_NE(GetFocus(), window);
    EXPECT_EQ(p.ready, 1);
    VYR(CloseVyr)(window, 0);
}

TEST_F(CreateVyrWindowTest, BuiltInMenuOnlyForTopLevelControlsThatAskForIt) {
    struct Case {
        DWORD style;
        int showMenu;
        bool menu;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 1, true},
        {WS_OVERLAPPEDWINDOW, 0, false},
        {WS_CHILD, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << " showMenu " << c.showMenu);
        CreateParams p = ChildParams();
        p.windowStyle = c.style;
        // A child window cannot be created without a parent, while the top-level rows pass null so
        // that they have no owner either.
        p.hwndParent = c.style & WS_CHILD ? host.window() : nullptr;
        p.showMenu = c.showMenu;
        HWND window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
        // The handle is taken before the close because the window is gone afterwards. Windows
        // destroys a menu still attached to a window that is destroyed, so the IsMenu check below
        // holds only if the control detaches it first.
        HMENU menu = GetMenu(window);
        EXPECT_EQ(menu != nullptr, c.menu);
        if (menu) {
            char item[32] = {};
            GetMenuStringA(menu, 0, item, sizeof item, MF_BYPOSITION);
            EXPECT_STREQ(item, "&File");
        }
        EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
        // The shared menu outlives the window that showed it.
        if (menu) EXPECT_TRUE(IsMenu(menu));
    }
}

TEST_F(CreateVyrWindowTest, NullRecordIsRefused) { EXPECT_EQ(VYR(CreateVyrWindow)(nullptr), nullptr); }

// The host's texts may lack their terminator: only the control's copy is cut.
TEST_F(CreateVyrWindowTest, UnterminatedHostTextsAreCutInTheCopyOnly) {
    CreateParams p = ChildParams();
    // Input type 'F' makes the control look for the named file, which brings up the question whose
    // caption shows the cut name.
    p.inputType = 'F';
    // Filling the whole field leaves no zero byte. The copy keeps 130 characters and ends at index
    // 130, while the host's own byte at that index must still be 'Q' after the call.
    memset(p.fileName, 'Q', sizeof p.fileName);
    memset(p.defaultTypeface, 'Z', sizeof p.defaultTypeface);
    BoxRecorder boxes(IDYES);
    HWND window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u) << "the missing file is asked about";
    EXPECT_EQ(boxes.boxes()[0].caption, std::string(130, 'Q'));
    EXPECT_EQ(boxes.boxes()[0].text, "File Does Not Exist, Create a New File?");
    EXPECT_EQ(TitleOf(window), std::string(130, 'Q'));
    EXPECT_EQ(p.fileName[130], 'Q');
    EXPECT_EQ(p.defaultTypeface[27], 'Z');
    VYR(CloseVyr)(window, 0);
}

// Yes creates the control with an empty document, No abandons the creation. In both rows the
// question may come once only, so the failure path must not ask again while it cleans up.
TEST_F(CreateVyrWindowTest, MissingFileQuestion) {
    struct Case {
        int answer;
        bool created;
    } cases[] = {{IDYES, true}, {IDNO, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        CreateParams p = ChildParams();
        p.inputType = 'F';
        // The two trailing blanks and the lower case are deliberate: the caption must show the
        // name trimmed and in capitals.
        strcpy(p.fileName, "no_such_dir\\missing.txt  ");
        BoxRecorder boxes(c.answer);
        HWND window = VYR(CreateVyrWindow)(&p);
        EXPECT_EQ(window != nullptr, c.created);
        ASSERT_EQ(boxes.boxes().size(), 1u) << "one question, no second close";
        EXPECT_EQ(boxes.boxes()[0].caption, "NO_SUCH_DIR\\MISSING.TXT");
        EXPECT_EQ(boxes.boxes()[0].buttons.size(), 2u);
        EXPECT_EQ(p.ready, c.created ? 1 : 0);
        if (!c.created) {
            EXPECT_EQ(p.hwndOut, nullptr) << "a failed creation writes nothing back";
            EXPECT_TRUE(host.notices().empty());
        }
        if (window) VYR(CloseVyr)(window, 0);
        // Forgets what closing the first control sent to the host; otherwise the IDNO round, which
        // expects no notices, would see those of the IDYES round.
        host.clear();
    }
}

using VyrCreateWindowAltTest = ControlTest;

TEST_F(VyrCreateWindowAltTest, StyleZeroMeansTheStandardSet) {
    HWND window = VYR(VyrCreateWindowAlt)(0, 0, 300, 200, 1, host.window(), 0);
    ASSERT_NE(window, nullptr);
    DWORD style = GetWindowLongA(window, GWL_STYLE);
    // The low word of a window style belongs to the window class, so the mask leaves out the WS_
    // bits, which the next two checks test by themselves.
    EXPECT_EQ(style & 0xFFFF, 0x0879u);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(TitleOf(window), "");
    EXPECT_EQ(VYR(VyrRewrap)(window), 1) << "word wrap is among the standard bits";
    VYR(CloseVyr)(window, 0);
}

TEST_F(VyrCreateWindowAltTest, TopLevelAndInvisibleVariants) {
    // A null parent makes a top-level control. This function takes no menu argument, yet the
    // window has the built-in menu, unlike a window made from a record whose showMenu is 0.
    HWND top = VYR(VyrCreateWindowAlt)(0, 0, 300, 200, 0, nullptr, VYR_WORD_WRAP);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(GetMenu(top), nullptr);
    EXPECT_TRUE(GetWindowLongA(top, GWL_STYLE) & WS_CAPTION);
    HWND hidden = VYR(VyrCreateWindowAlt)(0, 0, 300, 200, 1, host.window(), VYR_WORD_WRAP | VYR_INVISIBLE);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    VYR(CloseVyr)(top, 0);
    VYR(CloseVyr)(hidden, 0);
}

// A child keeps its document in memory and saves there; a top-level control
// keeps it in a file without a name, so a silent save has nowhere to go.
TEST_F(VyrCreateWindowAltTest, TopLevelControlSavesToAFileChildToMemory) {
    HWND child = VYR(VyrCreateWindowAlt)(0, 0, 300, 200, 1, host.window(), VYR_WORD_WRAP);
    HWND top = VYR(VyrCreateWindowAlt)(0, 0, 300, 200, 0, nullptr, VYR_WORD_WRAP);
    ASSERT_TRUE(child && top);
    // Both documents must count as modified, or the closes below would have nothing to save and
    // could not differ.
    VYR(VyrSetModify)(child, 1);
    VYR(VyrSetModify)(top, 1);
    EXPECT_EQ(VYR(CloseVyr)(child, 1), 1);
    EXPECT_EQ(VYR(CloseVyr)(top, 1), 0);
    EXPECT_TRUE(IsWindow(top));
    // The refused close left the window and its control working. Clearing the modification removes
    // the need to save, so the same call now succeeds and no window is left over for later cases.
    VYR(VyrSetModify)(top, 0);
    EXPECT_EQ(VYR(CloseVyr)(top, 1), 1);
}

using WindowOfClassTest = ControlTest;

// VYR_USE_PARAMS without a record builds the record from the style instead of
// reading through a null pointer.
TEST_F(WindowOfClassTest, ParamsBitWithoutRecordUsesTheStyle) {
    HWND window = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | VYR_USE_PARAMS | VYR_WORD_WRAP | VYR_READ_ONLY, 0,
                                  0, 200, 100, host.window(), nullptr, Library(), nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(window), 1);
    EXPECT_EQ(VYR(VyrRewrap)(window), 1);
    // DestroyWindow bypasses CloseVyr, so the control has to release its record while the window
    // goes down. The read-only query then falls from 1 to 0 because the handle no longer leads to
    // a record.
    DestroyWindow(window);
    EXPECT_EQ(VYR(VyrGetReadOnly)(window), 0);
}

TEST_F(WindowOfClassTest, ViewModesFollowWordWrap) {
    // Without word wrap there is no fitted view, page mode or print view: the
    // wrap width can then be set (it is refused in print view) but there is no wrap.
    struct Case {
        DWORD bits;
        int rewrap;
        int wrapWidth;
    } cases[] = {
        {VYR_FITTED_VIEW, 0, 0},
        {VYR_FITTED_VIEW | VYR_WORD_WRAP, 1, 0},
        {VYR_PAGE_MODE | VYR_WORD_WRAP, 1, 0},
        {VYR_WORD_WRAP, 1, 1},
        {VYR_PRINT_VIEW, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        HWND window = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | c.bits, 0, 0, 200, 100, host.window(), nullptr,
                                      Library(), nullptr);
        ASSERT_NE(window, nullptr);
        // VyrRewrap gives 1 only with word wrap, VyrSetWrapWidth only with word wrap and no print
        // view. Page mode with word wrap brings print view along, so that row rewraps (1) but
        // refuses the width 40 (0).
        EXPECT_EQ(VYR(VyrRewrap)(window), c.rewrap);
        EXPECT_EQ(VYR(VyrSetWrapWidth)(window, 40, 0, 0), c.wrapWidth);
        DestroyWindow(window);
    }
}

TEST_F(WindowOfClassTest, ScrollBarsAndToolBarFromStyleBits) {
    HWND window = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP | VYR_VSCROLL |
                                  VYR_HSCROLL | VYR_SHOW_TOOLBAR, 0, 0, 300, 200, host.window(), nullptr, Library(), nullptr);
    ASSERT_NE(window, nullptr);
    DWORD style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    // Starting at -1 shows that GetScrollRange filled in the values, as neither expected bound is
    // -1.
    int low = -1, high = -1;
    GetScrollRange(window, SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1000);
    GetScrollRange(window, SB_HORZ, &low, &high);
    EXPECT_EQ(high, 1000);
    // GW_CHILD gives the topmost child of the control, here the tool bar. As a child window it
    // must disappear together with the control.
    HWND toolBar = GetWindow(window, GW_CHILD);
    ASSERT_NE(toolBar, nullptr);
    DestroyWindow(window);
    EXPECT_FALSE(IsWindow(toolBar));
}

// A dialog template names the class and its style bits; the control comes
// up with them and goes with the dialog.
TEST_F(WindowOfClassTest, ControlFromDialogTemplate) {
    // The template is built by hand in a zeroed buffer of 512 bytes, so fields that are not set
    // read as zero.
    std::vector<WORD> t(256, 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(t.data());
    dialog->style = WS_POPUP | WS_CAPTION;
    dialog->cdit = 1;
    dialog->cx = 200;
    dialog->cy = 120;
    WORD* w = reinterpret_cast<WORD*>(dialog + 1);
    *w++ = 0;  // no menu
    *w++ = 0;  // standard class
    *w++ = 0;  // no title
    // An item must start on a DWORD boundary. The header takes 18 bytes and the three words after
    // it 6, so the offset is 24 and rounding changes nothing; it matters once a title or a class
    // name is added.
    w = reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(w) + 3) & ~ULONG_PTR(3));
    auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(w);
    // The params bit is set although the template carries no creation data, so the control must
    // build its record from these style bits.
    item->style = WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP | VYR_READ_ONLY | VYR_USE_PARAMS;
    item->x = 5;
    item->y = 5;
    item->cx = 150;
    item->cy = 80;
    item->id = 101;
    w = reinterpret_cast<WORD*>(item + 1);
    // Strings in a template are UTF-16, so each character of the name is widened to a WORD; this
    // works because the name is plain ASCII.
    for (const char* c = VYR_CLASS_NAME; *c; ++c) *w++ = WORD(*c);
    *w++ = 0;
    *w++ = 0;  // no text
    *w++ = 0;  // no creation data
    HWND box = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, host.window(), NoHandling, 0);
    ASSERT_NE(box, nullptr);
    HWND control = GetDlgItem(box, 101);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(control), 1);
    DestroyWindow(box);
    EXPECT_EQ(VYR(VyrGetReadOnly)(control), 0);
    // The query on the dead control failed and stored this number, the same one the lookalike
    // window gives below.
    EXPECT_EQ(ReadLastMessage().id, 129);
}

// A window of a class of that name that carries no record is no control: the
// functions fail instead of reading through its empty extra word.
TEST_F(WindowOfClassTest, LookalikeWindowWithoutRecordIsNoControl) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    // Room for one pointer, like a control's extra word. Windows clears extra bytes at creation,
    // so the word reads as null.
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "vyr32class";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND lookalike = CreateWindowExA(0, "vyr32class", "", WS_CHILD, 0, 0, 10, 10, host.window(), nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(lookalike, nullptr);
    EXPECT_EQ(VYR(VyrGetCaretPos)(lookalike), -1);
    EXPECT_EQ(VYR(VyrGetReadOnly)(lookalike), 0);
    EXPECT_EQ(VYR(CloseVyr)(lookalike, 0), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(lookalike);
    UnregisterClassA("vyr32class", GetModuleHandleA(nullptr));
}

using ForeignHostTest = ControlTest;

TEST_F(ForeignHostTest, HostWindowOfAnotherClassCarriesAControl) {
    HWND carrier = CreateForeignHost(VYR(VbxProcessMessage), host.window(),
                                     WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP | VYR_READ_ONLY);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(carrier), 1);
    // A message the control leaves alone comes back unhandled: the host's own
    // default processing stores the text.
    int handled = -1;
    // The variable starts at -1, so a 0 afterwards must have been written by the call and not left
    // from before.
    VYR(VbxProcessMessage)(carrier, WM_GETTEXTLENGTH, 0, 0, &handled);
    EXPECT_EQ(handled, 0);
    SetWindowTextA(carrier, "carried");
    char text[32] = {};
    GetWindowTextA(carrier, text, sizeof text);
    EXPECT_STREQ(text, "carried");
    // A window without a control is not handled at all.
    handled = -1;
    EXPECT_EQ(VYR(VbxProcessMessage)(host.window(), WM_USER, 0, 0, &handled), 0);
    EXPECT_EQ(handled, 0);

    DestroyWindow(carrier);
    EXPECT_EQ(VYR(VyrGetReadOnly)(carrier), 0);
    ASSERT_EQ(host.notices().size(), 1u) << "the closing notice goes to the parent by its own path";
    EXPECT_EQ(host.notices()[0].message, 2724u);
    // The carrier no longer exists here; its handle is compared as a number only.
    EXPECT_EQ(host.notices()[0].wParam, WPARAM(carrier));
}

TEST_F(ForeignHostTest, FreedSlotIsReused) {
    // From the second round on, the control is attached after an earlier one gave its slot back.
    for (int round = 0; round < 3; ++round) {
        HWND carrier = CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD | VYR_WORD_WRAP);
        ASSERT_NE(carrier, nullptr);
        EXPECT_EQ(VYR(CloseVyr)(carrier, 0), 1);
        EXPECT_FALSE(IsWindow(carrier)) << "closing destroys the carrying window";
    }
}

}  // namespace

namespace {

// A control of another process is no control here: its extra word is an
// address in that process.
TEST_F(WindowOfClassTest, ControlOfAnotherProcessIsNoControl) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    // The other program is expected in the folder of the test program: the path is cut at its last
    // backslash and the file name appended.
    std::string program = std::string(path, strrchr(path, '\\')) + "\\vyrpad.exe";
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForInputIdle(pi.hProcess, 10000);
    HWND control = nullptr;
    // An idle process need not have its windows up yet, so the search repeats up to 200 times with
    // 25 ms between tries, about 5 seconds in all.
    for (int i = 0; i < 200 && !control; ++i) {
        HWND frame = FindWindowA("VyrPadFrame", nullptr);
        if (frame) control = FindWindowExA(frame, nullptr, VYR_CLASS_NAME, nullptr);
        if (!control) Sleep(25);
    }
    // A missing control must not leave the case here, or the started process would keep running.
    // The checks inside do not return early, and the failure is reported after the cleanup.
    if (control) {
        EXPECT_EQ(VYR(VyrGetCaretPos)(control), -1);
        EXPECT_EQ(VYR(VyrSetReadOnly)(control, 1), 0);
        EXPECT_EQ(VYR(CloseVyr)(control, 1), 0);
        EXPECT_EQ(ReadLastMessage().id, 129);
    }
    TerminateProcess(pi.hProcess, 0);
    // Termination is asynchronous; the wait lets the process and its windows disappear before a
    // later search by class name could find them.
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_NE(control, nullptr) << "the other program shows no control";
}

}  // namespace
