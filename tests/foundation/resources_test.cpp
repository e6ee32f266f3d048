/*
 * Checks the resources built into the control's module by loading them by name through
 * VyrModule(). Bitmaps and cursors are loaded, checked and released one at a time. The accelerator
 * table is copied into a map from key and modifiers to command, which the last test compares with
 * a sample of expected keys and with the permitted command range.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "tests/harness/api.h"

namespace {

TEST(Resources, ToolBarBitmapsAndCursors) {
    const char* bitmaps[] = {"BoldOnBM",    "BoldOffBM",    "ItalicOnBM",    "ItalicOffBM",   "UlineOnBM",    "UlineOffBM",
                             "JustRightBM", "JustCenterBM", "DoubleSpaceBM", "IndentLeftBM", "IndentRightBM", "IndentHangingBM"};
    for (const char* name : bitmaps) {
        HBITMAP bitmap = LoadBitmapA(VyrModule(), name);
        ASSERT_NE(bitmap, nullptr) << name;
        BITMAP info = {};
        GetObjectA(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 16) << name;
        EXPECT_EQ(info.bmHeight, 16) << name;
        DeleteObject(bitmap);
    }
    const char* cursors[] = {"Table1", "Table2", "Tab1", "Hyperlink", "Plus", "DragIn", "DragOut"};
    for (const char* name : cursors) {
        // Loaded without LR_SHARED, so the cursor belongs to the caller and has to be destroyed.
        // The zero sizes keep the size stored in the resource.
        HANDLE cursor = LoadImageA(VyrModule(), name, IMAGE_CURSOR, 0, 0, 0);
        EXPECT_NE(cursor, nullptr) << name;
        if (cursor) DestroyCursor(static_cast<HCURSOR>(cursor));
    }
}

struct Key {
    BYTE modifiers;  // FSHIFT, FCONTROL, FALT
    WORD key;
    // Orders by modifiers first and by key code second, so std::map treats two entries as equal
    // only when both match.
    bool operator<(const Key& o) const { return modifiers != o.modifiers ? modifiers < o.modifiers : key < o.key; }
};

// The count is returned apart from the map because the map merges repeated keys: 79 entries with
// one key listed twice would give a count of 79 but a size of 78. A table that fails to load gives
// an empty map and a count of 0.
std::map<Key, WORD> LoadKeys(int* count) {
    HACCEL table = LoadAcceleratorsA(VyrModule(), "VyrAccTable");
    std::map<Key, WORD> keys;
    *count = 0;
    if (!table) return keys;
    *count = CopyAcceleratorTableA(table, nullptr, 0);
    std::vector<ACCEL> entries(*count);
    CopyAcceleratorTableA(table, entries.data(), *count);
    for (const ACCEL& a : entries) {
        // Without FVIRTKEY the key field would be a character code, and comparing it with VK_
        // values would mean nothing.
        EXPECT_TRUE(a.fVirt & FVIRTKEY) << "key " << a.key;
        // The mask drops FVIRTKEY and other flag bits, so a lookup needs only the Shift, Control
        // and Alt bits.
        keys[{BYTE(a.fVirt & (FSHIFT | FCONTROL | FALT)), a.key}] = a.cmd;
    }
    DestroyAcceleratorTable(table);
    return keys;
}

TEST(Resources, AcceleratorTableMapsKeysToCommands) {
    int count = 0;
    auto keys = LoadKeys(&count);
    EXPECT_EQ(count, 79);
    EXPECT_EQ(keys.size(), 79u) << "no key is listed twice";
    const BYTE S = FSHIFT, C = FCONTROL, A = FALT;
    struct Case {
        BYTE modifiers;
        WORD key;
        WORD command;
    } cases[] = {
        {0, VK_PRIOR, CMD_PAGE_UP},          {S, VK_PRIOR, CMD_PAGE_UP},        {C, VK_PRIOR, CMD_DOC_HOME},
        {C | S, VK_END, CMD_DOC_END},        {C, VK_UP, CMD_LINE_START_OR_UP},  {C | S, VK_DOWN, CMD_NEXT_LINE_START},
        {C, VK_BACK, CMD_DELETE_PREV_WORD},  {0, VK_TAB, CMD_TAB},              {C, 'T', CMD_TAB},
        {S, VK_TAB, CMD_BACK_TAB},           {C, VK_TAB, CMD_INSERT_TAB},       {S, VK_F8, CMD_UNDO},
        {A, VK_BACK, CMD_UNDO},              {S, VK_DELETE, CMD_CUT},           {C, VK_INSERT, CMD_COPY},
        {S, VK_INSERT, CMD_PASTE},           {0, VK_INSERT, CMD_TOGGLE_INSERT}, {C, VK_F3, CMD_EXIT},
        {A, '6', CMD_STRIKE},                {A, '7', CMD_TEXT_COLOR},          {A, 'J', CMD_JOIN_LINE},
        {C, VK_RETURN, CMD_PAGE_BREAK},      {0, VK_F7, CMD_SPELL_CHECK},       {A, VK_F10, CMD_FONTS},
    };
    for (const auto& c : cases) {
        auto it = keys.find({c.modifiers, c.key});
        // Must stop the test when the key is missing, because the next line reads through the
        // iterator.
        ASSERT_NE(it, keys.end()) << "key " << c.key << " modifiers " << int(c.modifiers);
        EXPECT_EQ(it->second, c.command) << "key " << c.key << " modifiers " << int(c.modifiers);
    }
    // Menu labels are not keys: these run nothing.
    for (WORD letter : {'X', 'C', 'V', 'Z', 'B'}) EXPECT_EQ(keys.count({C, letter}), 0u) << char(letter);
    // Several keys can run the same command, as VK_TAB and Control+T do, so the set checks each
    // command's range once.
    std::set<WORD> commands;
    for (const auto& [key, command] : keys) commands.insert(command);
    for (WORD command : commands) EXPECT_TRUE(command >= 600 && command <= 761) << command;
}

}  // namespace
