/*
 * Saves a control's document to a file or to a global memory block, as native format, plain text,
 * text with line breaks or RTF. VyrSave is the meeting point: it settles format and name,
 * recalculates the sections, refuses a native save whose text could not be stored, and clears the
 * change counters only after success. File saves write a new file beside the target and then swap
 * it in by renames, with the old file normally kept as a backup. Native and text buffer saves
 * gather the bytes in a string first. The dialog feeds back into this, since its filter choice
 * sets the output format used next.
 */
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "interchange/interchange.h"
#include "interchange/native/native_blocks.h"
#include "interchange/rtf/rtf_writer.h"

namespace {

// Longer than MAX_PATH, though both name makers refuse a result that would reach MAX_PATH
// characters.
constexpr int NAME_BUF = MAX_PATH + 8;
constexpr char BACKUP_EXTENSION[] = ".BU";

// An output format of 4 means the format the document was read in. The result may lie outside 0 to
// 3, so callers check the range themselves.
int SaveFormat(const InstanceRecord* rec) { return rec->outputFormat == 4 ? rec->readFormat : rec->outputFormat; }

// The backup name: the name with an extension of up to four characters
// replaced by ".BU".  False when it would not fit a path.
bool MakeBackupName(const char* name, char* out) {
    // Only the last five characters are searched, and a path separator ends the search, so a dot
    // in a folder name is not taken for an extension. "report.html" gives "report.BU";
    // "report.backup" has its dot too far back and gives "report.backup.BU".
    const int n = lstrlenA(name);
    int cut = n;
    for (int i = n - 1; i >= 0 && i >= n - 5; --i) {
        if (name[i] == '\\' || name[i] == '/') break;
        if (name[i] == '.') {
            cut = i;
            break;
        }
    }
    // Three characters and the terminator must fit: a cut at 256 gives 259 characters and passes,
    // 257 is refused.
    if (cut + 3 >= MAX_PATH) return false;
    memcpy(out, name, size_t(cut));
    // The array's size counts its terminator, so this copy also ends the string.
    memcpy(out + cut, BACKUP_EXTENSION, sizeof BACKUP_EXTENSION);
    return true;
}

// A new file beside the target, so that it can replace it by a rename.
bool MakeTempName(const char* name, char* out) {
    // The suffix is added to the whole name, extension included: "notes.VYR" gives
    // "notes.VYR.$$$". The same folder means the same volume, which MoveFileExA needs here because
    // no copying flag is passed.
    const int n = lstrlenA(name);
    if (n + 5 >= MAX_PATH) return false;
    memcpy(out, name, size_t(n));
    memcpy(out + n, ".$$$", 5);
    return true;
}

// The fault hook can make a move fail before the system is called. The undo steps in ReplaceTarget
// call MoveFileExA directly, so an injected failure does not reach them.
bool Move(const char* from, const char* to, DWORD flags) {
    if (FaultFires(&gNativeIoFaults.failMove)) return false;
    return MoveFileExA(from, to, flags) != 0;
}

bool Exists(const char* name) {
    const DWORD a = GetFileAttributesA(name);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsParaEnd(const InstanceRecord* rec, uint8_t c) {
    // A page break counts as an end only if it equals one of the characters tested here; finding
    // it in breakChars is not enough. Zero must be ruled out before strchr, which would match it
    // with the string's terminator.
    if (c == rec->paraChar || c == rec->cellChar || c == CHAR_LINE_BREAK) return true;
    return c != CHAR_PAGE_BREAK && c && strchr(rec->breakChars, char(c));
}

// The text lines in the save format, each with its line end.
bool WriteLines(InstanceRecord* rec, NativeSink& sink, int format, bool buffer) {
    std::string lineEnd;
    // A buffer uses the control's own delimiter, or a carriage return when none is set, with a
    // line feed added if crLfPairs is on. Files get CR LF.
    if (buffer) {
        lineEnd += rec->lineDelimiter ? rec->lineDelimiter : '\r';
        if (rec->crLfPairs) lineEnd += '\n';
    } else {
        lineEnd = "\r\n";
    }
    std::string joined;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        // A line without a record or text is treated as empty and does not stop the save.
        const char* text = rl && rl->text ? rl->text : "";
        int len = rl ? rl->len : 0;
        // Lead bytes are kept in an array parallel to the text, zero for a single-byte character.
        // Text formats need them interleaved: leads {0, 0x81} with text {'a', 0x40} become the
        // three bytes 'a', 0x81, 0x40. The loop bound leaves room for a full pair.
        if (format != 0 && gMbcsMode && rl && rl->lead && len > 0) {
            char mbcs[2 * TEXT_PIECE_MAX + 4];
            int n = 0;
            for (int k = 0; k < len && n < int(sizeof mbcs) - 2; ++k) {
                if (rl->lead[k]) mbcs[n++] = char(rl->lead[k]);
                mbcs[n++] = text[k];
            }
            joined.assign(mbcs, size_t(n));
            text = joined.data();
            len = n;
        }
        const bool ends = len > 0 && IsParaEnd(rec, uint8_t(text[len - 1]));
        bool writeEnd = true;
        // With word wrap on, format 1 writes a line end only where a paragraph ends, in place of
        // the ending character. The lines "one " and "two" plus the paragraph character come out
        // as "one two" and one line end. Format 2 drops that character too but ends every line.
        if (format == 1 && rec->wordWrap) {
            if (ends) --len;
            else writeEnd = false;
        } else if (format == 2 && rec->wordWrap && ends) {
            --len;
        }
        if (!sink.Write(text, len)) return false;
        if (writeEnd && !sink.Write(lineEnd.data(), static_cast<long long>(lineEnd.size()))) return false;
    }
    if (format == 0)
        return sink.Write(NATIVE_SIGNATURE_LINE, NATIVE_SIGNATURE_LEN) &&
               sink.Write(lineEnd.data(), static_cast<long long>(lineEnd.size()));
    // A text save to a buffer that produced no bytes still yields one line end, so the block is
    // not empty.
    if (buffer && sink.written == 0) return sink.Write(lineEnd.data(), static_cast<long long>(lineEnd.size()));
    return true;
}

// The whole document in the save format; 0 with its message.
int WriteDocument(InstanceRecord* rec, NativeSink& sink, int format, bool buffer) {
    // Format 2 writes the line breaks as they stand in the line table, so the rewrap has to come
    // before the lines are walked.
    if (format == 2 && rec->wordWrap && rec->hWnd) VyrRewrap(rec->hWnd);
    // The text lines are the driver's (31), the body and trailer the native writer's (126).
    if (!WriteLines(rec, sink, format, buffer)) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSave");
    if (format == 0) return WriteNativeBody(rec, sink);
    return 1;
}

// The new file is complete and closed: the old one becomes the backup and
// the new one takes its name.  Any failure leaves the target and old backup.
int ReplaceTarget(InstanceRecord* rec, const char* temp, const char* target) {
    char backup[NAME_BUF];
    // A target that already ends in ".BU" would be its own backup, so it is simply replaced. The
    // comparison ignores case, as Windows file names do.
    const bool wantBackup = !(rec->flags2 & FLAG2_NO_BACKUP) && Exists(target) && MakeBackupName(target, backup) &&
                            lstrcmpiA(backup, target) != 0;
    const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (!wantBackup) {
        if (!Move(temp, target, replace)) {
            DeleteFileA(temp);
            return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSave");
        }
        return 1;
    }
    // The old backup steps aside first, so that every step can be undone.
    char oldBackup[NAME_BUF];
    // Also false when the set-aside name would be too long. The old backup then stays in place,
    // and the next move of the target fails instead of overwriting it.
    const bool hadBackup = Exists(backup) && MakeTempName(backup, oldBackup);
    auto fail = [&]() {
        DeleteFileA(temp);
        return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSave");
    };
    if (hadBackup && !Move(backup, oldBackup, replace)) return fail();
    // No replace flag here: the backup name must be free by now.
    if (!Move(target, backup, MOVEFILE_WRITE_THROUGH)) {
        if (hadBackup) MoveFileExA(oldBackup, backup, replace);
        return fail();
    }
    // If this fails, the steps are undone in reverse: the target gets its name back first, which
    // frees the backup name for the old backup.
    if (!Move(temp, target, replace)) {
        MoveFileExA(backup, target, replace);
        if (hadBackup) MoveFileExA(oldBackup, backup, replace);
        return fail();
    }
    if (hadBackup) DeleteFileA(oldBackup);
    return 1;
}

int SaveToFile(InstanceRecord* rec, const char* fileName, int format) {
    char temp[NAME_BUF], backup[NAME_BUF];
    // The backup name is made here only to test its length before anything is written;
    // ReplaceTarget makes its own and would go on without a backup if it did not fit.
    if (!MakeTempName(fileName, temp) || !MakeBackupName(fileName, backup))
        return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrSave");
    if (format == 3) {
        if (!RtfWrite(rec, RTFW_FILE, temp)) {
            DeleteFileA(temp);
            return 0;
        }
        return ReplaceTarget(rec, temp, fileName);
    }
    PurgeUnusedPictures(rec);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!FaultFires(&gNativeIoFaults.failCreate))
        file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrSave");
    HCURSOR previous = nullptr;
    if (!(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor) previous = SetCursor(rec->hWaitCursor);
    NativeSink sink;
    sink.file = file;
    int result = WriteDocument(rec, sink, format, false);
    // A failed close counts as a failed save. The file was opened without sharing, so it must also
    // be closed before it can be deleted or renamed.
    if (!CloseHandle(file)) result = 0;
    if (previous) SetCursor(previous);
    if (!result) {
        DeleteFileA(temp);
        return 0;
    }
    return ReplaceTarget(rec, temp, fileName);
}

// The new block is complete before the control lets go of the old one.
int SaveToBuffer(InstanceRecord* rec, int format) {
    if (format == 3) return RtfWrite(rec, RTFW_DOC_MEMORY, nullptr);
    PurgeUnusedPictures(rec);
    // A delimiter other than a carriage return turns CR LF pairs off, and the setting stays off in
    // the record after the save.
    if (rec->lineDelimiter != '\r' && rec->lineDelimiter) rec->crLfPairs = 0;
    // The length is kept in an int, so a larger native body is refused before it is built; the
    // finished bytes are tested again below.
    if (format == 0 && NativeBodySize(rec) > 0x7FFFFFFFLL) return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrSave");
    std::string bytes;
    NativeSink sink;
    sink.out = &bytes;
    if (!WriteDocument(rec, sink, format, true)) return 0;
    if (bytes.size() > 0x7FFFFFFFu) return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrSave");
    // A movable block of zero bytes would come back discarded and could not be locked, so at least
    // one byte is asked for. bufferLength still holds the true size.
    HGLOBAL block = FaultFires(&gNativeIoFaults.failBufferAlloc)
                        ? nullptr
                        : GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    void* p = block ? GlobalLock(block) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrSave");
    }
    memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (rec->bufferHandle) GlobalFree(rec->bufferHandle);
    rec->bufferHandle = block;
    rec->bufferLength = int(bytes.size());
    return 1;
}

}  // namespace

int VyrSave(InstanceRecord* rec, const char* fileName) {
    int format = SaveFormat(rec);
    if (format < 0 || format > 3) format = 0;
    int result;
    if (rec->inputType == 'B') {
        RecalcSections(rec);
        if (format == 0 && !NativeTextStorable(rec)) return ReportError(rec, MSG_SAVE_INCOMPLETE, "VyrSave");
        result = SaveToBuffer(rec, format);
    } else {
        char name[NATIVE_FILE_NAME_MAX + 1];
        // A name that is too long is refused, not cut, since a cut name could point to another
        // file.
        if (fileName && strnlen(fileName, NATIVE_FILE_NAME_MAX + 1) > NATIVE_FILE_NAME_MAX) return 0;
        lstrcpynA(name, fileName ? fileName : "", sizeof name);
        if (!name[0]) {
            // A silent save asks nothing: without a name there is nowhere to save.
            if (rec->saveWithoutDialog || rec->closing || rec->tearingDown) return 0;
            if (!FileNameDialog(rec, 0, name, sizeof name,
                                "VYR Format(*.VYR)|*.VYR|Text Format(*.TXT)|*.TXT|Text with Line Breaks|*.TXT|"
                                "Rich Text Format(*.RTF)|*.RTF|"))
                return 0;
            // The dialog may have changed outputFormat, so the format is worked out again.
            format = SaveFormat(rec);
            if (format < 0 || format > 3) format = 0;
        }
        RecalcSections(rec);
        // A line that could not come back from the file fails the save before anything is touched.
        if (format == 0 && !NativeTextStorable(rec)) return ReportError(rec, MSG_SAVE_INCOMPLETE, "VyrSave");
        result = SaveToFile(rec, name, format);
        if (result && rec->hWnd) SetWindowTextA(rec->hWnd, name);
    }
    if (!result) return 0;
    // Reached only after success: a failed save leaves the document marked as changed.
    rec->repageModifyCount = 0;
    rec->modifyCount = 0;
    rec->modifiedNotified = 0;
    return 1;
}

extern "C" int WINAPI SaveVyrFile(HWND window, LPCSTR fileName) {
    InstanceRecord* rec = GetInstanceRecord(window);
    // An empty name is refused here, so this call never leads VyrSave to its dialog.
    if (!rec || !fileName || !fileName[0] || strnlen(fileName, NATIVE_FILE_NAME_MAX + 1) > NATIVE_FILE_NAME_MAX)
        return 0;
    const char savedType = rec->inputType;
    if (savedType == 'B' && rec->bufferHandle) GlobalFree(rec->bufferHandle);
    rec->bufferHandle = nullptr;
    rec->bufferLength = 0;
    // VyrSave chooses between file and buffer by this type, so it is switched for the one call and
    // put back whatever the result. The block was released above, so none remains afterwards even
    // if the save fails.
    rec->inputType = 'F';
    lstrcpynA(rec->fileName, fileName, sizeof rec->fileName);
    const int result = VyrSave(rec, rec->fileName);
    rec->inputType = savedType;
    return result ? 1 : 0;
}

int RunSaveAsDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->inputType == 'B') return 0;
    char name[NATIVE_FILE_NAME_MAX + 1];
    lstrcpynA(name, rec->fileName, sizeof name);
    if (!FileNameDialog(rec, 0, name, sizeof name,
                        "VYR Format(*.VYR)|*.VYR|Text Format(*.TXT)|*.TXT|Text with Line Breaks|*.TXT|"
                        "Rich Text Format(*.RTF)|*.RTF|"))
        return 0;
    if (!VyrSave(rec, name)) return 0;
    // The record takes the new name only after the save succeeded; a cancelled dialog or failed
    // save keeps the old one.
    lstrcpynA(rec->fileName, name, sizeof rec->fileName);
    return 1;
}

// When set, this is called in place of the system dialog, with 1 for open and 0 for save.
FileDialogSeam gFileDialogSeam = nullptr;

int FileNameDialog(InstanceRecord* rec, int open, char* name, int nameSize, const char* filter) {
    char list[256];
    lstrcpynA(list, filter ? filter : "", sizeof list - 1);
    const int n = lstrlenA(list);
    // The filter list must end with two zeros. The copy above leaves room for the second, and
    // turning each bar into a zero makes "Text|*.TXT|" a pair of strings.
    list[n + 1] = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] == '|') list[i] = 0;
    char chosen[NAME_BUF];
    lstrcpynA(chosen, name, 128);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = rec->hWnd;
    ofn.lpstrFilter = list;
    ofn.nFilterIndex = n ? 1 : 0;
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = 128;
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHOWHELP;
    BOOL ok;
    if (open) {
        ok = gFileDialogSeam ? gFileDialogSeam(&ofn, 1) : GetOpenFileNameA(&ofn);
    } else {
        const int format = SaveFormat(rec);
        // Filter indexes count from 1 and formats from 0, so format 3 preselects the fourth
        // filter, and the choice is turned back the same way.
        ofn.nFilterIndex = DWORD((format >= 0 && format <= 3 ? format : 0) + 1);
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        ok = gFileDialogSeam ? gFileDialogSeam(&ofn, 0) : GetSaveFileNameA(&ofn);
        if (ok && ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= 4) rec->outputFormat = int(ofn.nFilterIndex) - 1;
    }
    if (ok) {
        // The name must fit the control's own field.
        if (strnlen(chosen, NATIVE_FILE_NAME_MAX + 1) > NATIVE_FILE_NAME_MAX) ok = FALSE;
        else lstrcpynA(name, chosen, nameSize);
    }
    if (rec->hWnd) {
        SetFocus(rec->hWnd);
        MSG msg;
        // Mouse messages still queued for the control are thrown away, so a click left over from
        // the dialog does not act on the text.
        while (PeekMessageA(&msg, rec->hWnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        }
    }
    return ok ? 1 : 0;
}
