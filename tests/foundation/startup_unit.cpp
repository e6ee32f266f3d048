/*
 * Checks what process attach leaves behind: default globals, the colour table, the registered
 * window class and the command menu. The tests read this state without setting it up, so attach
 * must have run before them; only one test calls it again. The suites named Isolated depend on
 * conditions of the whole process: that no control has been created yet, or that the ANSI code
 * page is Japanese.
 */
#include <gtest/gtest.h>

#include "foundation/foundation.h"
#include "foundation/vyr.h"

namespace {

HINSTANCE Self() { return GetModuleHandleA(nullptr); }

// Before any control exists: a process of its own.
TEST(StartupIsolated, ProcessDefaultsAfterAttach) {
    EXPECT_EQ(gModuleInstance, Self());
    EXPECT_EQ(gDefaultFlags, 0x48000000u);
    EXPECT_EQ(gDefaultFlags2, 0u);
    EXPECT_EQ(gInstanceCount, 0);
    EXPECT_EQ(gForeignWindowCount, 0);
    EXPECT_EQ(gOleThreadCount, 0);
    EXPECT_EQ(gFontCacheHandle, nullptr);
    EXPECT_EQ(gPrinterDcCache, nullptr);
    EXPECT_EQ(gPrinterDcCount, 0);
    EXPECT_EQ(gOverridePageWidth, 0);
    EXPECT_EQ(gOverridePageHeight, 0);
    EXPECT_EQ(gOverrideStyles, 0u);
    EXPECT_STREQ(gDefPrinterDevice, "");
    EXPECT_EQ(gMemoryDC, nullptr);
    EXPECT_EQ(gAccelTable, nullptr);
    EXPECT_EQ(gPrintCallback.load(), nullptr);
    EXPECT_EQ(gSpellLoadTried, 0);
    EXPECT_EQ(gSpellLibrary, nullptr);
    for (HBITMAP bitmap : gToolBarBitmaps) EXPECT_EQ(bitmap, nullptr);
    for (HCURSOR cursor : gCursors) EXPECT_EQ(cursor, nullptr);
    // Unlike the cursors, bitmaps and other handles above, which are still null, the menu exists
    // before the first control does.
    EXPECT_NE(gMenu, nullptr);
}

TEST(StartupState, MbcsModeOffUnderWesternCodePage) {
    // The flag follows the code page, so the test stops here on a machine where the expected value
    // would not apply.
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(gMbcsMode, 0);
}

TEST(StartupState, StandardColorsInTableOrder) {
    // A COLORREF holds blue in the high byte and red in the low one: 0x0000FF is red and 0xFF0000
    // is blue.
    const COLORREF expected[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00,
                                 0xFF00FF, 0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000,
                                 0x808080, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    ASSERT_EQ(gStdColorCount, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(gStdColors[i], expected[i]) << "colour " << i;
    // The array has 100 slots but only 20 are counted, so a loop has to go by gStdColorCount, not
    // by the array's size.
    EXPECT_EQ(std::size(gStdColors), 100u);
}

TEST(StartupState, ClassAttributes) {
    WNDCLASSEXA wc = {sizeof wc};
    ASSERT_TRUE(GetClassInfoExA(Self(), VYR_CLASS_NAME, &wc));
    EXPECT_EQ(wc.style, 0x402Bu);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.lpfnWndProc, &VyrWndProc);
    EXPECT_EQ(wc.hbrBackground, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.lpszMenuName, nullptr);
}

TEST(StartupState, SecondAttachKeepsRegisteredClass) {
    // Windows refuses to register a class name twice for one module, yet a repeated attach must
    // still report success.
    ASSERT_EQ(ModuleAttach(Self()), 1);
    WNDCLASSEXA wc = {sizeof wc};
    EXPECT_TRUE(GetClassInfoExA(Self(), VYR_CLASS_NAME, &wc));
    EXPECT_NE(gMenu, nullptr);
}

TEST(StartupState, MenuHoldsEveryCommandInPopups) {
    ASSERT_NE(gMenu, nullptr);
    const char* popups[] = {"&File", "&Edit", "&View", "&Insert", "&Format", "&Table", "&Help"};
    ASSERT_EQ(GetMenuItemCount(gMenu), 7);
    for (int i = 0; i < 7; ++i) {
        char text[64] = {};
        // A popup is read by its position in the bar. The lookups by command id further down also
        // search inside the popups, so they need no submenu handle.
        GetMenuStringA(gMenu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[i]);
    }
    struct { UINT id; const char* text; } items[] = {
        {626, "New"}, {642, "E&xit\tCtrl+F3"}, {625, "Select All\tCtrl+A"}, {648, "Bold\tCtrl+B"},
        {694, "Insert &Table"}, {761, "Inline Ime"}, {637, "&Help"}, {757, "Delete First Page Footer"},
    };
    for (auto& item : items) {
        char text[80] = {};
        EXPECT_GT(GetMenuStringA(gMenu, item.id, text, sizeof text, MF_BYCOMMAND), 0) << item.id;
        EXPECT_STREQ(text, item.text);
    }
    // With a null buffer the call returns the text's length, so 0 means that no item was found.
    EXPECT_EQ(GetMenuStringA(gMenu, 600, nullptr, 0, MF_BYCOMMAND), 0) << "keys-only commands have no item";
}

// Runs alone under a Japanese locale (see tests/CMakeLists.txt).
TEST(MbcsIsolated, JapaneseCodePageSetsMbcsMode) {
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_EQ(gMbcsMode, 1);
}

}  // namespace
