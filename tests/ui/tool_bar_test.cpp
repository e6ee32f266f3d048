// The tool bar of a real control: its buttons pressed, its combo boxes typed
// into, the host's 2729 notices counted.

#include <string>

#include "tests/foundation/control_fixture.h"
#include "ui/dialog_ids.h"

namespace {

class ToolBarTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        CreateParams p = ChildParams(WS_VISIBLE);
        p.showToolBar = 1;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(VYR(InsertVyrText)(window, "plain text\r\n", 1), 1);
        VYR(SetVyrCursorPos)(window, 0, 3, 1);
        Pump();
    }
    void TearDown() override {
        if (window) {
            VYR(VyrSetModify)(window, 0);
            VYR(CloseVyr)(window, 0);
        }
        ControlTest::TearDown();
    }
    HWND Bar() const { return FindWindowExA(window, nullptr, "#32770", nullptr); }
    // Runs what the bar posted (the refresh after a change).
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Press(int id) {
        SendDlgItemMessageA(Bar(), id, BM_CLICK, 0, 0);
        Pump();
    }
    uint32_t TypedStyle() {
        DWORD style = 0;
        int points = 0;
        char face[64] = {};
        VYR(GetFontInfo)(window, VYR(VyrGetEffectiveFont)(window), face, &points, &style);
        return style;
    }
    int TypedPoints() {
        DWORD style = 0;
        int points = 0;
        char face[64] = {};
        VYR(GetFontInfo)(window, VYR(VyrGetEffectiveFont)(window), face, &points, &style);
        return points;
    }
    void Enter(int comboId, const char* text) {
        HWND combo = GetDlgItem(Bar(), comboId);
        HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
        ASSERT_NE(edit, nullptr);
        SetWindowTextA(edit, text);
        SendMessageA(edit, WM_CHAR, 13, 0);
        Pump();
    }
    std::string Item(int id) {
        char text[64] = {};
        GetDlgItemTextA(Bar(), id, text, sizeof text);
        return text;
    }
    HWND window = nullptr;
};

TEST_F(ToolBarTest, TheBarSitsOnTopWithItsControls) {
    HWND bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    for (int id : {IDC_TB_STATE, IDC_TB_FONT, IDC_TB_POINTS, IDC_TB_BOLD, IDC_TB_ITALIC, IDC_TB_UNDERLINE, IDC_TB_RIGHT,
                   IDC_TB_CENTER, IDC_TB_DOUBLE_SPACE, IDC_TB_INDENT_LEFT, IDC_TB_INDENT_RIGHT, IDC_TB_INDENT_HANGING})
        EXPECT_NE(GetDlgItem(bar, id), nullptr) << id;
    EXPECT_EQ(Item(IDC_TB_STATE), "") << "ordinary text";
    EXPECT_GT(SendDlgItemMessageA(bar, IDC_TB_FONT, CB_GETCOUNT, 0, 0), 0) << "the faces are listed";
    EXPECT_EQ(std::stoi(Item(IDC_TB_POINTS)), TypedPoints());
    RECT r = {};
    GetWindowRect(bar, &r);
    POINT top = {r.left, r.top};
    ScreenToClient(window, &top);
    EXPECT_EQ(top.y, 0);
}

TEST_F(ToolBarTest, BoldFlipsOncePerPressAndTheHostIsTold) {
    ASSERT_FALSE(TypedStyle() & CSTYLE_BOLD);
    Press(IDC_TB_BOLD);
    EXPECT_TRUE(TypedStyle() & CSTYLE_BOLD) << "one press, one change";
    Press(IDC_TB_ITALIC);
    EXPECT_TRUE(TypedStyle() & CSTYLE_ITALIC);
    // A redraw of a pressed button changes nothing.
    InvalidateRect(GetDlgItem(Bar(), IDC_TB_ITALIC), nullptr, FALSE);
    UpdateWindow(GetDlgItem(Bar(), IDC_TB_ITALIC));
    Pump();
    EXPECT_TRUE(TypedStyle() & CSTYLE_ITALIC);

    // The cursor moves into bold text: the host hears of it, and bold turns off there.
    VYR(SelectVyrText)(window, 0, 0, 0, 5, 0);
    VYR(SetVyrCharStyle)(window, CSTYLE_BOLD, 1, 0);
    VYR(DeselectVyrText)(window, 0);
    host.clear();
    SendMessageA(window, WM_KEYDOWN, VK_HOME, 0);
    Pump();
    EXPECT_GE(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).size(), 1u);
    ASSERT_TRUE(TypedStyle() & CSTYLE_BOLD);
    Press(IDC_TB_BOLD);
    EXPECT_FALSE(TypedStyle() & CSTYLE_BOLD) << "pressing bold in bold text turns it off";
}

TEST_F(ToolBarTest, SizesTypedWithEnterAreWholeNumbers) {
    Enter(IDC_TB_POINTS, "20");
    EXPECT_EQ(TypedPoints(), 20);
    for (const char* bad : {"abc", "0", "-4", ""}) {
        SCOPED_TRACE(bad);
        Enter(IDC_TB_POINTS, bad);
        EXPECT_EQ(TypedPoints(), 20) << "not applied";
    }
}

TEST_F(ToolBarTest, AFaceTypedWithEnterIsApplied) {
    HWND box = GetDlgItem(Bar(), IDC_TB_FONT);
    const int count = int(SendMessageA(box, CB_GETCOUNT, 0, 0));
    ASSERT_GT(count, 0);
    char current[64] = {};
    int points = 0;
    DWORD style = 0;
    VYR(GetFontInfo)(window, VYR(VyrGetEffectiveFont)(window), current, &points, &style);
    std::string other;
    for (int i = 0; i < count && other.empty(); ++i) {
        char face[64] = {};
        if (SendMessageA(box, CB_GETLBTEXTLEN, i, 0) < LRESULT(sizeof face))
            SendMessageA(box, CB_GETLBTEXT, i, LPARAM(face));
        if (face[0] && _stricmp(face, current) != 0 && strlen(face) <= 30) other = face;
    }
    if (other.empty()) GTEST_SKIP() << "one face only";
    Enter(IDC_TB_FONT, other.c_str());
    char now[64] = {};
    VYR(GetFontInfo)(window, VYR(VyrGetEffectiveFont)(window), now, &points, &style);
    EXPECT_EQ(_stricmp(now, other.c_str()), 0) << now << " / " << other;
}

TEST_F(ToolBarTest, ReadOnlyDisablesTheCharacterControlsAndParagraphButtonsRefuse) {
    DWORD before = 0, after = 0;
    VYR(VyrGetParaInfo)
    (window, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &before);
    VYR(VyrSetReadOnly)(window, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Bar(), IDC_TB_FONT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Bar(), IDC_TB_BOLD)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Bar(), IDC_TB_CENTER)));
    Press(IDC_TB_CENTER);
    VYR(VyrGetParaInfo)
    (window, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &after);
    EXPECT_EQ(after, before);
    VYR(VyrSetReadOnly)(window, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(Bar(), IDC_TB_BOLD)));
    Press(IDC_TB_CENTER);
    VYR(VyrGetParaInfo)
    (window, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &after);
    EXPECT_TRUE(after & PFLAG_CENTER);
}

TEST_F(ToolBarTest, ToggledOffAndOnTheBarIsRebuilt) {
    SendMessageA(window, WM_COMMAND, CMD_TOOLBAR, 0);
    Pump();
    EXPECT_EQ(Bar(), nullptr);
    SendMessageA(window, WM_COMMAND, CMD_TOOLBAR, 0);
    Pump();
    ASSERT_NE(Bar(), nullptr);
    EXPECT_GT(SendDlgItemMessageA(Bar(), IDC_TB_FONT, CB_GETCOUNT, 0, 0), 0);
    Enter(IDC_TB_POINTS, "18");
    EXPECT_EQ(TypedPoints(), 18) << "the edit subclass is installed again";
}

}  // namespace
