/*
 * Checks how keys, menus and direct calls turn into commands, working through window messages and
 * the control's API calls and not through its record. A CallbackRecorder registered on the control
 * lists the commands announced and those run; with a veto set, keys can be tried without changing
 * the document. The key list serves twice, as the expected content of the accelerator resource and
 * as the presses sent to a control. The last cases compare the menu's greyed and checked items
 * with the state the control reports.
 */
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "tests/foundation/callback_recorder.h"
#include "tests/foundation/control_fixture.h"

namespace {

// A key with its modifiers and the command it should give. Cases that read the outcome from the
// recorder leave command at 0, as Press does not look at it.
struct Key {
    WORD vk;
    bool shift;
    bool control;
    bool alt;
    int command;
};

// The built-in keys: every one is a virtual key.
const Key kKeys[] = {
    {VK_PRIOR, 0, 0, 0, 600},  {VK_PRIOR, 1, 0, 0, 600},  {VK_NEXT, 0, 0, 0, 601},   {VK_NEXT, 1, 0, 0, 601},
    {VK_UP, 0, 0, 0, 602},     {VK_UP, 1, 0, 0, 602},     {VK_DOWN, 0, 0, 0, 603},   {VK_DOWN, 1, 0, 0, 603},
    {VK_LEFT, 0, 0, 0, 604},   {VK_LEFT, 1, 0, 0, 604},   {VK_RIGHT, 0, 0, 0, 605},  {VK_RIGHT, 1, 0, 0, 605},
    {VK_HOME, 0, 0, 0, 610},   {VK_HOME, 1, 0, 0, 610},   {VK_END, 0, 0, 0, 611},    {VK_END, 1, 0, 0, 611},
    {VK_UP, 0, 1, 0, 715},     {VK_UP, 1, 1, 0, 715},     {VK_DOWN, 0, 1, 0, 716},   {VK_DOWN, 1, 1, 0, 716},
    {VK_PRIOR, 0, 1, 0, 612},  {VK_PRIOR, 1, 1, 0, 612},  {VK_HOME, 0, 1, 0, 612},   {VK_HOME, 1, 1, 0, 612},
    {VK_NEXT, 0, 1, 0, 613},   {VK_NEXT, 1, 1, 0, 613},   {VK_END, 0, 1, 0, 613},    {VK_END, 1, 1, 0, 613},
    {VK_RIGHT, 0, 1, 0, 620},  {VK_RIGHT, 1, 1, 0, 620},  {VK_LEFT, 0, 1, 0, 621},   {VK_LEFT, 1, 1, 0, 621},
    {VK_BACK, 0, 1, 0, 745},   {VK_DELETE, 0, 0, 0, 606}, {VK_TAB, 1, 0, 0, 609},    {VK_TAB, 0, 1, 0, 614},
    {VK_TAB, 0, 0, 0, 608},    {'T', 0, 1, 0, 608},       {VK_F9, 0, 0, 0, 615},     {VK_F5, 0, 1, 0, 616},
    {VK_F9, 1, 0, 0, 617},     {'J', 0, 0, 1, 619},       {VK_F8, 0, 0, 0, 622},     {'A', 0, 1, 0, 625},
    {VK_DELETE, 1, 0, 0, 628}, {VK_INSERT, 0, 1, 0, 629}, {VK_INSERT, 1, 0, 0, 630}, {VK_F8, 0, 0, 1, 632},
    {'M', 0, 0, 1, 624},       {VK_F5, 0, 0, 0, 633},     {VK_F6, 0, 0, 0, 636},     {VK_F1, 0, 0, 0, 637},
    {VK_F7, 0, 0, 0, 741},     {VK_F8, 1, 0, 0, 638},     {VK_BACK, 0, 0, 1, 638},   {VK_INSERT, 0, 0, 0, 639},
    {VK_F3, 0, 0, 0, 640},     {VK_F3, 1, 0, 0, 641},     {VK_F3, 0, 1, 0, 642},     {VK_F4, 0, 0, 0, 643},
    {VK_F4, 1, 0, 0, 645},     {VK_F10, 0, 0, 0, 646},    {'0', 0, 0, 1, 647},       {'4', 0, 0, 1, 652},
    {'5', 0, 0, 1, 653},       {'6', 0, 0, 1, 651},       {'7', 0, 0, 1, 654},       {VK_F10, 0, 0, 1, 655},
    {'8', 0, 0, 1, 657},       {'9', 0, 0, 1, 658},       {'L', 0, 0, 1, 659},       {'R', 0, 0, 1, 660},
    {'T', 0, 0, 1, 662},       {'B', 0, 0, 1, 729},       {'N', 0, 0, 1, 748},       {'S', 0, 0, 1, 730},
    {'1', 0, 0, 1, 731},       {'2', 0, 0, 1, 732},       {VK_RETURN, 0, 1, 0, 670},
};

// Builds the flag byte an ACCEL entry uses, for comparison with the resource. Shift+Delete gives 1
// + 4 = 5, and Ctrl+Shift+Up gives 1 + 4 + 8 = 13.
BYTE VirtFlags(const Key& k) {
    return BYTE(FVIRTKEY | (k.shift ? FSHIFT : 0) | (k.control ? FCONTROL : 0) | (k.alt ? FALT : 0));
}

// A key as the system delivers it: Alt combinations and F10 come as system keys.
LRESULT Press(HWND window, const Key& k) {
    // Lives until the send has returned, so the modifiers are down while the control looks them
    // up.
    HeldKeys held(k.shift, k.control, k.alt);
    bool system = k.alt || k.vk == VK_F10;
    // Bit 29 of lParam says that Alt is down, and is set for Alt keys only. F10 alone arrives as a
    // system key without it, with the plain repeat count of 1.
    return SendMessageA(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, k.vk, k.alt ? LPARAM(1) << 29 : 1);
}

class CommandsTest : public ControlTest {
protected:
    // Closes the window before the base fixture goes away; IsWindow skips one that the case has
    // closed itself.
    void TearDown() override {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    // Does not close a window made earlier, so a case that calls it again has to close the first
    // one itself.
    HWND Make(int readOnly = 0) {
        CreateParams p = ChildParams();
        p.readOnly = readOnly;
        window = VYR(CreateVyrWindow)(&p);
        return window;
    }
    HWND window = nullptr;
};

TEST(AcceleratorResource, HoldsExactlyTheBuiltInKeys) {
    HACCEL table = LoadAcceleratorsA(VyrModule(), "VyrAccTable");
    ASSERT_NE(table, nullptr);
    // With a null buffer the call only returns the number of entries, which sizes the vector for
    // the second call.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    ASSERT_EQ(count, 79);
    std::vector<ACCEL> entries(count);
    ASSERT_EQ(CopyAcceleratorTableA(table, entries.data(), count), count);
    // Multisets make the order in the resource irrelevant, while an entry that is there twice
    // still counts as a difference.
    std::multiset<std::tuple<int, int, int>> got, wanted;
    // The mask drops the top bit, which marks the last entry of an accelerator resource and which
    // VirtFlags does not set.
    for (const ACCEL& a : entries) got.insert({a.fVirt & 0x7F, a.key, a.cmd});
    for (const Key& k : kKeys) wanted.insert({VirtFlags(k), k.vk, k.command});
    EXPECT_EQ(got, wanted);
}

// The host vetoes every command, so the keys show their command without running it.
TEST_F(CommandsTest, EveryBuiltInKeyRunsItsCommand) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    // Refuses the command event and lets other events pass. A command is announced before the veto
    // takes effect, so it shows in commandsAnnounced but not in commandsRun.
    recorder.veto = [](WPARAM code, LPARAM) { return code == VYR_EVENT_COMMAND; };
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    for (const Key& k : kKeys) {
        SCOPED_TRACE(testing::Message() << "key " << k.vk << " shift " << k.shift << " ctrl " << k.control << " alt "
                                        << k.alt);
        recorder.calls.clear();
        EXPECT_EQ(Press(window, k), 1) << "an accelerator key is taken";
        EXPECT_EQ(recorder.commandsAnnounced(), std::vector<int>{k.command});
        EXPECT_TRUE(recorder.commandsRun().empty()) << "vetoed";
    }
}

TEST_F(CommandsTest, MenuShortcutLabelsThatAreNoKeysRunNothing) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    // None of these letters is in kKeys with Ctrl. B is there, but with Alt.
    for (WORD letter : {'X', 'C', 'V', 'Z', 'B', 'F', 'Y'}) {
        SCOPED_TRACE(letter);
        recorder.calls.clear();
        Press(window, Key{letter, false, true, false, 0});
        EXPECT_TRUE(recorder.commandsAnnounced().empty());
    }
}

TEST_F(CommandsTest, HostAcceleratorTableReplacesTheBuiltInOne) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    recorder.veto = [](WPARAM code, LPARAM) { return code == VYR_EVENT_COMMAND; };
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    // Select All sits on Ctrl+Q here, a key the built-in table does not have, so an announcement
    // for it can only come from this table.
    ACCEL own = {FVIRTKEY | FCONTROL, 'Q', CMD_SELECT_ALL};
    HACCEL table = CreateAcceleratorTableA(&own, 1);
    ASSERT_EQ(VYR(VyrSetAccelHandle)(window, table), 1);
    Press(window, Key{'Q', false, true, false, 0});
    Press(window, Key{VK_DELETE, false, false, false, 0});
    // Delete was pressed too, but gives nothing while the host's table is set, as the two tables
    // are not merged.
    EXPECT_EQ(recorder.commandsAnnounced(), std::vector<int>{CMD_SELECT_ALL}) << "only the host's keys";

    ASSERT_EQ(VYR(VyrSetAccelHandle)(window, nullptr), 1);
    recorder.calls.clear();
    Press(window, Key{VK_DELETE, false, false, false, 0});
    EXPECT_EQ(recorder.commandsAnnounced(), std::vector<int>{CMD_DELETE_CHAR}) << "the built-in table again";
    // Destroyed only after the control has gone back to its built-in table, so it holds no dead
    // handle when the next key comes.
    DestroyAcceleratorTable(table);

    VYR(VyrSetFlags)(window, 1, FLAG_NO_ACCELERATORS);
    recorder.calls.clear();
    Press(window, Key{VK_DELETE, false, false, false, 0});
    EXPECT_TRUE(recorder.commandsAnnounced().empty()) << "no keys at all";
}

TEST_F(CommandsTest, SpeedKeySwitchesOnlyTheKeys) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    const Key del = {VK_DELETE, false, false, false, CMD_DELETE_CHAR};

    // The call returns the setting it replaces: 1 the first time, as keys start switched on, then
    // 0.
    EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, CMD_DELETE_CHAR, 0), 1);
    EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, CMD_DELETE_CHAR, 0), 0) << "the previous setting";
    // Compare the 1 that a translated key returns further down: here no command is sent, and the
    // key takes the ordinary path.
    EXPECT_EQ(Press(window, del), 0) << "the key goes on as an ordinary key";
    EXPECT_TRUE(recorder.commandsRun().empty()) << "the Delete key does nothing";

    recorder.calls.clear();
    EXPECT_EQ(VYR(VyrCommand)(window, CMD_DELETE_CHAR), 1);
    SendMessageA(window, WM_COMMAND, CMD_DELETE_CHAR, 0);
    EXPECT_EQ(recorder.commandsRun(), (std::vector<int>{CMD_DELETE_CHAR, CMD_DELETE_CHAR}))
        << "VyrCommand and WM_COMMAND still run it";

    EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, CMD_DELETE_CHAR, 1), 0);
    recorder.calls.clear();
    EXPECT_EQ(Press(window, del), 1);
    EXPECT_EQ(recorder.commandsRun(), std::vector<int>{CMD_DELETE_CHAR});

    // None of these identifiers has a setting, and the answer is 0. 599 and 800 test the two
    // edges.
    for (int id : {599, 800, -1, 0}) EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, id, 0), 0) << id;
    // The 1 is the old setting, which tells 799 apart from the refused identifiers above. The next
    // call switches it on again and returns the 0 just stored.
    EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, 799, 0), 1) << "every id up to 799 has its byte";
    EXPECT_EQ(VYR(VyrEnableSpeedKey)(window, 799, 1), 0);
    // The key was switched on again above, so the control itself would answer 1; the 0 shows that
    // another window is turned away.
    EXPECT_EQ(VYR(VyrEnableSpeedKey)(host.window(), CMD_DELETE_CHAR, 0), 0);
}

TEST_F(CommandsTest, VyrCommandRunsOnlyEnabledCommands) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    ASSERT_EQ(VYR(VyrMenuEnable)(window, CMD_COPY), MF_GRAYED) << "no block to copy";
    // The result is 1 although nothing was sent, so it does not tell whether the command ran; the
    // recorder does.
    EXPECT_EQ(VYR(VyrCommand)(window, CMD_COPY), 1);
    EXPECT_TRUE(recorder.commandsAnnounced().empty()) << "a greyed command is not sent";

    EXPECT_EQ(VYR(VyrCommand)(window, CMD_SELECT_ALL), 1);
    EXPECT_EQ(recorder.commandsRun(), std::vector<int>{CMD_SELECT_ALL}) << "an enabled command runs";
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_COPY), MF_GRAYED) << "all of an empty document is no block";
}

TEST_F(CommandsTest, VyrCommandSendsNothingToAWindowThatIsNoControl) {
    EXPECT_EQ(VYR(VyrCommand)(host.window(), CMD_SELECT_ALL), 0);
    // The refused call leaves message 129 to be read, and the host's window gets no WM_COMMAND
    // although it is a valid window.
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_TRUE(host.commands().empty());
}

// Toggles kept in the record show in the check marks; the editing ones are
// refused by a read-only control, the view ones are not.
TEST_F(CommandsTest, ReadOnlyControlRefusesEditingCommandsOnly) {
    struct Case {
        int id;
        bool editing;
    } cases[] = {{CMD_TOGGLE_INSERT, true},  {CMD_PROTECTION_LOCK, true},   {CMD_SNAP_TO_GRID, true},
                 {CMD_INLINE_IME, true},     {CMD_HYPERLINK_CURSOR, false}, {CMD_RULER, false},
                 {CMD_STATUS_RIBBON, false}, {CMD_SHOW_HIDDEN, false},      {CMD_PARA_MARKER, false},
                 {CMD_EDIT_FOOTNOTE, false}, {CMD_FIELD_NAMES, false}};
    for (int readOnly : {0, 1}) {
        ASSERT_NE(Make(readOnly), nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (readOnly ? " read-only" : " editable"));
            // The check mark is read before and after, so it does not matter in which state each
            // toggle starts.
            int before = VYR(VyrMenuSelect)(window, c.id);
            SendMessageA(window, WM_COMMAND, WPARAM(c.id), 0);
            bool flipped = VYR(VyrMenuSelect)(window, c.id) != before;
            EXPECT_EQ(flipped, !(readOnly && c.editing));
        }
        // Make does not close the old window, so the editable control goes before the read-only
        // one is created.
        VYR(CloseVyr)(window, 1);
    }
}

// Collects the identifiers depth first. A submenu is entered and not listed itself; separators,
// which have identifier 0, and items for which GetMenuItemID returns -1 are skipped.
std::vector<UINT> MenuCommandIds(HMENU menu) {
    std::vector<UINT> ids;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            auto more = MenuCommandIds(sub);
            ids.insert(ids.end(), more.begin(), more.end());
        } else if (UINT id = GetMenuItemID(menu, i); id && id != UINT(-1)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The identifier has to be in the menu. For a missing item GetMenuState returns -1, and with all
// bits set both this and Checked would answer true.
bool Greyed(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; }
bool Checked(HMENU menu, UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// WM_INITMENU of the built-in menu sets every item but Help from the menu state.
TEST_F(CommandsTest, BuiltInMenuFollowsTheMenuState) {
    // A child window cannot have a menu, so this case needs an overlapped window without a parent.
    CreateParams p = ChildParams();
    p.windowStyle = WS_OVERLAPPEDWINDOW;
    p.hwndParent = nullptr;
    p.showMenu = 1;
    p.userCanClose = 1;
    window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    HMENU menu = GetMenu(window);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids = MenuCommandIds(menu);
    ASSERT_EQ(ids.size(), 124u);

    // Greys and checks each item beforehand, so that one which WM_INITMENU does not touch can be
    // told apart: Help stays greyed and New stays checked.
    for (UINT id : ids) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    }
    SendMessageA(window, WM_INITMENU, WPARAM(menu), 0);
    for (UINT id : ids) {
        SCOPED_TRACE(id);
        if (id == CMD_HELP) {
            EXPECT_TRUE(Greyed(menu, id)) << "Help is left as it is";
            continue;
        }
        EXPECT_EQ(Greyed(menu, id), VYR(VyrMenuEnable)(window, int(id)) == MF_GRAYED);
    }
    EXPECT_FALSE(Checked(menu, CMD_BOLD)) << "checked from the menu state";
    EXPECT_TRUE(Checked(menu, CMD_PROTECTION_LOCK)) << "on at creation";
    EXPECT_FALSE(Checked(menu, CMD_CREATE_FIRST_HEADER)) << "in the check list without a rule";
    EXPECT_TRUE(Checked(menu, CMD_NEW)) << "not in the check list";

    VYR(VyrSetReadOnly)(window, 1);
    // The items change when WM_INITMENU arrives, so the message is sent again after the switch to
    // read-only.
    SendMessageA(window, WM_INITMENU, WPARAM(menu), 0);
    EXPECT_TRUE(Greyed(menu, CMD_SAVE));
    EXPECT_FALSE(Greyed(menu, CMD_SELECT_ALL));
    // Undoes the greying and checking forced on the items above, which WM_INITMENU leaves in place
    // for some of them.
    for (UINT id : ids) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | MF_ENABLED);
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
    }
}

}  // namespace
