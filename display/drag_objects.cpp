/*
 * Drag objects live in a table that grows on demand and are named by index; curDragObject and
 * curDragHandle in the record select what is being dragged, so they must be set before
 * TrackDragObject runs. A mouse move goes through RunStep to a step that erases the XOR figure at
 * its old place, shifts the coordinates and draws it again. The end of a drag runs EndDragObject,
 * which turns the pixel totals into twips and changes the document. Picture and box frame resizes
 * differ, since their steps already write the new size. The "shown" flags must match what is on
 * screen, or the next XOR leaves traces.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <windowsx.h>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_widths.h"
#include "format/para_format.h"
#include "format/style_sheet.h"
#include "format/tab_sets.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "tables/tables.h"

// Drag objects: the hot areas the painters register (ruler markers, table
// borders, picture and frame handles), the capture loop that follows the
// mouse over one of them with XOR feedback, and what a release changes.

namespace {

// Thickness of a picture or frame handle. At 96 pixels per inch Px gives 100 * 96 / 1440 = 6.67,
// rounded to 7 pixels.
constexpr int HANDLE_TWIPS = 100;
// Least width and height a resize leaves to a box, 8 pixels at 96 per inch.
constexpr int MIN_BOX_TWIPS = 120;
// Grid for a dropped tab stop: 90 twips are a sixteenth of an inch, and the 71 of the metric grid
// about 1.25 mm.
constexpr int SNAP_TWIPS = 90;
constexpr int SNAP_TWIPS_METRIC = 71;
// How near a dragged line end must come to the x or y of the fixed end to be aligned with it; 60
// twips are 4 pixels at 96 per inch.
constexpr int LINE_SNAP_TWIPS = 60;
// A wait that ends on input; the timeout only rechecks that the window lives.
constexpr DWORD DRAG_WAIT_MS = 200;

// Looks the dragged object up afresh from its index. Callers do this at every step instead of
// keeping a pointer, because the table can be reallocated and the slot released in between. The
// bound is maxDragObjects + 1 because the table is allocated with one slot more than that number.
struct DragObject* Current(InstanceRecord* rec) {
    int i = rec->curDragObject;
    if (!rec->dragObjectTable || i < 0 || i >= std::min(rec->dragObjectCount, rec->maxDragObjects + 1)) return nullptr;
    struct DragObject* object = &rec->dragObjectTable[i];
    return object->inUse ? object : nullptr;
}

// Returns the used object with the lowest index whose kind lies in the range. Callers pass a first
// and last kind, so the numeric order of the DRAG_ constants matters.
struct DragObject* FirstOfKinds(InstanceRecord* rec, int first, int last) {
    if (!rec->dragObjectTable) return nullptr;
    int count = std::min(rec->dragObjectCount, rec->maxDragObjects + 1);
    for (int i = 0; i < count; ++i) {
        struct DragObject& o = rec->dragObjectTable[i];
        if (o.inUse && o.kind >= first && o.kind <= last) return &o;
    }
    return nullptr;
}

// Px and Tw round to the nearest unit, so a round trip is not exact: 100 twips become 7 pixels at
// 96 per inch, and 7 pixels become 105 twips. A resolution of zero or less counts as 96, which
// also keeps Tw from dividing by zero.
int Px(int twips, int res) { return MulDiv(twips, res > 0 ? res : 96, 1440); }
int Tw(int px, int res) { return MulDiv(px, 1440, res > 0 ? res : 96); }

// Client rectangle to view coordinates, as the window DC draws.
RECT ToView(InstanceRecord* rec, RECT r) {
    int dx = rec->winOrgX - rec->textRect.left, dy = rec->winOrgY - rec->textRect.top;
    OffsetRect(&r, dx, dy);
    return r;
}

// Moves handles and points but not bounds, which is enough for the ruler markers and border lines
// that use it. The counts are clamped to 4 so that the loops stay within the four slots they
// index.
void Shift(struct DragObject& o, int dx, int dy) {
    for (int k = 0; k < std::clamp(o.handleCount, 0, 4); ++k) OffsetRect(&o.handles[k], dx, dy);
    for (int k = 0; k < std::clamp(o.pointCount, 0, 4); ++k) {
        o.points[k].x += dx;
        o.points[k].y += dy;
    }
}

// While a paragraph style is being edited, its tab stops are the ones on the ruler; otherwise, or
// when the style cannot be found, those of the current line apply.
const TabSet* DraggedTabSet(InstanceRecord* rec) {
    if (rec->editingStyle && rec->editStyle >= 0) {
        StyleEntry* style = EditedParaStyle(rec);
        if (style) return TabSetOf(rec, style->tabId);
    }
    return TabSetOf(rec, LineParaFormat(rec, rec->curLine).tabId);
}

bool IsLineFrame(InstanceRecord* rec, int frameId) {
    const ParaFrame* frame = rec->paraFrameTable && frameId > 0 && frameId < rec->paraFrameCount
                                 ? &rec->paraFrameTable[frameId]
                                 : nullptr;
    return frame && frame->inUse && (frame->flags & PFRAME_LINE);
}

// Frame ids start at 1, so 0 means no frame. The result points into paraFrameTable and is null for
// a released record as well as for an id out of range.
ParaFrame* FrameRecord(InstanceRecord* rec, int frameId) {
    if (!rec->paraFrameTable || frameId <= 0 || frameId >= rec->paraFrameCount) return nullptr;
    ParaFrame* frame = &rec->paraFrameTable[frameId];
    return frame->inUse ? frame : nullptr;
}

// Pictures share the font table with the fonts, so an id counts as a picture only when its entry
// carries CSTYLE_PICTURE.
FontEntry* Picture(InstanceRecord* rec, int id) {
    if (!rec->fontTable || id <= 0 || id >= rec->totalFonts) return nullptr;
    FontEntry* entry = &rec->fontTable[id];
    return entry->inUse && (entry->style & CSTYLE_PICTURE) ? entry : nullptr;
}

// A cell or row id the drag holds is checked against the tables: the host may
// have changed the document since the objects were registered.
bool CellStillThere(InstanceRecord* rec, int cell) { return IsValidCell(rec, cell); }
bool RowStillThere(InstanceRecord* rec, int row) { return IsValidRow(rec, row); }
int RowOfCell(InstanceRecord* rec, int cell) { return IsValidCell(rec, cell) ? rec->cellTable[cell].row : 0; }

// Reports the extent of the first text frame that shows the cell. When none does, top and bottom
// stay unwritten, so callers may read them only after a true result.
bool CellOnScreen(InstanceRecord* rec, int cell, int* top, int* bottom) {
    for (int f = 0; rec->textFrameTable && f < rec->totalTextFrames; ++f) {
        const TextFrame& tf = rec->textFrameTable[f];
        if (tf.cell != cell) continue;
        *top = tf.screenY;
        *bottom = tf.screenY + tf.screenHeight;
        return true;
    }
    return false;
}

// Joins the extents of the row's cells: frames at 100 to 140 and 100 to 180 give 100 to 180. The
// first match sets both values and later ones only widen them, so the caller need not initialise
// them.
bool RowOnScreen(InstanceRecord* rec, int row, int* top, int* bottom) {
    bool any = false;
    for (int f = 0; rec->textFrameTable && f < rec->totalTextFrames; ++f) {
        const TextFrame& tf = rec->textFrameTable[f];
        if (tf.row != row || tf.cell <= 0) continue;
        *top = any ? std::min(*top, tf.screenY) : tf.screenY;
        *bottom = any ? std::max(*bottom, tf.screenY + tf.screenHeight) : tf.screenY + tf.screenHeight;
        any = true;
    }
    return any;
}

}  // namespace

// ---- Table.

int AllocDragObject(InstanceRecord* rec) {
    // Returns the index of a zeroed slot that is not yet marked in use; the caller sets inUse. A
    // call may move the whole table, so pointers and references to objects taken earlier must not
    // be used afterwards.
    if (!rec->dragObjectTable) return -1;
    // Slots from dragObjectCount on were never written: only those below it
    // are searched, and the next one is taken when none is free.
    int count = std::min(rec->dragObjectCount, rec->maxDragObjects);
    for (int i = 0; i < count; ++i) {
        if (rec->dragObjectTable[i].inUse) continue;
        memset(&rec->dragObjectTable[i], 0, sizeof rec->dragObjectTable[i]);
        return i;
    }
    // No slot is free and the table is full, so it grows by 20 slots, or by 50 from 100 on. With
    // 20 objects in use the capacity becomes 40, the new table gets 41 slots, and index 20 is
    // returned.
    if (rec->dragObjectCount >= rec->maxDragObjects) {
        int capacity = rec->maxDragObjects + (rec->maxDragObjects < 100 ? 20 : 50);
        long bytes = long(sizeof(struct DragObject)) * (capacity + 1);
        auto* table = static_cast<struct DragObject*>(OurAlloc(int(bytes)));
        if (!table) {
            // The error is reported once per record, since painters may register objects again on
            // every paint. The old table stays in place, so the existing objects keep working.
            if (!rec->errorShownOnce) {
                rec->errorShownOnce = 1;
                ReportError(rec, MSG_DRAG_OBJECT_TABLE_FULL, "AllocDragObject");
            }
            return -1;
        }
        memset(table, 0, size_t(bytes));
        // The spare slot is copied too, and the copy must come before the old table is freed. The
        // rest of the new table was zeroed, so the added slots read as not in use.
        memcpy(table, rec->dragObjectTable, sizeof(struct DragObject) * size_t(rec->maxDragObjects + 1));
        OurFree(rec->dragObjectTable);
        rec->dragObjectTable = table;
        rec->dragObjectTableHandle = GlobalHandle(table);
        rec->maxDragObjects = capacity;
    }
    int i = rec->dragObjectCount++;
    memset(&rec->dragObjectTable[i], 0, sizeof rec->dragObjectTable[i]);
    return i;
}

// Only marks the slots as free: dragObjectCount and the other indexes stay as they are, and
// AllocDragObject hands the slots out again. Nothing is erased from the screen, so any XOR figure
// of these objects has to be gone before the call.
int FreeDragObjects(InstanceRecord* rec, int firstKind, int lastKind) {
    NoteCall(__func__);
    if (!rec->dragObjectTable) return 1;
    int count = std::min(rec->dragObjectCount, rec->maxDragObjects + 1);
    for (int i = 0; i < count; ++i) {
        struct DragObject& o = rec->dragObjectTable[i];
        if (o.kind >= firstKind && o.kind <= lastKind) o.inUse = 0;
    }
    return 1;
}

// Registers a vertical hot line for a table border or row edge. The hot area reaches half a handle
// to either side of x, while the two points hold the line that the drag draws.
int AddBorderDragObject(InstanceRecord* rec, int kind, int target, int x, int y0, int y1) {
    int index = AllocDragObject(rec);
    if (index < 0) return 0;
    struct DragObject& object = rec->dragObjectTable[index];
    object.inUse = 1;
    object.kind = kind;
    object.target = target;
    // Minus one marks the extent as not yet measured; the first drag step looks for the adjoining
    // rows or cells and fills both fields.
    object.firstCell = object.lastCell = -1;
    int half = Px(BORDER_HANDLE_TWIPS, rec->resX);
    object.handles[0] = RECT{x - half, y0, x + half, y1};
    object.handleCount = 1;
    object.points[0] = POINT{x, y0};
    object.points[1] = POINT{x, y1};
    object.pointCount = 2;
    return 1;
}

// ---- XOR primitives: drawn twice, a figure disappears.

int XorLine(InstanceRecord* rec, int x1, int y1, int x2, int y2, HPEN pen, const RECT* clip, int xorMode) {
    // Draws on the window DC with the given pen, else the shared dotted pen, else a stock black
    // one. A clip rectangle applies to this line only; afterwards the text clip region is set
    // again.
    HDC dc = rec->hdcWindow;
    if (!dc) return 0;
    if (clip) {
        HRGN region = CreateRectRgnIndirect(clip);
        // SelectClipRgn works on a copy of the region, so the handle can be deleted at once.
        SelectClipRgn(dc, region);
        if (region) DeleteObject(region);
    }
    HGDIOBJ oldPen = SelectObject(dc, pen ? pen : gDotPen ? gDotPen : GetStockObject(BLACK_PEN));
    int oldRop = xorMode ? SetROP2(dc, R2_NOTXORPEN) : 0;
    COLORREF oldText = 0, oldBk = 0;
    // Under R2_NOTXORPEN a black pixel inverts what is there and a white one leaves it alone.
    // Black text and a white background therefore let the dots of a patterned pen invert while
    // gaps filled with the background colour change nothing.
    if (xorMode) {
        oldText = SetTextColor(dc, 0);
        oldBk = SetBkColor(dc, 0xFFFFFF);
    }
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    if (xorMode) {
        SetROP2(dc, oldRop);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBk);
    }
    SelectObject(dc, oldPen);
    if (clip) SetTextClipRegion(rec);
    return 1;
}

// Works like XorLine for a closed figure. Without a brush the interior uses the null brush, so
// only the outline is inverted and a second call with the same points, pen and clip removes it.
int XorPolygon(InstanceRecord* rec, const POINT* points, int count, HPEN pen, HBRUSH brush, const RECT* clip,
               int xorMode) {
    HDC dc = rec->hdcWindow;
    if (!dc || count < 2) return 0;
    if (clip) {
        HRGN region = CreateRectRgnIndirect(clip);
        SelectClipRgn(dc, region);
        if (region) DeleteObject(region);
    }
    HGDIOBJ oldPen = SelectObject(dc, pen ? pen : gDotPen ? gDotPen : GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush ? brush : GetStockObject(NULL_BRUSH));
    int oldRop = xorMode ? SetROP2(dc, R2_NOTXORPEN) : 0;
    Polygon(dc, points, count);
    if (xorMode) SetROP2(dc, oldRop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (clip) SetTextClipRegion(rec);
    return 1;
}

// The fifth point repeats the first to close the outline. With clipToText the text clip region is
// set and stays selected on the DC afterwards; without it the clip in force is used.
int XorRectangle(InstanceRecord* rec, const RECT& r, HPEN pen, int clipToText, int xorMode) {
    HDC dc = rec->hdcWindow;
    if (!dc) return 0;
    if (clipToText) SetTextClipRegion(rec);
    POINT outline[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    HGDIOBJ oldPen = SelectObject(dc, pen ? pen : gDotPen ? gDotPen : GetStockObject(BLACK_PEN));
    int oldRop = xorMode ? SetROP2(dc, R2_NOTXORPEN) : 0;
    Polyline(dc, outline, 5);
    if (xorMode) SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    return 1;
}

// ---- Feedback.

int InvertDragHandles(InstanceRecord* rec, int kind) {
    // InvertRect is its own inverse, so calling this twice with unchanged handles restores the
    // screen. Polygon objects are skipped because their handles hold corner points, not filled
    // rectangles.
    if (!rec->hdcWindow || !rec->dragObjectTable) return 0;
    SetTextClipRegion(rec);
    int count = std::min(rec->dragObjectCount, rec->maxDragObjects + 1);
    for (int i = 0; i < count; ++i) {
        const struct DragObject& o = rec->dragObjectTable[i];
        if (!o.inUse || o.kind != kind || o.isPolygon) continue;
        for (int k = 0; k < std::clamp(o.handleCount, 0, 4); ++k) InvertRect(rec->hdcWindow, &o.handles[k]);
    }
    return 1;
}

// Draws or erases the outline and the handles, depending on pictHandlesShown. Bounds and handles
// must not change between a call that shows them and the one that hides them. The flag flips even
// when no picture object is registered.
int TogglePictureHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    if (struct DragObject* o = FirstOfKinds(rec, DRAG_PICT_SIZE, DRAG_PICT_SIZE)) {
        XorRectangle(rec, o->bounds, nullptr, 1, 1);
        InvertDragHandles(rec, DRAG_PICT_SIZE);
    }
    rec->pictHandlesShown = !rec->pictHandlesShown;
    return 1;
}

// Inverts the handles of the sizing objects only; the hot strips of a move object are never drawn.
int ToggleFrameHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    InvertDragHandles(rec, DRAG_FRAME_SIZE);
    rec->frameHandlesShown = !rec->frameHandlesShown;
    return 1;
}

// Takes the outline from the first picture or frame sizing object, even while a move object is
// being dragged. That is why MoveFrameDragStep copies its position into that object before calling
// this.
int ToggleFrameOutline(InstanceRecord* rec) {
    struct DragObject* o = FirstOfKinds(rec, DRAG_PICT_SIZE, DRAG_FRAME_SIZE);
    if (o) {
        int frameId = o->target;
        if (o->kind == DRAG_PICT_SIZE) {
            const FontEntry* pict = Picture(rec, o->target);
            frameId = pict ? pict->frameIndex : 0;
        }
        // A line frame shows as the line between its first two points, anything else as its
        // bounding box. For a picture the test is made on the frame that holds it.
        if (IsLineFrame(rec, frameId) && o->pointCount >= 2) {
            XorLine(rec, o->points[0].x, o->points[0].y, o->points[1].x, o->points[1].y, nullptr, &rec->textRect, 1);
        } else {
            XorRectangle(rec, o->bounds, nullptr, 1, 1);
        }
    }
    rec->frameOutlineShown = !rec->frameOutlineShown;
    return 1;
}

namespace {

// The ruler's objects keep y from the ruler's top; on the window they lie at
// the ruler's place in view coordinates.
int RulerToView(InstanceRecord* rec) { return rec->winOrgY + rec->rulerRect.top - rec->textRect.top; }

// Inverts the three-cornered marker on the ruler and a vertical guide at the x of its first corner
// through the text. The stored points stay relative to the ruler; only the copies in corners are
// moved to view coordinates.
void ToggleIndentMarker(InstanceRecord* rec, struct DragObject& o) {
    POINT corners[3];
    int dy = RulerToView(rec);
    for (int k = 0; k < 3; ++k) corners[k] = POINT{o.points[k].x, o.points[k].y + dy};
    RECT ruler = rec->rulerRect;
    XorPolygon(rec, corners, 3, static_cast<HPEN>(GetStockObject(BLACK_PEN)), nullptr, &ruler, 1);
    XorLine(rec, o.points[0].x, rec->winOrgY, o.points[0].x, rec->winOrgY + rec->textHeight, nullptr, &rec->textRect, 1);
    o.feedbackShown = !o.feedbackShown;
}

// A tab dragged off the ruler shows no marker.
void ToggleTabMarker(InstanceRecord* rec, struct DragObject& o, int y) {
    // A marker that is still shown must be drawn once more even when the mouse has left the ruler,
    // as that erases it. So a step off the ruler erases the old marker here and then returns early
    // on its second call, leaving none.
    if ((y < rec->rulerRect.top || y >= rec->rulerRect.bottom) && !o.feedbackShown) return;
    RECT ruler = rec->rulerRect;
    XorLine(rec, o.points[0].x, o.points[0].y, o.points[1].x, o.points[1].y, nullptr, &ruler, 1);
    XorLine(rec, o.points[1].x, o.points[1].y, o.points[1].x, rec->winOrgY + rec->textHeight, nullptr, &rec->textRect,
            1);
    o.feedbackShown = !o.feedbackShown;
}

void ToggleDragLine(InstanceRecord* rec, struct DragObject& o) {
    XorLine(rec, o.points[0].x, o.points[0].y, o.points[1].x, o.points[1].y, nullptr, &rec->textRect, 1);
    o.feedbackShown = !o.feedbackShown;
}

// Removes whatever ruler marker or border line is left at the end of a drag. Picture and frame
// feedback does not use feedbackShown and is left alone; its state is kept in flags of the record.
void EraseFeedback(InstanceRecord* rec, struct DragObject& o, int y) {
    if (!o.feedbackShown) return;
    if (o.kind >= DRAG_LEFT_INDENT && o.kind <= DRAG_FIRST_INDENT) ToggleIndentMarker(rec, o);
    else if (o.kind == DRAG_TAB) ToggleTabMarker(rec, o, y);
    else if (o.kind == DRAG_COL_BORDER || o.kind == DRAG_ROW_EDGE) ToggleDragLine(rec, o);
}

}  // namespace

// ---- Steps.

int DragIndentStep(InstanceRecord* rec, int dx) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    // The marker must be erased before Shift, because XOR removes it only at the coordinates where
    // it was drawn. A first step with dx of 0 moves nothing but makes the marker appear.
    if (o->feedbackShown) ToggleIndentMarker(rec, *o);
    Shift(*o, dx, 0);
    rec->forceRulerUpdate = 1;
    ToggleIndentMarker(rec, *o);
    return 1;
}

// The y decides only whether a marker is drawn, as the stop itself moves sideways. It must be in
// the same coordinates as rulerRect.
int DragTabStep(InstanceRecord* rec, int dx, int y) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    if (o->feedbackShown) ToggleTabMarker(rec, *o, y);
    Shift(*o, dx, 0);
    rec->forceRulerUpdate = 1;
    ToggleTabMarker(rec, *o, y);
    return 1;
}

// The first step finds how far the dragged edge runs on screen; a stale cell
// ends the drag.
int DragColumnBorderStep(InstanceRecord* rec, int dx) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    // Widens the line from the target cell to the adjoining cells above and below that share its
    // edge and are on screen. A target at 100 to 120, with cells at 80 to 100 and 120 to 150
    // around it, gives a line from 80 to 150.
    if (o->firstCell < 0) {
        if (!CellStillThere(rec, o->target)) return 0;
        int first = o->target, last = o->target;
        int top = o->points[0].y, bottom = o->points[1].y, t, b;
        if (CellOnScreen(rec, o->target, &t, &b)) {
            top = t;
            bottom = b;
        }
        // The row count bounds the walk, so a broken or circular chain of cells cannot hang the
        // drag. The first cell that is not on screen ends it.
        for (int n = 0, c = FindCellAboveByEdge(rec, first); n < rec->rowCount && c > 0 && CellOnScreen(rec, c, &t, &b);
             ++n, c = FindCellAboveByEdge(rec, c)) {
            first = c;
            top = std::min(top, t);
        }
        for (int n = 0, c = FindCellBelowByEdge(rec, last); n < rec->rowCount && c > 0 && CellOnScreen(rec, c, &t, &b);
             ++n, c = FindCellBelowByEdge(rec, c)) {
            last = c;
            bottom = std::max(bottom, b);
        }
        // The two ends are remembered for the release, where ApplyColumnBorder changes only the
        // rows between them.
        o->firstCell = first;
        o->lastCell = last;
        // A line already drawn with the old length has to go before its ends change, or the part
        // that differs would stay on screen.
        if (o->feedbackShown) ToggleDragLine(rec, *o);
        o->points[0].y = top;
        o->points[1].y = bottom;
    }
    if (o->feedbackShown) ToggleDragLine(rec, *o);
    Shift(*o, dx, 0);
    ToggleDragLine(rec, *o);
    return 1;
}

// Does for a row's left edge what DragColumnBorderStep does for a column border, but firstCell and
// lastCell hold row ids here. The line covers the unbroken run of on-screen rows around the
// target, linked by prevRow and nextRow.
int DragRowEdgeStep(InstanceRecord* rec, int dx) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    if (o->firstCell < 0) {
        if (!RowStillThere(rec, o->target)) return 0;
        int first = o->target, last = o->target;
        int top = o->points[0].y, bottom = o->points[1].y, t, b;
        if (RowOnScreen(rec, o->target, &t, &b)) {
            top = t;
            bottom = b;
        }
        for (int n = 0, r = rec->rowTable[first].prevRow;
             n < rec->rowCount && RowStillThere(rec, r) && RowOnScreen(rec, r, &t, &b); ++n, r = rec->rowTable[r].prevRow) {
            first = r;
            top = std::min(top, t);
        }
        for (int n = 0, r = rec->rowTable[last].nextRow;
             n < rec->rowCount && RowStillThere(rec, r) && RowOnScreen(rec, r, &t, &b); ++n, r = rec->rowTable[r].nextRow) {
            last = r;
            bottom = std::max(bottom, b);
        }
        o->firstCell = first;
        o->lastCell = last;
        if (o->feedbackShown) ToggleDragLine(rec, *o);
        o->points[0].y = top;
        o->points[1].y = bottom;
    }
    if (o->feedbackShown) ToggleDragLine(rec, *o);
    Shift(*o, dx, 0);
    ToggleDragLine(rec, *o);
    return 1;
}

// Resizes a picture (type 1) or a frame (type 2) by one mouse step. Feedback is hidden first,
// while bounds and handles still match the screen, and shown again at the end with the new
// geometry. Size changes go into the picture or frame record at every step.
int ResizeDragObject(InstanceRecord* rec, int type, int dx, int dy) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    if (type == 1 && rec->pictHandlesShown) TogglePictureHandles(rec);
    if (type == 2) {
        if (rec->frameHandlesShown) ToggleFrameHandles(rec);
        if (rec->frameOutlineShown) ToggleFrameOutline(rec);
    }
    bool line = type == 2 && IsLineFrame(rec, o->target);
    bool aspect = type == 1 ? (rec->flags & FLAG_KEEP_PICT_ASPECT) != 0
                            : (rec->flags & FLAG_KEEP_FRAME_ASPECT) != 0 && !line;
    int handle = std::clamp(rec->curDragHandle, 0, 3);
    int w = std::abs(o->bounds.right - o->bounds.left), h = std::abs(o->bounds.bottom - o->bounds.top);
    // A box of no width or height has no aspect to keep.
    if (aspect && w > 0 && h > 0) {
        if (handle <= 1) dy = MulDiv(dx, h, w);
        else dx = MulDiv(dy, w, h);
    } else {
        aspect = false;
    }
    auto move = [&](int which) {
        // For a line only the dragged end and its handle move. Points 2 and 3 keep the position at
        // the start of the drag, which DragLineEndPoint needs on release.
        if (line) {
            if (which <= 1) {
                o->points[which].x += dx;
                o->points[which].y += dy;
                OffsetRect(&o->handles[which], dx, dy);
            }
            return;
        }
        switch (which) {
            case 0: o->bounds.left += dx; OffsetRect(&o->handles[0], dx, 0); break;
            case 1: o->bounds.right += dx; OffsetRect(&o->handles[1], dx, 0); break;
            case 2: o->bounds.top += dy; OffsetRect(&o->handles[2], 0, dy); break;
            default: o->bounds.bottom += dy; OffsetRect(&o->handles[3], 0, dy); break;
        }
    };
    move(handle);
    // Left is paired with top and right with bottom, so that the second side moves outward when
    // the first does and the proportion holds: a left side moved by -20 takes the top up by 10 in
    // a 200 by 100 box.
    if (aspect) move(handle == 0 ? 2 : handle == 1 ? 3 : handle == 2 ? 0 : 1);
    if (!line) {
        int minW = Px(MIN_BOX_TWIPS, rec->resX), minH = Px(MIN_BOX_TWIPS, rec->resY);
        // A box that became too narrow gets its minimum width by setting the dragged left side, or
        // otherwise the right side. This also catches a side pulled past the opposite one, where
        // the width would be negative.
        if (o->bounds.right - o->bounds.left < minW) {
            if (handle == 0) o->bounds.left = o->bounds.right - minW;
            else o->bounds.right = o->bounds.left + minW;
        }
        if (o->bounds.bottom - o->bounds.top < minH) {
            if (handle == 2) o->bounds.top = o->bounds.bottom - minH;
            else o->bounds.bottom = o->bounds.top + minH;
        }
        int bw = o->bounds.right - o->bounds.left, bh = o->bounds.bottom - o->bounds.top;
        if (type == 1) {
            FontEntry* pict = Picture(rec, o->target);
            if (pict) {
                // Picture sizes are kept in points: 200 pixels at 96 per inch are stored as 150.
                // The character metrics and the printer scaling are derived from the size and have
                // to follow it.
                pict->pictWidth = MulDiv(bw, 72, rec->resX > 0 ? rec->resX : 96);
                pict->pictHeight = MulDiv(bh, 72, rec->resY > 0 ? rec->resY : 96);
                SetPictCharMetrics(rec, o->target, bh, bw, 0);
                ScaleFontToPrinter(rec, o->target);
            }
        } else if (ParaFrame* frame = FrameRecord(rec, o->target)) {
            // Frame sizes are kept in twips, so 200 pixels at 96 per inch become 3000. The height
            // is stored as a minimum height.
            frame->width = Tw(bw, rec->resX);
            frame->minHeight = Tw(bh, rec->resY);
        }
    }
    if (type == 1) TogglePictureHandles(rec);
    else {
        ToggleFrameHandles(rec);
        ToggleFrameOutline(rec);
    }
    return 1;
}

// Moves the outline only; the frame record stays unchanged until the release. The current object
// is the move object, while the outline on screen belongs to a sizing object, so both get the new
// position between erasing and drawing.
int MoveFrameDragStep(InstanceRecord* rec, int dx, int dy) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    if (rec->frameOutlineShown) ToggleFrameOutline(rec);
    OffsetRect(&o->bounds, dx, dy);
    for (int k = 0; k < 2; ++k) {
        o->points[k].x += dx;
        o->points[k].y += dy;
    }
    if (struct DragObject* outline = FirstOfKinds(rec, DRAG_PICT_SIZE, DRAG_FRAME_SIZE)) {
        outline->bounds = o->bounds;
        outline->points[0] = o->points[0];
        outline->points[1] = o->points[1];
    }
    for (int k = 0; k < std::clamp(o->handleCount, 0, 4); ++k) OffsetRect(&o->handles[k], dx, dy);
    ToggleFrameOutline(rec);
    return 1;
}

// ---- Release.

namespace {

// Moves the border in each row from the first to the last one found during the drag. The edge is
// read once before any width changes, so every row is compared with the old position. A stale cell
// at any of the three places leaves the table unchanged.
void ApplyColumnBorder(InstanceRecord* rec, const struct DragObject& o, int dxTw) {
    int target = o.target;
    if (!CellStillThere(rec, target)) return;
    int first = o.firstCell >= 0 ? o.firstCell : target, last = o.lastCell >= 0 ? o.lastCell : target;
    if (!CellStillThere(rec, first) || !CellStillThere(rec, last)) return;
    int edge = GetCellRightEdge(rec, target);
    int row = RowOfCell(rec, first), lastRow = RowOfCell(rec, last);
    for (int n = 0; n < rec->rowCount && RowStillThere(rec, row); ++n) {
        RowRecord& r = rec->rowTable[row];
        for (int c = r.firstCell, k = 0; CellStillThere(rec, c) && RowOfCell(rec, c) == row && k < rec->cellCount;
             c = rec->cellTable[c].nextCell, ++k) {
            // Rows need not have their borders at exactly the same x, so a cell whose right edge
            // lies within the tolerance counts as the one to change. At most one cell per row is
            // taken.
            if (std::abs(GetCellRightEdge(rec, c) - edge) > CELL_EDGE_TOLERANCE) continue;
            CellRecord& cell = rec->cellTable[c];
            int next = cell.nextCell;
            CellRecord* nc = CellStillThere(rec, next) && RowOfCell(rec, next) == row ? &rec->cellTable[next] : nullptr;
            // A row where either cell would become too narrow is left as it was, while the other
            // rows still change.
            if (cell.width + dxTw < CELL_MIN_SPLIT_WIDTH || (nc && nc->width - dxTw < CELL_MIN_SPLIT_WIDTH)) break;
            cell.width += dxTw;
            // The right neighbour gives up what the cell gains, so the rest of the row stays put:
            // widths of 2000 and 1500 with a move of 300 become 2300 and 1200. Without a neighbour
            // the row itself grows or shrinks.
            if (nc) {
                nc->width -= dxTw;
                nc->x += dxTw;
            }
            break;
        }
        if (row == lastRow) break;
        row = r.nextRow;
    }
    ClearSegmentCache(rec, 1);
    RequestRepaginate(rec, 1);
}

// Moves the left edge of the rows and lets their cells absorb the change, so that the right edge
// keeps its place as long as no cell meets the minimum width.
void ApplyRowEdge(InstanceRecord* rec, const struct DragObject& o, int dxTw) {
    int first = o.firstCell >= 0 ? o.firstCell : o.target, last = o.lastCell >= 0 ? o.lastCell : o.target;
    if (!RowStillThere(rec, first) || !RowStillThere(rec, last)) return;
    int row = first;
    for (int n = 0; n < rec->rowCount && RowStillThere(rec, row); ++n) {
        RowRecord& r = rec->rowTable[row];
        // A row whose indent would become zero or negative is skipped, but the walk goes on to the
        // next one.
        if (r.indent + dxTw > 0) {
            long long sum = 0;
            int count = 0;
            for (int c = r.firstCell, k = 0; CellStillThere(rec, c) && RowOfCell(rec, c) == row && k < rec->cellCount;
                 c = rec->cellTable[c].nextCell, ++k) {
                sum += rec->cellTable[c].width;
                ++count;
            }
            // Room is what the cells can lose together before all stand at their minimum; it is
            // kept from going below zero. A move to the left is negative, so it is never limited
            // here.
            long long room = std::max<long long>(0, sum - (long long)CELL_MIN_ROW_DRAG * count);
            if (dxTw >= room) dxTw = int(room);
            r.indent += dxTw;
            int x = r.indent;
            for (int c = r.firstCell, k = 0; CellStillThere(rec, c) && RowOfCell(rec, c) == row && k < rec->cellCount;
                 c = rec->cellTable[c].nextCell, ++k) {
                CellRecord& cell = rec->cellTable[c];
                cell.x = x;
                // Each cell bears the share that its width has in the row. Widths of 3000 and 1000
                // with a move of 400 lose 300 and 100. The product is formed in 64 bits so that it
                // cannot overflow.
                if (sum > 0) cell.width -= int((long long)dxTw * cell.width / sum);
                if (cell.width < CELL_MIN_ROW_DRAG) cell.width = CELL_MIN_ROW_DRAG;
                x += cell.width;
            }
        }
        if (row == last) break;
        row = r.nextRow;
    }
    ClearSegmentCache(rec, 1);
    RequestRepaginate(rec, 1);
}

// Moves a tab stop by clearing it at its old position and setting it at the new one with the same
// type and leader. A release above or below the ruler, or at a position of zero or less, only
// clears it, which is how a stop is deleted.
void ApplyTab(InstanceRecord* rec, const struct DragObject& o, int dxTw, int lastY) {
    const TabSet* set = DraggedTabSet(rec);
    int count = std::min(set->count, MAX_TAB_STOPS);
    if (o.target < 0 || o.target >= count) return;  // the stop is gone: nothing changes
    // The values are copied out first, since clearing the stop may change the set they come from.
    int old = set->pos[o.target], type = set->type[o.target], leader = set->leader[o.target];
    int pos = old + dxTw;
    if (rec->snapToGrid) pos = RoundToMultiple(pos, (rec->flags & FLAG_METRIC_UNITS) ? SNAP_TWIPS_METRIC : SNAP_TWIPS);
    // Clearing has to precede setting: if the grid brings the stop back to its old position, the
    // other order would remove the stop just set.
    ClearTabStop(rec, old, 0);
    if (pos > 0 && lastY >= rec->rulerRect.top && lastY < rec->rulerRect.bottom) SetTabStop(rec, type, pos, leader, 0);
    rec->forceRulerUpdate = 1;
    PaintWindow(rec);
}

void MoveFrame(InstanceRecord* rec, int frameId, int xTw, int yTw) {
    if (rec->borderView) {
        // The view draws a page's frames right of its strip and left margin; a
        // frame's own x starts at the page's text edge, as a new frame's does.
        const ParaFrame* frame = FrameRecord(rec, frameId);
        // The page border is converted from printer units, hence the printer's resolution and not
        // the screen's. If the frame is gone, the current page stands in for its page.
        if (rec->printerResX > 0)
            xTw -= MulDiv(GetPageBorderLeft(rec, frame ? frame->page : rec->curPage), 1440, rec->printerResX);
        yTw -= Tw(rec->borderHeight, rec->printerResY);
    }
    VyrMoveParaFrame(rec->hWnd, frameId, xTw, yTw, -1, -1);
}

}  // namespace

// Applies the drag of one end of a line frame. It works from the whole movement since the start,
// not from the last step, and lets SetParaFrameLinePoints work out the frame position that belongs
// to the two ends.
int DragLineEndPoint(InstanceRecord* rec, int totalDx, int totalDy) {
    struct DragObject* o = Current(rec);
    if (!o) return 0;
    ParaFrame* frame = FrameRecord(rec, o->target);
    if (!frame) return 0;
    // The stored end points are read relative to the screen: the frame's y
    // is, for the while, the screen y its line had when the drag began.
    if (!(frame->flags & PFRAME_LINE)) return 0;
    const int savedX = frame->x, savedY = frame->y, savedOffset = frame->yOffset;
    // Points 2 and 3 hold the ends as registered and are not shifted during the drag. Which of
    // them gives the frame's y depends on the line's orientation.
    frame->y = Tw(frame->lineOrient == 2 ? o->points[3].y : o->points[2].y, rec->resY);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    auto restore = [&] {
        frame->x = savedX;
        frame->y = savedY;
        frame->yOffset = savedOffset;
    };
    if (!GetParaFrameLinePoints(rec, o->target, &x1, &y1, &x2, &y2)) {
        restore();
        return 0;
    }
    int dxTw = Tw(totalDx, rec->resX), dyTw = Tw(totalDy, rec->resY);
    int handle = std::clamp(rec->curDragHandle, 0, 1);
    int& mx = handle == 0 ? x1 : x2;
    int& my = handle == 0 ? y1 : y2;
    // The end that is not dragged serves as the reference for the alignment below. With the fixed
    // end at x 1000, a dragged end at 1040 is within 60 and is set to 1000, while one at 1070
    // stays.
    int ox = handle == 0 ? x2 : x1, oy = handle == 0 ? y2 : y1;
    mx += dxTw;
    my += dyTw;
    if (std::abs(mx - ox) <= LINE_SNAP_TWIPS) mx = ox;  // within reach: exactly vertical
    if (std::abs(my - oy) <= LINE_SNAP_TWIPS) my = oy;  // or horizontal
    SetParaFrameLinePoints(rec, o->target, x1, y1, x2, y2);
    // The new position is read out before the old one is put back, so that VyrMoveParaFrame starts
    // from the frame's own x, y and offset and not from the screen values used for the
    // calculation.
    int x = frame->x, y = frame->y;
    restore();
    VyrMoveParaFrame(rec->hWnd, o->target, x, y, -1, -1);
    return 1;
}

// Ends a drag given the pixel totals of all its steps. Markers and border lines are erased first,
// while the object still holds the coordinates they were drawn with.
int EndDragObject(InstanceRecord* rec, int totalDx, int totalDy, int lastX, int lastY) {
    struct DragObject* current = Current(rec);
    if (!current) return 0;
    // A copy is used from here on, because repaginating or painting may free or rebuild the
    // objects in the table.
    struct DragObject o = *current;
    EraseFeedback(rec, *current, lastY);
    int dxTw = MulDiv(totalDx, 1440, rec->resX > 0 ? rec->resX : 96);
    int dyTw = MulDiv(totalDy, 1440, rec->resY > 0 ? rec->resY : 96);
    if (totalDx == 0 && totalDy == 0) return 1;  // a click on the object changes nothing
    switch (o.kind) {
        // The first-line indent takes the opposite change, so only the other lines move and the
        // first keeps its place. A drag of 48 pixels at 96 per inch passes 720 and -720.
        case DRAG_LEFT_INDENT: IndentTwips(rec, dxTw, 0, -dxTw, 0); break;
        // Moving this marker to the right makes the right indent smaller, hence the minus sign.
        case DRAG_RIGHT_INDENT: IndentTwips(rec, 0, -dxTw, 0, 0); break;
        case DRAG_FIRST_INDENT: IndentTwips(rec, 0, 0, dxTw, 0); break;
        // ApplyTab repaints the window itself, so the common repaint at the end is skipped.
        case DRAG_TAB: ApplyTab(rec, o, dxTw, lastY); return 1;
        case DRAG_COL_BORDER: ApplyColumnBorder(rec, o, dxTw); break;
        case DRAG_ROW_EDGE: ApplyRowEdge(rec, o, dxTw); break;
        case DRAG_PICT_SIZE: {
            const FontEntry* pict = Picture(rec, o.target);
            // The steps already stored the new size; only a picture inside a frame needs the text
            // laid out again here.
            if (pict && pict->frameType && pict->frameIndex > 0) Repaginate(rec, 0, 1, 0, 0);
            break;
        }
        case DRAG_FRAME_SIZE: {
            if (IsLineFrame(rec, o.target)) return DragLineEndPoint(rec, totalDx, totalDy);
            FitFramePicture(rec, rec->curLine, 1);
            // The left and top handles also change where the frame begins, so it has to be moved
            // to the new corner. The right and bottom ones change only the size.
            if (rec->curDragHandle == 0 || rec->curDragHandle == 2) {
                MoveFrame(rec, o.target, Tw(o.bounds.left, rec->resX), Tw(o.bounds.top, rec->resY));
            } else {
                // What was drawn only to fill the old frame's background goes.
                for (int i = 0; rec->segmentCache && i < rec->segmentCount; ++i)
                    if (rec->segmentCache[i].inUse && rec->segmentCache[i].fillOnly)
                        FreeSegmentCacheEntry(rec, i, rec->bkPictId != 0);
                Repaginate(rec, 0, 1, 0, 0);
            }
            break;
        }
        case DRAG_FRAME_MOVE: {
            ParaFrame* frame = FrameRecord(rec, o.target);
            if (!frame) break;
            // The position passed on depends on the frame: a picture frame adds the drag to its
            // stored x and y offset, a line goes by its first end point, and any other frame by
            // the corner of its dragged outline.
            if (frame->pictId > 0) {
                VyrMovePictFrame(rec->hWnd, frame->pictId, frame->x + dxTw, frame->yOffset + dyTw);
            } else if (frame->flags & PFRAME_LINE) {
                MoveFrame(rec, o.target, Tw(o.points[0].x, rec->resX), Tw(o.points[0].y, rec->resY));
            } else {
                MoveFrame(rec, o.target, Tw(o.bounds.left, rec->resX), Tw(o.bounds.top, rec->resY));
            }
            break;
        }
        default: break;
    }
    rec->forceRulerUpdate = 1;
    PaintWindow(rec);
    return 1;
}

// ---- The capture loop.

namespace {
// The high bit of GetAsyncKeyState means that the button is down now. All three are tested because
// any of them may have started the drag.
bool AnyButtonHeld() {
    // The asynchronous state is the buttons' own: the loop reads no messages
    // that would update the thread's key state.
    for (int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
        if (GetAsyncKeyState(button) & 0x8000) return true;
    return false;
}
}  // namespace

// The test is called through this pointer, so it can be replaced. A null pointer counts as no
// button held, which ends a drag as soon as no mouse message is waiting.
bool (*gDragButtonHeld)() = AnyButtonHeld;

namespace {
// Passes one mouse step to the function for the object's kind; a kind not listed is handled as an
// indent marker. Zero means that the target can no longer be dragged, and TrackDragObject then
// stops without applying anything.
int RunStep(InstanceRecord* rec, const struct DragObject& o, int dx, int dy, int y) {
    switch (o.kind) {
        case DRAG_PICT_SIZE: return ResizeDragObject(rec, 1, dx, dy);
        case DRAG_FRAME_SIZE: return ResizeDragObject(rec, 2, dx, dy);
        case DRAG_FRAME_MOVE: return MoveFrameDragStep(rec, dx, dy);
        case DRAG_COL_BORDER: return DragColumnBorderStep(rec, dx);
        case DRAG_ROW_EDGE: return DragRowEdgeStep(rec, dx);
        case DRAG_TAB: return DragTabStep(rec, dx, y);
        default: return DragIndentStep(rec, dx);
    }
}

bool IsButtonUp(UINT message) {
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}
}  // namespace

// Follows the mouse until a button is released.  The loop waits for input
// instead of spinning, and ends (through EndDragObject) when the capture is
// taken away or the mode is cancelled; when the window is gone it returns at
// once without touching the record.
int TrackDragObject(InstanceRecord* rec, POINT point) {
    // Needs curDragObject and the mouse-down position in the record. Leaving by a button release
    // or because no button is held keeps the capture and curDragObject as they are; only the
    // cancel path and a failed step reset the index.
    NoteCall(__func__);
    struct DragObject* start = Current(rec);
    if (!start) return 0;
    HWND window = rec->hWnd;
    RecordGuard guard(rec);
    SetCapture(window);
    int totalDx = 0, totalDy = 0, lastX = rec->mouseDownX, lastY = rec->mouseDownY;
    bool first = true;
    for (;;) {
        // The pointer is held within the client area, so moves beyond the edge add nothing to the
        // drag.
        int x = std::clamp<int>(point.x, 0, std::max<int>(0, rec->clientRect.right));
        int y = std::clamp<int>(point.y, 0, std::max<int>(0, rec->clientRect.bottom));
        int dx = x - rec->mouseDownX, dy = y - rec->mouseDownY;
        struct DragObject* o = Current(rec);
        if (!o) return 1;
        // The first round runs even without movement, so that the feedback appears as soon as the
        // button goes down.
        if (dx || dy || first) {
            if (!RunStep(rec, *o, dx, dy, y)) {
                // The target vanished since it was registered: nothing changes.
                if (Current(rec)) EraseFeedback(rec, *Current(rec), y);
                rec->curDragObject = -1;
                return 1;
            }
            if (dx || dy) ++rec->modifyCount;
        }
        first = false;
        totalDx += dx;
        totalDy += dy;
        // The reference point follows the mouse, so the next dx covers only the new movement while
        // the totals keep the whole. From 100 through 110 to 125 the steps are 10 and 15 and the
        // total is 25.
        rec->mouseDownX += dx;
        rec->mouseDownY += dy;
        lastX = x;
        lastY = y;

        bool moved = false;
        for (;;) {
            MSG msg;
            // PeekMessage delivers sent messages, and a handler may destroy the window and its
            // record. Both are therefore tested before the record is used again.
            if (!guard.alive() || !IsWindow(window)) return 1;
            // The message is only looked at first, so a button release stays in the queue for the
            // window's own handler. Moves and other mouse messages are taken out below, or they
            // would be found again forever.
            if (PeekMessageA(&msg, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
                if (IsButtonUp(msg.message)) {
                    EndDragObject(rec, totalDx, totalDy, lastX, lastY);
                    return 1;
                }
                PeekMessageA(&msg, window, msg.message, msg.message, PM_REMOVE);
                if (msg.message == WM_MOUSEMOVE) {
                    point = POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
                    moved = true;
                    break;
                }
                continue;  // another mouse message during the drag is dropped
            }
            bool cancel = PeekMessageA(&msg, window, WM_CANCELMODE, WM_CANCELMODE, PM_REMOVE);
            if (!guard.alive() || !IsWindow(window)) return 1;
            if (!cancel && GetCapture() == window && !(gDragButtonHeld && gDragButtonHeld())) {
                // No button is down and none was released here: the release
                // went elsewhere, or the moves come one by one as sent
                // messages that this loop cannot read.  What came so far
                // counts; a further move starts the next round.
                EndDragObject(rec, totalDx, totalDy, lastX, lastY);
                return 1;
            }
            if (cancel || GetCapture() != window) {
                // No button-up will end this drag: it ends here as a release.
                EndDragObject(rec, totalDx, totalDy, lastX, lastY);
                if (!guard.alive()) return 1;
                rec->curDragObject = -1;
                if (GetCapture() == window) ReleaseCapture();
                return 1;
            }
            // Any input wakes the wait, including sent messages, which the next PeekMessage then
            // delivers.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, DRAG_WAIT_MS, QS_ALLINPUT);
            if (!guard.alive() || !IsWindow(window)) return 1;
        }
        if (!moved) break;
    }
    EndDragObject(rec, totalDx, totalDy, lastX, lastY);
    return 1;
}

// ---- Registration of picture and frame handles.

int AddPictureDragObject(InstanceRecord* rec, int line, int col) {
    // Handles that are already shown mean that the object exists; a second one would be inverted
    // along with it and erase the handles.
    if (rec->pictHandlesShown) return 1;
    int id = GetCharFormatId(rec, line, col);
    FontEntry* pict = Picture(rec, id);
    if (!pict) return 0;
    int index = AllocDragObject(rec);
    if (index < 0) return 0;
    struct DragObject& o = rec->dragObjectTable[index];
    o.inUse = 1;
    o.kind = DRAG_PICT_SIZE;
    o.target = id;
    o.firstCell = o.lastCell = -1;
    // The picture's stored position is moved by the window origin into view coordinates, and its
    // size is converted from points: 150 points at 96 per inch make 200 pixels.
    int left = pict->pictX + rec->winOrgX, top = pict->pictY + rec->winOrgY;
    int w = MulDiv(pict->pictWidth, rec->resX, 72), h = MulDiv(pict->pictHeight, rec->resY, 72);
    o.bounds = RECT{left, top, left + w, top + h};
    int hw = Px(HANDLE_TWIPS, rec->resX), hh = Px(HANDLE_TWIPS, rec->resY);
    int cy = top + h / 2 - hh / 2, cx = left + w / 2 - hw / 2;
    // The order left, right, top, bottom is the one ResizeDragObject expects in curDragHandle. All
    // four lie inside the bounds, centred on their sides.
    o.handles[0] = RECT{left, cy, left + hw, cy + hh};
    o.handles[1] = RECT{left + w - hw, cy, left + w, cy + hh};
    o.handles[2] = RECT{cx, top, cx + hw, top + hh};
    o.handles[3] = RECT{cx, top + h - hh, cx + hw, top + h};
    o.handleCount = 4;
    TogglePictureHandles(rec);
    // This comes last because registering another object may move the table and leave o dangling.
    if (pict->frameType == 3 && pict->frameSlot > 0) AddFrameMoveDragObject(rec, pict->frameSlot, id);
    return 1;
}

// Registers the area by which a frame is moved. The frame gets no handles on screen of its own
// here; the areas serve to catch the mouse.
int AddFrameMoveDragObject(InstanceRecord* rec, int textFrame, int pictId) {
    if (!rec->textFrameTable || textFrame < 0 || textFrame >= rec->totalTextFrames) return 0;
    const TextFrame& tf = rec->textFrameTable[textFrame];
    int index = AllocDragObject(rec);
    if (index < 0) return 0;
    struct DragObject& o = rec->dragObjectTable[index];
    o.inUse = 1;
    o.kind = DRAG_FRAME_MOVE;
    o.target = tf.paraFrame;
    o.firstCell = o.lastCell = -1;
    int hw = Px(HANDLE_TWIPS, rec->resX), hh = Px(HANDLE_TWIPS, rec->resY);
    if (pictId <= 0 && IsLineFrame(rec, tf.paraFrame)) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GetFrameLinePoints(rec, textFrame, &x1, &y1, &x2, &y2);
        o.points[0] = POINT{x1, y1};
        o.points[1] = POINT{x2, y2};
        o.pointCount = 2;
        // For a line the four handles are the corners of a band around it, with only left and top
        // in use. The flag tells InvertDragHandles not to treat them as rectangles.
        o.isPolygon = 1;
        o.handles[0] = RECT{x1 + hw, y1 - hw, 0, 0};
        o.handles[1] = RECT{x1 + hw, y1 + hw, 0, 0};
        o.handles[2] = RECT{x2 - hw, y2 + hw, 0, 0};
        o.handles[3] = RECT{x2 - hw, y2 - hw, 0, 0};
        o.handleCount = 4;
    } else {
        RECT b{tf.screenX, tf.screenY, tf.screenX + tf.screenWidth, tf.screenY + tf.screenHeight};
        o.bounds = b;
        // Four strips just outside the frame form a closed border, with the top and bottom ones
        // covering the corners. At 7 pixels a frame from 100 to 300 gets its left strip from 93 to
        // 100.
        o.handles[0] = RECT{b.left - hw, b.top, b.left, b.bottom};
        o.handles[1] = RECT{b.right, b.top, b.right + hw, b.bottom};
        o.handles[2] = RECT{b.left - hw, b.top - hh, b.right + hw, b.top};
        o.handles[3] = RECT{b.left - hw, b.bottom, b.right + hw, b.bottom + hh};
        o.handleCount = 4;
    }
    // The outline counts as hidden until the first drag step draws it. Toggling the handles then
    // shows those of a sizing object registered before this call.
    rec->frameOutlineShown = 0;
    ToggleFrameHandles(rec);
    return 1;
}

// Registers the sizing handles of a text frame and then its move area. Its handles become visible
// only through the toggle in AddFrameMoveDragObject, so that call must come after they are filled
// in.
int AddFrameDragObject(InstanceRecord* rec, int textFrame) {
    if (rec->frameHandlesShown) return 1;
    if (!rec->textFrameTable || textFrame < 0 || textFrame >= rec->totalTextFrames) return 0;
    const TextFrame& tf = rec->textFrameTable[textFrame];
    int index = AllocDragObject(rec);
    if (index < 0) return 0;
    struct DragObject& o = rec->dragObjectTable[index];
    o.inUse = 1;
    o.kind = DRAG_FRAME_SIZE;
    o.target = tf.paraFrame;
    o.firstCell = o.lastCell = -1;
    int hw = Px(HANDLE_TWIPS, rec->resX), hh = Px(HANDLE_TWIPS, rec->resY);
    // Handles are thinner across the side they sit on, at six tenths of the full size: 7 pixels
    // give 4 in whole numbers.
    int sw = hw * 6 / 10, sh = hh * 6 / 10;
    if (IsLineFrame(rec, tf.paraFrame)) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GetFrameLinePoints(rec, textFrame, &x1, &y1, &x2, &y2);
        // The ends are stored twice: points 0 and 1 follow the drag, and 2 and 3 keep the starting
        // position for DragLineEndPoint.
        o.points[0] = o.points[2] = POINT{x1, y1};
        o.points[1] = o.points[3] = POINT{x2, y2};
        o.pointCount = 4;
        // Subtracting the half from the full height keeps the handle exactly hh high for odd
        // values too: 7 gives 3 above the end and 4 below.
        o.handles[0] = RECT{x1, y1 - hh / 2, x1 + sw, y1 + hh - hh / 2};
        o.handles[1] = RECT{x2 - sw, y2 - hh / 2, x2, y2 + hh - hh / 2};
        o.handleCount = 2;
    } else {
        RECT b{tf.screenX, tf.screenY, tf.screenX + tf.screenWidth, tf.screenY + tf.screenHeight};
        o.bounds = b;
        int cy = (b.top + b.bottom) / 2 - hh / 2, cx = (b.left + b.right) / 2 - hw / 2;
        // The handles lie one pixel inside the frame, so they stay clear of the outline and of the
        // move strips outside it.
        o.handles[0] = RECT{b.left + 1, cy, b.left + 1 + sw, cy + hh};
        o.handles[1] = RECT{b.right - 1 - sw, cy, b.right - 1, cy + hh};
        o.handles[2] = RECT{cx, b.top + 1, cx + hw, b.top + 1 + sh};
        o.handles[3] = RECT{cx, b.bottom - 1 - sh, cx + hw, b.bottom - 1};
        o.handleCount = 4;
    }
    return AddFrameMoveDragObject(rec, textFrame, 0);
}
