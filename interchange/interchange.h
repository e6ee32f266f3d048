#pragma once

// What other subsystems may call of document interchange, and the blocks of
// the instance record that it owns.

#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <string>

struct InstanceRecord;

constexpr int FILE_INFO_SIZE = 602;
constexpr int DOC_INFO_SLOTS = 10;

// The trailer of the native format, kept from the last read or write.
struct FileInfo {
    unsigned char bytes[FILE_INFO_SIZE];
};

struct FileInfoBlock {
    FileInfo fileInfo;
    int saveWithoutDialog;  // a silent save (closing the control): no dialog for a missing name
};

struct RtfInstanceState {
    int rtfCurRow;    // row the reader fills (0 none)
    int rtfCurCell;   // cell that takes the next text
    int rtfLastCell;  // last cell of the row definition being read
    int rtfCurFrame;  // paragraph frame being read (0 none)
    int rtfOpenTable;
    int rtfEqField;
    int rtfReading;  // RTF is read, or the loaded document is laid out
    int rtfHdrFtrMode;
    int rtfFontCapacity;
    int rtfFrameInfo[6];  // x, y offset, width, minimum height, distance, z-order
    int rtfUndoReplay;    // the next read is undo replaying its own RTF
    int rtfActive;        // a read or a write runs: neither may start inside it
    int rtfBlocksMoved;   // the last insertion's header or footer blocks moved to their section start
};

struct DocInfo {
    const char* docInfoKeys[DOC_INFO_SLOTS];
    char* docInfoValues[DOC_INFO_SLOTS];
};

extern const char* const kDocInfoKeys[DOC_INFO_SLOTS];

// Undo replays its own RTF through this: the block at (line, col) in insert
// mode, no repaint, no undo step.  1 when it was read.
int InsertRtfForUndo(InstanceRecord* rec, HGLOBAL block, int line, int col);
// The product's RTF undo seam, bound at module start: the reader fills
// insert; the writer fills write.
struct UndoRtfSeam;
extern UndoRtfSeam gRtfUndoSeam;

// Loads the document from the file or memory block of the creation record.
int VyrRead(InstanceRecord* rec, char* fileName);
// Writes the document to the file or memory block.
int VyrSave(InstanceRecord* rec, const char* fileName);
int FreeRtfDocInfo(InstanceRecord* rec);

// Clipboard.  commandId 628 cuts, any other copies; without the clipboard the
// plain text is only left in textSelHandle and textSelLength.
int CopyToClipboard(InstanceRecord* rec, int commandId, int toClipboard);
using PastePictureFn = int(WINAPI*)(HWND window, UINT format, HANDLE data, int frameId, int unused, int insert);
extern PastePictureFn gPastePicture;
// Appends the visible text of columns fromCol..toCol (inclusive) of a line;
// lineEndCrLf asks for the CR LF of a text-mode line end.
int CopyLineText(InstanceRecord* rec, int line, int fromCol, int toCol, int lineEndCrLf, std::string* out);
// Pastes in a format: 0 the best one held, 1 text only, cfRtf RTF only.
int CopyFromClipboard(InstanceRecord* rec, UINT format);
// Ends a text drag by moving the dragged block to the release point.
int DropDraggedBlock(InstanceRecord* rec, LPARAM point);

// Documents from files: a new one (empty name) or one chosen in the open dialog.
int OpenNewFile(InstanceRecord* rec, const char* fileName);
int RunOpenFileDialog(InstanceRecord* rec);
int RunSaveAsDialog(InstanceRecord* rec);
// The common open (open 1) or save dialog; the name buffer holds the proposed
// name and receives the chosen one.  Saving sets outputFormat from the filter.
int FileNameDialog(InstanceRecord* rec, int open, char* name, int nameSize, const char* filter);
// Test seam: answers the common file dialogs of FileNameDialog in their
// place (open 1: the open dialog).  Set by a test before its controls work
// and read-only while they run, so it needs no lock.
using FileDialogSeam = BOOL (*)(OPENFILENAMEA* ofn, int open);
extern FileDialogSeam gFileDialogSeam;
// The document's tables and line 0 as a new control has them.
int ResetDocument(InstanceRecord* rec);
// Ties the sections read from a native stream to their break lines.
int AttachSectionData(InstanceRecord* rec);

