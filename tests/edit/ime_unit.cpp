/*
 * Feeds composition strings to the editor through a fake input method and compares the line text,
 * the mark map, the cursor and the undo table with what each string should leave. A test places
 * text and cursor, opens with Start, sends strings with Compose and closes with End or
 * CancelImeComposition. Compose takes the whole new string, the index where it differs from the
 * last one and the cursor within it; the editor adds the last two to the column where the
 * composition began.
 */
#include <random>

#include "tests/edit/ime_fixture.h"

namespace {

using Ime = ImeUnit;

TEST_F(Ime, EachChangeReplacesTheCompositionFromItsStart) {
    SetLines({"ab\x15"});
    Cursor(0, 1);
    Start();
    EXPECT_EQ(rec->imeStartPos, 1);
    Compose("x", 0, 1);
    // The composition starts at column 1, so cursor 3 within it is column 4, and the map marks
    // columns 1 to 3, the composed characters.
    Compose("xyz", 1, 3);
    EXPECT_EQ(Lines()[0], "axyzb\x15") << "every new character is typed";
    EXPECT_EQ(MarkMap(0), "011100");
    EXPECT_EQ(rec->curCol, 4);
    Compose("xz", 1, 1);
    EXPECT_EQ(Lines()[0], "axzb\x15") << "the middle character goes";
    EXPECT_EQ(rec->curCol, 2);
    Compose("xq", 1, 2);
    EXPECT_EQ(Lines()[0], "axqb\x15") << "a change of equal length";
    Compose("xq", 2, 0);
    EXPECT_EQ(Lines()[0], "axqb\x15") << "only the cursor moves";
    EXPECT_EQ(rec->curCol, 1);
    EXPECT_EQ(rec->imeChars, 2);
    EXPECT_EQ(rec->undoCount, 0) << "insert mode types without steps";
    End();
    EXPECT_EQ(rec->imeComposing, 0);
    EXPECT_EQ(MarkMap(0), "00000");
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    // The step appears when the composition closes and covers its final string, so one undo takes
    // out "xq" and none of the strings in between.
    ASSERT_EQ(rec->undoCount, 1);
    EXPECT_EQ(rec->undoType[0], UNDO_INSERT);
    Undo(rec, 1);
    EXPECT_EQ(Lines()[0], "ab\x15");
    EXPECT_EQ(FakeIme::Get().opened, FakeIme::Get().released);
}

TEST_F(Ime, BadInputMethodValuesChangeNothingOrAreClamped) {
    SetLines({"ab\x15"});
    Cursor(0, 2);
    Start();
    Compose("xy", 0, 2);
    FakeIme::Get().useOverride = true;
    // A negative length must not be read as an empty string, which would erase the "xy" already
    // shown.
    FakeIme::Get().lengthOverride = -1;  // an input method error
    Compose("", 0, 0);
    EXPECT_EQ(Lines()[0], "abxy\x15");
    FakeIme::Get().useOverride = false;
    Compose("xyw", 99, -5);  // the change start past the old string, the cursor before it
    EXPECT_EQ(Lines()[0], "abxyw\x15");
    EXPECT_EQ(rec->curCol, 2);
    // The start -3 counts as 0 and the cursor 400 as the string's length 1, so the column is 2 + 1
    // = 3.
    Compose("v", -3, 400);
    EXPECT_EQ(Lines()[0], "abv\x15");
    EXPECT_EQ(rec->curCol, 3);
}

TEST_F(Ime, CancelKeepsTheTextAndTellsTheInputMethod) {
    SetLines({"ab\x15"});
    Cursor(0, 0);
    Start();
    Compose("k", 0, 1);
    EXPECT_EQ(CancelImeComposition(rec, 1), 1);
    EXPECT_EQ(FakeIme::Get().cancels, 1);
    EXPECT_EQ(rec->imeComposing, 0);
    EXPECT_EQ(Lines()[0], "kab\x15");
    EXPECT_EQ(MarkMap(0), "0000");
    EXPECT_EQ(rec->undoCount, 1);
    // Overtype: the composition overwrites and records no insertion.
    SetLines({"ab\x15"});
    rec->insertMode = 0;
    Start();
    Compose("q", 0, 1);
    End();
    EXPECT_EQ(Lines()[0], "qb\x15");
    for (int i = 0; i < rec->undoCount; ++i) EXPECT_NE(rec->undoType[i], UNDO_INSERT);
    rec->insertMode = 1;
}

TEST_F(Ime, OnlyInlineCompositionTakesTheMessages) {
    rec->imeEnabled = 0;
    EXPECT_EQ(HandleImeMessage(rec, WM_IME_STARTCOMPOSITION, 0, 0), 0);
    rec->imeEnabled = 1;
    EXPECT_EQ(HandleImeMessage(rec, WM_KEYDOWN, 0, 0), 0);
    EXPECT_EQ(HandleImeMessage(rec, WM_IME_COMPOSITION, 0, GCS_RESULTSTR), 1) << "taken without action";
    EXPECT_EQ(FakeIme::Get().opened, 0);
}

TEST_F(Ime, TheSystemLeavesFinishedCharactersToTheWindow) {
    SetImmSeam(nullptr);  // the system's own answers
    for (UINT message : {UINT(WM_IME_CHAR), UINT(WM_CHAR), UINT(WM_KEYDOWN), UINT(WM_PAINT)})
        EXPECT_EQ(HandleImeMessage(rec, message, 0x82A0, 0), 0) << std::hex << message;
}

TEST_F(Ime, ImeCharactersAreTypedOnlyWhenTheyAreCharacters) {
    SetLines({"\x15"});
    // The low byte of the code is typed: 0x4142 gives 0x42, "B", and 0x82A0 gives 0xA0. The
    // control code 0x0D types nothing.
    struct Case {
        WPARAM code;
        const char* text;
    } cases[] = {{'a', "a"}, {0x82A0, "\xA0"}, {0x0D, ""}, {0x4142, "B"}};
    for (const Case& c : cases) {
        SetLines({"\x15"});
        InsertImeChar(rec, c.code);
        EXPECT_EQ(Lines()[0], std::string(c.text) + "\x15") << std::hex << c.code;
    }
}

TEST_F(Ime, AnyTruthfulChangeLeavesExactlyTheNewString) {
    // The change start the input method reports may lie anywhere up to the
    // first byte that changed: the text must always hold the whole new string.
    for (int wordWrap : {1, 0}) {
        Make(wordWrap);
        rec->imeEnabled = 1;
        SetLines({wordWrap ? "ab\x15" : "ab"});
        Cursor(0, 1);
        Start();
        // A fixed seed makes a failing step number repeatable.
        std::mt19937 random(7);
        std::string old;
        for (int step = 0; step < 150; ++step) {
            std::string now(random() % 7, 'a');
            for (char& c : now) c = char('c' + random() % 4);
            size_t first = 0;
            while (first < old.size() && first < now.size() && old[first] == now[first]) ++first;
            // The start lies between 0 and the first difference, and the cursor between -1 and 7,
            // so it can fall outside a string of at most 6 characters.
            Compose(now, int(random() % (first + 1)), int(random() % 9) - 1);
            ASSERT_EQ(Lines()[0], "a" + now + (wordWrap ? "b\x15" : "b")) << "step " << step;
            old = now;
        }
        End();
        // A composition that ends empty has changed nothing, so it must leave no undo step.
        EXPECT_EQ(rec->undoCount, old.empty() ? 0 : 1);
    }
}

}  // namespace
