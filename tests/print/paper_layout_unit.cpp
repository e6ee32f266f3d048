// Pages on paper: the page printer places framed pictures, the footnote area
// and the columns of a section where the page puts them, inside the margins.
// Each document is printed into an enhanced metafile (the display path: no
// printable offset) through a kept preview, whose frames stay those of paper.
#include <windows.h>

#include <cstring>
#include <string>

#include "objects/objects.h"
#include "tests/display/paint_fixture.h"
#include "tests/print/emf_recording.h"

namespace {

// A 2 x 2 24-bit bitmap as the reader takes it: header, then two rows of 8 bytes.
const char kPicture[] =
    "{\\pict\\dibitmap0\\picw2\\pich2\\picwgoal1440\\pichgoal1440 "
    "280000000200000002000000010018000000000000000000000000000000000000000000000000000000ff0000ff0000000000ff0000ff0000"
    "}";

class PaperLayoutIsolated : public PaintTest {
protected:
    void TearDown() override {
        if (rec && rec->keepPreview) VyrSetPrintPreview(window, 0);
        PaintTest::TearDown();
    }
    // A visible control holding the RTF document.
    void Load(const std::string& rtf, int printView = 0) {
        CreateParams p = ChildParams();
        p.printView = p.pageMode = printView;
        p.createWidth = 500;
        p.createHeight = 400;
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
        ASSERT_NE(block, nullptr);
        memcpy(GlobalLock(block), rtf.c_str(), rtf.size() + 1);
        GlobalUnlock(block);
        p.bufferHandle = block;  // the control's from now on
        p.bufferLength = int(rtf.size());
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        SetWindowPos(host.window(), HWND_TOP, 0, 0, 540, 460, SWP_SHOWWINDOW);
    }
    // Page 0 on paper; the preview stays prepared, so the page's frames are the printed ones.
    void Print(Recording& r) {
        ASSERT_EQ(VyrSetPrintPreview(window, 1), 1);
        ASSERT_EQ(VyrPrintPreview(window, r.dc, nullptr, 0, 0), 1);
        r.Close();
    }
    int Frame(uint32_t flag, int from = 0) const {
        for (int i = from; i < rec->totalTextFrames; ++i)
            if (rec->textFrameTable[i].flags & flag) return i;
        return -1;
    }
    // The page's text area begins at the section's margins (no printable offset here).
    int LeftPx(int section = 0) const { return int(rec->sectionTable[section].leftMargin * float(rec->printerResX)); }
    int TopPx(int section = 0) const { return int(rec->sectionTable[section].topMargin * float(rec->printerResY)); }
    static std::string Doc(const std::string& body) {
        return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\margl1440\\margr1440\\margt1440\\margb1440 " +
               body + "}";
    }
};

// A picture in a paragraph frame prints once, at its frame moved onto the page.
TEST_F(PaperLayoutIsolated, AFramedPicturePrintsAtItsFrame) {
    Load(Doc("\\pard\\plain\\f0\\fs24 Text before the picture.\\par\\pard\\plain\\f0\\fs24 " + std::string(kPicture) +
             " after\\par"));
    int pict = -1;
    for (int i = 1; i < rec->totalFonts; ++i)
        if (rec->fontTable[i].inUse && (rec->fontTable[i].style & CSTYLE_PICTURE)) pict = i;
    ASSERT_GT(pict, 0) << "the document's picture";
    ASSERT_EQ(VyrSetPictFrame(window, pict, PICT_FRAME_LEFT, 1), 1);
    Recording r;
    Print(r);
    int f = Frame(TFRAME_PICTURE | TFRAME_FIXED_SIZE);
    ASSERT_GE(f, 0) << "the picture's frame";
    const TextFrame& frame = rec->textFrameTable[f];
    ASSERT_EQ(r.stretches.size(), 1u) << "the framed picture is not printed in line as well";
    const RECT& box = r.stretches[0];
    EXPECT_EQ(box.left, frame.x + LeftPx());
    EXPECT_EQ(box.top, frame.y + TopPx());
    EXPECT_EQ(box.right - box.left, frame.width);
    EXPECT_GE(box.left, LeftPx()) << "inside the left margin";
    EXPECT_GE(box.top, TopPx()) << "below the top margin";
    EXPECT_NE(r.Find("Text before"), nullptr);
}

// Drawing objects (a box and a line) print at their frames moved onto the page.
TEST_F(PaperLayoutIsolated, DrawingObjectsPrintAtTheirFrames) {
    Load(Doc("\\pard\\plain\\f0\\fs24 Text under the drawing.\\par"), 1);
    ASSERT_GT(VyrInsertDrawObject(window, 2, 1440, 720, 2880, 1440), 0);
    ASSERT_GT(VyrInsertLineObject(window, 720, 2880, 4320, 3600), 0);
    Recording r;
    Print(r);
    int boxes = 0, lines = 0;
    auto movedTo = [&](int x, int y) {
        for (const POINT& p : r.moves)
            if (p.x == x && p.y == y) return true;
        return false;
    };
    for (int i = 0; i < rec->totalTextFrames; ++i) {
        const TextFrame& t = rec->textFrameTable[i];
        if (t.noText || t.paraFrame <= 0 || t.paraFrame >= rec->maxParaFrames) continue;
        const ParaFrame& pf = rec->paraFrameTable[t.paraFrame];
        SCOPED_TRACE(i);
        if (pf.flags & PFRAME_LINE) {
            ++lines;
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            GetFrameLinePoints(rec, i, &x1, &y1, &x2, &y2);
            EXPECT_TRUE(movedTo(x1 + LeftPx(), y1 + TopPx())) << "the line from its first point on the page";
        } else if (pf.flags & PFRAME_RECT) {
            ++boxes;
            bool corner = false;
            for (const RECT& f : r.fills) corner |= f.left == t.x + LeftPx() && f.top == t.y + TopPx();
            EXPECT_TRUE(corner) << "the box's top-left corner on the page";
        }
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_NE(r.Find("Text under"), nullptr);
}

// The footnote area stands at the foot of the page's text area: its rule and
// its text are moved by the margins as the body text is.
TEST_F(PaperLayoutIsolated, TheFootnoteAreaPrintsAtTheFootOfTheTextArea) {
    Load(Doc(
        "\\pard\\plain\\f0\\fs24 Body with a note.{\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} "
        "Noted at the foot.}}\\par"));
    Recording r;
    Print(r);
    int f = Frame(TFRAME_FOOTNOTES);
    ASSERT_GE(f, 0) << "a footnote frame";
    const TextFrame& frame = rec->textFrameTable[f];
    const int left = frame.x + frame.spaceLeft + LeftPx(), top = frame.y + TopPx();
    const DrawnText* body = r.Find("Body");
    const DrawnText* note = r.Find("Noted");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(note, nullptr) << r.AllText();
    EXPECT_GE(note->x, left);
    EXPECT_LT(note->x, left + frame.width / 4);
    EXPECT_GE(note->y, top);
    EXPECT_LT(note->y, top + frame.height);
    EXPECT_GT(note->y, body->y);
    const int bottom = int((rec->pageHeight - rec->sectionTable[0].bottomMargin) * float(rec->printerResY));
    EXPECT_LE(note->y, bottom) << "above the bottom margin";
    const int gap = MulDiv(50, rec->printerResY, 1440);
    bool rule = false;
    for (const POINT& p : r.moves) rule |= p.x == left && p.y == top + gap / 2;
    EXPECT_TRUE(rule) << "the separator starts at the area's text edge";
}

// A two-column section: right-aligned text ends at the column's edge less the
// space between the columns in the first column, at the edge in the last.
TEST_F(PaperLayoutIsolated, TheFirstOfTwoColumnsIsNarrowerByTheColumnSpace) {
    Load(
        Doc("\\sectd\\cols2\\colsx720 \\pard\\plain\\qr\\f0\\fs24 First column end\\par"
            "\\pard\\plain\\qr\\f0\\fs24 \\column Second column end\\par"));
    ASSERT_EQ(rec->sectionTable[0].columns, 2);
    Recording r;
    Print(r);
    int first = -1, last = -1;
    for (int i = 0; i < rec->totalTextFrames; ++i) {
        const TextFrame& t = rec->textFrameTable[i];
        if (t.noText || (t.flags & (TFRAME_FOOTNOTES | TFRAME_PICTURE | TFRAME_HDRFTR)) || t.cell > 0) continue;
        if (t.flags & TFRAME_LAST_COLUMN)
            last = i;
        else if (first < 0)
            first = i;
    }
    ASSERT_GE(first, 0);
    ASSERT_GE(last, 0);
    const DrawnText* one = r.Find("First");
    const DrawnText* two = r.Find("Second");
    ASSERT_NE(one, nullptr) << r.AllText();
    ASSERT_NE(two, nullptr) << r.AllText();
    const TextFrame& a = rec->textFrameTable[first];
    const TextFrame& b = rec->textFrameTable[last];
    const int space = int(rec->sectionTable[0].columnSpace * float(rec->printerResX));
    ASSERT_GT(space, 0);
    EXPECT_NEAR(one->right, LeftPx() + a.x + a.width - a.spaceRight - space, 1);
    EXPECT_NEAR(two->right, LeftPx() + b.x + b.width - b.spaceRight, 1);
    EXPECT_LT(one->right, two->x) << "the first column's text keeps off the second";
}

}  // namespace
