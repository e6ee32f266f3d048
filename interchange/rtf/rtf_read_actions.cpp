// The read actions: every change the RTF reader makes to the document, and
// the two exports that insert RTF into an existing document.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "interchange/rtf/rtf_reader.h"
#include "interchange/rtf/rtf_writer.h"

namespace {

constexpr int READ_FORMAT_RTF = 3;
// InsertRtfPicture compares the group's shape type with this value and CONTROL_SHAPE; on either
// match it also calls CreateRtfPictFrame for the picture.
constexpr int PICT_FRAME_SHAPE = 75;
constexpr int CONTROL_SHAPE = 201;
// FixNegativeIndents tests this bit in a frame's flags and shifts such a frame by only half the
// amount the others get.
constexpr uint32_t FRAME_CENTERED = 0x8;

// The text formats of the table by their compared properties, so that a run
// finds its format without walking every entry.  Keyed by the face in lower
// case and the other properties; the value is the lowest id seen.
struct FontIndex {
    std::unordered_map<std::string, int> ids;
    int scannedUpTo = 0;  // entries below this id are in the map
    int recent[4] = {-1, -1, -1, -1};  // ids found last: runs mostly repeat a format
};

// Builds a byte key, not readable text: the face with A to Z lowered, a zero byte, then nine
// 32-bit values. "Arial" and "ARIAL" give the same key of 5 + 1 + 36 = 42 bytes. The zero byte
// marks where the face ends, so face bytes cannot be taken for the numbers behind them. Another
// compared property has to be added here, in EntryKey, in SameRunFormat and in the key RunFontId
// builds.
std::string FontKey(const char* face, int pointSize, uint32_t style, COLORREF text, COLORREF back, int charStyleId,
                    int paraStyleId, int spacing, int fieldKind, int auxId) {
    std::string key(face);
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    int32_t v[9] = {pointSize, static_cast<int32_t>(style), static_cast<int32_t>(text), static_cast<int32_t>(back),
                    charStyleId, paraStyleId, spacing, fieldKind, auxId};
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(v), sizeof v);
    return key;
}

// The key of a table entry. The argument order has to match the call in RunFontId, where the
// entry's fieldId answers to the group's fieldKind; otherwise equal formats would get different
// keys and each lookup would miss.
std::string EntryKey(const FontEntry& e) {
    return FontKey(e.typeFace, e.pointSize, e.style, e.textColor, e.backColor, e.charStyleId, e.paraStyleId,
                   e.charSpacing, e.fieldId, e.charAuxId);
}

// Pictures live in the same table as text formats, so searches for a run's format must pass over
// them and over free entries.
bool IsTextFormat(const FontEntry& e) { return e.inUse && !(e.style & CSTYLE_PICTURE); }

// Creates the index on first use and brings it up to date with the table. The read state holds it
// as an untyped pointer until FreeRtfFontIndex deletes it. The scan resumes at scannedUpTo, so
// entries appended since the last call are picked up without a second pass over the older ones.
FontIndex* IndexOf(InstanceRecord* rec, RtfReadState* st) {
    auto* index = static_cast<FontIndex*>(st->fontIndex);
    if (!index) {
        index = new FontIndex;
        st->fontIndex = index;
    }
    for (; index->scannedUpTo < rec->totalFonts; ++index->scannedUpTo) {
        const FontEntry& e = rec->fontTable[index->scannedUpTo];
        // Ids are scanned upwards and emplace leaves a key that is already there alone, so of two
        // equal entries the lower id stays.
        if (IsTextFormat(e)) index->ids.emplace(EntryKey(e), index->scannedUpTo);
    }
    return index;
}

uint8_t FamilyByte(const char* family) {
    if (_stricmp(family, "Roman") == 0) return 16;
    if (_stricmp(family, "swiss") == 0) return 32;
    if (_stricmp(family, "modern") == 0) return 48;
    if (_stricmp(family, "script") == 0) return 64;
    if (_stricmp(family, "decor") == 0) return 80;
    return 0;
}

// The low four bits are masked off first: 34 & 0xF0 is 32 and gives "swiss". The names are those
// FamilyByte understands, apart from "nil", which it turns back into 0.
const char* FamilyName(int nibble) {
    switch (nibble & 0xF0) {
        case 16: return "Roman";
        case 32: return "swiss";
        case 48: return "modern";
        case 64: return "script";
        case 80: return "decor";
        default: return "nil";
    }
}

// The same test as comparing two FontKey strings, but without building them. The numbers are
// compared first, so the slower face comparison runs only when everything else agrees.
bool SameRunFormat(const FontEntry& e, const char* face, int pointSize, const RtfGroup* g) {
    return IsTextFormat(e) && e.pointSize == pointSize && e.style == g->charStyle && e.textColor == g->textColor &&
           e.backColor == g->bkColor && e.charStyleId == g->charStyleId && e.paraStyleId == g->paraStyle &&
           e.charSpacing == g->charSpacing && e.fieldId == g->fieldKind && e.charAuxId == g->charAuxId &&
           _stricmp(e.typeFace, face) == 0;
}

// Puts the id in front and drops the last one. Only the front slot is checked for a repeat, so an
// id can stand in the list twice: noting 9 in {5, 7, 9, 2} gives {9, 5, 7, 9}.
void NoteRecent(FontIndex* index, int id) {
    if (index->recent[0] == id) return;
    for (int i = 3; i > 0; --i) index->recent[i] = index->recent[i - 1];
    index->recent[0] = id;
}

// The format id of a run: the first entry with its properties, else a new one.
int RunFontId(InstanceRecord* rec, RtfGroup* g) {
    RtfReadState* st = g->state;
    char face[FONT_FACE_LEN + 1];
    CopyTextBounded(face, g->typeface[0] ? g->typeface : rec->defaultTypeface, FONT_FACE_LEN);
    // An odd number of half points loses its half: 23 becomes 11. Zero or less means the group set
    // no size and takes the default.
    const int pointSize = g->halfPoints > 0 ? g->halfPoints / 2 : rec->defaultPointSize;
    // The quick path for runs that repeat a recent format. The remembered ids are only hints, so
    // each is compared with the live table entry before use; the -1 of an unused slot fails the
    // range test.
    if (auto* known = static_cast<FontIndex*>(st->fontIndex)) {
        for (int id : known->recent) {
            if (id >= 0 && id < rec->totalFonts && SameRunFormat(rec->fontTable[id], face, pointSize, g)) {
                NoteRecent(known, id);
                return id;
            }
        }
    }
    std::string key = FontKey(face, pointSize, g->charStyle, g->textColor, g->bkColor, g->charStyleId, g->paraStyle,
                              g->charSpacing, g->fieldKind, g->charAuxId);
    FontIndex* index = IndexOf(rec, st);
    auto found = index->ids.find(key);
    if (found != index->ids.end()) {
        const int id = found->second;
        // The map holds the key an entry had when it was scanned. Rebuilding the key from the
        // entry as it stands now shows whether the id still means this format.
        if (id < rec->totalFonts && IsTextFormat(rec->fontTable[id]) && EntryKey(rec->fontTable[id]) == key) {
            NoteRecent(index, id);
            return id;
        }
        // An entry changed behind the index (style 0 redefined): look again.
        index->ids.erase(found);
        // With the stale key erased, the first entry that matches now takes its place in the map.
        // If there is none, control falls through to a new entry, which is then stored under the
        // same key.
        for (int i = 0; i < rec->totalFonts; ++i) {
            if (IsTextFormat(rec->fontTable[i]) && EntryKey(rec->fontTable[i]) == key) {
                index->ids.emplace(key, i);
                NoteRecent(index, i);
                return i;
            }
        }
    }
    const int id = AllocFontSlot(rec);
    // Format 0 is the fallback when no slot or no font object can be had, so the run's text still
    // goes in.
    if (id < 0) return 0;
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    CopyTextBounded(e.typeFace, face, FONT_FACE_LEN);
    e.family = FamilyByte(g->family);
    e.pointSize = pointSize;
    e.style = g->charStyle;
    e.textColor = g->textColor;
    e.backColor = g->bkColor;
    e.charStyleId = g->charStyleId;
    e.paraStyleId = g->paraStyle;
    e.charSpacing = g->charSpacing;
    e.fieldId = g->fieldKind;
    e.charAuxId = g->charAuxId;
    // On failure the half-made entry is given back before it reaches the map or the recent list,
    // so no later run can find it there.
    if (!CreateFontObject(rec, rec->hdcWindow, id, 1)) {
        ReleaseFontEntry(rec, id);
        return 0;
    }
    // The slot may be a reused one or a new one at the end. With 12 entries scanned, reusing slot
    // 4 leaves the mark at 12, while a new id 12 moves it to 13 and spares IndexOf a second look
    // at it.
    index->scannedUpTo = std::max(index->scannedUpTo, id + 1);
    index->ids.emplace(key, id);
    NoteRecent(index, id);
    return id;
}

// The codes that make MarkRunLine set LFLAG_BREAK_END. SpreadParaId and NewRtfLine stop at that
// flag when they walk upwards, so a code added here also limits how far paragraph properties and
// shape lines travel.
bool IsBreakChar(int c) {
    switch (c) {
        case 12:
        case 20:
        case 22:
        case 18:
        case 17:
        case 25:
        case 16:
        case 26: return true;
        default: return false;
    }
}

// Looks in the instance's own break list, which is separate from the fixed codes of IsBreakChar.
// The cast matters for codes above 127, which a signed char would hold as negative numbers that
// never equal c.
bool IsBreakCharOf(const InstanceRecord* rec, int c) {
    for (const char* p = rec->breakChars; *p; ++p) {
        if (static_cast<uint8_t>(*p) == c) return true;
    }
    return false;
}

bool LineIsFrameAnchored(const InstanceRecord* rec, const LineRecord* rl) { return rl && rl->paraFrame > 0; }

// Fills a new line with count characters of one format.
int FillRunLine(InstanceRecord* rec, RtfGroup* g, int line, const char* chars, const uint8_t* leads, int count,
                bool anyLead) {
    if (!LineAlloc(rec, line, 0, count)) return 0;
    LineRecord* rl = LineAt(rec, line);
    memcpy(rl->text, chars, count);
    if ((g->frameFlags & RTFFR_POSITIONED) && count > 0) {
        // Tables are not kept in frames.
        uint8_t& last = reinterpret_cast<uint8_t&>(rl->text[count - 1]);
        // The mark is rewritten in the line itself, before MarkRunLine looks at it, so the line
        // counts as a paragraph end and gets no cell or row flag.
        if (last == CHAR_ROW_END || last == rec->cellChar) last = rec->paraChar;
    }
    // The two arrays run in parallel: lead[i] belongs to text[i], and zero means a single-byte
    // character. Runs without any pair do without the lead array.
    if (anyLead && gMbcsMode && LeadAlloc(rec, line, 0, count) && rl->lead) memcpy(rl->lead, leads, count);
    return 1;
}

// The flags and records that the last character of a run line brings.
void MarkRunLine(InstanceRecord* rec, RtfReadState* st, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return;
    const int len = rl->len;
    // An empty line yields -1, which matches no character code, so the tests below need no length
    // check of their own.
    const int last = len > 0 ? static_cast<uint8_t>(rl->text[len - 1]) : -1;
    // A section break counts only when it is alone on its line. The line then points to the
    // section InsertSection has just made current.
    if (len == 1 && last == CHAR_SECTION_BREAK) {
        if (LineInfo* info = AllocLineInfo(rec, line)) {
            info->flags |= LINFO_SECTION_BREAK;
            info->sectIndex = rec->curSectionId;
        }
    }
    SetHdrFtrDelimFlag(rec, line, len == 1 ? last : 0);
    // The flag describes the latest run only, so it is cleared before it is set again.
    st->flags2 &= ~RTFF2_LAST_RUN_PARA;
    if (last == rec->paraChar) st->flags2 |= RTFF2_LAST_RUN_PARA;
    if (last == CHAR_ROW_END || (last == rec->cellChar && last >= 0)) {
        // The section or header step above may already have given the line its record; that one is
        // reused so that its flags are kept.
        if (LineInfo* info = rl->info ? rl->info : AllocLineInfo(rec, line)) {
            info->flags |= last == CHAR_ROW_END ? LINFO_ROW_END : LINFO_CELL_END;
        }
    }
    if (last == rec->paraChar || last == rec->cellChar) rl->flags |= LFLAG_PARA_END;
    if (IsBreakChar(last)) rl->flags |= LFLAG_BREAK_END;
    if (last == CHAR_LINE_BREAK) rl->flags |= LFLAG_LINE_BREAK;
}

// The properties at the paragraph mark apply to the whole paragraph.
void SpreadParaId(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || !(rl->flags & LFLAG_PARA_END)) return;
    for (int l = line - 1; l >= 0; --l) {
        LineRecord* above = LineAt(rec, l);
        if (!above || (above->flags & (LFLAG_PARA_END | LFLAG_BREAK_END))) break;
        above->para = rl->para;
    }
}

// Turns one run into a line of its own. The order matters: the frame is settled first, because the
// text, the cell number and the paragraph format depend on it, and the flags come after
// ApplyRtfParaFormat, which frees the line's info record. The final step of curLine puts the next
// run below this one. A return of 0 makes InsertRtfText give up the rest of its text.
int InsertRunLine(InstanceRecord* rec, RtfGroup* g, const char* chars, const uint8_t* leads, int count, bool anyLead) {
    RtfReadState* st = g->state;
    const int line = NewRtfLine(rec, st);
    if (line < 0) return 0;
    ApplyRtfParaFrame(rec, line, g);
    // The line above ends with the character that refers to this note, so its last character is
    // given the reference style.
    if (g->charStyle & CSTYLE_FNOTE_TEXT) MarkFootnoteRefChar(rec, line - 1);
    if (!FillRunLine(rec, g, line, chars, leads, count, anyLead)) return 0;
    int id = RunFontId(rec, g);
    // The group may name a picture entry for its text. The id is used only while that entry is in
    // use and is a picture; otherwise the run keeps its text format.
    if (g->subPictId > 0) {
        const FontEntry* pict = FontAt(rec, g->subPictId);
        if (pict && pict->inUse && (pict->style & CSTYLE_PICTURE)) id = g->subPictId;
    }
    LineRecord* rl = LineAt(rec, line);
    SetPackedFormat(rl, static_cast<uint16_t>(id));
    rl->y = 0;
    rl->colX = 0;
    if (rec->fontDevTable && id < rec->totalFonts) rl->height = rec->fontDevTable[id].height;
    // Text in a frame belongs to no cell, in line with FillRunLine, which turns cell and row marks
    // into paragraph marks there.
    rl->cell = rec->rtfCurFrame ? 0 : rec->rtfCurCell;
    ApplyRtfParaFormat(rec, line, g);
    MarkRunLine(rec, st, line);
    SpreadParaId(rec, line);
    if (st->pendingBookmark) AttachRtfBookmark(rec, st, line);
    st->contentInserted = 1;
    rec->curLine++;
    return 1;
}

int BeginRead(InstanceRecord* rec, RtfGroup* g) {
    RtfReadState* st = g->state;
    rec->rtfReading = 1;
    // NewRtfLine does not move shape lines above this line, and ApplyRtfParaFrame treats it as the
    // first line of the read.
    st->startLine = rec->curLine;

    CopyTextBounded(g->typeface, rec->defaultTypeface, sizeof g->typeface - 1);
    int pitchFamily = 0;
    if (rec->hdcWindow) GetCharSet(rec, rec->hdcWindow, g->typeface, &pitchFamily, nullptr);
    CopyTextBounded(g->family, FamilyName(pitchFamily), sizeof g->family - 1);
    // The group counts in half points, so a default of 12 is stored as 24; RunFontId halves it
    // again.
    g->halfPoints = rec->defaultPointSize * 2;
    g->textColor = rec->fontTable ? rec->fontTable[0].textColor : 0;
    g->bkColor = COLOR_NONE;

    const int mode = rec->rtfReadMode;
    if (mode == RTFR_INSERT || mode == RTFR_APPEND) {
        const int line = rec->curLine;
        const LineRecord* rl = LineAt(rec, line);
        const ParaFormat* para = rl ? ParaFormatOf(rec, rl->para) : nullptr;
        rec->rtfHdrFtrMode = para ? static_cast<int>(para->flags & PFLAG_HDRFTR_MASK) : 0;
        g->paraFlags |= static_cast<uint32_t>(rec->rtfHdrFtrMode);
        const int cell = rl ? rl->cell : 0;
        // The reader is put in the state it would have inside this cell, so that the inserted text
        // continues the cell rather than starting outside the table.
        if (cell > 0 && rec->cellTable && cell < rec->cellCount) {
            rec->rtfCurCell = cell;
            rec->rtfCurRow = rec->cellTable[cell].row;
            g->inTable = 1;
            st->flags |= RTFF_IN_CELL;
            st->targetColumn = GetCellColumn(rec, cell);
            const int row = rec->cellTable[cell].row;
            const bool first = rec->rowTable && row > 0 && row < rec->rowCount && rec->rowTable[row].firstCell == cell;
            // Zero only when the cell is the first of its row and the instance asks for a new
            // table there; in the other cases the text counts as being inside the cell.
            st->insideCell = (!first || !(rec->flags & FLAG_NEW_TABLE_AT_ROW_START)) ? 1 : 0;
            if (!HasLineInfoFlag(rec, line, LINFO_ROW_END)) st->insertBeforeCell = cell;
        }
        const int frame = rl ? rl->paraFrame : 0;
        if (frame > 0 && rec->paraFrameTable && frame < rec->paraFrameCount) {
            const ParaFrame& f = rec->paraFrameTable[frame];
            rec->rtfCurFrame = frame;
            // The order of the six values must be that of "mine" in ApplyRtfParaFrame. Because the
            // group gets the same numbers, the comparison there finds no change and the inserted
            // lines stay in this frame.
            const int info[6] = {f.x, f.yOffset, f.width, f.minHeight, f.textDistance, f.zOrder};
            memcpy(rec->rtfFrameInfo, info, sizeof info);
            g->frameX = f.x;
            g->frameY = f.yOffset;
            g->frameWidth = f.width;
            g->frameHeight = f.minHeight;
            g->frameDistance = f.textDistance;
            g->frameZOrder = f.zOrder;
            g->frameFlags |= RTFFR_POSITIONED;
            st->flags2 |= RTFF2_IN_FRAME;
        }
        st->sectIndex = GetLineSect(rec, line);
        if (HasSectionHdrFtrText(rec, st->sectIndex)) {
            st->flags |= 0xC80;
            st->flags2 |= 0x18;
        }
    } else {
        // The old document goes: its undo steps would name lines that are gone.
        FlushUndo(rec);
        for (int i = 0; i < rec->totalLines; ++i) FreeLine(rec, i);
        rec->totalLines = 0;
        // The old document's sections and frames name lines that are gone:
        // left in use, they would take the new lines' ranges and margins.
        for (int i = 1; rec->sectionTable && i < rec->sectionCount; ++i) rec->sectionTable[i].inUse = 0;
        for (int i = 1; rec->paraFrameTable && i < rec->paraFrameCount; ++i) rec->paraFrameTable[i].inUse = 0;
        rec->curLine = rec->curCol = rec->curRow = rec->beginLine = 0;
        rec->hilightType = SEL_NONE;
        rec->readFormat = READ_FORMAT_RTF;
        // In a whole read, a default color of 0 becomes the automatic one. An insertion keeps the
        // color of format 0 as it is.
        if (g->textColor == 0) g->textColor = COLOR_AUTO_TEXT;
        rec->rtfHdrFtrMode = 0;
        // Section 0 was not released by the loop above, which starts at 1, and it takes the first
        // properties read.
        st->sectIndex = 0;
    }
    rec->firstDirtyLine = rec->curLine;
    return 1;
}

// Gives the properties read so far a section of their own, in the first free slot from 1 up or in
// a new one at the end. The section has to be current before the text goes in, because MarkRunLine
// writes curSectionId into the line that holds the break.
int InsertSection(InstanceRecord* rec, RtfGroup* g, RtfReadState* st) {
    int index = -1;
    for (int i = 1; i < rec->sectionCount; ++i) {
        if (!rec->sectionTable[i].inUse) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (rec->sectionCount >= rec->sectionCapacity && !GrowSectTables(rec, -1)) {
            return ReportError(rec, MSG_SECTION_TABLE_FULL, "PerformRtfReadAction");
        }
        index = rec->sectionCount++;
    }
    InitSection(rec, index);
    rec->sectionTable[index] = st->sect;
    rec->sectionTable[index].inUse = 1;
    rec->curSectionId = index;
    return InsertRtfText(rec, g, st->text);
}

// Takes over the data handle in either outcome: a refused object is freed here, an accepted one
// belongs to the font entry afterwards. The caller must not free the handle after the call.
int StoreOleData(InstanceRecord* rec, RtfGroup* g, RtfOleData* data) {
    if (!data) return 0;
    RtfReadState* st = g ? g->state : nullptr;
    FontEntry* entry = FontAt(rec, data->pictId);
    // Only a picture this read made may take the object: any other id could
    // hand the stream to an entry of the document.
    if (!st || !entry || !entry->inUse || !(entry->style & CSTYLE_PICTURE) || !IsRtfPictMade(st, data->pictId)) {
        if (data->hData) GlobalFree(data->hData);
        return 0;
    }
    // An entry that already holds this very handle must not free it, since it is stored again just
    // below.
    if (entry->hOleData && entry->hOleData != data->hData) GlobalFree(entry->hOleData);
    entry->oleType = data->kind;
    entry->oleDataSize = data->size;
    entry->hOleData = data->hData;
    // With this flag the object's data is kept in the entry but not loaded, and that counts as
    // success.
    if (rec->flags & FLAG_NO_OLE) return 1;
    return VyrOleLoad(rec, data->pictId);
}

// Looks only at the header and footer lines at the top of the document. The cursor goes to the
// line after a first-page header delimiter or to the first header line that is no delimiter,
// whichever comes first. On meeting a line of ordinary text it leaves the cursor where it was.
void PlaceCursorOnHeader(InstanceRecord* rec) {
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        const ParaFormat* para = rl ? ParaFormatOf(rec, rl->para) : nullptr;
        if (!para || !(para->flags & PFLAG_HDRFTR_MASK)) return;
        if (line > 0) {
            const LineRecord* above = LineAt(rec, line - 1);
            if (above && (above->flags & LFLAG_FIRST_HEADER)) {
                rec->curLine = line;
                return;
            }
        }
        if ((para->flags & PFLAG_HEADER) && !(rl->flags & (LFLAG_HEADER | LFLAG_FIRST_HEADER))) {
            rec->curLine = line;
            return;
        }
    }
}

// In print view the printer takes the paper read, so that page widths agree.
void AlignPrinterPaper(InstanceRecord* rec, RtfReadState* st) {
    // Does nothing unless print view has a selected printer whose paper or orientation differs, or
    // a custom size is waiting. Clearing paperCustom sends a custom size once, although
    // ApplyRtfParaFrame calls this for each line it positions outside a drawing.
    if (rec->printView && rec->printerSelected && rec->hdcPrinter && rec->devMode &&
        (rec->devMode->dmPaperSize != rec->paperSize || rec->devMode->dmOrientation != rec->orientation ||
         st->paperCustom)) {
        VyrSetPaperEx(rec->hWnd, rec->paperSize, st->paperWidth, st->paperHeight, rec->orientation, 0);
        st->paperCustom = 0;
    }
}

// Finishes a read in a fixed order: sections and indents are settled first, then the lines are
// laid out, then header and footer blocks are moved and shown. A whole read also resets the cursor
// and the modify count; an insertion leaves wrapping or joining its own lines to InsertRtfBufWork.
int EndRead(InstanceRecord* rec, RtfReadState* st) {
    const bool whole = rec->rtfReadMode == RTFR_FILE || rec->rtfReadMode == RTFR_BUFFER;
    // RTF that brought no text still leaves one empty line, since the code below and the callers
    // count on a last line.
    if (rec->totalLines <= 0) {
        rec->totalLines = 1;
        InitLine(rec, 0);
    }
    if (!rec->wordWrap && whole) JoinRtfLines(rec, 0, rec->totalLines - 1);
    if (rec->sectionTable && st->sectIndex >= 0 && st->sectIndex < rec->sectionCount) {
        SectionRecord& s = rec->sectionTable[st->sectIndex];
        // The properties of the last section read are still in the read state. Assigning the whole
        // record would also overwrite the section's line range, so that is saved and put back.
        const int32_t first = s.firstLine, last = s.lastLine;
        s = st->sect;
        s.firstLine = first;
        s.lastLine = last;
        s.inUse = 1;
    }
    FixNegativeIndents(rec);
    if (whole && rec->devMode && ((rec->flags & FLAG_APPLY_PRINTER_SETUP) || SectOrientDiffers(rec))) {
        SetAllSectOrient(rec, rec->devMode->dmOrientation, rec->devMode->dmDefaultSource);
    }
    if (rec->sectionCount > 1) RecalcSections(rec);
    FitSectMargins(rec);
    if (rec->printView) RepairTables(rec);
    if (!whole) rec->curCol = 0;

    bool textFrames = false;
    if (whole) {
        if (rec->sectionTable) rec->orientation = rec->sectionTable[0].orient;
        AlignPrinterPaper(rec, st);
        rec->curLine = rec->curCol = rec->curRow = rec->beginLine = 0;
        rec->firstDirtyLine = 0;
        if (rec->paraFrameCount <= 1) rec->wrapLineStep = 50;
        for (int i = 1; rec->pageMode && rec->paraFrameTable && i < rec->paraFrameCount; ++i) {
            const ParaFrame& f = rec->paraFrameTable[i];
            if (f.inUse && !(f.flags & RTFFR_DRAWING)) textFrames = true;
        }
        if (rec->pageMode) {
            // Long documents outside invisible mode pass 30 here instead of 0. If the document has
            // text frames, a full call with 0 follows after the header view is settled.
            const int last = (rec->invisibleMode || rec->totalLines < REPAGINATE_AT_ONCE_LINES) ? 0 : 30;
            Repaginate(rec, 0, 0, last, 1);
        } else if (rec->wordWrap) {
            WordWrap(rec, 0, rec->totalLines);
        }
    }
    if (rec->wordWrap) {
        // Header and footer blocks read in an insertion move to the start of
        // their section, away from the inserted range.
        if (!whole && (st->flags2 & RTFF2_HDRFTR_READ)) rec->rtfBlocksMoved = 1;
        MoveHdrFtrToSectStart(rec, 0);
    }
    if (((st->flags & RTFF_FRAME_READ) || (st->flags2 & RTFF2_HDRFTR_READ)) && !rec->showHdrFtr && rec->pageMode &&
        !(rec->flags2 & FLAG2_NO_AUTO_HDRFTR_VIEW)) {
        // Repainting is held off while the view switches, and the former setting is put back
        // rather than simply turned on.
        const int saved = rec->refreshEnabled;
        rec->refreshEnabled = 0;
        ToggleHdrFtrView(rec);
        rec->refreshEnabled = saved;
    }
    if (whole) {
        if (textFrames) Repaginate(rec, 0, 0, 0, 1);
        if (rec->showHdrFtr && rec->pageMode) PlaceCursorOnHeader(rec);
        rec->modifyCount = 0;
    }
    UpdateToolBar(rec, 0);
    // Leaves the two counts unequal: after a whole read modifyCount is 0 and this is -1.
    rec->repageModifyCount = rec->modifyCount - 1;
    rec->rtfReading = 0;
    return 1;
}

// The line and column where an insertion lands: inside the text, before the
// paragraph mark of a word-wrapped line.
void ClampInsertPosition(InstanceRecord* rec, int* line, int* col) {
    if (*line < 0) *line = 0;
    if (*line >= rec->totalLines) {
        *line = rec->totalLines - 1;
        *col = INT32_MAX;
    }
    const LineRecord* rl = LineAt(rec, *line);
    int len = rl ? rl->len : 0;
    // With word wrap, a line of "abc" and its mark has length 4, so column 9 becomes 3, just
    // before the mark. Without word wrap the mark is not held back. The INT32_MAX set for a line
    // past the end is brought down to the line's end in the same way.
    if (rec->wordWrap && len > 0 && static_cast<uint8_t>(rl->text[len - 1]) == rec->paraChar) --len;
    *col = std::clamp(*col, 0, std::max(len, 0));
}

bool LineEndsWithParaChar(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->len > 0 && static_cast<uint8_t>(rl->text[rl->len - 1]) == rec->paraChar;
}

// Inserts RTF and records one undo step for it. A line of -2 appends; a line of 0 or more with a
// negative column is an absolute character position; with a column of 0 or more the two are a line
// and column; other negative lines mean the cursor. The result is that of RtfRead, or 0 when the
// insertion fails before reading.
int InsertRtfBufWork(InstanceRecord* rec, const char* text, int length, int line, int col, int repaint,
                     bool recordUndo = true) {
    if (!text) return 0;
    const int mode = line == -2 ? RTFR_APPEND : RTFR_INSERT;
    int l = rec->curLine, c = rec->curCol;
    if (line >= 0 && col < 0) {
        AbsToRowCol(rec, line, &l, &c);
    } else if (line >= 0) {
        l = line;
        c = col;
    }
    ClampInsertPosition(rec, &l, &c);
    // The lines go after the last line.  The document's last paragraph mark
    // stays last: in word-wrap mode the insertion counts as the text before
    // it (the old mark moves into the range, the new last one stays out).
    const bool endMark = mode == RTFR_APPEND && rec->wordWrap && LineEndsWithParaChar(rec, rec->totalLines - 1);
    if (mode == RTFR_APPEND) {
        l = rec->totalLines - 1;
        c = LineLength(rec, l) - (endMark ? 1 : 0);
    }
    rec->hilightType = SEL_NONE;
    rec->curLine = l;
    rec->curCol = c;
    const LineRecord* at = LineAt(rec, l);
    const bool inCell = mode == RTFR_INSERT && at && at->cell > 0;
    // Kept as an absolute position because wrapping and joining change line numbers; the undo step
    // is worked out from it at the end.
    const int start = RowColToAbs(rec, l, c);

    // The reader adds whole lines, so an insertion inside a line first needs a boundary there.
    // Column 2 of "Hello" leaves "He" on line l and "llo" on l + 1, and the read lines go between
    // them.
    if (c > 0 && mode == RTFR_INSERT) {
        if (!GrowLinePtrArray(rec, rec->totalLines + 1)) return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "InsertRtfBuf");
        const int para = at ? at->para : 0;
        const int len = LineLength(rec, l);
        const int total = rec->totalLines;
        if (c < len) {
            SplitLineText(rec, l, c, 0);
        } else {
            InsertDeleteLines(rec, l, 1, INSDEL_AFTER);
        }
        // An unchanged line count means the split or the new line failed. Nothing has been read
        // yet, so the call ends here.
        if (rec->totalLines == total) return 0;
        if (LineRecord* added = LineAt(rec, l + 1)) {
            added->para = para;
            added->cell = at ? at->cell : 0;
        }
        rec->curLine = l + 1;
        rec->curCol = 0;
    }

    // EndRead sets this when header or footer blocks are moved; it must be clear beforehand, or an
    // earlier insertion would empty the undo ring now.
    rec->rtfBlocksMoved = 0;
    const int result = RtfRead(rec, mode, nullptr, text, length);

    if (mode == RTFR_APPEND) {
        // The appended lines end the document; the old last line stays alone.
        const int last = rec->totalLines - 1;
        if (rec->wordWrap) {
            WordWrap(rec, l, std::max(last - l, 0));
        } else if (last > l) {
            JoinRtfLines(rec, l + 1, last);
        }
        rec->curLine = rec->totalLines - 1;
        rec->curCol = LineLength(rec, rec->curLine);
        if (endMark && LineEndsWithParaChar(rec, rec->curLine)) rec->curCol--;
    } else if (rec->wordWrap) {
        WordWrap(rec, l, std::max(rec->curLine - l, 0));
    } else {
        // The range runs from the head of the split line to its tail, so both can join the
        // inserted text again. JoinRtfLines also moves the cursor along, which keeps the end
        // position computed below right.
        JoinRtfLines(rec, l, std::min(rec->curLine, rec->totalLines - 1));
    }
    int end = RowColToAbs(rec, rec->curLine, rec->curCol);
    // When the text ended with a cell mark, the cursor stands at the start of the next cell.
    // Stepping back by one leaves that mark out of the range to be undone.
    if (inCell && rec->curCol == 0 && rec->curLine > 0) {
        const LineRecord* cur = LineAt(rec, rec->curLine);
        const LineRecord* prev = LineAt(rec, rec->curLine - 1);
        if (cur && prev && cur->cell != prev->cell && HasLineInfoFlag(rec, rec->curLine - 1, LINFO_CELL_END)) --end;
    }
    // An insertion whose header blocks moved is no longer one range: the ring
    // is emptied rather than given a step that removes other text.
    if (recordUndo && rec->rtfBlocksMoved) {
        FlushUndo(rec);
        recordUndo = false;
    }
    // An empty insertion records no step (start..start-1 would be inverted).
    if (recordUndo && end - 1 >= start) {
        // The end position lies one past the text, while the undo step names its last character:
        // start 10 and end 15 give 10 to 14.
        int l1, c1, l2, c2;
        AbsToRowCol(rec, start, &l1, &c1);
        AbsToRowCol(rec, end - 1, &l2, &c2);
        SaveUndo(rec, l1, c1, l2, c2, UNDO_INSERT);
    }
    if (repaint) PaintWindow(rec);
    return result;
}

}  // namespace

// The state knows the index only as an untyped pointer, so the cast is needed for delete to free
// the map. With the pointer cleared, a second call does nothing.
void FreeRtfFontIndex(RtfReadState* state) {
    delete static_cast<FontIndex*>(state->fontIndex);
    state->fontIndex = nullptr;
}

// The type behind data depends on the code: the read state for the end and for a section, a string
// for text, and a record of its own for pictures and objects. A wrong pairing is not noticed by
// the compiler. Codes without work to do return 1, so the reader goes on.
int PerformRtfReadAction(InstanceRecord* rec, int code, RtfGroup* group, void* data) {
    switch (code) {
        case RTF_ACTION_BEGIN: return BeginRead(rec, group);
        case RTF_ACTION_END: return EndRead(rec, static_cast<RtfReadState*>(data));
        case RTF_ACTION_TEXT: return InsertRtfText(rec, group, static_cast<char*>(data));
        case RTF_ACTION_GROUP_END: return 1;
        case RTF_ACTION_PICTURE: return InsertRtfPicture(rec, group, static_cast<PictureInfo*>(data));
        case RTF_ACTION_SECTION: return InsertSection(rec, group, static_cast<RtfReadState*>(data));
        case RTF_ACTION_OLE_DATA: return StoreOleData(rec, group, static_cast<RtfOleData*>(data));
        default: return 1;
    }
}

int InsertRtfText(InstanceRecord* rec, RtfGroup* group, char* text) {
    RtfReadState* st = group->state;
    char chars[RTF_MBCS_BUF];
    uint8_t leads[RTF_MBCS_BUF] = {};
    // Works on a copy cut at RTF_TEXT_MAX, because the capitals and the splitting below rewrite
    // the characters in place.
    int n = static_cast<int>(strnlen(text, RTF_TEXT_MAX));
    memcpy(chars, text, n);
    chars[n] = 0;
    if (group->groupFlags & RTFG_CAPS) UpperCaseString(chars);
    bool anyLead = false;
    if (gMbcsMode) {
        // A positive count is the number of characters after pairing. On 0 the buffer may still
        // have changed, since a lead byte can have been added in front or held back at the end, so
        // the length is measured again.
        int count = SplitRtfMbcsText(rec, st, chars, leads, group->charSet);
        if (count > 0) {
            n = count;
            anyLead = true;
        } else {
            n = static_cast<int>(strnlen(chars, RTF_MBCS_BUF - 1));
        }
    }
    // Can happen with a run that was nothing but a held-back lead byte; it succeeds and inserts no
    // line.
    if (n == 0) return 1;
    // No line leaves the reader longer than the text functions take.
    for (int from = 0; from < n; from += RTF_LINE_MAX) {
        // A run of twice RTF_LINE_MAX plus one character makes three lines: two full ones and one
        // with a single character.
        const int count = std::min(RTF_LINE_MAX, n - from);
        if (!InsertRunLine(rec, group, chars + from, leads + from, count, anyLead)) return 0;
    }
    return 1;
}

// Puts a picture on a line of its own, as one object character whose format id is the picture's
// font entry. The entry is either one the caller names or a new one filled by InitRtfPicture.
int InsertRtfPicture(InstanceRecord* rec, RtfGroup* group, PictureInfo* info) {
    RtfReadState* st = group->state;
    const bool existing = info->existingId > 0;
    const int id = existing ? info->existingId : AllocFontSlot(rec);
    if (id < 0) return 0;
    if (!existing) {
        // Noted before anything else is done with the entry: StoreOleData gives object data only
        // to ids in this record.
        NoteRtfPictMade(st, id);
        // When the picture is accepted as part of an animation, it gets no line of its own and the
        // cursor stays put.
        if ((group->groupFlags & RTFG_ANIM_SEQ) && InsertRtfAnimPict(rec, group, info, id)) return 1;
        if (!InitRtfPicture(rec, group, info, id)) {
            ReleaseFontEntry(rec, id);
            return 0;
        }
    }
    st->lastPictId = id;
    const int line = NewRtfLine(rec, st);
    if (line < 0) {
        // Only an entry made in this call is released. One the caller named was there before and
        // may be in use by other lines.
        if (!existing) ReleaseFontEntry(rec, id);
        return 0;
    }
    ApplyRtfParaFrame(rec, line, group);
    const char object = static_cast<char>(CHAR_OBJECT);
    if (!LineAlloc(rec, line, 0, 1)) return 0;
    LineRecord* rl = LineAt(rec, line);
    rl->text[0] = object;
    SetPackedFormat(rl, static_cast<uint16_t>(id));
    rl->y = 0;
    rl->colX = 0;
    rl->cell = rec->rtfCurFrame ? 0 : rec->rtfCurCell;
    ApplyRtfParaFormat(rec, line, group);
    if (rec->fontDevTable && id < rec->totalFonts) rl->height = rec->fontDevTable[id].height;
    if ((group->groupFlags & RTFG_ANIM_TIMING) && VyrSetAnimInfo(rec->hWnd, id, group->animLoops, group->animDelay)) {
        st->lastPictId = id;
    }
    if (group->shapeType == PICT_FRAME_SHAPE || group->shapeType == CONTROL_SHAPE) CreateRtfPictFrame(rec, group, id);
    if (st->pendingBookmark) AttachRtfBookmark(rec, st, line);
    st->contentInserted = 1;
    // The latest thing read is now a picture, so an earlier paragraph mark no longer counts as the
    // last run.
    st->flags2 &= ~RTFF2_LAST_RUN_PARA;
    rec->curLine++;
    return 1;
}

// Adds an empty line and returns its number, or -1 after reporting the error. The caller fills the
// line and then moves curLine on by one. Insertions go at the cursor; the other modes add at the
// end, unless a shape or a cell request moves the place.
int NewRtfLine(InstanceRecord* rec, RtfReadState* st) {
    if (!GrowLinePtrArray(rec, rec->totalLines + 1)) {
        ReportError(rec, MSG_LINES_TRUNCATED, "NewRtfLine");
        return -1;
    }
    int position = std::clamp(rec->curLine, 0, rec->totalLines);
    bool moved = false;
    const RtfGroup* g = TopRtfGroup(st);
    if ((st->flags & RTFF_IN_SHPINST) || (g->groupFlags & RTFG_DO)) {
        // Never back into the text the read was inserted into: the insertion
        // stays one range, which its undo step removes.
        while (position > std::max(st->startLine, 0)) {
            const LineRecord* above = LineAt(rec, position - 1);
            if (!above || (above->flags & (LFLAG_PARA_END | LFLAG_BREAK_END)) || LineIsFrameAnchored(rec, above)) break;
            // Shape lines climb to the start of their paragraph. Here curLine is not changed: the
            // line added above pushes the text down by one, and the caller's increment follows it.
            --position;
            moved = true;
        }
    } else if (st->insertBeforeCell > 0) {
        // The new line goes in front of the cell's first line, and curLine moves there too, so
        // that later runs follow it.
        for (int l = 0; l < rec->totalLines; ++l) {
            const LineRecord* rl = LineAt(rec, l);
            if (rl && rl->cell == st->insertBeforeCell) {
                moved = l != position;
                position = l;
                rec->curLine = l;
                break;
            }
        }
    } else if (st->insertAfterCell > 0) {
        for (int l = 0; l < rec->totalLines; ++l) {
            const LineRecord* rl = LineAt(rec, l);
            if (rl && rl->cell == st->insertAfterCell) {
                while (l + 1 < rec->totalLines && LineAt(rec, l + 1) && LineAt(rec, l + 1)->cell == st->insertAfterCell) ++l;
                // The loop above has reached the last of the cell's adjoining lines, so the new
                // line goes right behind it.
                moved = l + 1 != position;
                position = l + 1;
                rec->curLine = position;
                break;
            }
        }
    }
    // Both requests hold for one line only; the runs after it go by curLine.
    st->insertBeforeCell = st->insertAfterCell = 0;
    if (rec->rtfReadMode == RTFR_INSERT || moved) {
        if (!InsertDeleteLines(rec, position, 1, INSDEL_BEFORE)) {
            ReportError(rec, MSG_LINES_TRUNCATED, "NewRtfLine");
            return -1;
        }
        return position;
    }
    const int last = rec->totalLines;
    // The position is one past the last line, so inserting before it appends.
    if (!InsertDeleteLines(rec, last, 1, INSDEL_BEFORE)) {
        ReportError(rec, MSG_LINES_TRUNCATED, "NewRtfLine");
        return -1;
    }
    rec->curLine = last;
    return last;
}

int ApplyRtfParaFormat(InstanceRecord* rec, int line, RtfGroup* group) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    const int tabId = FindOrAddTabId(rec, 0, &group->tabs);
    const int bulletId = (group->paraFlags & PFLAG_BULLET) ? FindOrAddBulletId(rec, 0, &group->bullet) : 0;
    // Drops the record left from earlier use. Flags such as cell or row ends must therefore be set
    // after this call, as InsertRunLine does through MarkRunLine.
    FreeLineInfo(rec, line);
    rl->paraFrame = rec->rtfCurFrame;
    uint32_t pflags = group->pflags;
    if (rec->rtfCurFrame) pflags |= PFLAG2_FRAME_ANCHOR;
    // Needs the line's cell to be set already. FixNegativeIndents leaves paragraphs with this bit
    // out of its search and its shift.
    if (rl->cell) pflags |= 0x2;
    const LineRecord* above = LineAt(rec, line - 1);
    // Runs often repeat the format of the line above, so its id is handed to the search as a
    // starting hint.
    const int hint = above ? above->para : 0;
    int para = FindOrAddParaId(rec, hint, group->leftIndent, group->rightIndent, group->firstIndent, tabId, bulletId, 0, 0,
                               group->paraStyle, group->shading, pflags, group->spaceBefore, group->spaceAfter,
                               group->spaceBetween, group->paraBkColor, group->paraFlags);
    // If no id could be had, the line falls back to paragraph format 0.
    rl->para = para < 0 ? 0 : para;
    return 1;
}

// Compares the first five of the six values. The last one, the z order, is left out, so a change
// in it alone does not start a new frame.
int SameFrameRect(const int* a, const int* b) {
    for (int i = 0; i < 5; ++i) {
        if (a[i] != b[i]) return 0;
    }
    return 1;
}

// Decides which frame the line belongs to and leaves the answer in rtfCurFrame, which
// ApplyRtfParaFormat copies to the line. Lines with an unchanged rectangle share the current
// frame; a changed one closes it and opens another.
int ApplyRtfParaFrame(InstanceRecord* rec, int line, RtfGroup* group) {
    RtfReadState* st = group->state;
    uint32_t& ff = group->frameFlags;
    if (group->groupFlags & RTFG_SHAPE_RESULT) {
        if (group->shapeWrap == 3 || group->shapeWrap == 5) {
            if (!(ff & RTFFR_DRAW_KINDS)) {
                ff |= RTFFR_TEXT_BOX;
                group->groupFlags |= RTFG_DRAWING;
            }
        } else {
            if (ff & RTFFR_TEXT_BOX) {
                ff &= ~RTFFR_DRAW_KINDS;
                group->groupFlags &= ~RTFG_DRAWING;
            }
            if (group->shapeWrap == 1) ff |= RTFFR_NO_WRAP;
        }
        ff |= RTFFR_POSITIONED;
    }
    if (ff & RTFFR_DRAW_KINDS) ff |= RTFFR_DRAWING;
    const bool positioned = (ff & RTFFR_POSITIONED) != 0;
    if (positioned && rec->rtfCurFrame <= 0) st->flags |= RTFF_FRAME_READ;
    if (positioned && !(group->groupFlags & RTFG_DRAWING)) {
        AlignPrinterPaper(rec, st);
        const double pageWidth = rec->pageWidth > 0 ? rec->pageWidth : 8.5;
        const double textWidth = pageWidth - st->sect.leftMargin - st->sect.rightMargin;
        const int textTwips = ClampRtfTwips(static_cast<long long>(textWidth * 1440));
        if (group->frameWidth == 0) {
            // A frame without a width takes what is left of the text width, but at least 360
            // twips. A page of 8.5 inches with margins of 1.25 leaves 6 inches, or 8640 twips; a
            // frame at 720 then becomes 7920 wide.
            group->frameWidth = std::max(textTwips - group->frameX, 360);
            ff |= RTFFR_WIDTH_FROM_TEXT;
        }
        if (ff & RTFFR_X_PAGE) {
            // Changes a position measured from the page edge into one measured from the left
            // margin. The flag is cleared because the same group comes back for its next line and
            // the margin would be taken off twice.
            group->frameX = ClampRtfTwips(group->frameX - static_cast<long long>(st->sect.leftMargin * 1440));
            ff &= ~RTFFR_X_PAGE;
        }
        if (ff & (RTFFR_RIGHT | RTFFR_CENTER)) {
            // Worked out afresh from the widths, so repeating it for the next line gives the same
            // place: in 8640 twips of text, a frame of 2880 stands at 5760 when right-aligned and
            // at 2880 when centered.
            int x = textTwips - group->frameWidth;
            if (x < 1) x = textTwips;
            if (ff & RTFFR_CENTER) x /= 2;
            group->frameX = x;
        }
    }
    const int mine[6] = {group->frameX, group->frameY, group->frameWidth, group->frameHeight, group->frameDistance,
                         group->frameZOrder};
    if (!SameFrameRect(mine, rec->rtfFrameInfo) || (st->flags & RTFF_DO_OPENED)) {
        // While startFrame is set, a changed rectangle is passed over, except on the first line of
        // the read, which clears it. Setting rtfCurFrame to 0 is what makes the code below open a
        // new frame.
        if (st->startFrame == 0 || line == st->startLine) {
            st->startFrame = 0;
            rec->rtfCurFrame = 0;
            memcpy(rec->rtfFrameInfo, mine, sizeof mine);
            st->flags &= ~RTFF_DO_OPENED;
        }
    }
    if (!positioned) {
        rec->rtfCurFrame = 0;
        return 1;
    }
    if (rec->rtfCurFrame > 0) return 1;
    const int id = GetParaFrameSlot(rec);
    if (id <= 0 || !rec->paraFrameTable || id >= rec->paraFrameCount) return 0;
    ParaFrame& f = rec->paraFrameTable[id];
    f.inUse = 1;
    f.x = rec->rtfFrameInfo[0];
    f.yOffset = rec->rtfFrameInfo[1];
    f.width = rec->rtfFrameInfo[2];
    f.height = f.minHeight = rec->rtfFrameInfo[3];
    f.textDistance = rec->rtfFrameInfo[4];
    f.zOrder = rec->rtfFrameInfo[5];
    f.fillColor = COLOR_NONE;
    f.flags = ff;
    f.firstLine = line;
    f.lineColor = 0;
    if (group->groupFlags & RTFG_DRAWING) {
        f.margin = (ff & RTFFR_TEXT_BOX) ? group->textBoxMargin : 0;
    } else {
        f.margin = std::max(group->borderSpace, 40);
    }
    rec->rtfCurFrame = id;
    group->frameId = id;
    return 1;
}

// Finds the styled format by way of the input font: the character's format becomes the input font,
// the selection is cleared, the style is applied, and the id that results is written back to that
// one character. A character that already has a footnote style is left as it is.
int MarkFootnoteRefChar(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return 0;
    const int col = rl->len - 1;
    const int id = GetCharFormatId(rec, line, col);
    const FontEntry* entry = FontAt(rec, id);
    if (!entry || (entry->style & CSTYLE_FNOTE_MASK)) return 0;
    rec->inputFontId = id;
    rec->hilightType = SEL_NONE;
    SetVyrCharStyle(rec->hWnd, CSTYLE_FNOTE_REF, 1, 0);
    const int marked = rec->inputFontId;
    if (marked >= 0 && marked != id) {
        if (uint16_t* ids = LockLineFormatIds(rec, line)) {
            ids[col] = static_cast<uint16_t>(marked);
            UnlockLineFormatIds(rec, line);
        }
    }
    rec->inputFontId = -1;
    return 1;
}

// Packs two-byte characters into one place each, with the trail byte in text and the lead byte in
// leadOut. Returns the number of characters if at least one pair was found, else 0. A lead byte
// cut off by the end of the run waits in the state and is put in front of the next run.
int SplitRtfMbcsText(InstanceRecord* rec, RtfReadState* st, char* text, uint8_t* leadOut, int kind) {
    if (!gMbcsMode || kind == 1 || kind == 2) return 0;
    // The run with the lead byte held back from the run before, in a buffer
    // of its own: the pending byte makes it one longer than any run.
    uint8_t bytes[RTF_MBCS_BUF];
    int n = 0;
    if (st->pendingLeadByte) bytes[n++] = st->pendingLeadByte;
    st->pendingLeadByte = 0;
    for (const char* p = text; *p && n < RTF_MBCS_BUF - 1; ++p) bytes[n++] = static_cast<uint8_t>(*p);
    int count = 0;
    bool anyLead = false;
    if (kind == 3) {
        for (int i = 0; i < n; ++i) {
            // For this kind, a byte above 31 begins a pair whatever its value, and lower ones
            // stand alone. The bytes 0x41 0x42 0x0D give two characters: lead 0x41 with trail
            // 0x42, then 0x0D with lead 0.
            if (bytes[i] > 31) {
                if (i + 1 >= n) {
                    st->pendingLeadByte = bytes[i];
                    break;
                }
                leadOut[count] = bytes[i];
                text[count++] = static_cast<char>(bytes[++i]);
                anyLead = true;
            } else {
                leadOut[count] = 0;
                text[count++] = static_cast<char>(bytes[i]);
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            // Here the code page decides. If 0x82 is a lead byte, the bytes 0x41 0x82 0xA0 give
            // two characters: 0x41 with lead 0, and 0xA0 with lead 0x82.
            if (IsLeadByte(bytes[i]) && bytes[i] >= 32 && i + 1 < n) {
                leadOut[count] = bytes[i];
                text[count++] = static_cast<char>(bytes[++i]);
                anyLead = true;
            } else if (IsLeadByte(bytes[i]) && bytes[i] >= 32 && i + 1 == n && !st->isControlWord) {
                // The byte is held only for ordinary text. While a control word is handled, it is
                // stored as a single character instead.
                st->pendingLeadByte = bytes[i];
            } else {
                leadOut[count] = 0;
                text[count++] = static_cast<char>(bytes[i]);
            }
        }
    }
    text[count] = 0;
    if (!anyLead) {
        // Nothing paired: the caller keeps the plain bytes it now has in text.
        return 0;
    }
    return count;
}

// Puts the waiting bookmark on the first character of the line and then clears it, so that the
// lines after it do not carry the same tag.
int AttachRtfBookmark(InstanceRecord* rec, RtfReadState* st, int line) {
    if (!st->pendingBookmark) return 0;
    if (uint16_t* tags = LockLineTagIds(rec, line)) {
        tags[0] = static_cast<uint16_t>(st->pendingBookmark);
        UnlockLineTagIds(rec, line);
    }
    st->pendingBookmark = 0;
    return 1;
}

// Turns lines read as runs into plain lines for use without word wrap. End marks are removed first
// and remembered, then lines up to the next remembered mark are merged, and finally the paragraph
// formats are dropped.
int JoinRtfLines(InstanceRecord* rec, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rec->totalLines - 1);
    if (first > last) return 1;
    auto endsWithMark = [&](int line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || rl->len <= 0) return false;
        const int c = static_cast<uint8_t>(rl->text[rl->len - 1]);
        return c == rec->paraChar || IsBreakCharOf(rec, c);
    };
    // The cursor follows its character: into the line its line joins, and
    // up with the lines below a join.
    int cursorLine = rec->curLine;
    int cursorCol = std::max(rec->curCol, 0);
    std::vector<char> ended(last - first + 1, 0);
    for (int l = first; l <= last; ++l) {
        if (endsWithMark(l)) {
            // The mark itself goes, since the end of the line now stands for it; the entry in
            // ended is the only trace and keeps the merge from crossing it.
            InsertDeleteChars(rec, l, LineLength(rec, l) - 1, 1, INSDEL_DELETE);
            ended[l - first] = 1;
            if (cursorLine == l) cursorCol = std::min(cursorCol, LineLength(rec, l));
        }
    }
    int l = first;
    int idx = 0;  // index into ended for line l
    while (l <= last) {
        int gathered = LineLength(rec, l);
        int groupEnd = l;
        int e = idx;
        // Lines "ab", "cd" with a mark, and "ef" become "abcd" and "ef". A merge also stops before
        // the result would exceed RTF_LINE_MAX.
        while (!ended[e] && groupEnd < last && gathered + LineLength(rec, groupEnd + 1) <= RTF_LINE_MAX) {
            ++groupEnd;
            ++e;
            gathered += LineLength(rec, groupEnd);
        }
        if (groupEnd > l) {
            int at = LineLength(rec, l);
            // If the room cannot be had, the lines simply stay separate and the loop goes on with
            // the next.
            if (LineAlloc(rec, l, at, gathered)) {
                for (int s = l + 1; s <= groupEnd; ++s) {
                    const int len = LineLength(rec, s);
                    MoveLineChars(rec, s, 0, l, at, len);
                    if (cursorLine == s) {
                        cursorLine = l;
                        // The cursor keeps its character: column 1 of "de", joined behind "abc",
                        // becomes column 4 of the merged line.
                        cursorCol = at + std::min(cursorCol, len);
                    }
                    at += len;
                }
                const int removed = groupEnd - l;
                InsertDeleteLines(rec, l + 1, removed, INSDEL_DELETE);
                if (cursorLine > groupEnd) cursorLine -= removed;
                // The entries of the removed lines go too, so that idx keeps pointing at the entry
                // of line l.
                ended.erase(ended.begin() + idx + 1, ended.begin() + idx + 1 + removed);
                last -= removed;
            }
        }
        ++l;
        ++idx;
    }
    for (int i = first; i <= last; ++i) {
        if (LineRecord* rl = LineAt(rec, i)) rl->para = 0;
        FreeLineInfo(rec, i);
    }
    rec->paraCount = 1;
    rec->curLine = std::clamp(cursorLine, 0, rec->totalLines - 1);
    rec->curCol = std::min(cursorCol, LineLength(rec, rec->curLine));
    return 1;
}

// Shifts the text right until the furthest negative indent reaches 0, and takes the same amount
// off the left margins so that it stays in place on the page. With left 0 and first line -360, the
// shift is 360 twips: left becomes 360 and the margins lose 0.25 inch, stopping at 0.
int FixNegativeIndents(InstanceRecord* rec) {
    if (!rec->paraTable) return 1;
    int smallest = 0;
    for (int i = 0; i < rec->paraCount; ++i) {
        const ParaFormat& p = rec->paraTable[i];
        if (p.pflags & 0x3) continue;
        smallest = std::min(smallest, p.leftIndent + p.firstIndent);
    }
    if (smallest >= 0) return 1;
    const int d = -smallest;
    for (int i = 0; i < rec->paraCount; ++i) {
        ParaFormat& p = rec->paraTable[i];
        if (p.pflags & 0x3) continue;
        p.leftIndent = ClampRtfTwips(static_cast<long long>(p.leftIndent) + d);
        p.leftIndentPx = MulDiv(p.leftIndent, rec->resX, 1440);
    }
    for (int i = 0; rec->sectionTable && i < rec->sectionCount; ++i) {
        float& m = rec->sectionTable[i].leftMargin;
        m = std::max(0.0f, m - static_cast<float>(d) / 1440.0f);
    }
    for (int i = 1; rec->paraFrameTable && i < rec->paraFrameCount; ++i) {
        ParaFrame& f = rec->paraFrameTable[i];
        // Frames are measured from the margin that has just moved, so they shift as well. The sum
        // is made in 64 bits and then clamped, so it cannot overflow.
        f.x = ClampRtfTwips(static_cast<long long>(f.x) + ((f.flags & FRAME_CENTERED) ? d / 2 : d));
    }
    for (int i = 0; rec->rowTable && i < rec->rowCount; ++i) {
        rec->rowTable[i].indent = ClampRtfTwips(static_cast<long long>(rec->rowTable[i].indent) + d);
    }
    return 1;
}

// Tells whether one of the section's four header and footer blocks holds text. More than three
// lines count as text at once; with exactly three, the middle line must be longer than one
// character, so a block whose middle line is only a mark counts as empty. Unset, inverted or
// out-of-range blocks are skipped.
int HasSectionHdrFtrText(InstanceRecord* rec, int section) {
    if (!rec->sectionLinksTable || section < 0 || section >= rec->sectionCount) return 0;
    const SectionLinks& s = rec->sectionLinksTable[section];
    const int32_t ranges[4][2] = {{s.hdrFirstLine, s.hdrLastLine},
                                  {s.ftrFirstLine, s.ftrLastLine},
                                  {s.fpHdrFirstLine, s.fpHdrLastLine},
                                  {s.fpFtrFirstLine, s.fpFtrLastLine}};
    for (const auto& r : ranges) {
        if (r[0] < 0 || r[1] < r[0] || r[1] >= rec->totalLines) continue;
        const int lines = r[1] - r[0] + 1;
        if (lines > 3) return 1;
        if (lines == 3 && LineLength(rec, r[0] + 1) > 1) return 1;
    }
    return 0;
}

// The window is resolved to its instance first, and an unknown one gives 0. The meaning of line
// and col is that of InsertRtfBufWork, and the insertion is recorded for undo.
extern "C" int WINAPI InsertRtfBuf(HWND window, LPCSTR text, int length, int line, int col, int repaint) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        return InsertRtfBufWork(rec, text, length, line, col, repaint);
    });
}

extern "C" int WINAPI VyrInsertRtfFile(HWND window, LPCSTR fileName, int line, int col, int repaint) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !fileName) return 0;
        int size = 0;
        HGLOBAL block = VyrFileToMem(fileName, &size);
        if (!block) return 0;
        int result = 0;
        // The size from the file is passed along with the locked data. The block belongs to this
        // function and is freed below whether or not the lock and the read succeed.
        if (const char* data = static_cast<const char*>(GlobalLock(block))) {
            result = InsertRtfBufWork(rec, data, size, line, col, repaint);
            GlobalUnlock(block);
        }
        GlobalFree(block);
        return result;
    });
}

// Puts text back for the undo ring. No new step is recorded, as that would change the ring while
// it is being replayed, and there is no repaint. The block stays with the caller: it is only
// locked and unlocked here.
int InsertRtfForUndo(InstanceRecord* rec, HGLOBAL block, int line, int col) {
    if (!rec || !block) return 0;
    const char* data = static_cast<const char*>(GlobalLock(block));
    if (!data) return 0;
    // The ring's block: read no further than it holds, nor past a NUL.
    const int length = static_cast<int>(strnlen(data, std::min<SIZE_T>(GlobalSize(block), 0x7FFFFFFF)));
    // Set just for the length of the call, so that code reached from the reader can tell a replay
    // from an ordinary insertion.
    rec->rtfUndoReplay = 1;
    const int result = InsertRtfBufWork(rec, data, length, line, col, 0, false);
    rec->rtfUndoReplay = 0;
    GlobalUnlock(block);
    return result;
}

// The undo ring keeps deleted paragraphs as RTF and puts them back through the reader.
UndoRtfSeam gRtfUndoSeam = {WriteRtfUndoBlock, InsertRtfForUndo};
