// Paragraph frames on a real page-mode control: deletion at the cursor with
// its question, the modification count of base changes, framed pictures
// moved through their font entry, and the paint order by z-order.
#include <cstring>
#include <string>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/foundation.h"
#include "layout/layout.h"
#include "layout/page_internal.h"
#include "print/print.h"
#include "tables/tables.h"
#include "tests/foundation/control_unit.h"

namespace {

class ParaFramesUnit : public UnitControlTest {
protected:
    void TearDown() override {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    // An empty page-mode control without a printer.
    InstanceRecord* MakePageMode() {
        CreateParams p = ChildParams();
        p.printView = p.pageMode = 1;
        window = Create(p);
        return window ? Record(window) : nullptr;
    }
    InstanceRecord* MakePages(int paragraphs) {
        if (!MakePageMode()) return nullptr;
        for (int i = 0; i < paragraphs; ++i) VyrSetLine(window, i, ("Line " + std::to_string(i) + "\x15").c_str(), nullptr);
        VyrRepaginate(window, 1);
        return Record(window);
    }
    int FrameLines(InstanceRecord* rec, int id) {
        int n = 0;
        for (int i = 0; i < rec->totalLines; ++i) n += rec->lineTable[i] && rec->lineTable[i]->paraFrame == id;
        return n;
    }
    HWND window = nullptr;
};

TEST_F(ParaFramesUnit, DeletingAtTheCursorAsksFirst) {
    InstanceRecord* rec = MakePages(8);
    ASSERT_NE(rec, nullptr);
    struct Case {
        bool drawing;
        int answer;
        const char* question;
        int linesLeft;
    } cases[] = {
        {true, IDNO, "Delete current drawing object?", 1},
        {true, IDYES, "Delete current drawing object?", 0},
        {false, IDNO, "Delete current frame and its contents?", 1},
        {false, IDYES, "Delete current frame and its contents?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        int id = c.drawing ? VyrInsertDrawObject(window, 2, 0, 0, 1000, 1000) : VyrInsertParaFrame(window, 0, 0, -1, -1, 1);
        ASSERT_GT(id, 0);
        ASSERT_EQ(FrameLines(rec, id), 1);
        ASSERT_EQ(rec->lineTable[rec->curLine]->paraFrame, id) << "the cursor stands in the new frame";
        const int total = rec->totalLines;
        BoxRecorder boxes(c.answer);
        rec->selectedObject = 1;
        EXPECT_EQ(DeleteCurFrame(rec), 1);
        rec->selectedObject = 0;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.question);
        EXPECT_EQ(boxes.boxes()[0].caption, "Irreversible Delete?");
        EXPECT_EQ(FrameLines(rec, id), c.linesLeft);
        EXPECT_EQ(rec->totalLines, total - 1 + c.linesLeft);
        if (!c.linesLeft) EXPECT_EQ(GetParaFrameSlot(rec), id) << "the slot of a deleted frame is reused";
    }
    // Nothing is selected, or the cursor lies in no frame: no question.
    BoxRecorder none(IDYES);
    rec->curLine = rec->totalLines - 1;
    EXPECT_EQ(DeleteCurFrame(rec), 1);
    rec->selectedObject = 1;
    EXPECT_EQ(DeleteCurFrame(rec), 1);
    rec->selectedObject = 0;
    EXPECT_TRUE(none.boxes().empty());
}

TEST_F(ParaFramesUnit, OnlyAReplacedBaseCountsAsAModification) {
    InstanceRecord* rec = MakePages(4);
    ASSERT_NE(rec, nullptr);
    int id = VyrInsertDrawObject(window, 2, 0, 300, 1000, 1000);
    ASSERT_GT(id, 0);
    int count = rec->modifyCount;
    EXPECT_EQ(VyrSetFrameYBase(window, id, 2), 1);
    EXPECT_EQ(rec->modifyCount, count) << "already anchored to its paragraph";
    EXPECT_EQ(VyrSetFrameYBase(window, id, 5), 0);
    EXPECT_EQ(rec->modifyCount, count);
    EXPECT_EQ(VyrSetFrameYBase(window, id, 0), 1);
    EXPECT_EQ(rec->modifyCount, count + 1);
}

TEST_F(ParaFramesUnit, FramedPicturesMoveThroughTheirEntry) {
    InstanceRecord* rec = MakePages(4);
    ASSERT_NE(rec, nullptr);
    ASSERT_GE(rec->totalFonts, 1);
    int frame = VyrCreateParaFrameId(window, 100, 100, 500, 500);
    ASSERT_GT(frame, 0);
    // Entry 0 is the document's default font: lend it the picture fields.
    ASSERT_GT(rec->totalFonts, 0);
    int id = rec->totalFonts > 1 ? 1 : 0;
    FontEntry saved = rec->fontTable[id];
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style |= CSTYLE_PICTURE;
    e.frameType = 1;
    struct Case {
        int frameIndex, x, y, result, wantX;
    } cases[] = {
        {0, 10, 20, 0, 100},       // no frame
        {-3, 10, 20, 0, 100},      // an index from a file outside the table
        {100000, 10, 20, 0, 100},  //
        {frame, 700, 800, 1, 700},
        {frame, -31234, 5, 1, 700},  // only repaginates
    };
    for (const Case& c : cases) {
        e.frameIndex = c.frameIndex;
        EXPECT_EQ(VyrMovePictFrame(window, id, c.x, c.y), id >= 1 ? c.result : 0) << c.frameIndex;
        if (id >= 1) EXPECT_EQ(rec->paraFrameTable[frame].x, c.wantX) << c.frameIndex;
    }
    if (id >= 1) EXPECT_EQ(rec->paraFrameTable[frame].yOffset, 800);
    rec->fontTable[id] = saved;
}

TEST_F(ParaFramesUnit, PaintOrderFollowsTheZOrderKeys) {
    InstanceRecord* rec = MakePages(2);
    ASSERT_NE(rec, nullptr);
    TextFrame* savedTable = rec->textFrameTable;
    const int savedTotal = rec->totalTextFrames;
    TextFrame frames[3] = {};
    rec->textFrameTable = frames;
    rec->totalTextFrames = 3;
    // Without keys the natural order stays and is not called z-ordered.
    SortFramesByZOrder(rec);
    EXPECT_EQ(rec->framesZOrdered, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[i].drawOrder, i);
    // Keys 1, 1, 0 of frames a, b, c paint c, b, a.
    frames[0].zOrder = 1;
    frames[1].paraFrame = 1;  // a paragraph frame without a key paints as 1
    SortFramesByZOrder(rec);
    EXPECT_EQ(rec->framesZOrdered, 1);
    EXPECT_EQ(frames[1].zOrder, 1);
    EXPECT_EQ(frames[0].drawOrder, 2);
    EXPECT_EQ(frames[1].drawOrder, 1);
    EXPECT_EQ(frames[2].drawOrder, 0);
    rec->textFrameTable = savedTable;
    rec->totalTextFrames = savedTotal;
}

}  // namespace

namespace {

// One frame beside line 0 (1 inch down, 20 units high, at the left margin);
// in page mode without a printer layout units are screen pixels (96 dpi),
// the least room beside a frame is 96 and a frame keeps 12 (180 twips) from
// the text.
class FlowUnit : public ParaFramesUnit {
protected:
    struct Frame {
        int x, y, width, height;
        uint32_t flags;
        int page;
    };
    int Place(InstanceRecord* rec, const Frame& f) {
        int id = GetParaFrameSlot(rec);
        if (id <= 0) return id;
        ParaFrame& pf = rec->paraFrameTable[id];
        pf.inUse = 1;
        pf.x = f.x, pf.y = f.y, pf.width = f.width, pf.height = f.height;
        pf.textDistance = 180;
        pf.flags = f.flags;
        pf.page = f.page;
        pf.firstLine = -1;
        pf.awaitingLayout = 1;  // no line holds it
        return id;
    }
};

TEST_F(FlowUnit, FramesBlockABandOrMoveTheLineBelowThem) {
    InstanceRecord* rec = MakePages(3);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->printerResX, 96);
    LineRecord* rl = rec->lineTable[0];
    const int width = GetWrapWidth(rec, 0, -1);
    ASSERT_GT(width, 400);
    struct Case {
        const char* name;
        Frame frame;
        int result, bandLeft, bandWidth, skip;
    } cases[] = {
        {"in the middle: text on both sides", {2880, 1440, 2880, 1440, 0, 0}, 1, 180, 216, 0},
        {"near the left edge: the band starts there", {720, 1440, 2880, 1440, 0, 0}, 1, 0, 252, 0},
        {"no room on either side: below it plus 50 twips", {0, 1440, 8640, 1440, 0, 0}, 1, 0, width, 99},
        {"no text beside it", {2880, 1440, 1440, 1440, PFRAME_NO_TEXT_BESIDE, 0}, 1, 0, width, 99},
        {"a drawing object never pushes", {2880, 1440, 2880, 1440, PFRAME_DRAW_OBJECT | PFRAME_RECT, 0}, 0, 0, 0, 0},
        {"on another page", {2880, 1440, 2880, 1440, 0, 1}, 0, 0, 0, 0},
        {"below the line", {2880, 4320, 2880, 1440, 0, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rl->y = 96, rl->height = 20, rl->colX = 0;
        int id = Place(rec, c.frame);
        ASSERT_GT(id, 0);
        int left = -1, band = -1, skip = -1;
        EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), c.result);
        EXPECT_EQ(left, c.bandLeft);
        EXPECT_EQ(band, c.bandWidth);
        EXPECT_EQ(skip, c.skip);
        EXPECT_EQ(GetLineFlowExclusion(rec, 0, nullptr, &left, &band, &skip), 1);
        EXPECT_EQ(band, c.skip ? 0 : c.bandWidth) << "a line that moves down is not narrowed";
        EXPECT_EQ(skip, 0);
        EXPECT_EQ(UpdateLineFrameSkip(rec, 0, -1, 1), c.skip);
        EXPECT_EQ(GetLineFrameSkip(rec, 0, 0), c.skip);
        rec->paraFrameTable[id].inUse = 0;
        rec->paraFrameTable[id].awaitingLayout = 0;
    }
    EXPECT_EQ(UpdateLineFrameSkip(rec, -1, -1, 1), 0);
    EXPECT_EQ(GetLineFrameSkip(rec, 100000, 0), 0);
    rec->pageMode = 0;
    int left = -1, band = -1;
    EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, nullptr, -1, 0, 0, 0), 0) << "outside page mode";
    rec->pageMode = 1;
}

// Inside a scope the frames of a page come from an index: the same answers,
// a page change noted in the scope is seen, and only the frames of the last
// band keep the overlap mark.
TEST_F(FlowUnit, AScopeAnswersAsTheWholeTable) {
    InstanceRecord* rec = MakePages(3);
    ASSERT_NE(rec, nullptr);
    LineRecord* rl = rec->lineTable[0];
    rl->y = 96, rl->height = 20, rl->colX = 0;
    const int a = Place(rec, {2880, 1440, 2880, 1440, 0, 0});
    const int b = Place(rec, {2880, 1440, 2880, 1440, 0, 1});
    ASSERT_GT(b, a);
    int left = -1, band = -1, skip = -1;
    ASSERT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), 1);
    const int plainLeft = left, plainBand = band;
    {
        FlowFrameScope scope(rec);
        EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), 1);
        EXPECT_EQ(left, plainLeft);
        EXPECT_EQ(band, plainBand);
        EXPECT_TRUE(rec->paraFrameTable[a].flags & PFRAME_OVERLAP);
        // Frame a goes to page 1 and b to page 0.
        rec->paraFrameTable[a].page = 1;
        rec->paraFrameTable[b].page = 0;
        rec->paraFrameTable[b].x = 720;
        NoteFramePageChanged(rec);
        EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), 1);
        EXPECT_EQ(left, 0) << "b's band, near the left edge";
        EXPECT_FALSE(rec->paraFrameTable[a].flags & PFRAME_OVERLAP) << "a left the band";
        EXPECT_TRUE(rec->paraFrameTable[b].flags & PFRAME_OVERLAP);
        {
            FlowFrameScope nested(rec);
            EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), 1);  // the answer kept
            rec->paraFrameTable[b].inUse = 0;
            NoteFrameChanged(rec);  // a frame changed inside a scope is told
            EXPECT_EQ(CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, 0, 0), 0);
            EXPECT_FALSE(rec->paraFrameTable[b].flags & PFRAME_OVERLAP);
        }
        EXPECT_NE(rec->flowFrameIndex, nullptr) << "the outer scope's index stays";
    }
    EXPECT_EQ(rec->flowFrameIndex, nullptr);
    for (int id : {a, b}) rec->paraFrameTable[id].inUse = rec->paraFrameTable[id].awaitingLayout = 0;
}

// Inside a scope a body line asked about again at its place gets the answer
// kept for it (the test program works each out again and ends on one that
// differs), until a frame changes.  In repagination a frame placed where no
// band an answer was worked out over reaches leaves that answer kept.
TEST_F(FlowUnit, KeptAnswersLastUntilAFrameTheyMeetChanges) {
    InstanceRecord* rec = MakePages(1);
    ASSERT_NE(rec, nullptr);
    LineRecord* rl = rec->lineTable[0];
    rl->y = 96, rl->height = 20, rl->colX = 0;
    rec->inRepaginate = 1;
    const int beside = Place(rec, {2880, 1440, 2880, 1440, PFRAME_PLACED, 0});
    const int below = Place(rec, {2880, 7200, 2880, 1440, 0, 0});
    const int level = Place(rec, {0, 1440, 1440, 1440, 0, 0});
    ASSERT_GT(level, beside);
    auto ask = [&](int skipMode) {
        int left = -1, band = -1, skip = -1;
        CalcFrameExclusion(rec, 0, nullptr, &left, &band, &skip, -1, 0, skipMode, 0);
        return std::to_string(left) + "," + std::to_string(band) + "," + std::to_string(skip);
    };
    // A frame placed: the pass's way, the only change since the mark.
    auto place = [&](int id) {
        const uint32_t mark = FlowAnswersMark(rec);
        rec->paraFrameTable[id].flags |= PFRAME_PLACED;
        NoteFramePlaced(rec, MulDiv(rec->paraFrameTable[id].y, rec->printerResY, 1440), mark);
    };
    {
        FlowFrameScope scope(rec);
        const std::string band = ask(0), skip = ask(1);
        int compared = KeptFlowAnswersCompared();
        EXPECT_EQ(ask(0), band);
        EXPECT_EQ(ask(1), skip);
        EXPECT_EQ(KeptFlowAnswersCompared() - compared, 2) << "both kept";
        place(below);
        compared = KeptFlowAnswersCompared();
        EXPECT_EQ(ask(0), band);
        EXPECT_EQ(ask(1), skip);
        EXPECT_EQ(KeptFlowAnswersCompared() - compared, 2) << "a frame far below meets neither band";
        place(level);
        compared = KeptFlowAnswersCompared();
        EXPECT_NE(ask(0), band) << "the band now starts right of the frame at the margin";
        EXPECT_EQ(KeptFlowAnswersCompared(), compared) << "worked out again";
        rl->y += 1;
        EXPECT_EQ(ask(0), ask(0));
        EXPECT_EQ(KeptFlowAnswersCompared() - compared, 1) << "kept at the new place";
        rec->paraFrameTable[beside].x += 90;
        NoteFrameChanged(rec);
        ask(0);
        EXPECT_EQ(KeptFlowAnswersCompared() - compared, 1) << "any other change: asked again";
    }
    rec->inRepaginate = 0;
    for (int id : {beside, below, level}) rec->paraFrameTable[id].inUse = rec->paraFrameTable[id].awaitingLayout = 0;
}

}  // namespace

namespace {

// Two cells side by side in one row (and a second row below in HTML mode),
// filled by hand on a 96 dpi control.
TEST_F(ParaFramesUnit, NeighbouringCellsShareTheirBorders) {
    InstanceRecord* rec = MakePages(1);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->resX, 96);
    RowRecord* savedRows = rec->rowTable;
    CellRecord* savedCells = rec->cellTable;
    const int savedRowCount = rec->rowCount, savedCellCount = rec->cellCount;
    RowRecord rows[3] = {};
    CellRecord cells[3] = {};
    rows[1].firstCell = 1, rows[1].lastCell = 2;
    rows[1].nextRow = 7;  // a link outside the table from a file: no row follows
    for (int c = 1; c <= 2; ++c) {
        cells[c].row = 1;
        cells[c].rowSpan = 1;
        cells[c].cellMargin = 108;
        cells[c].borderSides = 0xF;
        cells[c].borderTop = cells[c].borderBottom = cells[c].borderLeft = cells[c].borderRight = 40;
    }
    cells[1].nextCell = 2, cells[2].prevCell = 1;
    rec->rowTable = rows, rec->rowCount = 2;
    rec->cellTable = cells, rec->cellCount = 3;

    uint32_t sides = 0xF;
    EXPECT_EQ(GetCellRightBorder(rec, 1, &sides), 20) << "the left cell draws the lower half";
    EXPECT_EQ(GetCellLeftBorder(rec, 2, &sides), 30) << "3 pixels in all: the right cell takes the odd one";
    rec->printing = 1;
    EXPECT_EQ(GetCellLeftBorder(rec, 2, &sides), 20);
    rec->printing = 0;

    cells[2].borderSides = 0xB;  // no left side of its own
    sides = 0xB;
    EXPECT_EQ(GetCellLeftBorder(rec, 2, &sides), 20);
    EXPECT_EQ(sides & 0x4, 0x4u) << "it draws its share of the neighbour's border";
    cells[2].borderSides = 0xF;

    cells[1].borderLeft = cells[1].borderTop = 500;
    EXPECT_EQ(GetCellLeftBorder(rec, 1, nullptr), 108) << "left and right stop at the cell margin";
    EXPECT_EQ(GetCellTopBorder(rec, 1, nullptr), 500) << "top and bottom do not";
    cells[1].borderLeft = cells[1].borderTop = 40;
    EXPECT_EQ(GetCellLeftBorder(rec, 99, nullptr), 0) << "no such cell";

    rec->htmlMode = 1;
    cells[1].cellMargin = 200;
    EXPECT_EQ(GetCellLeftBorder(rec, 1, nullptr), 120) << "the outer left border is three times the table's";
    EXPECT_EQ(GetCellRightBorder(rec, 1, nullptr), 40);
    EXPECT_EQ(GetCellTopBorder(rec, 1, nullptr), 120 + 200) << "a margin other than 60 adds";
    EXPECT_EQ(GetCellBottomBorder(rec, 1, nullptr), 160 + 200) << "four times on the last row";
    rec->htmlMode = 0;

    rec->rowTable = savedRows, rec->rowCount = savedRowCount;
    rec->cellTable = savedCells, rec->cellCount = savedCellCount;
}

}  // namespace

namespace {

// The frame's one character lends entry 0 the picture fields (its width
// arrays set aside, so that nothing is scaled into them).
TEST_F(ParaFramesUnit, APictureAloneInAFrameKeepsOneSizeWithIt) {
    InstanceRecord* rec = MakePages(3);
    ASSERT_NE(rec, nullptr);
    const int id = VyrInsertParaFrame(window, 0, 0, 2160, 2160, 0);
    ASSERT_GT(id, 0);
    const int line = rec->curLine;
    ASSERT_EQ(rec->lineTable[line]->paraFrame, id);
    const int pict = GetCharFormatId(rec, line, 0);
    ASSERT_GE(pict, 0);
    const FontEntry saved = rec->fontTable[pict];
    const FontDeviceMetrics savedDevice = rec->fontDevTable[pict];
    FontEntry& e = rec->fontTable[pict];
    e.widths = nullptr;
    rec->fontDevTable[pict].widths = nullptr;
    e.style |= CSTYLE_PICTURE;
    ParaFrame& f = rec->paraFrameTable[id];
    f.margin = 80;
    struct Case {
        const char* name;
        uint32_t keepAspect;
        int oldWidth, oldHeight, width, height;
    } cases[] = {
        {"200 x 100 into 100 x 100 keeping the aspect", FLAG_KEEP_PICT_ASPECT, 200, 100, 100, 50},
        {"without the aspect the frame's size", 0, 200, 100, 100, 100},
        {"an old size of 0 is not scaled", FLAG_KEEP_PICT_ASPECT, 0, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.width = f.minHeight = 100 * 20 + 160;
        e.pictWidth = c.oldWidth, e.pictHeight = c.oldHeight;
        rec->flags = (rec->flags & ~FLAG_KEEP_PICT_ASPECT) | c.keepAspect;
        ASSERT_EQ(FitFramePicture(rec, line, 1), 1);
        EXPECT_EQ(e.pictWidth, c.width);
        EXPECT_EQ(e.pictHeight, c.height);
    }
    rec->flags &= ~FLAG_KEEP_PICT_ASPECT;
    e.pictWidth = 30;
    EXPECT_EQ(FitFramePicture(rec, line, 0), 1);
    EXPECT_EQ(f.width, 30 * 20 + 160) << "the frame follows the picture";
    EXPECT_EQ(f.minHeight, 0);
    e.style &= ~CSTYLE_PICTURE;
    EXPECT_EQ(FitFramePicture(rec, line, 0), 0) << "no picture";
    rec->fontTable[pict] = saved;
    rec->fontDevTable[pict] = savedDevice;
    EXPECT_EQ(FitFramePicture(rec, line + 1, 0), 0) << "a line in no frame";
}

}  // namespace

namespace {

// Everything pagination decides: page breaks, every line's cut and place,
// every frame's place.
std::string PaginationResult(InstanceRecord* rec) {
    std::string out;
    for (int p = 0; p <= rec->pageCount; ++p) out += "P" + std::to_string(rec->pageTable[p].firstLine) + " ";
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = rec->lineTable[i];
        out += "L" + std::string(rl->text ? rl->text : "", size_t(rl->len)) + "|" + std::to_string(rl->y) + "," +
               std::to_string(rl->colX) + "," + std::to_string(rl->height) + "," + std::to_string(rl->flags);
        if (rl->info)
            out += ",j" + std::to_string(rl->info->jumpCol) + "," + std::to_string(rl->info->jumpX) + "," +
                   std::to_string(rl->info->frameSkip);
        out += "\n";
    }
    for (int f = 1; f < rec->paraFrameCount; ++f) {
        const ParaFrame& pf = rec->paraFrameTable[f];
        out += "F" + std::to_string(pf.inUse) + "," + std::to_string(pf.x) + "," + std::to_string(pf.y) + "," +
               std::to_string(pf.width) + "," + std::to_string(pf.page) + "," + std::to_string(pf.flags) + "\n";
    }
    return out;
}

}  // namespace

// The pages with frames beside wrapped paragraphs come out the same whether
// or not a wrap round over unchanged lines is skipped: full runs and the
// local run after a frame moves.
TEST_F(ParaFramesUnit, SkippedWrapRoundsChangeNoPage) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    std::string words;
    for (int w = 0; w < 40; ++w) words += (w % 3 ? "flow " : "frames ");
    for (int i = 0; i < 60; ++i) VyrSetLine(window, i, ("P" + std::to_string(i) + " " + words + "\x15").c_str(), nullptr);
    VyrRepaginate(window, 0);
    ASSERT_GE(rec->pageCount, 3);
    // Frames on every page, beside the text at three places, one that leaves
    // no room beside it.
    const int lines = rec->totalLines;
    for (int k = 11; k >= 0; --k) {
        const int line = k * lines / 12;
        SetVyrCursorPos(window, line, 0, 0);
        rec->curPage = GetPageOfLine(rec, line, -1);
        const int width = k == 5 ? 8000 : 1440;
        ASSERT_GT(VyrInsertParaFrame(window, (k % 3) * 2880, -1, width, 360 + 120 * (k % 4), k % 2), 0);
    }
    struct Run {
        const char* name;
        void (*change)(HWND, InstanceRecord*);
    } runs[] = {
        {"full run", [](HWND w, InstanceRecord*) { VyrRepaginate(w, 0); }},
        {"again", [](HWND w, InstanceRecord*) { VyrRepaginate(w, 0); }},
        {"a frame moved", [](HWND w, InstanceRecord* r) {
             VyrMoveParaFrame(w, 3, 1440, -1, -1, -1);
             Repaginate(r, 0, 0, 0, 0);
         }},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        SetWrapRoundMemo(false);
        run.change(window, rec);
        const std::string cutAgain = PaginationResult(rec);
        run.change(window, rec);
        const std::string cutAgainTwice = PaginationResult(rec);
        SetWrapRoundMemo(true);
        run.change(window, rec);
        EXPECT_EQ(PaginationResult(rec), cutAgainTwice) << "after " << cutAgain.size() << " bytes of pages";
    }
    SetWrapRoundMemo(true);
}

namespace {

// Whether a body line lies under a placed paragraph frame of its page with
// no band cut around the frame: text printed over the frame.
std::string LinesUnderFrames(InstanceRecord* rec) {
    std::string out;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = rec->lineTable[i];
        if (!rl || rl->paraFrame || rl->len == 0) continue;
        const int page = GetPageOfLine(rec, i, -1);
        for (int f = 1; f < rec->paraFrameCount; ++f) {
            const ParaFrame& pf = rec->paraFrameTable[f];
            if (!pf.inUse || pf.page != page || (pf.flags & PFRAME_DRAW_OBJECT)) continue;
            const int top = MulDiv(pf.y, rec->printerResY, 1440), bottom = MulDiv(pf.y + pf.height, rec->printerResY, 1440);
            const bool level = top + 5 < rl->y + rl->height && bottom - 5 > rl->y;
            if (level && !(rl->info && (rl->info->flags & LINFO_FLOW_JUMP)))
                out += "line " + std::to_string(i) + " under frame " + std::to_string(f) + "\n";
        }
    }
    return out;
}

// Body lines cut beside another band than the frames of their page give at
// their place: narrowed beside a frame that is not there, or cut across one.
std::string LinesCutBesideOtherBands(InstanceRecord* rec) {
    std::string out;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = rec->lineTable[i];
        if (!rl || rl->paraFrame || rl->len == 0) continue;
        if (!LineCutBesideItsBand(rec, i)) out += "line " + std::to_string(i) + " cut beside another band\n";
    }
    return out;
}

}  // namespace

namespace {

// Paragraphs of about 400 characters of words of every length, each on two
// lines as read (they wrap when paginated), and 20 frames a page, anchored
// where they are made.  `place(k)` gives frame k's x and y (-1: at its line).
template <class Place>
void FillFramedPages(HWND window, InstanceRecord* rec, int frameWidth, Place place) {
    static const char* const kWords[] = {"wrap", "line", "paragraph", "of", "the", "document", "text", "a", "measure"};
    int line = 0;
    for (int i = 0; i < 60; ++i) {
        std::string text;
        for (int w = 0; text.size() < 400; ++w) text += std::string(kWords[(i * 7 + w * (1 + i % 4)) % 9]) + " ";
        ASSERT_EQ(VyrSetLine(window, line++, text.substr(0, 290).c_str(), nullptr), 1);
        ASSERT_EQ(VyrSetLine(window, line++, (text.substr(290) + "\x15").c_str(), nullptr), 1);
    }
    VyrRepaginate(window, 0);
    ASSERT_GE(rec->pageCount, 4);
    const int frames = rec->pageCount * 20, step = std::max(rec->totalLines / frames, 1);
    for (int k = frames - 1; k >= 0; --k) {
        if (k * step >= rec->totalLines) continue;
        SetVyrCursorPos(window, k * step, 0, 0);
        rec->curPage = GetPageOfLine(rec, k * step, -1);
        const auto [x, y] = place(k);
        ASSERT_GT(VyrInsertParaFrame(window, x, y, frameWidth, 360, 0), 0) << k;
    }
}

}  // namespace

// Frames on every page: each full run over the unchanged document gives the
// same pages, lines and frame places, and no body line runs under a frame.
// (A run used to start from the places, skips and page ends the previous one
// left.)  Three frames beside each other at each place leave no room beside
// them, so the lines level with them move below.
TEST_F(ParaFramesUnit, FullRunsOfAnUnchangedDocumentAgree) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    FillFramedPages(window, rec, 1440, [](int k) { return std::pair{(k % 3) * 2880, -1}; });
    Repaginate(rec, 0, 0, 0, 0);
    const std::string first = PaginationResult(rec);
    EXPECT_EQ(LinesUnderFrames(rec), "");
    for (const char* run : {"second run", "third run"}) {
        Repaginate(rec, 0, 0, 0, 0);
        EXPECT_EQ(PaginationResult(rec), first) << run;
    }
    EXPECT_EQ(LinesUnderFrames(rec), "");
}

namespace {

// Every full run gives the same pages, and no body line lies under a frame.
void CheckFramedPages(InstanceRecord* rec, const char* what) {
    Repaginate(rec, 0, 0, 0, 0);
    const std::string first = PaginationResult(rec);
    EXPECT_EQ(LinesUnderFrames(rec), "") << what;
    EXPECT_EQ(LinesCutBesideOtherBands(rec), "") << what;
    Repaginate(rec, 0, 0, 0, 0);
    EXPECT_EQ(PaginationResult(rec), first) << what;
}

}  // namespace

// Some frames placed above their anchors, over lines laid out before them.
TEST_F(ParaFramesUnit, FramesAboveTheirAnchorsLeaveNoLineUnderThem) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    FillFramedPages(window, rec, 2160, [](int k) { return std::pair{(k % 2) * 4320, k % 4 == 3 ? 1440 : -1}; });
    CheckFramedPages(rec, "frames above their anchors");
}

// Frames with room for a band beside them, three at one place near a page's
// end: a line that its skip moves below one frame lands beside another, and
// is cut around it.  (Storing the skip used to replace the line's info, its
// cut band with it, so the line was cut again every pass and kept its full
// width under the frame.)
TEST_F(ParaFramesUnit, FramesWithBandsBesideLeaveNoLineUnderThem) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    FillFramedPages(window, rec, 2880, [](int k) { return std::pair{(k % 2) * 5760, -1}; });
    CheckFramedPages(rec, "bands beside frames");
}

// A frame the page pass places itself, as soon as its lines are laid out,
// stands where a build of the page puts a frame not placed yet: at its
// first line, as tall as its lines and box.  The frames are boxed, and some
// sit above or below their anchors.
TEST_F(ParaFramesUnit, AFramePlacedByThePassStandsWhereABuildPutsIt) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    FillFramedPages(window, rec, 1440, [](int k) { return std::pair{(k % 3) * 2880, -1}; });
    for (int f = 1; f < rec->paraFrameCount; f += 4) rec->paraFrameTable[f].yOffset = (f % 8 == 1 ? -1 : 1) * 300;
    for (int k = 0; k < rec->totalLines; ++k)  // every frame's paragraph boxed above and below
        if (rec->lineTable[k]->paraFrame > 0) rec->paraTable[rec->lineTable[k]->para].flags |= PFLAG_BOX_TOP | PFLAG_BOX_BOTTOM;
    Repaginate(rec, 0, 0, 0, 0);
    auto unplaceAll = [&] {
        for (int f = 1; f < rec->paraFrameCount; ++f) rec->paraFrameTable[f].flags &= ~PFRAME_PLACED;
    };
    int compared = 0;
    for (int page = 0; page < rec->pageCount; ++page) {
        const int first = rec->pageTable[page].firstLine, end = rec->pageTable[page + 1].firstLine;
        // The build places the page's frames afresh and leaves its lines where they go.
        unplaceAll();
        rec->inRepaginate = 1;
        CreateFrames(rec, 0, page, page);
        std::vector<ParaFrame> built(rec->paraFrameTable, rec->paraFrameTable + rec->paraFrameCount);
        unplaceAll();
        for (int k = first; k < end; ++k) {
            const int f = rec->lineTable[k]->paraFrame;
            if (f <= 0 || (k > first && rec->lineTable[k - 1]->paraFrame == f)) continue;
            int last = k;
            while (last + 1 < end && rec->lineTable[last + 1]->paraFrame == f) ++last;
            if (!PlaceFrameRun(rec, page, f, k, last, 0)) continue;
            ++compared;
            const ParaFrame &pf = rec->paraFrameTable[f], &b = built[size_t(f)];
            EXPECT_EQ(pf.y, b.y) << "frame " << f;
            EXPECT_EQ(pf.yRel, b.yRel) << "frame " << f;
            EXPECT_EQ(pf.height, b.height) << "frame " << f;
            EXPECT_EQ(pf.flags, b.flags) << "frame " << f;
            EXPECT_EQ(pf.firstLine, b.firstLine) << "frame " << f;
        }
        rec->inRepaginate = 0;
    }
    EXPECT_GT(compared, 20);
    Repaginate(rec, 0, 0, 0, 0);
}

// A page pass that goes on after placing a frame, where it stands or from a
// line above that the frame meets, gives the pages that laying the page out
// again from its top after every placement gives.  The flow's kept answers
// are taken there (and each is worked out again by the test program).
TEST_F(ParaFramesUnit, TakingThePassUpGivesThePagesOfANewPass) {
    struct Case {
        const char* name;
        int width;
        std::pair<int, int> (*place)(int);
    } cases[] = {
        {"three beside each other", 1440, [](int k) { return std::pair{(k % 3) * 2880, -1}; }},
        {"bands beside", 2880, [](int k) { return std::pair{(k % 2) * 5760, -1}; }},
        {"some above their anchors", 2160, [](int k) { return std::pair{(k % 2) * 4320, k % 4 == 3 ? 1440 : -1}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceRecord* rec = MakePageMode();
        ASSERT_NE(rec, nullptr);
        FillFramedPages(window, rec, c.width, c.place);
        for (int f = 1; f < rec->paraFrameCount; f += 5) rec->paraFrameTable[f].yOffset = -400;  // above their lines
        SetPagePassTakeUp(false);
        Repaginate(rec, 0, 0, 0, 0);
        const std::string fromTheTop = PaginationResult(rec);
        SetPagePassTakeUp(true);
        const int compared = KeptFlowAnswersCompared();
        Repaginate(rec, 0, 0, 0, 0);
        EXPECT_GT(KeptFlowAnswersCompared() - compared, 100);
        EXPECT_EQ(PaginationResult(rec), fromTheTop);
        EXPECT_EQ(LinesUnderFrames(rec), "");
        CloseVyr(window, 1);
        window = nullptr;
    }
}

// A frame whose lines a pass meets on another page than the frame's own (its
// lines moved there) is placed again at them, not left where it stood on the
// page it came from.
TEST_F(ParaFramesUnit, AFrameMetOnAnotherPageIsPlacedAgainThere) {
    InstanceRecord* rec = MakePageMode();
    ASSERT_NE(rec, nullptr);
    FillFramedPages(window, rec, 1440, [](int k) { return std::pair{(k % 3) * 2880, -1}; });
    Repaginate(rec, 0, 0, 0, 0);
    int id = 0, line = 0;
    for (int k = rec->pageTable[2].firstLine; k < rec->totalLines && !id; ++k)
        if (rec->lineTable[k]->paraFrame > 0) id = rec->lineTable[k]->paraFrame, line = k;
    ASSERT_GT(id, 0);
    ParaFrame& pf = rec->paraFrameTable[id];
    const int page = pf.page;
    rec->curLine = line;
    Repaginate(rec, 0, 1, 0, 0);  // the run the pages about the cursor get
    const int y = pf.y, yRel = pf.yRel;
    // As left by a page the frame's lines were on before.
    pf.page = page + 5;
    pf.yRel += 4000;
    pf.y += 4000;
    rec->curLine = line;
    Repaginate(rec, 0, 1, 0, 0);
    EXPECT_EQ(pf.page, page);
    EXPECT_EQ(pf.y, y);
    EXPECT_EQ(pf.yRel, yRel);
}
