#pragma once

// The desktop's clipboard as another program uses it: blocks put there byte
// for byte, and read back up to their first NUL.  Every helper closes the
// clipboard before it returns.

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

inline UINT RtfClipboardFormat() { return RegisterClipboardFormatA("Rich Text Format"); }

using ClipboardBlocks = std::vector<std::pair<UINT, std::string>>;

inline void PutOnClipboard(const ClipboardBlocks& blocks) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, bytes] : blocks) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(bytes.size(), 1));
        ASSERT_NE(block, nullptr);
        memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        if (!SetClipboardData(format, block)) GlobalFree(block);
    }
    CloseClipboard();
}

inline void EmptyTheClipboard() { PutOnClipboard({}); }

// The bytes of a format up to its first NUL; "<none>" when it is not there.
inline std::string ClipboardBytes(UINT format) {
    if (!OpenClipboard(nullptr)) return "<busy>";
    std::string out = "<none>";
    if (HANDLE block = GetClipboardData(format)) {
        const char* data = static_cast<const char*>(GlobalLock(block));
        if (data) out.assign(data, strnlen(data, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}
