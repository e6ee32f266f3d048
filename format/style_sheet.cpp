/*
 * Opens and closes edits of named styles and applies styles to the selected text. EditStyle finds
 * or creates a table record, marks it in editStyle and keeps a copy in styleBackup; changes made
 * until the closing call land in the record. Closing hands the backup and the record to the
 * merges, which rebase the font and paragraph records carrying the style. SelectCharStyle and
 * SelectParaStyle work on the selection instead. The table moves when it grows, so keep an index
 * across calls, not a StyleEntry pointer.
 */
#include "format/style_sheet.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "format/para_format.h"
#include "format/para_frame.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "ui/param_dialogs.h"

namespace {

// Names in the table may come from a document and fill their field.
bool SameName(const char (&tableName)[STYLE_NAME_LEN + 1], const char* name) {
    // A name that fills all 64 bytes has no NUL, so the count stops at the end of the field.
    size_t n = strnlen(tableName, sizeof tableName);
    // Equal lengths are required first; comparing n characters alone would let the entry Head
    // match the name Heading.
    return strlen(name) == n && _strnicmp(tableName, name, n) == 0;
}

// The target needs maxChars + 1 bytes, as the NUL comes on top of the characters. With a limit of
// 63, a text of 70 characters is cut to 63 and the NUL goes to index 63.
void CopyBounded(char* target, const char* source, size_t maxChars) {
    size_t n = strnlen(source, maxChars);
    memcpy(target, source, n);
    target[n] = '\0';
}

// Success frees the old block, so pointers into it are dead afterwards. On failure the table, its
// handle and the capacity stay as they were.
bool GrowStyleTable(InstanceRecord* rec) {
    // Half is added in whole numbers: 5 becomes 7, then 10. From 0 or 1 nothing is gained, and the
    // next test refuses.
    long newCapacity = long(rec->styleCapacity) + rec->styleCapacity / 2;
    // The upper bound keeps the byte size of newCapacity + 1 records within the int that OurAlloc
    // is given.
    if (newCapacity <= rec->styleCapacity || newCapacity > 0x7FFFFFFF / long(sizeof(StyleEntry)) - 1) return false;
    auto* table = static_cast<StyleEntry*>(OurAlloc(int((newCapacity + 1) * sizeof(StyleEntry))));
    if (!table) return false;
    memset(table, 0, (newCapacity + 1) * sizeof(StyleEntry));
    // The table holds one record more than its capacity, and that one is copied too. The records
    // behind it stay zero and so count as free.
    memcpy(table, rec->styleTable, (rec->styleCapacity + 1) * sizeof(StyleEntry));
    OurFree(rec->styleTable);
    rec->styleTable = table;
    rec->styleTableHandle = GlobalHandle(table);
    rec->styleCapacity = int(newCapacity);
    return true;
}

// A font entry changed in place gets its Windows font again; entry 0 is also
// the control's current font.
void RemakeFont(InstanceRecord* rec, int id) {
    CreateFontObject(rec, rec->hdcWindow, id, 1);
    if (id == 0 && rec->fontTable[0].hFont) {
        // The control keeps entry 0's font handle in fields of its own, which would otherwise
        // still name the font from before.
        rec->hFontCurrent = rec->fontTable[0].hFont;
        if (rec->hdcWindow) {
            SelectObject(rec->hdcWindow, rec->hFontCurrent);
            rec->hFontSelected = rec->hFontCurrent;
        }
    }
}

// The new style's attributes come from the format typed text would get and,
// for a paragraph style, from the cursor's paragraph.
void FillNewStyle(InstanceRecord* rec, StyleEntry& s, const char* name, int type) {
    // The slot comes cleared from AllocStyleSlot, so fields not set here stay 0.
    CopyBounded(s.name, name, STYLE_NAME_LEN);
    s.type = type;
    s.inUse = 1;
    const bool para = type == STYLE_PARA;
    // One byte larger than the field, so that a face name filling it without a NUL still gets one.
    char defaultFace[sizeof rec->defaultTypeface + 1];
    CopyBounded(defaultFace, rec->defaultTypeface, sizeof rec->defaultTypeface);

    FontEntry f = {};
    CopyFace(f.typeFace, defaultFace);
    f.pointSize = rec->defaultPointSize;
    f.textColor = COLOR_AUTO_TEXT;
    f.backColor = COLOR_NONE;
    if (const FontEntry* typed = TextFontAt(rec, GetEffectiveFormatId(rec))) f = *typed;

    // A character style records a face only where it differs from the default; otherwise the face
    // stays empty and defines nothing. A paragraph style records it in either case.
    if (para || _strnicmp(f.typeFace, defaultFace, FONT_FACE_LEN) != 0) {
        CopyFace(s.typeface, f.typeFace);
        s.family = f.family;
    } else if (rec->fontTable && rec->totalFonts > 0) {
        s.family = rec->fontTable[0].family;
    }
    // With a default size of 20, a character style made from text of size 20 keeps 0, which
    // defines no size, and one made from size 28 keeps 28.
    if (para || f.pointSize != rec->defaultPointSize) s.pointSize = f.pointSize;
    s.styleBits = f.style & ~STYLE_EXCLUDED_BITS;
    s.textColor = f.textColor;
    s.bkColor = f.backColor;
    s.charSpacing = f.charSpacing;
    // Left at the slot's 0, the background of a character style would read as black.
    s.paraBkColor = COLOR_NONE;
    if (para) {
        const ParaFormat p = LineParaFormat(rec, rec->curLine);
        s.leftIndent = p.leftIndent;
        s.rightIndent = p.rightIndent;
        s.firstIndent = p.firstIndent;
        // The header and footer bits must stay out, because UpdateParaStyleUse copies paraFlags
        // unmerged into paragraph record 0.
        s.paraFlags = p.flags & ~PFLAG_HDRFTR_MASK;
        s.pflags = p.pflags & PFLAG2_API_MASK;
        s.shading = p.shading;
        s.spaceBefore = p.spaceBefore;
        s.spaceAfter = p.spaceAfter;
        s.spaceBetween = p.spaceBetween;
        s.paraBkColor = p.bkColor;
        s.tabId = p.tabId;
    }
    s.setMask |= STYLE_SET_MASK_ADDITIVE;
    s.isCharStyle = para ? 0 : 1;
}

// Needs editStyle still set and styleBackup untouched, since the update calls work out the change
// from the backup and the edited record. The tables are updated before the layout reads them.
int EndStyleEdit(InstanceRecord* rec, int repaint) {
    const int index = rec->editStyle;
    if (StyleEntry* style = StyleAt(rec, index)) {
        if (style->type == STYLE_PARA)
            UpdateParaStyleUse(rec, index);
        else
            UpdateFontsForCharStyle(rec, index);
    }
    rec->editStyle = -1;
    rec->editingStyle = 0;
    ++rec->modifyCount;
    // Text anywhere may use the style, so without a repaint all lines are wrapped again.
    if (repaint)
        PaintWindow(rec);
    else
        WordWrap(rec, 0, rec->totalLines);
    return index;
}

}  // namespace

StyleEntry* StyleAt(InstanceRecord* rec, int index) {
    // An index equal to styleCapacity can pass because of the extra record. A free slot gives null
    // as well, so a format that still names a removed style is treated as having none.
    if (!rec->styleTable || index < 0 || index >= rec->styleCount || index > rec->styleCapacity) return nullptr;
    StyleEntry* style = &rec->styleTable[index];
    return style->inUse ? style : nullptr;
}

int FindStyleByName(InstanceRecord* rec, const char* name) {
    for (int i = 0; i < rec->styleCount && i <= rec->styleCapacity; ++i)
        if (rec->styleTable[i].inUse && SameName(rec->styleTable[i].name, name)) return i;
    return -1;
}

// The slot is not in use until the caller sets inUse; before that, a second call can return the
// same one.
int AllocStyleSlot(InstanceRecord* rec) {
    // Slots 0 and 1 belong to the two built-in styles and are not reused.
    for (int i = 2; i < rec->styleCount; ++i) {
        if (!rec->styleTable[i].inUse) {
            memset(&rec->styleTable[i], 0, sizeof(StyleEntry));
            return i;
        }
    }
    // With 5 styles and a capacity of 5 the table grows to 7, and the new style gets index 5.
    if (rec->styleCount >= rec->styleCapacity && !GrowStyleTable(rec)) {
        ReportError(rec, MSG_STYLE_TABLE_NO_MEMORY, nullptr);
        return -1;
    }
    memset(&rec->styleTable[rec->styleCount], 0, sizeof(StyleEntry));
    return rec->styleCount++;
}

// Both the opening and the closing call return the style's index; -1 means that nothing was opened
// or closed.
int EditStyle(InstanceRecord* rec, int begin, const char* name, int newStyle, int type, int repaint) {
    const bool noName = !name || !name[0];
    // Without a name the caller's begin is ignored and the call acts as a switch: it opens an edit
    // if none is running, else it closes the running one.
    if (noName) begin = rec->editStyle < 0;
    // Edits cannot nest, as there is only one styleBackup.
    if (begin && rec->editStyle >= 0) return -1;
    if (!begin) return rec->editStyle < 0 ? -1 : EndStyleEdit(rec, repaint);

    char styleName[STYLE_NAME_LEN + 1];
    if (noName) {
        // Emptied first, so that text left from an earlier use is not taken for the name.
        gScratchText[0] = '\0';
        if (RunFormatDialog(rec, "EditStyleParam", EditStyleParam, 0) <= 0) return -1;
        CopyBounded(styleName, gScratchText, STYLE_NAME_LEN);
        newStyle = rec->dlgValue1;
        type = rec->dlgValue2;
        if (!styleName[0]) return -1;
    } else {
        CopyBounded(styleName, name, STYLE_NAME_LEN);  // the caller's string stays as it is
    }
    type = type == STYLE_CHAR ? STYLE_CHAR : STYLE_PARA;

    const int existing = FindStyleByName(rec, styleName);
    if (newStyle && existing >= 0) {
        // A style of the other type with this name would be edited in its
        // place, and the setters that follow would change the wrong things.
        if (rec->styleTable[existing].type != type) {
            bool para = rec->styleTable[existing].type == STYLE_PARA;
            ReportError(rec, para ? MSG_NAME_USED_BY_PARA_STYLE : MSG_NAME_USED_BY_CHAR_STYLE, "VyrEditStyle");
            return -1;
        }
        // A style of the same name and type is opened with its present values, not filled anew.
        newStyle = 0;
    }
    int index;
    if (newStyle) {
        index = AllocStyleSlot(rec);
        if (index < 0) return -1;
        // The record is addressed only now, because AllocStyleSlot may have moved the table.
        FillNewStyle(rec, rec->styleTable[index], styleName, type);
    } else {
        if (existing < 0) return -1;
        index = existing;
    }
    rec->editStyle = index;
    // Copied after FillNewStyle, so that for a new style too the closing call sees only what
    // changed during the edit.
    rec->styleBackup = rec->styleTable[index];
    rec->editingStyle = rec->styleTable[index].type == STYLE_PARA ? 1 : 0;
    rec->hilightType = SEL_NONE;
    PaintWindow(rec);
    return index;
}

// Changes the font records in place, so text that refers to them by id follows without a walk
// through the lines. styleBackup must belong to this style.
int UpdateFontsForCharStyle(InstanceRecord* rec, int style) {
    StyleEntry* edited = StyleAt(rec, style);
    if (!edited || !rec->fontTable) return 0;
    for (int id = 0; id < rec->totalFonts; ++id) {
        FontEntry& f = rec->fontTable[id];
        if (!f.inUse || (f.style & CSTYLE_PICTURE) || f.charStyleId != style) continue;
        StyleEntry* para = StyleAt(rec, f.paraStyleId);
        if (!para) para = StyleAt(rec, STYLE_NORMAL);
        // The paragraph style is taken out first, so that its values do not pass for attributes
        // set directly, and is merged in again after the character style.
        if (para) RemoveParaStyleFromFont(rec, &f, para);
        MergeStyleIntoFont(rec, &f, &rec->styleBackup, edited, 0);
        if (para) MergeStyleIntoFont(rec, &f, para, para, 0);
        RemakeFont(rec, id);
    }
    return 1;
}

int UpdateParaStyleUse(InstanceRecord* rec, int style) {
    StyleEntry* s = StyleAt(rec, style);
    if (!s) return 0;
    const StyleEntry& b = rec->styleBackup;
    // A paragraph style has to supply a face and a size; if the edit emptied them, the old ones
    // come back.
    if (!s->typeface[0]) memcpy(s->typeface, b.typeface, sizeof s->typeface);
    if (s->pointSize == 0) s->pointSize = b.pointSize;

    // Starts at 1 because format 0 is assigned directly below, and only for Normal.
    for (int id = 1; rec->fontTable && id < rec->totalFonts; ++id) {
        FontEntry& f = rec->fontTable[id];
        if (!f.inUse || (f.style & CSTYLE_PICTURE) || f.paraStyleId != style) continue;
        MergeStyleIntoFont(rec, &f, &b, s, 0);
        // What the format's character style defines wins over the paragraph
        // style, where it agreed with the old one.  A style that defines no
        // face or size hands none on.
        if (const StyleEntry* k = StyleAt(rec, f.charStyleId)) {
            if (k->typeface[0] && _strnicmp(k->typeface, b.typeface, FONT_FACE_LEN) == 0)
                CopyFace(f.typeFace, k->typeface);
            // Say the old paragraph style and the character style both had size 20 and the
            // paragraph style now has 24: the merge may have moved the format to 24, and this puts
            // it back to 20.
            if (k->pointSize > 0 && k->pointSize == b.pointSize) f.pointSize = k->pointSize;
            if (k->charSpacing == b.charSpacing) f.charSpacing = k->charSpacing;
            if (k->textColor == b.textColor && k->textColor != 0) f.textColor = k->textColor;
            if (k->bkColor == b.bkColor && k->bkColor != COLOR_NONE) f.backColor = k->bkColor;
            // If both styles were bold and the paragraph style lost it, the shared bit is set
            // again here.
            f.style |= k->styleBits & b.styleBits;
        }
        RemakeFont(rec, id);
    }

    // Normal also supplies the control's defaults. Its values are assigned rather than merged, and
    // the default face and size follow, which FillNewStyle compares with.
    if (style == STYLE_NORMAL && rec->fontTable && rec->totalFonts > 0) {
        FontEntry& f0 = rec->fontTable[0];
        if (s->typeface[0]) {
            CopyFace(f0.typeFace, s->typeface);
            CopyBounded(rec->defaultTypeface, s->typeface, sizeof rec->defaultTypeface - 1);
        }
        if (s->pointSize > 0) {
            f0.pointSize = s->pointSize;
            rec->defaultPointSize = s->pointSize;
        }
        // The picture bits stay format 0's own, whatever the style holds.
        f0.style = (f0.style & CSTYLE_PICTURE) | (s->styleBits & ~CSTYLE_PICTURE);
        f0.textColor = s->textColor;
        f0.backColor = s->bkColor;
        f0.charSpacing = s->charSpacing;
        RemakeFont(rec, 0);
    }

    for (int id = 1; id < rec->paraCount; ++id)
        if (rec->paraTable[id].styleId == style) MergeStyleIntoPara(rec, &rec->paraTable[id], &b, s, 1);
    if (style == STYLE_NORMAL && rec->paraCount > 0) {
        ParaFormat& p0 = rec->paraTable[0];
        p0.leftIndent = s->leftIndent;
        p0.rightIndent = s->rightIndent;
        p0.firstIndent = s->firstIndent;
        // The pixel fields must follow the twips: 720 twips at 96 dots per inch give 720 * 96 /
        // 1440 = 48.
        p0.leftIndentPx = MulDiv(p0.leftIndent, rec->resX, 1440);
        p0.rightIndentPx = MulDiv(p0.rightIndent, rec->resX, 1440);
        p0.firstIndentPx = MulDiv(p0.firstIndent, rec->resX, 1440);
        p0.flags = s->paraFlags;
        p0.pflags = s->pflags;
        p0.shading = s->shading;
        p0.spaceBefore = s->spaceBefore;
        p0.spaceAfter = s->spaceAfter;
        p0.spaceBetween = s->spaceBetween;
        p0.bkColor = s->paraBkColor;
        p0.tabId = s->tabId;
    }
    return 1;
}

// Gives -1 when the dialog ends without a choice and 0 when the index is not a character style in
// use.
int SelectCharStyle(InstanceRecord* rec, int index, int repaint) {
    if (index < 0) {
        index = RunFormatDialog(rec, "SelectStyleParam", SelectStyleParam, STYLE_CHAR);
        if (index < 0) return -1;
    }
    const StyleEntry* style = StyleAt(rec, index);
    if (!style || style->type != STYLE_CHAR) return 0;
    return ForEachSelectedFont(rec, ApplyCharStyleToFont, index, 0, repaint);
}

int SelectParaStyle(InstanceRecord* rec, int index, int repaint) {
    if (!rec->wordWrap) return 0;
    if (index < 0) {
        index = RunFormatDialog(rec, "SelectStyleParam", SelectStyleParam, STYLE_PARA);
        if (index < 0) return -1;
    }
    StyleEntry* style = StyleAt(rec, index);
    if (!style || style->type != STYLE_PARA) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    // Choosing a style changes the text, also while a paragraph style is edited.
    for (int line = range.first; line <= range.last; ++line) {
        if (!LineAt(rec, line) || !IsLineInCellSelection(rec, line)) continue;
        ParaFormat p = LineParaFormat(rec, line);
        // Read before p.styleId is replaced: both the paragraph and its fonts are rebased from the
        // style the line had.
        const int oldStyle = p.styleId;
        StyleEntry* old = StyleAt(rec, oldStyle);
        // A line whose old style no longer exists is rebased from Normal.
        MergeStyleIntoPara(rec, &p, old ? old : StyleAt(rec, STYLE_NORMAL), style, 1);
        p.styleId = index;
        StoreLinePara(rec, line, p);
        ApplyParaStyleToLineFonts(rec, line, index, oldStyle);
    }
    ++rec->modifyCount;
    rec->firstDirtyLine = range.first;
    if (repaint)
        PaintWindow(rec);
    else
        WordWrap(rec, range.first, range.last - range.first + 1 + 10);
    return 1;
}

// ---- Exports, which the commands reach; they note their calls, as every
// handler of the command table does.

extern "C" int WINAPI VyrEditStyle(HWND window, int begin, LPCSTR name, int newStyle, int type, int repaint) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? EditStyle(rec, begin, name, newStyle, type, repaint) : -1;
    });
}

extern "C" int WINAPI VyrSelectCharStyle(HWND window, int index, int repaint) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SelectCharStyle(rec, index, repaint) : -1;
    });
}

// An unknown window and a dialog without a choice both give -1; 0 means that word wrap is off or
// the index is not a paragraph style in use.
extern "C" int WINAPI VyrSelectParaStyle(HWND window, int index, int repaint) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SelectParaStyle(rec, index, repaint) : -1;
    });
}
