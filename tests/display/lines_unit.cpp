// The line primitives of the border painters, read back from a memory DC.
#include "tests/display/paint_fixture.h"

namespace {

// A white 32-bit bitmap selected into a memory DC.
struct Canvas {
    // The negative height makes the bitmap top-down, so row 0 is the first in memory and at() can
    // index with y * width + x. At 32 bits per pixel the rows have no padding.
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The DC's first bitmap is kept because ours must be deselected before it can be deleted.
        old = SelectObject(dc, bitmap);
        RECT r = {0, 0, w, h};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    uint32_t at(int x, int y) const {
        // GDI may hold drawing calls back in a batch; without the flush the memory could be read
        // before they are carried out.
        GdiFlush();
        // The mask drops the unused high byte, leaving 0xRRGGBB to compare with.
        return static_cast<const uint32_t*>(bits)[size_t(y) * width + x] & 0xFFFFFF;
    }
    // The columns (or rows) along a line that are not white.
    std::vector<int> marked(bool horizontal, int fixed, int from, int to) const {
        std::vector<int> out;
        for (int p = from; p <= to; ++p)
            if ((horizontal ? at(p, fixed) : at(fixed, p)) != WHITE) out.push_back(p);
        return out;
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};

using Lines = PaintTest;

// The expected dots, with the end included when a step lands on it: 10 to 22 by 4 gives 10, 14,
// 18, 22.
std::vector<int> Every(int from, int to, int step) {
    std::vector<int> v;
    for (int p = from; p <= to; p += step) v.push_back(p);
    return v;
}

TEST_F(Lines, DottedSparseAndDenseStepsIncludeTheEndPoint) {
    Make();
    struct Case {
        const char* name;
        int step;
        bool horizontal;
        COLORREF colour;
    } cases[] = {
        {"dotted across", 3, true, RGB(200, 0, 0)},
        {"dotted down", 3, false, RGB(0, 0, 200)},
        {"sparse", 4, true, 0},
        {"dense", 2, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, so that dots of an earlier line cannot count for the next.
        Canvas canvas(40, 40);
        // 10..22: 12 is a multiple of every step, so the end pixel is one of the dots.
        int x1 = c.horizontal ? 10 : 5, y1 = c.horizontal ? 5 : 10;
        int x2 = c.horizontal ? 22 : 5, y2 = c.horizontal ? 5 : 22;
        if (c.step == 3) DrawDottedLine(rec, canvas.dc, x1, y1, x2, y2, c.colour);
        if (c.step == 4) DrawSparseDotLine(rec, canvas.dc, x1, y1, x2, y2);
        if (c.step == 2) DrawDenseDotLine(rec, canvas.dc, x1, y1, x2, y2);
        // Searching the full 40 pixels also shows that nothing is drawn before 10 or after 22.
        EXPECT_EQ(canvas.marked(c.horizontal, 5, 0, 39), Every(10, 22, c.step));
        // A COLORREF has red in its low byte, the bitmap has it in the high one: RGB(200, 0, 0) is
        // 0x0000C8 and reads back as 0xC80000.
        uint32_t want = ((c.colour & 0xFF) << 16) | (c.colour & 0xFF00) | ((c.colour >> 16) & 0xFF);
        EXPECT_EQ(c.horizontal ? canvas.at(10, 5) : canvas.at(5, 10), want);
    }
}

TEST_F(Lines, PrintedDottedLineIsBlackDashesOfAFortiethInch) {
    Make();
    int savedX = rec->printerResX, savedY = rec->printerResY;
    struct Case {
        int res;
        // The resolution divided by 40 in whole pixels, but at least 2 so that a dash and a gap
        // both fit: 300 gives 7, 40 gives 1 and so 2.
        int period;
    } cases[] = {{600, 15}, {300, 7}, {40, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.res);
        rec->printing = 1;
        rec->printerResX = rec->printerResY = c.res;
        Canvas canvas(120, 120);
        DrawDottedLine(rec, canvas.dc, 0, 3, 100, 3, RGB(255, 0, 0));
        // Starts at row 10, clear of the line across at row 3, which also crosses column 3; the
        // check below starts there too.
        DrawDottedLine(rec, canvas.dc, 3, 10, 3, 110, RGB(255, 0, 0));
        rec->printing = 0;
        std::vector<int> across, down;
        // Each period begins with a dash of half its length, rounded down: 7 black and 8 white for
        // 15. The last dash is cut at the end point, which is itself included.
        for (int p = 0; p <= 100; p += c.period)
            for (int d = 0; d < c.period / 2 && p + d <= 100; ++d) across.push_back(p + d), down.push_back(10 + p + d);
        EXPECT_EQ(canvas.marked(true, 3, 0, 119), across);
        EXPECT_EQ(canvas.marked(false, 3, 10, 119), down);
        EXPECT_EQ(canvas.at(0, 3), BLACK) << "black whatever colour is asked";
    }
    rec->printerResX = savedX;
    rec->printerResY = savedY;
}

TEST_F(Lines, ASecondPenDrawsOnePixelLowerAndRight) {
    Make();
    Canvas canvas(40, 40);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    // The pen found before the call must be back afterwards. That also leaves red and blue
    // deselected, as they must be before DeleteObject.
    HGDIOBJ before = GetCurrentObject(canvas.dc, OBJ_PEN);
    DrawLine(rec, canvas.dc, 5, 10, 20, 10, red, blue);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), before) << "the DC's pen is restored";
    EXPECT_EQ(canvas.at(5, 10), 0xFF0000u);
    // GDI leaves out the end point of a line, so the first line covers 5 to 19 and the second,
    // moved by one, 6 to 20.
    EXPECT_EQ(canvas.at(19, 10), 0xFF0000u);
    EXPECT_EQ(canvas.at(5, 11), WHITE);
    EXPECT_EQ(canvas.at(6, 11), 0x0000FFu);
    EXPECT_EQ(canvas.at(20, 11), 0x0000FFu);
    EXPECT_EQ(canvas.at(21, 11), WHITE);
    DrawLine(rec, canvas.dc, 5, 30, 20, 30, red);
    EXPECT_EQ(canvas.at(6, 31), WHITE) << "no second pen, no second line";
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(Lines, ThreeDBoxLightTopLeftDarkBottomRightOnTheWindow) {
    Make();
    FillScreen(RGB(255, 255, 255));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(0, 200, 0));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    Draw3DBox(rec, 10, 20, 50, 40, light, dark);
    Image image = Screen();
    // The window DC draws in view coordinates.
    POINT o = {10, 20};
    // The pixels of the screen image are in device units, so the box's corner is mapped through
    // the window DC and the other points are taken relative to it.
    LPtoDP(rec->hdcWindow, &o, 1);
    auto at = [&](int x, int y) { return image.at(o.x + x - 10, o.y + y - 20); };
    EXPECT_EQ(at(10, 20), 0x00C800u);
    EXPECT_EQ(at(50, 20), 0x00C800u) << "the top edge runs to right inclusive";
    EXPECT_EQ(at(10, 40), 0x00C800u) << "the left edge runs to bottom inclusive";
    EXPECT_EQ(at(30, 40), BLACK);
    EXPECT_EQ(at(50, 40), BLACK);
    EXPECT_EQ(at(50, 30), BLACK);
    // One pixel outside the right edge, and the next check one below the bottom edge: the box must
    // not grow past its bounds.
    EXPECT_EQ(at(51, 30), WHITE);
    EXPECT_EQ(at(30, 41), WHITE);
    EXPECT_EQ(at(30, 30), WHITE) << "only the outline";
    SaveOnFailure("box3d", image);
    DeleteObject(light);
    DeleteObject(dark);
}

}  // namespace
