#pragma once

// What other subsystems may call of document interchange, and the blocks of
// the instance record that it owns.

#include <cstdint>

struct InstanceRecord;

constexpr int FILE_INFO_SIZE = 602;
constexpr int DOC_INFO_SLOTS = 10;

// The trailer of the native format, kept from the last read or write.
struct FileInfo {
    unsigned char bytes[FILE_INFO_SIZE];
};

struct FileInfoBlock {
    FileInfo fileInfo;
};

struct RtfInstanceState {
    int rtfReading;
};

struct DocInfo {
    const char* docInfoKeys[DOC_INFO_SLOTS];
    char* docInfoValues[DOC_INFO_SLOTS];
};

extern const char* const kDocInfoKeys[DOC_INFO_SLOTS];

// Loads the document from the file or memory block of the creation record.
int VyrRead(InstanceRecord* rec, char* fileName);
// Writes the document to the file or memory block.
int VyrSave(InstanceRecord* rec, const char* fileName);
int FreeRtfDocInfo(InstanceRecord* rec);
