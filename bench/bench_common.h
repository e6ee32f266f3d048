#pragma once

// What the benchmarks share: a clock and the generated document.

#include <windows.h>

#include <string>

#include "foundation/vyr.h"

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

// The creation record of a benchmark's control: 800 x 600, word wrap, an
// empty memory document; the caller sets what differs.
inline CreateParams BenchControlParams(HWND host, DWORD style, int pointSize) {
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = style;
    p.defaultPointSize = pointSize;
    p.outputFormat = 4;
    return p;
}
