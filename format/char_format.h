#pragma once

// Character formatting: every format id of the selection is mapped to the id
// of the format equal to the old one with the change applied (found or made
// by FindOrCreateFont), so no shared FontEntry is ever edited.  With no
// selection the change goes to the format of the next typed character; while
// a style is edited, to that style.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;
struct FontEntry;

// callback(record, format id, value A, value B, line) -> the id of the
// changed format; the given id for a picture or when no entry can be had.
typedef int (*FontCallback)(InstanceRecord* rec, int fontId, intptr_t a, intptr_t b, int line);

// Maps every format id of the selection (or the format of typed text) through
// the callback, as one undo step of kind 'F'.  0 when protected text refuses
// the change (message 32), else 1.
int ForEachSelectedFont(InstanceRecord* rec, FontCallback callback, intptr_t a, intptr_t b, int repaint);

// The text entry of an id, or null for an id outside the table, a slot not in
// use or a picture.
const FontEntry* TextFontAt(const InstanceRecord* rec, int fontId);
// The id of the format with exactly the properties of f (made when missing);
// currentId when that is a picture or no slot can be had.
int FindOrCreateFormat(InstanceRecord* rec, int currentId, const FontEntry& f);
// Copies a face into a face field of FONT_FACE_LEN characters.
void CopyFace(char* target, const char* face);

// The callbacks.
int ApplyStyleBitsCallback(InstanceRecord* rec, int fontId, intptr_t bits, intptr_t on, int line);
int SetFontCallback(InstanceRecord* rec, int fontId, intptr_t face, intptr_t unused, int line);
int SetPointSizeCallback(InstanceRecord* rec, int fontId, intptr_t points, intptr_t unused, int line);
int SetTextColorCallback(InstanceRecord* rec, int fontId, intptr_t color, intptr_t unused, int line);
int SetBkColorCallback(InstanceRecord* rec, int fontId, intptr_t color, intptr_t unused, int line);
int SetCharSpaceCallback(InstanceRecord* rec, int fontId, intptr_t twips, intptr_t unused, int line);
int CharAuxIdCallback(InstanceRecord* rec, int fontId, intptr_t auxId, intptr_t unused, int line);
int SetFieldIdCallback(InstanceRecord* rec, int fontId, intptr_t fieldKind, intptr_t unused, int line);
int SetFontStyleExCallback(InstanceRecord* rec, int fontId, intptr_t bits, intptr_t set, int line);

// The setters behind the exports and the commands.
int SetCharStyleBits(InstanceRecord* rec, uint32_t bits, int on, int repaint);
int SetCharFace(InstanceRecord* rec, const char* face, int repaint);
int SetCharPointSize(InstanceRecord* rec, int points, int repaint);
int SetCharTextColor(InstanceRecord* rec, COLORREF color, int repaint);
int SetCharBkColor(InstanceRecord* rec, COLORREF color, int repaint);
int SetCharSpacing(InstanceRecord* rec, int askDialog, int twips, int repaint);
int SetCharAuxId(InstanceRecord* rec, int auxId, int repaint);
int SetFontStyleExBits(InstanceRecord* rec, uint32_t bits, int set, int repaint);
int SetDefaultFont(InstanceRecord* rec, const char* face, int points, uint32_t styleBits, COLORREF textColor,
                   int repaint);

// Commands 655, and 654 and 711 (background 0: the text colour, 1: the background).
int RunFontDialog(InstanceRecord* rec);
int RunColorDialog(InstanceRecord* rec, int background);
// Fills combo box 780 of a font dialog or the tool bar with the sizes of a
// face; the number of sizes listed, 0 after message 108.
int SetPointSizes(InstanceRecord* rec, HWND dialog, const char* face, int size);
