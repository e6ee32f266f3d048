// The print preview on controls without a printer (the window DC is the
// reference device): the window's pixels through a cache DC, and pages
// rendered into a DIB section.
#include <string>
#include <vector>

#include "tests/display/paint_fixture.h"

namespace {

// The tests switch the preview on, repaint, and compare the window's pixels with the layout values
// kept in rec. Expected positions are computed from those values, so they hold for different fonts
// and screen resolutions.
class PreviewIsolated : public PaintTest {
protected:
    std::vector<std::string> Paragraphs(int n, const char* word = "Preview") {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(std::string(word) + " paragraph " + std::to_string(i));
        return v;
    }
    // Columns of the middle row that are not white.
    void RowExtent(const Image& image, int y, int* first, int* last) {
        *first = *last = -1;
        // Scans the whole row and keeps the outermost hits, so white gaps inside the page do not
        // matter. A row that is all white leaves both results at -1.
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != WHITE) {
                if (*first < 0) *first = x;
                *last = x;
            }
    }
};

TEST_F(PreviewIsolated, OnePageFitsTheWindowCentredAndTheViewComesBack) {
    Make(400, 300);
    SetParagraphs(Paragraphs(3));
    // The same call switches the preview on and off: this one enters it, the next one further down
    // leaves it.
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    EXPECT_EQ(rec->printPreview, 1);
    EXPECT_EQ(rec->printView, 1);
    EXPECT_EQ(rec->pageMode, 1);
    Repaint();
    Image image = Screen();
    // Fit: the page is as tall as the text area, 8.5/11 of that wide, centred.
    int width = int(8.5f * float(rec->textHeight) / 11.0f);
    EXPECT_EQ(rec->previewPageHeight, rec->textHeight);
    EXPECT_EQ(rec->previewPageWidth, width);
    int left = rec->textRect.left + (rec->textWidth - width) / 2;
    int mid = rec->textRect.top + rec->textHeight / 2;
    int first, last;
    RowExtent(image, mid, &first, &last);
    EXPECT_EQ(first, left) << "the page box's left edge";
    EXPECT_NEAR(last, left + width - 1, 1) << "its right edge and shadow";
    // Text lies inside the page's one-inch margins.
    int inch = width * 10 / 85;
    // The page is 8.5 inches wide, so an inch is width * 10 / 85 pixels: 20 for a page of 170. The
    // area is let out by a pixel at the margins to allow for rounding.
    int textPixels = image.countNot(WHITE, left + inch - 1, rec->textRect.top + inch - 1, left + width - inch + 1,
                                    rec->textRect.top + rec->textHeight / 2);
    EXPECT_GT(textPixels, 0);
    // The two-pixel inset keeps the page's outline and rounding at the margin out of the count.
    EXPECT_EQ(image.countNot(WHITE, left + 2, rec->textRect.top + 2, left + inch - 2, rec->textRect.top + inch - 2), 0)
        << "nothing in the top-left margin";
    SaveOnFailure("preview_one_page", image);

    // Leaving must undo what entering set: the print view and page mode flags were off before, and
    // the output DC must not stay behind.
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    EXPECT_EQ(rec->printPreview, 0);
    EXPECT_EQ(rec->printing, 0);
    EXPECT_EQ(rec->printView, 0);
    EXPECT_EQ(rec->pageMode, 0);
    EXPECT_EQ(rec->outputDC, nullptr);
}

TEST_F(PreviewIsolated, TwoPagesSideBySideAnInchApart) {
    Make(500, 300);
    std::vector<std::string> lines;
    // A form feed on a line of its own is the page break between two texts.
    for (int i = 0; i < 2; ++i) {
        if (i) lines.push_back("\x0c");
        lines.push_back("Page " + std::to_string(i) + "|");
    }
    SetLines(lines);
    // Two pages at zoom 0, which fits them to the window, without the bar.
    ASSERT_EQ(VyrSetPreview(window, 2, 0, 0), 1);
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    Repaint();
    ASSERT_GE(rec->pageCount, 2);
    // Two pages of 8.5 inches and the inch between them make 18; the height is that of one page.
    EXPECT_FLOAT_EQ(rec->previewWidthInches, 18.0f);
    EXPECT_FLOAT_EQ(rec->previewHeightInches, 11.0f);
    Image image = Screen();
    int width = rec->previewPageWidth;
    // All positions derive from the 18-inch width: 180 pixels would give 10 an inch and pages of
    // 85.
    float inchPx = float(width) / 18.0f;
    int x0 = rec->textRect.left + (rec->textWidth - width) / 2;
    // A spread as wide as the text area or wider starts at its left edge, where centring would
    // give a negative offset.
    if (width >= rec->textWidth) x0 = rec->textRect.left;
    int pageWidth = int(float(width) * 8.5f / 18.0f);
    int y = rec->textRect.top + rec->previewPageHeight / 2 + (rec->textHeight - rec->previewPageHeight) / 2;
    // Both ends are drawn in by a pixel, and the count below by another, so the page edges do not
    // fall into the gap.
    int gapLeft = x0 + pageWidth + 1, gapRight = x0 + pageWidth + int(inchPx) - 1;
    EXPECT_EQ(image.countNot(WHITE, gapLeft + 1, y - 2, gapRight - 1, y + 2), 0) << "the gap is white";
    EXPECT_NE(image.at(x0 + pageWidth - 1, y), WHITE) << "the first page's right edge";
    EXPECT_NE(image.at(x0 + pageWidth + int(inchPx), y), WHITE) << "the second page's left edge";
    SaveOnFailure("preview_two_pages", image);
    VyrPrintPreviewMode(window, 0);
}

TEST_F(PreviewIsolated, PageKeysMoveThroughThePagesAndStopAtTheEnds) {
    Make(400, 300);
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) {
        if (i) lines.push_back("\x0c");
        lines.push_back("Page " + std::to_string(i) + "|");
    }
    SetLines(lines);
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    Repaint();
    ASSERT_EQ(rec->pageCount, 3);
    EXPECT_EQ(rec->curPage, 0);
    // The current page goes 0, 0, 1, 2, 2, 1 through these calls: a step past either end leaves it
    // where it is.
    PreviewScrollUp(rec, 1);
    EXPECT_EQ(rec->curPage, 0) << "page up on the first page does nothing";
    EXPECT_EQ(rec->winOrgY, 0);
    PreviewScrollDown(rec, 1);
    EXPECT_EQ(rec->curPage, 1);
    // Moving by a page also takes the current line to the first line of that page.
    EXPECT_EQ(rec->curLine, rec->pageTable[1].firstLine);
    PreviewScrollDown(rec, 1);
    PreviewScrollDown(rec, 1);
    EXPECT_EQ(rec->curPage, 2) << "page down on the last page does nothing";
    PreviewScrollUp(rec, 1);
    EXPECT_EQ(rec->curPage, 1);
    VyrPrintPreviewMode(window, 0);
}

TEST_F(PreviewIsolated, ZoomedPreviewScrollsAcrossAndStopsAtTheEdges) {
    Make(300, 240);
    SetParagraphs(Paragraphs(2));
    // At zoom 100 the page is 8.5 inches at screen resolution, 816 pixels at 96 an inch, far wider
    // than this window, so there is something to scroll.
    ASSERT_EQ(VyrSetPreview(window, 1, 100, 0), 1);
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    Repaint();
    EXPECT_EQ(rec->previewPageWidth, int(float(rec->resX) * 8.5f));
    EXPECT_EQ(rec->winOrgX, 0);
    PreviewScrollLeft(rec, 0);
    EXPECT_EQ(rec->winOrgX, 0) << "nothing left of the page";
    // winOrgX counts in printer units, so the page width is taken in those units too.
    int total = int(float(rec->printerResX) * 8.5f);
    int steps = 0;
    int previous = -1;
    // Scrolls until a step changes nothing. Starting previous at -1 lets the first round run with
    // the origin at 0, and the limit of 100 keeps a scroll that does not settle from hanging the
    // test.
    while (rec->winOrgX != previous && steps < 100) {
        previous = rec->winOrgX;
        PreviewScrollRight(rec, 1);
        ++steps;
    }
    // Converts the window's width to printer units. If both resolutions were 96 and the text area
    // 280 pixels wide, the furthest origin would be 816 - 280 = 536.
    int window_width = MulDiv(rec->textWidth, total, rec->previewPageWidth);
    EXPECT_NEAR(rec->winOrgX, total - window_width, 1) << "the right edge at the window's";
    EXPECT_GT(steps, 2);
    PreviewScrollLeft(rec, 1);
    EXPECT_LT(rec->winOrgX, total - window_width);
    Image image = Screen();
    EXPECT_GT(image.countNot(WHITE, rec->textRect.left, rec->textRect.top, rec->textRect.right, rec->textRect.bottom), 0);
    VyrPrintPreviewMode(window, 0);
    EXPECT_EQ(rec->winOrgX, 0) << "the view's own offsets come back";
}

TEST_F(PreviewIsolated, TheBarTakesTheTopStripAndGoesWithThePreview) {
    Make(500, 300);
    SetParagraphs(Paragraphs(2));
    // Taken before the preview starts, because the bar pushes the text area down.
    int top = rec->textRect.top;
    ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
    ASSERT_NE(rec->hPreviewBar, nullptr);
    EXPECT_EQ(GetParent(rec->hPreviewBar), window);
    EXPECT_GT(rec->toolBarHeight, 0);
    EXPECT_EQ(rec->textRect.top, top + rec->toolBarHeight);
    EXPECT_EQ(rec->showHorzScrollBar, 1) << "the preview always has its horizontal bar";
    // The handle is kept aside because the record's own copy is cleared on leaving, and the test
    // must still ask whether that window is gone.
    HWND bar = rec->hPreviewBar;
    ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
    EXPECT_EQ(rec->hPreviewBar, nullptr);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(rec->toolBarHeight, 0);
    EXPECT_EQ(rec->showHorzScrollBar, 0);
}

TEST_F(PreviewIsolated, ThePageFieldNamesTheShownPages) {
    Make(500, 300);
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        if (i) lines.push_back("\x0c");
        lines.push_back("Page " + std::to_string(i) + "|");
    }
    SetLines(lines);
    ASSERT_EQ(VyrSetPreview(window, 2, 0, 1), 1);
    ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
    ASSERT_NE(rec->hPreviewBar, nullptr);
    // Where the bar has no page field, the test adds one under the same id; for a child window the
    // menu argument carries the id.
    if (!GetDlgItem(rec->hPreviewBar, PREVIEW_PAGE_FIELD))
        CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 60, 12, rec->hPreviewBar, HMENU(PREVIEW_PAGE_FIELD), nullptr, nullptr);
    auto field = [&] {
        char text[32] = {};
        GetDlgItemTextA(rec->hPreviewBar, PREVIEW_PAGE_FIELD, text, sizeof text);
        return std::string(text);
    };
    Repaint();
    ASSERT_EQ(rec->pageCount, 4);
    EXPECT_EQ(field(), "Pg: 1/2");
    // With two pages a view, the third page is shown together with the fourth, while the fourth
    // has no page after it and is named alone. The table index is zero-based, the text counts from
    // 1.
    struct Case {
        int line;
        const char* text;
    } cases[] = {{rec->pageTable[2].firstLine, "Pg: 3/4"}, {rec->pageTable[3].firstLine, "Pg: 4"}};
    for (const Case& c : cases) {
        // Just the current line is moved; painting works out the shown pages from it and writes
        // the field.
        rec->curLine = c.line;
        ASSERT_EQ(PaintPreview(rec), 1);
        EXPECT_EQ(field(), c.text);
    }
    // With a single page a view, the second page has the field to itself although two more follow.
    VyrSetPreview(window, 1, 0, 1);
    rec->curLine = rec->pageTable[1].firstLine;
    PaintPreview(rec);
    EXPECT_EQ(field(), "Pg: 2") << "one page shown";
    VyrPrintPreviewMode(window, 1);
}

// The bar's zoom edit keeps its own procedure under the subclass, however the
// preview ends: messages reach the edit, and the control closes.
TEST_F(PreviewIsolated, TheZoomEditWorksAndTheControlClosesWithTheBar) {
    // The first case removes the bar by the command; the others reach the closing of the control
    // with the bar still to be cleaned up, by CloseVyr or by a plain DestroyWindow.
    struct Case {
        const char* name;
        int end;  // 0 the preview's command, 1 EndPreview alone, 2 not ended
        bool closeByDestroy;
    } cases[] = {{"left by the command", 0, false},
                 {"ended under the bar", 1, false},
                 {"closed in the preview", 2, false},
                 {"destroyed in the preview", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, since each round ends with its window destroyed.
        Make(500, 300);
        SetParagraphs(Paragraphs(2));
        ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
        HWND bar = rec->hPreviewBar;
        ASSERT_NE(bar, nullptr);
        HWND edit = GetComboEdit(bar, PREVIEW_ZOOM_COMBO);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), ZoomSubclass);
        // If the stored procedure were the subclass itself, a message passed on to it would come
        // straight back and recurse without end.
        EXPECT_NE(rec->zoomComboProc, ZoomSubclass) << "the subclass is not its own predecessor";
        EXPECT_NE(rec->zoomComboProc, nullptr);
        // Setting and reading the text are messages too, so the round trip shows that they get
        // through the subclass to the edit.
        SetWindowTextA(edit, "75%");
        char text[16] = {};
        GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(text, "75%");
        if (c.end == 0) {
            ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
            EXPECT_EQ(rec->toolBarProc, nullptr) << "no bar is up";
        }
        if (c.end == 1) EndPreview(rec);
        if (c.closeByDestroy) {
            EXPECT_TRUE(DestroyWindow(window));
        } else {
            EXPECT_EQ(CloseVyr(window, 1), 1);
        }
        EXPECT_FALSE(IsWindow(bar));
        EXPECT_FALSE(IsWindow(window));
        // The window is already gone, so the pointers are cleared to keep later code from using
        // it.
        window = nullptr;
        rec = nullptr;
    }
}

// The tool bar's combo boxes send Enter to the procedure of the bar that is up:
// the tool bar's own again once the preview's bar is gone.
TEST_F(PreviewIsolated, TheToolBarHasItsProcedureBackAfterThePreview) {
    Make(500, 300);
    SetParagraphs(Paragraphs(2));
    if (!rec->hToolBar) ASSERT_EQ(ToggleToolBar(rec), 1);
    ASSERT_NE(rec->hToolBar, nullptr);
    // Remembered before the preview puts its own procedure in this place, so the last check can
    // tell whether the same one came back.
    const DLGPROC own = rec->toolBarProc;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
    EXPECT_EQ(rec->toolBarProc, PrintPreviewProc);
    ASSERT_EQ(VyrPrintPreviewMode(window, 1), 1);
    EXPECT_EQ(rec->toolBarProc, own);
    EXPECT_TRUE(IsWindowVisible(rec->hToolBar));
}

// Entering and leaving the preview again and again keeps no memory block.
TEST_F(PreviewIsolated, ThePreviewKeepsNoBlocks) {
    Make(400, 300);
    SetParagraphs(Paragraphs(3));
    // One round before counting lets blocks that are allocated once and then kept settle, so they
    // do not look like a leak.
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    AllocCounters before = LiveAllocations();
    // Five rounds make a block lost in each round show up as a difference of five.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
        Repaint();
        ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    }
    AllocCounters after = LiveAllocations();
    EXPECT_EQ(after.our, before.our);
    EXPECT_EQ(after.s, before.s);
    EXPECT_EQ(after.mem, before.mem);
}

TEST_F(PreviewIsolated, SettersClampAndReportChanges) {
    Make();
    // Pages are held to 1 to 2 and zoom to 0 to 200: 3 pages become 2, -5 becomes 0 and 250
    // becomes 200. A value out of range is adjusted and the call still returns 1.
    struct Case {
        int pages, zoom, wantPages, wantZoom;
    } cases[] = {{0, -5, 1, 0}, {3, 250, 2, 200}, {2, 75, 2, 75}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VyrSetPreview(window, c.pages, c.zoom, 0), 1);
        EXPECT_EQ(rec->previewPages, c.wantPages);
        EXPECT_EQ(rec->previewZoom, c.wantZoom);
        EXPECT_EQ(rec->previewShowBar, 0);
    }
    EXPECT_EQ(VyrSetPrintPreview(window, 1), 1);
    EXPECT_EQ(VyrSetPrintPreview(window, 1), 0) << "already kept";
    EXPECT_EQ(VyrSetPrintPreview(window, 0), 1);
    // The host is an ordinary window without an editor record, so the calls report 0.
    EXPECT_EQ(VyrSetPreview(host.window(), 1, 0, 1), 0);
    EXPECT_EQ(VyrSetPrintPreview(host.window(), 1), 0);
    EXPECT_EQ(VyrPrintPreviewMode(host.window(), 0), 0);
    const int presets[] = {0, 200, 150, 100, 75, 50, 25, 10};
    for (int i = 0; i < PREVIEW_ZOOM_PRESET_COUNT; ++i) EXPECT_EQ(gPreviewZoomPresets[i], presets[i]);
}

// A page rendered into a host's DIB section: the whole page onto the rectangle.
TEST_F(PreviewIsolated, PageRenderedIntoADibSection) {
    Make();
    SetParagraphs(Paragraphs(4));
    const int w = 425, h = 550;  // 50 pixels an inch
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, in the order in which Image is
    // filled.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, dib);
    // Whitens the bitmap, prints one page onto all of it and returns a copy of the pixels. At 32
    // bits a row has no padding, so w * h values are the whole image.
    auto render = [&](int page) {
        PatBlt(dc, 0, 0, w, h, WHITENESS);
        RECT r = {0, 0, w, h};
        EXPECT_EQ(VyrPrintPreview(window, dc, &r, page, 1), 1);
        // GDI may batch its drawing; it has to be flushed before the program reads the bits
        // directly.
        GdiFlush();
        Image image;
        image.width = w;
        image.height = h;
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        image.pixels.assign(p, p + size_t(w) * h);
        // The top byte is no part of the colour and GDI may leave it at differing values, so it is
        // masked off before comparing with WHITE.
        for (uint32_t& px : image.pixels) px &= 0xFFFFFF;
        return image;
    };
    Image page0 = render(0);
    EXPECT_GT(page0.countNot(WHITE, 50, 50, w - 50, h - 50), 0) << "text inside the margins";
    // The one-inch margin is 50 pixels here; checking 48 leaves two for rounding and the edges of
    // the glyphs.
    EXPECT_EQ(page0.countNot(WHITE, 0, 0, w, 48), 0) << "the top margin";
    EXPECT_EQ(page0.countNot(WHITE, 0, 0, 48, h), 0) << "the left margin";
    EXPECT_EQ(rec->printPreview, 0) << "a preview that is not kept ends with the call";
    EXPECT_EQ(rec->printView, 0);
    SaveOnFailure("preview_dib", page0);
    // The call still returns 1 for a page number past the end, as render expects, and the bitmap
    // stays white.
    Image beyond = render(7);
    EXPECT_EQ(beyond.countNot(WHITE, 0, 0, w, h), 0) << "a page beyond the table draws nothing";
    EXPECT_EQ(VyrPrintPreview(window, dc, nullptr, 0, 1), 0) << "mapping onto no rectangle";
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

// A kept preview stays prepared between calls; dropping it ends it.
TEST_F(PreviewIsolated, KeptPreviewBetweenCalls) {
    Make();
    SetParagraphs(Paragraphs(2));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 260);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT r = {0, 0, 200, 260};
    ASSERT_EQ(VyrSetPrintPreview(window, 1), 1);
    EXPECT_EQ(VyrPrintPreview(window, dc, &r, 0, 1), 1);
    EXPECT_EQ(rec->printPreview, 1) << "prepared and kept";
    // The kept preview holds on to the caller's DC, so it has to be dropped before that DC is
    // deleted below.
    EXPECT_EQ(rec->outputDC, dc);
    EXPECT_EQ(VyrPrintPreview(window, dc, &r, 0, 1), 1);
    EXPECT_EQ(rec->printPreview, 1);
    EXPECT_EQ(VyrSetPrintPreview(window, 0), 1);
    EXPECT_EQ(rec->printPreview, 0);
    EXPECT_EQ(rec->printView, 0);
    EXPECT_EQ(rec->outputDC, nullptr);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

// Header and footer text that the preview showed goes back to hidden, also
// when print view was on without page mode.
TEST_F(PreviewIsolated, HeaderTextShownForThePreviewIsHiddenAgain) {
    Make();
    SetParagraphs(Paragraphs(2));
    // Print view on and page mode off, a mix that differs from all flags off: EndPreview has to
    // restore the earlier values, not simply clear them.
    rec->printView = 1;
    rec->showHdrFtr = 0;
    ASSERT_EQ(BeginPreview(rec, rec->hdcWindow), 1);
    rec->showHdrFtr = 1;  // as when the document has a header
    EXPECT_EQ(EndPreview(rec), 1);
    EXPECT_EQ(rec->showHdrFtr, 0);
    EXPECT_EQ(rec->pageMode, 0);
    EXPECT_EQ(rec->printView, 1);
    rec->printView = 0;
}

TEST_F(PreviewIsolated, LineModePreviewCountsItsPages) {
    CreateParams p = ChildParams(0);
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    window = Create(p);
    ASSERT_NE(window, nullptr);
    rec = Record(window);
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) lines.push_back("Plain line " + std::to_string(i));
    ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
    for (int i = 0; i < int(lines.size()); ++i) {
        // Resizes the line from its present length before the copy; the text is stored by length,
        // without a closing zero.
        ASSERT_EQ(LineAlloc(rec, i, LineAt(rec, i)->len, int(lines[i].size())), 1);
        memcpy(LineAt(rec, i)->text, lines[i].data(), lines[i].size());
    }
    ASSERT_EQ(VyrPrintPreviewMode(window, 0), 1);
    EXPECT_EQ(rec->pageCount, 0) << "paginated as it is drawn";
    ASSERT_EQ(VyrRepaint(window, 0), 1);
    // The bounds are wide because the number of lines on a page depends on the font's height.
    EXPECT_GE(rec->pageCount, 2);
    EXPECT_LE(rec->pageCount, 10);
    int pages = rec->pageCount;
    PreviewScrollDown(rec, 1);
    PreviewScrollDown(rec, 1);
    // Pages count from 0, so pages - 1 is the last one, and two steps down must not pass it even
    // if there are just two pages.
    EXPECT_LE(rec->curPage, pages - 1);
    VyrPrintPreviewMode(window, 0);
    EXPECT_EQ(rec->printPreview, 0);
}

}  // namespace
