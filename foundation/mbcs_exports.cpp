// The exported MBCS functions and the platform's share of the MBCS helpers.
// Hosts pass buffers large enough for the results; what can be checked here
// (null pointers, negative indexes and counts) is refused without writing.

#include <windows.h>

#include "foundation/mbcs.h"
#include "foundation/vyr.h"

bool PlatformIsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != 0; }

void PlatformLowerCase(char* text, int length) {
    if (text && length > 0) CharLowerBuffA(text, static_cast<DWORD>(length));
}

void PlatformUpperCase(char* text, int length) {
    if (text && length > 0) CharUpperBuffA(text, static_cast<DWORD>(length));
}

extern "C" int WINAPI VyrMbcsLen(LPCSTR text) { return text ? MbcsLength(text) : 0; }

extern "C" int WINAPI VyrMbcsChar(LPCSTR text, int index) { return text ? MbcsCharAt(text, index) : 0; }

extern "C" int WINAPI VyrSplitMbcs(LPCSTR source, LPSTR textOut, LPSTR leadOut) {
    return source ? SplitMbcs(source, textOut, leadOut) : 0;
}

extern "C" int WINAPI VyrMakeMbcs(LPSTR target, LPCSTR text, LPCSTR lead, int count) {
    if (!target || !text || count <= 0) return 0;
    return MakeMbcs(target, text, lead, count);
}

extern "C" LPSTR WINAPI VyrMbcsExt(LPCSTR fileName, LPSTR extOut) {
    if (!extOut) return extOut;
    if (!fileName) {
        extOut[0] = '\0';
        return extOut;
    }
    return MbcsExtension(fileName, extOut);
}

extern "C" LPSTR WINAPI VyrMbcsDir(LPCSTR fileName, LPSTR dirOut) {
    if (!dirOut) return dirOut;
    if (!fileName) {
        dirOut[0] = '\0';
        return dirOut;
    }
    return MbcsDirectory(fileName, dirOut);
}
