// Documents built through the exports, written as RTF, read into a fresh
// control and compared: text, character formats, paragraphs, tabs, bullets
// and margins come back, and a document once read writes the same bytes each
// time it goes round.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/foundation.h"
#include "interchange/rtf/rtf_reader.h"
#include "interchange/rtf/rtf_writer.h"
#include "tests/foundation/control_unit.h"

namespace {

// The writer leaves its output in the record's bufferHandle and bufferLength. The bytes are copied
// by that length while the block is locked, so the string stays good after a later write. A failed
// write gives a marker text that is no RTF.
std::string Written(InstanceRecord* rec) {
    if (!RtfWrite(rec, RTFW_DOC_MEMORY, nullptr)) return "<write failed>";
    const char* p = static_cast<const char*>(GlobalLock(rec->bufferHandle));
    std::string s(p, size_t(rec->bufferLength));
    GlobalUnlock(rec->bufferHandle);
    return s;
}

// What a reader must see of one document, character by character.
std::string Describe(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        // Formats are described by their contents and not by their ids, because two controls may
        // number equal tab sets, bullets and fonts differently.
        const ParaFormat p = LineParaFormat(rec, line);
        const TabSet* tabs = TabSetOf(rec, p.tabId);
        char head[256];
        // The header and footer bits and PFLAG_LEFT are masked out, so a paragraph with left
        // alignment set compares equal to one with no alignment bit. Of pflags only bits 4 to 15
        // count.
        snprintf(head, sizeof head, "[li%d ri%d fi%d sb%d sa%d sl%d f%x pf%x sh%d bk%06lx", int(p.leftIndent),
                 int(p.rightIndent), int(p.firstIndent), int(p.spaceBefore), int(p.spaceAfter), int(p.spaceBetween),
                 unsigned(p.flags & ~(PFLAG_HDRFTR_MASK | PFLAG_LEFT)), unsigned(p.pflags & 0xFFF0u), int(p.shading),
                 (unsigned long)p.bkColor);
        out += head;
        // A paragraph may have no tab set, and then nothing is added. The stops are listed in
        // table order, so a changed order counts as a difference too.
        for (int i = 0; tabs && i < tabs->count; ++i)
            out += " t" + std::to_string(tabs->type[i]) + "/" + std::to_string(tabs->leader[i]) + "@" +
                   std::to_string(tabs->pos[i]);
        // The id is checked against both ends of the bullet table before it is used as an index.
        if ((p.flags & PFLAG_BULLET) && p.bulletId >= 0 && p.bulletId < rec->bulletCount) {
            const BulletEntry& b = rec->bulletTable[p.bulletId];
            out += " b" + std::to_string(b.isBullet) + "/" + std::to_string(b.start) + "/" +
                   std::to_string(b.level) + "/" + std::to_string(b.numberType) + "/" + std::to_string(b.textAfter);
        }
        out += "] ";
        // No format id is -1, so the first character of each line writes its format even when it
        // equals the last one of the line above.
        int lastId = -1;
        for (int col = 0; rl && col < rl->len; ++col) {
            const int id = GetCharFormatId(rec, line, col);
            if (id != lastId) {
                const FontEntry& e = rec->fontTable[id];
                std::string face = e.typeFace;
                // Face names are compared without regard to case, and the cast keeps tolower from
                // getting a negative value for characters above 127.
                for (char& c : face) c = char(tolower(static_cast<unsigned char>(c)));
                char f[160];
                snprintf(f, sizeof f, "<%s %d %x %06lx %06lx %d>", face.c_str(), e.pointSize,
                         unsigned(e.style & ~CSTYLE_PICTURE), (unsigned long)e.textColor, (unsigned long)e.backColor,
                         e.charSpacing);
                out += f;
                lastId = id;
            }
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            // Control characters and bytes from 127 up are shown as hex, so a paragraph mark
            // appears as \15 and a failed comparison stays readable.
            if (c < 32 || c >= 127) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\%02x", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
        out += "\n";
    }
    const SectionRecord& s = rec->sectionTable[0];
    char margins[128];
    // Margins are floats in inches. Rounding to twips (1440 to the inch) hides the float error:
    // 1000 / 1440.0f times 1440 may miss 1000 slightly, but lround gives 1000.
    snprintf(margins, sizeof margins, "margins %ld %ld %ld %ld", std::lround(s.leftMargin * 1440.0),
             std::lround(s.rightMargin * 1440.0), std::lround(s.topMargin * 1440.0), std::lround(s.bottomMargin * 1440.0));
    return out + margins;
}

struct RoundTripCase {
    const char* name;
    std::function<void(HWND, InstanceRecord*)> build;
};

// Each document of a test gets its own control. They all live until TearDown, which destroys them
// before the base class cleans up, so the record pointers stay usable through the whole test.
class RtfRoundTrip : public UnitControlTest {
protected:
    void TearDown() override {
        for (HWND w : windows_) DestroyWindow(w);
        UnitControlTest::TearDown();
    }
    // EXPECT_NE is used because ASSERT_NE can't return from a function that has a result.
    InstanceRecord* Fresh() {
        HWND w = CreateChild();
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return Record(w);
    }
    std::vector<HWND> windows_;
};

// A failed ASSERT here leaves only this helper. The calling build function goes on with whatever
// was selected before.
void Sel(HWND w, int l1, int c1, int l2, int c2) { ASSERT_EQ(SelectVyrText(w, l1, c1, l2, c2, 0), 1); }

TEST_F(RtfRoundTrip, DocumentsComeBackAsWritten) {
    const RoundTripCase cases[] = {
        {"plain text", [](HWND w, InstanceRecord*) { InsertVyrText(w, "Hello world\r\nSecond paragraph", 1); }},
        {"special characters",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "braces {x} and \\ back\r\n", 1);
             // The literal is split after \x17 because a hex escape takes every hex digit that
             // follows, and the d and a of "dash" would become part of it.
             SetVyrLine(w, 1, "tab\there \xe9\xfc opt\x06hy nb\x0esp nb\x17" "dash\x15", nullptr);
         }},
        {"character formats",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "bold italic under strike super sub hidden", 1);
             // Each range runs up to but not including its end column: "bold" is 0 to 4, the space
             // at 4 stays plain, and "italic" is 5 to 11. The last entry overlaps the first, so
             // "bo" has to come back with two styles at once and "ld" with one.
             const struct {
                 int from, to;
                 DWORD bits;
             } runs[] = {{0, 4, CSTYLE_BOLD},       {5, 11, CSTYLE_ITALIC},     {12, 17, CSTYLE_UNDERLINE},
                         {18, 24, CSTYLE_STRIKE},   {25, 30, CSTYLE_SUPERSCRIPT}, {31, 34, CSTYLE_SUBSCRIPT},
                         {35, 41, CSTYLE_HIDDEN},   {0, 2, CSTYLE_DOUBLE_UNDERLINE}};
             for (const auto& r : runs) {
                 Sel(w, 0, r.from, 0, r.to);
                 SetVyrCharStyle(w, r.bits, 1, 0);
             }
         }},
        {"faces, sizes, colours and spacing",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "arial big red blue-back spaced", 1);
             Sel(w, 0, 0, 0, 5);
             SetVyrFont(w, "Arial", 0);
             Sel(w, 0, 6, 0, 9);
             SetVyrPointSize(w, 20, 0);
             Sel(w, 0, 10, 0, 13);
             SetVyrColor(w, RGB(255, 0, 0), 0);
             Sel(w, 0, 14, 0, 23);
             SetVyrBkColor(w, RGB(0, 0, 255), 0);
             Sel(w, 0, 24, 0, 30);
             VyrSetCharSpace(w, 0, 40, 0);
         }},
        {"indents, spacing and alignment",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "one\r\ntwo\r\nthree\r\nfour", 1);
             Sel(w, 0, 0, 0, 1);
             // A negative value here, and another in the spacing call below, check that signs
             // survive the trip.
             ParaIndentTwips(w, 720, 360, -360, 0);
             Sel(w, 1, 0, 1, 1);
             VyrSetParaSpacing(w, 120, 240, -300, 0);
             SetParaFlags(FindInstanceRecord(w), PFLAG_CENTER, 1, 0);
             Sel(w, 2, 0, 2, 1);
             // Three flags set by one call have to come back together, though RTF has a separate
             // control word for each.
             SetParaFlags(FindInstanceRecord(w), PFLAG_JUSTIFY | PFLAG_KEEP | PFLAG_KEEP_NEXT, 1, 0);
             Sel(w, 3, 0, 3, 1);
             SetParaFlags(FindInstanceRecord(w), PFLAG_RIGHT | PFLAG_DOUBLE_SPACE, 1, 0);
         }},
        {"borders, shading and background",
         [](HWND w, InstanceRecord* rec) {
             InsertVyrText(w, "boxed\r\ntop thick\r\nshaded", 1);
             Sel(w, 0, 0, 0, 1);
             SetParaFlags(rec, PFLAG_BOX_ALL, 1, 0);
             Sel(w, 1, 0, 1, 1);
             SetParaFlags(rec, PFLAG_BOX_TOP | PFLAG_BOX_THICK | PFLAG_BOX_DOUBLE, 1, 0);
             Sel(w, 2, 0, 2, 1);
             VyrSetParaShading(w, 2500, 0);
             // Three different channel values make a swap of red, green and blue visible. This
             // colour is described as 1ec80a, with red in the lowest byte.
             VyrSetParaBkColor(w, 0, RGB(10, 200, 30), 0);
         }},
        {"tab stops",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "a\tb\tc\td", 1);
             Sel(w, 0, 0, 0, 1);
             VyrSetTab(w, TAB_RIGHT, 2880, TAB_LEADER_DOTS, 0);
             VyrSetTab(w, TAB_CENTER, 4320, TAB_LEADER_HYPHENS, 0);
             VyrSetTab(w, TAB_DECIMAL, 5760, TAB_LEADER_UNDERLINE, 0);
             // The leftmost stop is set last, so the order of the calls is not the order of the
             // positions.
             VyrSetTab(w, 0, 720, TAB_LEADER_NONE, 0);
         }},
        {"numbering and bullets",
         [](HWND w, InstanceRecord*) {
             InsertVyrText(w, "first\r\nsecond\r\nbullet", 1);
             // The selection spans the first two paragraphs, so they share one numbering call. The
             // third gets a different kind of bullet, which shows whether the numbering is carried
             // over to it.
             Sel(w, 0, 0, 1, 1);
             VyrSetBulletEx(w, 1, 0, 1, 3, BULLET_1, 0);
             Sel(w, 2, 0, 2, 1);
             VyrSetBulletEx(w, 1, 1, 1, 0, BULLET_DOT, 0);
         }},
        {"widow control on, then off",
         [](HWND w, InstanceRecord* rec) {
             InsertVyrText(w, "kept\r\nfree", 1);
             // Only the first paragraph gets the flag. The second shows whether the setting ends
             // with its paragraph when the text is read back.
             Sel(w, 0, 0, 0, 1);
             SetParaPflags(rec, PFLAG2_WIDOW_ORPHAN, 1, 0);
         }},
        {"margins",
         [](HWND w, InstanceRecord* rec) {
             InsertVyrText(w, "page", 1);
             // The margins are put straight into the section record. 1441 is one twip more than an
             // inch, so any rounding coarser than a twip shows up.
             rec->sectionTable[0].leftMargin = 1000 / 1440.0f;
             rec->sectionTable[0].rightMargin = 1234 / 1440.0f;
             rec->sectionTable[0].topMargin = 777 / 1440.0f;
             rec->sectionTable[0].bottomMargin = 1441 / 1440.0f;
         }},
        {"a long paragraph of one word",
         [](HWND w, InstanceRecord*) {
             // The word has no space to break at, and the bold stretch from column 100 to 150 cuts
             // it into three runs. Neither may add or lose a character.
             std::string word(290, 'w');
             InsertVyrText(w, word.c_str(), 1);
             Sel(w, 0, 100, 0, 150);
             SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
         }},
    };
    // A case passes through three controls: the built one, one read from its RTF, and one read
    // from the RTF of the second. A failed ASSERT ends the whole test, so later cases don't run;
    // the trace names the case.
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceRecord* first = Fresh();
        c.build(first->hWnd, first);
        const std::string written = Written(first);
        InstanceRecord* second = Fresh();
        ASSERT_EQ(RtfRead(second, RTFR_BUFFER, nullptr, written.data(), int(written.size())), 1);
        // The first trip is compared by description and not by bytes, since a built document and a
        // read one may be written differently while meaning the same.
        EXPECT_EQ(Describe(second), Describe(first)) << written;
        // Once read, a document writes the same bytes each time it goes round.
        const std::string again = Written(second);
        InstanceRecord* third = Fresh();
        ASSERT_EQ(RtfRead(third, RTFR_BUFFER, nullptr, again.data(), int(again.size())), 1);
        EXPECT_EQ(Written(third), again);
    }
}

}  // namespace
