/*
 * Builds an InstanceRecord by hand and runs WordWrap on it, so that layout tests need neither a
 * window nor a device. SetUp fills the record, makes a line table with one line and then the wrap
 * buffer. A test loads text with SetLines or SetParagraphs, calls WrapAll and compares what Text,
 * Texts or All return. The record merely points at the font, paragraph, tab and section arrays
 * held in the fixture, while the line table, its lines and the four wrap arrays are allocated and
 * have to be given back in TearDown.
 */
#pragma once

// A small document for the layout engine without GDI: one font with synthetic
// widths (7 px a byte, 'M' 10, space 4; height 16, ascent 13) and its printer
// twin at 600 dpi, one paragraph format, an empty tab set, one section of a
// letter page with 1.25 in side margins, a 640 px text area at 96 dpi, and a
// wrap buffer of a chosen size.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "layout/layout.h"

class TestDoc : public testing::Test {
protected:
    void SetUp() override {
        // The flags are global to the process, so TearDown puts this value back before the next
        // test.
        savedFlags_ = gDefaultFlags;
        gDefaultFlags |= FLAG_STORE_MESSAGES;
        ResetLastMessage();
        ClearAllocFaults();
        rec = new InstanceRecord{};
        rec->flags = FLAG_STORE_MESSAGES;
        rec->wordWrap = 1;
        rec->resX = rec->resY = rec->screenResX = rec->screenResY = 96;
        rec->printerResX = rec->printerResY = 600;
        rec->textWidth = 640;
        rec->textHeight = 400;
        rec->winHeightRows = 25;
        rec->maxLineLen = MAX_LINE_LEN;
        rec->paraChar = CHAR_PARA;
        rec->cellChar = CHAR_CELL_END;
        rec->wrapLineStep = 1;
        rec->defaultTabWidth = 720;
        rec->paintFlag = PAINT_ALL;
        rec->rewrapScope = REWRAP_RANGE;
        memcpy(rec->breakChars, BREAK_CHARS, sizeof BREAK_CHARS);

        for (int c = 0; c < 256; ++c) screenWidths_[c] = 7;
        screenWidths_['M'] = 10;
        screenWidths_[' '] = 4;
        // Runs after the 'M' and space exceptions so that they carry over. The division truncates:
        // 7 px gives 43, 10 gives 62 and 4 gives 25.
        for (int c = 0; c < 256; ++c) printerWidths_[c] = screenWidths_[c] * 600 / 96;
        fonts_[0].widths = screenWidths_;
        fonts_[0].height = 16;
        fonts_[0].ascent = 13;
        fonts_[0].inUse = 1;
        devices_[0].widths = printerWidths_;
        devices_[0].height = 100;
        devices_[0].ascent = 81;
        rec->fontTable = fonts_;
        rec->fontDevTable = devices_;
        rec->totalFonts = 1;
        rec->paraTable = paras_;
        rec->paraCount = 1;
        rec->tabTable = tabs_;
        rec->tabCount = 1;
        sections_[0].inUse = 1;
        // The page leaves 8.5 - 2 x 1.25 = 6 in for text, 576 px at 96 dpi, which is narrower than
        // textWidth.
        sections_[0].leftMargin = sections_[0].rightMargin = 1.25f;
        sections_[0].topMargin = sections_[0].bottomMargin = 1.0f;
        sections_[0].columns = 1;
        // Far past the last line, so the section still covers the document when wrapping adds
        // lines.
        sections_[0].lastLine = 1 << 30;
        links_[0].pageWidth = 8.5f;
        links_[0].pageHeight = 11.0f;
        rec->sectionTable = sections_;
        rec->sectionLinksTable = links_;
        rec->sectionCount = 1;
        rec->firstDirtyLine = 1 << 30;

        rec->lineCapacity = LINE_TABLE_START_CAPACITY;
        rec->lineTable = static_cast<LineRecord**>(OurAlloc((rec->lineCapacity + 1) * int(sizeof(LineRecord*))));
        memset(rec->lineTable, 0, (rec->lineCapacity + 1) * sizeof(LineRecord*));
        rec->totalLines = 1;
        InitLine(rec, 0);
        SetBufferSize(20000);
    }

    void TearDown() override {
        ClearAllocFaults();
        // Lines go before the table, through which FreeLine finds them. Records parked in
        // freeLineRecords have left the table and need the second loop.
        for (int i = 0; i < rec->totalLines; ++i) FreeLine(rec, i);
        for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
        OurFree(rec->lineTable);
        FreeBuffer();
        delete rec;
        gDefaultFlags = savedFlags_;
        ResetLastMessage();
    }

    void FreeBuffer() {
        OurFree(rec->wrapBuf);
        OurFree(rec->wrapFonts);
        OurFree(rec->wrapTags);
        OurFree(rec->wrapLead);
        // The other three pointers keep their old values, so new allocations or the end of the
        // record must follow.
        rec->wrapBuf = nullptr;
    }

    // Text in the old buffer is lost. Each array has two entries more than wrapBufSize admits; for
    // 20000 that is 20002 bytes, or 40004 for the 16-bit arrays.
    void SetBufferSize(int size) {
        FreeBuffer();
        rec->wrapBufSize = size;
        rec->wrapBuf = static_cast<char*>(OurAlloc(size + 2));
        rec->wrapFonts = static_cast<uint16_t*>(OurAlloc(2 * (size + 2)));
        rec->wrapTags = static_cast<uint16_t*>(OurAlloc(2 * (size + 2)));
        rec->wrapLead = static_cast<unsigned char*>(OurAlloc(size + 2));
    }

    // The document holds these lines as they are (not yet wrapped).
    void SetLines(const std::vector<std::string>& lines) {
        InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
        // Deleting the whole document still leaves one line, hence one insertion fewer than there
        // are lines.
        if (lines.size() > 1) InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER);
        for (int i = 0; i < int(lines.size()); ++i) {
            LineRecord* rl = LineAt(rec, i);
            ASSERT_TRUE(rl);
            ASSERT_EQ(LineAlloc(rec, i, rl->len, int(lines[i].size())), 1);
            // The line is looked up again because LineAlloc may have replaced the record behind
            // rl.
            if (!lines[i].empty()) memcpy(LineAt(rec, i)->text, lines[i].data(), lines[i].size());
        }
        rec->curLine = rec->curCol = 0;
    }

    // Paragraphs of text, each closed by the paragraph mark, one line each.
    void SetParagraphs(const std::vector<std::string>& paras) {
        std::vector<std::string> lines;
        for (const auto& p : paras) lines.push_back(p + char(CHAR_PARA));
        SetLines(lines);
    }

    // The end line lies far beyond the document, so wrapping runs to its end.
    void WrapAll() { ASSERT_EQ(WordWrap(rec, 0, 1 << 29), 1); }

    std::string Text(int line) const {
        const LineRecord* rl = LineAt(rec, line);
        return rl && rl->len ? std::string(rl->text, rl->len) : std::string();
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < rec->totalLines; ++i) out.push_back(Text(i));
        return out;
    }

    // Joining the lines hides where they break, so a test can check that wrapping lost or added no
    // byte.
    std::string All() const {
        std::string s;
        for (int i = 0; i < rec->totalLines; ++i) s += Text(i);
        return s;
    }

    InstanceRecord* rec = nullptr;
    FontEntry fonts_[4] = {};
    FontDeviceMetrics devices_[4] = {};
    ParaFormat paras_[4] = {};
    TabSet tabs_[4] = {};
    SectionRecord sections_[2] = {};
    SectionLinks links_[2] = {};
    int screenWidths_[256] = {};
    int printerWidths_[256] = {};

private:
    uint32_t savedFlags_ = 0;
};

inline std::string P(const std::string& s) { return s + char(CHAR_PARA); }
