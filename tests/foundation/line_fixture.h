#pragma once

// A small control record with a line store and the tables the store reads:
// fonts with chosen style bits and field kinds, paragraph formats of the
// header and footer kinds, and counts of cells and frames.  Reports are
// recorded; every block the store allocates is counted, so a case that leaks
// fails in TearDown.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "foundation/foundation.h"

// Font ids of the fixture.
enum FixtureFont : int {
    F_PLAIN = 0,
    F_BOLD = 1,
    F_PROTECT = 2,
    F_HIDDEN = 3,
    F_PICTURE = 4,
    F_LINK = 5,
    F_FIELD_CODE = 6,
    F_FIELD_RESULT = 7,
    F_FNOTE_TEXT = 8,
    F_FNOTE_REF = 9,
    F_FORM_FIELD = 10,
    F_HIDDEN_LINK = 11,
    F_ITALIC = 12,
    F_UNDERLINE = 13,
    F_COUNT
};

// Paragraph ids of the fixture.
enum FixturePara : int { P_BODY = 0, P_HEADER = 1, P_FOOTER = 2, P_BODY2 = 3, P_COUNT };

// Records the allocator families' live blocks and compares them at the end.
struct LiveBlocks {
    int our = AllocLiveBlocks(ALLOC_OUR);
    int s = AllocLiveBlocks(ALLOC_S);
    int mem = AllocLiveBlocks(ALLOC_MEM);
};

class LineStoreTest : public testing::Test {
protected:
    void SetUp() override {
        savedFlags_ = gDefaultFlags;
        gDefaultFlags |= FLAG_STORE_MESSAGES;
        ResetLastMessage();
        ClearAllocFaults();
        start_ = LiveBlocks();

        rec = new InstanceRecord{};
        rec->flags = FLAG_STORE_MESSAGES;
        rec->wordWrap = 1;
        rec->printerResY = 96;
        rec->maxLineLen = MAX_LINE_LEN;
        rec->paraChar = CHAR_PARA;
        rec->cellChar = CHAR_CELL_END;
        memcpy(rec->breakChars, BREAK_CHARS, sizeof BREAK_CHARS);
        rec->inputFontId = -1;
        rec->firstDirtyLine = 1000;

        struct FontSpec {
            uint32_t style;
            int32_t fieldId;
        };
        static const FontSpec kFonts[F_COUNT] = {
            {0, FIELD_NONE},
            {CSTYLE_BOLD, FIELD_NONE},
            {CSTYLE_PROTECT, FIELD_NONE},
            {CSTYLE_HIDDEN, FIELD_NONE},
            {CSTYLE_PICTURE, FIELD_NONE},
            {CSTYLE_HYPERLINK, FIELD_NONE},
            {0, FIELD_CODE},
            {0, FIELD_RESULT},
            {CSTYLE_FNOTE_TEXT, FIELD_NONE},
            {CSTYLE_FNOTE_REF, FIELD_NONE},
            {0, FIELD_FORM_TEXT},
            {CSTYLE_HIDDEN | CSTYLE_HYPERLINK, FIELD_NONE},
            {CSTYLE_ITALIC, FIELD_NONE},
            {CSTYLE_UNDERLINE, FIELD_NONE},
        };
        for (int i = 0; i < F_COUNT; ++i) {
            fonts_[i].style = kFonts[i].style;
            fonts_[i].fieldId = kFonts[i].fieldId;
        }
        rec->fontTable = fonts_;
        rec->totalFonts = F_COUNT;
        paras_[P_BODY].flags = PFLAG_LEFT;
        paras_[P_HEADER].flags = PFLAG_LEFT | PFLAG_HEADER;
        paras_[P_FOOTER].flags = PFLAG_LEFT | PFLAG_FOOTER;
        paras_[P_BODY2].flags = PFLAG_CENTER;
        rec->paraTable = paras_;
        rec->paraCount = P_COUNT;
        rec->cellCount = 3;
        rec->paraFrameCount = 2;

        // The store as creation leaves it: one empty line in a table of 200.
        rec->lineCapacity = LINE_TABLE_START_CAPACITY;
        rec->lineTable = static_cast<LineRecord**>(OurAlloc((rec->lineCapacity + 1) * int(sizeof(LineRecord*))));
        ASSERT_NE(rec->lineTable, nullptr);
        memset(rec->lineTable, 0, (rec->lineCapacity + 1) * sizeof(LineRecord*));
        rec->totalLines = 1;
        ASSERT_EQ(InitLine(rec, 0), 1);
    }

    void TearDown() override {
        ClearAllocFaults();
        ReleaseStore();
        delete rec;
        LiveBlocks end;
        EXPECT_EQ(end.our, start_.our) << "OurAlloc blocks leaked";
        EXPECT_EQ(end.s, start_.s) << "sAlloc blocks leaked";
        EXPECT_EQ(end.mem, start_.mem) << "MemAlloc blocks leaked";
        gDefaultFlags = savedFlags_;
        ResetLastMessage();
    }

    // What closing a control does with the store: every line, the pool, the table.
    void ReleaseStore() {
        if (!rec->lineTable) return;
        for (int i = 0; i < rec->totalLines; ++i) FreeLine(rec, i);
        for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
        rec->freeLineCount = 0;
        OurFree(rec->lineTable);
        rec->lineTable = nullptr;
    }

    // Makes the document hold exactly these lines (text only, format 0).
    void SetLines(const std::vector<std::string>& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);  // leaves one fresh line
        if (lines.size() > 1) {
            ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        }
        for (int i = 0; i < int(lines.size()); ++i) SetText(i, lines[i]);
    }

    void SetText(int line, const std::string& text) {
        LineRecord* rl = Line(line);
        ASSERT_NE(rl, nullptr);
        ASSERT_EQ(LineAlloc(rec, line, rl->len, int(text.size())), 1);
        if (!text.empty()) memcpy(rl->text, text.data(), text.size());
    }

    // Gives the characters of a line these format ids (through the store's own
    // write, which re-packs uniform ids).
    void SetIds(int line, const std::vector<int>& ids) {
        std::vector<uint16_t> v(ids.begin(), ids.end());
        ASSERT_EQ(int(v.size()), Line(line)->len);
        ASSERT_EQ(PutLineChars(rec, line, 0, int(v.size()), nullptr, nullptr, v.data(), nullptr), 1);
    }

    LineRecord* Line(int line) const { return LineAt(rec, line); }

    std::string Text(int line) const {
        const LineRecord* rl = Line(line);
        return rl && rl->len ? std::string(rl->text, rl->len) : std::string();
    }

    std::vector<int> Ids(int line) const {
        std::vector<int> ids;
        for (int c = 0; c < Line(line)->len; ++c) ids.push_back(GetCharFormatId(rec, line, c));
        return ids;
    }

    std::vector<int> Tags(int line) const {
        std::vector<int> tags;
        const LineRecord* rl = Line(line);
        for (int c = 0; c < rl->len; ++c) tags.push_back(rl->ctid ? rl->ctid[c] : 0);
        return tags;
    }

    static std::string LastRoutine() {
        char extra[128] = {};
        VyrGetLastMessage(nullptr, extra);
        return extra;
    }

    InstanceRecord* rec = nullptr;

private:
    uint32_t savedFlags_ = 0;
    LiveBlocks start_;
    FontEntry fonts_[F_COUNT] = {};
    ParaFormat paras_[P_COUNT] = {};
};

// Runs a case with a fake multi-byte code page: lead bytes 0x81-0x9F and
// 0xE0-0xFC, as in code page 932.
class FakeMbcs {
public:
    FakeMbcs() : savedMode_(gMbcsMode), savedPredicate_(SetLeadBytePredicate(&Cp932Lead)) { gMbcsMode = 1; }
    ~FakeMbcs() {
        gMbcsMode = savedMode_;
        SetLeadBytePredicate(savedPredicate_);
    }
    FakeMbcs(const FakeMbcs&) = delete;
    FakeMbcs& operator=(const FakeMbcs&) = delete;

    static bool Cp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

private:
    int savedMode_;
    LeadBytePredicate savedPredicate_;
};
