#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

// A memory block is offered to the RTF reader; only its bytes are read.
int ReadBufferAsRtf(InstanceRecord* rec) {
    HGLOBAL block = rec->bufferHandle;
    if (!block) return 0;
    const SIZE_T size = GlobalSize(block);
    long long length = rec->bufferLength;
    if (length < 0 || static_cast<unsigned long long>(length) > size) length = static_cast<long long>(size);
    if (length > 0x7FFFFFFF) length = 0x7FFFFFFF;
    const char* data = static_cast<const char*>(GlobalLock(block));
    if (!data) return ReportError(rec, MSG_BUFFER_LOCK_ERROR, "VyrRead");
    int result = RtfRead(rec, RTFR_BUFFER, nullptr, data, static_cast<int>(length));
    GlobalUnlock(block);
    return result;
}

}  // namespace

// Loading.  RTF is offered the data first; the native and plain-text readers
// come with the rest of the driver, and until then other data leaves the new
// document empty.  What the driver decides before reading is in place: the
// buffer and file-name cases and the question for a missing file.
int VyrRead(InstanceRecord* rec, char* fileName) {
    if (rec->inputType == 'B') {
        if (!rec->bufferHandle) return 1;
        // A block that cannot be locked fails the read; one that is not RTF
        // stays for the other forms.
        if (!GlobalLock(rec->bufferHandle)) return ReportError(rec, MSG_BUFFER_LOCK_ERROR, "VyrRead");
        GlobalUnlock(rec->bufferHandle);
        ReadBufferAsRtf(rec);
        return 1;
    }
    UpperCaseString(fileName);
    TrimRight(fileName);
    if (!fileName[0]) return 1;
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        RtfRead(rec, RTFR_FILE, fileName, nullptr, 0);
        return 1;
    }

    int answer = MessageBoxA(rec->hWnd, MessageText(MSG_FILE_NOT_FOUND_CREATE), fileName, MB_YESNO);
    if (answer == IDYES) return 1;
    // During creation the half-made control is not closed here: the failed
    // read fails the creation, which releases it.
    if (!rec->ready) return 0;
    CloseVyr(rec->hWnd, 1);
    return 0;
}

int OpenNewFile(InstanceRecord* rec, const char* fileName) {
    NoteCall(__func__);
    return 1;
}

int RunOpenFileDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
