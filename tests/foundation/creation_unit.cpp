/*
 * Tests creation from inside, with the core linked into the program, so that instance records,
 * tables and process globals can be read directly. Some cases run one step alone on a zeroed
 * record or a creation structure; the others create a whole control and look it up with Record().
 * Controls share the font cache, memory DC, pens, bitmaps and cursors, which live from the first
 * creation to the last close, so a case must close its controls or it disturbs the counts seen by
 * the next. Flags are restored by the fixture, while cases that change other globals, or run
 * without the fixture, restore them themselves.
 */
#include <cstring>
#include <memory>
#include <string>

#include "tests/foundation/control_unit.h"
#include "layout/layout.h"
#include "foundation/vyr.h"

namespace {

// A field and its expected value, both widened to 64 bits so that ints, colours and flag words fit
// one table. The name goes into the failure message, since the comparison itself cannot tell which
// field it read.
struct Value {
    const char* name;
    long long actual;
    long long expected;
};

// Uses EXPECT, so one run reports each wrong field instead of stopping at the first.
void ExpectValues(const std::initializer_list<Value>& values) {
    for (const auto& v : values) EXPECT_EQ(v.actual, v.expected) << v.name;
}

// Gives a record without a window, for functions that work on the fields alone. Zeroing makes a
// field that the tested function leaves alone read as 0, which the last rows of the defaults table
// rely on.
std::unique_ptr<InstanceRecord> ZeroRecord() {
    auto rec = std::make_unique<InstanceRecord>();
    memset(static_cast<void*>(rec.get()), 0, sizeof(InstanceRecord));
    return rec;
}

TEST(InitDefaults, StartingValuesOfEveryBlock) {
    uint32_t savedFlags = gDefaultFlags, savedFlags2 = gDefaultFlags2;
    // Two unlikely values, so that finding them in the record proves the flag words were copied
    // from the process defaults.
    gDefaultFlags = 0x12345678;
    gDefaultFlags2 = 0x9;
    auto rec = ZeroRecord();
    rec->windowStyle = WS_CHILD | VYR_INVISIBLE;
    // On a zeroed record a reset to 0 could not be seen; starting from 0xFF proves that
    // InitDefaults writes this field.
    rec->paintState = 0xFF;
    EXPECT_EQ(InitDefaults(rec.get()), 1);
    // The globals go back before any check that could leave the function, such as the ASSERT in
    // the speed key loop.
    gDefaultFlags = savedFlags;
    gDefaultFlags2 = savedFlags2;
    InstanceRecord& r = *rec;
    ExpectValues({
        {"totalLines", r.totalLines, 1},          {"lineCapacity", r.lineCapacity, 200},
        {"partialScrollLine", r.partialScrollLine, -1},
        {"maxLineLen", r.maxLineLen, 298},        {"paintFlag", r.paintFlag, 4},
        {"wantedX", r.wantedX, -1},
        {"refreshEnabled", r.refreshEnabled, 1},  {"syncPagesEnabled", r.syncPagesEnabled, 1},
        {"forceRulerUpdate", r.forceRulerUpdate, 1}, {"pageOverlapLines", r.pageOverlapLines, 1},
        {"crSplitsAtEnd", r.crSplitsAtEnd, 1},    {"crSplitsLine", r.crSplitsLine, 1},
        {"autoIndent", r.autoIndent, 1},          {"joinOnDelete", r.joinOnDelete, 1},
        {"fontCompaction", r.fontCompaction, 1},  {"printerDcOwned", r.printerDcOwned, 1},
        {"paletteResetPending", r.paletteResetPending, 1},
        {"flags", r.flags, 0x12345678},           {"flags2", r.flags2, 0x9},
        {"paintState", r.paintState, 0},
        {"bkColor", r.bkColor, 0xFFFFFF},         {"pageBkColor", r.pageBkColor, 0xFFFFFF},
        {"defTextColor", r.defTextColor, 0},      {"ribbonTextColor", r.ribbonTextColor, 0x080808},
        {"ribbonBkColor", r.ribbonBkColor, 0xAFAFAF}, {"frameShadeColor", r.frameShadeColor, 0x8F8F8F},
        {"curTextColor", r.curTextColor, 0x10000000}, {"curBkColor", r.curBkColor, 0x10000000},
        {"colorCapacity", r.colorCapacity, 200},
        {"segmentCapacity", r.segmentCapacity, 50}, {"backgroundPictureInUse", r.backgroundPictureInUse, 1},
        {"frameBkColor", r.frameBkColor, 0xFFFFFF}, {"paraBkColor", r.paraBkColor, 0xFFFFFF},
        {"paperSize", r.paperSize, 1},            {"orientation", r.orientation, 1},
        {"previewPages", r.previewPages, 1},      {"previewShowBar", r.previewShowBar, 1},
        {"printBkColor1", r.printBkColor1, 0xFFFFFF}, {"printBkColor2", r.printBkColor2, 0xFFFFFF},
        {"printBkColor3", r.printBkColor3, 0xFFFFFF},
        {"sectionCapacity", r.sectionCapacity, 100}, {"pageCount", r.pageCount, 1},
        {"repageModifyCount", r.repageModifyCount, -1},
        {"newFrameX", r.newFrameX, -1},           {"newFrameY", r.newFrameY, -1},
        {"newFrameWidth", r.newFrameWidth, 2160}, {"newFrameHeight", r.newFrameHeight, 1440},
        {"maxParaFrames", r.maxParaFrames, 50},
        {"fontCapacity", r.fontCapacity, 25},     {"forcedFontId", r.forcedFontId, -1},
        {"defaultTabWidth", r.defaultTabWidth, 720},
        {"paraCapacity", r.paraCapacity, 200},    {"inputFontId", r.inputFontId, -1},
        {"nativeMarker", r.nativeMarker, 191},    {"legacyFontMarker", r.legacyFontMarker, 190},
        {"styleCapacity", r.styleCapacity, 5},    {"editStyle", r.editStyle, -1},
        {"paraChar", r.paraChar, 21},             {"paraMarkGlyph", r.paraMarkGlyph, 182},
        {"rewrapScope", r.rewrapScope, 3},        {"tagCapacity", r.tagCapacity, 5},
        {"trackMouseCursor", r.trackMouseCursor, 1}, {"wrapLineStep", r.wrapLineStep, 1},
        {"cursorLive", r.cursorLive, 1},          {"caretDestroyed", r.caretDestroyed, 1},
        {"caretOnProtected", r.caretOnProtected, 1},
        {"imeEnabled", r.imeEnabled, 1},
        {"toolBarLastFont", r.toolBarLastFont, -1}, {"toolBarLastPara", r.toolBarLastPara, -1},
        {"searchFlags", r.searchFlags, 0x10},
        {"maxDragObjects", r.maxDragObjects, 50}, {"curDragObject", r.curDragObject, -1},
        {"rowCapacity", r.rowCapacity, 100},      {"cellCapacity", r.cellCapacity, 200},
        {"cellChar", r.cellChar, 19},             {"cellMarkGlyph", r.cellMarkGlyph, 164},
        {"showTableGrid", r.showTableGrid, 1},
        {"insertMode", r.insertMode, 1},          {"crLfPairs", r.crLfPairs, 1},
        {"protectionLock", r.protectionLock, 1},  {"dimProtectedText", r.dimProtectedText, 1},
        {"linkStyleMask", r.linkStyleMask, 0x100}, {"hyperlinkDblClick", r.hyperlinkDblClick, 1},
        {"invisibleMode", r.invisibleMode, 1},    {"zoomPercent", r.zoomPercent, 100},
        {"searchExistingFonts", r.searchExistingFonts, 1}, {"snapToGrid", r.snapToGrid, 1},
        {"charSetOverride", r.charSetOverride, 1}, {"lastControlCommand", r.lastControlCommand, -1},
        // Left at zero by the defaults.
        {"curLine", r.curLine, 0},                {"curCol", r.curCol, 0},
        {"modifyCount", r.modifyCount, 0},        {"hilightType", r.hilightType, 0},
        {"totalFonts", r.totalFonts, 0},          {"showParaMarks", r.showParaMarks, 0},
        {"undoGroupId", r.undoGroupId, 0},        {"readFormat", r.readFormat, 0},
    });
    EXPECT_FLOAT_EQ(r.pageWidth, 8.5f);
    EXPECT_FLOAT_EQ(r.pageHeight, 11.0f);
    EXPECT_STREQ(r.defaultExtension, ".DOC");
    EXPECT_STREQ(r.formatSignature, "~`!@#$%^&*()-+|=-VyCfMt");
    EXPECT_STREQ(r.helpFile, "vyr_hlp.hlp");
    // The list contains a zero byte, so both sides are built with an explicit length of 9; a plain
    // string comparison would stop before it.
    EXPECT_EQ(std::string(r.breakChars, 9), std::string("\x0c\x14\x16\x12\x11\x10\x19\x1a\0", 9));
    for (int i = 0; i < 200; ++i) ASSERT_EQ(r.speedKeyEnabled[i], 1) << "speed key " << i;
    EXPECT_STREQ(r.searchString, "");
    // Keys and values are parallel arrays: a new document has all ten names, but no text for any
    // of them.
    const char* keys[] = {"title", "subject", "author", "manager", "company", "operator", "category", "keywords", "comment", "doccomm"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(r.docInfoKeys[i], keys[i]);
        EXPECT_EQ(r.docInfoValues[i], nullptr);
    }

    // The counterpart to the first record: without VYR_INVISIBLE the same function must leave
    // invisibleMode at 0.
    auto visible = ZeroRecord();
    visible->windowStyle = WS_CHILD;
    InitDefaults(visible.get());
    EXPECT_EQ(visible->invisibleMode, 0);
}

using AllocArrayMemTest = UnitControlTest;

// Every table with its room and entry 0 as a new document has them.
TEST_F(AllocArrayMemTest, TablesAndTheirDefaultEntries) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    // Counts include the default entry, so an otherwise empty table has count 1. Styles have 2,
    // because both the paragraph style and the character style checked below exist from the start.
    ExpectValues({
        {"maxPages", r.maxPages, 5},              {"maxTextFrames", r.maxTextFrames, 1},
        {"totalLines", r.totalLines, 1},          {"pageCount", r.pageCount, 1},
        {"sectionCount", r.sectionCount, 1},      {"tabCount", r.tabCount, 1},
        {"paraCount", r.paraCount, 1},            {"bulletCount", r.bulletCount, 1},
        {"totalTextFrames", r.totalTextFrames, 1}, {"rowCount", r.rowCount, 1},
        {"cellCount", r.cellCount, 1},            {"paraFrameCount", r.paraFrameCount, 1},
        {"styleCount", r.styleCount, 2},          {"tagCount", r.tagCount, 1},
        {"totalFonts", r.totalFonts, 1},          {"modifyCount", r.modifyCount, 0},
        {"gFontCacheCount > 0", gFontCacheCount > 0, 1},
    });
    // The locked tables keep the handle of their block beside the pointer.
    struct Locked {
        const char* name;
        void* table;
        HGLOBAL handle;
    } locked[] = {
        {"tab", r.tabTable, r.tabTableHandle},           {"para", r.paraTable, r.paraTableHandle},
        {"style", r.styleTable, r.styleTableHandle},     {"text frame", r.textFrameTable, r.textFrameTableHandle},
        {"para frame", r.paraFrameTable, r.paraFrameTableHandle},
        {"drag", r.dragObjectTable, r.dragObjectTableHandle}, {"row", r.rowTable, r.rowTableMem},
        {"cell", r.cellTable, r.cellTableMem},           {"wrap", r.wrapBuf, r.wrapBufHandle},
        {"wrap fonts", r.wrapFonts, r.wrapFontsHandle},  {"font cache", gFontCache, gFontCacheHandle},
    };
    for (const auto& t : locked) {
        ASSERT_NE(t.table, nullptr) << t.name;
        // GlobalHandle finds the block from its locked address. A table that was moved without its
        // handle being updated, or the reverse, would show up here.
        EXPECT_EQ(GlobalHandle(t.table), t.handle) << t.name;
    }
    // For these tables only their existence is checked; the casts bring the different pointer
    // types into one list.
    for (void* table : {(void*)r.lineTable, (void*)r.fontTable, (void*)r.fontDevTable, (void*)r.segmentCache,
                        (void*)r.pageTable, (void*)r.bulletTable, (void*)r.sectionTable, (void*)r.sectionLinksTable,
                        (void*)r.cellNeighbours, (void*)r.tagTable, (void*)gPrinterDcCache, (void*)r.wrapTags,
                        (void*)r.wrapLead})
        EXPECT_NE(table, nullptr);
    // The size is compared exactly: room for 300 sets and one byte more, whatever the current tab
    // count of 1.
    EXPECT_EQ(GlobalSize(r.tabTableHandle), 300 * sizeof(TabSet) + 1) << "300 fixed tab sets";
    // Capacity 200 means that index 200 is valid too, hence 201 pointers. The handle is obtained
    // from the address here.
    EXPECT_GE(GlobalSize(GlobalHandle(r.lineTable)), 201 * sizeof(LineRecord*));
    for (int i = 1; i <= 200; ++i) ASSERT_EQ(r.lineTable[i], nullptr) << i;
    EXPECT_EQ(r.dbcsWidthFont, nullptr) << "single-byte code page";

    ASSERT_NE(r.lineTable[0], nullptr);
    EXPECT_EQ(r.lineTable[0]->len, 0);
    EXPECT_EQ(r.lineTable[0]->para, 0);
    const PageInfo& page = r.pageTable[0];
    ExpectValues({{"page.firstLine", page.firstLine, 0}, {"page.pageNo", page.pageNo, 1},
                  {"page.screenHeight", page.screenHeight, 100}, {"page.flags", page.flags, 2}});
    const BulletEntry& bullet = r.bulletTable[0];
    ExpectValues({{"isBullet", bullet.isBullet, 1}, {"bulletFont", bullet.bulletFont, 1},
                  {"bulletChar", bullet.bulletChar, 183}});
    const SectionRecord& s = r.sectionTable[0];
    ExpectValues({{"sect.inUse", s.inUse, 1}, {"sect.columns", s.columns, 1}, {"sect.firstLine", s.firstLine, 0},
                  {"sect.lastLine", s.lastLine, 0}, {"sect.orient", s.orient, 1},
                  {"sect.flags", s.flags, SECT_NEW_PAGE}, {"sect.firstPageNo", s.firstPageNo, 1}});
    EXPECT_FLOAT_EQ(s.leftMargin, 1.25f);
    EXPECT_FLOAT_EQ(s.topMargin, 1.0f);
    EXPECT_FLOAT_EQ(s.columnSpace, 0.5f);
    // Line numbers start at 0, so 0 could be taken for a real header line; -1 marks that there is
    // none.
    EXPECT_EQ(r.sectionLinksTable[0].hdrFirstLine, -1);
    EXPECT_EQ(r.tabTable[0].count, 0);
    const ParaFormat& para = r.paraTable[0];
    ExpectValues({{"para.flags", para.flags, PFLAG_LEFT}, {"para.bkColor", para.bkColor, 0xFFFFFF},
                  {"para.leftIndent", para.leftIndent, 0}, {"para.tabId", para.tabId, 0}});
    EXPECT_EQ(r.rowTable[0].inUse, 1);
    EXPECT_EQ(r.cellTable[0].inUse, 1);
    EXPECT_EQ(r.cellNeighbours[0].cellAbove, 0);
    EXPECT_EQ(r.paraFrameTable[0].inUse, 1);
    EXPECT_EQ(r.tagTable[0].inUse, 1);
    const StyleEntry& normal = r.styleTable[0];
    EXPECT_STREQ(normal.name, "Normal");
    EXPECT_EQ(normal.inUse, 1);
    EXPECT_EQ(normal.type, 2);
    EXPECT_STREQ(normal.typeface, "Arial");
    EXPECT_EQ(normal.pointSize, 12);
    EXPECT_EQ(normal.bkColor, 0xFFFFFFu);
    EXPECT_EQ(normal.paraBkColor, 0xFFFFFFu);
    // Entry 1 has type 1 where entry 0 has type 2: the default for characters beside the default
    // for paragraphs.
    const StyleEntry& charDefault = r.styleTable[1];
    EXPECT_STREQ(charDefault.name, "Default Paragraph Font");
    EXPECT_EQ(charDefault.type, 1);
    EXPECT_EQ(charDefault.bkColor, 0xFFFFFFu);
    // The trailer before any read: the signature, version 0, zeros.
    EXPECT_EQ(r.fileInfo.bytes[0], 0xBA);
    EXPECT_EQ(r.fileInfo.bytes[1], 0x28);
    // The signature takes the first two bytes, so the loop starts at 2 and covers the rest of the
    // block.
    for (int i = 2; i < FILE_INFO_SIZE; ++i) ASSERT_EQ(r.fileInfo.bytes[i], 0) << i;
    CloseVyr(window, 0);
}

// Global memory comes back with whatever it held before: the drag-object
// slots past the count are unwritten, and a new control still takes slot 0.
TEST_F(AllocArrayMemTest, FirstDragObjectInReusedMemory) {
    // The size has room for one slot more than the maximum and one byte, so the freed blocks are
    // of the kind the heap may hand out again for the new control's table.
    const SIZE_T bytes = sizeof(struct DragObject) * (MAX_DRAG_OBJECTS + 1) + 1;
    for (int round = 0; round < 4; ++round) {
        HGLOBAL used[16];
        for (HGLOBAL& h : used) {
            h = GlobalAlloc(GMEM_MOVEABLE, bytes);
            ASSERT_NE(h, nullptr);
            // With 0xFF in each byte, an inUse field read from reused memory would look taken, and
            // a search that trusted it would skip slot 0.
            memset(GlobalLock(h), 0xFF, bytes);
            GlobalUnlock(h);
        }
        // All blocks are freed before the control is created, which gives the heap up to sixteen
        // dirty blocks to reuse. As reuse is not certain, the case runs four rounds.
        for (HGLOBAL h : used) GlobalFree(h);
        HWND window = CreateChild();
        ASSERT_NE(window, nullptr);
        InstanceRecord* rec = Record(window);
        EXPECT_EQ(rec->dragObjectCount, 0);
        for (int expected = 0; expected < rec->maxDragObjects; ++expected) {
            // Slots must come in ascending order from 0 up to the last one, so the whole table is
            // usable and no leftover content hides a slot.
            ASSERT_EQ(AllocDragObject(rec), expected) << round;
            // The caller marks the slot as used; the next call then has to move on to the
            // following number.
            rec->dragObjectTable[expected].inUse = 1;
        }
        // The dirty blocks held 0xFF throughout, so a kind of 0 in the last slot comes from
        // clearing and not from chance.
        EXPECT_EQ(rec->dragObjectTable[rec->maxDragObjects - 1].kind, 0) << "a slot is zeroed when taken";
        CloseVyr(window, 0);
    }
}

TEST_F(AllocArrayMemTest, PagedViewsGetTheLargeFrameTable) {
    CreateParams p = ChildParams();
    // Page mode needs word wrap, which ChildParams() switches on by default. The frame table then
    // has a limit of 1500 where a plain control has 1, with one entry more allocated than the
    // limit.
    p.pageMode = 1;
    HWND window = Create(p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Record(window)->maxTextFrames, 1500);
    EXPECT_GE(GlobalSize(Record(window)->textFrameTableHandle), 1501 * sizeof(TextFrame));
    CloseVyr(window, 0);
}

TEST(ParamsFromCreateStruct, RecordFromTheCreationData) {
    // Much longer than the file name field, so an unbounded copy would run over the fields behind
    // it.
    std::string longName(400, 'n');
    CREATESTRUCTA cs = {};
    cs.x = 3;
    cs.y = 4;
    cs.cx = 50;
    cs.cy = 60;
    cs.style = WS_OVERLAPPED | VYR_WORD_WRAP | VYR_HSCROLL | VYR_OUTPUT_RTF | VYR_READ_ONLY | VYR_FITTED_VIEW;
    cs.lpszName = longName.c_str();
    cs.hMenu = HMENU(1);
    // Made-up handles: the function only has to carry them over into the record, so no real window
    // or module is needed.
    cs.hwndParent = HWND(0x55);
    cs.hInstance = HINSTANCE(0x66);
    CreateParams p;
    // The fill makes a forgotten field visible: a value expected to be 0, such as bufferLength or
    // ready, would otherwise pass by luck.
    memset(&p, 0xCC, sizeof p);
    ParamsFromCreateStruct(&p, &cs);
    ExpectValues({
        {"createX", p.createX, 3},       {"createY", p.createY, 4},       {"createWidth", p.createWidth, 50},
        {"createHeight", p.createHeight, 60}, {"maxLinesLimit", p.maxLinesLimit, 0},
        {"initialLine", p.initialLine, 1}, {"userCanClose", p.userCanClose, 1}, {"showMenu", p.showMenu, 1},
        {"wordWrap", p.wordWrap, 1},     {"showHorzScrollBar", p.showHorzScrollBar, 1},
        {"showVertScrollBar", p.showVertScrollBar, 0}, {"readOnly", p.readOnly, 1},
        {"fittedView", p.fittedView, 1}, {"printView", p.printView, 0}, {"outputFormat", p.outputFormat, 3},
        {"inputType", p.inputType, 'B'}, {"bufferLength", p.bufferLength, 0},
        {"lineDelimiter", p.lineDelimiter, '\r'}, {"defaultPointSize", p.defaultPointSize, 12},
        {"ready", p.ready, 0},          {"windowStyle", p.windowStyle, (long long)cs.style},
    });
    EXPECT_EQ(p.bufferHandle, nullptr);
    EXPECT_EQ(p.hwndParent, HWND(0x55));
    EXPECT_EQ(p.hInstance, HINSTANCE(0x66));
    EXPECT_EQ(std::string(p.fileName), std::string(130, 'n')) << "the window text is cut to the field";
    EXPECT_STREQ(p.defaultTypeface, "");

    // The same record is used again on purpose. Values from the first call, such as outputFormat 3
    // and the long file name, must be replaced and not survive.
    cs.style = WS_CHILD | VYR_VSCROLL;
    // An ordinal is a small number in place of a pointer. Reading it as a string would access
    // address 7, so it has to be recognised before the copy.
    cs.lpszName = MAKEINTRESOURCEA(7);
    ParamsFromCreateStruct(&p, &cs);
    ExpectValues({{"child userCanClose", p.userCanClose, 0}, {"child showMenu", p.showMenu, 0},
                  {"child outputFormat", p.outputFormat, 4}, {"child showVertScrollBar", p.showVertScrollBar, 1}});
    EXPECT_STREQ(p.fileName, "") << "a resource ordinal is no text";
}

TEST(ApplyDefaultStyle, OverrideSetsEveryModeField) {
    uint32_t saved = gOverrideStyles;
    auto rec = ZeroRecord();
    // Both fields start non-zero to show the two kinds of treatment: a mode whose bit is missing
    // is switched off, while the output format stays unless the override names one.
    rec->outputFormat = 1;
    rec->showRuler = 1;
    gOverrideStyles = VYR_WORD_WRAP | VYR_PAGE_MODE | VYR_SHOW_TOOLBAR | VYR_BORDER_MARGIN;
    ApplyDefaultStyle(rec.get());
    ExpectValues({{"wordWrap", rec->wordWrap, 1}, {"pageMode", rec->pageMode, 1}, {"showToolBar", rec->showToolBar, 1},
                  {"borderMargin", rec->borderMargin, 1}, {"showRuler", rec->showRuler, 0},
                  {"outputFormat kept", rec->outputFormat, 1}});
    // Now the word wrap set by the first call must go back to 0, and the named format replaces the
    // 1 by 3.
    gOverrideStyles = VYR_OUTPUT_RTF;
    ApplyDefaultStyle(rec.get());
    ExpectValues({{"wordWrap", rec->wordWrap, 0}, {"outputFormat", rec->outputFormat, 3}});
    // Restored by hand, since this case runs without the fixture and later controls would
    // otherwise take on the override.
    gOverrideStyles = saved;
}

using CreationUnitTest = UnitControlTest;

// The style bits are requests, and creation turns them into a consistent set. Without word wrap
// all three views are dropped; fitted view switches on page mode and print view; page mode
// switches on print view and the scroll tip; print view alone brings nothing else.
TEST_F(CreationUnitTest, ViewModesAreMadeConsistent) {
    struct Case {
        DWORD bits;
        int printView, pageMode, fittedView, scrollPageTip;
    } cases[] = {
        {VYR_FITTED_VIEW | VYR_PAGE_MODE | VYR_PRINT_VIEW, 0, 0, 0, 0},
        {VYR_WORD_WRAP | VYR_FITTED_VIEW, 1, 1, 1, 0},
        {VYR_WORD_WRAP | VYR_PAGE_MODE, 1, 1, 0, 1},
        {VYR_WORD_WRAP | VYR_PRINT_VIEW, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bits);
        HWND window = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | c.bits, 0, 0, 200, 100, host.window(), nullptr,
                                      gModuleInstance, nullptr);
        ASSERT_NE(window, nullptr);
        InstanceRecord* r = Record(window);
        ExpectValues({{"printView", r->printView, c.printView}, {"pageMode", r->pageMode, c.pageMode},
                      {"fittedView", r->fittedView, c.fittedView}, {"scrollPageTip", r->scrollPageTip, c.scrollPageTip}});
        // The fixture's flags forbid a printer lookup, so the print view measures against the
        // window's own DC. A control without print view has a null printer DC instead, as the next
        // case checks.
        if (c.printView) EXPECT_EQ(r->hdcPrinter, r->hdcWindow) << "without a printer the window DC is the reference";
        DestroyWindow(window);
    }
}

// The window DC, the fonts and the shared objects of the first control; a
// second control finds the shared ones.
TEST_F(CreationUnitTest, WindowResources) {
    CreateParams p = ChildParams();
    // A size other than the usual 12 separates what follows the default size, the text font, from
    // what does not, the ruler and ribbon fonts.
    p.defaultPointSize = 20;
    p.showStatus = 1;
    HWND first = Create(p);
    ASSERT_NE(first, nullptr);
    InstanceRecord& r = *Record(first);
    ASSERT_NE(r.hdcWindow, nullptr);
    EXPECT_EQ(r.resX, GetDeviceCaps(r.hdcWindow, LOGPIXELSX));
    EXPECT_EQ(r.printerResY, r.resY);
    // Converts 40 units of 1/1440 inch to pixels with rounding: at 96 dots per inch, 40 * 96 /
    // 1440 is 2.67, which gives 3.
    EXPECT_EQ(r.flagExtraWidth, MulDiv(40, r.resX, 1440));
    // At 96 dots per inch this is exactly 1. The lower bound matters below 48, where MulDiv would
    // round to 0 and the ribbon heights built from the unit would collapse.
    EXPECT_EQ(r.ribbonUnit, std::max(1, MulDiv(15, r.resY, 1440)));
    EXPECT_EQ(r.printerSelected, 0);
    EXPECT_EQ(r.hdcPrinter, nullptr);

    LOGFONTA lf = {};
    ASSERT_TRUE(GetObjectA(r.hRulerFont, sizeof lf, &lf));
    // A negative lfHeight asks for character height without the internal leading. At 96 dots per
    // inch, 8 points give 8 * 96 / 72 = 10.67, so -11; the 9-point ribbon font gives -12 and the
    // 20-point text font -27.
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, r.resY, 72)) << "the ruler font is 8 points whatever the default size";
    ASSERT_TRUE(GetObjectA(r.hRibbonFont, sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -MulDiv(9, r.resY, 72));
    ASSERT_TRUE(GetObjectA(r.hFontCurrent, sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -MulDiv(20, r.resY, 72));
    EXPECT_STREQ(lf.lfFaceName, "Arial");
    const FontEntry& entry = r.fontTable[0];
    EXPECT_EQ(entry.inUse, 1);
    // Font entry 0 and the current font share one handle, so replacing the font of the entry must
    // also replace hFontCurrent.
    EXPECT_EQ(entry.hFont, r.hFontCurrent);
    EXPECT_EQ(entry.pointSize, 20);
    EXPECT_STREQ(entry.typeFace, "Arial");
    EXPECT_GT(r.textMetrics.tmHeight, 0);
    EXPECT_EQ(r.hWaitCursor, LoadCursor(nullptr, IDC_WAIT));

    // Registering a name again returns the number it already has, so the test can ask for the same
    // names and compare. The enhanced metafile is a predefined format with a fixed number.
    EXPECT_EQ(r.cfRtf, RegisterClipboardFormatA("Rich Text Format"));
    EXPECT_EQ(r.cfNative, RegisterClipboardFormatA("Native"));
    EXPECT_EQ(r.cfOwnerLink, RegisterClipboardFormatA("OwnerLink"));
    EXPECT_EQ(r.cfObjectLink, RegisterClipboardFormatA("ObjectLink"));
    EXPECT_EQ(r.cfEnhMetafile, 14u);
    for (HBITMAP bitmap : gToolBarBitmaps) EXPECT_NE(bitmap, nullptr);
    for (HCURSOR cursor : gCursors) EXPECT_NE(cursor, nullptr);
    ASSERT_TRUE(gMemoryDC && gAccelTable && gDotPen && gXorPen);

    // The text area: the client rectangle less the status ribbon.
    RECT client;
    GetClientRect(first, &client);
    EXPECT_EQ(r.textWidth, client.right - client.left);
    // The status ribbon takes six ribbon units plus the height of its font. With a unit of 1 and a
    // font height of 15, for example, the text area is 21 pixels lower than the client area.
    EXPECT_EQ(r.textHeight, client.bottom - client.top - (6 * r.ribbonUnit + r.ribbonFontHeight));

    // The handles are noted before the second control exists; equal values afterwards show that it
    // took over the shared objects and did not create them again.
    HDC memory = gMemoryDC;
    HACCEL accel = gAccelTable;
    HBITMAP bold = gToolBarBitmaps[0];
    HCURSOR table = gCursors[0];
    HWND second = CreateChild();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(gMemoryDC, memory);
    EXPECT_EQ(gAccelTable, accel);
    EXPECT_EQ(gToolBarBitmaps[0], bold);
    EXPECT_EQ(gCursors[0], table);
    CloseVyr(second, 0);
    CloseVyr(first, 0);
}

// Made through entry 0, the ruler and ribbon fonts keep a cache reference of
// their own: making entry 0 again does not release them.
TEST_F(CreationUnitTest, RulerAndRibbonFontsHoldTheirOwnReference) {
    HWND keeper = CreateChild();  // keeps the cache alive
    HWND window = CreateChild();
    ASSERT_TRUE(keeper && window);
    InstanceRecord& r = *Record(window);
    ASSERT_GE(r.rulerFontCacheIndex, 0);
    ASSERT_GE(r.ribbonFontCacheIndex, 0);
    EXPECT_EQ(gFontCache[r.rulerFontCacheIndex].hFont, r.hRulerFont);
    // The counts are noted before the entry is remade, so the later checks measure changes and not
    // absolute values.
    int rulerRefs = gFontCache[r.rulerFontCacheIndex].refCount;
    int ribbonRefs = gFontCache[r.ribbonFontCacheIndex].refCount;
    // The keeper and the tested control use the same ruler font, so they share one cache entry
    // with one reference each.
    EXPECT_EQ(rulerRefs, 2) << "one per control";
    // Slots and font handle are copied out because the record is gone after CloseVyr, while the
    // cache lives on for the keeper.
    int rulerSlot = r.rulerFontCacheIndex, ribbonSlot = r.ribbonFontCacheIndex;
    HFONT ruler = r.hRulerFont;
    // Remaking entry 0 gives up the font it held and takes one again. If the ruler and ribbon
    // fonts relied on the reference of entry 0, their counts would drop here.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(CreateFontObject(&r, r.hdcWindow, 0, 1), 1);
    EXPECT_EQ(gFontCache[rulerSlot].refCount, rulerRefs);
    EXPECT_EQ(gFontCache[ribbonSlot].refCount, ribbonRefs);
    CloseVyr(window, 0);
    // Closing gives back one reference for each of the two fonts. The cache can still be read at
    // this point only because the keeper is open.
    EXPECT_EQ(gFontCache[rulerSlot].refCount, rulerRefs - 1);
    EXPECT_EQ(gFontCache[ribbonSlot].refCount, ribbonRefs - 1);
    EXPECT_EQ(GetObjectType(ruler), DWORD(OBJ_FONT)) << "a cached font is never deleted by its user";
    CloseVyr(keeper, 0);
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(ruler), 0u) << "the last close deletes the cached fonts";
}

TEST_F(CreationUnitTest, LastCloseFreesTheProcessObjects) {
    // The case needs to see the very first creation and the very last close, so a control left
    // open by an earlier case must stop it here.
    ASSERT_EQ(gInstanceCount, 0);
    HWND a = CreateChild();
    HWND b = CreateChild();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(gInstanceCount, 2);
    CloseVyr(a, 0);
    // One control is still open, so the shared objects must survive the first of the two closes.
    EXPECT_NE(gFontCache, nullptr);
    EXPECT_NE(gMemoryDC, nullptr);
    CloseVyr(b, 0);
    EXPECT_EQ(gInstanceCount, 0);
    // Pointers, handles and the count must all be cleared along with the objects, since the next
    // creation could otherwise take a stale value for a live object.
    EXPECT_EQ(gFontCache, nullptr);
    EXPECT_EQ(gFontCacheHandle, nullptr);
    EXPECT_EQ(gFontCacheCount, 0);
    EXPECT_EQ(gPrinterDcCache, nullptr);
    EXPECT_EQ(gMemoryDC, nullptr);
    EXPECT_EQ(gDotPen, nullptr);
    EXPECT_EQ(gXorPen, nullptr);
    for (HBITMAP bitmap : gToolBarBitmaps) EXPECT_EQ(bitmap, nullptr);
    for (HCURSOR cursor : gCursors) EXPECT_EQ(cursor, nullptr);
    HWND again = CreateChild();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(gFontCache, nullptr) << "the next control allocates a fresh cache";
    CloseVyr(again, 0);
}

TEST_F(CreationUnitTest, MdiAncestors) {
    HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
    // All zero: no window menu to list the children in, and child identifiers starting at 0.
    CLIENTCREATESTRUCT ccs = {};
    HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr,
                                  GetModuleHandleA(nullptr), &ccs);
    ASSERT_NE(client, nullptr);
    MDICREATESTRUCTA mcs = {};
    mcs.szClass = "STATIC";
    mcs.szTitle = "child";
    mcs.hOwner = GetModuleHandleA(nullptr);
    mcs.cx = mcs.cy = 200;
    HWND mdiChild = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ASSERT_NE(mdiChild, nullptr);
    // A plain window between the MDI child and the control, so the search has to climb several
    // parents: from inner to mdiChild to client.
    HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 100, 100, mdiChild, nullptr, nullptr, nullptr);
    CreateParams p = ChildParams();
    p.hwndParent = inner;
    HWND control = Create(p);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Record(control)->mdiClient, client);
    EXPECT_EQ(Record(control)->mdiChildFrame, mdiChild);
    // A control whose ancestors include no MDI client must end the same search with both fields
    // null.
    HWND outside = CreateChild();
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(Record(outside)->mdiClient, nullptr);
    EXPECT_EQ(Record(outside)->mdiChildFrame, nullptr);
    CloseVyr(outside, 0);
    // Destroying the frame takes down the whole chain of children, the control at its end
    // included. The count of 0 shows that the record was released without a call to CloseVyr.
    DestroyWindow(frame);
    EXPECT_EQ(gInstanceCount, 0);
}

TEST_F(CreationUnitTest, ForeignWindowSlot) {
    // Read before the attachment, because the count may already include slots that earlier cases
    // used and gave back.
    int countBefore = gForeignWindowCount;
    HWND carrier = CreateForeignHost(VbxProcessMessage, host.window(), WS_CHILD | VYR_WORD_WRAP);
    ASSERT_NE(carrier, nullptr);
    InstanceRecord* rec = Record(carrier);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->attachedWindow, 1);
    WindowSlot* slot = nullptr;
    // The slot is searched by window handle, since a freed slot may be taken again and its index
    // cannot be foretold.
    for (int i = 0; i < gForeignWindowCount; ++i)
        if (gForeignWindows[i].inUse && gForeignWindows[i].hWnd == carrier) slot = &gForeignWindows[i];
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->instance, rec);
    // A window of the control's own class keeps its record in its extra bytes. Those of a foreign
    // class belong to that class, which is why the table of slots is needed.
    EXPECT_EQ(GetWindowLongPtrA(carrier, 0), 0) << "a foreign window's own extra bytes are left alone";
    CloseVyr(carrier, 0);
    // The slot pointer stays valid after the close because slots are elements of a global array
    // that are only marked free.
    EXPECT_EQ(slot->inUse, 0);
    EXPECT_EQ(slot->hWnd, nullptr);
    EXPECT_EQ(slot->instance, nullptr);
    EXPECT_GE(gForeignWindowCount, countBefore) << "the count of used slots does not shrink";
}

// The slot limit is met before the control has a flag word of its own: the
// process default decides whether the report is a box.
TEST_F(CreationUnitTest, SlotLimitReportFollowsTheProcessDefault) {
    // The whole table is saved, as the case overwrites all of it and the fixture restores only the
    // flag words.
    WindowSlot saved[FOREIGN_WINDOW_SLOTS];
    memcpy(saved, gForeignWindows, sizeof saved);
    int savedCount = gForeignWindowCount;
    // Each slot is marked used with a handle that belongs to no window, so the creation finds
    // neither a free slot nor one of its own.
    for (auto& slot : gForeignWindows) slot = {1, HWND(1), nullptr};
    gForeignWindowCount = FOREIGN_WINDOW_SLOTS;
    for (bool silent : {true, false}) {
        // The flag is set or cleared in the process default, because the refusal comes before a
        // record exists that could hold its own copy.
        if (silent) gDefaultFlags |= FLAG_STORE_MESSAGES;
        else gDefaultFlags &= ~FLAG_STORE_MESSAGES;
        ResetLastMessage();
        BoxRecorder boxes;
        // In both rounds the creation fails and the instance count stays at 0; the flag changes
        // only how the failure is reported.
        EXPECT_EQ(CreateForeignHost(VbxProcessMessage, host.window(), WS_CHILD), nullptr);
        EXPECT_EQ(gInstanceCount, 0);
        if (silent) {
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(gLastMessageId, 117);
            EXPECT_STREQ(gLastMessageText, "InitVyr");
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].caption, "InitVyr");
            EXPECT_EQ(boxes.boxes()[0].text, "Ran out of non-standard window slots.");
        }
    }
    // Put back before TearDown destroys the fixture's objects, so that later cases find their
    // slots free again.
    memcpy(gForeignWindows, saved, sizeof saved);
    gForeignWindowCount = savedCount;
}

// A host record lacking its terminators is cut in the copy; the words the
// control writes back start afresh.
TEST_F(CreationUnitTest, HostRecordIsCopiedSafely) {
    CreateParams p = ChildParams();
    memset(p.defaultTypeface, 'Z', sizeof p.defaultTypeface);
    // The host may reuse a record from an earlier control. Its old count of 77 must not make the
    // new document look modified, so the instance starts at 0.
    p.modifyCount = 77;
    p.ready = 1;
    HWND window = Create(p);
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    // The copy keeps 27 characters and needs the place after them for its terminator; the host's
    // byte at index 27 stays 'Z'.
    EXPECT_EQ(std::string(r.defaultTypeface), std::string(27, 'Z'));
    EXPECT_EQ(r.modifyCount, 0);
    EXPECT_EQ(p.defaultTypeface[27], 'Z');
    EXPECT_EQ(p.ready, 1);
    CloseVyr(window, 0);
}

// A font without height or width (a face that could not be measured) still
// gives a defined buffer size.
TEST_F(CreationUnitTest, WrapBufferSizeWithoutFontMetrics) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    // Creation already allocated a buffer, which has to be released before AllocWrapBuf sets the
    // pointers anew.
    FreeWrapBuf(&r);
    // The buffer size is worked out from how many characters fit on the screen, so zero metrics
    // would mean a division by zero unless they are replaced.
    memset(&r.textMetrics, 0, sizeof r.textMetrics);
    EXPECT_EQ(AllocWrapBuf(&r), 1);
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Expects the size for characters of one pixel by one pixel. On a screen of 1920 by 1080 this
    // is 1922 * 1082 = 2079604, and the limit lies 298 below it, at 2079306.
    EXPECT_EQ(r.wrapBufSize, (width + 2) * (height + 2));
    EXPECT_EQ(r.wrapLimit, r.wrapBufSize - 298);
    CloseVyr(window, 0);
}

TEST_F(CreationUnitTest, TextModeControlHasNoWrapBuffers) {
    // The argument 0 switches word wrap off. Nothing is wrapped then, so code working with such a
    // control must expect a null buffer of size 0.
    HWND window = Create(ChildParams(0));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Record(window)->wrapBuf, nullptr);
    EXPECT_EQ(Record(window)->wrapBufSize, 0);
    CloseVyr(window, 0);
}

TEST_F(CreationUnitTest, OleIsStartedOncePerThread) {
    // Lifts the ban that SetUp put into the process default; TearDown brings the saved word back.
    gDefaultFlags &= ~FLAG_NO_OLE;
    int before = gOleThreadCount;
    HWND a = CreateChild();
    HWND b = CreateChild();
    ASSERT_TRUE(a && b);
    // Two controls on the same thread raise the count by one, not two. It drops again only when
    // the last of them closes, so the first close must leave OLE running for the other.
    EXPECT_EQ(gOleThreadCount, before + 1);
    EXPECT_EQ(Record(a)->oleStarted, 1);
    CloseVyr(a, 0);
    EXPECT_EQ(gOleThreadCount, before + 1);
    CloseVyr(b, 0);
    EXPECT_EQ(gOleThreadCount, before);
}

TEST_F(CreationUnitTest, NoOleFlagStartsNothing) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Record(window)->oleStarted, 0);
    // An absolute 0 also demands that earlier cases gave back each start of OLE they made.
    EXPECT_EQ(gOleThreadCount, 0);
    CloseVyr(window, 0);
}

}  // namespace

// A new control's page has no header or footer block: with headers shown in
// page mode, body lines count from 1 at the page start.
TEST_F(CreationUnitTest, NewPageHasNoHeaderOrFooterBlock) {
    HWND window = CreateChild();
    ASSERT_TRUE(window);
    InstanceRecord& r = *Record(window);
    // Checked on the fresh control, before text is inserted: -1 stands for no line, since 0 would
    // name the first line of the page.
    for (int line : r.curPageHdrFtrLines) EXPECT_EQ(line, -1);
    // Six line ends separate seven lines, the last one without an end of its own, which gives the
    // document line indexes 0 to 6.
    ASSERT_EQ(InsertVyrText(window, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 0), 1);
    ASSERT_GE(r.totalLines, 7);
    // The modes are set directly in the record, so the document keeps the single page and the
    // unset header lines it was created with.
    r.pageMode = 1;
    r.showHdrFtr = 1;
    r.curLine = 6;
    // With no header lines to subtract, line index 6 is the seventh body line. Header entries of 0
    // instead of -1 could shift this count.
    EXPECT_EQ(GetPageLineNumber(&r), 7);
    // Page mode is taken back so that the control closes in the mode it was created in.
    r.pageMode = 0;
    CloseVyr(window, 1);
}
