// Pages as a host sees them, on real controls in print view with the screen
// as the reference device: a letter page whose body runs from y 48 to 912
// (864 pixels) and, with two columns half an inch apart, columns of 264
// pixels with the second at x 312.
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Nine inches at 96 dpi. Dividing it by a line height drops the remainder, since a line that fits
// only in part goes to the next page.
constexpr int kBodyHeight = 864;

// Windows made through Make are kept in windows_ and closed before the base class tears down. Make
// only sets the text, so a test has to paginate before it reads pages or line positions.
class PagesTest : public ControlTest {
protected:
    void TearDown() override {
        for (HWND w : windows_) VYR(CloseVyr)(w, 1);
        ControlTest::TearDown();
    }
    HWND Make(int pageMode, int paragraphs, DWORD style = 0) {
        CreateParams p = ChildParams(style);
        p.printView = 1;
        p.pageMode = pageMode;
        HWND w = VYR(CreateVyrWindow)(&p);
        // ASSERT_NE needs a function that returns void, so a failed create is only recorded here
        // and the helper goes on with a null window.
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        for (int i = 0; i < paragraphs; ++i) SetLine(w, i, "Paragraph " + std::to_string(i) + "\x15");
        return w;
    }
    static void SetLine(HWND w, int line, const std::string& text) {
        EXPECT_EQ(VYR(VyrSetLine)(w, line, text.c_str(), nullptr), 1) << line;
    }
    // The positions start at -1 because 0 is a valid answer; a value that was not written then
    // stands out.
    struct Info {
        int colX = -1, y = -1, height = -1;
        DWORD flags = 0, info = 0;
    };
    static Info InfoOf(HWND w, int line) {
        Info i;
        EXPECT_EQ(VYR(VyrGetLineInfo)(w, line, nullptr, nullptr, nullptr, &i.colX, &i.y, &i.height, &i.flags, &i.info),
                  1);
        return i;
    }
    static int First(HWND w, int page) { return VYR(VyrGetPageFirstLine)(w, page); }
    std::vector<HWND> windows_;
};

TEST_F(PagesTest, ExportsOnAWindowThatIsNoControl) {
    HWND other = host.window();
    int page = 7, offset = 7, width = 7, height = 7;
    // The calls run in table order while the array is filled, before the first check. Failure is 0
    // except for VyrPageFromLine, where 0 is a valid page and -1 is used.
    struct Case {
        const char* name;
        int result, expected;
    } cases[] = {
        {"VyrRepaginate", VYR(VyrRepaginate)(other, 1), 0},
        {"VyrGetPagePos", VYR(VyrGetPagePos)(other, &page, &offset), 0},
        {"VyrSetPagePos", VYR(VyrSetPagePos)(other, 0, 0), 0},
        {"VyrPosPage", VYR(VyrPosPage)(other, 0), 0},
        {"VyrPageFromLine", VYR(VyrPageFromLine)(other, 0), -1},
        {"VyrGetPageOrient", VYR(VyrGetPageOrient)(other, 0), 0},
        {"VyrGetPageOrientEx", VYR(VyrGetPageOrientEx)(other, 0, &width, &height), 0},
        {"VyrGetPageFirstLine", VYR(VyrGetPageFirstLine)(other, 0), 0},
        {"VyrGetDispPageNo", VYR(VyrGetDispPageNo)(other, 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // The message id read here is the one left after the last call in the table.
    EXPECT_EQ(ReadLastMessage().id, 129);
    // A failed call leaves the caller's variables as they were.
    EXPECT_EQ(page, 7);
    EXPECT_EQ(width, 7);
}

TEST_F(PagesTest, ParagraphsFillPagesOfTheBody) {
    HWND w = Make(0, 150);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    int h = InfoOf(w, 0).height;
    ASSERT_GT(h, 0);
    int perPage = kBodyHeight / h;
    EXPECT_EQ(First(w, 0), 0);
    EXPECT_EQ(First(w, 1), perPage);
    EXPECT_EQ(First(w, 2), 2 * perPage);
    EXPECT_EQ(InfoOf(w, 1).y, h);
    EXPECT_EQ(InfoOf(w, perPage).y, 0) << "each page's lines count from its body top";
    EXPECT_EQ(InfoOf(w, perPage - 1).y, (perPage - 1) * h);
    struct Case {
        // Lines outside the document are clamped: 100000 gives the last page, -3 gives page 0.
        int line, page;
    } cases[] = {{0, 0}, {perPage - 1, 0}, {perPage, 1}, {149, 149 / perPage}, {100000, 149 / perPage}, {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(VYR(VyrPageFromLine)(w, c.line), c.page) << c.line;
    int last = 149 / perPage;
    // Displayed numbers count from 1, so page index 1 shows as 2. An index outside the table gives
    // 0 here, while the first-line and orientation calls clamp it.
    EXPECT_EQ(VYR(VyrGetDispPageNo)(w, 1), 2);
    EXPECT_EQ(VYR(VyrGetDispPageNo)(w, last + 1), 0) << "outside the table";
    EXPECT_EQ(VYR(VyrGetDispPageNo)(w, -1), 0);
    EXPECT_EQ(First(w, -4), 0) << "clamped to page 0";
    EXPECT_EQ(First(w, 999), First(w, last)) << "clamped to the last page";
    int width = 0, height = 0;
    EXPECT_EQ(VYR(VyrGetPageOrientEx)(w, -2, &width, &height), 1);
    // Twips: 8.5 * 1440 and 11 * 1440.
    EXPECT_EQ(width, 12240);
    EXPECT_EQ(height, 15840);
    EXPECT_EQ(VYR(VyrGetPageOrient)(w, 999), 1);
}

TEST_F(PagesTest, PageBreakLineEndsThePage) {
    HWND w = Make(0, 10);
    SetLine(w, 4, "\x0c");
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    EXPECT_EQ(First(w, 1), 5);
    EXPECT_EQ(InfoOf(w, 5).y, 0);
    EXPECT_EQ(VYR(VyrPageFromLine)(w, 4), 0) << "the break line stays on the page before";
}

TEST_F(PagesTest, TwoColumns) {
    HWND w = Make(0, 150);
    // 720 twips are half an inch, or 48 pixels. The second column therefore starts at 264 + 48 =
    // 312.
    ASSERT_EQ(VYR(VyrSetSect)(w, 2, 720, 0), 1);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    int h = InfoOf(w, 0).height;
    int perColumn = kBodyHeight / h;
    EXPECT_EQ(InfoOf(w, perColumn - 1).colX, 0);
    Info second = InfoOf(w, perColumn);
    EXPECT_EQ(second.colX, 312);
    EXPECT_EQ(second.y, 0);
    // Page 1 starts only when both columns of page 0 are full.
    EXPECT_EQ(First(w, 1), 2 * perColumn);
}

TEST_F(PagesTest, AnEditIsPaginatedAfterTheMessage) {
    HWND w = Make(0, 150, WS_VISIBLE);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    int perPage = First(w, 1);
    // A page break typed on page 0 starts page 1 after it.
    ASSERT_EQ(VYR(SetVyrCursorPos)(w, 1, 0, 0), 1);
    ASSERT_EQ(VYR(VyrInsertText)(w, "\x0c", 0, -1, 1), 1);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // The new pages are read only once the queue is empty and this message has been handled.
    SendMessageA(w, WM_USER + 10, 0, 0);
    std::vector<int> after;
    for (int p = 0; p < 4; ++p) after.push_back(First(w, p));
    EXPECT_EQ(after[1], 2);
    EXPECT_EQ(after[2], 2 + perPage);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(First(w, p), after[p]) << "as a fresh full run, page " << p;
}

TEST_F(PagesTest, OutsidePrintViewRepaginateRewraps) {
    CreateParams p = ChildParams();
    HWND w = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(w, nullptr);
    windows_.push_back(w);
    // Success is reported here too, while the page position call below fails.
    EXPECT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    EXPECT_EQ(VYR(VyrGetPagePos)(w, nullptr, nullptr), 0) << "not in page mode";
}

TEST_F(PagesTest, PagePositionInPageMode) {
    HWND w = Make(1, 150, WS_VISIBLE);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 1), 1);
    int page = -1, offset = -1;
    ASSERT_EQ(VYR(VyrSetPagePos)(w, 1, 0), 1);
    ASSERT_EQ(VYR(VyrGetPagePos)(w, &page, &offset), 1);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(offset, 0);
    // The offset within the page is in twips: 1440 is one inch, a whole 96 pixels, so it comes
    // back without rounding.
    ASSERT_EQ(VYR(VyrSetPagePos)(w, 1, 1440), 1);
    ASSERT_EQ(VYR(VyrGetPagePos)(w, &page, &offset), 1);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(offset, 1440);
    // A page beyond the table is the last page.
    ASSERT_EQ(VYR(VyrPosPage)(w, 500), 1);
    ASSERT_EQ(VYR(VyrGetPagePos)(w, &page, nullptr), 1);
    EXPECT_EQ(page, VYR(VyrPageFromLine)(w, 149));
    ASSERT_EQ(VYR(VyrPosPage)(w, -5), 1);
    ASSERT_EQ(VYR(VyrGetPagePos)(w, &page, &offset), 1);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(offset, 0);
}

TEST_F(PagesTest, PageNumberAndCountFields) {
    HWND w = Make(1, 150, WS_VISIBLE);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 1), 1);
    int pages = VYR(VyrPageFromLine)(w, 149) + 1;
    // With at least three pages the count cannot be mistaken for the 2 shown on page index 1.
    ASSERT_GE(pages, 3);
    ASSERT_EQ(VYR(VyrPosPage)(w, 1), 1);
    int line = First(w, 1);
    ASSERT_EQ(VYR(SetVyrCursorPos)(w, line, 0, 1), 1);
    SendMessageA(w, WM_COMMAND, 719, 0);  // page number
    char text[300] = {};
    VYR(VyrGetLine)(w, line, text, nullptr);
    // rfind from position 0 only matches at the start of the string, so the number has to stand
    // directly before the old text.
    EXPECT_EQ(std::string(text).rfind("2Paragraph", 0), 0u) << text;
    ASSERT_EQ(VYR(SetVyrCursorPos)(w, line + 1, 0, 1), 1);
    SendMessageA(w, WM_COMMAND, 752, 0);  // page count
    // The frames of the page give the count its real value.
    ASSERT_EQ(VYR(VyrPosPage)(w, 1), 1);
    VYR(VyrGetLine)(w, line + 1, text, nullptr);
    EXPECT_EQ(std::string(text).rfind(std::to_string(pages) + "Paragraph", 0), 0u) << text;
}

}  // namespace

// The printer of the test queue is the reference device: the same body at
// its resolution, in its pixels.
namespace {

// Changes the default printer of the user profile. The old value is saved before the write, and
// gtest runs TearDown even when the ASSERT in SetUp fails, so it is put back in that case too.
class PagesPrinterIsolated : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        char line[256] = {};
        GetProfileStringA("windows", "device", "", line, sizeof line);
        saved_ = line;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", "VyrPostScript,wineps.drv,CUPS:VyrPostScript"));
        VYR(VyrSetFlags)(nullptr, 0, 0x100000);  // look the printer up
    }
    void TearDown() override {
        // Closes the controls first, while the test printer is still the default.
        PagesTest::TearDown();
        VYR(VyrSetFlags)(nullptr, 1, 0x100000);
        // A null value deletes the entry, which restores a profile that had none.
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
    }
    std::string saved_;
};

TEST_F(PagesPrinterIsolated, PagesInPrinterPixels) {
    HDC dc = CreateDCA("wineps.drv", "VyrPostScript", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    HWND w = Make(0, 300);
    ASSERT_EQ(VYR(VyrRepaginate)(w, 0), 1);
    int h = InfoOf(w, 0).height;
    ASSERT_GT(h, 0);
    int pageTwips = 0;
    ASSERT_EQ(VYR(VyrGetPageOrientEx)(w, 0, nullptr, &pageTwips), 1);
    float inches = float(pageTwips) / 1440.0f;
    // The body: the page less the half-inch header and footer distances and
    // the half-inch header and footer areas.
    int body = int(float(dpi) * (inches - 0.5f)) - int(float(dpi) * 0.5f) - 2 * int(float(dpi) * 0.5f);
    EXPECT_NEAR(First(w, 1), body / h, 1) << "the page height is read back in whole twips";
    EXPECT_EQ(InfoOf(w, 1).y, h);
    // Takes the start of page 1 from the control, so the tolerance of one line above does not
    // matter here.
    EXPECT_EQ(InfoOf(w, First(w, 1)).y, 0);
    EXPECT_GT(h, 30) << "printer pixels, not screen pixels";
}

}  // namespace
