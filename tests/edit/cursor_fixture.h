#pragma once

// A visible control whose geometry is fixed: every character is CHAR_W
// pixels wide, every row ROW_H pixels high, the text starts at x 0 of the
// text area, and the rows shown are those that fit the text area whole, from
// beginLine on.  Lines are put into the line store directly; PARA marks a
// paragraph end (word wrap joins lines without one into one paragraph).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "edit/undo_recorder.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/instance.h"
#include "tests/foundation/control_unit.h"

constexpr int CHAR_W = 8;
constexpr int ROW_H = 16;
constexpr int ROWS = 5;
constexpr int TEXT_LEFT = 10;  // the text area inside the client area
constexpr int TEXT_TOP = 20;
constexpr char PARA = 21;

// Heights of lines taller than a row, by line.
inline std::map<int, int>& TallLines() {
    static std::map<int, int> lines;
    return lines;
}

// As the painter counts: a row cut by the bottom of the text area is not painted.
inline int FixedLastShown(InstanceRecord* rec) {
    return std::min(rec->beginLine + std::max(1, rec->textHeight / ROW_H) - 1, rec->totalLines - 1);
}
inline int FixedColToPix(InstanceRecord* rec, int col, int line, int mode) {
    return col * CHAR_W + (mode == 1 ? CHAR_W / 2 : 0);
}
inline int FixedPixToCol(InstanceRecord* rec, int x, int line) {
    const LineRecord* rl = LineAt(rec, line);
    int len = rl ? rl->len : 0;
    int col = std::max(0, x) / CHAR_W;
    return rec->wordWrap ? std::clamp(col, 0, std::max(0, len - 1)) : std::min(col, len);
}
inline int FixedPixToColEx(InstanceRecord* rec, int x, int y, int line) { return FixedPixToCol(rec, x, line); }
inline int FixedPixToLine(InstanceRecord* rec, int x, int y) {
    int row = y < 0 ? 0 : y / ROW_H;
    return std::clamp(rec->beginLine + row, rec->beginLine, FixedLastShown(rec));
}
inline int FixedLineToPixY(InstanceRecord* rec, int line) { return (line - rec->beginLine) * ROW_H; }
inline int FixedLineX(InstanceRecord* rec, int line) { return 0; }
inline int FixedHeight(InstanceRecord* rec, int line) {
    auto it = TallLines().find(line);
    return it == TallLines().end() ? ROW_H : it->second;
}

const CursorGeometry kFixedGeometry = {FixedColToPix, FixedPixToCol, FixedPixToColEx, FixedPixToLine, FixedLineToPixY,
                                       FixedLineX,    FixedHeight,   FixedHeight,     FixedLastShown};

class CursorTest : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        TallLines().clear();
        gCursorGeometry = kFixedGeometry;
    }
    void TearDown() override {
        SetShift(false);
        if (window && IsWindow(window)) CloseVyr(window, 1);
        gCursorGeometry = kLayoutGeometry;
        TallLines().clear();
        UnitControlTest::TearDown();
    }

    void Make(int wordWrap, const std::vector<std::string>& lines) {
        CreateParams p = ChildParams(wordWrap);
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        rec->textRect = RECT{TEXT_LEFT, TEXT_TOP, TEXT_LEFT + 40 * CHAR_W, TEXT_TOP + ROWS * ROW_H};
        rec->textWidth = 40 * CHAR_W;
        rec->textHeight = ROWS * ROW_H;
        rec->winHeightRows = ROWS;
        rec->textMetrics.tmAveCharWidth = CHAR_W;
        rec->textMetrics.tmHeight = ROW_H;
        rec->textMetrics.tmExternalLeading = 0;
        rec->fontTable[0].height = ROW_H;
        // The repaint paints into frame 0, which the window layout sized to the text area.
        rec->textFrameTable[0].screenHeight = rec->textFrameTable[0].height = rec->textHeight;
        SetLines(lines);
    }

    void SetLines(const std::vector<std::string>& lines) {
        InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
        if (lines.size() > 1) {
            ASSERT_TRUE(GrowLinePtrArray(rec, int(lines.size()) + 1));
        }
        if (lines.size() > 1) InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER);
        for (int i = 0; i < int(lines.size()); ++i) {
            ASSERT_EQ(LineAlloc(rec, i, LineAt(rec, i)->len, int(lines[i].size())), 1);
            if (!lines[i].empty()) memcpy(LineAt(rec, i)->text, lines[i].data(), lines[i].size());
        }
        rec->curLine = rec->curCol = rec->curRow = rec->beginLine = 0;
        rec->hilightType = SEL_NONE;
    }

    // Lines that each end a paragraph.
    static std::vector<std::string> Paragraphs(std::vector<std::string> lines) {
        for (auto& line : lines) line += PARA;
        return lines;
    }

    std::string Text(int line) const {
        const LineRecord* rl = LineAt(rec, line);
        return rl && rl->len ? std::string(rl->text, rl->len) : std::string();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < rec->totalLines; ++i) out.push_back(Text(i));
        return out;
    }

    void At(int line, int col) {
        rec->curLine = line;
        rec->curCol = col;
        rec->curRow = line - rec->beginLine;
        rec->wantedX = -1;
    }
    void Block(int type, int l1, int c1, int l2, int c2) {
        rec->hilightType = type;
        rec->hilightBegLine = l1;
        rec->hilightBegCol = c1;
        rec->hilightEndLine = l2;
        rec->hilightEndCol = c2;
        rec->stretchHilight = 0;
    }
    void Command(int id) { SendMessageA(window, WM_COMMAND, id, 0); }
    static void SetShift(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // Client point of the left edge of a column (plus dx) in the middle of its row.
    LPARAM Point(int line, int col, int dx = 1) const {
        return MAKELPARAM(TEXT_LEFT + col * CHAR_W + dx - rec->winOrgX,
                          TEXT_TOP + (line - rec->beginLine) * ROW_H + ROW_H / 2);
    }

    int NewFont(uint32_t style) {
        rec->searchExistingFonts = 0;
        return FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", 12, style, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0,
                                0, 0);
    }
    void SetFormat(int line, int column, int count, int formatId) {
        std::vector<uint16_t> ids(count, uint16_t(formatId));
        std::string text = Text(line).substr(column, count);
        ASSERT_EQ(PutLineChars(rec, line, column, count, text.data(), nullptr, ids.data(), nullptr), 1);
    }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};
