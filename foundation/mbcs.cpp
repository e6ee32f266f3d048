/*
 * Converts strings between raw bytes of the system code page and a split form with one entry per
 * character, and finds lengths, single characters, extensions and directories in them. The walks
 * over characters step by MbcsCharBytes, whose 0 at the terminator ends each loop, so the rule for
 * what counts as a double-byte character sits in one place. That rule depends on gMbcsMode and on
 * IsLeadByte, which a test predicate can override.
 */
#include "foundation/mbcs.h"

#include <cstring>

#include "foundation/memory.h"

namespace {

// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
LeadBytePredicate gLeadBytePredicate = nullptr;

bool IsPathSeparator(unsigned char ch) { return ch == ':' || ch == '\\'; }

}  // namespace

LeadBytePredicate SetLeadBytePredicate(LeadBytePredicate predicate) {
    LeadBytePredicate previous = gLeadBytePredicate;
    gLeadBytePredicate = predicate;
    return previous;
}

bool IsLeadByte(unsigned char byte) { return gLeadBytePredicate ? gLeadBytePredicate(byte) : PlatformIsLeadByte(byte); }

int MbcsCharBytes(const char* s) {
    auto first = static_cast<unsigned char>(s[0]);
    if (!first) return 0;
    // A lead byte at the end of the string, or below 32, is a character by itself.
    if (gMbcsMode && first >= 32 && s[1] != '\0' && IsLeadByte(first)) return 2;
    return 1;
}

int MbcsLength(const char* s) {
    int chars = 0;
    for (int step; (step = MbcsCharBytes(s)) != 0; s += step) ++chars;
    return chars;
}

// Walks from the start, so the cost grows with index. With 0x81 as a lead byte, the bytes 41 81 40
// give 0x41 at index 0, 0x81 * 256 + 0x40 = 33088 at index 1, and 0 from index 2 on.
int MbcsCharAt(const char* s, int index) {
    if (index < 0) return 0;
    for (int step; (step = MbcsCharBytes(s)) != 0; s += step, --index) {
        if (index > 0) continue;
        auto first = static_cast<unsigned char>(s[0]);
        return step == 2 ? first * 256 + static_cast<unsigned char>(s[1]) : first;
    }
    return 0;
}

// Either output may be null, which leaves just the count. Splitting in place works because chars
// never runs ahead of the bytes already read.
int SplitMbcs(const char* source, char* text, char* lead) {
    if (!gMbcsMode) {
        int bytes = static_cast<int>(strlen(source));
        if (text && text != source) memmove(text, source, static_cast<size_t>(bytes) + 1);
        if (lead) memset(lead, 0, static_cast<size_t>(bytes));
        return bytes;
    }
    int chars = 0;
    for (int step; (step = MbcsCharBytes(source)) != 0; source += step, ++chars) {
        // Both bytes are read before anything is written: the text may be the source.
        char first = source[0];
        char second = step == 2 ? source[1] : 0;
        if (text) text[chars] = step == 2 ? second : first;
        if (lead) lead[chars] = step == 2 ? first : 0;
    }
    if (text) text[chars] = '\0';
    if (lead) lead[chars] = '\0';
    return chars;
}

// The inverse of SplitMbcs: text 41 40 with lead 00 81 becomes 41 81 40 and returns 3. The target
// needs up to 2 * count + 1 bytes.
int MakeMbcs(char* target, const char* text, const char* lead, int count) {
    int bytes = 0;
    if (gMbcsMode && lead) {
        for (int i = 0; i < count; ++i) {
            if (lead[i]) target[bytes++] = lead[i];
            target[bytes++] = text[i];
        }
    } else {
        memmove(target, text, static_cast<size_t>(count));
        bytes = count;
    }
    target[bytes] = '\0';
    return bytes;
}

char* MbcsExtension(const char* name, char* out) {
    // Walked by characters, so that a second byte equal to '.', ':' or '\' is
    // never taken for one.
    const char* dot = nullptr;
    for (const char* p = name; int step = MbcsCharBytes(p); p += step) {
        if (step != 1) continue;
        if (*p == '.') dot = p;
        // A dot before a separator belongs to a directory: "a.b\c" has no extension.
        if (IsPathSeparator(static_cast<unsigned char>(*p))) dot = nullptr;
    }
    if (!dot) {
        out[0] = '\0';
        return out;
    }
    // The regions may overlap when out is the name's own buffer, hence memmove.
    memmove(out, dot, strlen(dot) + 1);
    return out;
}

// Keeps the last separator: "C:\dir\f.txt" gives "C:\dir\", and a name without one gives an empty
// string.
char* MbcsDirectory(const char* name, char* out) {
    const char* end = name;  // just after the last separator
    for (const char* p = name; int step = MbcsCharBytes(p); p += step)
        if (step == 1 && IsPathSeparator(static_cast<unsigned char>(*p))) end = p + 1;
    size_t bytes = static_cast<size_t>(end - name);
    memmove(out, name, bytes);
    out[bytes] = '\0';
    return out;
}

// A return of 0 means either an empty string or a failed allocation; only the failure leaves *text
// null.
int SplitMbcsAlloc(const char* s, char** text, uint8_t** lead) {
    *text = nullptr;
    *lead = nullptr;
    if (!s) s = "";
    int bytes = static_cast<int>(strlen(s));
    // There are never more characters than bytes, so the byte length plus the terminator is enough
    // for either array.
    char* textArray = static_cast<char*>(OurAlloc(bytes + 1));
    if (!textArray) return 0;
    if (!gMbcsMode) {
        memcpy(textArray, s, static_cast<size_t>(bytes) + 1);
        *text = textArray;
        return bytes;
    }
    auto* leadArray = static_cast<uint8_t*>(OurAlloc(bytes + 1));
    if (!leadArray) {
        OurFree(textArray);
        return 0;
    }
    int chars = SplitMbcs(s, textArray, reinterpret_cast<char*>(leadArray));
    *text = textArray;
    *lead = leadArray;
    return chars;
}

int MbcsStrLen(const char* s) {
    if (!s) return 0;
    return gMbcsMode ? MbcsLength(s) : static_cast<int>(strlen(s));
}
