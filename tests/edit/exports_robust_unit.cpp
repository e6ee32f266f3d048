// The host's odd inputs to the text, line, position and selection exports
// leave no block behind once the control is closed.

#include <climits>
#include <functional>
#include <string>

#include "edit/edit.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "tests/foundation/control_unit.h"

namespace {

class ExportsRobustUnit : public UnitControlTest {
protected:
    // Clears the modified flag first, so the control closes as an unchanged document whatever the
    // case did to its text.
    void Close(HWND window) {
        VyrSetModify(window, 0);
        CloseVyr(window, 0);
    }
};

TEST_F(ExportsRobustUnit, ClosingAfterOddHostInputsLeavesNoBlock) {
    const std::string huge(100000, 'a'), line299(299, 'b'), line301(301, 'c');
    // Besides control characters and lone line ends, this holds \x82 in three places. With the
    // predicate set below it is a lead byte: first with its trail byte \xa0, then with a carriage
    // return behind it, and last with nothing but the terminator.
    const std::string specials =
        "x\x06\x09\x0c\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a_y\r\rz\n\n\x82\xa0\x82\r\n\x82";
    struct Case {
        const char* name;
        std::function<void(HWND)> run;
    };
    const Case cases[] = {
        {"insertions",
         [&](HWND w) {
             InsertVyrText(w, huge.c_str(), 0);
             VyrInsertText(w, specials.c_str(), INT_MAX, INT_MIN, 1);
             InsertVyrText(w, line301.c_str(), 1);  // undo steps stay in the ring
         }},
        {"appends",
         [&](HWND w) {
             VyrAppendText(w, huge.c_str(), INT_MIN, INT_MAX, 0);
             VyrAppendTextEx(w, specials.c_str(), 0, 0, 0, 0, 1);
             VyrAppendTextEx(w, line299.c_str(), -1, -1, INT_MAX, INT_MIN, 0);
         }},
        {"lines",
         [&](HWND w) {
             VyrInsertLine(w, line299.c_str(), INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1);
             VyrInsertLine(w, huge.c_str(), 0, 0, 0, 0, 1);
             VyrSetLine(w, 0, huge.c_str(), nullptr);
             VyrSetLine(w, 2, specials.c_str(), nullptr);
             VyrSetLineEx(w, INT_MAX, "x", nullptr, nullptr);
             // Only the first three ids are given; the other 297 are zero, so the array covers the
             // 299 characters of the line.
             const WORD ids[300] = {0xFFFF, 0x8000, 7};
             VyrSetLine(w, 1, line299.c_str(), ids);
             SetVyrLine(w, 0, "", reinterpret_cast<const BYTE*>("\xff"));
         }},
        {"selection and undo",
         [&](HWND w) {
             InsertVyrText(w, specials.c_str(), 0);
             InsertVyrText(w, line299.c_str(), 0);
             SelectVyrText(w, INT_MIN, 0, INT_MAX, INT_MAX, 1);
             int size = 0;
             // The copy of the selection belongs to the caller, so the test frees it itself.
             if (HGLOBAL sel = VyrGetTextSel(w, &size)) GlobalFree(sel);
             VyrGetWordCount(w, -1);
             VyrDeleteBlock(w, 1);
             SetVyrCursorPos(w, INT_MAX, INT_MIN, 1);
             VyrPosLineAtTop(w, INT_MIN, 0);
             VyrRepaint(w, 1);
             InsertVyrText(w, "tail", 0);
             // Flushes between two insertions, so the close meets undo data made after the flush.
             VyrFlushUndo(w);
             InsertVyrText(w, "more", 0);
         }},
    };
    const int savedMode = gMbcsMode;
    // Fixes the lead bytes to 0x81 to 0x9F, so the test does not depend on the code page of the
    // machine.
    const LeadBytePredicate savedPredicate = SetLeadBytePredicate([](unsigned char b) { return b >= 0x81 && b <= 0x9F; });
    for (int mode : {0, 1})
    for (int wordWrap : {1, 0}) {
        gMbcsMode = mode;
        // Sits inside both loops, so whatever a mode or wrap setting creates on first use already
        // exists when the first count is taken.
        HWND warmUp = Create(ChildParams(wordWrap));  // process-wide caches are made once
        ASSERT_NE(warmUp, nullptr);
        Close(warmUp);
        for (const Case& c : cases) {
            // Counted before the window exists and again after it is closed, so the control's own
            // blocks must be gone too, not just those of the odd calls.
            const AllocCounters before = LiveAllocations();
            HWND window = Create(ChildParams(wordWrap));
            ASSERT_NE(window, nullptr);
            c.run(window);
            Close(window);
            const AllocCounters after = LiveAllocations();
            EXPECT_EQ(after.our, before.our) << c.name << ", wrap " << wordWrap << ", mbcs " << mode;
            EXPECT_EQ(after.s, before.s) << c.name << ", wrap " << wordWrap << ", mbcs " << mode;
            EXPECT_EQ(after.mem, before.mem) << c.name << ", wrap " << wordWrap << ", mbcs " << mode;
        }
    }
    gMbcsMode = savedMode;
    SetLeadBytePredicate(savedPredicate);
}

}  // namespace
