/*
 * Builds, seeds and releases the per-control tables that hang off an InstanceRecord. AllocArrayMem
 * creates them from the capacities in the record, InitDocumentTables then fills the first entries
 * so that an empty document is valid, and AllocWrapBuf adds the text buffers sized from the screen
 * and the current font metrics. An allocator that fails reports it and returns at once without
 * undoing earlier allocations, so cleanup rests on FreeWrapBuf, FreeMbcsWidthCaches and
 * FreeArrayMem. These null each pointer they release, which lets them run on a partly built
 * record.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "print/print.h"
#include "tables/tables.h"

namespace {

// Bytes, not entries: each code has one uint16_t width.
constexpr int MBCS_CACHE_BYTES = DBCS_CODES * 2;

// Room for capacity + 1 records; the spare one lets a full table still take
// one more record before it grows.
template <class T>
T* AllocTable(int capacity, bool clear = false) {
    auto* table = static_cast<T*>(OurAlloc(long(sizeof(T)) * (capacity + 1)));
    // Tables requested without clear have no promised contents; a slot must be initialised before
    // it is read.
    if (table && clear) memset(table, 0, sizeof(T) * (capacity + 1));
    return table;
}

// The tables kept in movable global memory: the block stays locked for its
// life and its handle is kept beside the pointer.
template <class T>
T* AllocLockedTable(int capacity, HGLOBAL* handle) {
    T* table = AllocTable<T>(capacity);
    *handle = table ? GlobalHandle(table) : nullptr;
    return table;
}

// Takes the pointer by reference so the record's own field becomes null and later tests see that
// the table is gone.
template <class T>
void FreeTable(T*& table) {
    OurFree(table);
    table = nullptr;
}

// The handle names the same block as the pointer, so it is only cleared, not freed a second time.
template <class T>
void FreeLockedTable(T*& table, HGLOBAL& handle) {
    FreeTable(table);
    handle = nullptr;
}

// The routine text carries a suffix such as "(a)" that tells which stage failed; ReportError's
// result becomes the caller's failure result.
int OutOfMemory(InstanceRecord* rec, const char* routine) { return ReportError(rec, MSG_OUT_OF_MEMORY, routine); }

}  // namespace

int AllocArrayMem(InstanceRecord* rec) {
    // Both limits must be set before the allocations below, which use them as capacities.
    rec->maxPages = MAX_PAGES_AT_START;
    rec->maxTextFrames = (rec->printView || rec->pageMode) ? TEXT_FRAMES_PAGED : TEXT_FRAMES_LINE_MODE;

    rec->lineTable = AllocTable<LineRecord*>(rec->lineCapacity, true);
    if (!rec->lineTable) return OutOfMemory(rec, "AllocArrayMem");
    // The || chain stops at the first failure, so the remaining pointers keep their earlier value;
    // they must be null on entry for FreeArrayMem to cope. The font tables have to be cleared
    // because FreeArrayMem frees the widths pointer of every slot, used or not.
    if (!(rec->fontTable = AllocTable<FontEntry>(rec->fontCapacity, true)) ||
        !(rec->fontDevTable = AllocTable<FontDeviceMetrics>(rec->fontCapacity, true)) ||
        !(rec->segmentCache = AllocTable<SegmentCacheEntry>(rec->segmentCapacity)) ||
        !(rec->pageTable = AllocTable<PageInfo>(rec->maxPages, true)) ||
        !(rec->bulletTable = AllocTable<BulletEntry>(BULLET_TABLE_SIZE)) ||
        !(rec->sectionTable = AllocTable<SectionRecord>(rec->sectionCapacity)) ||
        !(rec->sectionLinksTable = AllocTable<SectionLinks>(rec->sectionCapacity)) ||
        !(rec->cellNeighbours = AllocTable<CellNeighbours>(rec->cellCapacity)) ||
        !(rec->tagTable = AllocTable<TagEntry>(rec->tagCapacity)))
        return OutOfMemory(rec, "AllocArrayMem(a)");
    if (gMbcsMode) {
        for (uint16_t** cache :
             {&rec->dbcsWidthFont, &rec->dbcsWidthScreen, &rec->dbcsWidthPrinter, &rec->dbcsWidthPrinterFont})
            if (!(*cache = static_cast<uint16_t*>(OurAlloc(MBCS_CACHE_BYTES)))) return OutOfMemory(rec, "AllocArrayMem(a)");
    }
    // This cache and the font cache below are shared by the process: FreeArrayMem leaves them
    // alone, and teardown drops them with the last control.
    if (!MakePrinterDcCache()) return OutOfMemory(rec, "AllocArrayMem(a)");
    // AllocTable adds one record, so the -1 yields exactly TAB_TABLE_SIZE sets.
    if (!(rec->tabTable = AllocLockedTable<TabSet>(TAB_TABLE_SIZE - 1, &rec->tabTableHandle)) ||
        !(rec->paraTable = AllocLockedTable<ParaFormat>(rec->paraCapacity, &rec->paraTableHandle)) ||
        !(rec->styleTable = AllocLockedTable<StyleEntry>(rec->styleCapacity, &rec->styleTableHandle)) ||
        !(rec->textFrameTable = AllocLockedTable<TextFrame>(rec->maxTextFrames, &rec->textFrameTableHandle)) ||
        !(rec->paraFrameTable = AllocLockedTable<ParaFrame>(rec->maxParaFrames, &rec->paraFrameTableHandle)) ||
        !(rec->dragObjectTable = AllocLockedTable<struct DragObject>(rec->maxDragObjects, &rec->dragObjectTableHandle)) ||
        !(rec->rowTable = AllocLockedTable<RowRecord>(rec->rowCapacity, &rec->rowTableMem)) ||
        !(rec->cellTable = AllocLockedTable<CellRecord>(rec->cellCapacity, &rec->cellTableMem)))
        return OutOfMemory(rec, "AllocArrayMem(a)");
    if (!MakeFontCache()) return OutOfMemory(rec, "AllocArrayMem");
    // The font tables were cleared: no slot has width tables yet.
    ClearMbcsWidthCache(rec);
    return 1;
}

// Needs the tables from AllocArrayMem. Entry 0 of each table becomes the default that a zero id
// refers to, and each count is set to match. Returns 0 when the first line or frame slot cannot be
// made.
int InitDocumentTables(InstanceRecord* rec) {
    if (!InitLine(rec, 0)) return 0;
    rec->lineTable[0]->para = 0;

    PageInfo& page = rec->pageTable[0];
    memset(&page, 0, sizeof page);
    page.firstLine = 0;
    page.pageNo = 1;
    page.screenHeight = 100;
    page.flags = PAGE_SECTION_FIRST;
    rec->pageCount = 1;

    InitSection(rec, 0);
    rec->sectionCount = 1;

    memset(&rec->tabTable[0], 0, sizeof(TabSet));
    rec->tabCount = 1;

    ParaFormat& para = rec->paraTable[0];
    memset(&para, 0, sizeof para);
    para.flags = PFLAG_LEFT;
    // The zero left by memset would be black as a COLORREF, so "no colour" has to be stored
    // explicitly.
    para.bkColor = COLOR_NONE;
    rec->paraCount = 1;

    BulletEntry& bullet = rec->bulletTable[0];
    memset(&bullet, 0, sizeof bullet);
    bullet.isBullet = 1;
    bullet.bulletFont = BULLET_FONT_SYMBOL;
    bullet.bulletChar = BULLET_CHAR_DOT;
    rec->bulletCount = 1;

    rec->totalTextFrames = 1;
    if (!InitFrameSlot(rec, 0)) return 0;

    memset(&rec->rowTable[0], 0, sizeof(RowRecord));
    rec->rowTable[0].inUse = 1;
    rec->rowCount = 1;
    memset(&rec->cellTable[0], 0, sizeof(CellRecord));
    rec->cellTable[0].inUse = 1;
    memset(&rec->cellNeighbours[0], 0, sizeof(CellNeighbours));
    rec->cellCount = 1;

    memset(&rec->paraFrameTable[0], 0, sizeof(ParaFrame));
    rec->paraFrameTable[0].inUse = 1;
    rec->paraFrameCount = 1;

    StyleEntry& normal = rec->styleTable[0];
    memset(&normal, 0, sizeof normal);
    normal.inUse = 1;
    strcpy(normal.name, "Normal");
    normal.type = STYLE_PARA;
    // Copies at most one byte less than the field; the memset above supplies the terminator when a
    // long name fills it.
    strncpy(normal.typeface, rec->defaultTypeface, sizeof normal.typeface - 1);
    normal.pointSize = rec->defaultPointSize;
    normal.bkColor = normal.paraBkColor = COLOR_NONE;
    StyleEntry& charDefault = rec->styleTable[1];
    memset(&charDefault, 0, sizeof charDefault);
    charDefault.inUse = 1;
    strcpy(charDefault.name, "Default Paragraph Font");
    charDefault.type = STYLE_CHAR;
    charDefault.bkColor = charDefault.paraBkColor = COLOR_NONE;
    rec->styleCount = 2;

    memset(&rec->tagTable[0], 0, sizeof(TagEntry));
    rec->tagTable[0].inUse = 1;  // slot 0 is never a real tag
    rec->tagCount = 1;

    // Before any read the trailer is the signature of version 0.
    memset(&rec->fileInfo, 0, sizeof rec->fileInfo);
    rec->fileInfo.bytes[0] = 0xBA;
    rec->fileInfo.bytes[1] = 0x28;
    return 1;
}

// Buffers for a screenful of text.  A font without height or width (a face
// that could not be measured) counts as one pixel, so the size stays defined.
int AllocWrapBuf(InstanceRecord* rec) {
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int lineHeight = std::max<int>(1, rec->textMetrics.tmHeight + rec->textMetrics.tmExternalLeading);
    int charWidth = std::max<int>(1, rec->textMetrics.tmAveCharWidth);
    // One entry per character cell, with two spare columns and rows. On a 1920 x 1080 screen with
    // 8 x 16 characters this is (240 + 2) * (67 + 2) = 16698. The cast makes the product 64-bit,
    // so the range check below sees the true value.
    long long size = (long long)(screenWidth / charWidth + 2) * (screenHeight / lineHeight + 2);
    if (size <= 0 || size > INT_MAX / 2) size = WRAP_BUF_FALLBACK;
    rec->wrapBufSize = int(size);
    // Leaves room for one line of maximum length past the limit: 16698 entries and a maximum of
    // 300 give 16398.
    rec->wrapLimit = rec->wrapBufSize - rec->maxLineLen;

    // Two spare entries: a fill may end at the limit and the document's closing
    // paragraph mark goes after it.
    long entries = long(size) + 2;
    // The four arrays run in parallel, one entry per character: text and lead take one byte each,
    // fonts and tags two, hence 2 * entries there.
    rec->wrapBuf = static_cast<char*>(OurAlloc(entries));
    if (!rec->wrapBuf) return OutOfMemory(rec, "AllocWrapBuf");
    rec->wrapBufHandle = GlobalHandle(rec->wrapBuf);
    rec->wrapFonts = static_cast<uint16_t*>(OurAlloc(2 * entries));
    if (!rec->wrapFonts) return OutOfMemory(rec, "AllocWrapBuf-A");
    rec->wrapFontsHandle = GlobalHandle(rec->wrapFonts);
    rec->wrapTags = static_cast<uint16_t*>(OurAlloc(2 * entries));
    if (!rec->wrapTags) return OutOfMemory(rec, "AllocWrapBuf-B");
    rec->wrapLead = static_cast<unsigned char*>(OurAlloc(entries));
    if (!rec->wrapLead) return OutOfMemory(rec, "AllocWrapBuf-C");
    return 1;
}

// Clears the pointers but leaves wrapBufSize and wrapLimit at their old values, so test the
// pointer to learn whether a buffer exists.
void FreeWrapBuf(InstanceRecord* rec) {
    FreeWrapScratch(rec);
    FreePageScratch(rec);
    FreeFlowIndex(rec);
    FreeLockedTable(rec->wrapBuf, rec->wrapBufHandle);
    FreeLockedTable(rec->wrapFonts, rec->wrapFontsHandle);
    FreeTable(rec->wrapTags);
    FreeTable(rec->wrapLead);
}

// FreeArrayMem does not cover these four; ReleaseInstance calls this separately.
void FreeMbcsWidthCaches(InstanceRecord* rec) {
    FreeTable(rec->dbcsWidthFont);
    FreeTable(rec->dbcsWidthScreen);
    FreeTable(rec->dbcsWidthPrinter);
    FreeTable(rec->dbcsWidthPrinterFont);
}

// Works on a record made in part: whatever was not allocated is null.
void FreeArrayMem(InstanceRecord* rec) {
    for (int i = 0; i < rec->freeLineCount; ++i) {
        MemFree(rec->freeLineRecords[i]);
        rec->freeLineRecords[i] = nullptr;
    }
    rec->freeLineCount = 0;
    // Frees only the array of pointers. Records still listed in it must go through FreeLine first,
    // as ReleaseInstance does, or they leak.
    FreeTable(rec->lineTable);
    FreeLockedTable(rec->textFrameTable, rec->textFrameTableHandle);
    FreeLockedTable(rec->paraFrameTable, rec->paraFrameTableHandle);
    FreeTable(rec->bulletTable);
    // Runs to fontCapacity inclusive to reach the spare slot: capacity 10 means slots 0 to 10.
    // fontCapacity must therefore still match the allocated size.
    for (int i = 0; rec->fontTable && i <= rec->fontCapacity; ++i) {
        MemFree(rec->fontTable[i].widths);
        rec->fontTable[i].widths = nullptr;
    }
    FreeTable(rec->fontTable);
    for (int i = 0; rec->fontDevTable && i <= rec->fontCapacity; ++i) {
        MemFree(rec->fontDevTable[i].widths);
        rec->fontDevTable[i].widths = nullptr;
    }
    FreeTable(rec->fontDevTable);
    FreeTable(rec->segmentCache);
    OurFree(rec->logPalette);
    rec->logPalette = nullptr;
    FreeLockedTable(rec->tabTable, rec->tabTableHandle);
    FreeTable(rec->sectionTable);
    FreeTable(rec->sectionLinksTable);
    FreeTable(rec->pageTable);
    FreeLockedTable(rec->paraTable, rec->paraTableHandle);
    FreeLockedTable(rec->styleTable, rec->styleTableHandle);
    FreeLockedTable(rec->dragObjectTable, rec->dragObjectTableHandle);
    FreeLockedTable(rec->rowTable, rec->rowTableMem);
    FreeLockedTable(rec->cellTable, rec->cellTableMem);
    FreeTable(rec->cellNeighbours);
    if (rec->tagTable) {
        // Stops at tagCount, unlike the font loops, because this table was not cleared and slots
        // beyond the count may hold anything. It must run before the table itself is freed.
        for (int i = 0; i < rec->tagCount; ++i) FreeTag(rec, i);
        FreeTable(rec->tagTable);
    }
    // The pointer refers into this locked block, so the lock is dropped before the free and both
    // fields are cleared together.
    if (rec->appMemoryHandle) {
        GlobalUnlock(rec->appMemoryHandle);
        GlobalFree(rec->appMemoryHandle);
    }
    rec->appMemoryHandle = nullptr;
    rec->appMemoryPtr = nullptr;
}
