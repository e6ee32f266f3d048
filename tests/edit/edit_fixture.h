/*
 * Gives a test a live edit control and direct access to the record behind it, so it can write
 * lines, formats and cursor fields straight in, call the engine and read the result back. SetUp
 * makes a word-wrap control, and Make replaces it with a fresh one in either mode, so a rec or
 * line pointer taken before a Make must not be used after it. SetLines then gives the document its
 * starting text, and Ring copies the undo steps that later edits record.
 */
#pragma once

// White-box fixture of the editing engine: a real control made by the core,
// documents written straight into its line store, refusals counted through
// the beep hook.

#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "tests/foundation/control_unit.h"

class EditUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        Make(1);
    }
    // The hook and any allocation faults a test has set go first, so that Close runs without them.
    void TearDown() override {
        SetEditBeepHook(nullptr);
        ClearAllocFaults();
        Close();
        UnitControlTest::TearDown();
    }
    // A failed ASSERT leaves only Make, not the test that called it, and rec may then be null.
    void Make(int wordWrap) {
        Close();
        window = Create(ChildParams(wordWrap));
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        // Zeroed after Create, so a beep made while the control is set up does not count.
        beeps() = 0;
        SetEditBeepHook([](InstanceRecord*) { ++beeps(); });
        ResetLastMessage();
    }
    void Close() {
        if (window && Record(window)) {
            VyrSetModify(window, 0);
            CloseVyr(window, 0);
        }
        window = nullptr;
        rec = nullptr;
    }
    static int& beeps() {
        static int count = 0;
        return count;
    }

    // The document holds these lines; a line ending in "\x15" ends its
    // paragraph.  Formats 0, paragraph 0, an empty ring, the cursor at (0, 0).
    void SetLines(const std::vector<std::string>& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        // Counts on one line being left after the delete, so three strings insert two lines.
        if (lines.size() > 1) ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        bool paraStart = true;
        for (int i = 0; i < int(lines.size()); ++i) {
            if (!lines[i].empty()) ASSERT_EQ(WriteLineText(rec, lines[i].c_str(), i, 0), 1);
            LineRecord* rl = LineAt(rec, i);
            rl->para = 0;
            rl->flags = paraStart && rec->wordWrap ? LFLAG_PARA_FIRST : 0;
            // Tells both whether this line ends its paragraph and whether the next one starts one.
            // In word wrap {"ab ", "cd\x15"} gives the first line only LFLAG_PARA_FIRST and the
            // second only LFLAG_PARA_END.
            paraStart = !lines[i].empty() && lines[i].back() == '\x15';
            if (paraStart && rec->wordWrap) rl->flags |= LFLAG_PARA_END;
        }
        FlushUndo(rec);
        rec->hilightType = SEL_NONE;
        Cursor(0, 0);
    }
    void Cursor(int line, int col) {
        rec->curLine = line;
        rec->curCol = col;
        rec->beginLine = 0;
        rec->curRow = line;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* rl = LineAt(rec, i);
            out.push_back(rl && rl->len ? std::string(rl->text, rl->len) : std::string());
        }
        return out;
    }
    std::vector<int> Ids(int line) const {
        std::vector<int> ids;
        for (int c = 0; c < LineAt(rec, line)->len; ++c) ids.push_back(GetCharFormatId(rec, line, c));
        return ids;
    }
    // Needs one id for each character of the line, a paragraph mark included.
    void SetIds(int line, const std::vector<int>& ids) {
        std::vector<uint16_t> v(ids.begin(), ids.end());
        ASSERT_EQ(int(v.size()), LineAt(rec, line)->len);
        ASSERT_EQ(PutLineChars(rec, line, 0, int(v.size()), nullptr, nullptr, v.data(), nullptr), 1);
    }
    // Style bits are added to those of font 0, and a height of 0 keeps its size.
    int MakeFont(uint32_t style, int height = 0) {
        FontEntry f = rec->fontTable[0];
        f.style |= style;
        if (height) f.pointSize = height;
        return FindOrCreateFormat(rec, 0, f);
    }
    void Type(const std::string& text) {
        // The cast keeps characters above 127 from turning negative.
        for (char c : text) InsertTypedChar(rec, static_cast<unsigned char>(c), 0);
    }
    static int LastMessage() { return VyrGetLastMessage(nullptr, nullptr); }
    static std::string LastRoutine() {
        char extra[128] = {};
        VyrGetLastMessage(nullptr, extra);
        return extra;
    }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

// Undo steps as the ring holds them.
struct RingStep {
    char kind;
    int begin, end;
    bool operator==(const RingStep&) const = default;
};
inline std::vector<RingStep> Ring(const InstanceRecord* rec) {
    std::vector<RingStep> out;
    for (int i = 0; i < rec->undoCount; ++i) out.push_back({rec->undoType[i], rec->undoBeginPos[i], rec->undoEndPos[i]});
    return out;
}
inline std::ostream& operator<<(std::ostream& os, const RingStep& s) {
    return os << s.kind << "(" << s.begin << ".." << s.end << ")";
}
