#include <windows.h>

#include "foundation/module.h"

// The DLL's entry point; kept out of the core library so that test programs
// linking the core run attach and detach themselves.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return ModuleAttach(instance);
    case DLL_PROCESS_DETACH:
        // At process exit the menu, the spell-checker module and the class may
        // already be gone; release them only on a real unload.
        if (reserved) return TRUE;
        return ModuleDetach();
    default:
        return TRUE;
    }
}
