// The one search engine behind Find, Replace, the repeat commands and the
// host's search: it works on display lines and lets a match run on into the
// following lines, so a match may cross a wrap point.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "ui/ui.h"

namespace {

// The system's lower-case mapping of every byte, taken once: single-byte code
// pages map byte by byte, so a table folds a window without a system call.
struct LowerTable {
    unsigned char map[256];
    LowerTable() {
        char bytes[256];
        for (int i = 0; i < 256; ++i) bytes[i] = char(i);
        PlatformLowerCase(bytes + 1, 255);
        for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(bytes[i]);
    }
};

const LowerTable& Lower() {
    static const LowerTable table;
    return table;
}

void FoldCase(char* text, const uint8_t* lead, int count) {
    if (gMbcsMode) {
        for (int i = 0; i < count; ++i)
            if (text[i] >= 'A' && text[i] <= 'Z' && (!lead || !lead[i])) text[i] = char(text[i] - 'A' + 'a');
        return;
    }
    const unsigned char* map = Lower().map;
    for (int i = 0; i < count; ++i) text[i] = char(map[static_cast<unsigned char>(text[i])]);
}

uint32_t StyleOfFormat(const InstanceRecord* rec, int formatId) {
    if (!rec->fontTable || formatId < 0 || formatId >= rec->totalFonts) return 0;
    return rec->fontTable[formatId].style;
}

// The characters of one line and of the lines after it, as far as a match
// that starts in the line can reach.
struct SearchWindow {
    std::vector<char> text;
    std::vector<uint8_t> lead;
    std::vector<uint16_t> fmt;
    struct Segment {
        int line;
        int start;  // index of the line's first character in the window
        int count;
    };
    std::vector<Segment> segments;
    int size = 0;    // characters held
    int usable = 0;  // characters a match may use

    // Lines first .. lastLine; on lastLine only the columns up to lastCol.
    // fold: lowered on the way in (in one pass with the copy).
    void fill(InstanceRecord* rec, int first, int lastLine, int lastCol, int n, bool withFormats, bool fold) {
        const int firstLen = LineLength(rec, first);
        const int want = firstLen + n;
        if (int(text.size()) < want + 1) text.resize(want + 1);
        if (gMbcsMode && int(lead.size()) < want + 1) lead.resize(want + 1);
        if (withFormats && int(fmt.size()) < want + 1) fmt.resize(want + 1);
        segments.clear();
        size = 0;
        for (int l = first; l <= lastLine && size < want; ++l) {
            int len = LineLength(rec, l);
            if (l == lastLine) len = std::min(len, lastCol + 1);
            if (len <= 0) continue;
            int take = std::min(len, want - size);
            const bool direct = fold && !gMbcsMode;
            if (gMbcsMode || withFormats)
                GetLineChars(rec, l, 0, take, nullptr, gMbcsMode ? lead.data() + size : nullptr,
                             withFormats ? fmt.data() + size : nullptr, nullptr);
            if (!direct) memcpy(text.data() + size, LineAt(rec, l)->text, size_t(take));
            if (direct) {
                const unsigned char* map = Lower().map;
                const char* from = LineAt(rec, l)->text;
                char* to = text.data() + size;
                for (int k = 0; k < take; ++k) to[k] = char(map[static_cast<unsigned char>(from[k])]);
            } else if (fold) {
                FoldCase(text.data() + size, lead.data() + size, take);
            }
            segments.push_back({l, size, take});
            size += take;
        }
        // A match that starts in the next line is found when that line is searched.
        usable = size == want ? size - 1 : size;
    }

    // The document position of window index k (k may be size: just after the end).
    void position(int k, int* line, int* col) const {
        for (const Segment& s : segments) {
            if (k < s.start + s.count) {
                *line = s.line;
                *col = k - s.start;
                return;
            }
        }
        const Segment& s = segments.back();
        *line = s.line;
        *col = k - s.start;
    }
};

struct SearchPattern {
    std::vector<char> text;
    std::vector<uint8_t> lead;
    int n = 0;
};

bool MakePattern(const char* source, bool matchCase, SearchPattern* p) {
    char* text = nullptr;
    uint8_t* lead = nullptr;
    int n = SplitMbcsAlloc(source, &text, &lead);
    bool ok = text && (lead || !gMbcsMode);
    if (ok && n > 0) {
        p->text.assign(text, text + n);
        if (lead) p->lead.assign(lead, lead + n);
        p->n = n;
        if (!matchCase) FoldCase(p->text.data(), lead ? p->lead.data() : nullptr, n);
    }
    OurFree(text);
    OurFree(lead);
    return ok && n > 0;
}

// First occurrence of the pattern's bytes starting in [from, lastStart].
int FindForward(const SearchWindow& w, const SearchPattern& p, int from, int lastStart) {
    const char first = p.text[0];
    const char* base = w.text.data();
    for (int k = from; k <= lastStart;) {
        const void* hit = memchr(base + k, first, size_t(lastStart - k + 1));
        if (!hit) return -1;
        k = int(static_cast<const char*>(hit) - base);
        if (memcmp(base + k + 1, p.text.data() + 1, size_t(p.n - 1)) == 0) return k;
        ++k;
    }
    return -1;
}

int FindBackward(const SearchWindow& w, const SearchPattern& p, int lastStart) {
    for (int k = lastStart; k >= 0; --k)
        if (w.text[k] == p.text[0] && memcmp(w.text.data() + k + 1, p.text.data() + 1, size_t(p.n - 1)) == 0) return k;
    return -1;
}

bool LeadBytesMatch(const SearchWindow& w, const SearchPattern& p, int k) {
    if (!gMbcsMode || p.lead.empty()) return true;
    return memcmp(w.lead.data() + k, p.lead.data(), size_t(p.n)) == 0;
}

}  // namespace

bool IsWordDelimiter(const InstanceRecord* rec, int ch) {
    static const char kDelimiters[] = " ,:<>?;'!@#$%^&*()-+=|\\/~01234567890";
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 0) return false;
    for (const char* b = rec->breakChars; *b; ++b)
        if (static_cast<unsigned char>(*b) == c) return true;
    if (strchr(kDelimiters, c)) return true;
    return c == CHAR_TAB || c == rec->paraChar || c == rec->cellChar;
}

// The position n characters on from (line, col), counted over the
// characters of the lines (empty lines have none), clamped to the end.
void AdvanceChars(InstanceRecord* rec, int line, int col, int n, int* outLine, int* outCol) {
    int l = line, c = col + n;
    while (l < rec->totalLines - 1 && c > LineLength(rec, l)) {
        c -= LineLength(rec, l);
        ++l;
        while (l < rec->totalLines - 1 && LineLength(rec, l) == 0) ++l;
    }
    *outLine = l;
    *outCol = std::min(c, LineLength(rec, l));
}

int SelectCharRange(InstanceRecord* rec, int line, int col, int n) {
    int el, ec;
    AdvanceChars(rec, line, col, n, &el, &ec);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->stretchHilight = 0;
    rec->hilightBegLine = line;
    rec->hilightBegCol = col;
    rec->hilightEndLine = el;
    rec->hilightEndCol = ec;
    return 1;
}

int SearchText(InstanceRecord* rec, const char* pattern, int letter, int startLine, int startCol, int endLine,
               int endCol) {
    if (!pattern || !pattern[0] || rec->totalLines <= 0) return 0;
    const bool matchCase = (rec->searchFlags & SRCH_CASE) != 0;
    SearchPattern p;
    if (!MakePattern(pattern, matchCase, &p)) return 0;
    const int n = p.n;
    const bool wholeWord = (rec->searchFlags & SRCH_WHOLE_WORD) != 0;
    const bool skipHidden = (rec->searchFlags & SRCH_SKIP_HIDDEN) && !rec->showHiddenText;
    const int lastLine = rec->totalLines - 1;
    const int colMax = std::max(rec->maxLineLen - 1, 0);

    int a, b, e, c;
    bool forward;
    switch (letter) {
        case SDIR_FROM_START:
        case SDIR_FORWARD:
            a = letter == SDIR_FROM_START ? 0 : rec->curLine;
            b = letter == SDIR_FROM_START ? 0 : rec->curCol;
            e = lastLine;
            c = std::max(LineLength(rec, lastLine) - 1, 0);
            forward = true;
            break;
        case SDIR_BACKWARD:
            a = rec->curLine;
            b = rec->curCol;
            e = 0;
            c = 0;
            forward = false;
            break;
        case SDIR_RANGE_FORWARD:
        case SDIR_RANGE_BACKWARD:
            a = startLine;
            b = startCol;
            e = endLine;
            c = endCol;
            forward = letter == SDIR_RANGE_FORWARD;
            break;
        default:
            return 0;
    }
    a = std::clamp(a, 0, lastLine);
    e = std::clamp(e, 0, lastLine);
    b = std::clamp(b, forward ? 0 : -1, colMax);
    c = std::clamp(c, 0, colMax);
    if (forward ? a > e : a < e) return 0;

    // Made per search: a thread-local object with a destructor is not safe here
    // (the runtime may free its storage before running its destructor at thread exit).
    SearchWindow w;
    int foundLine = -1, foundCol = -1;
    auto isDelim = [&](int k) { return IsWordDelimiter(rec, static_cast<unsigned char>(w.text[k])); };
    auto hiddenAt = [&](int k) { return (StyleOfFormat(rec, w.fmt[k]) & CSTYLE_HIDDEN) != 0; };

    if (forward) {
        int i = a, col = b;
        while (i <= e && foundLine < 0) {
            const int len = LineLength(rec, i);
            if (len <= col) {
                ++i;
                col = 0;
                continue;
            }
            w.fill(rec, i, e, c, n, skipHidden, !matchCase);
            // On line e the window ends at column c, so every match ends there or before.
            const int lastStart = w.usable - n;
            int next = -1;  // where the scan goes on in this window; -1: the next line
            int nextLine = i + 1, nextCol = 0;
            for (int k = col; k <= lastStart;) {
                k = FindForward(w, p, k, lastStart);
                if (k < 0) break;
                if (!LeadBytesMatch(w, p, k)) {
                    ++k;  // only this occurrence is passed over
                    continue;
                }
                if (wholeWord) {
                    bool beforeOk = k == 0 || (i == a && k == b) || isDelim(k - 1);
                    int endLineOf, endColOf;
                    w.position(k + n - 1, &endLineOf, &endColOf);
                    bool atRangeEnd = endLineOf == e && endColOf == c;
                    bool afterOk = atRangeEnd || k + n >= w.size || isDelim(k + n);
                    if (!beforeOk || !afterOk) {
                        k += n;
                        continue;
                    }
                }
                if (skipHidden) {
                    int h = -1;
                    for (int j = k; j < k + n && h < 0; ++j)
                        if (hiddenAt(j)) h = j;
                    if (h >= 0) {
                        // Go on after the hidden run that begins there, wherever it ends.
                        int hl, hc;
                        w.position(h, &hl, &hc);
                        int vl = hl, vc = hc;
                        if (!LocateStyleChar(rec, CSTYLE_HIDDEN, 0, &vl, &vc, 1)) {
                            next = -2;
                            break;
                        }
                        if (vl == i) {
                            k = vc;
                            continue;
                        }
                        nextLine = vl;
                        nextCol = vc;
                        next = -3;
                        break;
                    }
                }
                foundLine = i;
                foundCol = k;
                break;
            }
            if (foundLine >= 0 || next == -2) break;
            if (next == -3) {
                i = nextLine;
                col = nextCol;
            } else {
                ++i;
                col = 0;
            }
        }
    } else {
        for (int i = a; i >= e && foundLine < 0; --i) {
            const int len = LineLength(rec, i);
            if (len == 0) continue;
            if (i == a && b < 0) continue;
            // The window runs on towards the start position, never past it.
            w.fill(rec, i, a, b, n, skipHidden, !matchCase);
            if (w.size == 0) continue;
            int limit = i == a ? b : w.usable - 1;  // last column a match may end on
            while (limit >= 0) {
                int lastStart = std::min(limit - n + 1, w.usable - n);
                int k = lastStart >= 0 ? FindBackward(w, p, lastStart) : -1;
                if (k < 0 || (i == e && k < c)) break;
                if (!LeadBytesMatch(w, p, k)) {
                    limit = k + n - 2;
                    continue;
                }
                if (wholeWord) {
                    bool beforeOk = k == 0 || (i == e && k == c) || isDelim(k - 1);
                    // The start position is a word boundary; a rejected occurrence's is not.
                    bool afterOk = (i == a && k + n - 1 == b) || k + n >= w.size || isDelim(k + n);
                    if (!beforeOk || !afterOk) {
                        limit = k - 1;
                        continue;
                    }
                }
                if (skipHidden) {
                    bool hidden = false;
                    for (int j = k; j < k + n && !hidden; ++j) hidden = hiddenAt(j);
                    if (hidden) {
                        limit = k - 1;
                        continue;
                    }
                }
                foundLine = i;
                foundCol = k;
                break;
            }
        }
    }
    if (foundLine < 0) return 0;

    rec->curLine = foundLine;
    rec->curCol = foundCol;
    if (rec->searchFlags & SRCH_SELECT) {
        SelectCharRange(rec, foundLine, foundCol, n);
        PosCurLine(rec, foundLine + 1);
        rec->curCol = foundCol;
        PaintWindow(rec);
    }
    return 1;
}

int ExpandSearchEscapes(InstanceRecord* rec, const char* source, char* destination) {
    if (!source || !destination) return 0;
    const size_t length = strnlen(source, SEARCH_TEXT_LEN + 1);
    if (length > size_t(SEARCH_TEXT_LEN)) return 0;
    if (gMbcsMode) {
        memcpy(destination, source, length + 1);
        return 1;
    }
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        char ch = source[i];
        if (ch == '^' && i + 1 < length) {
            int code = -1;
            switch (source[i + 1]) {
                case 'p':
                    code = rec->paraChar;
                    break;
                case 't':
                    code = CHAR_TAB;
                    break;
                case '^':
                    code = '^';
                    break;
                case '+':
                    code = 151;
                    break;
                case '-':
                    code = 150;
                    break;
                case 'm':
                    code = CHAR_PAGE_BREAK;
                    break;
                case 'b':
                    code = CHAR_SECTION_BREAK;
                    break;
            }
            if (code >= 0) {
                destination[out++] = char(code);
                ++i;
                continue;
            }
        }
        destination[out++] = ch;
    }
    destination[out] = '\0';
    return 1;
}

// Characters of the inclusive range (l1, c1) .. (l2, c2), lines joined.
int CountRangeChars(InstanceRecord* rec, int l1, int c1, int l2, int c2) {
    if (l2 < l1 || (l1 == l2 && c2 < c1)) return -1;
    int count = 0;
    for (int l = l1; l <= l2; ++l) {
        int from = l == l1 ? c1 : 0;
        int to = l == l2 ? std::min(c2, LineLength(rec, l) - 1) : LineLength(rec, l) - 1;
        if (to >= from) count += to - from + 1;
    }
    return count;
}

// The range's characters become the text's: overwritten in place (formats and
// tags kept), the rest deleted, or the text's rest inserted after them.
int ReplaceRange(InstanceRecord* rec, const char* text, int start, int end) {
    if (!text) return 0;
    int l1, c1, l2, c2;
    AbsToRowCol(rec, std::max(start, 0), &l1, &c1);
    AbsToRowCol(rec, std::max(end, 0), &l2, &c2);
    if (end < start) return 0;
    int range = CountRangeChars(rec, l1, c1, l2, c2);
    if (range < 0) return 0;
    char* chars = nullptr;
    uint8_t* lead = nullptr;
    const int m = SplitMbcsAlloc(text, &chars, &lead);
    if (!chars || (gMbcsMode && !lead)) {
        OurFree(chars);
        OurFree(lead);
        return 0;
    }
    ++rec->modifyCount;
    const int over = std::min(range, m);
    int done = 0, line = l1, col = c1;
    while (done < over && line <= l2) {
        int len = LineLength(rec, line);
        int take = std::min(len - col, over - done);
        if (take > 0) {
            PutLineChars(rec, line, col, take, chars + done, lead ? lead + done : nullptr, nullptr, nullptr);
            done += take;
            col += take;
        }
        if (done < over) {
            ++line;
            col = 0;
        }
    }
    // (line, col): just after the overwritten part.
    if (m < range) {
        while (col >= LineLength(rec, line) && line < l2) {
            ++line;
            col = 0;
        }
        int el, ec;
        AdvanceChars(rec, line, col, range - m, &el, &ec);
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->stretchHilight = 0;
        rec->hilightBegLine = line;
        rec->hilightBegCol = col;
        rec->hilightEndLine = el;
        rec->hilightEndCol = ec;
        DeleteCharBlock(rec, 0, 0);
        rec->hilightType = SEL_NONE;
    } else if (m > range) {
        const int savedLine = rec->curLine, savedRow = rec->curRow, savedCol = rec->curCol, savedBegin = rec->beginLine;
        // The rest goes in as typed text does, broken at the longest line.
        std::vector<char> rest;
        for (int i = over; i < m; ++i) {
            if (lead && lead[i]) rest.push_back(char(lead[i]));
            rest.push_back(chars[i]);
        }
        rest.push_back('\0');
        if (range == 0 || col <= LineLength(rec, line)) {
            rec->curLine = line;
            rec->curCol = col;
        }
        InsertTextBuffer(rec, rest.data(), nullptr, nullptr, nullptr, 0);
        rec->curLine = std::min(savedLine, rec->totalLines - 1);
        rec->curRow = savedRow;
        rec->curCol = savedCol;
        rec->beginLine = std::min(savedBegin, rec->totalLines - 1);
    }
    OurFree(chars);
    OurFree(lead);
    // The overwrite itself is no undo step: earlier steps would replay at
    // shifted positions.
    FlushUndo(rec);
    return 1;
}

// The range's bytes, lines joined and terminated; -1 when end lies before start.
int GetRangeText(InstanceRecord* rec, int start, int end, std::string* out) {
    if (end < start) return -1;
    int l1, c1, l2, c2;
    AbsToRowCol(rec, std::max(start, 0), &l1, &c1);
    AbsToRowCol(rec, std::max(end, 0), &l2, &c2);
    out->clear();
    for (int l = l1; l <= l2; ++l) {
        const LineRecord* rl = LineAt(rec, l);
        if (!rl || rl->len <= 0) continue;
        int from = l == l1 ? c1 : 0;
        int to = l == l2 ? std::min(c2, rl->len - 1) : rl->len - 1;
        for (int k = from; k <= to; ++k) {
            if (gMbcsMode && rl->lead && rl->lead[k]) out->push_back(char(rl->lead[k]));
            out->push_back(rl->text[k]);
        }
    }
    return int(out->size());
}
