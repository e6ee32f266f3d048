/*
 * Inserts child window controls into the text and finds them again by id. InsertControl fills a
 * font table entry and its ControlInfo block, has the window made from them, and then puts one
 * object character into the current line whose format id is that entry. The exported functions log
 * the call, turn the window handle into the instance record and run inside Firewall with the value
 * they return on failure. VyrSetFontId sets forcedFontId, which makes a later InsertControl leave
 * the text alone.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "objects/objects.h"
#include "objects/picture_memory.h"

// Child windows standing in the text: a control is a picture entry whose
// ControlInfo block says how to make its window.

namespace {

// Gives -1 for an entry that is not a usable control. The recorded size and the real block size
// are both checked before locking, so a short block is never read as a ControlInfo. GlobalSize may
// exceed the size asked for, hence the test for less rather than for unequal.
int ControlIdOf(const FontEntry& e) {
    if (!e.inUse || !(e.style & CSTYLE_PICTURE) || e.pictKind != PICT_CONTROL || !e.hInfo) return -1;
    if (e.infoSize != int(sizeof(ControlInfo)) || GlobalSize(e.hInfo) < sizeof(ControlInfo)) return -1;
    const auto* info = static_cast<const ControlInfo*>(GlobalLock(e.hInfo));
    if (!info) return -1;
    int id = info->controlId;
    GlobalUnlock(e.hInfo);
    return id;
}

}  // namespace

// Returns the new entry's id, or 0 on failure. Until the window exists and the character is in the
// line, each failing step gives back what the earlier ones took.
int InsertControl(InstanceRecord* rec, const char* className, DWORD style, int widthTw, int heightTw, int align,
                  int controlId, int insert) {
    // The class name must fit the record with its NUL.
    if (!className || !*className || strnlen(className, sizeof(ControlInfo::className)) >= sizeof(ControlInfo::className))
        return 0;
    // With a forced entry the protection and length tests and the text insertion are all skipped;
    // the control is only set up and painted.
    const bool forced = rec->forcedFontId >= 0;
    if (insert && !forced) {
        const FontEntry* at = FontAt(rec, GetCharFormatId(rec, rec->curLine, rec->curCol));
        if (at && (at->style & CSTYLE_PROTECT)) {
            MessageBeep(0);
            return 0;
        }
        // Tested before a slot is taken, so there is nothing to give back on this way out.
        if (LineLength(rec, rec->curLine) >= MAX_LINE_LEN) return 0;
    }
    int id = AllocFontSlot(rec);
    if (id < 0) return 0;
    HGLOBAL block = PictGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ControlInfo));
    auto* info = block ? static_cast<ControlInfo*>(GlobalLock(block)) : nullptr;
    if (!info) {
        if (block) GlobalFree(block);
        ReportError(rec, MSG_OUT_OF_MEMORY, "hInfo");
        // The entry does not own a block yet, so the slot is only reset. Once hInfo is set below,
        // failures go through ReleaseFontEntry instead.
        InitFontEntry(rec, id);
        return 0;
    }
    // The length test at the top keeps this copy within className, including its NUL.
    strcpy(info->className, className);
    info->style = ControlWindowStyle(style);
    info->controlId = controlId;
    GlobalUnlock(block);
    // A selected block is replaced by the control. This has to happen before curLine and curCol
    // are read for the insertion, since the deletion can move them.
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        VyrDeleteBlock(rec->hWnd, 1);
        rec->undoGroupId--;
    }
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.pictKind = PICT_CONTROL;
    e.oleType = 0;
    // Twentieths become whole units and the remainder is dropped: 1450 gives 72.
    e.pictHeight = heightTw / 20;
    e.pictWidth = widthTw / 20;
    e.imageSize = 0;
    e.infoSize = int(sizeof(ControlInfo));
    e.hInfo = block;
    e.style = CSTYLE_PICTURE;
    e.vertAlign = align;
    e.charAuxId = controlId;
    // CreateControlWindow gets only the entry's id, so the entry must be complete by now.
    if (!CreateControlWindow(rec, id)) {
        ReleaseFontEntry(rec, id);
        return 0;
    }
    ScaleFontToPrinter(rec, id);
    if (insert && !forced) {
        const int line = rec->curLine;
        // The column may lie beyond the line's end: column 12 on a line of 8 characters becomes 8.
        const int col = std::clamp(rec->curCol, 0, LineLength(rec, line));
        rec->curCol = col;
        char text[2] = {char(CHAR_OBJECT), 0};
        uint8_t lead[2] = {};
        uint16_t formatId = uint16_t(id), tag = 0;
        // Opens a gap of one character, which PutLineChars then fills. If that fails, no text
        // refers to the entry and it can be released.
        if (!InsertDeleteChars(rec, line, col, 1, INSDEL_BEFORE)) {
            ReleaseFontEntry(rec, id);
            return 0;
        }
        PutLineChars(rec, line, col, 1, text, lead, &formatId, &tag);
    }
    rec->paintFlag = PAINT_ALL;
    // Without insert or a forced entry only the flag is set, and painting is left for later.
    if (insert || forced) PaintWindow(rec);
    return id;
}

extern "C" int WINAPI VyrInsertControl(HWND window, LPCSTR className, DWORD style, int width, int height, int align,
                                       int controlId, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? InsertControl(rec, className, style, width, height, align, controlId, insert) : 0;
    });
}

extern "C" int WINAPI VyrGetControlId(HWND window, int pictId) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* e = rec ? FontAt(rec, pictId) : nullptr;
        return e ? ControlIdOf(*e) : -1;
    });
}

extern "C" int WINAPI VyrXlateControlId(HWND window, int controlId) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return -1;
        for (int id = 0; id < rec->totalFonts; ++id) {
            const FontEntry& e = rec->fontTable[id];
            // The kind is compared first, so that blocks of other pictures are not locked. If
            // several controls share an id, the lowest entry wins.
            if (e.pictKind == PICT_CONTROL && ControlIdOf(e) == controlId) return id;
        }
        return -1;
    });
}

extern "C" int WINAPI VyrSetFontId(HWND window, int id) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // Entry 0 is the default text format: it is never replaced.
        const FontEntry* e = rec && id > 0 ? FontAt(rec, id) : nullptr;
        if (!e || !e->inUse) return 0;
        rec->forcedFontId = id;
        return 1;
    });
}

// A negative id covers the whole table, any other id just that entry; ids past the end do nothing.
int HideEmbeddedControls(InstanceRecord* rec, int id) {
    const int first = id < 0 ? 0 : id, last = id < 0 ? rec->totalFonts - 1 : id;
    for (int i = std::max(first, 0); i <= last && i < rec->totalFonts; ++i) {
        FontEntry& e = rec->fontTable[i];
        if (!e.inUse || !(e.style & CSTYLE_PICTURE) || e.pictKind != PICT_CONTROL || !e.hControl) continue;
        // The window is hidden and its shown flag cleared together, so the two stay in step.
        // Without a buffer DC both are left as they are.
        if (rec->hdcBuffer) {
            ShowWindow(e.hControl, SW_HIDE);
            e.flags &= ~FONT_FLAG_CONTROL_SHOWN;
        }
    }
    return 1;
}
