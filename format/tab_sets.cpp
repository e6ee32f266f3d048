/*
 * Keeps tab stops as whole sets in a shared table, while paragraphs and styles hold only the id of
 * a set, 0 meaning no stops. To change stops, a method copies the set, alters the copy and gets an
 * id for it from FindOrAddTabId, because other paragraphs may share the record. The change goes to
 * the selected paragraphs or to the paragraph style being edited; for a style the undo and layout
 * steps are left out. When the table is full, sets that nothing refers to are replaced.
 */
#include "format/tab_sets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "format/dialog_seam.h"
#include "format/para_format.h"
#include "format/para_frame.h"
#include "format/style_sheet.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "ui/param_dialogs.h"

namespace {

// Stands for id 0 and for unusable ids, so callers of TabSetOf need no null test.
const TabSet kEmptySet = {};

// The order of the stops counts. Entries past count are not compared, as they may hold leftovers
// of cleared stops.
bool SameSet(const TabSet& a, const TabSet& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i)
        if (a.pos[i] != b.pos[i] || a.type[i] != b.type[i] || a.leader[i] != b.leader[i]) return false;
    return true;
}

// The lowest set from 1 up that nothing refers to once the paragraph records
// no line uses have let go of theirs.  The records undo steps keep count as
// used, and so do the sets of the styles, so that neither loses its stops.
int ReclaimTabId(InstanceRecord* rec) {
    // Comes before the marking, or records that no line uses would still hold on to their sets. If
    // it fails, no id is given out.
    if (!DropRefsOfUnusedParas(rec, &ParaFormat::tabId)) return -1;
    const int paraCount = rec->paraCount;

    uint8_t usedTab[TAB_TABLE_SIZE] = {};
    for (int id = 0; id < paraCount; ++id) {
        int tabId = rec->paraTable[id].tabId;
        if (tabId > 0 && tabId < TAB_TABLE_SIZE) usedTab[tabId] = 1;
    }
    for (int s = 0; s < rec->styleCount; ++s) {
        const StyleEntry& style = rec->styleTable[s];
        if (style.inUse && style.tabId > 0 && style.tabId < TAB_TABLE_SIZE) usedTab[style.tabId] = 1;
    }
    // During an edit the backup may be the last holder of the old set, and closing the edit hands
    // that backup to the paragraph merge.
    if (rec->editStyle >= 0 && rec->styleBackup.tabId > 0 && rec->styleBackup.tabId < TAB_TABLE_SIZE)
        usedTab[rec->styleBackup.tabId] = 1;
    for (int id = 1; id < TAB_TABLE_SIZE; ++id) {
        if (!usedTab[id]) {
            rec->tabTable[id].count = 0;
            return id;
        }
    }
    return -1;
}

}  // namespace

// The result points into the shared table, so copy it before changing anything.
const TabSet* TabSetOf(const InstanceRecord* rec, int tabId) {
    if (!rec->tabTable || tabId <= 0 || tabId >= rec->tabCount || tabId >= TAB_TABLE_SIZE) return &kEmptySet;
    const TabSet* set = &rec->tabTable[tabId];
    // A set read from outside may hold a bad count; it is then no set at all.
    return set->count >= 0 && set->count <= MAX_TAB_STOPS ? set : &kEmptySet;
}

int EffectiveTabWidth(const InstanceRecord* rec) {
    return rec->defaultTabWidth > 0 ? rec->defaultTabWidth : DEFAULT_TAB_WIDTH;
}

// Equal sets share one id, which is why a table record must not be edited in place for one
// paragraph. If the table is full, hint comes back; passing the present id lets a paragraph keep
// its stops.
int FindOrAddTabId(InstanceRecord* rec, int hint, const TabSet* set) {
    if (set->count <= 0) return 0;
    for (int id = 0; id < rec->tabCount && id < TAB_TABLE_SIZE; ++id)
        if (SameSet(rec->tabTable[id], *set)) return id;
    int id = -1;
    if (rec->tabCount < TAB_TABLE_SIZE) {
        id = rec->tabCount++;
    } else {
        // Empty records are tried before ReclaimTabId, which has to go through the paragraph and
        // style records.
        for (int i = 1; i < TAB_TABLE_SIZE && id < 0; ++i)
            if (rec->tabTable[i].count == 0) id = i;
        if (id < 0) id = ReclaimTabId(rec);
    }
    if (id < 0) {
        ReportError(rec, MSG_TAB_TABLE_FULL, nullptr);
        return hint;
    }
    rec->tabTable[id] = *set;
    return id;
}

// ---- Setting and clearing stops over the selected paragraphs.

namespace {

void EndTabChange(InstanceRecord* rec, const ParaSetterRange& range, int repaint, bool lowerDirtyLine) {
    // The mark only moves up, so earlier lines that already wait for layout are not lost.
    if (lowerDirtyLine) rec->firstDirtyLine = std::min(rec->firstDirtyLine, range.first);
    ParaSetterEnd(rec, range, repaint, true, true);
}

}  // namespace

// A negative position asks in the dialog. The result is 0 if any paragraph's set was full, even
// when others took the stop.
int SetTabStop(InstanceRecord* rec, int type, int position, int leader, int repaint) {
    if (!rec->wordWrap) return 0;
    if (position < 0) {
        if (RunFormatDialog(rec, "SetTabParam", SetTabParam, 0) <= 0) return 0;
        position = rec->dlgValue1;
        type = rec->dlgValue2;
        leader = rec->dlgValue3;
    }
    if (position < 0) position = 0;
    // An unknown type becomes a left tab instead of being stored.
    if (type < TAB_LEFT || type > TAB_DECIMAL) type = TAB_LEFT;

    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool full = false;
    bool changed = false;
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        TabSet set = *TabSetOf(rec, p.tabId);
        if (set.count >= MAX_TAB_STOPS) {
            ReportError(rec, MSG_TAB_STOPS_FULL, "Set Tab");
            full = true;
            return false;
        }
        int at = 0;
        // Stops at the first tab that is close enough to be replaced or lies beyond the new one,
        // which relies on ascending positions.
        while (at < set.count && !(std::abs(set.pos[at] - position) <= TAB_REPLACE_DISTANCE || set.pos[at] > position))
            ++at;
        // With stops at 720 and 2880, and neither within TAB_REPLACE_DISTANCE, a new one at 1440
        // gets index 1 and 2880 moves to index 2.
        if (at == set.count || std::abs(set.pos[at] - position) > TAB_REPLACE_DISTANCE) {
            // Runs from the end so that no stop is overwritten before it has moved; the test on
            // count above leaves room for one more.
            for (int i = set.count; i > at; --i) {
                set.pos[i] = set.pos[i - 1];
                set.type[i] = set.type[i - 1];
                set.leader[i] = set.leader[i - 1];
            }
            ++set.count;
        }
        set.pos[at] = position;
        set.type[at] = type;
        set.leader[at] = uint8_t(leader);
        p.tabId = FindOrAddTabId(rec, p.tabId, &set);
        changed = true;
        return true;
    });
    // The change went into the edited style, so no text needs layout yet.
    if (styled) return full ? 0 : 1;
    // Tested apart from full, because paragraphs that took the stop need layout even if another
    // one refused it.
    if (changed) EndTabChange(rec, range, repaint, true);
    return full ? 0 : 1;
}

int ClearTabStop(InstanceRecord* rec, int position, int repaint) {
    if (!rec->wordWrap) return 0;
    if (position < 0) position = 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        TabSet set = *TabSetOf(rec, p.tabId);
        int kept = 0;
        for (int i = 0; i < set.count; ++i) {
            // Each stop nearer than TAB_CLEAR_DISTANCE goes, not just the nearest. The others
            // close up in place, which works because kept does not pass i.
            if (std::abs(set.pos[i] - position) < TAB_CLEAR_DISTANCE) continue;
            set.pos[kept] = set.pos[i];
            set.type[kept] = set.type[i];
            set.leader[kept] = set.leader[i];
            ++kept;
        }
        if (kept == set.count) return true;  // nothing removed: the record stays as it is
        // If no stop is left, the count is 0 and FindOrAddTabId answers with id 0.
        set.count = kept;
        p.tabId = FindOrAddTabId(rec, p.tabId, &set);
        return true;
    });
    if (styled) return 1;
    EndTabChange(rec, range, repaint, false);
    return 1;
}

int ClearAllTabStops(InstanceRecord* rec, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        // Only the reference goes; the set stays in the table for other paragraphs that use it.
        p.tabId = 0;
        return true;
    });
    if (styled) return 1;
    EndTabChange(rec, range, repaint, false);
    return 1;
}

int RunClearTabDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->wordWrap) return 0;
    StyleEntry* style = EditedParaStyle(rec);
    int tabId = style ? style->tabId : LineParaFormat(rec, rec->curLine).tabId;
    // A copy, so the index from the dialog is applied to the stops as they were before it opened.
    const TabSet set = *TabSetOf(rec, tabId);
    int index = RunFormatDialog(rec, "ClearTabParam", ClearTabParam, tabId);
    // Leaving the dialog without a choice counts as handled and gives 1.
    if (index < 0 || index >= set.count) return 1;
    return ClearTabStop(rec, set.pos[index], 1);
}

int RulerClickTab(InstanceRecord* rec, UINT mouseMessage, int x) {
    if (!rec->wordWrap) return 1;
    if (rec->editStyle >= 0 && !rec->editingStyle) {
        MessageBeep(0);  // a character style has no tab stops
        return 1;
    }
    // The text frame's left edge and the line's text start come with the layout.
    const int frameLeftPx = 0;
    const int textStartPx = 0;
    // MulDiv needs a divisor above 0, so 96 steps in while no resolution is set.
    const int resX = rec->resX > 0 ? rec->resX : 96;
    // With winOrgX at 0 and 96 dots per inch, a click at x 48 gives 48 * 1440 / 96 = 720 twips.
    int twips = MulDiv(x + rec->winOrgX - frameLeftPx - textStartPx, 1440, resX);
    if (twips < 0) twips = 0;
    // Snapping comes before the search for a near stop, so two clicks in the same grid step give
    // one position, and the second clears what the first set.
    if (rec->snapToGrid) twips = RoundToMultiple(twips, (rec->flags & FLAG_METRIC_UNITS) ? 71 : 90);

    const bool left =
        mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONUP || mouseMessage == WM_LBUTTONDBLCLK;
    int type;
    // GetKeyState is negative while the key is down.
    if (GetKeyState(VK_SHIFT) < 0)
        type = left ? TAB_CENTER : TAB_DECIMAL;
    else
        type = left ? TAB_LEFT : TAB_RIGHT;

    StyleEntry* style = EditedParaStyle(rec);
    // The edited style or the current line decides whether the click clears or sets, though the
    // change then covers the whole setter range.
    const TabSet* set = TabSetOf(rec, style ? style->tabId : LineParaFormat(rec, rec->curLine).tabId);
    // The stop's own position is handed on, not the click's, so its distance in ClearTabStop is 0
    // and it is sure to go.
    for (int i = 0; i < set->count; ++i)
        if (std::abs(set->pos[i] - twips) < TAB_CLEAR_DISTANCE) return ClearTabStop(rec, set->pos[i], 1);
    // A click at the very left sets nothing: a stop at 0 would never be reached.
    if (twips > 0) SetTabStop(rec, type, twips, TAB_LEADER_NONE, 1);
    return 1;
}

// ---- Exports.

extern "C" int WINAPI VyrSetTab(HWND window, int type, int position, int leader, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetTabStop(rec, type, position, leader, repaint) : 0;
    });
}

extern "C" int WINAPI SetTab(HWND window, int type, int position, int repaint) {
    return Firewall(0, [&]() -> int { return VyrSetTab(window, type, position, TAB_LEADER_NONE, repaint); });
}

// The forms the commands call: 734 asks for the stop, 667 clears them all.
// Like every handler of the command table they note their calls.
int SetTab(InstanceRecord* rec, int ask) {
    NoteCall(__func__);
    // The position of -1 is what makes SetTabStop ask; without ask nothing is changed.
    return ask ? SetTabStop(rec, TAB_LEFT, -1, TAB_LEADER_NONE, 1) : 0;
}

int ClearAllTabs(InstanceRecord* rec) {
    NoteCall(__func__);
    return ClearAllTabStops(rec, 1);
}

extern "C" int WINAPI ClearTab(HWND window, int position, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? ClearTabStop(rec, position, repaint) : 0;
    });
}

extern "C" int WINAPI ClearAllTabs(HWND window, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? ClearAllTabStops(rec, repaint) : 0;
    });
}

// Gives 0 both for an empty set and when the table is full. An id that no paragraph or style holds
// yet can be given out again by ReclaimTabId, so put it to use before further sets are created.
extern "C" int WINAPI VyrCreateTabId(HWND window, const TabSet* tabSet) {
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap) return -1;
        // The host's count bounds every compare and copy of the 20-entry arrays.
        if (!tabSet || tabSet->count < 0 || tabSet->count > MAX_TAB_STOPS) return -1;
        return FindOrAddTabId(rec, 0, tabSet);
    });
}

// Returns the line's number of stops, or -1 for a bad window, line or index. A negative line means
// the current one.
extern "C" int WINAPI VyrGetTabStop(HWND window, int line, int index, int* position, int* type, int* leader) {
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->wordWrap) return -1;
        if (line < 0) line = rec->curLine;
        if (line >= rec->totalLines || !LineAt(rec, line)) return -1;
        const TabSet* set = TabSetOf(rec, LineParaFormat(rec, line).tabId);
        // A negative index asks for the count alone and leaves the outputs untouched.
        if (index < 0) return set->count;
        if (index >= set->count) return -1;
        // Each output pointer may be null if the caller does not want that value.
        if (position) *position = set->pos[index];
        if (type) *type = set->type[index];
        if (leader) *leader = set->leader[index];
        return set->count;
    });
}
