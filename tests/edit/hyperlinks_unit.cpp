/*
 * Checks how links are recognised, read, deleted and reported to the host. A link is a run of
 * visible text in a link format, and its code is the hidden text just before it, which may begin
 * on an earlier line. The fixture describes such text with a second string of format letters, one
 * for each character. The calls take a position on the link text, or the cursor, and find both
 * parts from there.
 */
#include <cstring>

#include "format/font_table.h"
#include "tests/edit/edit_fixture.h"

namespace {

constexpr char GUARD = char(0xAA);

// An output buffer of 302 bytes with 16 guard bytes behind it; a write past the 302 changes a
// guard byte and shows in guarded().
struct LinkBuf {
    LinkBuf() { memset(bytes, GUARD, sizeof bytes); }
    char bytes[302 + 16];
    // The bounded length keeps a missing terminator from running the read into the guard bytes.
    std::string str() const { return std::string(bytes, strnlen(bytes, 302)); }
    bool guarded() const {
        for (int i = 302; i < int(sizeof bytes); ++i)
            if (bytes[i] != GUARD) return false;
        return true;
    }
};

class Hyperlinks : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        hidden = MakeFont(CSTYLE_HIDDEN);
        link = Colored(CSTYLE_DOUBLE_UNDERLINE, RGB(0, 0, 0));
    }
    // Starts from a copy of entry 0, so the format differs from plain text only in the added style
    // and the colour.
    int Colored(uint32_t style, COLORREF color) {
        FontEntry f = rec->fontTable[0];
        f.style |= style;
        f.textColor = color;
        return FindOrCreateFormat(rec, 0, f);
    }
    // Lines with their formats: 'h' hidden, 'l' link, '.' plain.
    void Doc(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::vector<std::string> text;
        for (auto& [t, f] : lines) text.push_back(t);
        SetLines(text);
        for (int i = 0; i < int(lines.size()); ++i) {
            std::vector<int> ids;
            for (char f : lines[i].second) ids.push_back(f == 'h' ? hidden : f == 'l' ? link : 0);
            if (!ids.empty()) SetIds(i, ids);
        }
    }
    int hidden = 0, link = 0;
};

TEST_F(Hyperlinks, WhichFormatsAreHypertext) {
    const int red = Colored(CSTYLE_DOUBLE_UNDERLINE, RGB(255, 0, 0));
    const int black = Colored(0, RGB(0, 0, 0));
    const int styled = MakeFont(CSTYLE_HYPERLINK);
    EXPECT_EQ(rec->linkStyleMask, 0x100u);
    EXPECT_EQ(IsHypertextFont(rec, link), 1) << "double underline in the link colour";
    EXPECT_EQ(IsHypertextFont(rec, red), 0);
    EXPECT_EQ(IsHypertextFont(rec, black), 0) << "no bit of the mask";
    EXPECT_EQ(IsHypertextFont(rec, MakeFont(CSTYLE_DOUBLE_UNDERLINE)), 0) << "the automatic colour";
    EXPECT_EQ(IsHypertextFont(rec, hidden), 0);
    // An id outside the font table is answered with 0.
    EXPECT_EQ(IsHypertextFont(rec, 999), 0);
    rec->linkStyleMask |= CSTYLE_HYPERLINK;  // the hyperlink style was used
    // With the hyperlink style in the mask, double underline in the link colour no longer counts,
    // and the style alone is enough without that colour.
    EXPECT_EQ(IsHypertextFont(rec, link), 0);
    EXPECT_EQ(IsHypertextFont(rec, styled), 1);
}

TEST_F(Hyperlinks, ReadsTheCodeOverLinesAndTheWholeLinkText) {
    Make(0);  // no wrap joins the lines
    // The formats from SetUp belong to the control that Make replaced, so they are made again in
    // the new one.
    hidden = MakeFont(CSTYLE_HIDDEN);
    link = Colored(CSTYLE_DOUBLE_UNDERLINE, RGB(0, 0, 0));
    Doc({{"ab http:", "...hhhhh"}, {"//x", "hhh"}, {"Click me", "lllll..."}, {"", ""}});
    LinkBuf linkText, code;
    EXPECT_EQ(VyrGetHypertext2(window, 2, 3, linkText.bytes, code.bytes, 1), 1);
    EXPECT_EQ(linkText.str(), "Click");
    EXPECT_EQ(code.str(), "http://x");
    EXPECT_TRUE(linkText.guarded() && code.guarded());
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ((std::vector<int>{rec->hilightBegLine, rec->hilightBegCol, rec->hilightEndLine, rec->hilightEndCol}),
              (std::vector<int>{0, 3, 2, 5}));
    rec->hilightType = SEL_NONE;
    for (auto [line, col] : {std::pair{2, 6}, {2, -1}, {2, 99}, {4, 0}, {99, 0}})
        EXPECT_EQ(VyrGetHypertext2(window, line, col, nullptr, nullptr, 0), 0) << line << "," << col;
    Cursor(2, 0);
    EXPECT_EQ(VyrGetHypertext(window, nullptr, code.bytes), 1);
    // With this flag set the call refuses, although the cursor is still on the link.
    rec->mouseInRuler = 1;
    EXPECT_EQ(VyrGetHypertext(window, linkText.bytes, code.bytes), 0);
}

TEST_F(Hyperlinks, LongPartsAreCut) {
    const std::string a(200, 'a'), b(200, 'b');
    Doc({{a, std::string(200, 'h')}, {b, std::string(200, 'h')}, {a, std::string(200, 'l')}, {b, std::string(200, 'l')}});
    LinkBuf linkText, code;
    // The position is in the second half of the link, yet the text starts with the first half.
    // Both parts are 400 characters long and are cut to 299 for the link text, 300 for the code.
    EXPECT_EQ(VyrGetHypertext2(window, 3, 0, linkText.bytes, code.bytes, 0), 1);
    EXPECT_EQ(linkText.str(), a + std::string(99, 'b'));
    EXPECT_EQ(code.str(), a + std::string(100, 'b'));
    EXPECT_TRUE(linkText.guarded() && code.guarded());
}

TEST_F(Hyperlinks, DeletingALinkTakesItsCode) {
    Doc({{"x[code]link y\x15", ".hhhhhhllll..."}});
    EXPECT_EQ(VyrDeleteHypertext(window, 0, 0, 0), 0) << "not on link text";
    // Column 9 is the n of "link"; the x before the code and the blank behind the link stay.
    EXPECT_EQ(VyrDeleteHypertext(window, 0, 9, 0), 1);
    EXPECT_EQ(Lines()[0], "x y\x15");
    Doc({{"x link y\x15", "..llll..."}});
    EXPECT_EQ(VyrDeleteHypertext(window, 0, 3, 0), 1);
    EXPECT_EQ(Lines()[0], "x  y\x15") << "no code: the text alone";
    // Backspace over the last character of a link removes the code too.
    Doc({{"x[c]L y\x15", ".hhhl..."}});
    // Column 5 is just behind the L, so the backspace removes the link's only visible character.
    Cursor(0, 5);
    DeletePrevChar(rec);
    EXPECT_EQ(Lines()[0], "x y\x15");
    Doc({{"x[c]L y\x15", ".hhhl..."}});
    Cursor(0, 4);
    DeleteCurChar(rec);
    EXPECT_EQ(Lines()[0], "x y\x15");
}

HypertextNotice seen;
int calls;
LRESULT CALLBACK RecordNotice(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != NOTIFY_HYPERLINK) return 0;
    ++calls;
    EXPECT_EQ(HWND(wParam), control);
    // The record is copied, because the pointer is only relied on during the call.
    seen = *reinterpret_cast<HypertextNotice*>(lParam);
    // An arbitrary value that must come back as the result of NotifyHypertext.
    return 7;
}

TEST_F(Hyperlinks, AClickNotifiesTheHostWithTheRecord) {
    calls = 0;
    Doc({{"[c]go\x15", "hhhll."}});
    Cursor(0, 4);
    rec->hwndParent = nullptr;
    EXPECT_EQ(NotifyHypertext(rec, 0), 0) << "no one to tell";
    rec->msgCallback = RecordNotice;
    EXPECT_EQ(NotifyHypertext(rec, 1), 7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.hWnd, window);
    EXPECT_STREQ(seen.codeText, "[c]");
    EXPECT_STREQ(seen.linkText, "go");
    EXPECT_EQ(seen.clickKind, 1);
    // Column 0 lies on the hidden code, which does not count as being on the link, so the host is
    // not called again.
    Cursor(0, 0);
    EXPECT_EQ(NotifyHypertext(rec, 0), 0) << "no link at the cursor";
    EXPECT_EQ(calls, 1);
    rec->msgCallback = nullptr;
}

TEST_F(Hyperlinks, SkipHiddenForwardLeavesHiddenText) {
    Doc({{"ab", "hh"}, {"cd\x15", "h.."}});
    Cursor(0, 0);
    EXPECT_EQ(SkipHiddenForward(rec), 1);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 1);
    EXPECT_EQ(rec->motionCode, MOTION_BACK);
}

}  // namespace
