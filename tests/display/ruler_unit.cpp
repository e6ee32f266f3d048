// The ruler, the status ribbon, the page tip and the drag objects: the ruler
// and the ribbon read from the window's pixels and texts, the markers dragged
// with real mouse messages.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "format/tab_sets.h"
#include "foundation/memory.h"
#include "tables/tables.h"
#include "tests/display/paint_fixture.h"

namespace {

constexpr uint32_t RULER_GREY = 0xC0C0C0;

// Filled by RecordingTextOut and shared by the tests that install it, so a test clears it before
// the drawing it wants to look at.
std::vector<std::string> gTexts;
// Takes the place of gTextOut: it notes the text and then draws it for real, so the window's
// pixels stay right while the texts are recorded. The length comes from count, since the text
// given to ExtTextOutA need not end with a zero, and calls with no text, such as plain rectangle
// fills, are not noted.
BOOL WINAPI RecordingTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                             const INT* dx) {
    if (count > 0) gTexts.emplace_back(text, count);
    return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}

// A control with a ruler, and helpers that turn twips and ruler coordinates into the client pixels
// used by screenshots and mouse messages. Tests change rec directly, call RedrawRuler, and then
// look up the markers the draw has put into dragObjectTable.
class RulerTest : public PaintTest {
protected:
    // gTextOut is global, so a recorder left in place would go on into the tests that follow.
    // Resetting it here also covers a test that stops early.
    void TearDown() override {
        gTextOut = ExtTextOutA;
        PaintTest::TearDown();
    }

    // Builds the control, widens the host around it and brings the host to the top, because the
    // tests read pixels from the screen. A failed ASSERT in here returns from this helper only,
    // not from the calling test.
    void MakeRuler(int ribbon = 0, int width = 520) {
        CreateParams p = ChildParams();
        p.createWidth = width;
        p.createHeight = 260;
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        p.showRuler = 1;
        p.showStatus = ribbon;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        SetWindowPos(host.window(), HWND_TOP, 0, 0, width + 40, 320, SWP_SHOWWINDOW);
        SetParagraphs({"A first paragraph", "Second"});
        Repaint();
        Pump();
    }

    // Uses resX, which the zoom changes, and not a fixed resolution. At 96 dpi 1440 twips are 96
    // pixels and 60 twips are 4.
    int Px(int twips) const { return MulDiv(twips, rec->resX, 1440); }
    // View x (the ruler's own coordinates) to a client x.
    int ClientX(int viewX) const { return viewX - rec->winOrgX + rec->textRect.left; }
    int ClientY(int viewY) const { return viewY - rec->winOrgY + rec->textRect.top; }
    // The ruler is two of these heights tall: the strip starts at rulerRect.top and its middle
    // line lies one height below.
    int F() const { return rec->rulerFontHeight; }

    // Returns the first used entry of the kind, and a negative target accepts any. The result
    // points into dragObjectTable, so look it up again after a redraw: a draw frees the ruler's
    // old objects and enters new ones.
    const struct DragObject* Find(int kind, int target = -1) const {
        for (int i = 0; i < rec->dragObjectCount; ++i) {
            const struct DragObject& o = rec->dragObjectTable[i];
            if (o.inUse && o.kind == kind && (target < 0 || o.target == target)) return &o;
        }
        return nullptr;
    }

    // The pending flag asks for a real draw, and the 0 is the form that does not wait for typing;
    // the typing test below passes 1 to get the deferral.
    void RedrawRuler() {
        rec->rulerRedrawPending = 1;
        DrawRuler(rec, 0);
        Pump();
    }

    // A drag with real mouse messages: the loop reads the moves and the
    // release the test posted before it hands over the first move.  A
    // watchdog releases a loop that does not end.
    void DragMarker(POINT from, POINT to, UINT end = WM_LBUTTONUP) {
        // The real cursor is moved to the destination as well, so code that asks for the cursor
        // position agrees with the coordinates in the messages.
        POINT screen = to;
        ClientToScreen(window, &screen);
        SetCursorPos(screen.x, screen.y);
        // These two are posted and stay in the queue, while the button press below is sent and
        // goes straight to the window procedure. So the press is handled first, although it is
        // written last, and the drag loop later finds the move and the end message waiting.
        PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        PostMessageA(window, end, 0, MAKELPARAM(to.x, to.y));
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ASSERT_GE(rec->curDragObject, 0) << "the button went down on a marker";
        std::atomic<bool> done{false}, fired{false};
        HWND target = window;
        // Gives the loop about 5 seconds (100 waits of 50 ms) before it posts a release. It has to
        // be another thread, since this one is inside SendMessage until the loop ends. Between
        // here and join no ASSERT may return, because destroying a thread that can still be joined
        // ends the program.
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i) Sleep(50);
            if (!done) {
                fired = true;
                PostMessageA(target, WM_LBUTTONUP, 0, 0);
            }
        });
        // This move starts the drag loop. It lies at the starting point, so it adds no distance of
        // its own, and the call comes back only when the loop has ended.
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        done = true;
        watchdog.join();
        EXPECT_FALSE(fired) << "the capture loop did not end";
        Pump();
    }

    // Handles are kept in the ruler's own coordinates but mouse messages need client ones, so the
    // middle is converted before it is used.
    POINT Centre(const RECT& hit) const {
        return POINT{ClientX((hit.left + hit.right) / 2), ClientY((hit.top + hit.bottom) / 2)};
    }
};

TEST_F(RulerTest, ScaleStopsDefaultTicksAndMarkersOnScreen) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    RedrawRuler();
    Image image = Screen();
    const RECT& r = rec->rulerRect;
    int f = F();
    int inch = ClientX(Px(1440));
    // One twelfth of an inch, 120 twips or 8 pixels at 96 dpi, right of the inch tick. The column
    // is free of ticks and digits, so the strip's colours and its 3-D lines can be read there.
    int clear = inch + Px(1440) / 12;  // between two small ticks, right of the number
    EXPECT_EQ(image.at(clear, r.top + f + f / 2 + 1), RULER_GREY) << "light grey strip";
    EXPECT_EQ(image.at(clear, r.top), BLACK) << "3-D line at the top";
    EXPECT_EQ(image.at(clear, r.top + 1), WHITE);
    EXPECT_EQ(image.at(clear, r.top + f), BLACK) << "3-D line at the middle";
    EXPECT_EQ(image.at(clear, r.top + f + 1), WHITE);
    EXPECT_EQ(image.at(inch, r.top + 2), BLACK) << "the inch tick reaches the top";
    // The stop's line and the first default tick after it: (1440 + 60) / 720 + 1 steps.
    EXPECT_EQ(image.at(inch, r.top + f + f / 2), BLACK) << "stop line below the middle";
    // The formula gives 1500 / 720 = 2, plus 1 makes 3 steps, and 3 * 720 = 2160 twips. The place
    // at 720 twips lies before the last stop and must stay without a default tick.
    int firstDefault = ClientX(Px(2160));
    EXPECT_EQ(image.at(firstDefault, r.top + f + 2), BLACK);
    EXPECT_NE(image.at(ClientX(Px(720)), r.top + f + 2), BLACK) << "no default tick before the last stop";
    SaveOnFailure("ruler", image);

    const struct DragObject* tab = Find(DRAG_TAB, 0);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ((tab->handles[0].left + tab->handles[0].right) / 2, Px(1440));
    // The marker reaches 60 twips to each side of the stop, which is 8 pixels in all at 96 dpi.
    EXPECT_EQ(tab->handles[0].right - tab->handles[0].left, 2 * Px(60));
    EXPECT_NE(Find(DRAG_LEFT_INDENT), nullptr);
    EXPECT_NE(Find(DRAG_FIRST_INDENT), nullptr);
    EXPECT_NE(Find(DRAG_RIGHT_INDENT), nullptr);
    // The lambda writes the fields directly, so the pixel values are set along with the twips.
    // With a left indent of 720 and a first line of -720, the first line marker belongs at 0 and
    // the left marker at 720.
    SetPara(0, [&](ParaFormat& p) {
        p.leftIndent = 720;
        p.firstIndent = -720;
        p.leftIndentPx = Px(720);
        p.firstIndentPx = -Px(720);
    });
    RedrawRuler();
    ASSERT_NE(Find(DRAG_FIRST_INDENT), nullptr);
    EXPECT_EQ(Find(DRAG_FIRST_INDENT)->handles[0].left, 0) << "a hanging first line at the scale's 0";
    EXPECT_EQ(Find(DRAG_LEFT_INDENT)->handles[0].left, Px(720));
    // This is the third draw with the same single stop. If the old objects were kept, more than
    // one tab object would now be in use.
    RedrawRuler();
    int tabs = 0;
    for (int i = 0; i < rec->dragObjectCount; ++i) tabs += rec->dragObjectTable[i].inUse && rec->dragObjectTable[i].kind == DRAG_TAB;
    EXPECT_EQ(tabs, 1) << "a draw frees the ruler's old objects";
}

TEST_F(RulerTest, MetricScaleAndZeroTabWidth) {
    MakeRuler();
    VyrSetFlags(window, 1, FLAG_METRIC_UNITS);
    rec->defaultTabWidth = 0;  // ticks every 720 twips instead of a loop without end
    RedrawRuler();
    Image image = Screen();
    const RECT& r = rec->rulerRect;
    // 10 mm times 0.03937 inch is one centimetre. At 96 dpi this is 37.8 pixels, and the added
    // half rounds it to 38.
    int cm = ClientX(int(rec->resX * 10 * 0.039370079331436747924 + 0.5));
    EXPECT_EQ(image.at(cm, r.top + 2), BLACK) << "a centimetre tick reaches the top";
    EXPECT_EQ(image.at(ClientX(Px(720)), r.top + F() + F() / 2 + 1), BLACK) << "metric default tick";
    SaveOnFailure("ruler_metric", image);
}

TEST_F(RulerTest, TypingWithKeysQueuedDefersTheRuler) {
    MakeRuler();
    rec->rulerColX = LineAt(rec, rec->curLine)->colX;
    // The key is posted and nothing pumps the queue before DrawRuler, so it is still waiting when
    // the draw is asked for. The draw is then put off: forceRulerUpdate remembers it and
    // rulerRedrawPending stays set.
    PostMessageA(window, WM_CHAR, 'x', 0);
    rec->rulerRedrawPending = 1;
    ClearCallLog();
    DrawRuler(rec, 1);
    EXPECT_EQ(rec->forceRulerUpdate, 1);
    EXPECT_EQ(rec->rulerRedrawPending, 1) << "nothing drawn";
    MSG msg;
    // Takes the key out without dispatching it, so nothing is typed. With no key waiting, the same
    // call now goes through and clears forceRulerUpdate.
    while (PeekMessageA(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE)) {
    }
    DrawRuler(rec, 1);
    EXPECT_EQ(rec->forceRulerUpdate, 0);
}

// One drag of a marker. The kind picks the marker to find and also the rule checked afterwards,
// and snap is copied into snapToGrid before the drag.
struct DragCase {
    const char* name;
    int kind;
    int dxPx;
    int dyPx;  // from the marker; a release below the ruler removes a stop
    int snap;
};

TEST_F(RulerTest, MarkersDraggedWithTheMouse) {
    const DragCase cases[] = {
        {"tab right", DRAG_TAB, 20, 0, 0},      {"tab snapped", DRAG_TAB, 13, 0, 1},
        {"tab off the ruler", DRAG_TAB, 5, 60, 0}, {"left indent", DRAG_LEFT_INDENT, 24, 0, 0},
        {"first line", DRAG_FIRST_INDENT, 16, 0, 0}, {"right indent", DRAG_RIGHT_INDENT, -30, 0, 0},
    };
    MakeRuler();
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetParagraphs({"A first paragraph", "Second"});
        // Puts the lines back on para 0, so that a case does not start from the para the drag
        // before it gave them.
        for (int i = 0; i < rec->totalLines; ++i) LineAt(rec, i)->para = 0;
        rec->hilightType = SEL_NONE;
        // A right tab, so that the type check after the drag shows that a moved stop keeps its
        // type.
        ASSERT_EQ(SetTabStop(rec, TAB_RIGHT, 1440, TAB_LEADER_NONE, 1), 1);
        rec->snapToGrid = c.snap;
        RedrawRuler();
        const struct DragObject* o = Find(c.kind);
        ASSERT_NE(o, nullptr);
        POINT from = Centre(o->handles[0]);
        POINT to{from.x + c.dxPx, from.y + c.dyPx};
        // A copy and not a reference, since the drag changes the format and the checks need the
        // old indents.
        ParaFormat before = LineParaFormat(rec, 0);
        DragMarker(from, to);
        EXPECT_EQ(rec->curDragObject, -1);
        EXPECT_EQ(GetCapture(), nullptr);
        ParaFormat after = LineParaFormat(rec, 0);
        // The drag is given in pixels but the formats are kept in twips: 20 pixels are 300 twips
        // at 96 dpi.
        int dxTw = MulDiv(c.dxPx, 1440, rec->resX);
        const TabSet* set = TabSetOf(rec, after.tabId);
        switch (c.kind) {
            case DRAG_TAB:
                if (c.dyPx) {
                    EXPECT_EQ(set->count, 0) << "dropped off the ruler";
                } else {
                    ASSERT_EQ(set->count, 1);
                    // Without the grid the stop lands exactly where it was dropped. For the
                    // snapped case at 96 dpi, 13 pixels are 195 twips, so the plain position would
                    // be 1635, and the grid moves it to a multiple of 90.
                    int want = c.snap ? RoundToMultiple(1440 + dxTw, 90) : 1440 + dxTw;
                    EXPECT_EQ(set->pos[0], want);
                    EXPECT_EQ(set->type[0], TAB_RIGHT);
                }
                break;
            case DRAG_LEFT_INDENT:
                EXPECT_EQ(after.leftIndent, before.leftIndent + dxTw);
                // firstIndent counts from leftIndent, so it has to fall by as much as leftIndent
                // rises. Starting from 0 and 0, a drag of 360 twips gives 360 and -360, and the
                // sum stays 0.
                EXPECT_EQ(after.leftIndent + after.firstIndent, before.leftIndent + before.firstIndent)
                    << "the first line stays";
                break;
            case DRAG_FIRST_INDENT: EXPECT_EQ(after.firstIndent, before.firstIndent + dxTw); break;
            // The right indent is measured from the right edge, hence the minus: moving the marker
            // 30 pixels left makes the indent 450 twips larger at 96 dpi.
            default: EXPECT_EQ(after.rightIndent, before.rightIndent - dxTw); break;
        }
    }
}

TEST_F(RulerTest, ClickOnAMarkerChangesNothing) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    RedrawRuler();
    // Set before modifyCount is read, so that only what the click does can make the two counts
    // differ.
    VyrSetModify(window, 0);
    int modified = rec->modifyCount;
    const struct DragObject* o = Find(DRAG_TAB, 0);
    ASSERT_NE(o, nullptr);
    POINT at = Centre(o->handles[0]);
    // Start and end are the same point: the loop runs through a press, a move without distance and
    // a release, which must not count as an edit.
    DragMarker(at, at);
    EXPECT_EQ(rec->modifyCount, modified);
    const TabSet* set = TabSetOf(rec, LineParaFormat(rec, 0).tabId);
    ASSERT_EQ(set->count, 1) << "the click on the marker did not clear the stop";
    EXPECT_EQ(set->pos[0], 1440);
}

TEST_F(RulerTest, CancelledModeEndsTheLoop) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    RedrawRuler();
    const struct DragObject* o = Find(DRAG_TAB, 0);
    ASSERT_NE(o, nullptr);
    POINT from = Centre(o->handles[0]);
    // WM_CANCELMODE stands where the release would be. The move before it in the queue has already
    // been taken, so the stop is kept at its new place and not put back to 1440.
    DragMarker(from, POINT{from.x + 20, from.y}, WM_CANCELMODE);
    EXPECT_NE(GetCapture(), window);
    const TabSet* set = TabSetOf(rec, LineParaFormat(rec, 0).tabId);
    ASSERT_EQ(set->count, 1);
    EXPECT_GT(set->pos[0], 1440) << "ended as a release where the mouse was";
    EXPECT_EQ(rec->curDragObject, -1);
}

TEST_F(RulerTest, TableGrowsAndReportsOnce) {
    MakeRuler();
    FreeDragObjects(rec, 0, 100);
    // Marks the existing slots as used, so that AllocDragObject finds none to give out again and
    // has to lengthen the table.
    for (int i = 0; i < rec->dragObjectCount; ++i) rec->dragObjectTable[i].inUse = 1;
    // Takes slots until the count reaches upTo. Each is marked in use at once so that the next
    // call cannot return it again, and its target holds its own index, which shows later whether
    // growing kept the entries.
    auto fill = [&](int upTo) {
        while (rec->dragObjectCount < upTo) {
            int slot = AllocDragObject(rec);
            ASSERT_GE(slot, 0);
            rec->dragObjectTable[slot].inUse = 1;
            rec->dragObjectTable[slot].target = slot;
        }
    };
    // A table that is exactly full has not grown yet: the size is still 50 with 50 entries, and it
    // is the 51st that makes it larger.
    fill(50);
    EXPECT_EQ(rec->maxDragObjects, 50);
    fill(51);
    EXPECT_EQ(rec->maxDragObjects, 70);
    EXPECT_EQ(rec->dragObjectTable[49].target, 49) << "entries kept across the growth";
    fill(111);
    EXPECT_EQ(rec->maxDragObjects, 160);
    fill(160);
    // With 160 of 160 slots taken the next call must allocate, and the fault makes that fail. The
    // result is -1 and the message is set the first time only; resetting the last message does not
    // bring it back.
    SetAllocFault(ALLOC_OUR, 0, 0);
    EXPECT_EQ(AllocDragObject(rec), -1);
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_DRAG_OBJECT_TABLE_FULL);
    VyrResetLastMessage();
    EXPECT_EQ(AllocDragObject(rec), -1);
    EXPECT_NE(VyrGetLastMessage(nullptr, nullptr), MSG_DRAG_OBJECT_TABLE_FULL) << "reported once per control";
    ClearAllocFaults();
    EXPECT_EQ(rec->maxDragObjects, 160) << "the table stays as it was";
    // With the table still full, a slot given back must be found without growing.
    rec->dragObjectTable[7].inUse = 0;
    EXPECT_EQ(AllocDragObject(rec), 7) << "a freed slot is taken first";
}

// Tables: two rows of two cells made by hand, dragged white-box.
class BorderDragTest : public RulerTest {
protected:
    // Row 1 gets cells 1 and 2, row 2 gets cells 3 and 4, and the rows and cells are linked both
    // ways with 0 as the end of a chain. Records are cleared first so that nothing from the
    // control's own start is left in them.
    void MakeTable(int width0, int width1, int secondRowWidth0) {
        MakeRuler();
        for (int r = 1; r <= 2; ++r) {
            RowRecord& row = rec->rowTable[r];
            row = {};
            row.inUse = 1;
            row.firstCell = 2 * r - 1;
            row.lastCell = 2 * r;
            row.prevRow = r == 2 ? 1 : 0;
            row.nextRow = r == 1 ? 2 : 0;
            row.indent = 100;
            for (int k = 0; k < 2; ++k) {
                CellRecord& cell = rec->cellTable[2 * r - 1 + k];
                cell = {};
                cell.inUse = 1;
                cell.row = r;
                cell.nextCell = k == 0 ? 2 * r : 0;
                cell.prevCell = k == 1 ? 2 * r - 1 : 0;
                cell.width = k == 0 ? (r == 1 ? width0 : secondRowWidth0) : width1;
                cell.x = 100 + (k == 1 ? cell.width : 0);
            }
        }
        // The counts must cover the highest indexes used, row 2 and cell 4. A larger count that is
        // already there is kept.
        rec->rowCount = std::max(rec->rowCount, 3);
        rec->cellCount = std::max(rec->cellCount, 5);
    }
    // Runs a border drag without the mouse: add the object, make it the current one, give it its
    // range of cells, take one step and end the drag. The current object must be set before the
    // step, since the step and the end take only rec and distances.
    void Drag(int kind, int target, int first, int last, int dxPx) {
        FreeDragObjects(rec, 0, 100);
        ASSERT_EQ(AddBorderDragObject(rec, kind, target, 50, 0, 40), 1);
        rec->curDragObject = 0;
        for (int i = 0; i < rec->dragObjectCount; ++i)
            if (rec->dragObjectTable[i].inUse && rec->dragObjectTable[i].kind == kind) rec->curDragObject = i;
        struct DragObject& o = rec->dragObjectTable[rec->curDragObject];
        // A new border object has no cells yet. The test fills in the range by hand, so that it
        // decides which cells the step works on.
        EXPECT_EQ(o.firstCell, -1);
        o.firstCell = first;
        o.lastCell = last;
        int dx = MulDiv(dxPx, rec->resX, 1440);  // dxPx given in twips
        ASSERT_EQ(kind == DRAG_COL_BORDER ? DragColumnBorderStep(rec, dx) : DragRowEdgeStep(rec, dx), 1);
        ASSERT_EQ(EndDragObject(rec, dx, 0, 50 + dx, 10), 1);
    }
    int Width(int cell) const { return rec->cellTable[cell].width; }
};

TEST_F(BorderDragTest, ColumnBorderMovesAlignedEdges) {
    MakeTable(1440, 1440, 1440);
    Drag(DRAG_COL_BORDER, 1, 1, 3, 720);
    // The drag works in whole pixels, so the distance is taken to pixels and back before it is
    // compared. At 96 dpi 720 twips are 48 pixels and come back as 720; at other resolutions the
    // result may differ slightly.
    int moved = MulDiv(MulDiv(720, rec->resX, 1440), 1440, rec->resX);
    EXPECT_EQ(Width(1), 1440 + moved);
    // What the first cell gains the second loses, so the right edge of the row stays in place. The
    // second cell's x moves from 100 + 1440 = 1540 by the same distance.
    EXPECT_EQ(Width(2), 1440 - moved);
    EXPECT_EQ(rec->cellTable[2].x, 1540 + moved);
    EXPECT_EQ(Width(3), 1440 + moved) << "the aligned cell of the next row";
}

TEST_F(BorderDragTest, NarrowCellKeepsItsRowUnchanged) {
    MakeTable(1440, 1440, 1440);
    // The drag of 300 twips would leave 100 of these 400. Row 2 is then left out as a whole, so
    // cell 3 keeps its width too although its edge is aligned, while row 1 still moves.
    rec->cellTable[4].width = 400;  // row 2's second cell would fall under 360 twips
    Drag(DRAG_COL_BORDER, 1, 1, 3, 300);
    EXPECT_GT(Width(1), 1440);
    EXPECT_EQ(Width(3), 1440);
    EXPECT_EQ(Width(4), 400);
}

TEST_F(BorderDragTest, StaleCellEndsTheDragUnchanged) {
    MakeTable(1440, 1440, 1440);
    FreeDragObjects(rec, 0, 100);
    ASSERT_EQ(AddBorderDragObject(rec, DRAG_COL_BORDER, 1, 50, 0, 40), 1);
    for (int i = 0; i < rec->dragObjectCount; ++i)
        if (rec->dragObjectTable[i].inUse) rec->curDragObject = i;
    rec->cellTable[1].inUse = 0;  // the host changed the table since the paint
    // The step is called directly because Drag requires it to succeed. It has to return 0 before
    // it touches the neighbour, whose width is checked next.
    EXPECT_EQ(DragColumnBorderStep(rec, 10), 0);
    EXPECT_EQ(Width(2), 1440);
}

TEST_F(BorderDragTest, RowEdgeKeepsEveryCellAtTheMinimum) {
    MakeTable(400, 400, 400);
    Drag(DRAG_ROW_EDGE, 1, 1, 2, 2000);
    for (int cell = 1; cell <= 4; ++cell) EXPECT_GE(Width(cell), CELL_MIN_ROW_DRAG) << cell;
    // The row is 800 twips wide and each of its two cells must keep CELL_MIN_ROW_DRAG, so the edge
    // can move by 800 less twice that minimum, however far the mouse goes. The first cell's x
    // follows the new indent.
    EXPECT_EQ(rec->rowTable[1].indent, 100 + (800 - 2 * CELL_MIN_ROW_DRAG));
    EXPECT_EQ(rec->cellTable[1].x, rec->rowTable[1].indent);
}

// The ribbon: its texts through the painters' text pointer, its colours from the window.
TEST_F(RulerTest, RibbonShowsModeAndPosition) {
    MakeRuler(1);
    gTextOut = RecordingTextOut;
    // Draws the whole ribbon and returns a copy of the texts in drawing order. The copy matters,
    // because the next call empties gTexts.
    auto texts = [&] {
        gTexts.clear();
        DrawStatusRibbon(rec);
        Pump();
        return gTexts;
    };
    rec->insertMode = 1;
    rec->curLine = 0;
    rec->curCol = 2;
    std::vector<std::string> shown = texts();
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(shown[0], "INS");
    EXPECT_EQ(shown[1], "Row: ");
    EXPECT_EQ(shown[3], "Line: ");
    EXPECT_EQ(shown[4], "1    ");
    EXPECT_EQ(shown[6], "3   ");
    rec->insertMode = 0;
    rec->curLine = 123456;  // only the first five digits fit
    shown = texts();
    EXPECT_EQ(shown[0], "OT ");
    EXPECT_EQ(shown[4], "12345");
    rec->fittedView = 1;
    shown = texts();
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[1], "Line: ") << "no page or row field in the fitted view";
    rec->fittedView = 0;
    // Puts curLine back in the document and draws in full once, so that the ribbon shows the
    // present values. After that only curCol differs, and the update should draw that one field.
    rec->curLine = 0;
    texts();
    gTexts.clear();
    rec->curCol = 3;
    UpdateStatusRibbon(rec);
    EXPECT_EQ(gTexts, std::vector<std::string>{"4   "}) << "an update draws the changed field only";
    gTexts.clear();
    UpdateStatusRibbon(rec);
    EXPECT_TRUE(gTexts.empty());
    Image image = Screen();
    // Half way down the ribbon and close to the right edge, where the background can be read.
    int y = rec->textRect.bottom + rec->ribbonHeight / 2;
    EXPECT_EQ(image.at(rec->clientRect.right - 2, y), RIBBON_BK_COLOR);
    SaveOnFailure("ribbon", image);
}

TEST_F(RulerTest, NarrowRibbonBoxStartsBesideTheInsertBox) {
    MakeRuler(1, 140);
    gTextOut = RecordingTextOut;
    gTexts.clear();
    DrawStatusRibbon(rec);
    HDC dc = rec->hdcWindow;
    // The widths must be measured in the font the ribbon draws with, or the sums below would not
    // match its layout.
    SelectObject(dc, rec->hRibbonFont);
    SIZE ins{};
    GetTextExtentPoint32A(dc, "INS", 3, &ins);
    int u = rec->ribbonUnit;
    int insRight = rec->winOrgX + 2 + ins.cx + 2 * u;
    // The page value starts after the insert box, a gap of 10, an inset of 4 and the width of its
    // label. The label is measured inside the expression, and winOrgX is taken off because
    // ribbonPageX does not include it.
    EXPECT_EQ(rec->ribbonPageX, insRight + 10 + 4 + [&] {
        SIZE s{};
        GetTextExtentPoint32A(dc, "Row: ", 5, &s);
        return int(s.cx);
    }() - rec->winOrgX);
}

TEST_F(RulerTest, PageTipFollowsTheThumb) {
    MakeRuler();
    PageInfo pages[13] = {};
    for (int i = 0; i < 13; ++i) pages[i].pageNo = 100 + i;
    PageInfo* saved = rec->pageTable;
    int savedCount = rec->pageCount;
    // Points the control at an array on this test's stack. The old table must be back before the
    // test returns, so the checks in between are EXPECTs: an ASSERT would leave early and skip the
    // restore.
    rec->pageTable = pages;
    rec->pageCount = 12;
    rec->scrollPageTip = 1;
    rec->vThumbSize = 0;
    rec->vScrollPos = 0;
    rec->pageTipShown = 0;
    struct Case {
        int thumb;
        // The expected pages fit thumb * 12 / 1000: 500 gives 6, and the 200 below gives 2.4, cut
        // to 2. 1000 would give 12, one past the last of the 12 pages, so it is held at 11, as is
        // 65535.
        int index;
    } cases[] = {{1000, 11}, {65535, 11}, {500, 6}};
    for (const Case& c : cases) {
        rec->pageTipShown = 0;
        EXPECT_EQ(ShowScrollPageTip(rec, rec->hdcWindow, c.thumb), 1) << c.thumb;
        EXPECT_EQ(rec->pageTipPage, c.index) << c.thumb;
    }
    EXPECT_EQ(ShowScrollPageTip(rec, rec->hdcWindow, 200), 1) << "the shown tip follows";
    EXPECT_EQ(rec->pageTipPage, 2);
    rec->pageTipShown = 0;
    rec->vThumbSize = SCROLL_RANGE;  // the thumb fills the track
    EXPECT_EQ(ShowScrollPageTip(rec, rec->hdcWindow, 10), 0);
    rec->vThumbSize = 0;
    // The thumb equals vScrollPos and no tip is shown yet, so there is nothing to follow.
    EXPECT_EQ(ShowScrollPageTip(rec, rec->hdcWindow, 0), 0) << "the thumb has not moved";
    rec->pageTable = saved;
    rec->pageCount = savedCount;
    rec->pageTipShown = 0;
}

TEST_F(RulerTest, TogglesLayTheWindowOutAgain) {
    MakeRuler(0);
    int top = rec->textRect.top, bottom = rec->textRect.bottom;
    EXPECT_EQ(ToggleRuler(rec), 1);
    EXPECT_EQ(rec->showRuler, 0);
    Pump();
    // The ruler's strip is two font heights tall, so the text's top moves up by that much.
    EXPECT_EQ(rec->textRect.top, top - 2 * F()) << "the ruler's strip is given to the text";
    EXPECT_EQ(ToggleStatusRibbon(rec), 1);
    Pump();
    EXPECT_EQ(rec->textRect.bottom, bottom - rec->ribbonHeight);
    EXPECT_GT(rec->ribbonHeight, 0);
    // This control was made without print view. Both toggles must refuse with 0 and leave
    // fittedView alone.
    EXPECT_EQ(ToggleFittedView(rec), 0) << "only in print view";
    EXPECT_EQ(TogglePageMode(rec), 0);
    EXPECT_EQ(rec->fittedView, 0);
    for (auto toggle : {ToggleHiddenText, ToggleFieldNames, ToggleFootnoteEdit, ToggleParaMarker}) EXPECT_EQ(toggle(rec), 1);
    // Each of the four switches starts at 0 and is flipped once, so a sum of 4 means that each has
    // turned its own flag on.
    EXPECT_EQ(rec->showHiddenText + rec->showFieldNames + rec->editFootnotes + rec->showParaMarks, 4);
    EXPECT_EQ(rec->repageModifyCount, -1) << "the font switches make the pages stale";
}

TEST_F(RulerTest, ZoomScalesResolutionAndIndents) {
    MakeRuler();
    SetPara(0, [](ParaFormat& p) {
        p.leftIndent = 720;
        // Left wrong on purpose: the zoom has to work the pixels out again from the twips. At 96
        // dpi 720 twips are 96 pixels at 200 percent and 48 at 100.
        p.leftIndentPx = 0;
    });
    int screen = rec->screenResX;
    // The value returned is the zoom that was set before, so the first call gives 100 and the
    // second gives 200.
    EXPECT_EQ(VyrSetZoom(window, 200), 100);
    EXPECT_EQ(rec->resX, 2 * screen);
    EXPECT_EQ(LineParaFormat(rec, 0).leftIndentPx, MulDiv(720, 2 * screen, 1440));
    EXPECT_EQ(VyrSetZoom(window, 100), 200);
    EXPECT_EQ(LineParaFormat(rec, 0).leftIndentPx, MulDiv(720, screen, 1440));
}

// A picture entry made by hand, carried by the first character.
TEST_F(RulerTest, PictureHandlesResizeWithinLimits) {
    MakeRuler();
    int id = rec->totalFonts;
    // The entry is put behind the last font without growing the table, so there must be room for
    // it.
    ASSERT_LT(id, rec->fontCapacity);
    FontEntry& e = rec->fontTable[id];
    e = FontEntry{};
    e.fontCacheIndex = -1;
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.pictWidth = 72;  // points: one inch by half an inch
    e.pictHeight = 36;
    e.pictX = 20;
    e.pictY = 10;
    rec->totalFonts = id + 1;
    SetPackedFormat(LineAt(rec, 0), uint16_t(id));
    FreeDragObjects(rec, 0, 100);
    rec->pictHandlesShown = 0;
    ASSERT_EQ(AddPictureDragObject(rec, 0, 0), 1);
    EXPECT_EQ(rec->pictHandlesShown, 1) << "outline and handles drawn";
    const struct DragObject* o = Find(DRAG_PICT_SIZE, id);
    ASSERT_NE(o, nullptr);
    // 72 points are one inch, so the width equals resX, and 36 points are half of resY. The
    // picture's own position is moved by the window origin.
    const RECT want{20 + rec->winOrgX, 10 + rec->winOrgY, 20 + rec->winOrgX + rec->resX,
                    10 + rec->winOrgY + rec->resY / 2};
    EXPECT_TRUE(EqualRect(&o->bounds, &want));
    EXPECT_EQ(o->handles[1].right, want.right) << "right handle at the right edge";
    EXPECT_EQ(o->handles[1].right - o->handles[1].left, Px(100));
    EXPECT_EQ(o->handles[3].bottom, want.bottom);
    rec->curDragObject = int(o - rec->dragObjectTable);

    rec->flags |= FLAG_KEEP_PICT_ASPECT;
    rec->curDragHandle = 1;
    // Half an inch to the right. At 96 dpi the width goes from 96 to 144 pixels, or 108 points. To
    // keep the shape the height gains 48 * 48 / 96 = 24, making 72 pixels or 54 points.
    int step = rec->resX / 2;
    ASSERT_EQ(ResizeDragObject(rec, 1, step, 0), 1);
    EXPECT_EQ(e.pictWidth, MulDiv(rec->resX + step, 72, rec->resX));
    EXPECT_EQ(e.pictHeight, MulDiv(rec->resY / 2 + MulDiv(step, rec->resY / 2, rec->resX), 72, rec->resY))
        << "the bottom edge follows";
    rec->flags &= ~FLAG_KEEP_PICT_ASPECT;
    // Ten inches to the left would make the width negative, so it stops at the minimum: 8 pixels
    // at 96 dpi, which is 6 points.
    ASSERT_EQ(ResizeDragObject(rec, 1, -10 * rec->resX, 0), 1);
    EXPECT_EQ(e.pictWidth, MulDiv(Px(120), 72, rec->resX)) << "no narrower than 120 twips";

    struct DragObject& flat = rec->dragObjectTable[rec->curDragObject];
    flat.bounds.bottom = flat.bounds.top;  // no height: no aspect to keep, and no division by it
    rec->flags |= FLAG_KEEP_PICT_ASPECT;
    rec->curDragHandle = 2;
    EXPECT_EQ(ResizeDragObject(rec, 1, 0, 5), 1);
    // Takes the handles off the screen while the entry still exists. After that the font slot is
    // given back and the line returns to format 0, so nothing refers to the removed entry.
    if (rec->pictHandlesShown) TogglePictureHandles(rec);
    e.inUse = 0;
    rec->totalFonts = id;
    SetPackedFormat(LineAt(rec, 0), 0);
}

TEST_F(RulerTest, StyleSelectedButNotEditedDrawsFixedMarkers) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    // A style is selected here but not being edited. The ruler then adds no drag objects, so its
    // markers cannot be picked up; with editStyle at -1 they come back.
    rec->editStyle = 0;
    rec->editingStyle = 0;
    RedrawRuler();
    EXPECT_EQ(Find(DRAG_TAB), nullptr);
    EXPECT_EQ(Find(DRAG_LEFT_INDENT), nullptr);
    rec->editStyle = -1;
    RedrawRuler();
    EXPECT_NE(Find(DRAG_TAB), nullptr);
}

TEST_F(RulerTest, PageTipText) {
    MakeRuler();
    PageInfo pages[13] = {};
    for (int i = 0; i < 13; ++i) pages[i].pageNo = 100 + i;
    PageInfo* saved = rec->pageTable;
    int savedCount = rec->pageCount;
    rec->pageTable = pages;
    rec->pageCount = 12;
    rec->scrollPageTip = 1;
    rec->vThumbSize = 0;
    gTextOut = RecordingTextOut;
    for (uint32_t fromTable : {0u, FLAG2_PAGE_NUMBERS_FROM_TABLE}) {
        // Clears the bit before setting it, so each round has exactly the state it names and the
        // other flags stay as they are.
        rec->flags2 = (rec->flags2 & ~FLAG2_PAGE_NUMBERS_FROM_TABLE) | fromTable;
        rec->pageTipShown = 0;
        gTexts.clear();
        EXPECT_EQ(ShowScrollPageTip(rec, rec->hdcWindow, 1000), 1);
        // The thumb is at the last page, index 11. Its number is 100 + 11 = 111 when it is read
        // from the table, and 11 + 1 = 12 when the pages are counted.
        EXPECT_EQ(gTexts, std::vector<std::string>{fromTable ? "Page: 111" : "Page: 12"}) << "the last page";
    }
    rec->pageTable = saved;
    rec->pageCount = savedCount;
    rec->pageTipShown = 0;
}

// Page mode needs print view: a control with pages of its own.
class PageModeToggleTest : public PaintTest {
protected:
    // Makes a print view control in page mode with 120 lines, and repaginates so that the page
    // table is ready before a test toggles the view.
    void MakePages() {
        CreateParams p = ChildParams();
        p.printView = p.pageMode = 1;
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        for (int i = 0; i < 120; ++i) VyrSetLine(window, i, ("Line " + std::to_string(i) + "\x15").c_str(), nullptr);
        VyrRepaginate(window, 1);
    }
};

TEST_F(PageModeToggleTest, CursorLineKeepsItsPlaceOnScreen) {
    MakePages();
    ASSERT_EQ(VyrPosPage(window, 0), 1);
    rec->curLine = 8;
    VyrRepaint(window, 0);
    int before = GetLineY(rec, rec->curLine) - rec->winOrgY;
    // The line must start well below the window's top, so that a toggle which simply scrolled it
    // to the top edge could be told from one that keeps its place.
    ASSERT_GT(before, 20);
    int lineHeight = GetScrLineHeight(rec, rec->curLine, 0);
    EXPECT_EQ(TogglePageMode(rec), 1);
    EXPECT_EQ(rec->pageMode, 0);
    EXPECT_EQ(rec->scrollPageTip, 0);
    int after = GetLineY(rec, rec->curLine) - rec->winOrgY;
    EXPECT_NEAR(after, before, 2 * lineHeight + 2) << "about where it was";
    EXPECT_EQ(TogglePageMode(rec), 1);
    EXPECT_EQ(rec->pageMode, 1);
    EXPECT_EQ(rec->scrollPageTip, 1);
    // Compared with the place after the first toggle and not with the first one, so each switch is
    // allowed its own small shift of about two lines.
    EXPECT_NEAR(GetLineY(rec, rec->curLine) - rec->winOrgY, after, 2 * lineHeight + 2);
    EXPECT_EQ(ToggleFittedView(rec), 1);
    EXPECT_EQ(rec->fittedView, 1);
    EXPECT_EQ(rec->scrollPageTip, 0) << "no tip in the fitted view";
    EXPECT_EQ(ToggleFittedView(rec), 1);
    // Leaves page mode on purpose: the fitted view that follows must turn it on again by itself.
    EXPECT_EQ(TogglePageMode(rec), 1);
    EXPECT_EQ(ToggleFittedView(rec), 1) << "from line mode";
    EXPECT_EQ(rec->pageMode, 1) << "the fitted view brings page mode";
}

// A frame dragged down keeps its place across, also in the page-border view,
// which draws a page's frames right of its strip and left margin.
TEST_F(PageModeToggleTest, AFrameDraggedDownKeepsItsX) {
    MakePages();
    for (int border : {0, 1}) {
        SCOPED_TRACE(border ? "page-border view" : "page view");
        rec->pageBorder = border;
        ASSERT_EQ(VyrPosPage(window, 0), 1);
        const int id = VyrInsertParaFrame(window, 1440, 1440, 2880, 1440, 1);
        ASSERT_GT(id, 0);
        VyrRepaginate(window, 1);
        VyrRepaint(window, 0);
        // borderView is worked out by the repaint from pageBorder, so this makes sure that the
        // view meant for this round is really shown.
        ASSERT_EQ(rec->borderView, border);
        // The frame on screen is found by the id of its paragraph frame, since its place in
        // textFrameTable is not known beforehand.
        int tf = -1;
        for (int t = 0; t < rec->totalTextFrames; ++t)
            if (rec->textFrameTable[t].paraFrame == id) tf = t;
        ASSERT_GE(tf, 0);
        FreeDragObjects(rec, 0, 100);
        rec->frameHandlesShown = 0;
        ASSERT_EQ(AddFrameDragObject(rec, tf), 1);
        rec->curDragObject = -1;
        for (int i = 0; i < rec->dragObjectCount; ++i)
            if (rec->dragObjectTable[i].inUse && rec->dragObjectTable[i].kind == DRAG_FRAME_MOVE) rec->curDragObject = i;
        ASSERT_GE(rec->curDragObject, 0);
        // Straight down by 10 pixels with no sideways move, so a change of x can come only from
        // converting between screen and page coordinates. The 15 twips allowed are one pixel at 96
        // dpi.
        ASSERT_EQ(MoveFrameDragStep(rec, 0, 10), 1);
        EndDragObject(rec, 0, 10, 0, 0);
        rec->curDragObject = -1;
        EXPECT_NEAR(rec->paraFrameTable[id].x, 1440, 15) << "one pixel at the most";
        // The outline and handles are taken off before the objects are freed, so the second round
        // starts with a clean screen and an empty record of them.
        if (rec->frameOutlineShown) ToggleFrameOutline(rec);
        if (rec->frameHandlesShown) ToggleFrameHandles(rec);
        FreeDragObjects(rec, 0, 100);
    }
}

// A box frame on screen: its resize handles inside, its move strips outside,
// and the outline following a move step.
TEST_F(RulerTest, FrameHandlesAndMoveStrips) {
    MakeRuler();
    ASSERT_GT(rec->maxParaFrames, 1);
    ParaFrame& frame = rec->paraFrameTable[1];
    frame = ParaFrame{};
    frame.inUse = 1;
    int savedFrames = rec->paraFrameCount;
    // The count has to reach past index 1, the entry filled in by hand.
    rec->paraFrameCount = std::max(rec->paraFrameCount, 2);
    int f = rec->totalTextFrames;
    // A text frame is added behind the existing ones; the slot is set up first and only then
    // counted in totalTextFrames.
    ASSERT_EQ(InitFrameSlot(rec, f), 1);
    rec->totalTextFrames = f + 1;
    TextFrame& tf = rec->textFrameTable[f];
    tf.paraFrame = 1;
    tf.screenX = 40;
    tf.screenY = 30;
    tf.screenWidth = 120;
    tf.screenHeight = 80;
    FreeDragObjects(rec, 0, 100);
    rec->frameHandlesShown = 0;
    ASSERT_EQ(AddFrameDragObject(rec, f), 1);
    const struct DragObject* size = Find(DRAG_FRAME_SIZE, 1);
    const struct DragObject* move = Find(DRAG_FRAME_MOVE, 1);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(rec->frameHandlesShown, 1);
    EXPECT_EQ(size->handles[0].left, 41) << "one pixel inside";
    // Six tenths of 100 twips: at 96 dpi 100 twips are 7 pixels, and 7 * 6 / 10 gives 4. The top
    // strip spans the frame and one strip at each side, 120 + 14 = 134.
    EXPECT_EQ(size->handles[0].right - size->handles[0].left, Px(100) * 6 / 10);
    EXPECT_EQ(move->handles[0].right, 40) << "left strip outside the frame";
    EXPECT_EQ(move->handles[2].bottom, 30) << "top strip above it";
    EXPECT_EQ(move->handles[2].right - move->handles[2].left, 120 + 2 * Px(100));
    rec->curDragObject = int(move - rec->dragObjectTable);
    // The step is given on the move object, but the size object of the same frame must follow:
    // left goes from 40 to 47 and top from 30 to 35.
    ASSERT_EQ(MoveFrameDragStep(rec, 7, 5), 1);
    EXPECT_EQ(move->bounds.left, 47);
    EXPECT_EQ(size->bounds.top, 35) << "the outline follows";
    EXPECT_EQ(move->handles[0].right, 47);
    // Undoes the drawing first, then the drag objects, then the hand-made frame and the counts, so
    // that nothing is drawn or freed for a frame that is gone.
    if (rec->frameOutlineShown) ToggleFrameOutline(rec);
    if (rec->frameHandlesShown) ToggleFrameHandles(rec);
    FreeDragObjects(rec, 0, 100);
    frame.inUse = 0;
    rec->paraFrameCount = savedFrames;
    rec->totalTextFrames = f;
}

// Another thread takes the mode away while the loop waits for input that
// never comes: the loop ends instead of waiting for ever.
TEST_F(RulerTest, LostCaptureEndsAWaitingLoop) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    RedrawRuler();
    const struct DragObject* o = Find(DRAG_TAB, 0);
    ASSERT_NE(o, nullptr);
    POINT from = Centre(o->handles[0]);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ASSERT_GE(rec->curDragObject, 0);
    bool (*saved)() = gDragButtonHeld;
    // The loop asks this pointer whether the button is down. Answering true keeps it waiting on an
    // empty queue, which is the state this test needs; the saved function is put back after the
    // loop.
    gDragButtonHeld = [] { return true; };  // the user holds the button still
    HWND target = window;
    std::atomic<bool> done{false};
    // Sleeps 300 ms so that the loop is already waiting, then sends the cancel. A message sent
    // from another thread goes to the window procedure without appearing in the queue, so the loop
    // cannot simply read it. After about 3 more seconds a posted release serves as the way out. No
    // ASSERT may return before join.
    std::thread other([&] {
        Sleep(300);
        SendMessageTimeoutA(target, WM_CANCELMODE, 0, 0, SMTO_NORMAL, 3000, nullptr);
        for (int i = 0; i < 60 && !done; ++i) Sleep(50);
        if (!done) PostMessageA(target, WM_LBUTTONUP, 0, 0);  // keeps a failing case from hanging
    });
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    done = true;
    other.join();
    gDragButtonHeld = saved;
    EXPECT_NE(GetCapture(), window);
    EXPECT_EQ(rec->curDragObject, -1);
    Pump();
    const TabSet* set = TabSetOf(rec, LineParaFormat(rec, 0).tabId);
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->pos[0], 1440) << "nothing moved";
}

// A line object's end dropped near the other end's x makes the line vertical.
TEST_F(RulerTest, LineEndSnapsToVertical) {
    MakeRuler();
    ParaFrame& frame = rec->paraFrameTable[1];
    frame = ParaFrame{};
    frame.inUse = 1;
    frame.flags = PFRAME_LINE;
    frame.x = 1440;
    frame.y = 720;
    frame.width = 1000;
    frame.minHeight = frame.height = 500;
    frame.lineOrient = 3;
    int savedFrames = rec->paraFrameCount;
    rec->paraFrameCount = std::max(rec->paraFrameCount, 2);
    FreeDragObjects(rec, 0, 100);
    int slot = AllocDragObject(rec);
    ASSERT_GE(slot, 0);
    struct DragObject& o = rec->dragObjectTable[slot];
    o.inUse = 1;
    o.kind = DRAG_FRAME_SIZE;
    o.target = 1;
    // Points 2 and 3 are the two ends of the line in pixels. The second is the first plus the
    // frame's size: 1440 + 1000 across and 720 + 500 down.
    o.points[2] = POINT{Px(1440), MulDiv(720, rec->resY, 1440)};
    o.points[3] = POINT{Px(2440), MulDiv(1220, rec->resY, 1440)};
    o.pointCount = 4;
    rec->curDragObject = slot;
    rec->curDragHandle = 1;  // the second end
    // Moves the second end 960 twips left, so it stops 40 twips short of the first end's x. That
    // is near enough to snap, which leaves a width of exactly 0.
    int dx = -MulDiv(1000 - 40, rec->resX, 1440);
    DragLineEndPoint(rec, dx, 0);
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.lineOrient, 1) << "exactly vertical";
    frame.inUse = 0;
    rec->paraFrameCount = savedFrames;
    FreeDragObjects(rec, 0, 100);
}

// Moves sent one by one, as a host or a test may send them, with no button
// really down: each round ends when the queue is empty, the next move goes on.
TEST_F(RulerTest, SentMovesDragInRounds) {
    MakeRuler();
    ASSERT_EQ(SetTabStop(rec, TAB_LEFT, 1440, TAB_LEADER_NONE, 1), 1);
    RedrawRuler();
    const struct DragObject* o = Find(DRAG_TAB, 0);
    ASSERT_NE(o, nullptr);
    POINT from = Centre(o->handles[0]);
    bool (*saved)() = gDragButtonHeld;
    // With the button reported as up, a round does not wait for more input, so each sent move
    // returns instead of blocking this thread.
    gDragButtonHeld = [] { return false; };
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    // The three positions are measured from the start and not from each other, so the whole way is
    // 18 pixels, or 270 twips at 96 dpi.
    for (int dx : {6, 12, 18}) SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + dx, from.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(from.x + 18, from.y));
    gDragButtonHeld = saved;
    EXPECT_EQ(rec->curDragObject, -1);
    const TabSet* set = TabSetOf(rec, LineParaFormat(rec, 0).tabId);
    ASSERT_EQ(set->count, 1);
    // Allows three pixels, one for each round's rounding, which is 45 twips at 96 dpi.
    EXPECT_NEAR(set->pos[0], 1440 + MulDiv(18, 1440, rec->resX), 3 * 1440 / rec->resX) << "the moves added up";
}

}  // namespace
