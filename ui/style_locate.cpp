// Finding characters by the style bits of their formats: runs of them (merge
// fields) and single characters that have or lack the bits (block ends over
// hidden text and footnote marks).

#include <algorithm>

#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "ui/ui.h"

namespace {

// An unknown format counts as style 0. A search for characters that have the bits passes it by,
// while one for characters that lack them stops at it.
uint32_t StyleOfFormat(const InstanceRecord* rec, int formatId) {
    if (!rec->fontTable || formatId < 0 || formatId >= rec->totalFonts) return 0;
    return rec->fontTable[formatId].style;
}

// Pictures carry style bits of their own that a text search must not see.
bool StyleHas(uint32_t style, uint32_t bits) {
    // One common bit is enough; the style need not have all of them.
    if (!(style & bits)) return false;
    return !(style & CSTYLE_PICTURE) || (bits & CSTYLE_PICTURE);
}

// The two searches are not opposites. A picture that carries one of the bits matches neither of
// them, unless bits includes CSTYLE_PICTURE.
bool StyleMatches(uint32_t style, uint32_t bits, bool has) { return has ? StyleHas(style, bits) : !(style & bits); }

// The format ids of one line, released with the scope; packed lines have one id.
class LineFormats {
public:
    // A packed line takes no lock. A missing or empty line, or a lock that yields nothing, leaves
    // length() at 0, which the searches skip.
    LineFormats(InstanceRecord* rec, int line) : rec_(rec), line_(line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || rl->len <= 0) return;
        len_ = rl->len;
        if (IsPackedFormat(rl)) {
            packed_ = true;
            packedId_ = rl->cfmt.packed.id;
        } else {
            ids_ = LockLineFormatIds(rec, line);
        }
    }
    // The searches return from the middle of their loops, so the lock has to be released here.
    ~LineFormats() {
        if (ids_) UnlockLineFormatIds(rec_, line_);
    }
    LineFormats(const LineFormats&) = delete;
    LineFormats& operator=(const LineFormats&) = delete;
    int length() const { return packed_ || ids_ ? len_ : 0; }
    bool packed() const { return packed_; }
    // col must be below length(); that also rules out a null ids_. A packed line ignores col.
    int id(int col) const { return packed_ ? packedId_ : ids_[col]; }

private:
    InstanceRecord* rec_;
    int line_;
    int len_ = 0;
    bool packed_ = false;
    int packedId_ = 0;
    uint16_t* ids_ = nullptr;
};

}  // namespace

// Searches forward from *line and *col and reports the first run. A run never crosses a line end,
// so one that continues on the next line is found as two. Without a hit the result is 0 and the
// arguments stay as they were.
int LocateStyleRun(InstanceRecord* rec, uint32_t bits, int* line, int* col, int* count) {
    if (*line < 0 || *line >= rec->totalLines) return 0;
    int start = std::max(*col, 0);
    // The start column applies to the first line; later lines are read from column 0.
    for (int l = *line; l < rec->totalLines; ++l, start = 0) {
        LineFormats f(rec, l);
        const int len = f.length();
        if (len <= start) continue;
        if (f.packed()) {
            // One format covers the line, so the run reaches its end: length 10 and start 4 give a
            // count of 6.
            if (!StyleHas(StyleOfFormat(rec, f.id(0)), bits)) continue;
            *line = l;
            *col = start;
            *count = len - start;
            return 1;
        }
        // Starting inside a run finds its remainder: with matches in columns 3 to 5 and start 4,
        // the result is column 4, count 2.
        for (int c = start; c < len; ++c) {
            if (!StyleHas(StyleOfFormat(rec, f.id(c)), bits)) continue;
            int end = c + 1;
            while (end < len && StyleHas(StyleOfFormat(rec, f.id(end)), bits)) ++end;
            *line = l;
            *col = c;
            *count = end - c;
            return 1;
        }
    }
    return 0;
}

// The starting position itself is tested in both directions, so a caller that wants the next hit
// must first step past the last one.
int LocateStyleChar(InstanceRecord* rec, uint32_t bits, int has, int* line, int* col, int forward) {
    if (*line < 0 || *line >= rec->totalLines) return 0;
    const bool wantHas = has != 0;
    if (forward) {
        int start = std::max(*col, 0);
        for (int l = *line; l < rec->totalLines; ++l, start = 0) {
            LineFormats f(rec, l);
            const int len = f.length();
            if (len <= start) continue;
            if (f.packed()) {
                if (!StyleMatches(StyleOfFormat(rec, f.id(0)), bits, wantHas)) continue;
                *line = l;
                *col = start;
                return 1;
            }
            for (int c = start; c < len; ++c) {
                if (!StyleMatches(StyleOfFormat(rec, f.id(c)), bits, wantHas)) continue;
                *line = l;
                *col = c;
                return 1;
            }
        }
        return 0;
    }
    for (int l = *line; l >= 0; --l) {
        LineFormats f(rec, l);
        const int len = f.length();
        if (len <= 0) continue;
        // A column beyond the text falls back to the last character; earlier lines are read from
        // their end.
        const int start = l == *line ? std::min(*col, len - 1) : len - 1;
        // A negative column leaves nothing to test on this line, so the search goes on at the end
        // of the line before.
        if (start < 0) continue;
        if (f.packed()) {
            if (!StyleMatches(StyleOfFormat(rec, f.id(0)), bits, wantHas)) continue;
            *line = l;
            *col = start;
            return 1;
        }
        for (int c = start; c >= 0; --c) {
            if (!StyleMatches(StyleOfFormat(rec, f.id(c)), bits, wantHas)) continue;
            *line = l;
            *col = c;
            return 1;
        }
    }
    return 0;
}

// Works on copies, so the caller's variables change on a hit alone. A null pointer or an unknown
// window gives 0, just like no hit.
extern "C" int WINAPI VyrLocateStyle(HWND window, UINT styleBits, int* line, int* col, int* count) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !line || !col || !count) return 0;
        int l = *line, c = *col, n = 0;
        if (!LocateStyleRun(rec, styleBits, &l, &c, &n)) return 0;
        *line = l;
        *col = c;
        *count = n;
        return 1;
    });
}

// Any non-zero has or forward counts as true. As above, the position is written back on a hit
// alone.
extern "C" int WINAPI VyrLocateStyleChar(HWND window, UINT styleBits, int has, int* line, int* col, int forward) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !line || !col) return 0;
        int l = *line, c = *col;
        if (!LocateStyleChar(rec, styleBits, has, &l, &c, forward)) return 0;
        *line = l;
        *col = c;
        return 1;
    });
}
