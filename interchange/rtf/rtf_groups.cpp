// The RTF groups that are tables rather than text: the font table, the colour
// table, the style sheet, the older paragraph numbering (\pn) and the
// document information.  Each reader consumes its group with the tokenizer
// and fills the read's maps, the style sheet, a bullet entry or the
// information texts.

#include <cstring>

#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

// Copies at most limit characters and ends the copy.
void CopyCut(char* to, const char* from, int limit) {
    int n = from ? int(strnlen(from, size_t(limit))) : 0;
    memcpy(to, from, size_t(n));
    to[n] = 0;
}

// Appends as much of from as fits in a field of limit bytes; a cut never
// halves a double-byte character, also one that the two texts share.
void AppendCut(char* to, const char* from, int limit) {
    char joined[RTF_TEXT_MAX + 2];
    int have = int(strnlen(to, size_t(limit)));
    int add = int(strnlen(from, size_t(limit + 1 - have)));
    memcpy(joined, to, size_t(have));
    memcpy(joined + have, from, size_t(add));
    int len = have + add, n = len;
    if (len > limit) {
        n = 0;
        while (n < len) {
            int bytes = gMbcsMode && IsLeadByte(static_cast<unsigned char>(joined[n])) && n + 1 < len ? 2 : 1;
            if (n + bytes > limit) break;
            n += bytes;
        }
    }
    memcpy(to, joined, size_t(n));
    to[n] = 0;
}

bool IsWord(const RtfReadState* state, const char* name) {
    return state->isControlWord && strcmp(state->word, name) == 0;
}

bool IsText(const RtfReadState* state) {
    return !state->isControlWord && !state->isGroupBegin && !state->isGroupEnd;
}

bool WholeRead(const InstanceRecord* rec) { return rec->rtfReadMode != RTFR_INSERT && rec->rtfReadMode != RTFR_APPEND; }

COLORREF StartingColor(InstanceRecord* rec) {
    COLORREF c = rec->fontTable ? rec->fontTable[0].textColor : 0;
    return c ? c : COLOR_AUTO_TEXT;
}

bool IsFamilyWord(const char* word) {
    static const char* const families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech"};
    for (const char* f : families)
        if (strcmp(word, f) == 0) return true;
    return false;
}

constexpr char FALT_PLAIN_FACES[] = "arial,courier,courier new,times new roman";

// The font map slot an RTF number defines: its own below 500, else a slot
// from 500 up (the one already holding that number, or the first free one).
// -1 when no slot up to 999 is left.
int DefineFontSlot(InstanceRecord* rec, RtfReadState* state, int number) {
    if (number >= 0 && number < RTF_FONT_DIRECT) return number;
    int capacity = rec->rtfFontCapacity;
    int firstFree = -1;
    for (int slot = RTF_FONT_DIRECT; slot < capacity; ++slot) {
        const RtfFontMapEntry& e = state->fontMap[slot];
        if (e.inUse && e.rtfNumber == number) return slot;
        if (!e.inUse && firstFree < 0) firstFree = slot;
    }
    if (firstFree >= 0) return firstFree;
    int slot = capacity > RTF_FONT_DIRECT ? capacity : RTF_FONT_DIRECT;
    return slot < RTF_FONT_MAP_MAX ? slot : -1;
}

// Room for slot in the font map; 0 after message 108.
int HoldFontSlot(InstanceRecord* rec, RtfReadState* state, int slot) {
    int capacity = rec->rtfFontCapacity;
    if (slot < capacity) return 1;
    int grown = slot + 50;
    if (grown > RTF_FONT_MAP_MAX - 1) grown = RTF_FONT_MAP_MAX - 1;
    if (grown < slot + 1) grown = slot + 1;
    auto* map = static_cast<RtfFontMapEntry*>(OurRealloc(state->fontMap, int(sizeof(RtfFontMapEntry)) * grown));
    if (!map) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfFontTable");
    memset(map + capacity, 0, sizeof(RtfFontMapEntry) * size_t(grown - capacity));
    state->fontMap = map;
    rec->rtfFontCapacity = grown;
    return 1;
}

// The text of one entry after its family word, up to the entry's end.
// firstTokenReady: the token in the state is the entry's first.  0 when the
// entry ended, 1 at the end of the input; *tableClosed when the closing brace
// also closed the table.
int ReadFontEntryText(InstanceRecord* rec, RtfReadState* state, RtfFontMapEntry* entry, int entryDepth, int tableDepth,
                      bool firstTokenReady, bool* tableClosed) {
    bool collecting = true;
    bool ready = firstTokenReady;
    for (;;) {
        if (!ready && !GetRtfWord(rec, state)) return RTF_ERR_EOF;
        ready = false;
        if (state->isGroupEnd) {
            if (state->depth < entryDepth) {
                TrimString(entry->face);
                *tableClosed = state->depth < tableDepth;
                return 0;
            }
            continue;
        }
        if (state->isGroupBegin) continue;
        if (state->isControlWord) {
            if (strcmp(state->word, "falt") == 0) {
                char lower[RTF_FACE_LEN + 1];
                CopyCut(lower, entry->face, RTF_FACE_LEN);
                LowerCaseString(lower);
                if (strstr(FALT_PLAIN_FACES, lower)) {
                    // A face everybody has keeps its name: the alternative is passed over.
                    if (state->depth > entryDepth && SkipRtfGroup(rec, state)) return RTF_ERR_EOF;
                } else {
                    entry->face[0] = 0;
                    collecting = true;
                }
            } else if (state->depth > entryDepth) {
                if (SkipRtfGroup(rec, state)) return RTF_ERR_EOF;
            } else if (strcmp(entry->family, "bidi") == 0 && IsFamilyWord(state->word)) {
                // \fbidi marks the entry's script direction; its family is the next family word.
                CopyCut(entry->family, state->word + 1, RTF_FACE_LEN);
            }
            continue;
        }
        if (state->wordLen <= 0) continue;
        bool ends = state->word[state->wordLen - 1] == ';';
        if (collecting) {
            AppendCut(entry->face, state->word, RTF_FACE_LEN);
            if (ends) {
                size_t n = strlen(entry->face);
                if (n && entry->face[n - 1] == ';') entry->face[n - 1] = 0;
                TrimString(entry->face);
            }
        }
        if (ends) {
            if (state->depth == entryDepth) {
                TrimString(entry->face);
                *tableClosed = false;
                return 0;
            }
            collecting = false;
        }
    }
}

// Adds a piece to an information text (a MemAlloc block or null).  Texts stop
// at RTF_DOC_INFO_MAX bytes (a host's 1,024-byte buffer holds any of them),
// never between the bytes of one character, which may come in two pieces:
// the cut is found on the joined text.  *full is set once a text was cut.
char* AppendInfoText(char* value, const char* piece, int pieceLen, bool* full) {
    int have = value ? int(strlen(value)) : 0;
    if (*full || pieceLen <= 0) return value;
    int take = pieceLen < RTF_DOC_INFO_MAX + 1 - have ? pieceLen : RTF_DOC_INFO_MAX + 1 - have;
    auto* grown = static_cast<char*>(value ? MemReAlloc(value, have + take + 1) : MemAlloc(take + 1));
    if (!grown) return value;  // what was read so far stays
    memcpy(grown + have, piece, size_t(take));
    int len = have + take;
    grown[len] = 0;
    if (len > RTF_DOC_INFO_MAX) {
        int n = 0;
        while (n < len) {
            int bytes = gMbcsMode && IsLeadByte(static_cast<unsigned char>(grown[n])) && n + 1 < len ? 2 : 1;
            if (n + bytes > RTF_DOC_INFO_MAX) break;
            n += bytes;
        }
        grown[n] = 0;
        *full = true;
    }
    return grown;
}

int DocInfoKey(const char* word) {
    for (int k = 0; k < DOC_INFO_SLOTS; ++k)
        if (_stricmp(word, kDocInfoKeys[k]) == 0) return k;
    return -1;
}

}  // namespace

int ReadRtfFontTable(InstanceRecord* rec, RtfReadState* state) {
    const int tableDepth = state->depth;
    for (;;) {
        if (!GetRtfWord(rec, state)) return RTF_ERR_EOF;
        if (state->isGroupEnd) {
            if (state->depth < tableDepth) return 0;
            continue;
        }
        if (state->isGroupBegin) continue;
        if (!state->isControlWord) {
            if (state->depth == tableDepth) continue;
            // Blanks between an entry's brace and its \f are no entry text.
            bool blank = true;
            for (int i = 0; i < state->wordLen; ++i)
                if (state->word[i] != ' ' && state->word[i] != '\t') blank = false;
            if (blank) continue;
            return RTF_ERR_ABORT;
        }
        // Words before an entry's \f (the theme markers \flomajor, \fhiminor and
        // the like) say nothing the reader keeps; only the number defines an entry.
        if (strcmp(state->word, "f") != 0) {
            if (state->isStarred && state->depth > tableDepth && SkipRtfGroup(rec, state)) return RTF_ERR_EOF;
            if (state->depth < tableDepth) return 0;
            continue;
        }
        const int number = state->param;
        const int entryDepth = state->depth;
        int slot = DefineFontSlot(rec, state, number);
        if (slot < 0) return RTF_ERR_ABORT;
        if (!HoldFontSlot(rec, state, slot)) return RTF_ERR_ABORT;
        RtfFontMapEntry& entry = state->fontMap[slot];
        entry.inUse = 1;
        entry.rtfNumber = number;
        entry.family[0] = entry.face[0] = 0;

        if (!GetRtfWord(rec, state)) return RTF_ERR_EOF;
        bool firstTokenReady = true;
        if (state->isControlWord) {
            if (state->wordLen < 2 || (state->word[0] != 'f' && state->word[0] != 'F')) return RTF_ERR_ABORT;
            CopyCut(entry.family, state->word + 1, RTF_FACE_LEN);
            TrimString(entry.family);
            firstTokenReady = false;
        }
        bool tableClosed = false;
        int result = ReadFontEntryText(rec, state, &entry, entryDepth, tableDepth, firstTokenReady, &tableClosed);
        if (result) return result;
        if (tableClosed) return 0;
    }
}

int ReadRtfColorTable(InstanceRecord* rec, RtfReadState* state) {
    const int tableDepth = state->depth;
    const COLORREF start = StartingColor(rec);
    for (int i = 0; state->colorMap && i < rec->colorCapacity; ++i) state->colorMap[i] = start;
    int slot = 0;
    bool mapFull = !state->colorMap;
    state->keepNewline = 1;
    for (;;) {
        if (!GetRtfWord(rec, state)) {
            state->keepNewline = 0;
            return RTF_ERR_EOF;
        }
        if (state->isGroupEnd) {
            if (state->depth < tableDepth) {
                state->keepNewline = 0;
                return 0;
            }
            continue;
        }
        if (state->isControlWord) {
            int shift = IsWord(state, "red") ? 0 : IsWord(state, "green") ? 8 : IsWord(state, "blue") ? 16 : -1;
            if (shift >= 0 && !mapFull && slot < rec->colorCapacity) {
                COLORREF& c = state->colorMap[slot];
                c = (c & ~(COLORREF(0xFF) << shift)) | (COLORREF(state->param & 0xFF) << shift);
            }
            continue;
        }
        if (!IsText(state)) continue;
        // Each ";" ends one entry, so ";;" gives an empty entry as well.
        for (int k = 0; k < state->wordLen; ++k) {
            if (state->word[k] != ';' || mapFull) continue;
            ++slot;
            if (slot < rec->colorCapacity) continue;
            int capacity = rec->colorCapacity;
            int grown = capacity + RTF_COLOR_GROW;
            if (grown > RTF_COLOR_MAX) grown = RTF_COLOR_MAX;
            COLORREF* map = grown > capacity ? static_cast<COLORREF*>(OurRealloc(state->colorMap, int(sizeof(COLORREF)) * grown))
                                             : nullptr;
            if (!map) {
                // The cap or no memory: the colours read so far stay, later entries are read past.
                mapFull = true;
                continue;
            }
            for (int i = capacity; i < grown; ++i) map[i] = start;
            state->colorMap = map;
            rec->colorCapacity = grown;
        }
    }
}

void ResetRtfStyleProps(InstanceRecord* rec, RtfReadState* state) {
    RtfGroup* g = TopRtfGroup(state);
    g->paraStyle = 0;
    g->charStyleId = 1;
    g->typeface[0] = 0;
    g->halfPoints = 0;
    g->charStyle = 0;
    g->textColor = rec->fontTable ? rec->fontTable[0].textColor : 0;
    g->bkColor = COLOR_NONE;
    g->leftIndent = g->rightIndent = g->firstIndent = 0;
    g->paraFlags = 0;
    g->shading = g->spaceBefore = g->spaceAfter = g->spaceBetween = 0;
    g->paraBkColor = COLOR_NONE;
    memset(&g->tabs, 0, sizeof g->tabs);
}

int StoreRtfStyle(InstanceRecord* rec, RtfReadState* state) {
    RtfGroup* g = TopRtfGroup(state);
    char name[RTF_TEXT_MAX + 1];
    CopyCut(name, state->text, RTF_TEXT_MAX);
    state->text[0] = 0;
    state->textLen = 0;
    TrimString(name);
    size_t n = strlen(name);
    if (n && name[n - 1] == ';') name[n - 1] = 0;
    TrimString(name);
    name[STYLE_NAME_LEN] = 0;  // names are cut to the field, before they are compared

    const int type = (g->groupFlags & RTFG_CHAR_STYLE) ? STYLE_CHAR : STYLE_PARA;
    const int rtfNumber = type == STYLE_CHAR ? g->charStyleId : g->paraStyle;
    int id = -1;
    for (int i = 0; i < rec->styleCount; ++i) {
        const StyleEntry* s = StyleAt(rec, i);
        if (s && s->type == type && _stricmp(s->name, name) == 0) {
            id = i;
            break;
        }
    }
    if (id >= 0) {
        rec->styleTable[id].rtfStyleNumber = rtfNumber;
        // An existing style keeps its definition; only Normal and Default
        // Paragraph Font take the document's, and only in a whole read.
        if (id > STYLE_DEFAULT_PARA_FONT || !WholeRead(rec)) return 1;
    } else {
        id = AllocStyleSlot(rec);
        if (id < 0) return 0;
    }
    StyleEntry& s = rec->styleTable[id];
    memset(&s, 0, sizeof s);
    s.inUse = 1;
    s.type = type;
    s.isCharStyle = type == STYLE_CHAR ? 1 : 0;
    s.rtfStyleNumber = rtfNumber;
    CopyCut(s.name, name, STYLE_NAME_LEN);
    CopyCut(s.typeface, g->typeface, STYLE_FACE_LEN);
    s.family = 0;
    s.pointSize = g->halfPoints / 2;
    s.styleBits = g->charStyle;
    s.textColor = g->textColor;
    s.bkColor = g->bkColor;
    s.charSpacing = g->charSpacing;
    s.leftIndent = g->leftIndent;
    s.rightIndent = g->rightIndent;
    s.firstIndent = g->firstIndent;
    s.paraFlags = g->paraFlags;
    s.pflags = g->pflags & 0xFFF0u;
    s.shading = g->shading;
    s.spaceBefore = g->spaceBefore;
    s.spaceAfter = g->spaceAfter;
    s.spaceBetween = g->spaceBetween;
    s.paraBkColor = g->paraBkColor;
    if (type == STYLE_CHAR) s.setMask = STYLE_SET_MASK_ADDITIVE;
    int tabId = FindOrAddTabId(rec, 0, &g->tabs);
    s.tabId = tabId > 0 ? tabId : 0;

    if (id == STYLE_NORMAL && WholeRead(rec) && rec->fontTable) {
        FontEntry& font0 = rec->fontTable[0];
        if (s.typeface[0]) {
            CopyCut(font0.typeFace, s.typeface, FONT_FACE_LEN);
            CopyCut(rec->defaultTypeface, s.typeface, int(sizeof rec->defaultTypeface) - 1);
        }
        if (s.pointSize > 0) {
            rec->defaultPointSize = s.pointSize;
            font0.pointSize = s.pointSize;
        }
        font0.style = s.styleBits & ~CSTYLE_PICTURE;
        font0.textColor = s.textColor;
        font0.backColor = s.bkColor;
        font0.charSpacing = s.charSpacing;
        if (rec->hdcWindow) CreateFontObject(rec, rec->hdcWindow, 0, 1);
        if (ParaFormat* para0 = ParaFormatOf(rec, 0)) {
            para0->leftIndent = s.leftIndent;
            para0->rightIndent = s.rightIndent;
            para0->firstIndent = s.firstIndent;
            para0->flags = s.paraFlags;
            para0->shading = s.shading;
            para0->spaceBefore = s.spaceBefore;
            para0->spaceAfter = s.spaceAfter;
            para0->spaceBetween = s.spaceBetween;
            para0->bkColor = s.paraBkColor;
            para0->tabId = s.tabId;
            if (rec->resX > 0) {
                para0->leftIndentPx = MulDiv(s.leftIndent, rec->resX, 1440);
                para0->rightIndentPx = MulDiv(s.rightIndent, rec->resX, 1440);
                para0->firstIndentPx = MulDiv(s.firstIndent, rec->resX, 1440);
            }
        }
    }
    return 1;
}

int ApplyRtfStyle(InstanceRecord* rec, RtfReadState* state, int rtfNumber, int type, int copyCharProps) {
    // Styles this read did not define carry -1: no number reaches them.
    if (rtfNumber < 0) return 1;
    const StyleEntry* style = nullptr;
    int id = -1;
    for (int i = 0; i < rec->styleCount; ++i) {
        const StyleEntry* s = StyleAt(rec, i);
        if (s && s->type == type && s->rtfStyleNumber == rtfNumber) {
            style = s;
            id = i;
            break;
        }
    }
    if (!style) return 1;
    RtfGroup* g = TopRtfGroup(state);
    if (type == STYLE_PARA)
        g->paraStyle = id;
    else
        g->charStyleId = id;
    if (copyCharProps) {
        if (style->typeface[0]) CopyCut(g->typeface, style->typeface, RTF_FACE_LEN);
        if (style->pointSize > 0) g->halfPoints = style->pointSize * 2;
        g->charStyle = style->styleBits | (g->charStyle & CSTYLE_FNOTE_MASK);
        g->textColor = style->textColor;
        g->bkColor = style->bkColor;
        g->charSpacing = style->charSpacing;
    }
    return 1;
}

int ReadRtfBullet(InstanceRecord* rec, RtfReadState* state) {
    const int pnDepth = state->depth;
    if (pnDepth < 1) return SkipRtfGroup(rec, state);
    RtfGroup* pn = &state->groups[pnDepth];
    RtfGroup* para = &state->groups[pnDepth - 1];
    BulletEntry& bullet = para->bullet;
    memset(&bullet, 0, sizeof bullet);
    enum { NO_TEXT, TEXT_BEFORE, TEXT_AFTER } textMode = NO_TEXT;
    bool literal = false;  // the numbering became ordinary text
    for (;;) {
        if (!GetRtfWord(rec, state)) return RTF_ERR_EOF;
        if (state->isGroupEnd) {
            if (state->depth < pnDepth) return 0;
            continue;
        }
        if (state->isGroupBegin) continue;
        if (state->isControlWord) {
            if (literal) continue;
            para->paraFlags |= PFLAG_BULLET;
            const char* w = state->word;
            const int n = state->param;
            // A bullet takes the level of bullets: entries are told apart by
            // level, not by the bullet flag, so a bullet at level 0 would be
            // the same entry as a plain numbering.
            if (strcmp(w, "pnlvlblt") == 0) {
                bullet.isBullet = 1;
                bullet.level = BULLET_LEVEL_OF_BULLETS;
            } else if (strcmp(w, "pnlvl") == 0) {
                if (n == BULLET_LEVEL_OF_BULLETS) {
                    bullet.isBullet = 1;
                    bullet.level = BULLET_LEVEL_OF_BULLETS;
                } else
                    bullet.level = n < 0 ? 0 : n > BULLET_MAX_LEVEL ? BULLET_MAX_LEVEL : n;
            } else if (strcmp(w, "pnlvlcont") == 0) {
                bullet.flags |= BULLET_FLAG_NO_NUMBER;
            } else if (strcmp(w, "pnstart") == 0) {
                bullet.start = n;
            } else if (strcmp(w, "pnindent") == 0) {
                para->leftIndent = ClampRtfTwips(n);
                para->firstIndent = ClampRtfTwips(-static_cast<long long>(n));
            } else if (strcmp(w, "pnf") == 0) {
                int slot = FindRtfFontSlot(rec, state, n);
                if (slot >= 0 && slot < rec->rtfFontCapacity) {
                    const RtfFontMapEntry& f = state->fontMap[slot];
                    CopyCut(pn->typeface, f.face, RTF_FACE_LEN);
                    CopyCut(pn->family, f.family, RTF_FACE_LEN);
                    if (bullet.isBullet)
                        bullet.bulletFont = _stricmp(f.face, "symbol") == 0      ? BULLET_FONT_SYMBOL
                                            : _stricmp(f.face, "wingdings") == 0 ? BULLET_FONT_WINGDINGS
                                                                                 : BULLET_FONT_TEXT;
                }
            } else if (strcmp(w, "pnfs") == 0) {
                pn->halfPoints = n;
            } else if (strcmp(w, "pnb") == 0) {
                pn->charStyle ^= CSTYLE_BOLD;
            } else if (strcmp(w, "pni") == 0) {
                pn->charStyle ^= CSTYLE_ITALIC;
            } else if (strcmp(w, "pndec") == 0 || strcmp(w, "pnucltr") == 0 || strcmp(w, "pnlcltr") == 0) {
                if (!bullet.isBullet) bullet.numberType = w[2] == 'd' ? 0 : w[2] == 'u' ? 1 : 2;
            }
            if (strcmp(w, "pntxtb") == 0)
                textMode = TEXT_BEFORE;
            else if (strcmp(w, "pntxta") == 0)
                textMode = TEXT_AFTER;
            else
                textMode = NO_TEXT;
            continue;
        }
        if (state->wordLen <= 0) continue;
        if (!literal && textMode == TEXT_BEFORE && state->wordLen == 1) {
            if (bullet.isBullet)
                bullet.bulletChar = uint8_t(state->word[0]);
            else
                bullet.textBefore = uint8_t(state->word[0]);
            continue;
        }
        if (!literal && textMode == TEXT_AFTER) {
            if (!bullet.isBullet) bullet.textAfter = uint8_t(state->word[0]);
            continue;
        }
        if (!literal && textMode != TEXT_BEFORE) continue;
        if (!literal) {
            literal = true;
            para->paraFlags &= ~PFLAG_BULLET;
            memset(&bullet, 0, sizeof bullet);
        }
        // The literal stays whole with its tab: it is cut, one byte kept for the tab.
        if (state->textLen > 0 && state->text[state->textLen - 1] == '\t') --state->textLen;
        int room = RTF_TEXT_MAX - 1 - state->textLen;
        int add = state->wordLen < room ? state->wordLen : room;
        if (add > 0) memcpy(state->text + state->textLen, state->word, size_t(add));
        state->textLen += add > 0 ? add : 0;
        state->text[state->textLen++] = '\t';
        state->text[state->textLen] = 0;
    }
}

int ReadRtfInfoGroup(InstanceRecord* rec, RtfReadState* state) {
    const int infoDepth = state->depth;
    for (;;) {
        if (!GetRtfWord(rec, state)) return 1;
        if (state->isGroupEnd) {
            if (state->depth < infoDepth) return 1;
            continue;
        }
        if (!state->isControlWord) continue;
        int key = DocInfoKey(state->word);
        if (key < 0) continue;
        MemFree(rec->docInfoValues[key]);
        rec->docInfoValues[key] = nullptr;
        // The key's text ends with its own group, or with \info when the key
        // stands in \info itself.
        const int keyDepth = state->depth;
        char* value = nullptr;
        bool full = false;
        for (;;) {
            if (!GetRtfWord(rec, state)) {
                rec->docInfoValues[key] = value;
                return 1;
            }
            if (state->isGroupEnd) {
                if (state->depth < keyDepth) break;
                continue;
            }
            if (IsText(state) && state->wordLen > 0) value = AppendInfoText(value, state->word, state->wordLen, &full);
        }
        rec->docInfoValues[key] = value;
        if (state->depth < infoDepth) return 1;
    }
}
