#pragma once

// Temporary stand-ins for the memory services and the line store until they
// land; this file and its .cpp are deleted then.

#include <cstddef>
#include <cstdint>

struct InstanceRecord;

constexpr int LINE_POOL_SIZE = 150;

struct LineInfo {
    uint32_t flags;
    unsigned char* charFlags;
};

struct LineRecord {
    char* text;
    unsigned char* lead;
    union {
        uint16_t* ids;
        struct {
            uint16_t marker;
            uint16_t id;
        } packed;
    } cfmt;
    int len;
    LineInfo* info;
    int para;
    int height;
    int y;
    int colX;
    int cell;
    int paraFrame;
    uint32_t flags;
    int alignX;
    uint16_t* ctid;
};

struct LineStore {
    LineRecord** lineTable;
    LineRecord* freeLineRecords[LINE_POOL_SIZE];
    int freeLineCount;
};

struct CursorPosition {
    int curLine;
    int curRow;
    int beginLine;
    int totalLines;
    int lineCapacity;
    int partialScrollLine;
};

void* OurAlloc(long size);
void* OurRealloc(void* block, long size);
void OurFree(void* block);
void* sAlloc(long size);
int sFree(void* block);
void* MemAlloc(long size);
int MemFree(void* block);
void MoveBytes(const void* source, void* destination, long count);
void FillBytes(void* destination, int value, long count);

int InitLine(InstanceRecord* rec, int line);
int FreeLine(InstanceRecord* rec, int line);
int FreeLinePtr(InstanceRecord* rec, int line);

char* UpperCaseString(char* text);
char* TrimRight(char* text);

// Test seams: live blocks per family and a fault injector.
struct AllocCounters {
    long our;
    long mem;
    long s;
};
AllocCounters LiveAllocations();
// Fails the nth allocation request from now on (1 = the next one); 0 disarms.
void FailAllocationAfter(int nth);
