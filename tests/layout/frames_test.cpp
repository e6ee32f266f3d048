// Paragraph frames and drawing objects as a host sees them, on page-mode
// controls in print view with the screen as the reference device.
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Drives the exported functions from outside, the way a host program does, and judges frames by
// what the query exports report. Make creates a control with short paragraphs and notes it in
// windows_, from which TearDown closes them all. The two derived fixtures reuse this: one adds
// long wrapped paragraphs and a check of how body lines go round a frame, the other runs the same
// check with a printer as the reference device. Sizes passed in and read back are twips, while
// line positions are in the reference device's units.
class FramesTest : public ControlTest {
protected:
    void TearDown() override {
        for (HWND w : windows_) VYR(CloseVyr)(w, 1);
        ControlTest::TearDown();
    }
    HWND Make(int printView, int pageMode, int paragraphs = 6) {
        CreateParams p = ChildParams();
        p.printView = printView;
        p.pageMode = pageMode;
        HWND w = VYR(CreateVyrWindow)(&p);
        EXPECT_NE(w, nullptr);
        // The handle is recorded at once, so the control is closed even if a later step of the
        // test fails.
        windows_.push_back(w);
        for (int i = 0; i < paragraphs; ++i) {
            // The \x15 ends the paragraph, which keeps each of them on a line of its own.
            std::string text = "Paragraph " + std::to_string(i) + "\x15";
            EXPECT_EQ(VYR(VyrSetLine)(w, i, text.c_str(), nullptr), 1) << i;
        }
        return w;
    }
    // The starting values differ from the results the tests expect, so a field the export did not
    // fill is noticed; the colours start at 1 because 0 is a valid line colour.
    struct Info {
        int width = -1, height = -1, lineWidth = -1;
        COLORREF lineColor = 1, fillColor = 1;
        DWORD flags = 0;
    };
    static Info DrawInfo(HWND w, int id) {
        Info i;
        EXPECT_EQ(VYR(VyrGetDrawObjectInfo)(w, id, &i.width, &i.height, &i.lineWidth, &i.lineColor, &i.fillColor,
                                            &i.flags),
                  1)
            << id;
        return i;
    }
    // Gives the id of the frame that holds the line. Body text has 0, and -1 remains if the export
    // wrote nothing.
    static int LineFrame(HWND w, int line) {
        int frame = -1;
        EXPECT_EQ(VYR(VyrGetLineInfo)(w, line, nullptr, nullptr, &frame, nullptr, nullptr, nullptr, nullptr, nullptr),
                  1);
        return frame;
    }
    std::vector<HWND> windows_;
};

TEST_F(FramesTest, ExportsOnAWindowThatIsNoControl) {
    HWND other = host.window();
    int x = 7;
    struct Case {
        const char* name;
        int result;
    } cases[] = {
        {"VyrInsertParaFrame", VYR(VyrInsertParaFrame)(other, -1, -1, -1, -1, 1)},
        {"VyrCreateParaFrameId", VYR(VyrCreateParaFrameId)(other, -1, -1, -1, -1)},
        {"VyrInsertDrawObject", VYR(VyrInsertDrawObject)(other, 1, -1, -1, -1, -1)},
        {"VyrInsertLineObject", VYR(VyrInsertLineObject)(other, 0, 0, 100, 100)},
        {"VyrGetDrawObjectInfo", VYR(VyrGetDrawObjectInfo)(other, 1, &x, nullptr, nullptr, nullptr, nullptr, nullptr)},
        {"VyrGetFrameSize", VYR(VyrGetFrameSize)(other, 1, &x, nullptr, nullptr, nullptr)},
        {"VyrSetNewFrameDim", VYR(VyrSetNewFrameDim)(other, -1, -1, 100, 100, 0)},
        {"VyrMovePictFrame", VYR(VyrMovePictFrame)(other, 1, 0, 0)},
        {"VyrMoveParaFrame", VYR(VyrMoveParaFrame)(other, 1, 0, 0, 100, 100)},
        {"VyrSetFrameYBase", VYR(VyrSetFrameYBase)(other, 1, 0)},
        {"VyrSetObjectAttribEx", VYR(VyrSetObjectAttribEx)(other, 1, 1, 20, 0, 1, 0, 0)},
        {"VyrSetObjectAttrib", VYR(VyrSetObjectAttrib)(other, 1, 1, 20, 0, 1, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.name;
    EXPECT_EQ(ReadLastMessage().id, 129);
    // A refused call leaves the caller's output variable untouched.
    EXPECT_EQ(x, 7);
}

TEST_F(FramesTest, FramesAreMadeOnlyInPrintView) {
    HWND w = Make(0, 0);
    EXPECT_EQ(VYR(VyrInsertParaFrame)(w, -1, -1, -1, -1, 1), 0);
    EXPECT_EQ(VYR(VyrInsertDrawObject)(w, 2, -1, -1, -1, -1), 0);
    EXPECT_EQ(VYR(VyrInsertLineObject)(w, 0, 0, 100, 100), 0);
    EXPECT_EQ(VYR(VyrGetDrawObjectInfo)(w, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(FramesTest, AParagraphFrameTakesTheDefaultsAndAFirstLine) {
    HWND w = Make(1, 1);
    // The -1 for width and height asks for the defaults; 2160 twips are one and a half inches.
    int id = VYR(VyrInsertParaFrame)(w, 720, 360, -1, -1, 1);
    ASSERT_GT(id, 0);
    int x = -1, width = -1;
    ASSERT_EQ(VYR(VyrGetFrameSize)(w, id, &x, nullptr, &width, nullptr), 1);
    EXPECT_EQ(x, 720);
    EXPECT_EQ(width, 2160);
    // Id 0 stands for the frame at the cursor, so this succeeds only because inserting left the
    // cursor inside the new frame.
    EXPECT_EQ(VYR(VyrGetFrameSize)(w, 0, nullptr, nullptr, nullptr, nullptr), 1) << "the cursor stands in the frame";
    EXPECT_EQ(LineFrame(w, 0), id);
    Info i = DrawInfo(w, id);
    EXPECT_EQ(i.flags & (PFRAME_DRAW_OBJECT | PFRAME_DRAW_KIND_MASK), 0u);

    // Changes the defaults for frames made later. The next insertion passes -1 again and now gets
    // 3000 instead of 2160, along with the page as its vertical base.
    ASSERT_EQ(VYR(VyrSetNewFrameDim)(w, -1, -1, 3000, 2000, 1), 1);
    int second = VYR(VyrInsertParaFrame)(w, 0, 0, -1, -1, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, id);
    i = DrawInfo(w, second);
    EXPECT_EQ(i.width, 3000);
    EXPECT_TRUE(i.flags & PFRAME_BASE_PAGE);
}

TEST_F(FramesTest, FrameIdsOutsideTheTableGiveNothing) {
    HWND w = Make(1, 1);
    ASSERT_GT(VYR(VyrInsertDrawObject)(w, 2, 0, 0, 1000, 1000), 0);
    // The object just made takes id 1, so 2 is the first unused id. The others cover zero, a
    // negative value and indices far past the end.
    for (int id : {0, -1, 2, 50, 100000}) {
        EXPECT_EQ(VYR(VyrGetDrawObjectInfo)(w, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << id;
        EXPECT_EQ(VYR(VyrMoveParaFrame)(w, id, 0, 0, 100, 100), 0) << id;
        // This export is not tried with -1; 99 is passed in its place.
        EXPECT_EQ(VYR(VyrSetObjectAttrib)(w, id == -1 ? 99 : id, 1, 20, 0, 1, 0), 0) << id;
    }
    for (int font : {-1, 0, 1, 100000}) EXPECT_EQ(VYR(VyrMovePictFrame)(w, font, 0, 0), 0) << font;
    EXPECT_EQ(VYR(VyrGetFrameSize)(w, 5, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(FramesTest, TwoFramesMadeWithoutLinesGetTwoIds) {
    HWND w = Make(1, 1);
    // Both calls pass the same values and neither frame has a line yet, so nothing but the
    // reserved slot can tell them apart. The first must still have its own width after the second
    // is made.
    int a = VYR(VyrCreateParaFrameId)(w, 100, 100, 500, 500);
    int b = VYR(VyrCreateParaFrameId)(w, 100, 100, 500, 500);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(DrawInfo(w, a).width, 500);
}

TEST_F(FramesTest, DrawingObjectsOfEachKind) {
    HWND w = Make(1, 1);
    struct Case {
        int kind;
        DWORD kindBits;
        int height;
    } cases[] = {
        {1, PFRAME_TEXT_BOX, 800},
        {2, PFRAME_RECT, 800},
        {3, PFRAME_LINE, 0},  // a horizontal line
    };
    for (const Case& c : cases) {
        int id = VYR(VyrInsertDrawObject)(w, c.kind, 500, 500, 1200, 800);
        ASSERT_GT(id, 0) << c.kind;
        Info i = DrawInfo(w, id);
        // The mask takes in all the kind bits, so this also fails if an object carries two kinds
        // at once.
        EXPECT_EQ(i.flags & (PFRAME_DRAW_OBJECT | PFRAME_DRAW_KIND_MASK), PFRAME_DRAW_OBJECT | c.kindBits) << c.kind;
        // PFRAME_BORDER_DOTTED serves as the mask because it includes the solid bit; a solid
        // border leaves just that bit.
        EXPECT_EQ(i.flags & PFRAME_BORDER_DOTTED, PFRAME_BORDER_SOLID) << c.kind;
        EXPECT_EQ(i.width, 1200) << c.kind;
        // The height of 800 is passed for the line as well, but a line made by this call is
        // horizontal and reports 0.
        if (c.kind == 3) EXPECT_EQ(i.height, 0);
        EXPECT_EQ(i.lineWidth, 20);
        EXPECT_EQ(i.lineColor, 0u);
        EXPECT_EQ(i.fillColor, 0xFFFFFFu);
    }
    // The end point lies to the left of the start, so the width has to be the distance between
    // them, 1100 - 100 = 1000, and not a negative number.
    int line = VYR(VyrInsertLineObject)(w, 1100, 200, 100, 500);
    ASSERT_GT(line, 0);
    Info i = DrawInfo(w, line);
    EXPECT_EQ(i.width, 1000);
    EXPECT_EQ(i.flags & (PFRAME_DRAW_OBJECT | PFRAME_DRAW_KIND_MASK), PFRAME_DRAW_OBJECT | PFRAME_LINE);
}

TEST_F(FramesTest, ObjectAttributesAreCheckedThenSet) {
    HWND w = Make(1, 1);
    int rect = VYR(VyrInsertDrawObject)(w, 2, 0, 0, 1000, 1000);
    int frame = VYR(VyrInsertParaFrame)(w, 0, 0, -1, -1, 1);
    ASSERT_GT(rect, 0);
    ASSERT_GT(frame, 0);
    // Each refused call has one wrong thing about it: the thickness, the style, or the kind of
    // frame. The thickness read afterwards is still the default 20, so nothing was stored before
    // the check failed.
    EXPECT_EQ(VYR(VyrSetObjectAttribEx)(w, rect, 1, -1, 0, 1, 0, 0), 0) << "negative thickness";
    EXPECT_EQ(VYR(VyrSetObjectAttribEx)(w, rect, 3, 20, 0, 1, 0, 0), 0) << "no such line style";
    EXPECT_EQ(VYR(VyrSetObjectAttribEx)(w, frame, 1, 20, 0, 1, 0, 0), 0) << "a paragraph frame has no attributes";
    EXPECT_EQ(DrawInfo(w, rect).lineWidth, 20);

    struct Case {
        int style;
        DWORD border;
    } cases[] = {{2, PFRAME_BORDER_DOTTED}, {0, 0}, {1, PFRAME_BORDER_SOLID}};
    // The styles go from dotted to none to solid on the same object, so each step must also remove
    // the border bits of the one before.
    for (const Case& c : cases) {
        ASSERT_EQ(VYR(VyrSetObjectAttrib)(w, rect, c.style, 45, RGB(1, 2, 3), 0, RGB(4, 5, 6)), 1);
        Info i = DrawInfo(w, rect);
        EXPECT_EQ(i.flags & PFRAME_BORDER_DOTTED, c.border) << c.style;
        EXPECT_EQ(i.lineWidth, 45);
        EXPECT_EQ(i.lineColor, RGB(1, 2, 3));
        EXPECT_EQ(i.fillColor, RGB(4, 5, 6));
    }
}

TEST_F(FramesTest, VerticalBases) {
    HWND w = Make(1, 1);
    int id = VYR(VyrInsertDrawObject)(w, 2, 0, 400, 1000, 1000);
    ASSERT_GT(id, 0);
    // A new drawing object has neither base bit, and that absence is what marks it as anchored to
    // its paragraph.
    EXPECT_EQ(DrawInfo(w, id).flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN), 0u) << "anchored to its paragraph";
    EXPECT_EQ(VYR(VyrSetFrameYBase)(w, id, 3), 0);
    EXPECT_EQ(VYR(VyrSetFrameYBase)(w, id, -1), 0);
    EXPECT_EQ(VYR(VyrSetFrameYBase)(w, id, 1), 1);
    // The two bits exclude each other: choosing 1 leaves the margin bit alone, and choosing 0
    // later replaces it with the page bit.
    EXPECT_EQ(DrawInfo(w, id).flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN), PFRAME_BASE_MARGIN);
    EXPECT_EQ(VYR(VyrSetFrameYBase)(w, id, 1), 1) << "the base in effect";
    EXPECT_EQ(VYR(VyrSetFrameYBase)(w, id, 0), 1);
    EXPECT_EQ(DrawInfo(w, id).flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN), PFRAME_BASE_PAGE);
}

TEST_F(FramesTest, MovingAFrameKeepsItsLinesTogether) {
    HWND w = Make(1, 1, 12);
    int id = VYR(VyrInsertParaFrame)(w, 0, 0, 2000, 500, 1);
    ASSERT_GT(id, 0);
    ASSERT_EQ(LineFrame(w, 0), id);
    ASSERT_EQ(VYR(VyrMoveParaFrame)(w, id, 300, 2000, 2500, 600), 1);
    int x = -1, width = -1, frames = 0, at = -1;
    ASSERT_EQ(VYR(VyrGetFrameSize)(w, id, &x, nullptr, &width, nullptr), 1);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(width, 2500);
    // The scan ends at the first line the control does not have. The limit of 100 is well above
    // the 12 paragraphs and the frame's line, and merely keeps the loop finite.
    for (int line = 0, frame = 0; line < 100; ++line) {
        if (!VYR(VyrGetLineInfo)(w, line, nullptr, nullptr, &frame, nullptr, nullptr, nullptr, nullptr, nullptr)) break;
        if (frame == id) ++frames, at = line;
    }
    // Two hits would mean the line was copied, none that it was lost on the way.
    EXPECT_EQ(frames, 1) << "the frame's one line moved as a whole";
    EXPECT_GE(at, 0);
}

}  // namespace

namespace {

// Long paragraphs beside one paragraph frame on the first page, repaginated:
// the body lines level with the frame jump over it, or move below it when it
// leaves no room at its side; the lines below it are whole again.
class FramesFlowTest : public FramesTest {
protected:
    HWND MakeLong(int paragraphs) {
        HWND w = Make(1, 1, 0);
        // The phrase has 31 characters, so ten of them make 310, which is then cut to exactly 280.
        // That is long enough for a paragraph to wrap over several lines.
        std::string words;
        while (words.size() < 280) words += "flowing words beside the frame ";
        for (int i = 0; i < paragraphs; ++i)
            EXPECT_EQ(VYR(VyrSetLine)(w, i, (words.substr(0, 280) + "\x15").c_str(), nullptr), 1) << i;
        return w;
    }
    struct Line {
        int frame = -1, y = -1, height = -1;
        DWORD info = 0;
    };
    // Collects every line in document order and stops when the export reports that there is no
    // such line.
    static std::vector<Line> Lines(HWND w) {
        std::vector<Line> out;
        for (int line = 0;; ++line) {
            Line l;
            if (!VYR(VyrGetLineInfo)(w, line, nullptr, nullptr, &l.frame, nullptr, &l.y, &l.height, nullptr, &l.info))
                break;
            out.push_back(l);
        }
        return out;
    }
    struct Case {
        const char* name;
        int x, width;
        DWORD expected;  // on the body lines level with the frame
    };
    // The frame's twips are the same on every reference device; its top is
    // its anchor line's, converted.
    void CheckFlow(const Case& c, int dpi) {
        SCOPED_TRACE(c.name);
        HWND w = MakeLong(6);
        ASSERT_EQ(VYR(SetVyrCursorPos)(w, 1, 0, 0), 1);
        int id = VYR(VyrInsertParaFrame)(w, c.x, 0, c.width, 1440, 1);
        ASSERT_GT(id, 0);
        ASSERT_EQ(VYR(VyrRepaginate)(w, 1), 1);
        int fx = -1, fy = -1, fw = -1, fh = -1;
        ASSERT_EQ(VYR(VyrGetFrameSize)(w, id, &fx, &fy, &fw, &fh), 1);
        EXPECT_EQ(fx, c.x);
        EXPECT_EQ(fw, c.width);
        EXPECT_EQ(fh, 1440);
        // The frame is reported in twips and the lines in device units, so its edges are converted
        // first. The 1440 twips of height are 96 units at 96 dpi and 600 at 600 dpi.
        const int top = MulDiv(fy, dpi, 1440), bottom = MulDiv(fy + fh, dpi, 1440);
        std::vector<Line> lines = Lines(w);
        int level = 0, below = 0, lastY = -1, anchorY = -1;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            // The frame's own line comes just before its anchor paragraph, so the anchor's
            // position is that of the next line. It stays -1 if no line follows.
            if (l.frame == id) anchorY = i + 1 < lines.size() ? lines[i + 1].y : -1;
            if (l.frame != 0) continue;
            // Body positions grow down a page, so a smaller y means the next page has begun.
            if (l.y < lastY) break;  // the first page's body only
            lastY = l.y;
            // Lines with the expected bit are those the frame affects: 0x400 when they jump over
            // it, 0x800 when they move below it. Lines without the bit that end up above the
            // bottom edge are not judged.
            if (l.info & c.expected) {
                ++level;
                if (c.expected == 0x800) EXPECT_GE(l.y, bottom) << "line " << i << " moved below the frame";
                else EXPECT_LT(l.y, bottom) << i;
            } else if (l.y >= bottom) {
                ++below;
                // 0xC00 joins both bits, so a line past the frame must have neither.
                EXPECT_EQ(l.info & 0xC00, 0u) << "line " << i << " below the frame is whole";
            }
        }
        EXPECT_GT(level, 0) << "frame at " << top << ".." << bottom;
        EXPECT_GT(below, 0);
        // With no room at the side, one line is pushed down and the rest simply follow it. The
        // text next to the anchor has then moved as well, so its position is compared with the
        // frame's top in the other cases alone, where 1 twip is allowed for rounding.
        if (c.expected == 0x800) EXPECT_EQ(level, 1) << "one skip moves the rest down";
        else EXPECT_NEAR(MulDiv(anchorY, 1440, dpi), fy, 1) << "the frame stands at its anchor paragraph";
    }
    // The first frame spans 2160 to 5040 twips and the second 5040 to 6480, both with text room
    // left beside them. The third takes 9360 twips from the left edge, six and a half inches.
    static constexpr Case kCases[] = {
        {"room on both sides: the lines jump over the frame", 2160, 2880, 0x400},
        {"right of the middle: the lines jump over it too", 5040, 1440, 0x400},
        {"no room at either side: the lines move below it", 0, 9360, 0x800},
    };
};

TEST_F(FramesFlowTest, BodyLinesGoAroundAPlacedFrame) {
    for (const Case& c : kCases) CheckFlow(c, 96);
}

}  // namespace

// The printer of the test queue is the reference device: layout units are
// its pixels, and the frame and the flow come out the same in twips.
namespace {

class FramesPrinterIsolated : public FramesFlowTest {
protected:
    // The old default printer is saved before it is replaced. TearDown runs even when an assertion
    // in here fails, and by then it needs the saved text to put the setting back.
    void SetUp() override {
        FramesFlowTest::SetUp();
        char line[256] = {};
        GetProfileStringA("windows", "device", "", line, sizeof line);
        saved_ = line;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", "VyrPostScript,wineps.drv,CUPS:VyrPostScript"));
        // This has to follow the profile change, because the look-up is meant to find the new
        // device, and it has to come before the test creates its controls.
        VYR(VyrSetFlags)(nullptr, 0, 0x100000);  // look the printer up
    }
    // The controls are closed first, while the printer they were laid out for is still the
    // default.
    void TearDown() override {
        FramesFlowTest::TearDown();
        VYR(VyrSetFlags)(nullptr, 1, 0x100000);
        // An empty saved text means there was no entry. Passing null then deletes the key instead
        // of leaving an empty one behind.
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
    }
    std::string saved_;
};

TEST_F(FramesPrinterIsolated, FlowInPrinterPixels) {
    // The resolution is asked from the driver, not written down here, so the expected positions
    // follow whatever the printer reports.
    HDC dc = CreateDCA("wineps.drv", "VyrPostScript", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    // At 96 dpi this would merely repeat the screen test, so such a printer fails the test instead
    // of passing without proving anything.
    ASSERT_NE(dpi, 96);
    for (const Case& c : kCases) CheckFlow(c, dpi);
}

}  // namespace
