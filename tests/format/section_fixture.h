#pragma once

// A real control whose document is written in a small notation, one string a
// line:
//   "[H" "[F" "[h" "[f"  delimiter lines of a header (17), footer (16),
//                        first-page header (25) and first-page footer (26),
//                        in a paragraph of the block's kind;
//   "h:text" "f:text"    a line of a header or footer paragraph;
//   "#N"                 a section-break line (20) naming section record N;
//   anything else        a body line.
// "|" stands for the paragraph mark (21).  Doc() writes the document back in
// the same notation, so whole documents compare at once; a delimiter in a
// paragraph of the wrong kind reads as "?NN".

#include <cstring>
#include <string>
#include <vector>

#include "foundation/call_log.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"

using Lines = std::vector<std::string>;

class SectionTest : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        ClearCallLog();
        // The notation's lines are not in the wrap's form: pagination takes them as they are.
        SetWrapAheadCutsLines(false);
    }
    void TearDown() override {
        SetWrapAheadCutsLines(true);
        if (window_) DestroyWindow(window_);
        ClearAllocFaults();
        UnitControlTest::TearDown();
    }

    // A word-wrap control; pageMode brings print view with it.
    void Make(bool printView = false, bool pageMode = false) {
        CreateParams p = ChildParams();
        p.printView = printView || pageMode;
        p.pageMode = pageMode;
        window_ = Create(p);
        ASSERT_NE(window_, nullptr);
        rec = Record(window_);
        ASSERT_NE(rec, nullptr);
        ClearCallLog();
    }

    int HeaderPara() { return KindPara(PFLAG_HEADER); }
    int FooterPara() { return KindPara(PFLAG_FOOTER); }

    // Replaces the document; the sections are not recalculated.
    void SetDoc(const Lines& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        if (lines.size() > 1) ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        for (int i = 0; i < int(lines.size()); ++i) SetLine(i, lines[i]);
        rec->curLine = 0;
        rec->curCol = 0;
    }

    Lines Doc() const {
        Lines lines;
        for (int i = 0; i < rec->totalLines; ++i) lines.push_back(Describe(i));
        return lines;
    }

    // Section record n exists, as a copy of record 0 (as a section break makes it).
    void EnsureSection(int n) {
        while (rec->sectionCount <= n) {
            int i = rec->sectionCount++;
            rec->sectionTable[i] = rec->sectionTable[0];
            rec->sectionLinksTable[i] = rec->sectionLinksTable[0];
        }
    }

    std::string Text(int line) const {
        const LineRecord* rl = LineAt(rec, line);
        return rl && rl->len ? std::string(rl->text, rl->len) : std::string();
    }

    // A printer device mode of the given orientation, owned by the control
    // (freed at its close like the one creation makes).
    DEVMODEA* GiveDevMode(int orientation) {
        auto* dm = static_cast<DEVMODEA*>(OurAlloc(sizeof(DEVMODEA)));
        memset(dm, 0, sizeof *dm);
        dm->dmSize = sizeof *dm;
        dm->dmOrientation = short(orientation);
        OurFree(rec->devMode);
        rec->devMode = dm;
        return dm;
    }

    SectionRecord& Sect(int n) { return rec->sectionTable[n]; }
    SectionLinks& Links(int n) { return rec->sectionLinksTable[n]; }

    HWND window_ = nullptr;
    InstanceRecord* rec = nullptr;

private:
    int KindPara(uint32_t kind) {
        const ParaFormat& p = rec->paraTable[0];
        return FindOrAddParaId(rec, 0, p.leftIndent, p.rightIndent, p.firstIndent, p.tabId, p.bulletId, p.auxId,
                               p.aux1Id, p.styleId, p.shading, p.pflags, p.spaceBefore, p.spaceAfter, p.spaceBetween,
                               p.bkColor, (p.flags & ~PFLAG_HDRFTR_MASK) | kind);
    }

    static std::string FromNotation(const std::string& s) {
        std::string text = s;
        for (char& c : text)
            if (c == '|') c = char(CHAR_PARA);
        return text;
    }

    void SetLine(int line, const std::string& entry) {
        static const struct {
            const char* entry;
            int ch;
            uint32_t kind;
        } kDelimiters[] = {{"[H", CHAR_HEADER, PFLAG_HEADER},
                           {"[F", CHAR_FOOTER, PFLAG_FOOTER},
                           {"[h", CHAR_FIRST_HEADER, PFLAG_HEADER},
                           {"[f", CHAR_FIRST_FOOTER, PFLAG_FOOTER}};
        std::string text = entry;
        int para = 0;
        bool isBreak = false;
        int breakId = 0;
        for (const auto& d : kDelimiters) {
            if (entry != d.entry) continue;
            text = std::string(1, char(d.ch));
            para = d.kind == PFLAG_HEADER ? HeaderPara() : FooterPara();
        }
        if (entry.rfind("h:", 0) == 0 || entry.rfind("f:", 0) == 0) {
            para = entry[0] == 'h' ? HeaderPara() : FooterPara();
            text = FromNotation(entry.substr(2));
        } else if (entry.size() > 1 && entry[0] == '#') {
            isBreak = true;
            breakId = std::stoi(entry.substr(1));
            text = std::string(1, char(CHAR_SECTION_BREAK));
        } else if (text == entry) {
            text = FromNotation(entry);
        }
        LineRecord* rl = LineAt(rec, line);
        ASSERT_NE(rl, nullptr);
        ASSERT_EQ(LineAlloc(rec, line, rl->len, int(text.size())), 1);
        if (!text.empty()) memcpy(rl->text, text.data(), text.size());
        rl->para = para;
        int last = text.empty() ? 0 : static_cast<unsigned char>(text.back());
        rl->flags = last == CHAR_PARA ? LFLAG_PARA_END : 0;
        SetHdrFtrDelimFlag(rec, line, text.size() == 1 ? last : 0);
        if (isBreak) {
            if (breakId > 0 && breakId < rec->sectionCapacity) EnsureSection(breakId);
            LineInfo* info = AllocLineInfo(rec, line);
            ASSERT_NE(info, nullptr);
            info->flags = LINFO_SECTION_BREAK;
            info->sectIndex = breakId;
            rl->flags |= LFLAG_BREAK_END | LFLAG_BEFORE_SECTION;
        }
    }

    std::string Describe(int line) const {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) return "<null>";
        std::string text = rl->len ? std::string(rl->text, rl->len) : std::string();
        if (rl->info && (rl->info->flags & LINFO_SECTION_BREAK)) return "#" + std::to_string(rl->info->sectIndex);
        uint32_t kind = LineHdrFtrKind(rec, line);
        if (text.size() == 1) {
            int ch = static_cast<unsigned char>(text[0]);
            const char* entry = ch == CHAR_HEADER         ? "[H"
                                : ch == CHAR_FOOTER       ? "[F"
                                : ch == CHAR_FIRST_HEADER ? "[h"
                                : ch == CHAR_FIRST_FOOTER ? "[f"
                                                          : nullptr;
            if (entry) {
                uint32_t wanted = (ch == CHAR_HEADER || ch == CHAR_FIRST_HEADER) ? PFLAG_HEADER : PFLAG_FOOTER;
                return kind == wanted ? entry : "?" + std::to_string(ch);
            }
        }
        for (char& c : text)
            if (static_cast<unsigned char>(c) == CHAR_PARA) c = '|';
        if (kind == PFLAG_HEADER) return "h:" + text;
        if (kind == PFLAG_FOOTER) return "f:" + text;
        return text;
    }
};

// An empty block of each kind, as the notation writes it.
inline Lines Block(const char* delimiter) {
    std::string d = delimiter;
    std::string inner = (d == "[H" || d == "[h") ? "h:|" : "f:|";
    return {d, inner, d};
}

inline Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
