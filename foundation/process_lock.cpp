#include "foundation/process_lock.h"

#include <windows.h>

static_assert(sizeof(SRWLOCK) == sizeof(void*), "the lock's state is one pointer-sized word");

void ProcessLock::lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }

void ProcessLock::unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }
