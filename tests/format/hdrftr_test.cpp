// First-page header and footer blocks as a host sees them, with the question
// before a deletion answered by the box recorder.
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Every window a test makes is kept in windows_, so a test may make one per case and leave the
// closing to TearDown.
class FirstPageBlocks : public ControlTest {
protected:
    // The controls are closed before the base fixture is taken down.
    void TearDown() override {
        for (HWND w : windows_) VYR(CloseVyr)(w, 1);
        ControlTest::TearDown();
    }
    // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns a handle.
    HWND Make(int wordWrap, int printView, int pageMode) {
        CreateParams p = ChildParams();
        p.wordWrap = wordWrap;
        p.printView = printView;
        p.pageMode = pageMode;
        HWND w = VYR(CreateVyrWindow)(&p);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    }
    std::vector<HWND> windows_;
};

TEST_F(FirstPageBlocks, OnlyInPageModeWithWordWrap) {
    struct Case {
        // The last case has word wrap and print view but no page mode, and is still refused.
        int wordWrap, printView, pageMode;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wordWrap << c.printView << c.pageMode);
        HWND w = Make(c.wordWrap, c.printView, c.pageMode);
        EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 1), 0);
        EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, 1, 0), 0);
    }
}

TEST_F(FirstPageBlocks, EachKindOnce) {
    HWND w = Make(1, 1, 1);
    EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, 1, 1), 0) << "nothing to delete, nothing asked";
    EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 1), 1);
    // A second block of one kind is refused, while header and footer are counted apart: the footer
    // can be made although the header exists.
    EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 1), 0);
    EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 0), 1);
    EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 0), 0);
    EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, 0, 0), 1);
    EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, 0, 0), 0);
    EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, 0), 1) << "made again after the deletion";
}

// The deletion is a question: it is asked although reports are recorded
// (flag 0x4) and only Yes deletes.
TEST_F(FirstPageBlocks, DeletionIsAskedFirst) {
    struct Case {
        int header;
        const char* text;
    } cases[] = {{1, "Delete First Page Header?"}, {0, "Delete First Page Footer?"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        HWND w = Make(1, 1, 1);
        ASSERT_EQ(VYR(VyrCreateFirstHdrFtr)(w, c.header), 1);
        {
            // The inner scope ends this recorder before the one that answers Yes is made.
            BoxRecorder no(IDNO);
            EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, c.header, 1), 0);
            ASSERT_EQ(no.boxes().size(), 1u);
            EXPECT_EQ(no.boxes()[0].caption, "Irreversible Delete?");
            EXPECT_EQ(no.boxes()[0].text, c.text);
            EXPECT_EQ(no.boxes()[0].owner, GetAncestor(w, GA_ROOT)) << "on the control's window";
            EXPECT_EQ(no.boxes()[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
        }
        // Creation serves as the probe: 0 means the block exists, 1 means it was gone and has now
        // been made again. The same call after Yes must therefore return 1.
        EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, c.header), 0) << "declined: the block is still there";
        {
            BoxRecorder yes(IDYES);
            EXPECT_EQ(VYR(VyrDeleteFirstHdrFtr)(w, c.header, 1), 1);
            EXPECT_EQ(yes.boxes().size(), 1u);
        }
        EXPECT_EQ(VYR(VyrCreateFirstHdrFtr)(w, c.header), 1) << "deleted: it can be made again";
    }
}

}  // namespace
