/*
 * Finds where a tab ends and answers small layout questions about lines and paragraphs: tab
 * widths, the extra room of a justified space, and whether two lines share one border box. Stops
 * are compared in twips and turned into device units at the end. The width and justify queries
 * read values stored in the line's LineInfo and fall back to default stops, or to 0, where there
 * are none.
 */
#include <windows.h>

#include "foundation/instance.h"
#include "layout/layout.h"

// A default stop distance of 0 or less would divide by zero or never advance.
int DefaultTabTwips(const InstanceRecord* rec) { return rec->defaultTabWidth > 0 ? rec->defaultTabWidth : 720; }

namespace {

const ParaFormat* ParaOf(const InstanceRecord* rec, int paraId) {
    if (!rec->paraTable || rec->paraCount <= 0) return nullptr;
    if (paraId < 0 || paraId >= rec->paraCount) paraId = 0;
    return &rec->paraTable[paraId];
}

}  // namespace

int GetNextTabStop(InstanceRecord* rec, int paraId, const TabSet* tabs, int x, int* position, int* kind, int screen) {
    int r = screen ? rec->resX : rec->printerResX;
    if (r <= 0) r = 96;
    // The + 1 guarantees progress. A stop at 1447 twips rounds to x = 96 at 96 per inch; from
    // there t is 1455, past the stop, where 1440 would pick it again with width 0.
    int t = MulDiv(x + 1, 1440, r);
    const ParaFormat* pf = ParaOf(rec, paraId);
    int left = pf ? pf->leftIndent : 0;
    int stop = -1;
    int stopKind = TAB_LEFT;
    if (tabs) {
        int count = tabs->count < 0 ? 0 : (tabs->count > MAX_TAB_STOPS ? MAX_TAB_STOPS : tabs->count);
        for (int i = 0; i < count; ++i) {
            if (tabs->pos[i] > left && t < left) {  // a hanging indent acts as a stop
                stop = left;
                break;
            }
            if (tabs->pos[i] > t) {
                stop = tabs->pos[i];
                stopKind = tabs->type[i];
                break;
            }
        }
    }
    if (stop < 0) {
        int step = DefaultTabTwips(rec);
        stopKind = TAB_LEFT;
        if (t < left) stop = left;
        else stop = (t / step + 1) * step;
    }
    if (stopKind < TAB_LEFT || stopKind > TAB_DECIMAL) stopKind = TAB_LEFT;
    *position = MulDiv(stop, r, 1440);
    *kind = stopKind;
    return 1;
}

int GetTabWidth(InstanceRecord* rec, int line, int tabNumber, int x) {
    const LineRecord* rl = LineAt(rec, line);
    if (rl && rl->info && (rl->info->flags & LINFO_TABS_CACHED) && tabNumber >= 0 && tabNumber < rl->info->tabCount &&
        tabNumber < MAX_TABS_PER_LINE)
        return rl->info->tabWidth[tabNumber];
    // Without a stored width just the default stops count: x = 10 at 96 per inch gives t = 165,
    // the stop at 720 is 48, and the width is 38.
    int r = rec->resX > 0 ? rec->resX : 96;
    int step = DefaultTabTwips(rec);
    int t = MulDiv(x + 1, 1440, r);
    return MulDiv((t / step + 1) * step, r, 1440) - x;
}

int GetJustifySpace(InstanceRecord* rec, int line, int spaceNumber) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->info || !(rl->info->flags & LINFO_JUSTIFIED)) return 0;
    const LineInfo* info = rl->info;
    if (spaceNumber < info->justFirstSpace || spaceNumber >= info->justSpaceCount) return 0;
    // With justExtra 2 and justRemainder 3, the first three stretched spaces get 3 and the later
    // ones 2.
    return info->justExtra + (spaceNumber - info->justFirstSpace < info->justRemainder ? 1 : 0);
}

int IsPctWidthPara(InstanceRecord* rec, int paraId) {
    const ParaFormat* pf = ParaOf(rec, paraId);
    return pf && ((pf->auxId >> 9) & 7) == 3;
}

int IsSameBorderGroup(InstanceRecord* rec, int a, int b) {
    const LineRecord* la = LineAt(rec, a);
    const LineRecord* lb = LineAt(rec, b);
    if (!la || !lb) return 0;
    auto paraOf = [](const LineRecord* l) {
        // Page breaks and header or footer lines are compared as paragraph 0.
        if ((l->info && (l->info->flags & LINFO_PAGE_BREAK)) || (l->flags & LFLAG_HDRFTR_MASK)) return 0;
        return l->para;
    };
    const ParaFormat* pa = ParaOf(rec, paraOf(la));
    const ParaFormat* pb = ParaOf(rec, paraOf(lb));
    if (!pa || !pb) return la->cell == lb->cell;
    // A hanging first line widens the box: indents 20 and -8 give 12.
    auto leftmost = [](const ParaFormat* p) { return p->leftIndentPx + (p->firstIndentPx < 0 ? p->firstIndentPx : 0); };
    return (pa->flags & PFLAG_BOX_MASK) == (pb->flags & PFLAG_BOX_MASK) &&
           (pa->flags & PFLAG_HDRFTR_MASK) == (pb->flags & PFLAG_HDRFTR_MASK) && leftmost(pa) == leftmost(pb) &&
           pa->rightIndentPx == pb->rightIndentPx && la->cell == lb->cell;
}
