#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/vyr.h"

// The per-control state: a sequence of 41 blocks, each a plain struct owned by
// the part of the control that specifies its fields.  InstanceRecord derives
// from all of them in order, so code reads every field flat (rec->totalLines)
// while each block stays declared with its owner.  Field names are unique
// across blocks; a clash is a compile error.
//
// A block owned by a subsystem that has its own header moves there and is
// included here; the ones below have no fields yet or only the first few.

struct LineStore {};
struct DeviceContext {
    HWND hWnd;  // the control's window
};
struct ViewRects {};
struct PaintBitmaps {};
struct CursorColumnAndWindow {};
struct ScrollAndResolution {};
struct FrameSetSummary {};
struct CommandAndBorders {};
struct CursorPosition {};
struct EditAndPaintSwitches {};
struct FrameTables {};
struct ScreenRowArrays {};
struct SegmentAndBoxPaint {};
struct MouseState {};
struct WrapState {};
struct LineTextBuffers {};
struct ParaFormatTables {};
struct FontTables {};
struct StyleSheet {};
struct SectionsAndPages {};
struct PrintState {};
struct MotionState {};
struct OleState {};
struct Colours {};
struct Selection {};
struct ToolBar {};
struct SearchState {};
struct UndoRing {};
struct ViewOptionsAndHost {};
struct DragObjects {};
struct TableStore {};
struct FileInfoBlock {};
struct RtfInstanceState {};
struct HdrFtrState {};
struct CaretState {};
struct ImeState {};
struct MiscOptions {};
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
