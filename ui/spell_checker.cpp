#include <atomic>
#include <cstring>
#include <string>

#include "foundation/call_log.h"
#include "foundation/globals.h"
#include "ui/ui.h"

namespace {

constexpr char SPELL_LIBRARY[] = "KORB32.DLL";

std::string DirectoryOf(HMODULE module) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path) return std::string();
    char* slash = strrchr(path, '\\');
    if (!slash) return std::string();
    return std::string(path, slash);
}

// Keeps the library only with every required entry point.
bool KeepLibrary(HMODULE library) {
    FARPROC parse = GetProcAddress(library, "KbParseLine");
    FARPROC reset = GetProcAddress(library, "KbResetUserDict");
    FARPROC clear = GetProcAddress(library, "KbClearHist");
    FARPROC check = GetProcAddress(library, "KbCheckWord");
    if (!parse || !reset || !clear || !check) return false;
    gKbParseLine = parse;
    gKbResetUserDict = reset;
    gKbClearHist = clear;
    gKbCheckWord = check;
    gKbSetDictName = GetProcAddress(library, "KbSetDictName");  // optional
    // Last, and ordered: a control on another thread tests it before it calls.
    std::atomic_thread_fence(std::memory_order_release);
    gSpellLibrary = library;
    return true;
}

}  // namespace

// The library is loaded by full path only: from the current directory any
// file of that name could take its place.
int LoadSpellLibraryFrom(const char* const* directories, int count) {
    gSpellLoadTried = 1;
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (int i = 0; i < count && !gSpellLibrary; ++i) {
        if (!directories[i] || !directories[i][0]) continue;
        std::string path = directories[i];
        if (path.back() != '\\' && path.back() != '/') path += '\\';
        path += SPELL_LIBRARY;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library && !KeepLibrary(library)) FreeLibrary(library);
    }
    SetErrorMode(oldMode);
    return 1;
}

// First the application's directory, then the library's own.
int LoadSpellLibrary() {
    std::string application = DirectoryOf(nullptr);
    std::string own = DirectoryOf(gModuleInstance);
    const char* directories[] = {application.c_str(), own.c_str()};
    return LoadSpellLibraryFrom(directories, 2);
}

int CheckSpelling(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
