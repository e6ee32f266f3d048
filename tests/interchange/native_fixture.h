/*
 * Turns the contents of a control into strings a test can compare, and carries native streams from
 * one control to another in global memory blocks. A test fills a control from Fresh, takes its
 * bytes with Native, may poke them with Put16 or Put32, and passes them to ReadBack, whose new
 * control is then compared with the first or saved again. Windows from Fresh are kept in windows_
 * and the folder is made on first use, so that TearDown can remove both. The global
 * gNativeIoFaults is cleared before and after each test, so no fault setting carries over.
 */
#pragma once

// What the native format tests share: byte helpers, a description of the
// document read back, a temporary folder, and the fixture that makes
// controls and reads streams into new ones.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/foundation.h"
#include "interchange/interchange.h"
#include "interchange/native/native_blocks.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/file_bytes.h"

namespace {

using Bytes = std::string;

// The caller gives the size, because the block itself may be larger than the data in it. A null
// block yields a marker text, so a failed save shows up in a comparison. The block stays the
// caller's to free.
inline Bytes BlockBytes(HGLOBAL block, int size) {
    if (!block) return "<no block>";
    const char* p = static_cast<const char*>(GlobalLock(block));
    Bytes out(p, size_t(size));
    GlobalUnlock(block);
    return out;
}

inline HGLOBAL NewBlock(const Bytes& bytes) {
    // At least one byte is asked for: a movable block of size 0 is made discarded, and locking it
    // would give null. The caller frees the block.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The lines with their paragraph, cell and frame ids and the format of each run.
inline std::string Describe(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        const ParaFormat p = LineParaFormat(rec, line);
        char head[160];
        snprintf(head, sizeof head, "[p%d c%d fr%d li%d fi%d f%x tab%d] ", rl->para, rl->cell, rl->paraFrame,
                 p.leftIndent, p.firstIndent, unsigned(p.flags), p.tabId);
        out += head;
        // Starts again on each line, so a line with text always names its first format, even when
        // the run continues from the line above.
        int lastId = -1;
        for (int col = 0; col < rl->len; ++col) {
            const int id = GetCharFormatId(rec, line, col);
            // A change of id starts a run, but the font's values are printed, not the id. Two
            // documents that number the same fonts differently still describe alike.
            if (id != lastId) {
                const FontEntry& e = rec->fontTable[id];
                char f[120];
                snprintf(f, sizeof f, "<%s %d %x %06lx>", e.typeFace, e.pointSize, unsigned(e.style),
                         (unsigned long)e.textColor);
                out += f;
                lastId = id;
            }
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            // Control and non-ASCII bytes become a backslash and two hex digits, so a tab reads
            // \09.
            if (c < 32 || c >= 127) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\%02x", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
        out += "\n";
    }
    return out;
}

inline std::string LinesOf(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        for (int col = 0; col < rl->len; ++col) {
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            out += c == CHAR_PARA ? '$' : char(c);
        }
        out += '|';
    }
    return out;
}

// The text alone, however the lines were wrapped.
inline std::string TextOf(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line)
        if (const LineRecord* rl = LineAt(rec, line); rl->len > 0) out.append(rl->text, size_t(rl->len));
    return out;
}

inline std::string TempDir() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    char name[MAX_PATH];
    // No separator is needed before the name, as GetTempPathA ends its path with a backslash.
    snprintf(name, sizeof name, "%svyrnative%lu-%lu", dir, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(name, nullptr);
    return name;
}

inline std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // The order of a directory search depends on the file system; sorting makes the list
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
}

inline Bytes FileBytes(const std::string& name) { return ReadFileBytes(name); }
inline void WriteBytes(const std::string& name, const Bytes& bytes) { WriteFileBytes(name, bytes); }

// Where two streams first differ, for a readable failure.
inline std::string FirstDifference(const Bytes& a, const Bytes& b) {
    // Tests compare the result with this word, so a failure prints sizes and offset instead of two
    // binary streams. When one stream is a prefix of the other, the offset is the shorter size: 3
    // and 4 bytes give "sizes 3/4, first difference at 3".
    if (a == b) return "same";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

// The offsets of the 32-bit words in which two records differ, for a readable failure.
inline std::string DifferingWords(const void* a, const void* b, size_t size) {
    // Empty when the records agree. Each entry reads offset:first/second, such as "8:1/0"; up to
    // three bytes left over at the end are not compared.
    std::string out;
    for (size_t i = 0; i + 4 <= size; i += 4)
        if (memcmp(static_cast<const char*>(a) + i, static_cast<const char*>(b) + i, 4)) {
            int32_t x, y;
            memcpy(&x, static_cast<const char*>(a) + i, 4);
            memcpy(&y, static_cast<const char*>(b) + i, 4);
            out += std::to_string(i) + ":" + std::to_string(x) + "/" + std::to_string(y) + " ";
        }
    return out;
}

class NativeFormat : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        gNativeIoFaults = {};
    }
    void TearDown() override {
        gNativeIoFaults = {};
        for (HWND w : windows_) {
            VyrSetModify(w, 0);
            DestroyWindow(w);
        }
        if (!dir_.empty()) {
            // RemoveDirectoryA takes away only an empty folder, so the files go first.
            for (const auto& n : FilesIn(dir_)) DeleteFileA((dir_ + "\\" + n).c_str());
            RemoveDirectoryA(dir_.c_str());
        }
        UnitControlTest::TearDown();
    }
    HWND Fresh(int wordWrap = 1) {
        HWND w = Create(ChildParams(wordWrap));
        // EXPECT, since a fatal ASSERT returns without a value and cannot stand in a function that
        // returns a window.
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    }
    const std::string& Dir() {
        if (dir_.empty()) dir_ = TempDir();
        return dir_;
    }
    // The document as a native block.
    Bytes Native(HWND w) {
        VyrSetOutputFormat(w, 0);
        int size = 0;
        HGLOBAL h = GetVyrBuffer(w, &size);
        Bytes out = BlockBytes(h, size);
        if (h) GlobalFree(h);
        return out;
    }
    // A new control that read the bytes as a block the host keeps.
    HWND ReadBack(const Bytes& bytes, int wordWrap = 1) {
        HWND w = Fresh(wordWrap);
        HGLOBAL h = NewBlock(bytes);
        EXPECT_EQ(SetVyrBuffer(w, h, int(bytes.size()), nullptr, 0), 1);
        GlobalFree(h);
        return w;
    }
    std::vector<HWND> windows_;
    std::string dir_;
};

inline void Sel(HWND w, int l1, int c1, int l2, int c2) { SelectVyrText(w, l1, c1, l2, c2, 0); }
// Both overwrite bytes in place, low byte first on Windows, and never grow the stream: the whole
// value must fit within it.
inline void Put16(Bytes& b, size_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
inline void Put32(Bytes& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

}  // namespace
