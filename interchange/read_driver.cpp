#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"

// Loading.  The readers of the document forms come with document interchange;
// until then a named file or block leaves the new document empty.  What the
// driver decides before reading is in place: the buffer and file-name cases
// and the question for a missing file.
int VyrRead(InstanceRecord* rec, char* fileName) {
    if (rec->inputType == 'B') return 1;
    UpperCaseString(fileName);
    TrimRight(fileName);
    if (!fileName[0]) return 1;
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 1;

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
