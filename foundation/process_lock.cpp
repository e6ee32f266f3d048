/*
 * Takes and releases a Windows slim reader/writer lock kept in the object's own word, always
 * exclusively. One relaxed counter, shared by all locks, grows before each acquisition while the
 * test instruments are on.
 */
#include "foundation/process_lock.h"

#include <windows.h>

#include <atomic>

#include "foundation/instruments.h"

static_assert(sizeof(SRWLOCK) == sizeof(void*), "the lock's state is one pointer-sized word");

namespace {
std::atomic<long> gLocksTaken{0};  // a test instrument, atomic
}  // namespace

void ProcessLock::lock() {
    if (TestInstrumentsOn()) gLocksTaken.fetch_add(1, std::memory_order_relaxed);
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_));
}

void ProcessLock::unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&state_)); }

long ProcessLockCount() { return gLocksTaken.load(std::memory_order_relaxed); }
