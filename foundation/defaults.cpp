/*
 * Gives a new control's record its non-zero starting values. InitVyr calls InitDefaults once the
 * record has been zero-filled, the creation parameters copied in and the view modes settled, and
 * before the tables are allocated. The order matters both ways: a value here is derived from the
 * copied window style, and the allocation steps come after the capacities have been set.
 */
#include <cstring>

#include "display/display.h"
#include "format/format.h"
#include "format/hdrftr.h"
#include "foundation/control.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "interchange/interchange.h"

namespace {
constexpr char NATIVE_SIGNATURE[] = "~`!@#$%^&*()-+|=-VyCfMt";
// The array size counts the terminator, hence the + 1: the text has 23 characters and the array 24
// bytes. Changing the signature's length without the constant stops the build.
static_assert(sizeof NATIVE_SIGNATURE == FORMAT_SIGNATURE_LEN + 1, "signature line");
}  // namespace

// The starting values of a zero-filled record; every field not set here stays 0.
int InitDefaults(InstanceRecord* rec) {
    rec->totalLines = 1;
    // The capacities in this function are only numbers: nothing is allocated here, and InitVyr
    // calls AllocArrayMem after it returns.
    rec->lineCapacity = LINE_TABLE_START_CAPACITY;
    rec->partialScrollLine = -1;

    rec->maxLineLen = MAX_LINE_LEN;
    rec->paintFlag = PAINT_ALL;

    rec->wantedX = -1;

    rec->refreshEnabled = 1;
    rec->syncPagesEnabled = 1;
    rec->forceRulerUpdate = 1;
    rec->pageOverlapLines = 1;

    rec->crSplitsAtEnd = 1;
    rec->crSplitsLine = 1;
    rec->autoIndent = 1;
    rec->joinOnDelete = 1;
    rec->fontCompaction = 1;
    rec->printerDcOwned = 1;
    rec->paletteResetPending = 1;
    rec->rulerFontCacheIndex = -1;
    // No header or footer block on the current page until frames are made.
    for (int& line : rec->curPageHdrFtrLines) line = -1;
    rec->ribbonFontCacheIndex = -1;

    // Until this copy the record's flags are 0, so ReportError given this record would show a box
    // even where the process default is to store messages.
    rec->flags = gDefaultFlags;
    rec->flags2 = gDefaultFlags2;
    rec->paintState = 0;

    rec->bkColor = COLOR_NONE;
    rec->pageBkColor = COLOR_NONE;
    rec->defTextColor = 0;
    rec->ribbonTextColor = 0x080808;
    rec->ribbonBkColor = 0xAFAFAF;
    rec->frameShadeColor = 0x8F8F8F;
    // Both values have a bit set above the low 24, so no plain RGB colour compares equal to them.
    rec->curTextColor = 0x10000000;
    rec->curBkColor = 0x10000000;
    rec->colorCapacity = 200;

    rec->segmentCapacity = SEGMENT_CACHE_CAPACITY;
    rec->backgroundPictureInUse = 1;
    rec->frameBkColor = COLOR_NONE;
    rec->paraBkColor = COLOR_NONE;

    rec->pageWidth = 8.5f;
    rec->pageHeight = 11.0f;
    rec->paperSize = 1;
    rec->orientation = ORIENT_PORTRAIT;
    rec->previewPages = 1;
    rec->previewShowBar = 1;
    rec->printBkColor1 = rec->printBkColor2 = rec->printBkColor3 = COLOR_NONE;

    rec->sectionCapacity = 100;
    rec->pageCount = 1;
    // InitVyr has already set modifyCount to 0, so -1 differs from the count of an unedited
    // document, where a zero-filled field would match it.
    rec->repageModifyCount = -1;

    rec->newFrameX = -1;
    rec->newFrameY = -1;
    rec->newFrameWidth = 2160;
    rec->newFrameHeight = 1440;
    rec->maxParaFrames = MAX_PARA_FRAMES;

    rec->fontCapacity = FONT_CAPACITY_AT_START;
    rec->forcedFontId = -1;
    rec->defaultTabWidth = DEFAULT_TAB_WIDTH;

    rec->paraCapacity = 200;
    rec->inputFontId = -1;
    rec->nativeMarker = 191;
    rec->legacyFontMarker = 190;

    rec->styleCapacity = 5;
    rec->editStyle = -1;

    rec->paraChar = 21;
    rec->paraMarkGlyph = 182;
    strcpy(rec->defaultExtension, ".DOC");
    memcpy(rec->formatSignature, NATIVE_SIGNATURE, sizeof NATIVE_SIGNATURE);
    rec->rewrapScope = 3;
    rec->tagCapacity = 5;

    rec->trackMouseCursor = 1;
    rec->wrapLineStep = 1;

    rec->cursorLive = 1;
    rec->caretDestroyed = 1;
    rec->caretOnProtected = 1;

    rec->imeEnabled = 1;

    rec->toolBarLastFont = -1;
    rec->toolBarLastPara = -1;

    rec->searchString[0] = rec->replaceFrom[0] = rec->replaceWith[0] = '\0';
    rec->searchFlags = 0x10;

    rec->maxDragObjects = MAX_DRAG_OBJECTS;
    rec->curDragObject = -1;

    rec->rowCapacity = 100;
    rec->cellCapacity = 200;
    rec->cellChar = CHAR_CELL_END;
    rec->cellMarkGlyph = 164;
    rec->showTableGrid = 1;

    rec->insertMode = 1;
    rec->crLfPairs = 1;
    rec->protectionLock = 1;
    rec->dimProtectedText = 1;
    rec->linkStyleMask = 0x100;
    rec->hyperlinkDblClick = 1;
    // Needs windowStyle from the creation parameters, so it cannot move ahead of their copy. The
    // masked bit is reduced to exactly 0 or 1.
    rec->invisibleMode = (rec->windowStyle & VYR_INVISIBLE) ? 1 : 0;
    rec->zoomPercent = 100;
    rec->searchExistingFonts = 1;
    rec->snapToGrid = 1;
    rec->charSetOverride = 1;
    strcpy(rec->helpFile, "vyr_hlp.hlp");
    memcpy(rec->breakChars, BREAK_CHARS, sizeof BREAK_CHARS);
    // The fill is bytewise: elements start as 1 only while they are one byte wide, and a wider
    // type would need a loop.
    memset(rec->speedKeyEnabled, 1, sizeof rec->speedKeyEnabled);
    rec->lastControlCommand = -1;

    for (int i = 0; i < DOC_INFO_SLOTS; ++i) {
        rec->docInfoKeys[i] = kDocInfoKeys[i];
        rec->docInfoValues[i] = nullptr;
    }

    memset(rec->rowTop, 0, sizeof rec->rowTop);
    memset(rec->rowHeight, 0, sizeof rec->rowHeight);
    memset(rec->rowIndentX, 0, sizeof rec->rowIndentX);
    // No step here can fail, so the result is always 1, and InitVyr does not test it.
    return 1;
}
