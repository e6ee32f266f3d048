// Page-mode scrolling on a real control: the first line scroll after the
// pages were shown repaints and asks for the page bitmap, the next one paints
// the pages into it, and later ones only copy from it.
#include <string>

#include "foundation/call_log.h"
#include "foundation/commands.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"

namespace {

class PageScrollUnit : public UnitControlTest {
protected:
    void TearDown() override {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    InstanceRecord* MakePages(int paragraphs) {
        CreateParams p = ChildParams();
        p.printView = p.pageMode = 1;
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        window = Create(p);
        if (!window) return nullptr;
        for (int i = 0; i < paragraphs; ++i) VyrSetLine(window, i, ("Line " + std::to_string(i) + "\x15").c_str(), nullptr);
        VyrRepaginate(window, 1);
        InstanceRecord* rec = Record(window);
        ShowVScrollBar(rec, 1);
        return rec;
    }
    HWND window = nullptr;
};

TEST_F(PageScrollUnit, LineScrollsCopyFromThePageBitmap) {
    InstanceRecord* rec = MakePages(200);
    ASSERT_NE(rec, nullptr);
    ASSERT_GE(rec->pageCount, 3);
    ASSERT_EQ(VyrPosPage(window, 0), 1);
    ClearCallLog();
    PageModeScrollLineDown(rec);
    EXPECT_EQ(rec->pageBitmapWanted, 1);
    EXPECT_EQ(rec->hBufferBitmap, nullptr) << "the first scroll only repaints";
    int afterFirst = CallCount("PaintPages");
    PageModeScrollLineDown(rec);
    ASSERT_NE(rec->hBufferBitmap, nullptr);
    EXPECT_GT(CallCount("PaintPages"), afterFirst) << "the pages are painted into the bitmap";
    // Messages the scroll bar sends may repaint through the window procedure;
    // the scrolls themselves paint nothing more.
    int built = CallCount("PaintPages") - CallCount("PaintWindow");
    int org = rec->winOrgY;
    PageModeScrollLineDown(rec);
    PageModeScrollLineUp(rec);
    PageModeScrollLineUp(rec);
    EXPECT_LE(CallCount("PaintPages") - CallCount("PaintWindow"), built) << "later scrolls copy";
    EXPECT_LT(rec->winOrgY, org);
}

// The vertical thumb at its ends shows the first and the last page; commands
// 600 and 601 move through the pages.
TEST_F(PageScrollUnit, ThumbAndPageCommands) {
    InstanceRecord* rec = MakePages(200);
    ASSERT_NE(rec, nullptr);
    int last = rec->pageCount - 1;
    SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    EXPECT_EQ(rec->curPage, last);
    EXPECT_EQ(VyrPageFromLine(window, rec->curLine), last);
    SendMessageA(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    EXPECT_EQ(rec->curPage, 0);
    EXPECT_EQ(rec->curLine, 0);
    int before = rec->curLine;
    SendMessageA(window, WM_COMMAND, CMD_PAGE_DOWN, 0);
    EXPECT_GT(rec->curLine, before);
    EXPECT_GT(rec->winOrgY, 0);
    SendMessageA(window, WM_COMMAND, CMD_PAGE_UP, 0);
    EXPECT_EQ(rec->winOrgY, 0);
}

}  // namespace
