/*
 * Changes case, trims, copies, quotes and searches byte strings, and turns decimal numbers into
 * text and back. Code that must respect double-byte characters steps by MbcsCharBytes and stops
 * when it gives 0. A capacity counts the terminating zero, and text that does not fit is cut.
 * FLAG_DECIMAL_COMMA in the instance chooses the decimal separator in both directions.
 */
#include "foundation/string_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading blanks, an optional sign, digits with an optional point and
// fraction (at least one digit), an optional exponent; reading stops at the
// first character that does not fit.  "inf", "nan" and hex are not numbers.
double ParseDecimal(const char* s) {
    while (*s == ' ') ++s;
    // Only characters that passed the checks are collected, so strtod cannot apply its own wider
    // syntax to the input.
    std::string number;
    if (*s == '+' || *s == '-') number += *s++;
    int digits = 0;
    for (; IsDigit(*s); ++s, ++digits) number += *s;
    if (*s == '.') {
        number += *s++;
        for (; IsDigit(*s); ++s, ++digits) number += *s;
    }
    if (digits == 0) return 0.0;
    if (*s == 'e' || *s == 'E') {
        // The exponent is built aside and joined only once a digit is found: "2e+" reads as 2,
        // "2e+3" as 2000.
        const char* e = s + 1;
        std::string exponent = "e";
        if (*e == '+' || *e == '-') exponent += *e++;
        if (IsDigit(*e)) {
            for (; IsDigit(*e); ++e) exponent += *e;
            number += exponent;
        }
    }
    return strtod(number.c_str(), nullptr);
}

// ASCII upper and lower case differ only in bit 0x20, so one flip serves both directions: 0x41 'A'
// becomes 0x61 'a'.
char CaseShift(char c, char from, char to) { return c >= from && c <= to ? static_cast<char>(c ^ 0x20) : c; }

// Changes the single-byte letters from..to only: both bytes of a double-byte
// character stay as they are.
char* ShiftSingleByteLetters(char* s, char from, char to) {
    for (char* p = s; int step = MbcsCharBytes(p); p += step)
        if (step == 1) *p = CaseShift(*p, from, to);
    return s;
}

}  // namespace

int StrLenOrZero(const char* s) { return s ? static_cast<int>(strlen(s)) : 0; }

char* LowerCaseString(char* s) {
    if (!s) return s;
    if (!gMbcsMode) {
        PlatformLowerCase(s, static_cast<int>(strlen(s)));
        return s;
    }
    return ShiftSingleByteLetters(s, 'A', 'Z');
}

char* UpperCaseString(char* s) {
    if (!s) return s;
    if (!gMbcsMode) {
        PlatformUpperCase(s, static_cast<int>(strlen(s)));
        return s;
    }
    return ShiftSingleByteLetters(s, 'a', 'z');
}

// The lead array runs parallel to the text; a byte with a nonzero entry is left alone, and a null
// array marks none.
void LowerCaseMbcs(char* text, const unsigned char* lead) {
    if (!text) return;
    if (!gMbcsMode) {
        LowerCaseString(text);
        return;
    }
    for (int i = 0; text[i]; ++i)
        if (!lead || !lead[i]) text[i] = CaseShift(text[i], 'A', 'Z');
}

char* TrimRight(char* s) {
    if (!s) return s;
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ') --n;
    s[n] = '\0';
    return s;
}

char* TrimLeft(char* s) {
    if (!s) return s;
    size_t skip = 0;
    while (s[skip] == ' ') ++skip;
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    if (skip) memmove(s, s + skip, strlen(s + skip) + 1);
    return s;
}

char* TrimString(char* s) { return TrimLeft(TrimRight(s)); }

// Returns the number of bytes copied, at most capacity - 1: n of 10 with a capacity of 8 copies 7.
// The source is not searched for a terminator, so it must hold the bytes asked for.
int CopyChars(char* target, const char* source, int n, int capacity) {
    if (!target || capacity <= 0) return 0;
    int copied = source ? std::clamp(n, 0, capacity - 1) : 0;
    if (copied) memmove(target, source, static_cast<size_t>(copied));
    target[copied] = '\0';
    return copied;
}

// Unlike a capacity, max leaves out the terminator: the target needs max + 1 bytes.
void CopyTextBounded(char* out, const char* text, size_t max) {
    size_t n = text ? strnlen(text, max) : 0;
    if (n) memcpy(out, text, n);
    out[n] = '\0';
}

char* QuoteString(char* s, int capacity) {
    if (!s || capacity <= 0) return s;
    if (capacity < 3) {
        s[0] = '\0';  // not even the two quotes fit
        return s;
    }
    // Two quotes and the terminator take three bytes: a capacity of 10 keeps 7 characters. The
    // text moves right before the opening quote overwrites its first byte.
    int kept = std::min(static_cast<int>(strlen(s)), capacity - 3);
    memmove(s + 1, s, static_cast<size_t>(kept));
    s[0] = '"';
    s[kept + 1] = '"';
    s[kept + 2] = '\0';
    return s;
}

char* UnquotePath(const char* s, char* target, int capacity) {
    if (!target || capacity <= 0) return target;
    int written = 0;
    bool afterBackslash = false;
    // By characters: a second byte equal to '\' is part of its character.
    for (const char* p = s ? s : ""; int step = MbcsCharBytes(p); p += step) {
        bool backslash = step == 1 && *p == '\\';
        bool dropped = (step == 1 && *p == '"') || (backslash && afterBackslash);
        // Set even for a dropped backslash, so a run of three shrinks to one.
        afterBackslash = backslash;
        if (dropped) continue;
        if (written + step > capacity - 1) break;
        memcpy(target + written, p, static_cast<size_t>(step));
        written += step;
    }
    target[written] = '\0';
    return TrimString(target);
}

// Writes each backslash n times, or drops it when n is 0 or less. The result counts the
// terminator: a\b with n of 2 gives a\\b and returns 5.
int RepeatBackslashes(const char* s, char* target, int n, int capacity) {
    if (!target || capacity <= 0) return 0;
    int written = 0;
    const char* p = s ? s : "";
    while (int step = MbcsCharBytes(p)) {
        bool backslash = step == 1 && *p == '\\';
        int bytes = backslash ? std::max(n, 0) : step;
        int room = capacity - 1 - written;
        if (bytes > room) {
            // As many backslashes as fit; never half a character.
            if (backslash) memset(target + written, '\\', static_cast<size_t>(room));
            written += backslash ? room : 0;
            break;
        }
        if (backslash)
            memset(target + written, '\\', static_cast<size_t>(bytes));
        else
            memcpy(target + written, p, static_cast<size_t>(bytes));
        written += bytes;
        p += step;
    }
    target[written] = '\0';
    return written + 1;
}

char* FindCharInString(const char* s, int ch) {
    // Zero is refused because strchr would find the terminator and return a pointer to it.
    if (!s || (ch & 0xFF) == 0) return nullptr;
    return const_cast<char*>(strchr(s, static_cast<char>(ch)));
}

// Compares bytes up to n without stopping at a zero; n itself means not found.
int FindCharIndex(const char* bytes, int ch, int n) {
    if (!bytes) return n;
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(bytes[i]) == static_cast<unsigned char>(ch)) return i;
    return n;
}

// Without a match the result is the length of the string, not -1.
int FindSubString(const char* s, const char* sought) {
    if (!s) return 0;
    const char* found = sought ? strstr(s, sought) : nullptr;
    return found ? static_cast<int>(found - s) : static_cast<int>(strlen(s));
}

// Finds the last match: "bc" in "abcabc" with n of 6 gives 4. A sought text longer than n skips
// the loop and gives n.
int FindSubStringBack(const char* bytes, const char* sought, int n) {
    if (!bytes || !sought) return n;
    int length = static_cast<int>(strlen(sought));
    for (int i = n - length; i >= 0; --i)
        if (memcmp(bytes + i, sought, static_cast<size_t>(length)) == 0) return i;
    return n;
}

double StrToDecimal(const InstanceRecord* rec, const char* s) {
    if (!s) return 0.0;
    if (!(rec && (rec->flags & FLAG_DECIMAL_COMMA))) return ParseDecimal(s);
    // The dialogs' fields are read up to their length; the copy is cut there.
    char copy[DECIMAL_FIELD_MAX + 1];
    size_t n = strnlen(s, DECIMAL_FIELD_MAX);
    memcpy(copy, s, n);
    copy[n] = '\0';
    // Both separators are swapped, so "12,5" reads as 12.5, while in "1.234" the point becomes a
    // comma and ends the number at 1.
    for (size_t i = 0; i < n; ++i) {
        if (copy[i] == '.')
            copy[i] = ',';
        else if (copy[i] == ',')
            copy[i] = '.';
    }
    return ParseDecimal(copy);
}

// The target must have room for DECIMAL_TEXT_MAX bytes; longer text is cut there. Infinities and
// NaN are written as zero.
char* DecimalToStr(const InstanceRecord* rec, double value, int decimals, char* target) {
    if (!target) return target;
    char separator = rec && (rec->flags & FLAG_DECIMAL_COMMA) ? ',' : '.';
    if (!std::isfinite(value)) value = 0.0;
    std::string out;
    if (!(value >= 0)) {
        out += '-';
        value = -value;
    }
    // Whole numbers are kept in 64 bits, saturated: the text stays bounded.
    constexpr double WHOLE_MAX = 9.2e18;
    double whole = std::floor(value);
    int64_t wholePart = static_cast<int64_t>(std::min(whole, WHOLE_MAX));
    decimals = std::min(decimals, DECIMAL_PLACES_MAX);
    if (decimals > 0) {
        int64_t scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        double scaled = (value - whole) * static_cast<double>(scale);
        int64_t fraction = static_cast<int64_t>(std::floor(scaled));
        if (scaled - static_cast<double>(fraction) >= 0.5) ++fraction;
        // Rounding can fill the fraction: 2.996 with two decimals scales to 99.6, rounds to 100
        // and carries, giving 3.00.
        if (fraction >= scale) {
            ++wholePart;
            fraction = 0;
        }
        // A whole part of 0 is left out before the separator, so 0.05 with two decimals gives
        // ".05"; the padding below restores the zero ahead of the 5.
        if (wholePart > 0) out += std::to_string(wholePart);
        out += separator;
        std::string digits = std::to_string(fraction);
        out.append(static_cast<size_t>(decimals) - std::min(digits.size(), static_cast<size_t>(decimals)), '0');
        out += digits;
    } else if (wholePart > 0) {
        out += std::to_string(wholePart);
    }
    size_t n = std::min(out.size(), static_cast<size_t>(DECIMAL_TEXT_MAX - 1));
    memcpy(target, out.data(), n);
    target[n] = '\0';
    return target;
}

void* OffsetPointer(void* p, int offset) { return p ? static_cast<char*>(p) + offset : nullptr; }

int GetByteAt(const void* p, int offset) { return p ? static_cast<const unsigned char*>(p)[offset] : 0; }

int RoundToMultiple(int value, int step) {
    if (step == 0) return value;
    // Widened to 64 bits because INT_MIN has no positive counterpart in an int. Rounding the
    // magnitude keeps both signs alike: with a step of 5, 8 gives 10 and -8 gives -10.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int64_t rounded = ((magnitude + step / 2) / step) * step;
    if (value < 0) rounded = -rounded;
    if (value == 0) rounded = 0;
    // Rounding up near INT_MAX can pass the int range; the result is then the limit itself, which
    // need not be a multiple of the step.
    return static_cast<int>(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX));
}

int SwapInts(int& a, int& b) {
    int t = a;
    a = b;
    b = t;
    return 1;
}
