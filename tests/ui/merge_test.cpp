// Mail-merge fields through VyrMergeFields on a real control: double-
// underlined names replaced by data or by the host's answer to 2727.

#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Paragraph mark that ends the last line of a paragraph in the text read from a word-wrapped
// control.
constexpr char PARA = '\x15';

// Holds one control at a time, word-wrapped unless a test calls Make(0). SetFields turns column
// ranges into merge fields, VyrMergeFields replaces them, and Line and AnyField show what is left.
class MergeExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Make(1);
    }
    void TearDown() override {
        Close();
        ControlTest::TearDown();
    }
    void Make(int wordWrap) {
        Close();
        CreateParams p = ChildParams(WS_VISIBLE);
        p.wordWrap = wordWrap;
        window = VYR(CreateVyrWindow)(&p);
        // A failure here ends only Make. Coming from SetUp it also keeps the test body from
        // running, but a test that calls Make itself would go on.
        ASSERT_NE(window, nullptr);
    }
    void Close() {
        // The control may already be gone, because a test can let the host close it during a
        // merge.
        if (window && IsWindow(window)) {
            VYR(VyrSetModify)(window, 0);
            VYR(CloseVyr)(window, 0);
        }
        // Clearing the handle lets Close run again without harm, as it does when Make replaces a
        // control and TearDown follows.
        window = nullptr;
    }
    // The text, then each [first, last) column range double-underlined on line 0.
    void SetFields(const char* text, std::vector<std::pair<int, int>> fields) {
        ASSERT_EQ(VYR(InsertVyrText)(window, text, 0), 1);
        for (auto [a, b] : fields) {
            VYR(SelectVyrText)(window, 0, a, 0, b, 0);
            ASSERT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_DOUBLE_UNDERLINE, 1, 0), 1);
        }
        VYR(DeselectVyrText)(window, 0);
    }
    std::string Line(int line = 0) {
        char text[400] = {};
        VYR(VyrGetLine)(window, line, text, nullptr);
        return text;
    }
    bool AnyField() {
        // The search starts at the top of the document, so it finds a field on any line.
        int line = 0, col = 0, count = 0;
        return VYR(VyrLocateStyle)(window, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count) == 1;
    }
    HWND window = nullptr;
};

TEST_F(MergeExports, NamesAreReplacedByTheirData) {
    // The ranges cover the single letters "a" at column 5 and "b" at column 11; the end column is
    // not included.
    SetFields("Dear a and b\r\n", {{5, 6}, {11, 12}});
    ASSERT_TRUE(AnyField());
    EXPECT_EQ(VYR(VyrMergeFields)(window, "a|B", "1|2", 1), 1) << "names are compared without case";
    EXPECT_EQ(Line(), std::string("Dear 1 and 2") + PARA);
    EXPECT_FALSE(AnyField()) << "the replaced text loses the double underline";
}

TEST_F(MergeExports, BlanksAroundANameStayAndLoseTheUnderline) {
    // Columns 1 to 8 take in two blanks on each side of "name". The blanks are ignored when the
    // name is looked up but stay in the text.
    SetFields("x  name  y\r\n", {{1, 9}});
    EXPECT_EQ(VYR(VyrMergeFields)(window, "name", "longer data", 0), 1);
    EXPECT_EQ(Line(), std::string("x  longer data  y") + PARA);
    EXPECT_FALSE(AnyField());
}

TEST_F(MergeExports, MalformedListsAreRefused) {
    SetFields("a b\r\n", {{0, 1}, {2, 3}});
    struct Case {
        const char* names;
        const char* data;
        int message;
    } cases[] = {
        {"a||b", "1|2|3", 98}, {"|a", "1|2", 98}, {"", "", 98}, {"a|b", "1", 12}, {"a|", "1|", 12}, {"a", "1|2", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " / " + c.data);
        // Without the reset, a case that reported nothing could pass on the id left by the one
        // before.
        VYR(VyrResetLastMessage)();
        EXPECT_EQ(VYR(VyrMergeFields)(window, c.names, c.data, 0), 0);
        EXPECT_EQ(ReadLastMessage().id, c.message);
    }
    EXPECT_EQ(Line(), std::string("a b") + PARA) << "nothing replaced";
    // A null list is no error and leaves the fields alone: the merge with "|" below still finds
    // both a and b.
    EXPECT_EQ(VYR(VyrMergeFields)(window, nullptr, "1", 0), 1);
    EXPECT_EQ(VYR(VyrMergeFields)(window, "a", nullptr, 0), 1);
    EXPECT_EQ(VYR(VyrMergeFields)(host.window(), "a", "1", 0), 0);
    EXPECT_EQ(VYR(VyrMergeFields)(window, "a|b", "|", 0), 1) << "empty data items";
    // Both fields become empty, so only the blank between them remains.
    EXPECT_EQ(Line(), std::string(" ") + PARA);
}

TEST_F(MergeExports, UnlistedNamesAreAskedOfTheHost) {
    SetFields("p q r\r\n", {{0, 1}, {2, 3}, {4, 5}});
    // The answer travels back as a pointer in the LRESULT, so the text must outlive the callback;
    // a local buffer would not.
    static const char kAnswer[] = "QQ";
    std::vector<std::string> asked;
    bool disabled = false;
    host.answerNotice([&](const HostWindow::Notice& n) -> LRESULT {
        if (n.message != NOTIFY_MERGE_FIELD) return 0;
        asked.push_back(reinterpret_cast<const char*>(n.lParam));
        disabled = disabled || !IsWindowEnabled(window);
        return asked.back() == "q" ? LRESULT(kAnswer) : 0;
    });
    EXPECT_EQ(VYR(VyrMergeFields)(window, "p", "P", 0), 1);
    // "p" is in the list, so the host is not asked about it.
    EXPECT_EQ(asked, (std::vector<std::string>{"q", "r"}));
    EXPECT_TRUE(disabled) << "the control is disabled while the host answers";
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(Line(), std::string("P QQ r") + PARA);
    int line = 0, col = 0, count = 0;
    ASSERT_EQ(VYR(VyrLocateStyle)(window, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 1);
    // In "P QQ r" the unanswered r has moved from column 4 to 5, because "QQ" is one character
    // longer than "q".
    EXPECT_EQ(col, 5) << "a null answer leaves the field as it was";
}

TEST_F(MergeExports, AHostThatClosesTheControlEndsTheMerge) {
    SetFields("p q\r\n", {{0, 1}, {2, 3}});
    host.answerNotice([&](const HostWindow::Notice& n) -> LRESULT {
        // "p" is not in the list, so the first question already closes the control while the merge
        // is running. The merge must notice this and return 0.
        if (n.message == NOTIFY_MERGE_FIELD) VYR(CloseVyr)(window, 1);
        return 0;
    });
    EXPECT_EQ(VYR(VyrMergeFields)(window, "x", "1", 1), 0);
    EXPECT_FALSE(IsWindow(window));
    window = nullptr;
}

TEST_F(MergeExports, StyleLocationThroughTheExports) {
    SetFields("ab cd ef\r\n", {{3, 5}});
    int line = 0, col = 0, count = -1;
    ASSERT_EQ(VYR(VyrLocateStyle)(window, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 1);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(count, 2);
    line = 0;
    col = 4;
    // The argument after the style chooses between characters with it (1) and without it (0), and
    // the last one the direction, 1 for forward. From column 4, inside "cd", the first plain
    // character is at 5.
    ASSERT_EQ(VYR(VyrLocateStyleChar)(window, CSTYLE_DOUBLE_UNDERLINE, 0, &line, &col, 1), 1);
    EXPECT_EQ(col, 5) << "the first character without the bits";
    line = 0;
    col = 7;
    ASSERT_EQ(VYR(VyrLocateStyleChar)(window, CSTYLE_DOUBLE_UNDERLINE, 1, &line, &col, 0), 1);
    EXPECT_EQ(col, 4) << "backward to the last one with them";
    line = 5;
    col = 0;
    EXPECT_EQ(VYR(VyrLocateStyle)(window, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 0) << "outside the document";
    // A failed search leaves the caller's position unchanged.
    EXPECT_EQ(line, 5);
    line = 0;
    EXPECT_EQ(VYR(VyrLocateStyle)(window, CSTYLE_DOUBLE_UNDERLINE, &line, nullptr, &count), 0);
    EXPECT_EQ(VYR(VyrLocateStyleChar)(window, CSTYLE_DOUBLE_UNDERLINE, 1, nullptr, &col, 1), 0);
    EXPECT_EQ(VYR(VyrLocateStyle)(host.window(), CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 0);
    EXPECT_EQ(VYR(VyrLocateStyleChar)(host.window(), CSTYLE_DOUBLE_UNDERLINE, 1, &line, &col, 1), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(MergeExports, LongDataNeedsWordWrap) {
    const std::string data(150, 'd');
    SetFields("k\r\n", {{0, 1}});
    EXPECT_EQ(VYR(VyrMergeFields)(window, "k", data.c_str(), 0), 1);
    int end = 1 << 20, length = 0;
    std::string text(400, '\0');
    VYR(VyrSearchReplace)(window, text.data(), nullptr, SRCH_GET_TEXT, 0, &end, &length);
    // One mark ends the inserted line and the other the empty paragraph after it.
    EXPECT_EQ(text.substr(0, size_t(length)), data + PARA + PARA) << "re-wrapped, nothing lost";

    Make(0);
    SetFields("k\r\n", {{0, 1}});
    VYR(VyrResetLastMessage)();
    EXPECT_EQ(VYR(VyrMergeFields)(window, "k", data.c_str(), 0), 0);
    EXPECT_EQ(ReadLastMessage().id, 89);
    // Without word wrap the data cannot move on to further lines, so the merge is refused and the
    // name stays. Here the line comes back without a paragraph mark.
    EXPECT_EQ(Line(), "k");
}

}  // namespace
