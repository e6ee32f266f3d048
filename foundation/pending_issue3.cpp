/*
 * Supplies three families of memory blocks, small byte and string helpers, and the creation and
 * release of line records. Each block must go back to the free routine of its own family, because
 * OurAlloc uses global memory while the other two use the process heap and differ in their live
 * counters. Line records are recycled through a pool in the instance record.
 */
#include "foundation/pending_issue3.h"

#include <windows.h>

#include <cstring>

#include "foundation/errors.h"
#include "foundation/instance.h"

namespace {
AllocCounters gLive = {};
int gFailCountdown = 0;

// With a countdown of 3, two requests pass and the third fails; the counter is then 0, which
// disarms it.
bool InjectedFailure() {
    if (gFailCountdown <= 0) return false;
    return --gFailCountdown == 0;
}

// The extra byte means that a request for 0 bytes still gets a real block. The contents are not
// initialized.
void* HeapBlock(long size, const char* routine, long& counter) {
    void* p = InjectedFailure() || size < 0 ? nullptr : HeapAlloc(GetProcessHeap(), 0, size_t(size) + 1);
    if (!p) {
        ReportError(nullptr, MSG_OUT_OF_MEMORY, routine);
        return nullptr;
    }
    ++counter;
    return p;
}
}  // namespace

AllocCounters LiveAllocations() { return gLive; }
void FailAllocationAfter(int nth) { gFailCountdown = nth; }

// The block stays locked for its whole life, so its address remains valid and GlobalHandle can
// recover the handle from it.
void* OurAlloc(long size) {
    HGLOBAL h = InjectedFailure() || size < 0 ? nullptr : GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size) + 1);
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        ReportError(nullptr, MSG_OUT_OF_MEMORY, "OurAlloc");
        return nullptr;
    }
    ++gLive.our;
    return p;
}

// The new block is obtained first, so on failure the old one is intact and still belongs to the
// caller.
void* OurRealloc(void* block, long size) {
    if (!block) return OurAlloc(size);
    void* p = OurAlloc(size);
    if (!p) return nullptr;
    HGLOBAL h = GlobalHandle(block);
    SIZE_T old = h ? GlobalSize(h) : 0;
    memcpy(p, block, old < SIZE_T(size) + 1 ? old : SIZE_T(size) + 1);
    OurFree(block);
    return p;
}

void OurFree(void* block) {
    if (!block) return;
    HGLOBAL h = GlobalHandle(block);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
    --gLive.our;
}

void* sAlloc(long size) { return HeapBlock(size, "sAlloc", gLive.s); }
// The counter drops only when the heap really released the block.
int sFree(void* block) {
    if (block && HeapFree(GetProcessHeap(), 0, block)) --gLive.s;
    return 1;
}
void* MemAlloc(long size) { return HeapBlock(size, "MemAlloc", gLive.mem); }
int MemFree(void* block) {
    if (block && HeapFree(GetProcessHeap(), 0, block)) --gLive.mem;
    return 1;
}

// The source comes first, unlike memmove; overlapping ranges are allowed.
void MoveBytes(const void* source, void* destination, long count) {
    if (count > 0) memmove(destination, source, size_t(count));
}
void FillBytes(void* destination, int value, long count) {
    if (count > 0) memset(destination, value, size_t(count));
}

// Releases only the record itself, so FreeLine must free what it points to beforehand. Pooled
// records still count as live.
int FreeLinePtr(InstanceRecord* rec, int line) {
    LineRecord*& slot = rec->lineTable[line];
    if (!slot) return 1;
    if (rec->freeLineCount < LINE_POOL_SIZE) rec->freeLineRecords[rec->freeLineCount++] = slot;
    else MemFree(slot);
    slot = nullptr;
    return 1;
}

int InitLine(InstanceRecord* rec, int line) {
    LineRecord* r = rec->freeLineCount > 0 ? rec->freeLineRecords[--rec->freeLineCount]
                                           : static_cast<LineRecord*>(MemAlloc(sizeof(LineRecord)));
    if (!r) {
        ReportError(nullptr, MSG_OUT_OF_MEMORY, "AllocLinePtr");
        return 0;
    }
    // A recycled record still carries the values of its previous line.
    memset(r, 0, sizeof *r);
    // Marks the union as holding a packed id, not a pointer, so that FreeLine does not free it.
    r->cfmt.packed.marker = 0xFFFF;
    // Twelve points in printer units: 600 dots per inch give 100. Multiplying first matters, as 12
    // / 72 alone is 0.
    r->height = rec->printerResY * 12 / 72;
    rec->lineTable[line] = r;
    return 1;
}

int FreeLine(InstanceRecord* rec, int line) {
    LineRecord* r = rec->lineTable[line];
    if (!r) return 1;
    // Text and formats are released only for a positive length, while info is released regardless.
    if (r->len > 0) {
        sFree(r->text);
        if (r->cfmt.packed.marker != 0xFFFF) sFree(r->cfmt.ids);
        sFree(r->ctid);
        sFree(r->lead);
    }
    if (r->info) {
        MemFree(r->info->charFlags);
        MemFree(r->info);
    }
    return FreeLinePtr(rec, line);
}

char* UpperCaseString(char* text) {
    for (char* p = text; p && *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    return text;
}

// Strips spaces only; a trailing tab stays and stops the loop.
char* TrimRight(char* text) {
    if (!text) return text;
    size_t n = strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    return text;
}
