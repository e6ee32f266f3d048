// The section exports as a host sees them: margins, columns, orientation and
// the order of sections, on real controls.
#include <climits>
#include <ostream>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// An output that still holds this value was not written, so a default-constructed Margins or
// SectInfo serves as the expected result of a refused call.
constexpr int SENTINEL = 0x5A5A5A5A;
constexpr int INCH = 1440;

// All fields are in twips. The tests fill this with braces, so the member order matters: {100,
// 1800, 0, 1440, 200, 720} is left, right, top, bottom, header distance, footer distance.
struct Margins {
    int left = SENTINEL, right = SENTINEL, top = SENTINEL, bottom = SENTINEL, hdr = SENTINEL, ftr = SENTINEL;
    bool operator==(const Margins& o) const {
        return left == o.left && right == o.right && top == o.top && bottom == o.bottom && hdr == o.hdr && ftr == o.ftr;
    }
};

// GoogleTest finds this operator by argument lookup and prints the numbers when a comparison
// fails, instead of a dump of the bytes.
std::ostream& operator<<(std::ostream& os, const Margins& m) {
    return os << m.left << "/" << m.right << "/" << m.top << "/" << m.bottom << " hdr " << m.hdr << " ftr " << m.ftr;
}

struct SectInfo {
    int columns = SENTINEL, space = SENTINEL, newPage = SENTINEL, restart = SENTINEL;
    bool operator==(const SectInfo& o) const {
        return columns == o.columns && space == o.space && newPage == o.newPage && restart == o.restart;
    }
};

std::ostream& operator<<(std::ostream& os, const SectInfo& s) {
    return os << s.columns << " columns, space " << s.space << ", new page " << s.newPage << ", restart " << s.restart;
}

class SectionExports : public ControlTest {
protected:
    // Closes the controls recorded by Make before the base fixture takes down its own state.
    void TearDown() override {
        for (HWND w : windows_) VYR(CloseVyr)(w, 1);
        ControlTest::TearDown();
    }
    // Page mode brings print view with it: Make(0, 1) sets both fields. The handle goes into
    // windows_, so a test need not close what it makes.
    HWND Make(int printView = 0, int pageMode = 0) {
        CreateParams p = ChildParams();
        p.printView = printView || pageMode;
        p.pageMode = pageMode;
        HWND w = VYR(CreateVyrWindow)(&p);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    }
    // Hands back the export's own result unchecked, so that tests of refused sections can expect
    // 0. MarginsOf is the variant that expects success.
    static int GetMargins(HWND w, int section, Margins* m) {
        return VYR(VyrGetMarginEx)(w, section, &m->left, &m->right, &m->top, &m->bottom, &m->hdr, &m->ftr);
    }
    // Getter and setter both accept section -2, while the getter refuses -1; in a document of one
    // section, -2 reads the same as section 0. The check inside is an EXPECT because a GoogleTest
    // ASSERT can stand only in a function that returns void.
    static Margins MarginsOf(HWND w, int section = -2) {
        Margins m;
        EXPECT_EQ(GetMargins(w, section, &m), 1);
        return m;
    }
    // Reading has a side effect: the export recalculates the sections first, which may shrink the
    // margins to fit the page. The order of InfoOf and MarginsOf therefore matters, and some tests
    // call this for the recalculation alone and drop the result.
    static SectInfo InfoOf(HWND w) {
        SectInfo s;
        EXPECT_EQ(VYR(VyrGetSectInfo)(w, &s.columns, &s.space, &s.newPage, &s.restart), 1);
        return s;
    }
    static int SetAll(HWND w, int section, int twips) {
        return VYR(VyrSetMarginEx)(w, section, twips, twips, twips, twips, twips, twips, 0);
    }

    std::vector<HWND> windows_;
};

// In inches: 1.25 at the left and right, 1 at the top and bottom, and 0.5 for the header and
// footer distances.
const Margins DEFAULT_MARGINS = {1800, 1800, 1440, 1440, 720, 720};

TEST_F(SectionExports, WindowThatIsNoControl) {
    HWND other = host.window();
    Margins m;
    SectInfo s;
    // The exports run while this table is being initialised, in the order written; the loop below
    // merely compares the stored results. VyrGetSeqSect refuses with -1 rather than 0, because 0
    // is the valid position of the first section.
    struct Case {
        const char* name;
        int result, expected;
    } cases[] = {
        {"VyrSetMargin", VYR(VyrSetMargin)(other, 1, 1, 1, 1, 0), 0},
        {"VyrSetMarginEx", VYR(VyrSetMarginEx)(other, 0, 1, 1, 1, 1, 1, 1, 0), 0},
        {"VyrGetMarginEx", GetMargins(other, 0, &m), 0},
        {"VyrGetPageSect", VYR(VyrGetPageSect)(other, 0), 0},
        {"VyrSetSectOrient", VYR(VyrSetSectOrient)(other, 1, 0), 0},
        {"VyrSetSect", VYR(VyrSetSect)(other, 1, 720, 1), 0},
        {"VyrSetSectEx", VYR(VyrSetSectEx)(other, 1, 720, 1, 0), 0},
        {"VyrGetSectInfo", VYR(VyrGetSectInfo)(other, &s.columns, &s.space, &s.newPage, &s.restart), 0},
        {"VyrGetSeqSect", VYR(VyrGetSeqSect)(other, 0), -1},
        {"VyrCreateFirstHdrFtr", VYR(VyrCreateFirstHdrFtr)(other, 1), 0},
        {"VyrDeleteFirstHdrFtr", VYR(VyrDeleteFirstHdrFtr)(other, 1, 0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(m, Margins{}) << "nothing written";
    EXPECT_EQ(s, SectInfo{});
}

TEST_F(SectionExports, NewDocumentHasOneSectionWithTheDefaults) {
    HWND w = Make();
    EXPECT_EQ(MarginsOf(w), DEFAULT_MARGINS);
    EXPECT_EQ(MarginsOf(w, 0), DEFAULT_MARGINS);
    EXPECT_EQ(InfoOf(w), (SectInfo{1, 720, 1, 0}));
    EXPECT_EQ(VYR(VyrGetSeqSect)(w, 0), 0);
    // A page number that a new document cannot have, such as -1 or 2500, still answers section 0
    // rather than an error.
    struct Case {
        int page, section;
    } pages[] = {{0, 0}, {1, 0}, {-1, 0}, {2500, 0}};
    for (const auto& c : pages) EXPECT_EQ(VYR(VyrGetPageSect)(w, c.page), c.section) << c.page;
}

TEST_F(SectionExports, BadSectionsAreRefused) {
    HWND w = Make();
    // With one section, 1 is the first index past the end and -3 the first value below the special
    // -1 and -2. INT_MIN covers the lowest value an int can hold.
    for (int section : {1, 100, -3, INT_MIN}) {
        SCOPED_TRACE(section);
        Margins m;
        EXPECT_EQ(GetMargins(w, section, &m), 0);
        EXPECT_EQ(m, Margins{});
        EXPECT_EQ(SetAll(w, section, 100), 0);
        EXPECT_EQ(VYR(VyrGetSeqSect)(w, section), -1);
    }
    Margins m;
    EXPECT_EQ(GetMargins(w, -1, &m), 0) << "-1 names every section only when setting";
    EXPECT_EQ(MarginsOf(w), DEFAULT_MARGINS);
}

// A value set in twips reads back unchanged, whatever its fraction of an inch.
TEST_F(SectionExports, MarginsReadBackAsSet) {
    HWND w = Make();
    // The section record keeps its margins as floats in inches, and a value like 7 / 1440 has no
    // exact binary form, so a conversion that truncated could come back one twip short. Even the
    // largest value, 2887 on both sides, leaves 12240 - 5774 = 6466 twips of page width, so the
    // fitting has nothing to cut.
    for (int twips : {1000, 720, 1800, 1, 7, 999, 1439, 1441, 2887}) {
        SCOPED_TRACE(twips);
        EXPECT_EQ(SetAll(w, 0, twips), 1);
        EXPECT_EQ(MarginsOf(w), (Margins{twips, twips, twips, twips, twips, twips}));
        ASSERT_EQ(VYR(VyrSetSectEx)(w, 2, twips, 1, 0), 1);
        EXPECT_EQ(InfoOf(w).space, twips);
    }
}

TEST_F(SectionExports, NegativeValuesLeaveTheirFields) {
    HWND w = Make();
    EXPECT_EQ(VYR(VyrSetMarginEx)(w, 0, -1, -1, -1, -1, -1, -1, 1), 1);
    EXPECT_EQ(MarginsOf(w), DEFAULT_MARGINS);
    // Section -1 sets every section. Any negative value, -5 as well as -1, leaves its field alone,
    // while 0 is a real margin: right stays 1800, bottom 1440 and the footer distance 720, but top
    // becomes 0.
    EXPECT_EQ(VYR(VyrSetMarginEx)(w, -1, 100, -5, 0, -1, 200, -1, 0), 1);
    EXPECT_EQ(MarginsOf(w), (Margins{100, 1800, 0, 1440, 200, 720}));
    EXPECT_EQ(VYR(VyrSetMargin)(w, 300, 400, 500, 600, 1), 1);
    EXPECT_EQ(MarginsOf(w), (Margins{300, 400, 500, 600, 200, 720})) << "VyrSetMargin leaves the distances";
}

TEST_F(SectionExports, NullOutputsAreSkipped) {
    HWND w = Make();
    int left = SENTINEL, bottom = SENTINEL;
    // Each output pointer is optional by itself. Asking for the first and the fourth shows that
    // the skipped ones between them do not shift the values.
    EXPECT_EQ(VYR(VyrGetMarginEx)(w, -2, &left, nullptr, nullptr, &bottom, nullptr, nullptr), 1);
    EXPECT_EQ(left, 1800);
    EXPECT_EQ(bottom, 1440);
    int columns = SENTINEL;
    EXPECT_EQ(VYR(VyrGetSectInfo)(w, &columns, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(columns, 1);
}

// The page stays 8.5 x 11 inches without a printer.  Margins are fitted at
// the next recalculation, which the getter of the section information runs.
TEST_F(SectionExports, MarginsAreFittedToThePage) {
    // The page is 12240 by 15840 twips, and fitting keeps 1440 of the width and 720 of the height
    // for text. The right margin gives way before the left, and the bottom before the top. With 4
    // inches on each side, right becomes 12240 - 1440 - 5760 = 5040; a left margin of 8 inches
    // exceeds 10800 by itself, so right drops to 0 and left to 10800.
    struct Case {
        int left, right, top, bottom;
        Margins fitted;
    } cases[] = {
        {4 * INCH, 4 * INCH, INCH, INCH, {4 * INCH, 5040, INCH, INCH, 720, 720}},
        {8 * INCH, INCH, INCH, INCH, {10800, 0, INCH, INCH, 720, 720}},
        {INCH, INCH, 6 * INCH, 6 * INCH, {INCH, INCH, 6 * INCH, 6480, 720, 720}},
        {20 * INCH, 20 * INCH, 20 * INCH, 20 * INCH, {10800, 0, 15120, 0, 720, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.top << " " << c.bottom);
        HWND w = Make();
        ASSERT_EQ(VYR(VyrSetMargin)(w, c.left, c.right, c.top, c.bottom, 0), 1);
        EXPECT_EQ(MarginsOf(w), (Margins{c.left, c.right, c.top, c.bottom, 720, 720})) << "not fitted when set";
        InfoOf(w);
        EXPECT_EQ(MarginsOf(w), c.fitted);
    }
}

TEST_F(SectionExports, ColumnsNewPageAndRestart) {
    HWND w = Make();
    // One control goes through all the cases, so each call must replace everything the one before
    // it set. Any nonzero newPage reads back as 1, and a restart number of 0 or less reads as 0.
    // The value 70000 stops at 32767; merely dropping its high bits would give 4464.
    struct Case {
        int columns, space, newPage, restart;
        SectInfo read;
    } cases[] = {
        {2, 360, 0, 5, {2, 360, 0, 5}},
        {3, 1000, 1, 0, {3, 1000, 1, 0}},
        {1, 0, 7, 1, {1, 0, 1, 1}},
        {4, 720, 0, 70000, {4, 720, 0, 32767}},  // the restart number is kept in 16 bits
        {1, 720, 1, -1, {1, 720, 1, 0}},
        {12, 99999, 1, 32767, {12, 99999, 1, 32767}},  // the host's values are its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " " << c.space << " " << c.newPage << " " << c.restart);
        EXPECT_EQ(VYR(VyrSetSectEx)(w, c.columns, c.space, c.newPage, c.restart), 1);
        EXPECT_EQ(InfoOf(w), c.read);
    }
    // The last case left a restart number of 32767. VyrSetSect has no parameter for it and clears
    // it, hence the 0 read below.
    EXPECT_EQ(VYR(VyrSetSect)(w, 2, 500, 0), 1);
    EXPECT_EQ(InfoOf(w), (SectInfo{2, 500, 0, 0})) << "VyrSetSect numbers on";
}

TEST_F(SectionExports, CancelledDialogChangesNothing) {
    HWND w = Make();
    // These values differ from the defaults and from the arguments passed below, so a write by a
    // cancelled call would show.
    ASSERT_EQ(VYR(VyrSetSectEx)(w, 3, 500, 0, 9), 1);
    BoxRecorder cancel(IDCANCEL);
    // A column count of 0 or less makes the export ask through its dialog. Cancelling still
    // returns 1, so the return value does not tell a host whether anything changed.
    for (int columns : {0, -1}) {
        EXPECT_EQ(VYR(VyrSetSect)(w, columns, 100, 1), 1);
        EXPECT_EQ(VYR(VyrSetSectEx)(w, columns, 100, 1, 4), 1);
        EXPECT_EQ(InfoOf(w), (SectInfo{3, 500, 0, 9}));
    }
    EXPECT_EQ(cancel.boxes().size(), 4u) << "each call shows the dialog";
}

TEST_F(SectionExports, OrientationTurnsThePage) {
    HWND w = Make(1);
    for (int bad : {0, 3, -1}) EXPECT_EQ(VYR(VyrSetSectOrient)(w, bad, 1), 0) << bad;
    // Five inches at top and bottom fit the upright page exactly as they are, since 11 - 0.5
    // leaves 10.5. On its side the page leaves 8.5 - 0.5 = 8, so the bottom margin must drop to 3.
    // No InfoOf call is needed in between: setting the orientation fits the margins itself.
    ASSERT_EQ(VYR(VyrSetMarginEx)(w, -2, -1, -1, 5 * INCH, 5 * INCH, -1, -1, 0), 1);
    EXPECT_EQ(VYR(VyrSetSectOrient)(w, 2, 0), 1);
    Margins landscape = MarginsOf(w);
    EXPECT_EQ(landscape.top, 5 * INCH);
    EXPECT_EQ(landscape.bottom, 3 * INCH) << "a landscape page is 8.5 inches high";
    // Fitting overwrites the margin, so turning the page back does not bring back the 2 inches
    // that were cut.
    EXPECT_EQ(VYR(VyrSetSectOrient)(w, 1, 1), 1);
    EXPECT_EQ(MarginsOf(w), landscape) << "what fits the lower page fits the upright one";
}

TEST_F(SectionExports, PrintViewWakesTheControlAfterASectionChange) {
    struct Case {
        int printView;
        bool posted;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printView);
        HWND w = Make(c.printView);
        MSG msg;
        // Wake-ups left from creating the control are removed first, so that one found later must
        // come from the call under test.
        while (PeekMessageA(&msg, w, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE)) {
        }
        EXPECT_EQ(VYR(VyrSetSectEx)(w, 2, 720, 1, 0), 1);
        bool posted = false;
        // Messages of every kind are taken and dispatched, not just looked at, so the control gets
        // to handle its wake-up before the columns are read.
        while (PeekMessageA(&msg, w, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CTL_WAKEUP) posted = true;
            DispatchMessageA(&msg);
        }
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(InfoOf(w).columns, 2) << "the control took the wake-up";
    }
}

// The page of the test queue's printer, looked up at creation, upright and
// turned.
class SectionsPrinterIsolated : public SectionExports {
protected:
    void SetUp() override {
        SectionExports::SetUp();
        // The old printer entry is stored before the write that may fail, because GoogleTest runs
        // TearDown even after a fatal failure in SetUp, and TearDown writes saved_ back.
        char line[256] = {};
        GetProfileStringA("windows", "device", "", line, sizeof line);
        saved_ = line;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", "VyrPostScript,wineps.drv,CUPS:VyrPostScript"));
        VYR(VyrSetFlags)(nullptr, 0, FLAG_NO_PRINTER_LOOKUP);  // look the printer up
    }
    void TearDown() override {
        SectionExports::TearDown();
        VYR(VyrSetFlags)(nullptr, 1, FLAG_NO_PRINTER_LOOKUP);
        // A null value deletes the profile key, which restores a system that had no default
        // printer entry instead of leaving a blank one behind.
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
    }
    // Margins far too large, fitted: left + right and top + bottom of what the page leaves.
    static std::pair<int, int> FittedSums(HWND w) {
        // Forty inches a side is meant to exceed the page, so fitting cuts the sums to the page
        // width less 1 inch and the page height less half an inch. The callers add those amounts
        // back to learn the page size. The margins must be set, then recalculated, then read.
        EXPECT_EQ(SetAll(w, -1, 40 * INCH), 1);
        InfoOf(w);
        Margins m = MarginsOf(w);
        return {m.left + m.right, m.top + m.bottom};
    }
    std::string saved_;
};

TEST_F(SectionsPrinterIsolated, LandscapeTurnsThePrintersPage) {
    HWND w = Make(1, 1);
    auto [widthUpright, heightUpright] = FittedSums(w);
    int pageWidth = widthUpright + INCH;
    int pageHeight = heightUpright + INCH / 2;
    HDC dc = CreateDCA("wineps.drv", "VyrPostScript", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Device pixels become twips: 5100 pixels at 600 per inch would give 12240. The cast comes
    // before the multiplication so that the division keeps its fraction.
    double physicalWidth = double(GetDeviceCaps(dc, PHYSICALWIDTH)) * INCH / GetDeviceCaps(dc, LOGPIXELSX);
    double physicalHeight = double(GetDeviceCaps(dc, PHYSICALHEIGHT)) * INCH / GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    EXPECT_NEAR(pageWidth, physicalWidth, 2) << "the printer's page";
    EXPECT_NEAR(pageHeight, physicalHeight, 2);
    ASSERT_EQ(VYR(VyrSetSectOrient)(w, 2, 1), 1);
    auto [widthTurned, heightTurned] = FittedSums(w);
    // The space reserved for text belongs to the axis, not to the paper edge: after the turn it is
    // still 1 inch across and half an inch down, now taken from the exchanged sides.
    EXPECT_NEAR(widthTurned + INCH, pageHeight, 1);
    EXPECT_NEAR(heightTurned + INCH / 2, pageWidth, 1);
}

}  // namespace
