#pragma once

// The switch of the test instruments: the call log, the record of wrap
// requests and undo steps, the object ledger and the allocation counters and
// fault injection.  It is off in the product, where each instrument costs one
// relaxed load and does nothing else; a test program turns it on once, before
// its first control, so that every count starts from nothing.  While it is on
// the instruments are safe with controls on several threads (each guards its
// own record).

#include <atomic>

extern std::atomic<bool> gTestInstruments;

inline bool TestInstrumentsOn() { return gTestInstruments.load(std::memory_order_relaxed); }
void SetTestInstruments(bool on);
