#pragma once

// The frame every paragraph setter (paragraph formats, tab sets, bullets,
// paragraph styles) runs in: the paragraphs of the selection, one undo step
// of kind 'P' unless a paragraph style is being edited, the change applied to
// each line of the cell selection (or to the edited style), and the repaint
// or re-wrap of the range.  Internal to the formatting model.

#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/para_format.h"
#include "format/style_sheet.h"
#include "foundation/instance.h"

struct ParaSetterRange {
    int first;
    int last;
    StyleEntry* style;  // the paragraph style being edited, or null
};

// The range of the selection's paragraphs and the style being edited.
ParaSetterRange ParaSetterBegin(InstanceRecord* rec);
// One 'P' step over the lines of the range (first column to last character).
void SaveParaUndo(InstanceRecord* rec, int first, int last);
// Raises modifyCount; repaints (and redraws the ruler when asked and
// forceRulerUpdate is set) or, when rewrap is set, re-wraps the range and
// ten lines more.
void ParaSetterEnd(InstanceRecord* rec, const ParaSetterRange& range, int repaint, bool rewrap, bool rulerAfterPaint);
// Gives the line the id of the record equal to para (the line keeps its id
// when the table cannot grow).
void StoreLinePara(InstanceRecord* rec, int line, const ParaFormat& para);

// Applies change(ParaFormat&, int line) -> bool to the record of every line of
// the range that the cell selection takes; a false result ends the loop
// without storing.  While a paragraph style is edited the first such line's
// change goes to the style instead (and the ruler shows it): the result is
// then true.  Lines of one paragraph that come out equal share one lookup.
template <class Change>
bool ApplyParaChange(InstanceRecord* rec, const ParaSetterRange& range, Change change) {
    if (range.style) {
        for (int line = range.first; line <= range.last; ++line) {
            if (!IsLineInCellSelection(rec, line)) continue;
            ParaFormat para = ParaFromStyle(*range.style);
            if (change(para, line)) {
                ParaToStyle(para, range.style);
                DrawRuler(rec, 1);
            }
            return true;
        }
        return true;
    }
    int lastOldId = -1;
    int lastNewId = -1;
    ParaFormat lastResult = {};
    for (int line = range.first; line <= range.last; ++line) {
        LineRecord* rl = LineAt(rec, line);
        if (!rl || !IsLineInCellSelection(rec, line)) continue;
        ParaFormat para = LineParaFormat(rec, line);
        if (!change(para, line)) break;
        if (lastNewId >= 0 && rl->para == lastOldId && memcmp(&para, &lastResult, sizeof para) == 0) {
            rl->para = lastNewId;
            continue;
        }
        lastOldId = rl->para;
        lastResult = para;
        int id = FindOrAddPara(rec, rl->para, para);
        lastNewId = id;
        if (id >= 0) rl->para = id;
    }
    return false;
}
