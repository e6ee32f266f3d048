#pragma once

// The lock of one process-wide table.  A host may run controls on several
// threads, and every control of the process shares such a table, so each
// operation on it holds the table's lock for the operation itself and for
// nothing more: never across a call into the host, a SendMessage, a dialog,
// a message box or a message loop, because a control on another thread that
// sends to this one would then wait for a lock its own thread holds.  The
// lock is not recursive, and a thread holding one table's lock takes no
// other table's lock except in the order the tables note.
//
// It needs no construction at run time (a zero word), so a table can be used
// before and after the module's static constructors run.

class ProcessLock {
public:
    constexpr ProcessLock() = default;
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;
    void lock();
    void unlock();

private:
    void* state_ = nullptr;  // a slim reader/writer lock, used exclusively
};

// Locks taken by every thread, counted only while the test instruments are
// on: what a keystroke costs in guards is this count times one lock's cost.
long ProcessLockCount();

// Holds the lock for the scope.
class ProcessLockScope {
public:
    explicit ProcessLockScope(ProcessLock& lock) : lock_(lock) { lock_.lock(); }
    ~ProcessLockScope() { lock_.unlock(); }
    ProcessLockScope(const ProcessLockScope&) = delete;
    ProcessLockScope& operator=(const ProcessLockScope&) = delete;

private:
    ProcessLock& lock_;
};
