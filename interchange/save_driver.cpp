#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"

namespace {
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
}
}  // namespace

// Saving.  Until the writers of the document forms exist, a file receives the
// plain text of the lines and a memory block keeps what it holds.
int VyrSave(InstanceRecord* rec, const char* fileName) {
    if (rec->inputType != 'B') {
        if (!fileName || !fileName[0]) return 0;
        HANDLE file = CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrSave");
        bool ok = true;
        for (int i = 0; ok && i < rec->totalLines; ++i) {
            const LineRecord* line = rec->lineTable ? rec->lineTable[i] : nullptr;
            if (line && line->len > 0 && line->text) ok = WriteAll(file, line->text, DWORD(line->len));
            if (ok) ok = WriteAll(file, "\r\n", 2);
        }
        CloseHandle(file);
        if (!ok) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSave");
    }
    rec->modifyCount = 0;
    rec->modifiedNotified = 0;
    return 1;
}

int RunSaveAsDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
