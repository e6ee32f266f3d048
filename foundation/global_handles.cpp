// Exported global-memory functions: hosts exchange documents, RTF and strings
// as movable handles of exactly the size they hold.  No window is involved, so
// a failure is shown in an ownerless box whatever the flags.

#include <windows.h>

#include <cstring>

#include "foundation/errors.h"
#include "foundation/vyr.h"

namespace {

void ShowOutOfMemory() { MessageBoxA(nullptr, MessageText(MSG_OUT_OF_MEMORY), nullptr, MB_OK); }

// Bytes of the handle's block that lie at and after offset; 0 for a block that
// is smaller, freed or no block at all.
long BytesAfter(HGLOBAL handle, long offset) {
    if (!handle) return 0;
    SIZE_T size = GlobalSize(handle);
    if (size > 0x7FFFFFFF) size = 0x7FFFFFFF;
    long available = static_cast<long>(size) - offset;
    return available > 0 ? available : 0;
}

long Min(long a, long b) { return a < b ? a : b; }

}  // namespace

extern "C" HGLOBAL WINAPI StrToHandle(LPCSTR source, long size) {
    if (size < 0 || (size > 0 && !source)) return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
    if (!handle) {
        ShowOutOfMemory();
        return nullptr;
    }
    if (size == 0) return handle;  // nothing to copy; an empty block cannot be locked
    void* block = GlobalLock(handle);
    if (!block) {
        ShowOutOfMemory();
        GlobalFree(handle);
        return nullptr;
    }
    memcpy(block, source, static_cast<size_t>(size));
    GlobalUnlock(handle);
    return handle;
}

extern "C" HGLOBAL WINAPI StrToHandleInChunks(LPCSTR source, long totalSize, HGLOBAL handle, long offset,
                                              long chunkLength) {
    if (offset < 0 || chunkLength < 0 || !source) return nullptr;
    long length = Min(chunkLength, totalSize - offset);
    // Later chunks go into the host's block, which may be smaller than it claims.
    if (offset != 0) length = Min(length, BytesAfter(handle, offset));
    if (length <= 0) return nullptr;

    bool created = offset == 0;
    if (created) {
        handle = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(totalSize));
        if (!handle) {
            ShowOutOfMemory();
            return nullptr;
        }
    }
    auto* block = static_cast<char*>(GlobalLock(handle));
    if (!block) {
        ShowOutOfMemory();
        if (created) GlobalFree(handle);  // ours; the host's handle is left alone
        return nullptr;
    }
    memcpy(block + offset, source, static_cast<size_t>(length));
    GlobalUnlock(handle);
    return handle;
}

extern "C" int WINAPI HandleToStr(LPSTR destination, long size, HGLOBAL handle) {
    long length = Min(size, BytesAfter(handle, 0));
    if (length > 0) {
        if (!destination) return 0;
        void* block = GlobalLock(handle);
        if (!block) {
            ShowOutOfMemory();
            return 0;
        }
        memcpy(destination, block, static_cast<size_t>(length));
        GlobalUnlock(handle);
    }
    if (handle) GlobalFree(handle);
    return 1;
}

extern "C" int WINAPI HandleToStrInChunks(LPSTR destination, long totalSize, HGLOBAL handle, long offset,
                                          long chunkLength) {
    if (offset < 0) return 0;
    long length = Min(Min(chunkLength, totalSize - offset), BytesAfter(handle, offset));
    if (length <= 0 || !destination) return 0;
    auto* block = static_cast<const char*>(GlobalLock(handle));
    if (!block) {
        ShowOutOfMemory();
        return 0;
    }
    memcpy(destination, block + offset, static_cast<size_t>(length));
    GlobalUnlock(handle);
    if (offset + length >= totalSize) GlobalFree(handle);
    return 1;
}
