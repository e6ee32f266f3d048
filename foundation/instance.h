#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/line_store.h"
#include "foundation/vyr.h"

struct FontEntry;
struct ParaFormat;

// The per-control state: a sequence of 41 blocks, each a plain struct owned by
// the part of the control that specifies its fields.  InstanceRecord derives
// from all of them in order, so code reads every field flat (rec->totalLines)
// while each block stays declared with its owner.  Field names are unique
// across blocks; a clash is a compile error.
//
// A block owned by a subsystem that has its own header moves there and is
// included here (LineStore and CursorPosition: foundation/line_store.h); the
// ones below have no fields yet or only the first few.

struct DeviceContext {
    HWND hWnd;  // the control's window
};
struct ViewRects {};
struct PaintBitmaps {};
struct CursorColumnAndWindow {
    int32_t curCol;      // cursor column within curLine
    int32_t maxLineLen;  // longest line that editing builds
};
struct ScrollAndResolution {
    int32_t printerResY;  // vertical pixels per inch of the reference device
};
struct FrameSetSummary {};
struct CommandAndBorders {};
struct EditAndPaintSwitches {
    int32_t htmlMode;
};
struct FrameTables {
    int32_t paraFrameCount;
};
struct ScreenRowArrays {};
struct SegmentAndBoxPaint {};
struct MouseState {};
struct WrapState {
    uint8_t paraChar;  // paragraph end character
};
struct LineTextBuffers {};
struct ParaFormatTables {
    ParaFormat* paraTable;
    int32_t paraCount;
    int32_t inputFontId;  // format chosen for the next input, -1 = none
};
struct FontTables {
    FontEntry* fontTable;
    int32_t totalFonts;  // ids 0 .. totalFonts - 1 are valid
};
struct StyleSheet {};
struct SectionsAndPages {
    int32_t sectionsChanged;
    int32_t firstDirtyLine;  // pagination is valid up to this line
};
struct PrintState {};
struct MotionState {};
struct OleState {};
struct Colours {};
// Kinds of the highlighted block (hilightType).
constexpr int32_t SEL_NONE = 0;
constexpr int32_t SEL_LINE_BLOCK = 1;
constexpr int32_t SEL_CHAR_BLOCK = 2;
struct Selection {
    int32_t hilightType;  // SEL_NONE, SEL_LINE_BLOCK, SEL_CHAR_BLOCK
    int32_t hilightBegLine;
    int32_t hilightBegCol;
    int32_t hilightEndLine;
    int32_t hilightEndCol;  // exclusive
};
struct ToolBar {};
struct SearchState {};
struct UndoRing {};
struct ViewOptionsAndHost {
    int32_t showHiddenText;
    int32_t showFieldNames;
    int32_t editFootnotes;
};
struct DragObjects {};
struct TableStore {
    int32_t cellCount;
    uint8_t cellChar;  // cell end character
};
struct FileInfoBlock {};
struct RtfInstanceState {};
struct HdrFtrState {
    int32_t sectionsDirty;  // header and footer blocks must go back to their sections' starts
};
struct CaretState {};
struct ImeState {};
struct MiscOptions {
    char breakChars[9];  // the marker characters and a closing 0
};
struct FlagWords {
    uint32_t flags;       // host-settable flag word
    uint32_t flags2;      // second host-settable flag word
    uint32_t paintState;  // internal state bits
};
struct MdiAndAccel {};
struct DocInfo {};

// The first block is the host's creation record, copied whole.
struct InstanceRecord : CreateParams,
                        LineStore,
                        DeviceContext,
                        ViewRects,
                        PaintBitmaps,
                        CursorColumnAndWindow,
                        ScrollAndResolution,
                        FrameSetSummary,
                        CommandAndBorders,
                        CursorPosition,
                        EditAndPaintSwitches,
                        FrameTables,
                        ScreenRowArrays,
                        SegmentAndBoxPaint,
                        MouseState,
                        WrapState,
                        LineTextBuffers,
                        ParaFormatTables,
                        FontTables,
                        StyleSheet,
                        SectionsAndPages,
                        PrintState,
                        MotionState,
                        OleState,
                        Colours,
                        Selection,
                        ToolBar,
                        SearchState,
                        UndoRing,
                        ViewOptionsAndHost,
                        DragObjects,
                        TableStore,
                        FileInfoBlock,
                        RtfInstanceState,
                        HdrFtrState,
                        CaretState,
                        ImeState,
                        MiscOptions,
                        FlagWords,
                        MdiAndAccel,
                        DocInfo {};

static_assert(sizeof(CreateParams) == 280, "CreateParams is part of the host interface");
static_assert(offsetof(CreateParams, inputType) == 76 && offsetof(CreateParams, fileName) == 77 &&
                  offsetof(CreateParams, bufferHandle) == 208 && offsetof(CreateParams, lineDelimiter) == 216 &&
                  offsetof(CreateParams, outputFormat) == 220 && offsetof(CreateParams, windowStyle) == 236 &&
                  offsetof(CreateParams, defaultTypeface) == 240 && offsetof(CreateParams, ready) == 272 &&
                  offsetof(CreateParams, modifyCount) == 276,
              "CreateParams layout");
