#pragma once

// A host may close a control from inside any notification, and a command may
// close it itself: once a message has run code that is not the control's own,
// the record may be gone.  A RecordGuard taken before such code answers
// afterwards whether the record may still be touched.

#include <windows.h>

struct InstanceRecord;

class RecordGuard {
public:
    explicit RecordGuard(InstanceRecord* rec);
    ~RecordGuard();
    RecordGuard(const RecordGuard&) = delete;
    RecordGuard& operator=(const RecordGuard&) = delete;

    // The record was not released, its window still maps to it and no close
    // is under way.
    bool alive() const;

private:
    friend void NoteRecordReleased(InstanceRecord* rec);
    InstanceRecord* rec_;
    HWND window_;
    bool released_ = false;
    RecordGuard* next_;
};

// Called by the teardown just before the record's memory is given back.
void NoteRecordReleased(InstanceRecord* rec);
