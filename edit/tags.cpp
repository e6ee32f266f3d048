/*
 * Attaches named entries to single characters and finds, moves and frees them again. A character
 * stores only the id of its first entry, further entries hang on through next, and the table owns
 * the copied texts. Adding takes two steps: PrepareTag gets the copies and a slot, then PlaceTag
 * changes the chain. FindTagPos is the search shared by the cursor moves and the bookmark
 * deletion. The exported functions get the record from the window and fix the type to bookmark or
 * application tag.
 */
#include <algorithm>
#include <cstring>

#include "edit/edit.h"
#include "format/dialog_seam.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"

// Bookmarks and application tags: entries of one table, chained per
// character through the line's tag ids.  Chains may come from files, so every
// walk checks each id and stops after as many steps as the table has entries.

namespace {

// Id 0 means no tag, so live ids run from 1 to tagCount - 1.
bool IsLiveTag(const InstanceRecord* rec, int id) {
    return rec->tagTable && id >= 1 && id < rec->tagCount && rec->tagTable[id].inUse;
}

// A link to a freed or impossible entry reads as the end of the chain. Only the link is checked:
// id itself must be live.
int NextTag(const InstanceRecord* rec, int id) {
    const int next = rec->tagTable[id].next;
    return IsLiveTag(rec, next) ? next : 0;
}

int TagIdAt(const InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->ctid || col < 0 || col >= rl->len) return 0;
    const int id = rl->ctid[col];
    return IsLiveTag(rec, id) ? id : 0;
}

// The column is not checked here, so callers pass one inside the line. Id 0 takes the character's
// chain away.
void SetTagIdAt(InstanceRecord* rec, int line, int col, int id) {
    if (uint16_t* ids = LockLineTagIds(rec, line)) {
        ids[col] = static_cast<uint16_t>(id);
        UnlockLineTagIds(rec, line);
    }
}

// A negative line means the cursor.  False outside the text.
bool ResolvePos(const InstanceRecord* rec, int* line, int* col) {
    // The cursor replaces both values, so a column passed with a negative line is ignored.
    if (*line < 0) {
        *line = rec->curLine;
        *col = rec->curCol;
    }
    // The column must name an existing character: a line of 5 takes 0 to 4, and a cursor standing
    // behind the last character is refused.
    return *line >= 0 && *line < rec->totalLines && *col >= 0 && *col < LineLength(rec, *line);
}

// Looking one byte past the limit is enough to tell that a text is too long, without reading the
// rest of it.
bool TextFits(const char* text) { return !text || strnlen(text, TAG_TEXT_MAX + 1) <= TAG_TEXT_MAX; }

// A null text gives an empty string, so a null result can only mean that memory ran out.
char* CopyText(const char* text) {
    const int n = text ? int(strnlen(text, TAG_TEXT_MAX)) : 0;
    auto* copy = static_cast<char*>(MemAlloc(n + 1));
    if (!copy) return nullptr;
    if (n) memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

// At most 299 bytes and the zero: outputs carry no size.
void CopyOut(char* out, const char* text) {
    // A caller's buffer must hold TAG_TEXT_MAX + 1 bytes, since the length cannot be checked here.
    if (!out) return;
    const int n = text ? int(strnlen(text, TAG_TEXT_MAX)) : 0;
    if (n) memcpy(out, text, n);
    out[n] = '\0';
}

// TAG_ANY and a null name match everything. An empty name is no wildcard: it matches only an entry
// whose name is empty. Case counts.
bool Matches(const TagEntry& tag, int type, const char* name) {
    if (type != TAG_ANY && tag.type != type) return false;
    return !name || (tag.name && strcmp(tag.name, name) == 0);
}

// The first entry of the chain that matches; 0 when none.
int FindInChain(const InstanceRecord* rec, int head, int type, const char* name) {
    for (int id = head, steps = 0; id && steps < rec->tagCount; id = NextTag(rec, id), ++steps)
        if (Matches(rec->tagTable[id], type, name)) return id;
    return 0;
}

// The result is used as the entry whose next gets written, so callers pass a live head; head 0
// would give 0.
int LastInChain(const InstanceRecord* rec, int head) {
    int last = head;
    for (int id = head, steps = 0; id && steps < rec->tagCount; id = NextTag(rec, id), ++steps) last = id;
    return last;
}

bool ChainHolds(const InstanceRecord* rec, int head, int wanted) {
    for (int id = head, steps = 0; id && steps < rec->tagCount; id = NextTag(rec, id), ++steps)
        if (id == wanted) return true;
    return false;
}

// Links `chain` after the last entry of the character's chain.
void AppendChain(InstanceRecord* rec, int line, int col, int chain) {
    const int head = TagIdAt(rec, line, col);
    // A character without tags takes over the chain as it is, by its first id.
    if (!head) {
        SetTagIdAt(rec, line, col, chain);
        return;
    }
    if (ChainHolds(rec, head, chain)) return;  // already reached from there: a link would close a cycle
    // With 3 and 5 on the character and 7 and 2 arriving, the chain becomes 3, 5, 7, 2: the
    // character's own entries stay first.
    rec->tagTable[LastInChain(rec, head)].next = chain;
}

// The character the chain of a deleted one goes to: the next character, over
// empty lines; at the end of the document the one before.  False when the
// document holds no other character.
bool ReceivingChar(const InstanceRecord* rec, int line, int col, bool skipOwnLine, int* toLine, int* toCol) {
    // With skipOwnLine the whole line is taken as going away, so none of its characters may
    // receive. Otherwise, in a line of 4, column 1 gives column 2, while column 3 goes on to the
    // next line with text.
    if (!skipOwnLine && col + 1 < LineLength(rec, line)) {
        *toLine = line;
        *toCol = col + 1;
        return true;
    }
    for (int l = line + 1; l < rec->totalLines; ++l)
        if (LineLength(rec, l) > 0) {
            *toLine = l;
            *toCol = 0;
            return true;
        }
    // Going back is tried only when no character follows anywhere.
    if (!skipOwnLine && col > 0) {
        *toLine = line;
        *toCol = col - 1;
        return true;
    }
    // The limit keeps the first line looked at inside the document even when line lies beyond its
    // end.
    for (int l = std::min(line, rec->totalLines) - 1; l >= 0; --l)
        if (LineLength(rec, l) > 0) {
            *toLine = l;
            *toCol = LineLength(rec, l) - 1;
            return true;
        }
    return false;
}

void MoveChain(InstanceRecord* rec, int line, int col, bool skipOwnLine) {
    const int chain = TagIdAt(rec, line, col);
    if (!chain) return;
    int toLine = 0, toCol = 0;
    // With no character to receive it, the chain stays where it is.
    if (!ReceivingChar(rec, line, col, skipOwnLine, &toLine, &toCol)) return;
    AppendChain(rec, toLine, toCol, chain);
    // Cleared only after the chain hangs on its new character; left in place, two characters would
    // lead to the same entries.
    SetTagIdAt(rec, line, col, 0);
}

struct TagPos {
    int line, col;
};

// The search behind FindTag, without moving anything.
bool FindTagPos(const InstanceRecord* rec, int tagId, const char* name, int type, int direction, TagPos* found) {
    // A non-empty name decides alone and tagId is ignored; without one the search goes by tagId
    // and the type is not looked at.
    const bool byName = name && *name;
    auto hit = [&](int line, int col) {
        const int head = TagIdAt(rec, line, col);
        if (!head) return false;
        return byName ? FindInChain(rec, head, type, name) != 0 : ChainHolds(rec, head, tagId);
    };
    // Direction 0 searches from the start of the document, 1 forward from the cursor, and any
    // other value backward from it. The cursor's own character is included, so a search repeated
    // from a hit finds the same place.
    const bool forward = direction == 0 || direction == 1;
    const int startLine = direction == 0 ? 0 : std::clamp(rec->curLine, 0, rec->totalLines - 1);
    const int startCol = direction == 0 ? 0 : rec->curCol;
    for (int line = startLine; forward ? line < rec->totalLines : line >= 0; line += forward ? 1 : -1) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || !rl->ctid || rl->len <= 0) continue;
        int col = line == startLine ? startCol : (forward ? 0 : rl->len - 1);
        // The cursor may stand behind the last character: at column 5 of a 5-character line a
        // backward search starts at column 4, and a forward one goes on to the next line.
        if (forward)
            col = std::max(col, 0);
        else
            col = std::min(col, rl->len - 1);
        for (; forward ? col < rl->len : col >= 0; col += forward ? 1 : -1)
            if (hit(line, col)) {
                *found = {line, col};
                return true;
            }
    }
    return false;
}

// The column is set for both ways. With reposition, PosCurLine gets the line counted from 1;
// without it only the cursor and view fields change and nothing is painted here.
void PlaceCursor(InstanceRecord* rec, TagPos pos, int reposition) {
    rec->curCol = pos.col;
    if (reposition) {
        PosCurLine(rec, pos.line + 1);
        return;
    }
    rec->curLine = pos.line;
    const int row = rec->curLine - rec->beginLine;
    if (row < 0 || row >= rec->winHeightRows) rec->beginLine = std::max(rec->curLine - rec->winHeightRows / 2, 0);
    rec->curRow = rec->curLine - rec->beginLine;
}

// Puts copies of the texts into the chain at (line, col), which is inside
// the text; slot is a free entry taken beforehand (used only when no entry of
// that type and name is there to reuse).  Takes the copies in every case.
int PlaceTag(InstanceRecord* rec, int line, int col, int type, char* name, char* text, int number, int slot) {
    const int head = TagIdAt(rec, line, col);
    int id = head ? FindInChain(rec, head, type, name) : 0;
    if (id) {
        // A reused entry keeps its id, its place in the chain and its extra data; only the texts
        // and the number are replaced. The slot is then left unused and, not being marked, can be
        // handed out again.
        MemFree(rec->tagTable[id].name);
        MemFree(rec->tagTable[id].auxText);
    } else {
        id = slot;
        // The new entry becomes the last one, so it must not lead on to anything.
        rec->tagTable[id].next = 0;
        if (!head)
            SetTagIdAt(rec, line, col, id);
        else
            rec->tagTable[LastInChain(rec, head)].next = id;
    }
    TagEntry& tag = rec->tagTable[id];
    tag.inUse = 1;
    tag.type = type;
    tag.name = name;
    tag.auxText = text;
    tag.auxValue = number;
    ++rec->modifyCount;
    return id;
}

// Copies of both texts and a slot, all before any change: 0 when one fails.
bool PrepareTag(InstanceRecord* rec, const char* name, const char* text, char** nameCopy, char** textCopy, int* slot) {
    // The name is required, while a null text is stored as an empty one.
    if (!name || !TextFits(name) || !TextFits(text)) return false;
    *nameCopy = CopyText(name);
    *textCopy = *nameCopy ? CopyText(text) : nullptr;
    *slot = *textCopy ? AllocTagSlot(rec) : -1;
    // Slots start at 1 and a failure gives -1. The slot is not reserved, as inUse is set only in
    // PlaceTag, so no other tag may be allocated between the two calls.
    if (*slot > 0) return true;
    // The caller owns the copies only on success; here they are given back.
    MemFree(*nameCopy);
    MemFree(*textCopy);
    return false;
}

// Counts table entries, so a bookmark that no character leads to is included until PurgeUnusedTags
// has run.
int CountBookmarks(const InstanceRecord* rec) {
    int n = 0;
    for (int i = 1; i < rec->tagCount; ++i)
        if (rec->tagTable[i].inUse && rec->tagTable[i].type == TAG_BOOKMARK) ++n;
    return n;
}

}  // namespace

// Leaves next alone: the caller takes the entry out of its chain and clears the link. An id that
// is out of range or already free counts as done, so no text is freed twice.
int FreeTag(InstanceRecord* rec, int id) {
    if (!rec->tagTable || id < 0 || id >= rec->tagCount) return 1;
    TagEntry& tag = rec->tagTable[id];
    if (!tag.inUse) return 1;
    MemFree(tag.name);
    MemFree(tag.extra);
    MemFree(tag.auxText);
    tag.name = tag.extra = tag.auxText = nullptr;
    tag.type = 0;
    tag.inUse = 0;
    return 1;
}

// Gives the lowest free entry, or else a new one at the end. The table may move when it grows, so
// pointers and references to entries taken earlier must not be used after this call.
int AllocTagSlot(InstanceRecord* rec) {
    if (!rec->tagTable) return -1;
    for (int i = 1; i < rec->tagCount; ++i)
        if (!rec->tagTable[i].inUse) {
            memset(&rec->tagTable[i], 0, sizeof(TagEntry));
            return i;
        }
    // Characters hold tag ids in 16 bits.
    if (rec->tagCount > TAG_ID_MAX) return -1;
    if (rec->tagCount >= rec->tagCapacity) {
        // Grows by half but by at least one: 10 becomes 15, and 1 becomes 2.
        const int capacity = std::max(rec->tagCapacity + rec->tagCapacity / 2, rec->tagCapacity + 1);
        auto* grown = static_cast<TagEntry*>(OurAlloc((capacity + 1) * int(sizeof(TagEntry))));
        if (!grown) return -1;
        // The table has one entry more than its capacity, because entry 0 is never given out; the
        // old block is therefore copied with capacity + 1 entries.
        MoveBytes(rec->tagTable, grown, (rec->tagCapacity + 1) * int(sizeof(TagEntry)));
        OurFree(rec->tagTable);
        rec->tagTable = grown;
        rec->tagCapacity = capacity;
    }
    const int id = rec->tagCount++;
    memset(&rec->tagTable[id], 0, sizeof(TagEntry));
    return id;
}

// Returns the tag's id, or 0 when refused. Setting the same type and name on a character again
// updates the entry there instead of adding a second.
int SetTagAtPos(InstanceRecord* rec, int line, int col, int type, const char* name, const char* text, int number) {
    if (!ResolvePos(rec, &line, &col)) return 0;
    char *nameCopy = nullptr, *textCopy = nullptr;
    int slot = 0;
    if (!PrepareTag(rec, name, text, &nameCopy, &textCopy, &slot)) return 0;
    return PlaceTag(rec, line, col, type, nameCopy, textCopy, number, slot);
}

int GetTagAtPos(InstanceRecord* rec, int line, int col, int type, char* nameOut, char* textOut, int* numberOut) {
    // The outputs are emptied before any check, so a call that finds nothing leaves empty texts
    // and a zero number.
    CopyOut(nameOut, nullptr);
    CopyOut(textOut, nullptr);
    if (numberOut) *numberOut = 0;
    if (!ResolvePos(rec, &line, &col)) return 0;
    const int head = TagIdAt(rec, line, col);
    // Without a name the first entry of the type answers, and others of that type behind it are
    // not seen.
    const int id = head ? FindInChain(rec, head, type, nullptr) : 0;
    if (!id) return 0;
    const TagEntry& tag = rec->tagTable[id];
    if (tag.name) CopyOut(nameOut, tag.name);
    if (tag.auxText) CopyOut(textOut, tag.auxText);
    if (numberOut) *numberOut = tag.auxValue;
    return id;
}

int DeleteTagAtPos(InstanceRecord* rec, int line, int col, int type, const char* name) {
    if (!ResolvePos(rec, &line, &col)) return 0;
    const int head = TagIdAt(rec, line, col);
    if (!head) return 0;
    int prev = 0;
    for (int id = head, steps = 0; id && steps < rec->tagCount; prev = id, id = NextTag(rec, id), ++steps) {
        if (!Matches(rec->tagTable[id], type, name)) continue;
        // The following id is read before the entry's link is cleared below.
        const int next = NextTag(rec, id);
        // With no entry before it, the match is the head, and the character itself must take the
        // next id. From 3, 5, 7, deleting 5 leaves 3 and 7; deleting 3 leaves the character with
        // 5.
        if (prev)
            rec->tagTable[prev].next = next;
        else
            SetTagIdAt(rec, line, col, next);
        FreeTag(rec, id);
        rec->tagTable[id].next = 0;
        ++rec->modifyCount;
        // Only the first match goes; DeleteBookmarks calls again for more.
        return id;
    }
    return 0;
}

int FindTag(InstanceRecord* rec, int tagId, const char* name, int type, int direction, int reposition) {
    TagPos pos{};
    if (!FindTagPos(rec, tagId, name, type, direction, &pos)) return 0;
    PlaceCursor(rec, pos, reposition);
    return 1;
}

// The character must still be in the line, since its neighbour is worked out from the present
// column and length.
int MoveTagToNextChar(InstanceRecord* rec, int line, int column) {
    MoveChain(rec, line, column, false);
    return 1;
}

int MoveLineTagsAway(InstanceRecord* rec, int line) {
    // Going left to right, the chains all join the same receiving character in their reading
    // order.
    for (int c = 0; c < LineLength(rec, line); ++c) MoveChain(rec, line, c, true);
    return 1;
}

int PurgeUnusedTags(InstanceRecord* rec) {
    if (!rec->tagTable || rec->tagCount <= 1) return 1;
    auto* reached = static_cast<uint8_t*>(MemAlloc(rec->tagCount));
    // Without memory for the marks nothing is freed.
    if (!reached) return 0;
    FillBytes(reached, 0, rec->tagCount);
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || !rl->ctid) continue;
        for (int c = 0; c < rl->len; ++c) {
            const int head = TagIdAt(rec, line, c);
            // An entry already marked ends the walk, because what follows it was marked along with
            // it.
            for (int id = head, steps = 0; id && steps < rec->tagCount && !reached[id]; id = NextTag(rec, id), ++steps)
                reached[id] = 1;
        }
    }
    for (int i = 1; i < rec->tagCount; ++i)
        if (rec->tagTable[i].inUse && !reached[i]) {
            // What is left belongs to no character, so there is no chain to mend, only the stale
            // link to clear.
            FreeTag(rec, i);
            rec->tagTable[i].next = 0;
        }
    MemFree(reached);
    return 1;
}

// A name must not be empty or hold a space. With mustExist it must also belong to a bookmark in
// the table, whether or not the text still leads to it.
int CheckBookmarkName(InstanceRecord* rec, const char* name, int mustExist) {
    if (!name || !*name || strchr(name, ' ')) return 0;
    if (!mustExist) return 1;
    for (int i = 1; i < rec->tagCount; ++i) {
        const TagEntry& tag = rec->tagTable[i];
        if (tag.inUse && tag.type == TAG_BOOKMARK && tag.name && strcmp(tag.name, name) == 0) return 1;
    }
    return 0;
}

// The name must not be empty, or the search would go by tag id 0. Returns the id freed last, 0
// when there was none.
static int DeleteBookmarks(InstanceRecord* rec, const char* name) {
    int last = 0;
    TagPos pos{};
    // Each round frees one entry: the table bounds the rounds.
    for (int round = 0; round < rec->tagCount && FindTagPos(rec, 0, name, TAG_BOOKMARK, 0, &pos); ++round) {
        const int id = DeleteTagAtPos(rec, pos.line, pos.col, TAG_BOOKMARK, name);
        if (!id) break;
        last = id;
    }
    return last;
}

extern "C" int WINAPI VyrInsertBookmark(HWND window, int line, int col, LPCSTR name) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !CheckBookmarkName(rec, name, 0) || !ResolvePos(rec, &line, &col)) return 0;
        // The new entry is secured before the old place loses the name, so that a
        // refusal changes nothing.
        char *nameCopy = nullptr, *textCopy = nullptr;
        int slot = 0;
        if (!PrepareTag(rec, name, "", &nameCopy, &textCopy, &slot)) return 0;
        // A bookmark name stands at one place, so older ones go first. The new entry is not yet in
        // use or linked, so this cannot remove it: with the old bookmark in 3 and slot 4, 3 is
        // freed and the result is 4.
        DeleteBookmarks(rec, name);
        return PlaceTag(rec, line, col, TAG_BOOKMARK, nameCopy, textCopy, 0, slot);
    });
}

extern "C" int WINAPI VyrDeleteBookmark(HWND window, LPCSTR name) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !name || !*name) return 0;
        return DeleteBookmarks(rec, name);
    });
}

extern "C" int WINAPI VyrPosBookmark(HWND window, LPCSTR name, int reposition) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !name || !*name) return 0;
        // The search starts at the top of the document, so the cursor's position does not matter.
        return FindTag(rec, 0, name, TAG_BOOKMARK, 0, reposition);
    });
}

extern "C" int WINAPI VyrGetBookmark(HWND window, int index, LPSTR nameOut) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // A negative index asks for the count alone and first drops bookmarks whose text is gone.
        // Other calls do not purge, so the indexes hold while a caller goes through them.
        if (index < 0) {
            PurgeUnusedTags(rec);
            return CountBookmarks(rec);
        }
        const int count = CountBookmarks(rec);
        if (index >= count) return 0;
        if (nameOut) {
            for (int i = 1, seen = 0; i < rec->tagCount; ++i) {
                const TagEntry& tag = rec->tagTable[i];
                if (!tag.inUse || tag.type != TAG_BOOKMARK) continue;
                // Indexes follow the table, not the text: with entries 2, 5 and 6 being bookmarks,
                // index 1 is entry 5.
                if (seen++ == index) {
                    CopyOut(nameOut, tag.name);
                    break;
                }
            }
        }
        // The count is returned with a name too, so a result of 0 tells the caller that the index
        // was past the end.
        return count;
    });
}

// The last argument is accepted but not read.
extern "C" int WINAPI VyrSetTag(HWND window, int line, int col, LPCSTR name, LPCSTR text2, int number, int) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        return SetTagAtPos(rec, line, col, TAG_APP, name, text2, number);
    });
}

extern "C" int WINAPI VyrGetTag(HWND window, int line, int col, LPSTR nameOut, LPSTR text2Out, int* numberOut,
                                int* reservedOut) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // Without a record the outputs are left untouched.
        if (!rec) return 0;
        if (reservedOut) *reservedOut = 0;
        return GetTagAtPos(rec, line, col, TAG_APP, nameOut, text2Out, numberOut);
    });
}

extern "C" int WINAPI VyrPosTag(HWND window, int tagId, LPCSTR name, int direction, int reposition) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Without a name the tag is sought by its id.
        return FindTag(rec, tagId, name, TAG_APP, direction, reposition);
    });
}

int RunBookmarkDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    // The name comes back in gScratchText and the button's id in dlgValue1; both are cleared so
    // that nothing left from earlier use passes for an answer.
    gScratchText[0] = '\0';
    rec->dlgValue1 = 0;
    if (RunFormatDialog(rec, "BookmarkParam", BookmarkParam, 0) <= 0) return 0;
    gScratchText[SCRATCH_TEXT_LEN - 1] = '\0';
    const char* name = gScratchText;
    switch (rec->dlgValue1) {
        case IDC_BOOKMARK_INSERT:
            VyrInsertBookmark(rec->hWnd, -1, 0, name);
            break;
        case IDC_BOOKMARK_DELETE:
            VyrDeleteBookmark(rec->hWnd, name);
            break;
        case IDC_BOOKMARK_GOTO:
            VyrPosBookmark(rec->hWnd, name, 1);
            break;
        default:
            return 0;
    }
    // 1 says that an action was chosen, not that the bookmark call succeeded.
    return 1;
}
