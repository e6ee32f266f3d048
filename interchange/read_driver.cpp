/*
 * Loads a document from a file or a global memory block, and hands blocks back to the host.
 * ReadVyrFile and SetVyrBuffer set inputType to 'F' or 'B' and go through ReadDocument, which sets
 * the background picture aside, empties the document, calls VyrRead and puts the picture back.
 * VyrRead offers the data to the RTF reader first; if that declines, ReadStream reads the lines,
 * then the native body when a signature line was met, and FinishRead lays the result out. These
 * calls share inputType, bufferHandle and bufferLength, so each one has to settle who owns the
 * block before it returns.
 */
#include <algorithm>
#include <cstring>

#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "interchange/native/native_blocks.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

constexpr char CR = '\r', LF = '\n';

// Closes the handle on each way out of VyrRead. A handle closed by hand must be set back to
// INVALID_HANDLE_VALUE, or it would be closed twice.
struct FileHandle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// Shares the file with other readers only, so the open fails while another program holds the file
// open for writing.
HANDLE OpenForReading(const char* name) {
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The length of the host's block: what it says, never more than the block holds.
long long BlockLength(HGLOBAL block, long long said) {
    // For a block of 100 bytes, 40 stays 40, while 150 and -1 both become 100; a null block gives
    // 0. The cap below keeps the result within an int, to which callers cast it.
    const SIZE_T size = block ? GlobalSize(block) : 0;
    long long length = said;
    if (length < 0 || static_cast<unsigned long long>(length) > size) length = static_cast<long long>(size);
    return std::min<long long>(length, 0x7FFFFFFF);
}

// A line of the text part goes to the end of the line store.
bool AppendLine(InstanceRecord* rec, const char* text, int len, const uint8_t* lead) {
    const int line = rec->totalLines;
    // The line is set up before totalLines counts it, so a failure leaves the count as it was.
    // ReadTextPart takes false to mean that no further line can be stored.
    if (!GrowLinePtrArray(rec, line + 1) || !InitLine(rec, line)) return false;
    rec->totalLines = line + 1;
    rec->curLine = line;
    if (len > 0) {
        if (!LineAlloc(rec, line, 0, len)) return true;
        memcpy(rec->lineTable[line]->text, text, size_t(len));
        rec->lineTable[line]->text[len] = 0;
        if (lead) {
            if (uint8_t* leads = LockLeadBytes(rec, line)) {
                memcpy(leads, lead, size_t(len));
                UnlockLeadBytes(rec, line);
            }
        }
    }
    // A row or cell end is flagged when it stands alone on its line; the same byte inside longer
    // text sets no flag here.
    if (len == 1) {
        const uint8_t c = uint8_t(text[0]);
        if (c == CHAR_ROW_END || c == rec->cellChar) {
            if (LineInfo* info = AllocLineInfo(rec, line)) info->flags |= c == CHAR_ROW_END ? LINFO_ROW_END : LINFO_CELL_END;
        }
        SetHdrFtrDelimFlag(rec, line, c);
    }
    return true;
}

// bodyPos is the position just after the signature line and has a meaning only while signature is
// true.
struct TextPartResult {
    bool signature = false;
    long long bodyPos = 0;
};

// The text part: pieces up to the line end, the signature line, or the end.
TextPartResult ReadTextPart(InstanceRecord* rec, NativeSource& src, bool buffer, bool native, int version) {
    TextPartResult result;
    // A buffer is split at the host's delimiter, with 0 standing for CR. A file is split at CR LF,
    // so a lone CR in it stays in the text.
    const char delimiter = buffer ? char(rec->lineDelimiter ? rec->lineDelimiter : CR) : CR;
    bool pairs = buffer ? (delimiter == CR && rec->crLfPairs) : true;
    bool firstLine = true;
    bool full = false;
    const bool plainWrap = !native && rec->wordWrap;
    // A native stream holds its lines whole; plain text is cut into pieces
    // that the line store holds with their paragraph end.
    const int limit = buffer && !native ? MAX_LINE_LEN : TEXT_PIECE_MAX;
    // Plain text of a multi-byte code page is held as characters and lead
    // bytes; a double-byte character cut by the piece limit goes whole to the
    // next piece.
    const bool split = !native && gMbcsMode;
    // A lead byte waiting for the next piece, or -1 when there is none.
    int carried = -1;
    char piece[TEXT_PIECE_MAX + 2];
    char chars[TEXT_PIECE_MAX + 2];
    uint8_t leads[TEXT_PIECE_MAX + 2];
    while (src.Peek() >= 0 || carried >= 0) {
        int len = 0;
        bool lineEnd = false;
        if (carried >= 0) {
            piece[len++] = char(carried);
            carried = -1;
        }
        // Consumes a line end at the read position and tells whether there was one; otherwise the
        // position does not move.
        auto endHere = [&]() {
            const int c = src.Peek();
            if (buffer) {
                if (c != uint8_t(delimiter)) return false;
                // With CR as delimiter, a line end met in the first line settles whether LF
                // belongs to it. After a first CR LF the LFs are dropped; after a first bare CR,
                // later ones stay in the text.
                if (firstLine && delimiter == CR) pairs = src.Peek(1) == LF;
                src.Skip(1);
                if (pairs && src.Peek() == LF) src.Skip(1);
                return true;
            }
            if (c == CR && src.Peek(1) == LF) {
                src.Skip(2);
                return true;
            }
            return false;
        };
        while (len < limit) {
            if (endHere()) {
                lineEnd = true;
                break;
            }
            const int c = src.Peek();
            if (c < 0) break;
            piece[len++] = char(c);
            src.Skip(1);
        }
        // A line that exactly fills the piece leaves its line end unread. Taking it here avoids an
        // extra empty line.
        if (!lineEnd) lineEnd = endHere();
        if (src.failed) {
            ReportError(rec, MSG_FILE_READ_ERROR, "VyrRead");
            break;
        }
        if (firstLine && buffer) rec->crLfPairs = pairs ? 1 : 0;
        firstLine = false;
        // The signature has to be a whole line with its line end; the same characters at the very
        // end of the data are ordinary text.
        if (lineEnd && len == NATIVE_SIGNATURE_LEN && memcmp(piece, NATIVE_SIGNATURE_LINE, NATIVE_SIGNATURE_LEN) == 0) {
            result.signature = true;
            result.bodyPos = src.pos;
            break;
        }
        // Once a line could not be stored, the remaining input is read past without being kept, so
        // no later line can follow a gap.
        if (full) continue;
        const uint8_t* lead = nullptr;
        if (split) {
            int n = 0;
            bool any = false;
            // Here i walks bytes and n characters. With 0x81 as a lead byte, the bytes 41 81 40
            // become the characters 41 40 with the lead bytes 00 81, and len drops from 3 to 2.
            for (int i = 0; i < len; ++n) {
                const uint8_t b = uint8_t(piece[i]);
                const bool starts = b >= 32 && IsLeadByte(b);
                if (starts && i + 1 < len) {
                    leads[n] = b;
                    chars[n] = piece[i + 1];
                    any = true;
                    i += 2;
                    continue;
                }
                // Half a character at the cut is held for the next piece. Before a line end or the
                // end of the data no second half can follow, so the byte is kept as a character of
                // its own.
                if (starts && !lineEnd && src.Peek() >= 0) {
                    carried = b;
                    break;
                }
                leads[n] = 0;
                chars[n] = char(b);
                ++i;
            }
            memcpy(piece, chars, size_t(n));
            len = n;
            if (any) lead = leads;
        }
        // Has to come before AppendLine, which compares a lone character with cellChar to flag a
        // cell end.
        if (native && version < 9) {
            for (int i = 0; i < len; ++i) {
                if (uint8_t(piece[i]) == rec->paraMarkGlyph) piece[i] = char(rec->paraChar);
                else if (uint8_t(piece[i]) == rec->cellMarkGlyph) piece[i] = char(rec->cellChar);
            }
        }
        bool ok = true;
        // The end of the data closes a paragraph just as a line end does, so text without a final
        // line end still gets its paraChar. A piece cut by the limit gets none, and its paragraph
        // goes on in the next line.
        if (plainWrap && (lineEnd || (src.Peek() < 0 && carried < 0))) {
            // The paragraph end goes on a line of its own when the piece is full.
            if (len >= TEXT_PIECE_MAX) {
                ok = AppendLine(rec, piece, len, lead);
                len = 0;
                lead = nullptr;
            }
            // Keeps the lead bytes in step with the added character; a value left from an earlier
            // piece would turn it into a double-byte one.
            leads[len] = 0;
            piece[len++] = char(rec->paraChar);
        }
        if (ok) ok = AppendLine(rec, piece, len, lead);
        if (!ok) {
            full = true;
            const int saved = rec->bypassMessages;
            rec->bypassMessages = 1;
            ReportError(rec, MSG_LINES_TRUNCATED, "VyrRead");
            rec->bypassMessages = saved;
        }
    }
    // Lines were dropped: the body's per-line blocks no longer match them.
    if (full) result.signature = false;
    return result;
}

// A paragraph frame from id 1 on that holds text: neither a drawing object nor a picture's frame.
bool HasTextFrame(const InstanceRecord* rec) {
    // Bits 7, 8 and 9 of the flags; a frame with any of them set does not count.
    constexpr uint32_t DRAW_KINDS = 0x380;
    for (int i = 1; i < rec->paraFrameCount; ++i) {
        const ParaFrame& f = rec->paraFrameTable[i];
        if (f.inUse && !(f.flags & DRAW_KINDS) && f.pictId <= 0) return true;
    }
    return false;
}

// With headers and footers shown, the cursor starts in the first header's
// text (the first-page header's when there is one) rather than on a delimiter.
void PlaceCursorInHeader(InstanceRecord* rec) {
    int chosen = -1;
    for (int line = 0; line < rec->totalLines; ++line) {
        const uint32_t flags = LineParaFormat(rec, line).flags;
        // The first line that is neither header nor footer ends the search, so a document that
        // starts with body text leaves the cursor alone.
        if (!(flags & (PFLAG_HEADER | PFLAG_FOOTER))) break;
        if (!(flags & PFLAG_HEADER)) continue;
        const LineRecord* rl = LineAt(rec, line);
        const int c = rl && rl->len == 1 ? uint8_t(rl->text[0]) : 0;
        if (c == CHAR_HEADER || c == CHAR_FIRST_HEADER) continue;
        const LineRecord* before = line > 0 ? LineAt(rec, line - 1) : nullptr;
        const int prev = before && before->len > 0 ? uint8_t(before->text[before->len - 1]) : 0;
        // The line right after a lone first-page header delimiter wins over an earlier choice and
        // ends the search. Other header lines are only remembered, the earliest one counting.
        if (before && before->len == 1 && prev == CHAR_FIRST_HEADER) {
            chosen = line;
            break;
        }
        // Only the first line of a paragraph.
        const bool starts = !before || before->len == 1 || prev == rec->paraChar || prev == rec->cellChar;
        if (chosen < 0 && starts) chosen = line;
    }
    if (chosen >= 0) {
        rec->curLine = chosen;
        rec->curCol = 0;
    }
}

// What follows the load of every form but RTF.
int FinishRead(InstanceRecord* rec) {
    // ReadStream sets 1 for plain text; a document of one empty line goes back to 0, which also
    // lets the paper test below apply to it.
    if (rec->totalLines == 1 && LineLength(rec, 0) == 0) rec->readFormat = 0;
    const FileInfoLayout* info = reinterpret_cast<const FileInfoLayout*>(rec->fileInfo.bytes);
    // The stored paper is applied when it differs from the current one and each side lies between
    // 1440 and 31680 twips, that is 1 to 22 inches. A trailer from PresetFileInfo has version 0
    // and stops at the first tests.
    if (rec->readFormat == 0 && info->version >= 24 && info->paperSize >= 0 && info->paperSize != rec->paperSize &&
        (info->orientation == 1 || info->orientation == 2) && info->paperWidth >= 1440 &&
        info->paperWidth <= 31680 && info->paperHeight >= 1440 && info->paperHeight <= 31680 && rec->hWnd) {
        VyrSetPaperEx(rec->hWnd, info->paperSize, info->paperWidth, info->paperHeight, info->orientation, 0);
    }
    if (rec->devMode && ((rec->flags & FLAG_APPLY_PRINTER_SETUP) || SectOrientDiffers(rec)))
        SetAllSectOrient(rec, rec->devMode->dmOrientation, rec->devMode->dmDefaultSource);
    if (!AttachSectionData(rec)) return 0;
    rec->curLine = rec->curCol = rec->curRow = rec->beginLine = 0;
    rec->repageModifyCount = -1;
    if (rec->wordWrap) {
        // Raised for the layout work and then put back to its former value, not to 0, in case it
        // was already set.
        const int saved = rec->rtfReading;
        rec->rtfReading = 1;
        if (rec->pageMode) Repaginate(rec, 0, 0, 0, 1);
        else WordWrap(rec, 0, rec->totalLines);
        // Determined before the header and footer lines are moved, and kept because two later
        // steps need the same answer.
        const bool textFrame = rec->pageMode && HasTextFrame(rec);
        MoveHdrFtrToSectStart(rec, 0);
        if (textFrame) {
            // Text frames are placed on whole pages: the header/footer view shows them.
            if (!rec->showHdrFtr) {
                const int refresh = rec->refreshEnabled;
                rec->refreshEnabled = 0;
                ToggleHdrFtrView(rec);
                rec->refreshEnabled = refresh;
            }
            if (rec->hWnd) VyrRepaginate(rec->hWnd, 1);
        }
        if (rec->pageMode && rec->showHdrFtr) PlaceCursorInHeader(rec);
        if (textFrame) {
            Repaginate(rec, 0, 0, 0, 1);
            rec->firstDirtyLine = 0;
        }
        rec->rtfReading = saved;
    }
    UpdateToolBar(rec, 0);
    // Cleared after the layout work, so that nothing counted there marks a fresh load as changed.
    // Otherwise OpenNewFile would offer to save it and GetVyrBuffer would not hand its block back
    // as it is.
    rec->modifyCount = 0;
    rec->modifiedNotified = 0;
    rec->firstDirtyLine = 0;
    rec->repageModifyCount = rec->modifyCount - 1;
    return 1;
}

int ReadStream(InstanceRecord* rec, NativeSource& src, bool buffer) {
    // The trailer is read first because it decides how the text is cut. The version is taken from
    // it now, since PresetFileInfo may zero it below.
    const bool native = ReadFileInfoFrom(rec, src) != 0;
    const int version = rec->fileInfo.bytes[2];
    HCURSOR previous = nullptr;
    if (!(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor) previous = SetCursor(rec->hWaitCursor);
    for (int i = 0; i < rec->totalLines; ++i) FreeLine(rec, i);
    rec->totalLines = 0;
    // Keeps the trailer at the end of the data from being read as text.
    src.limit = native ? src.size - FILE_INFO_SIZE : src.size;
    TextPartResult text = ReadTextPart(rec, src, buffer, native, version);
    // A source without any text still gives one empty line, the case FinishRead looks for.
    if (rec->totalLines == 0) AppendLine(rec, "", 0, nullptr);
    int result = 1;
    if (native && text.signature) {
        src.pos = text.bodyPos;
        result = ReadNativeBody(rec, src);
    } else {
        rec->readFormat = 1;
        // A trailer without a usable signature line makes the data plain text, so its file
        // information is dropped and its paper size is not applied.
        if (native) PresetFileInfo(rec);
    }
    if (result) result = FinishRead(rec);
    if (previous) SetCursor(previous);
    return result;
}

// The cast loses nothing, because BlockLength caps the length at 0x7FFFFFFF.
int ReadBufferAsRtf(InstanceRecord* rec, const char* data, long long length) {
    return RtfRead(rec, RTFR_BUFFER, nullptr, data, static_cast<int>(length));
}

}  // namespace

// Marks the last line of each section from 1 on as a break and stores the section's index there,
// so that the line leads back to its table entry. Without word wrap or a section table there is
// nothing to do, which counts as success.
int AttachSectionData(InstanceRecord* rec) {
    if (!rec->wordWrap || !rec->sectionTable) return 1;
    for (int s = 1; s < rec->sectionCount; ++s) {
        const SectionRecord& sect = rec->sectionTable[s];
        if (!sect.inUse) continue;
        // The number can come from loaded data, so it is checked before it is used as a line
        // index.
        if (sect.lastLine < 0 || sect.lastLine >= rec->totalLines) return ReportError(rec, MSG_INVALID_SECTION_DATA, nullptr);
        LineInfo* info = AllocLineInfo(rec, sect.lastLine);
        if (!info) return ReportError(rec, MSG_OUT_OF_MEMORY, "AttachSectionData");
        UnpackLineFormatIds(rec, sect.lastLine);
        // Assigned, not added: row or cell flags that AppendLine may have put on this line are
        // replaced.
        info->flags = LINFO_SECTION_BREAK;
        info->sectIndex = s;
        info->tabCount = 0;
        PackLineFormatIds(rec, sect.lastLine);
    }
    FitSectMargins(rec);
    if (rec->sectionCount > 1) RecalcSections(rec);
    return 1;
}

// Loading.  RTF is offered the data first; then the native format or text.
int VyrRead(InstanceRecord* rec, char* fileName) {
    if (rec->inputType == 'B') {
        // No block counts as success and leaves the document as the caller prepared it.
        if (!rec->bufferHandle) return 1;
        const long long length = BlockLength(rec->bufferHandle, rec->bufferLength);
        const char* data = static_cast<const char*>(GlobalLock(rec->bufferHandle));
        if (!data) return ReportError(rec, MSG_BUFFER_LOCK_ERROR, "VyrRead");
        // The block stays locked through both readers, because the source below points straight
        // into it. Each way out from here unlocks it.
        if (ReadBufferAsRtf(rec, data, length)) {
            GlobalUnlock(rec->bufferHandle);
            return 1;
        }
        // A starting value that ReadTextPart corrects from the first line end it meets.
        if (rec->lineDelimiter == CR || !rec->lineDelimiter) rec->crLfPairs = 1;
        NativeSource src;
        src.data = reinterpret_cast<const uint8_t*>(data);
        src.size = src.limit = length;
        const int result = ReadStream(rec, src, true);
        GlobalUnlock(rec->bufferHandle);
        return result;
    }
    // Changes the string in place. ReadDocument passes rec->fileName, so it is the stored name
    // that is altered.
    UpperCaseString(fileName);
    TrimRight(fileName);
    if (!fileName[0]) return 1;
    FileHandle file;
    file.h = OpenForReading(fileName);
    if (file.h == INVALID_HANDLE_VALUE) {
        // Yes accepts the document as it stands, without text from disk, and counts as success;
        // the file itself is not created here.
        int answer = MessageBoxA(rec->hWnd, MessageText(MSG_FILE_NOT_FOUND_CREATE), fileName, MB_YESNO);
        if (answer == IDYES) return 1;
        // During creation the half-made control is not closed here: the failed
        // read fails the creation, which releases it.
        if (!rec->ready) return 0;
        CloseVyr(rec->hWnd, 1);
        return 0;
    }
    // This open only tested that the file is there. RtfRead gets the name and not the handle, so
    // the handle is closed first and marked invalid for the destructor.
    CloseHandle(file.h);
    file.h = INVALID_HANDLE_VALUE;
    if (RtfRead(rec, RTFR_FILE, fileName, nullptr, 0)) return 1;
    file.h = OpenForReading(fileName);
    LARGE_INTEGER size;
    if (file.h == INVALID_HANDLE_VALUE) return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrRead");
    if (!GetFileSizeEx(file.h, &size)) return ReportError(rec, MSG_FILE_LENGTH_ERROR, "VyrRead");
    NativeSource src;
    src.file = file.h;
    src.size = src.limit = size.QuadPart;
    return ReadStream(rec, src, false);
}

// Brings the record back to one line and to entry 0 of its tables. A background picture to be kept
// has to be detached first, because the font loop releases the entries in use from id 1 on.
int ResetDocument(InstanceRecord* rec) {
    rec->trackMouseCursor = 1;
    rec->mouseLine = rec->mouseCol = 0;
    FlushUndo(rec);
    for (int i = 0; i < rec->totalLines; ++i) FreeLine(rec, i);
    rec->totalLines = 1;
    rec->beginLine = rec->curRow = rec->curLine = rec->curCol = 0;
    rec->sectionsChanged = 0;
    rec->hdrFtrBlocks = 0;
    rec->showHdrFtr = 0;
    rec->hilightType = SEL_NONE;
    rec->textDragging = 0;
    rec->repageModifyCount = 0;
    rec->orientation = 1;
    rec->toolBarLastFont = rec->toolBarLastPara = -1;
    for (int id = 1; id < rec->totalFonts; ++id)
        if (rec->fontTable[id].inUse) ReleaseFontEntry(rec, id);
    rec->totalFonts = 1;
    rec->inputFontId = -1;
    for (int id = 1; id < rec->tagCount; ++id) FreeTag(rec, id);
    // Entry 0 of every table and line 0 as a new control has them.
    InitDocumentTables(rec);
    rec->sectionCount = 1;
    PresetFileInfo(rec);
    FreeRtfDocInfo(rec);
    if (gMbcsMode) ClearMbcsWidthCache(rec);
    rec->modifyCount = 0;
    rec->modifiedNotified = 0;
    return 1;
}

namespace {

// The background picture is the control's, not the document's: it outlives a new read.
struct KeptBackground {
    FontEntry entry{};
    FontDeviceMetrics device{};
    int style = 0;
    // Tells RestoreBackground whether there is a picture to put back.
    bool held = false;
};

// Has to run before ResetDocument, while bkPictId still points at a live entry. An id outside the
// table, or 0, means there is no picture and leaves held false.
void DetachBackground(InstanceRecord* rec, KeptBackground* kept) {
    if (rec->bkPictId <= 0 || rec->bkPictId >= rec->totalFonts) return;
    SaveRestoreFontEntry(rec, 0, rec->bkPictId, &kept->entry, &kept->device);
    kept->style = rec->bkPictStyle;
    kept->held = true;
    rec->bkPictId = 0;
}

void RestoreBackground(InstanceRecord* rec, KeptBackground* kept) {
    if (!kept->held) {
        if (rec->hWnd) PaintWindow(rec);
        return;
    }
    // The new document has filled the font table with its own entries, so the picture takes a free
    // slot and may end up with another id than before.
    const int slot = AllocFontSlot(rec);
    if (slot < 0) return;
    SaveRestoreFontEntry(rec, 1, slot, &kept->entry, &kept->device);
    VyrSetBkPictId(rec->hWnd, slot, kept->style, 1);
}

// Looks at one character more than the limit at most. A name of exactly NATIVE_FILE_NAME_MAX
// characters fits, one more does not.
bool NameFits(const char* name) { return strnlen(name, NATIVE_FILE_NAME_MAX + 1) <= NATIVE_FILE_NAME_MAX; }

// Expects inputType and the file name or buffer fields to be set already. The background comes
// back even when the read fails.
int ReadDocument(InstanceRecord* rec) {
    KeptBackground kept;
    DetachBackground(rec, &kept);
    ResetDocument(rec);
    int result = VyrRead(rec, rec->fileName);
    if (result && (rec->showHorzScrollBar || rec->showVertScrollBar)) SetScrollBars(rec);
    RestoreBackground(rec, &kept);
    return result;
}

}  // namespace

// A null or empty name gives an empty document. A name that is too long or a file that cannot be
// opened returns 0 before anything in the record changes.
extern "C" int WINAPI ReadVyrFile(HWND window, LPCSTR fileName) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (!fileName) fileName = "";
    if (!NameFits(fileName)) return 0;
    // Tried before the reset, so a missing file leaves the current document in place and does not
    // bring up the question VyrRead asks.
    if (fileName[0]) {
        HANDLE h = OpenForReading(fileName);
        if (h == INVALID_HANDLE_VALUE) return 0;
        CloseHandle(h);
    }
    const char savedType = rec->inputType;
    // Only a control in buffer mode holds a block of its own.
    if (savedType == 'B' && rec->bufferHandle) GlobalFree(rec->bufferHandle);
    rec->bufferHandle = nullptr;
    rec->bufferLength = 0;
    rec->inputType = 'F';
    // VyrRead alters its argument, so it works on the record's copy; the window title below keeps
    // the caller's spelling.
    lstrcpynA(rec->fileName, fileName, sizeof rec->fileName);
    const int result = ReadDocument(rec);
    rec->inputType = savedType == 'B' ? 'B' : 'F';
    if (rec->hWnd) SetWindowTextA(rec->hWnd, fileName);
    return result ? 1 : 0;
}

// With keep at 0 the block stays the host's. Otherwise the control takes it over: in buffer mode
// it holds on to it, in file mode it frees it after the read. A call turned away by the first test
// leaves the block with the host.
extern "C" int WINAPI SetVyrBuffer(HWND window, HGLOBAL block, int size, LPCSTR title, int keep) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !block || size < 0 || GlobalSize(block) == 0) return 0;
    const char savedType = rec->inputType;
    if (savedType != 'B') {
        rec->bufferHandle = nullptr;
        rec->lineDelimiter = CR;
    }
    // The block being read is never the one let go of.
    if (rec->bufferHandle && rec->bufferHandle != block) GlobalFree(rec->bufferHandle);
    rec->inputType = 'B';
    rec->bufferHandle = block;
    // The length is cut to what the block holds, so a size that is too large cannot lead the
    // readers past its end.
    rec->bufferLength = int(BlockLength(block, size));
    const int result = ReadDocument(rec);
    // The handle is forgotten, not freed, because the host still owns the block.
    if (!keep) {
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
    } else if (savedType != 'B') {
        GlobalFree(block);
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
    }
    rec->inputType = savedType;
    if (title && rec->hWnd) SetWindowTextA(rec->hWnd, title);
    return result ? 1 : 0;
}

// Returns the document as a block that belongs to the caller from then on, or null with a size of
// 0. A control in file mode is switched to buffer mode for the call and back afterwards.
extern "C" HGLOBAL WINAPI GetVyrBuffer(HWND window, int* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return nullptr;
    const char savedType = rec->inputType;
    if (savedType != 'B') {
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
        rec->lineDelimiter = CR;
    }
    rec->inputType = 'B';
    HGLOBAL result = nullptr;
    // An unmodified document that still has its block gives it out without saving. In file mode
    // the handle was cleared above, so that case goes through VyrSave.
    if (rec->modifyCount == 0 && rec->bufferHandle) {
        result = rec->bufferHandle;
    } else if (VyrSave(rec, nullptr) && rec->modifyCount == 0) {
        result = rec->bufferHandle;
    }
    if (result) {
        if (sizeOut) *sizeOut = rec->bufferLength;
        // The control lets go of the block it gives out, so neither it nor a later call can free
        // or return it again. The next call has to save afresh.
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
    }
    // Frees a block left over when no result was reached, since a control in file mode holds none
    // between calls.
    if (savedType != 'B' && rec->bufferHandle) {
        GlobalFree(rec->bufferHandle);
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
    }
    rec->inputType = savedType;
    return result;
}

// Offers to save changes before the document is replaced. Cancel, or a save that does not succeed,
// returns 0 with the document still there; No goes on and drops the changes. Controls in buffer
// mode are refused.
int OpenNewFile(InstanceRecord* rec, const char* fileName) {
    NoteCall(__func__);
    if (rec->inputType == 'B') return 0;
    if (rec->modifyCount) {
        const int answer = MessageBoxA(rec->hWnd, MessageText(MSG_SAVE_CHANGES_PROMPT), "", MB_YESNOCANCEL);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES) {
            // A document without a name has nowhere to be saved to, so the dialog asks for one.
            const int saved = rec->fileName[0] ? VyrSave(rec, rec->fileName) : RunSaveAsDialog(rec);
            if (!saved) return 0;
        }
    }
    const int result = ReadVyrFile(rec->hWnd, fileName ? fileName : "");
    VyrShrinkFontTable();
    if (rec->hWnd) SetWindowTextA(rec->hWnd, fileName ? fileName : "");
    return result;
}

int RunOpenFileDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->inputType == 'B') return 0;
    char name[NATIVE_FILE_NAME_MAX + 1] = "";
    if (!FileNameDialog(rec, 1, name, sizeof name,
                        "VYR Format(*.VYR)|*.VYR|Text Format(*.TXT)|*.TXT|Rich Text Format(*.RTF)|*.RTF|"))
        return 0;
    // Choosing the file that is already open reads nothing and keeps unsaved changes. Case is
    // ignored because VyrRead puts the stored name in upper case.
    if (lstrcmpiA(name, rec->fileName) == 0) return 1;
    return OpenNewFile(rec, name);
}
