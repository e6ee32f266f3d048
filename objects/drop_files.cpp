#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/string_utils.h"
#include "layout/layout.h"
#include "objects/objects.h"

// Files dropped on the control: RTF and plain text go into the text, any
// other file becomes an embedded object.

void PrepareDropFrame(InstanceRecord* rec, int xPix, int yPix) {
    const LineRecord* line = LineAt(rec, rec->curLine);
    if (!rec->pageMode || !(rec->flags & FLAG_DROP_AT_POINT) || !line || line->paraFrame != 0) return;
    int xTw = MulDiv(xPix + rec->winOrgX - rec->textRect.left, 1440, rec->resX);
    if (rec->borderView) xTw -= MulDiv(GetPageBorderLeft(rec, -rec->curLine), 1440, rec->printerResX);
    rec->newFrameX = xTw;
    rec->newFrameY = AdjustTwipsYForPage(rec, MulDiv(yPix + rec->winOrgY - rec->textRect.top, 1440, rec->resY));
}

int InsertDroppedFileAsText(InstanceRecord* rec, const char* name) {
    if (VyrInsertRtfFile(rec->hWnd, name, -1, 0, 1) > 0) return 1;
    char ext[MAX_PATH + 1];
    VyrMbcsExt(name, ext);
    UpperCaseString(ext);
    static const char* const kTextKinds[] = {"", ".", ".TXT", ".BAT", ".SYS"};
    bool text = false;
    for (const char* kind : kTextKinds) text = text || strcmp(ext, kind) == 0;
    if (!text) return 0;
    int size = 0;
    HGLOBAL block = VyrFileToMem(name, &size);
    if (!block) return 0;
    int result = 0;
    if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
        // VyrFileToMem ends the bytes with a NUL; one inside ends the text there.
        result = InsertVyrText(rec->hWnd, bytes, 1);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return result;
}

// The drop handle is the control's to release, whether a file is inserted or not.
int VyrInsertDragObject(InstanceRecord* rec, HDROP drop) {
    NoteCall(__func__);
    if (!drop) return 0;
    POINT at{};
    const BOOL inClient = DragQueryPoint(drop, &at);
    char name[MAX_PATH] = {};
    const UINT files = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    // A longer path than fits is never cut: it would name another file.
    const UINT length = files ? DragQueryFileA(drop, 0, nullptr, 0) : 0;
    const bool named = length > 0 && length < MAX_PATH && DragQueryFileA(drop, 0, name, MAX_PATH) == length;
    DragFinish(drop);
    RECT client{};
    if (rec->hWnd) GetClientRect(rec->hWnd, &client);
    if (rec->readOnly || !inClient || !PtInRect(&client, at) || !named) return 0;
    MouseToTextPos(rec, MAKELPARAM(at.x, at.y), 0);
    rec->curLine = rec->mouseLine;
    rec->curCol = rec->mouseCol;
    if (InsertDroppedFileAsText(rec, name)) return 1;
    PrepareDropFrame(rec, at.x, at.y);
    return EmbedDroppedFile(rec, name);
}
