/*
 * VYR32.DLL public interface: the exported functions, the window class and
 * the numbers and records a host program sees.
 *
 * Every export uses the WINAPI (stdcall) convention and is exported by its
 * plain, undecorated name.  Hosts link the import library libvyr32.dll.a or
 * resolve the names with GetProcAddress.
 */
#ifndef VYR_H
#define VYR_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VYR_CLASS_NAME "Vyr32Class"
#define VYR_DATA_VERSION 101

/* Lifetime */
int WINAPI WEP(int exitCode);
int WINAPI LoadVyrControl(void);
int WINAPI VyrDataVersion(void);

/* Last message: textOut and extraOut receive at most 79 characters plus the
   terminator each; either may be NULL. */
int WINAPI VyrGetLastMessage(LPSTR textOut, LPSTR extraOut);
int WINAPI VyrResetLastMessage(void);

#ifdef __cplusplus
}
#endif

#endif /* VYR_H */
