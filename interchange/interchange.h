#pragma once

// What other subsystems may call of document interchange, and the blocks of
// the instance record that it owns.

#include <windows.h>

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
    int rtfCurRow;
    int rtfCurCell;
    int rtfLastCell;
    int rtfCurFrame;
    int rtfOpenTable;  // writer: a table row is open and must be closed at the end
    int rtfEqField;
    int rtfReading;
    int rtfHdrFtrMode;  // writer: a header or footer group is open
    int rtfFontCapacity;
    int rtfFrameInfo[6];
    int rtfWriting;  // a write runs: no read or other write may start on the control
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

// Clipboard: copy (cut 0) or cut (1) the block; paste in a format (0: the best one held).
int CopyToClipboard(InstanceRecord* rec, int cut);
int CopyFromClipboard(InstanceRecord* rec, UINT format);
// Ends a text drag by moving the dragged block to the drop place.
int DropDraggedBlock(InstanceRecord* rec);

// Documents from files: a new one (empty name) or one chosen in the open dialog.
int OpenNewFile(InstanceRecord* rec, const char* fileName);
int RunOpenFileDialog(InstanceRecord* rec);
int RunSaveAsDialog(InstanceRecord* rec);

// commandId 628 cuts, any other copies; without the clipboard the plain text
// is only left in textSelHandle and textSelLength.
int CopyToClipboard(InstanceRecord* rec, int commandId, int toClipboard);
