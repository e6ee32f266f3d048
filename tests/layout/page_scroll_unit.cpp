// Page-mode scrolling on a real control: the first line scroll after the
// pages were shown repaints and asks for the page bitmap, the next one paints
// the pages into it, and later ones only copy from it.
#include <cstring>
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

namespace {

// A document of 5,000 lines or more is paginated from timer 9182, only while
// no message waits, and a run stops when input comes.
TEST_F(PageScrollUnit, LongDocumentsFromTheTimer) {
    CreateParams p = ChildParams();
    p.printView = 1;
    window = Create(p);
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    const int lines = 5200;
    ASSERT_EQ(InsertDeleteLines(rec, 0, lines - 1, INSDEL_AFTER), 1);
    for (int i = 0; i < lines; ++i) {
        std::string text = "Line " + std::to_string(i) + "\x15";
        ASSERT_EQ(LineAlloc(rec, i, 0, int(text.size())), 1);
        memcpy(LineAt(rec, i)->text, text.data(), text.size());
    }
    auto drain = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    };
    auto stale = [&] {
        rec->firstDirtyLine = 0;
        rec->repageModifyCount = rec->modifyCount - 1;
    };
    drain();
    stale();
    PostMessageA(window, WM_CHAR, 'a', 0);
    SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    EXPECT_EQ(rec->firstDirtyLine, 0) << "a waiting message keeps the tick from running";
    drain();
    stale();
    SetInputAfterPages(2);
    SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    SetInputAfterPages(-1);
    ASSERT_GE(rec->pageCount, 3);
    EXPECT_EQ(rec->firstDirtyLine, rec->pageTable[2].firstLine) << "stopped for input after two pages";
    drain();
    SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    EXPECT_EQ(rec->firstDirtyLine, rec->totalLines) << "the next tick goes on to the end";
    EXPECT_EQ(rec->repageModifyCount, rec->modifyCount);
    EXPECT_GT(rec->pageCount, 50);
}

}  // namespace
