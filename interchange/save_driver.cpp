#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_writer.h"

namespace {
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
}

bool SavesAsRtf(const InstanceRecord* rec) {
    return rec->outputFormat == 3 || (rec->outputFormat == 4 && rec->readFormat == 3);
}

// The document goes to a new file beside the target, which it replaces only
// once it is complete: a failed write leaves the old file as it was.
int SaveRtfFile(InstanceRecord* rec, const char* fileName) {
    char temp[MAX_PATH + 8];
    const int n = lstrlenA(fileName);
    if (n <= 0 || n >= MAX_PATH) return 0;
    wsprintfA(temp, "%s.$$$", fileName);
    if (!RtfWrite(rec, RTFW_FILE, temp)) {
        DeleteFileA(temp);
        return 0;
    }
    if (!MoveFileExA(temp, fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp);
        return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSave");
    }
    if (rec->hWnd) SetWindowTextA(rec->hWnd, fileName);
    return 1;
}
}  // namespace

// Saving.  RTF goes through the RTF writer; until the other writers exist, a
// file receives the plain text of the lines and a memory block keeps what it holds.
int VyrSave(InstanceRecord* rec, const char* fileName) {
    if (SavesAsRtf(rec)) {
        if (rec->inputType == 'B') {
            if (!RtfWrite(rec, RTFW_DOC_MEMORY, nullptr)) return 0;
        } else if (!fileName || !fileName[0] || !SaveRtfFile(rec, fileName)) {
            return 0;
        }
        rec->modifyCount = 0;
        rec->modifiedNotified = 0;
        return 1;
    }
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
