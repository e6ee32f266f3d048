/*
 * Changes character formatting by exchanging format ids. A setter hands ForEachSelectedFont a
 * callback with up to two values; that function checks protection, saves the undo step and has
 * MapLineIds run the callback over the ids of the selected columns. The callbacks work through
 * ChangeFormat, which alters a copy of the entry and asks FindOrCreateFormat for the id of the
 * result. While a style is edited, the setters that have a matching style field write that field
 * and return before any of this, so they save no undo step and do not repaint. The exports turn
 * the window into its record inside Firewall and then call the setters.
 */
#include "format/char_format.h"

#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "ui/param_dialogs.h"

namespace {

// The style being edited, whatever its type: the character setters write it
// instead of the text.
StyleEntry* EditedStyle(InstanceRecord* rec) { return rec->editStyle >= 0 ? StyleAt(rec, rec->editStyle) : nullptr; }

// Writes a value into the edited style; an actual change counts as a modification.
template <class T>
int WriteStyle(InstanceRecord* rec, T& field, T value) {
    if (field != value) {
        field = value;
        ++rec->modifyCount;
    }
    // The answer is 1 for an equal value too: it says that the value is in place, not that
    // something changed.
    return 1;
}

// The entry equal to the id's format with change applied to a working copy.
template <class Change>
int ChangeFormat(InstanceRecord* rec, int fontId, Change change) {
    const FontEntry* entry = TextFontAt(rec, fontId);
    // An id without a text entry comes back as it is, so a picture inside a selection passes
    // through the mapping unharmed.
    if (!entry) return fontId;
    FontEntry f = *entry;
    // The face goes on to FindOrCreateFont as a bare character pointer, so the copy must be
    // terminated even if the table's field is full.
    f.typeFace[FONT_FACE_LEN] = '\0';
    change(f);
    return FindOrCreateFormat(rec, fontId, f);
}

// Sets or clears bits in a style word. Superscript and subscript exclude each other: adding
// subscript to superscript text leaves subscript alone. Clearing one does not bring back the
// other.
uint32_t ChangedStyleBits(uint32_t style, uint32_t bits, bool on) {
    const uint32_t picture = style & CSTYLE_PICTURE;
    if (on) {
        style |= bits;
        if (bits & CSTYLE_SUPERSCRIPT) style &= ~CSTYLE_SUBSCRIPT;
        if (bits & CSTYLE_SUBSCRIPT) style &= ~CSTYLE_SUPERSCRIPT;
    } else {
        style &= ~bits;
    }
    // The picture bit is taken from the old style whatever bits holds. TextFontAt tells pictures
    // from text by it, so a caller's mask must not turn one into the other.
    return (style & ~CSTYLE_PICTURE) | picture;
}

// Maps the ids of columns [from, to) of a line; a packed line that the range
// covers whole is mapped once.  Sets changed when an id differs afterwards.
void MapLineIds(InstanceRecord* rec, int line, int from, int to, FontCallback callback, intptr_t a, intptr_t b,
                bool* changed) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return;
    // Clamping lets a caller pass a range wider than the line; a range that ends up empty leaves
    // the line untouched.
    from = std::max(from, 0);
    to = std::min(to, rl->len);
    if (from >= to) return;
    // Ids are stored in 16 bits. A result outside 0..65535 would be cut to another format's id
    // (70000 would become 4464), so the old id is kept instead.
    auto map = [&](int id) {
        int mapped = callback(rec, id, a, b, line);
        return mapped >= 0 && mapped <= 0xFFFF ? mapped : id;
    };
    // A line covered whole stays packed and costs one callback. A range covering part of it needs
    // separate ids per column and goes through the lock below.
    if (IsPackedFormat(rl) && from == 0 && to == rl->len) {
        int old = rl->cfmt.packed.id;
        int mapped = map(old);
        if (mapped != old) {
            SetPackedFormat(rl, uint16_t(mapped));
            *changed = true;
        }
        return;
    }
    uint16_t* ids = LockLineFormatIds(rec, line);
    // When the ids cannot be had, the line keeps its formats and changed is not set on its
    // account.
    if (!ids) return;
    // Remembers the last id mapped, so a run of equal ids calls the callback once: 3 3 3 5 3 makes
    // three calls. No stored id equals -1, so the first column is sure to be mapped.
    int lastIn = -1, lastOut = -1;
    for (int col = from; col < to; ++col) {
        if (ids[col] != lastIn) {
            lastIn = ids[col];
            lastOut = map(ids[col]);
        }
        // Compared before the store below, which overwrites the old id.
        if (lastOut != ids[col]) *changed = true;
        ids[col] = uint16_t(lastOut);
    }
    UnlockLineFormatIds(rec, line);
}

}  // namespace

const FontEntry* TextFontAt(const InstanceRecord* rec, int fontId) {
    if (!rec->fontTable || fontId < 0 || fontId >= rec->totalFonts) return nullptr;
    const FontEntry* entry = &rec->fontTable[fontId];
    return entry->inUse && !(entry->style & CSTYLE_PICTURE) ? entry : nullptr;
}

void CopyFace(char* target, const char* face) {
    // A longer face is cut to FONT_FACE_LEN characters, so the target needs room for one more, the
    // terminator. The face must not be null; the memmove allows it to overlap the target.
    size_t n = strnlen(face, FONT_FACE_LEN);
    memmove(target, face, n);
    target[n] = '\0';
}

int FindOrCreateFormat(InstanceRecord* rec, int currentId, const FontEntry& f) {
    // Every property is passed on, not only the changed one, since the entry found has to match in
    // all of them.
    int id =
        FindOrCreateFont(rec, rec->hdcWindow, currentId, f.typeFace, f.pointSize, f.style, f.textColor, f.backColor,
                         f.fieldId, f.charAuxId, f.aux1Id, f.charStyleId, f.paraStyleId, f.charSpacing, f.styleEx);
    // A failure keeps the current id: the text then stays as it was instead of getting an invalid
    // format.
    return id < 0 ? currentId : id;
}

int ForEachSelectedFont(InstanceRecord* rec, FontCallback callback, intptr_t a, intptr_t b, int repaint) {
    if (gMbcsMode) ClearMbcsWidthCache(rec);
    // With no selection a single id is mapped and kept in inputFontId: no undo step, no count of a
    // modification and no repaint, whatever repaint says.
    if (rec->hilightType == SEL_NONE) {
        // The next typed character takes the format; the text is unchanged.
        rec->inputFontId = callback(rec, GetEffectiveFormatId(rec), a, b, rec->curLine);
        return 1;
    }
    // Must come before the block's bounds are read below. A block that cannot be used counts as
    // nothing to do, hence 1; the 0 is left for a refusal.
    if (!NormalizeBlock(rec)) return 1;
    // Checked before SaveUndo, so a refused change leaves no undo step behind.
    if ((rec->flags2 & FLAG2_PROTECTION_ON) && BlockHasProtectedText(rec, 1)) return 0;

    const bool lineBlock = rec->hilightType == SEL_LINE_BLOCK;
    const int first = rec->hilightBegLine;
    const int last = rec->hilightEndLine;
    const int begCol = rec->hilightBegCol;
    const int endCol = rec->hilightEndCol;
    if (lineBlock) {
        SaveUndo(rec, first, 0, last, std::max(LineLength(rec, last) - 1, 0), UNDO_FONT);
    } else if (endCol > 0 || last == first) {
        SaveUndo(rec, first, begCol, last, std::max(endCol - 1, 0), UNDO_FONT);
    } else {
        SaveUndo(rec, first, begCol, last - 1, std::max(LineLength(rec, last - 1) - 1, 0), UNDO_FONT);
    }

    bool changed = false;
    for (int line = first; line <= last; ++line) {
        const int len = LineLength(rec, line);
        int from = 0, to = len;
        // In a character block the first line starts at begCol and the last ends at endCol; a
        // block within one line gets both limits. Lines in between are taken whole if
        // IsLineInCellSelection accepts them. A line block skips these tests.
        if (!lineBlock) {
            if (line == first) from = begCol;
            if (line == last) to = std::min(endCol, len);
            if (line != first && line != last && !IsLineInCellSelection(rec, line)) continue;
        }
        MapLineIds(rec, line, from, to, callback, a, b, &changed);
    }
    // Only a change of the text counts as a modification: a block whose
    // formats already were the asked ones leaves the document unmodified.
    if (changed) ++rec->modifyCount;
    // Dropped only now, when the loop no longer needs the selection, and before the painting,
    // which then shows no block.
    if (rec->paintState & PSTATE_IME_FINISHING) rec->hilightType = SEL_NONE;
    if (repaint) PaintWindow(rec);
    return 1;
}

// ---- Callbacks.

int ApplyStyleBitsCallback(InstanceRecord* rec, int fontId, intptr_t bits, intptr_t on, int) {
    // Pictures have to be caught here: ChangeFormat would hand their id back without applying the
    // bits.
    if (rec->fontTable && fontId >= 0 && fontId < rec->totalFonts) {
        FontEntry& entry = rec->fontTable[fontId];
        if (entry.inUse && (entry.style & CSTYLE_PICTURE)) {
            // A picture has no formats to share: its own bits change.
            entry.style = ChangedStyleBits(entry.style, uint32_t(bits), on != 0);
            return fontId;
        }
    }
    return ChangeFormat(rec, fontId,
                        [&](FontEntry& f) { f.style = ChangedStyleBits(f.style, uint32_t(bits), on != 0); });
}

int SetFontCallback(InstanceRecord* rec, int fontId, intptr_t face, intptr_t, int) {
    // The value is a pointer to the face. It has to stay valid until the whole selection is
    // mapped; SetCharFace passes its own local buffer, which outlives the call.
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { CopyFace(f.typeFace, reinterpret_cast<const char*>(face)); });
}

int SetPointSizeCallback(InstanceRecord* rec, int fontId, intptr_t points, intptr_t, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.pointSize = int(points); });
}

int SetTextColorCallback(InstanceRecord* rec, int fontId, intptr_t color, intptr_t, int) {
    // The colour survives the trip through intptr_t: where that is 32 bits wide a high colour
    // value turns negative, and the cast back restores the same bits.
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.textColor = COLORREF(color); });
}

int SetBkColorCallback(InstanceRecord* rec, int fontId, intptr_t color, intptr_t, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.backColor = COLORREF(color); });
}

int SetCharSpaceCallback(InstanceRecord* rec, int fontId, intptr_t twips, intptr_t, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.charSpacing = int(twips); });
}

int CharAuxIdCallback(InstanceRecord* rec, int fontId, intptr_t auxId, intptr_t, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.charAuxId = int(auxId); });
}

int SetFieldIdCallback(InstanceRecord* rec, int fontId, intptr_t fieldKind, intptr_t, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) { f.fieldId = int(fieldKind); });
}

// Bits of styleEx are set or cleared independently of one another, and pictures are passed over,
// since there is no branch for them as in ApplyStyleBitsCallback.
int SetFontStyleExCallback(InstanceRecord* rec, int fontId, intptr_t bits, intptr_t set, int) {
    return ChangeFormat(rec, fontId, [&](FontEntry& f) {
        if (set)
            f.styleEx |= uint32_t(bits);
        else
            f.styleEx &= ~uint32_t(bits);
    });
}

// ---- Setters.

int SetCharStyleBits(InstanceRecord* rec, uint32_t bits, int on, int repaint) {
    // Stands before the style branch, so a hyperlink bit turned on is noted for a style as well as
    // for text. Turning the bit off does not undo it.
    if (on && (bits & CSTYLE_HYPERLINK)) rec->linkStyleMask |= 0x4000;
    if (StyleEntry* style = EditedStyle(rec)) {
        // A style never holds the picture, footnote or boxed bits.
        const uint32_t styleBits = bits & ~STYLE_EXCLUDED_BITS;
        // Only the named bits move; the style's others keep their values.
        return WriteStyle(rec, style->styleBits, on ? style->styleBits | styleBits : style->styleBits & ~styleBits);
    }
    return ForEachSelectedFont(rec, ApplyStyleBitsCallback, intptr_t(bits), on, repaint);
}

int SetCharFace(InstanceRecord* rec, const char* face, int repaint) {
    if (!face) return 0;
    char cut[FONT_FACE_LEN + 1];
    // The face is cut before the comparison, so setting the same overlong name twice finds the
    // stored, cut name equal the second time and counts no modification.
    CopyFace(cut, face);
    if (StyleEntry* style = EditedStyle(rec)) {
        if (strcmp(style->typeface, cut) != 0) {
            memcpy(style->typeface, cut, sizeof cut);
            ++rec->modifyCount;
        }
        return 1;
    }
    return ForEachSelectedFont(rec, SetFontCallback, reinterpret_cast<intptr_t>(cut), 0, repaint);
}

int SetCharPointSize(InstanceRecord* rec, int points, int repaint) {
    // WriteStyle deduces one type from both field and value, so the value is cast to the type of
    // the field.
    if (StyleEntry* style = EditedStyle(rec)) return WriteStyle(rec, style->pointSize, int32_t(points));
    return ForEachSelectedFont(rec, SetPointSizeCallback, points, 0, repaint);
}

int SetCharTextColor(InstanceRecord* rec, COLORREF color, int repaint) {
    if (StyleEntry* style = EditedStyle(rec)) return WriteStyle(rec, style->textColor, color);
    return ForEachSelectedFont(rec, SetTextColorCallback, intptr_t(color), 0, repaint);
}

int SetCharBkColor(InstanceRecord* rec, COLORREF color, int repaint) {
    if (StyleEntry* style = EditedStyle(rec)) return WriteStyle(rec, style->bkColor, color);
    return ForEachSelectedFont(rec, SetBkColorCallback, intptr_t(color), 0, repaint);
}

int SetCharSpacing(InstanceRecord* rec, int askDialog, int twips, int repaint) {
    StyleEntry* style = EditedStyle(rec);
    // With the dialog, the twips passed in are ignored: it starts from the spacing of the edited
    // style, else of the format for typed text, else 0. Cancelling returns before anything is
    // written.
    if (askDialog) {
        const FontEntry* typed = TextFontAt(rec, GetEffectiveFormatId(rec));
        rec->dlgValue1 = style ? style->charSpacing : typed ? typed->charSpacing : 0;
        if (RunFormatDialog(rec, "CharSpaceParam", CharSpaceParam, 0) <= 0) return 0;
        twips = rec->dlgValue1;
    }
    if (style) return WriteStyle(rec, style->charSpacing, int32_t(twips));
    return ForEachSelectedFont(rec, SetCharSpaceCallback, twips, 0, repaint);
}

int SetCharAuxId(InstanceRecord* rec, int auxId, int repaint) {
    if (rec->editStyle >= 0) return 0;  // a style has no application id
    return ForEachSelectedFont(rec, CharAuxIdCallback, auxId, 0, repaint);
}

int SetFontStyleExBits(InstanceRecord* rec, uint32_t bits, int set, int repaint) {
    return ForEachSelectedFont(rec, SetFontStyleExCallback, intptr_t(bits), set, repaint);
}

// ---- Exports.  Those the commands reach note their calls, as every handler
// of the command table does.

#define CHAR_EXPORT(call)                                \
    return Firewall(0, [&]() -> int {                    \
        InstanceRecord* rec = GetInstanceRecord(window); \
        return rec ? (call) : 0;                         \
    })

extern "C" int WINAPI SetVyrCharStyle(HWND window, DWORD styleBits, int on, int repaint) {
    // Called outside the macro, because inside its lambda __func__ would name the lambda's
    // operator and not the export.
    NoteCall(__func__);
    // CHAR_EXPORT holds the return statement and relies on a parameter named window. Its argument
    // is evaluated inside the lambda, where rec exists, and not at all when the window has no
    // record; the result is then 0.
    CHAR_EXPORT(SetCharStyleBits(rec, styleBits, on, repaint));
}
extern "C" int WINAPI SetVyrFont(HWND window, LPCSTR face, int repaint) {
    CHAR_EXPORT(SetCharFace(rec, face, repaint));
}
extern "C" int WINAPI SetVyrPointSize(HWND window, int points, int repaint) {
    CHAR_EXPORT(SetCharPointSize(rec, points, repaint));
}
extern "C" int WINAPI SetVyrColor(HWND window, COLORREF color, int repaint) {
    CHAR_EXPORT(SetCharTextColor(rec, color, repaint));
}
extern "C" int WINAPI SetVyrBkColor(HWND window, COLORREF color, int repaint) {
    CHAR_EXPORT(SetCharBkColor(rec, color, repaint));
}
extern "C" int WINAPI VyrSetCharSpace(HWND window, int askDialog, int twips, int repaint) {
    NoteCall(__func__);
    CHAR_EXPORT(SetCharSpacing(rec, askDialog, twips, repaint));
}
extern "C" int WINAPI VyrSetCharAuxId(HWND window, int auxId, int repaint) {
    CHAR_EXPORT(SetCharAuxId(rec, auxId, repaint));
}
