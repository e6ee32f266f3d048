#pragma once

// What the benchmarks share: a clock and the generated document.

#include <windows.h>

#include <string>

inline double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

// Paragraph p of a generated document: 5 to 4 + spread words, the same
// document on every run.
inline std::string GeneratedParagraph(int p, int spread) {
    static const char* words[] = {"wrap", "line", "paragraph", "of", "the", "document", "text", "a", "measure"};
    int count = 5 + (p * 37) % spread;
    std::string s;
    for (int w = 0; w < count; ++w) {
        s += words[(p + w) % 9];
        s += ' ';
    }
    return s;
}
