#pragma once

// A visible word-wrap control whose document is set line by line, painted for
// real, and read back as pixels: from the off-screen buffer (client
// coordinates) or from the window itself.  A failing case saves its images as
// PNG files under build/test-artifacts.

#include <cstring>
#include <string>
#include <vector>

#include "foundation/call_log.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"
#include "tools/common/png_writer.h"

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Pixels of the rectangle [left, right) x [top, bottom) that are not c.
    int countNot(uint32_t c, int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += at(x, y) != c;
        return n;
    }
    int count(uint32_t c, int left, int top, int right, int bottom) const {
        return (right - left) * (bottom - top) - countNot(c, left, top, right, bottom);
    }
    // Leftmost and rightmost columns in the band holding a pixel other than c; -1 when none.
    void extent(uint32_t c, int top, int bottom, int* first, int* last) const {
        *first = *last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = top; y < bottom; ++y)
                if (at(x, y) != c) {
                    if (*first < 0) *first = x;
                    *last = x;
                    break;
                }
    }
    bool sameBand(const Image& other, int top, int bottom) const {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y) != other.at(x, y)) return false;
        return true;
    }
    bool operator==(const Image& other) const {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;

// A white 32-bit bitmap selected into a memory DC.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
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
        GdiFlush();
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

class PaintTest : public UnitControlTest {
protected:
    void TearDown() override {
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }

    void Make(int width = 400, int height = 240, uint32_t extraStyle = 0) {
        CreateParams p = ChildParams();
        p.createWidth = width;
        p.createHeight = height;
        p.windowStyle = WS_CHILD | WS_VISIBLE | extraStyle;
        p.showVertScrollBar = (extraStyle & VYR_VSCROLL) != 0;
        p.showHorzScrollBar = (extraStyle & VYR_HSCROLL) != 0;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        SetWindowPos(host.window(), HWND_TOP, 0, 0, width + 40, height + 60, SWP_SHOWWINDOW);
        ClearCallLog();
    }

    // One line per string; "|" stands for the paragraph mark.
    void SetLines(const std::vector<std::string>& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        if (lines.size() > 1) ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        for (int i = 0; i < int(lines.size()); ++i) {
            std::string text = lines[i];
            for (char& c : text)
                if (c == '|') c = char(CHAR_PARA);
            LineRecord* rl = LineAt(rec, i);
            ASSERT_TRUE(rl);
            ASSERT_EQ(LineAlloc(rec, i, rl->len, int(text.size())), 1);
            if (!text.empty()) memcpy(LineAt(rec, i)->text, text.data(), text.size());
        }
        rec->curLine = rec->curCol = rec->beginLine = rec->curRow = 0;
        ASSERT_EQ(WordWrap(rec, 0, 1 << 29), 1);
    }

    void SetParagraphs(const std::vector<std::string>& paras) {
        std::vector<std::string> lines;
        for (const auto& p : paras) lines.push_back(p + "|");
        SetLines(lines);
    }

    // A paragraph format like the line's with a change, given to the line.
    template <class F>
    void SetPara(int line, F change) {
        ParaFormat p = *ParaFormatOf(rec, LineAt(rec, line)->para);
        change(p);
        int id = FindOrAddPara(rec, LineAt(rec, line)->para, p);
        ASSERT_GE(id, 0);
        LineAt(rec, line)->para = id;
    }

    void Repaint() { ASSERT_EQ(VyrRepaint(window, 0), 1); }

    Image Read(HDC source, int width, int height) {
        Image image;
        image.width = width;
        image.height = height;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(source);
        HBITMAP dib = CreateDIBSection(source, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        image.pixels.assign(p, p + size_t(width) * height);
        for (uint32_t& px : image.pixels) px &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        return image;
    }

    // The off-screen buffer in client pixels.
    Image Buffer() {
        HDC dc = VyrGetBufferDC(window);
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        int saved = SaveDC(dc);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        Image image = Read(dc, rec->clientRect.right, rec->clientRect.bottom);
        RestoreDC(dc, saved);
        return image;
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    // What the window shows, in client pixels, without the blinking caret.
    Image Screen() {
        Pump();
        GdiFlush();
        HideCaret(window);
        HDC dc = GetDCEx(window, nullptr, DCX_CACHE);
        Image image = Read(dc, rec->clientRect.right, rec->clientRect.bottom);
        ReleaseDC(window, dc);
        ShowCaret(window);
        return image;
    }

    // Paints the window itself, after every pending paint message.
    void FillScreen(COLORREF colour) {
        Pump();
        HideCaret(window);  // drawn in XOR: it must not be painted over
        HDC dc = GetDCEx(window, nullptr, DCX_CACHE);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rec->clientRect, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        GdiFlush();
        ShowCaret(window);
    }

    // Keeps the image of a failing case for inspection.
    void SaveOnFailure(const std::string& name, const Image& image) {
        if (!HasFailure() || image.pixels.empty()) return;
        CreateDirectoryA("test-artifacts", nullptr);
        std::vector<uint8_t> rgb(image.pixels.size() * 3);
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            rgb[i * 3] = uint8_t(image.pixels[i] >> 16);
            rgb[i * 3 + 1] = uint8_t(image.pixels[i] >> 8);
            rgb[i * 3 + 2] = uint8_t(image.pixels[i]);
        }
        WritePng("test-artifacts/" + name + ".png", image.width, image.height, rgb);
    }

    int RowTop(int row) const { return rec->rowTop[row] + rec->textRect.top; }
    int RowBottom(int row) const { return rec->rowTop[row + 1] + rec->textRect.top; }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};
