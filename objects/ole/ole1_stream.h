#pragma once

// The layout of an OLE 1 stream as documents store it: checked before any of
// it is handed to OLE, since every length in it comes from the file.

#include <cstddef>
#include <cstdint>

constexpr uint32_t OLE1_VERSION = 0x00000501;
constexpr uint32_t OLE1_FORMAT_LINKED = 1;
constexpr uint32_t OLE1_FORMAT_EMBEDDED = 2;
constexpr uint32_t OLE1_FORMAT_PRESENTATION = 5;
constexpr uint32_t OLE1_CLASS_NAME_MAX = 300;  // with its NUL

enum class Ole1Check {
    Ok,
    BadClassName,  // the class name's length runs past the data, is too long or the name lacks its NUL
    BadSize,       // a stated size runs past the data
};

struct Ole1Layout {
    uint32_t formatId = 0;            // 1 linked, 2 embedded
    const char* className = nullptr;  // NUL-terminated, inside the data
    size_t nativeOffset = 0;          // embedded: where the native data starts
    uint32_t nativeSize = 0;
    size_t objectEnd = 0;  // the end of the object part (before its presentation)
};

// size is the bytes the stream may use (never more than the block holds).
Ole1Check CheckOle1Stream(const uint8_t* data, size_t size, Ole1Layout* layout);
// Native data that is a compound file of its own.
bool IsCompoundFile(const uint8_t* data, size_t size);
// A compound file whose sector chains and directory tree stay inside it, end,
// and visit nothing twice: only such a file is opened as a storage.
bool CheckCompoundFile(const uint8_t* data, size_t size);
