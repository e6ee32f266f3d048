// Random calls of the mark, link, field and snapshot routines over a document
// of mixed formats, with positions inside and outside the text: every call
// returns, and the tag chains stay walkable.
#include <random>

#include "format/font_table.h"
#include "tests/edit/edit_fixture.h"

namespace {

// Adds a way to make character formats on demand, so that one document can mix hidden, protected,
// field and footnote text.
class MarksRandom : public EditUnit {
protected:
    // Works on a copy of format 0, so the base entry stays as it was, and returns the id that
    // SetIds stores for a character.
    int Format(uint32_t style, int field, COLORREF color) {
        FontEntry f = rec->fontTable[0];
        f.style |= style;
        f.fieldId = field;
        f.textColor = color;
        return FindOrCreateFormat(rec, 0, f);
    }
};

TEST_F(MarksRandom, EveryCallReturnsOverAnyPosition) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Odd seeds run with word wrap on and even seeds with it off.
        Make(seed % 2);
        const int formats[] = {0,
                               Format(CSTYLE_HIDDEN, 0, 0),
                               Format(CSTYLE_DOUBLE_UNDERLINE, 0, 0),
                               Format(CSTYLE_PROTECT, FIELD_CODE, 0),
                               Format(0, FIELD_CODE, 0),
                               Format(0, FIELD_RESULT, 0),
                               Format(CSTYLE_FNOTE_TEXT, 0, 0)};
        std::mt19937 random(seed);
        // Gives 0 to n - 1; the unsigned remainder keeps the result from being negative.
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        std::vector<std::string> lines;
        // Lines hold 0 to 39 characters, so empty lines occur too. Each line has its own letter.
        for (int i = 0; i < 12; ++i) lines.push_back(std::string(pick(40), char('a' + i)));
        SetLines(lines);
        for (int line = 0; line < rec->totalLines; ++line) {
            std::vector<int> ids;
            for (int c = 0; c < LineLength(rec, line); ++c) ids.push_back(formats[pick(7)]);
            // An empty line has no characters to give formats to.
            if (!ids.empty()) SetIds(line, ids);
        }
        // Serves as both output buffers of one call, as the contents are not looked at, just that
        // the call returns.
        char out[400];
        int number = 0;
        for (int round = 0; round < 400; ++round) {
            // The line runs from -2 to 13 and the column from -3 to 46, beyond the 12 lines and 39
            // columns on both sides.
            const int line = pick(16) - 2, col = pick(50) - 3;
            // The cursor line must exist, and deletions can lower the line count, so it is clamped
            // anew each round. The column may still lie past the line's end.
            Cursor(std::clamp(pick(14) - 1, 0, rec->totalLines - 1), pick(45));
            // Five names for 400 rounds make duplicates and successful lookups common.
            const std::string name = "n" + std::to_string(pick(5));
            switch (pick(14)) {
                case 0:
                    VyrInsertBookmark(window, line, col, name.c_str());
                    break;
                case 1:
                    VyrSetTag(window, line, col, name.c_str(), "t", round, 0);
                    break;
                case 2:
                    VyrGetTag(window, line, col, out, out, &number, nullptr);
                    break;
                case 3:
                    VyrPosTag(window, pick(20), pick(2) ? name.c_str() : "", pick(3), 0);
                    break;
                case 4:
                    VyrDeleteBookmark(window, name.c_str());
                    break;
                case 5:
                    VyrGetHypertext2(window, line, col, out, out, pick(2));
                    break;
                case 6:
                    VyrDeleteHypertext(window, line, col, 0);
                    break;
                case 7:
                    VyrGetField(window, line, col, 6 + pick(2), out);
                    break;
                case 8:
                    VyrLocateField(window, pick(5), pick(2) ? name.c_str() : nullptr, pick(2), 0);
                    break;
                case 9:
                    VyrChangeField(window, name.c_str(), "r", 0);
                    break;
                case 10:
                    DeleteCurChar(rec);
                    break;
                case 11:
                    VyrGetBookmark(window, pick(4) - 1, out);
                    break;
                case 12:
                    MoveTagToNextChar(rec, line, col);
                    break;
                default:
                    VyrDeleteField(window, 0);
                    break;
            }
            // Deletions may shrink the document but must leave it at least one line.
            ASSERT_GE(rec->totalLines, 1);
            // With 400 rounds a seed, this allows about two new entries a round, so runaway growth
            // of the table shows.
            ASSERT_LT(rec->tagCount, 1000);
        }
        // Every chain ends within the table.
        for (int line = 0; line < rec->totalLines; ++line) {
            const LineRecord* rl = LineAt(rec, line);
            // A line without a tag array has no chains to follow.
            for (int c = 0; rl && rl->ctid && c < rl->len; ++c) {
                int steps = 0;
                // Each character holds the index of its first tag and each tag the index of the
                // next; 0 ends the chain. A chain longer than the table must contain a loop, so
                // the walk stops one step past tagCount: with 5 entries it leaves after step 6 and
                // the check below fails instead of hanging.
                for (int id = rl->ctid[c]; id > 0 && id < rec->tagCount && steps <= rec->tagCount;
                     id = rec->tagTable[id].next)
                    ++steps;
                EXPECT_LE(steps, rec->tagCount) << line << "," << c;
            }
        }
    }
}

}  // namespace
