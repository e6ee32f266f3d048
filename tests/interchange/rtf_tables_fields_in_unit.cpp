// RTF tables, fields, form fields and bookmarks on input, and their way back
// out through the writer.

#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/foundation.h"
#include "interchange/rtf/rtf_reader.h"
#include "interchange/rtf/rtf_writer.h"
#include "tables/tables.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/dbwin.h"

namespace {

// Each test has a single control. A further read replaces its document, so the round trips here
// read the output back into the same record.
class RtfTablesFieldsIn : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window_ = CreateChild();
        ASSERT_NE(window_, nullptr);
        rec = Record(window_);
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        UnitControlTest::TearDown();
    }
    int Read(const std::string& body) {
        // The body is wrapped in a header with Arial as font 0 and Wingdings as font 1. The header
        // ends with a brace, so a space at the start of a body would count as text.
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil Wingdings;}}" + body + "}";
        return RtfRead(rec, RTFR_BUFFER, nullptr, rtf.data(), int(rtf.size()));
    }
    std::vector<int> RowsInOrder() {
        std::vector<int> rows;
        for (int line = 0; line < rec->totalLines; ++line) {
            const LineRecord* rl = LineAt(rec, line);
            // Lines outside a table have no positive cell id and are passed over. A row is added
            // only when it differs from the last one added, so the several lines of its cells give
            // one entry.
            if (rl && rl->cell > 0) {
                const int row = rec->cellTable[rl->cell].row;
                if (rows.empty() || rows.back() != row) rows.push_back(row);
            }
        }
        return rows;
    }
    std::vector<const CellRecord*> Cells(int row) {
        std::vector<const CellRecord*> cells;
        int id = rec->rowTable[row].firstCell;
        // The chain runs from firstCell over nextCell to lastCell. The limit of 100 steps ends the
        // walk if a damaged chain runs in a circle.
        for (int steps = 0; id > 0 && steps < 100; ++steps) {
            cells.push_back(&rec->cellTable[id]);
            if (id == rec->rowTable[row].lastCell) break;
            id = rec->cellTable[id].nextCell;
        }
        return cells;
    }
    std::string LineText(int line) {
        const LineRecord* rl = LineAt(rec, line);
        // The text is copied by its length, and a missing or empty line gives an empty string.
        return rl && rl->len ? std::string(rl->text, size_t(rl->len)) : std::string();
    }
    // (line, column) of the first occurrence of a character.
    bool Find(char c, int* line, int* col) {
        for (int l = 0; l < rec->totalLines; ++l) {
            const std::string t = LineText(l);
            const size_t at = t.find(c);
            if (at != std::string::npos) {
                *line = l;
                *col = int(at);
                return true;
            }
        }
        return false;
    }
    const FontEntry& FormatAt(int line, int col) { return rec->fontTable[GetCharFormatId(rec, line, col)]; }
    std::string Written() {
        if (!RtfWrite(rec, RTFW_DOC_MEMORY, nullptr)) return "<failed>";
        const char* p = static_cast<const char*>(GlobalLock(rec->bufferHandle));
        std::string s;
        // Line breaks are dropped so that a search for a sequence of control words can't fail
        // where the writer breaks a line. Bare line breaks mean nothing in RTF, so the result can
        // still be read back.
        for (int i = 0; i < rec->bufferLength; ++i)
            if (p[i] != '\r' && p[i] != '\n') s += p[i];
        GlobalUnlock(rec->bufferHandle);
        return s;
    }

    HWND window_ = nullptr;
    InstanceRecord* rec = nullptr;
};

TEST_F(RtfTablesFieldsIn, OneDefinitionMakesEveryRowOfTheTable) {
    // Only the first row has a \trowd; the other two must take over its definition. \cellx gives
    // right edges, so 2000 and 4000 make two cells of width 2000, the second starting at 2000.
    ASSERT_EQ(Read("\\trowd\\trgaph108\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
                   "\\intbl c\\cell d\\cell\\row\\intbl e\\cell f\\cell\\row\\pard after\\par"),
              1);
    const std::vector<int> rows = RowsInOrder();
    ASSERT_EQ(rows.size(), 3u);
    for (int row : rows) {
        const auto cells = Cells(row);
        ASSERT_EQ(cells.size(), 2u) << row;
        EXPECT_EQ(cells[0]->width, 2000);
        EXPECT_EQ(cells[1]->x, 2000);
        EXPECT_EQ(cells[1]->width, 2000);
        EXPECT_EQ(rec->rowTable[row].gap, 108);
    }
    EXPECT_EQ(rec->rowTable[rows[1]].prevRow, rows[0]);
    EXPECT_EQ(rec->rowTable[rows[2]].prevRow, rows[1]);
    // Written back, the three rows share the one definition.
    const std::string out = Written();
    // The first and last places are the same only if \trowd isn't written a second time.
    EXPECT_EQ(out.find("\\trowd"), out.rfind("\\trowd")) << out;
    EXPECT_NE(out.find("\\cellx2000\\clvertalt\\cellx4000"), std::string::npos) << out;
}

TEST_F(RtfTablesFieldsIn, MergedCellFoldsIntoTheOneBefore) {
    // The cell marked \clmrg joins the one before it: the edges 1000, 2500 and 4000 leave two
    // cells of widths 2500 and 4000 - 2500 = 1500. The right border given for the merged cell
    // passes to the joined one. Both rows must come out so, the second without a definition of its
    // own.
    ASSERT_EQ(Read("\\trowd\\cellx1000\\clmrg\\clbrdrr\\brdrs\\brdrw30\\cellx2500\\cellx4000"
                   "\\intbl a\\cell b\\cell c\\cell\\row\\intbl d\\cell e\\cell f\\cell\\row\\pard z\\par"),
              1);
    const std::vector<int> rows = RowsInOrder();
    ASSERT_FALSE(rows.empty());
    for (int row : rows) {
        const auto cells = Cells(row);
        ASSERT_EQ(cells.size(), 2u) << row;
        EXPECT_EQ(cells[0]->colSpan, 2);
        EXPECT_EQ(cells[0]->width, 2500);
        EXPECT_TRUE(cells[0]->borderSides & BORDER_RIGHT);
        EXPECT_EQ(cells[1]->width, 1500);
    }
}

TEST_F(RtfTablesFieldsIn, CellWithoutAnyRowAbortsTheRead) {
    rec->flags |= FLAG_STORE_MESSAGES;
    DbWinViewer viewer;  // the read's diagnostic line goes to the viewer
    // The read returns 1 even though it is broken off, so the message id is the only sign of it
    // checked here.
    EXPECT_EQ(Read("text\\cellx1000 more"), 1);
    EXPECT_EQ(gLastMessageId, MSG_READ_ABORTED);
}

TEST_F(RtfTablesFieldsIn, TableGoesOutAndComesBack) {
    ASSERT_EQ(Read("\\trowd\\trleft-300\\trgaph60\\clvertalc\\clbrdrt\\brdrs\\brdrw15\\clshdng2500\\cellx1500"
                   "\\clvmgf\\cellx3000\\intbl a\\cell b\\cell\\row\\pard z\\par"),
              1);
    const std::string first = Written();
    // The writer has its own order of control words: \trgaph comes before \trleft here, although
    // the input has them the other way round. This is why the output isn't compared with the input
    // itself.
    EXPECT_NE(first.find("\\trowd\\trgaph60\\trleft-300\\clvertalc\\clbrdrt\\brdrs\\brdrw15\\clshdng2500\\cellx1500"),
              std::string::npos)
        << first;
    // Once read, the table writes the same bytes each time it goes round.
    ASSERT_EQ(RtfRead(rec, RTFR_BUFFER, nullptr, first.data(), int(first.size())), 1);
    const std::string second = Written();
    ASSERT_EQ(RtfRead(rec, RTFR_BUFFER, nullptr, second.data(), int(second.size())), 1);
    EXPECT_EQ(Written(), second);
}

TEST_F(RtfTablesFieldsIn, PageFieldIsOneCharacterAndItsResultIsSkipped) {
    ASSERT_EQ(Read("a{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}b\\par"), 1);
    // The field becomes the single character 1, and the 7 from its result group doesn't appear.
    EXPECT_EQ(LineText(0), std::string("a1b\x15"));
    EXPECT_EQ(FormatAt(0, 1).fieldId, FIELD_PAGE);
    EXPECT_EQ(FormatAt(0, 0).fieldId, FIELD_NONE);
}

TEST_F(RtfTablesFieldsIn, SymbolFieldsGiveTheirCharacter) {
    // The doubled backslashes are for two readers: C++ turns four into two, and RTF turns two into
    // one, so the field code holds \f and \s.
    ASSERT_EQ(Read("x{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt}}"
                   "{\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 12}{\\fldrslt J}}y\\par"),
              1);
    // Code 183 arrives as byte 0x95, the bullet of the Windows Latin character set, in a font
    // other than Symbol. Code 74 is J and keeps Wingdings at 12 points. The y after it checks that
    // the field's font ends with the field.
    EXPECT_EQ(LineText(0), std::string("x\x95Jy\x15"));
    EXPECT_STRCASENE(FormatAt(0, 1).typeFace, "Symbol") << "183 is a bullet in the current font";
    EXPECT_STRCASEEQ(FormatAt(0, 2).typeFace, "Wingdings");
    EXPECT_EQ(FormatAt(0, 2).pointSize, 12);
    EXPECT_STRCASENE(FormatAt(0, 3).typeFace, "Wingdings");
}

TEST_F(RtfTablesFieldsIn, SymbolCodesThatWouldBeStructureGiveNothing) {
    // 20 is a control code below the space. 276 doesn't fit in a byte, and cut to one it would be
    // 20 again (276 - 256). Both fields have to leave no character and no extra line.
    ASSERT_EQ(Read("x{\\field{\\*\\fldinst SYMBOL 20}{\\fldrslt}}{\\field{\\*\\fldinst SYMBOL 276}{\\fldrslt}}y\\par"), 1);
    EXPECT_EQ(LineText(0), std::string("xy\x15"));
    EXPECT_EQ(rec->totalLines, 1);
}

TEST_F(RtfTablesFieldsIn, OtherFieldsKeepTheirCodeAsProtectedText) {
    ASSERT_EQ(Read("{\\field{\\*\\fldinst DATE \\\\@ \"d\"}{\\fldrslt today}}\\par"), 1);
    const std::string line = LineText(0);
    // The columns 0 to 2 are looked at below, so the line must have at least three characters.
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line[0], '{');
    EXPECT_TRUE(FormatAt(0, 0).style & CSTYLE_PROTECT);
    EXPECT_EQ(FormatAt(0, 0).fieldId, FIELD_CODE);
    // The line has the form of the code in braces followed by the result. The first closing brace
    // therefore ends the code, and "today" starts right after it.
    const size_t close = line.find('}');
    ASSERT_NE(close, std::string::npos) << line;
    EXPECT_NE(line.substr(0, close).find("DATE"), std::string::npos) << line;
    EXPECT_EQ(FormatAt(0, 2).fieldId, FIELD_CODE);
    EXPECT_TRUE(FormatAt(0, int(close)).style & CSTYLE_PROTECT);
    EXPECT_EQ(line.substr(close + 1, 5), "today");
    EXPECT_EQ(FormatAt(0, int(close) + 1).fieldId, FIELD_RESULT);
    // The field goes out as a field and comes back the same.
    const std::string out = Written();
    EXPECT_NE(out.find("{\\field{\\*\\fldinst"), std::string::npos) << out;
    EXPECT_NE(out.find("{\\fldrslt"), std::string::npos) << out;
    ASSERT_EQ(RtfRead(rec, RTFR_BUFFER, nullptr, out.data(), int(out.size())), 1);
    EXPECT_EQ(LineText(0), line);
}

TEST_F(RtfTablesFieldsIn, TwoBookmarksChainOnTheFirstCharacterAfterThem) {
    ASSERT_EQ(Read("x{\\*\\bkmkstart one}{\\*\\bkmkstart two}word{\\*\\bkmkend one}\\par"), 1);
    int line = 0, col = 0;
    ASSERT_TRUE(Find('w', &line, &col));
    // The tag ids are held per character and must be locked for reading. The id is copied out
    // before the unlock; 0 would mean no tag on this character.
    uint16_t* tags = LockLineTagIds(rec, line);
    ASSERT_NE(tags, nullptr);
    const int head = tags[col];
    UnlockLineTagIds(rec, line);
    ASSERT_GT(head, 0);
    EXPECT_STREQ(rec->tagTable[head].name, "one");
    // Both bookmarks sit on the w, so the character holds the first one's id and the second hangs
    // on its next link, in the order they were read.
    const int next = rec->tagTable[head].next;
    ASSERT_GT(next, 0);
    EXPECT_STREQ(rec->tagTable[next].name, "two");
    const std::string out = Written();
    // Each bookmark goes out as a point, with its end right behind its start. The end of "one"
    // after the word isn't kept as a range, and "two", which had no end in the input, gets one.
    EXPECT_NE(out.find("{\\*\\bkmkstart one}{\\*\\bkmkend one}{\\*\\bkmkstart two}{\\*\\bkmkend two}word"),
              std::string::npos)
        << out;
}

TEST_F(RtfTablesFieldsIn, UnsafeLinkedPictureLeavesTheFieldToItsResult) {
    // The backslashes are halved three times, by C++, by RTF and by the field code: 16 before the
    // server name become 8, 4 and then 2, and 8 become a single one. The path is thus
    // \\server\share\a.bmp, a network path.
    ASSERT_EQ(Read("{\\field{\\*\\fldinst INCLUDEPICTURE \"\\\\\\\\\\\\\\\\server\\\\\\\\share\\\\\\\\a.bmp\"}"
                   "{\\fldrslt shown}}\\par"),
              1);
    // No picture character may come before the result text, so "shown" has to start at column 0.
    EXPECT_EQ(LineText(0).substr(0, 5), "shown");
}

}  // namespace
