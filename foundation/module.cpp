/*
 * Prepares the process-wide state the control needs and takes down the parts that hold system
 * resources. ModuleAttach stores the instance handle before it loads the menu and registers the
 * window class, because both read it from gModuleInstance. ModuleDetach needs that same handle to
 * unregister the class, so it relies on an earlier attach.
 */
#include "foundation/module.h"

#include "edit/edit.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "objects/objects.h"

namespace {

// COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr COLORREF kStandardColors[STD_COLOR_COUNT] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00,
    0xFF00FF, 0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000,
    0x808080, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
};

// Assigns without releasing anything, so it suits only a process that does not yet hold these
// resources.
void ClearProcessState(HINSTANCE instance) {
    gModuleInstance = instance;
    gAbortDialog = nullptr;
    gMemoryDC = nullptr;
    gAccelTable = nullptr;
    gDotPen = gXorPen = nullptr;
    gInstanceCount = 0;
    gForeignWindowCount = 0;
    gOleThreadCount = 0;
    gFontCacheHandle = nullptr;
    gPrinterDcCache = nullptr;
    gPrinterDcCount = 0;
    gOleObjectSerial = 0;
    gOverridePageWidth = gOverridePageHeight = 0;
    gDefaultFlags = DEFAULT_FLAGS_AT_ATTACH;
    gDefaultFlags2 = 0;
    gDefPrinterDevice[0] = '\0';
    gOverrideStyles = 0;
    gPrintCallback = nullptr;
}

void ClearSpellChecker() {
    gSpellLoadTried = 0;
    gSpellLibrary = nullptr;
    gKbParseLine = nullptr;
    gKbCheckWord = nullptr;
    gKbClearHist = nullptr;
    gKbResetUserDict = nullptr;
    gKbSetDictName = nullptr;
    gCheckWordPos[0] = gCheckWordPos[1] = 0;
}

void RegisterControlClass() {
    WNDCLASSA existing;
    // A class that is already registered is kept as it is.
    if (GetClassInfoA(gModuleInstance, VYR_CLASS_NAME, &existing)) return;
    WNDCLASSA wc = {};
    wc.style = CS_GLOBALCLASS | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = VyrWndProc;
    wc.cbClsExtra = 0;
    // Reserves room for one pointer in each window.
    wc.cbWndExtra = sizeof(void*);
    wc.hInstance = gModuleInstance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = VYR_CLASS_NAME;
    RegisterClassA(&wc);  // a failure shows later as failing window creation
}

}  // namespace

int ModuleAttach(HINSTANCE instance) {
    CPINFO cp = {};
    // Code page 932 reports 2 bytes per character and gives 1; code page 1252 reports 1 and gives
    // 0, as does a failed query.
    gMbcsMode = (GetCPInfo(CP_ACP, &cp) && cp.MaxCharSize > 1) ? 1 : 0;
    InitMessageTable();
    ClearProcessState(instance);
    // Slots beyond the standard colors become 0, which is black.
    for (int i = 0; i < STD_COLOR_CAPACITY; ++i) gStdColors[i] = i < STD_COLOR_COUNT ? kStandardColors[i] : 0;
    gStdColorCount = STD_COLOR_COUNT;
    for (auto& bitmap : gToolBarBitmaps) bitmap = nullptr;
    for (auto& cursor : gCursors) cursor = nullptr;
    gMenu = LoadMenuA(gModuleInstance, "VyrMenu");
    InitJpgTables();
    RegisterControlClass();
    ClearSpellChecker();
    SetUndoRtfSeam(&gRtfUndoSeam);  // undo replays RTF through the reader
    return 1;
}

// Handles are nulled once released, so a second call skips them.
int ModuleDetach() {
    if (gMenu) {
        DestroyMenu(gMenu);
        gMenu = nullptr;
    }
    if (gSpellLibrary) {
        FreeLibrary(gSpellLibrary);
        gSpellLibrary = nullptr;
    }
    UnregisterClassA(VYR_CLASS_NAME, gModuleInstance);
    return 1;
}

extern "C" int WINAPI WEP(int) { return ModuleDetach(); }

extern "C" int WINAPI LoadVyrControl(void) { return 1; }

extern "C" int WINAPI VyrDataVersion(void) { return VYR_DATA_VERSION; }
