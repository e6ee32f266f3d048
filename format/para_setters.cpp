/*
 * Changes the paragraph formats of the selected lines, or of the paragraph style being edited, for
 * the exported API and for the border and spacing dialogs. A setter returns 0 when wordWrap is
 * off, takes its range from ParaSetterBegin, saves an undo step unless a style is edited, and
 * hands ApplyParaChange a lambda that edits a copy of a record. A true result means the style took
 * the change, so the setter returns without painting or wrapping text. The undo step must come
 * before ApplyParaChange, which replaces the para ids of the lines.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "edit/edit.h"
#include "format/dialog_seam.h"
#include "format/para_format.h"
#include "format/para_frame.h"
#include "format/style_sheet.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "layout/layout.h"
#include "ui/param_dialogs.h"

namespace {

// Line kinds that can be no header or footer paragraph: section, page and
// column breaks, cell ends and row markers.
constexpr uint32_t LINFO_NOT_HDRFTR = 0x7E;

// Full repagination is done on the spot in print view below 5000 lines; in other cases the callers
// set firstDirtyLine instead.
bool RepaginateAtOnce(InstanceRecord* rec) { return rec->printView && rec->totalLines < REPAGINATE_AT_ONCE_LINES; }

int GridStep(const InstanceRecord* rec) { return (rec->flags & FLAG_METRIC_UNITS) ? GRID_STEP_METRIC : GRID_STEP; }

// The flag bits, borders and their spacing of one record (SetVyrParaFmt).
void ApplyFlagBits(InstanceRecord* rec, ParaFormat& p, int line, uint32_t bits, int set, bool styleEdit) {
    // The flags before the change are kept because the border branches below must know whether a
    // side really had a border, and p.flags is overwritten at once.
    const uint32_t had = p.flags;
    if (set)
        p.flags |= bits;
    else
        p.flags &= ~bits;
    // Alignments exclude one another, as do header and footer, so a bit named in the request drops
    // its rivals. These lines test bits and not set, so they run for a clear request too.
    if (bits & PFLAG_LEFT) p.flags &= ~0x803u;
    if (bits & PFLAG_CENTER) p.flags &= ~0xC02u;
    if (bits & PFLAG_RIGHT) p.flags &= ~0xC01u;
    if (bits & PFLAG_JUSTIFY) p.flags &= ~0x403u;
    if (bits & PFLAG_HEADER) p.flags &= ~PFLAG_FOOTER;
    if (bits & PFLAG_FOOTER) p.flags &= ~PFLAG_HEADER;
    // A break, cell end or row marker cannot carry header or footer bits, so they are dropped here
    // even if the request has just set them.
    if (rec->editStyle == -1 && HasLineInfoFlag(rec, line, LINFO_NOT_HDRFTR)) p.flags &= ~PFLAG_HDRFTR_MASK;

    // Clearing a side moves the text back only where that side had a border:
    // the border dialog sends every unticked side as a clear bit.
    if (bits & PFLAG_BOX_LEFT) {
        // The border needs 60 twips left of the leftmost text, which is the first line when the
        // indent hangs. With leftIndent 360 and firstIndent -360 the leftmost point is 0, so
        // leftIndent becomes 420 and the first line starts at 60.
        int leftmost = p.firstIndent < 0 ? p.leftIndent + p.firstIndent : p.leftIndent;
        if (set && leftmost < BORDER_LEFT_SPACE) p.leftIndent = p.leftIndent - leftmost + BORDER_LEFT_SPACE;
        // An indent of exactly 60 is taken as the room made for the border and goes back to 0;
        // another value, such as the 420 of a hanging paragraph, stays.
        if (!set && (had & PFLAG_BOX_LEFT) && p.leftIndent == BORDER_LEFT_SPACE) p.leftIndent = 0;
        p.leftIndent = std::max(p.leftIndent, 0);
    }
    // The right side has no first line to consider: an indent below 60 is raised to 60, and
    // exactly 60 returns to 0 when an existing border is removed.
    if (bits & PFLAG_BOX_RIGHT) {
        if (set && p.rightIndent < BORDER_LEFT_SPACE) p.rightIndent = BORDER_LEFT_SPACE;
        if (!set && (had & PFLAG_BOX_RIGHT) && p.rightIndent == BORDER_LEFT_SPACE) p.rightIndent = 0;
    }
    // Double spacing and an explicit spaceBetween exclude each other; SetParaSpacing keeps the
    // same rule from the other side by dropping the flag.
    if (p.flags & PFLAG_DOUBLE_SPACE) p.spaceBetween = 0;
    const LineRecord* rl = LineAt(rec, line);
    // Lines in a paragraph frame keep their space before and after when top or bottom borders
    // change. During a style edit the line merely stands for the range, so its frame is not
    // considered.
    const bool inFrame = !styleEdit && rl && rl->paraFrame != 0;
    if ((bits & PFLAG_BOX_TOP) && !inFrame) {
        if (set)
            p.spaceBefore = std::max(p.spaceBefore, BORDER_TOP_SPACE);
        else if (had & PFLAG_BOX_TOP)
            p.spaceBefore = std::max(p.spaceBefore - BORDER_TOP_SPACE, 0);
    }
    // Setting raises the space after to at least 30 twips. Clearing an existing border takes 30
    // off, but a smaller value such as 20 is left as it is.
    if ((bits & PFLAG_BOX_BOTTOM) && !inFrame) {
        if (set)
            p.spaceAfter = std::max(p.spaceAfter, BORDER_BOTTOM_SPACE);
        else if ((had & PFLAG_BOX_BOTTOM) && p.spaceAfter >= BORDER_BOTTOM_SPACE)
            p.spaceAfter -= BORDER_BOTTOM_SPACE;
    }
}

// The next tab stop of the set above left, or the next default stop.
int NextStop(InstanceRecord* rec, const ParaFormat& p, int left, int increase) {
    // Scanning up for an increase and down for a decrease finds the nearest stop provided the
    // positions are in ascending order.
    const TabSet* tabs = TabSetOf(rec, p.tabId);
    const int width = EffectiveTabWidth(rec);
    if (increase) {
        for (int i = 0; i < tabs->count; ++i)
            if (tabs->pos[i] > left) return tabs->pos[i];
        // Past the last stop the default grid takes over: with a width of 720, a left of 800 gives
        // (1 + 1) * 720 = 1440, and 720 also gives 1440.
        return (left / width + 1) * width;
    }
    for (int i = tabs->count - 1; i >= 0; --i)
        if (tabs->pos[i] < left) return tabs->pos[i];
    // Going back from between two default stops lands on the lower one, from a stop on the one
    // before: with a width of 720, 800 gives 720 and 720 gives 0. A left of 0 gives -720, which
    // IndentStep clamps to 0.
    return (left / width - (left % width == 0 ? 1 : 0)) * width;
}

// Shared body of IndentLeft and IndentHanging, which differ just in what happens to the first
// line.
int IndentStep(InstanceRecord* rec, int increase, int repaint, bool hanging) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        int old = p.leftIndent;
        p.leftIndent = std::clamp(NextStop(rec, p, old, increase), 0, MAX_INDENT);
        // The first line stays where it was while the rest moves: leftIndent 0 to 720 turns
        // firstIndent 0 into -720. The difference is taken after the clamp, so at the 5760 limit,
        // where leftIndent no longer moves, firstIndent does not move either.
        if (hanging) p.firstIndent += old - p.leftIndent;
        return true;
    });
    if (styled) return 1;
    // The minimum keeps an earlier line that is already waiting as dirty.
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, range.first);
    ParaSetterEnd(rec, range, repaint, true, false);
    return 1;
}

}  // namespace

// Does its own finishing instead of calling ParaSetterEnd, because header and footer bits may need
// repagination and removed borders a different paint mode. It therefore raises modifyCount itself.
int SetParaFlags(InstanceRecord* rec, uint32_t bits, int set, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int line) {
        ApplyFlagBits(rec, p, line, bits, set, range.style != nullptr);
        return true;
    });
    if (styled) return 1;
    ++rec->modifyCount;
    if ((bits & PFLAG_HDRFTR_MASK) && RepaginateAtOnce(rec))
        Repaginate(rec, 0, 0, 0, 0);
    else
        rec->firstDirtyLine = range.first;
    if (repaint) {
        // Must be set before PaintWindow, for which it chooses the kind of paint; adding borders
        // leaves paintFlag alone.
        if (!set && (bits & PFLAG_BOX_MASK)) rec->paintFlag = PAINT_ALL_CLEAR;
        PaintWindow(rec);
    } else {
        WordWrap(rec, range.first, range.last - range.first + 1 + 10);
    }
    return 1;
}

int IndentLeft(InstanceRecord* rec, int increase, int repaint) { return IndentStep(rec, increase, repaint, false); }
int IndentHanging(InstanceRecord* rec, int increase, int repaint) { return IndentStep(rec, increase, repaint, true); }

// Moves in fixed steps of 720 twips and ignores tab stops, unlike the left indent.
int IndentRight(InstanceRecord* rec, int increase, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        // The limit is tested before adding, so the sum cannot pass 5760: 5040 and 5100 both
        // become 5760, while 5000 becomes 5720. Decreasing stops at 0.
        if (increase)
            p.rightIndent =
                p.rightIndent >= MAX_INDENT - RIGHT_INDENT_STEP ? MAX_INDENT : p.rightIndent + RIGHT_INDENT_STEP;
        else
            p.rightIndent = std::max(p.rightIndent - RIGHT_INDENT_STEP, 0);
        return true;
    });
    if (styled) return 1;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, range.first);
    ParaSetterEnd(rec, range, repaint, true, false);
    return 1;
}

int IndentTwips(InstanceRecord* rec, int dLeft, int dRight, int dFirst, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    // The cursor paragraph's indents are the base for the whole range when the
    // cursor lies in it; the host's deltas are added in 64 bits before the clamps.
    const bool cursorInRange = rec->curLine >= range.first && rec->curLine <= range.last;
    // Copied before the loop, because ApplyParaChange changes the cursor line's own id along the
    // way and a later line must not get the deltas twice.
    const ParaFormat cursorPara = range.style ? ParaFromStyle(*range.style) : LineParaFormat(rec, rec->curLine);
    const int step = GridStep(rec);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        // With the cursor in the range, each line taken gets the same three indents; otherwise
        // each keeps its own base and moves by the deltas.
        const ParaFormat& base = (range.style || cursorInRange) ? cursorPara : p;
        int64_t left = int64_t(base.leftIndent) + dLeft;
        int64_t right = int64_t(base.rightIndent) + dRight;
        int64_t first = int64_t(base.firstIndent) + dFirst;
        left = std::min<int64_t>(left, MAX_INDENT);
        // What the left indent cannot give up is taken from the first line, so its text still
        // moves by the full delta. From left 360 and first 300, a dLeft of -500 gives left 0 and
        // first 160, which is 660 - 500.
        if (left < 0) {
            first += left;
            left = 0;
        }
        right = std::clamp<int64_t>(right, 0, MAX_INDENT);
        first = std::min<int64_t>(first, MAX_INDENT);
        // The first line may hang back to the margin but not beyond it. After this, first lies
        // between -left and 5760, so the casts to int lose nothing.
        if (left + first < 0) first = -left;
        p.leftIndent = int(left);
        p.rightIndent = int(right);
        p.firstIndent = int(first);
        // Snapping comes last and rounds the clamped values, each on its own.
        if (rec->snapToGrid) {
            p.leftIndent = RoundToMultiple(p.leftIndent, step);
            p.rightIndent = RoundToMultiple(p.rightIndent, step);
            p.firstIndent = RoundToMultiple(p.firstIndent, step);
        }
        return true;
    });
    if (styled) return 1;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, range.first);
    ParaSetterEnd(rec, range, repaint, true, false);
    return 1;
}

// Puts paragraphs back to plain settings; auxId and aux1Id are left as they are.
int ResetParagraphs(InstanceRecord* rec, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        p.leftIndent = p.rightIndent = p.firstIndent = 0;
        p.tabId = 0;
        p.shading = 0;
        p.pflags = 0;
        p.spaceBefore = p.spaceAfter = p.spaceBetween = 0;
        p.bkColor = COLOR_NONE;
        // A style loses its flags entirely and keeps its bulletId. A line loses its bullet, its
        // style and the flags in PFLAG_NORMAL_CLEAR, keeps the other flags, and is aligned left.
        if (range.style) {
            p.flags = 0;
        } else {
            p.bulletId = 0;
            p.styleId = 0;
            p.flags = (p.flags & ~PFLAG_NORMAL_CLEAR) | PFLAG_LEFT;
        }
        return true;
    });
    if (styled) return 1;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, range.first);
    ParaSetterEnd(rec, range, repaint, true, false);
    return 1;
}

int SetParaShading(InstanceRecord* rec, int shading, int repaint) {
    if (!rec->wordWrap) return 0;
    shading = std::clamp(shading, 0, MAX_SHADING);
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        p.shading = shading;
        return true;
    });
    if (styled) return 1;
    ParaSetterEnd(rec, range, repaint, true, true);
    return 1;
}

int SetParaSpacing(InstanceRecord* rec, int before, int after, int between, int repaint) {
    if (!rec->wordWrap) return 0;
    before = std::clamp(before, 0, MAX_PARA_SPACE);
    after = std::clamp(after, 0, MAX_PARA_SPACE);
    between = std::clamp(between, -MAX_LINE_SPACING, MAX_LINE_SPACING);
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        p.spaceBefore = before;
        p.spaceAfter = after;
        p.spaceBetween = between;
        // A between of 0 leaves double spacing in force; other values replace it.
        if (between) p.flags &= ~PFLAG_DOUBLE_SPACE;
        return true;
    });
    if (styled) return 1;
    ParaSetterEnd(rec, range, repaint, true, true);
    return 1;
}

int SetParaPflags(InstanceRecord* rec, uint32_t bits, int set, int repaint) {
    if (!rec->wordWrap) return 0;
    // Bits outside the mask are ignored, and a request with none left ends here, before an undo
    // step is saved.
    bits &= PFLAG2_API_MASK;
    if (!bits) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        if (set)
            p.pflags |= bits;
        else
            p.pflags &= ~bits;
        return true;
    });
    if (styled) return 1;
    ++rec->modifyCount;
    // Widow and orphan control affects page breaks, hence the repagination where it can be done at
    // once.
    if ((bits & PFLAG2_WIDOW_ORPHAN) && RepaginateAtOnce(rec))
        Repaginate(rec, 0, 0, 0, 0);
    else
        rec->firstDirtyLine = range.first;
    if (repaint)
        PaintWindow(rec);
    else
        WordWrap(rec, range.first, range.last - range.first + 1 + 10);
    return 1;
}

int SetParaBkColor(InstanceRecord* rec, int askDialog, COLORREF color, int repaint) {
    if (!rec->wordWrap) return 0;
    ParaSetterRange range = ParaSetterBegin(rec);
    if (askDialog) {
        // The dialog starts from the style's colour or that of the first line in the range, and
        // its choice replaces the color argument.
        COLORREF initial = range.style ? range.style->paraBkColor : LineParaFormat(rec, range.first).bkColor;
        color = PickColor(rec, rec->hWnd, initial, 0);
        if (rec->colorPickCancelled) return 0;
    }
    // The step is saved once a colour is known, so a cancelled dialog leaves no empty step.
    if (!range.style) SaveParaUndo(rec, range.first, range.last);
    bool styled = ApplyParaChange(rec, range, [&](ParaFormat& p, int) {
        p.bkColor = color;
        return true;
    });
    if (styled) return 1;
    // A background colour does not alter line breaks, so no re-wrap is asked for.
    ParaSetterEnd(rec, range, repaint, false, false);
    return 1;
}

int RunParaBoxDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_NONE) NormalizeBlock(rec);
    // Emptied first so that text found after the dialog comes from this run; if it is still empty,
    // the shading stays unchanged.
    gScratchText[0] = '\0';
    if (RunFormatDialog(rec, "ParaBoxParam", ParaBoxParam, 0) <= 0) return 0;
    const uint32_t set = uint32_t(rec->boxFlagsSet) & PFLAG_BOX_MASK;
    const uint32_t clear = uint32_t(rec->boxFlagsClear) & PFLAG_BOX_MASK;
    // The terminator bounds the string before TrimString and strtol read it.
    gScratchText[SCRATCH_TEXT_LEN] = '\0';
    TrimString(gScratchText);
    if (gScratchText[0]) {
        long percent = strtol(gScratchText, nullptr, 10);
        // Percent becomes the 0..10000 scale of the record: 25 gives 2500, 150 is held to 10000,
        // and text without a leading number gives 0.
        int shading = int(std::clamp<long>(percent, 0, 100)) * 100;
        // The shading call repaints just when no border change follows; otherwise the last
        // SetParaFlags call paints for all of them.
        SetParaShading(rec, shading, !set && !clear);
    }
    if (set && clear) {
        // Sides to set and sides to clear need separate calls, since one call applies a single
        // direction to its bits.
        SetParaFlags(rec, set, 1, 0);
        SetParaFlags(rec, clear, 0, 1);
    } else if (set) {
        SetParaFlags(rec, set, 1, 1);
    } else if (clear) {
        SetParaFlags(rec, clear, 0, 1);
    }
    return 1;
}

int RunParaSpaceDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_NONE) NormalizeBlock(rec);
    if (RunFormatDialog(rec, "ParaSpaceParam", ParaSpaceParam, 0) <= 0) return 0;
    // Points to twips, in 64 bits: the clamps of the setter bring them into range.
    auto twips = [](int points) { return int(std::clamp<int64_t>(int64_t(points) * 20, INT32_MIN, INT32_MAX)); };
    // The values are before, after and between, in that order: 12 points become 240 twips, and a
    // negative between stays negative, which means exact spacing.
    return SetParaSpacing(rec, twips(rec->dlgValue1), twips(rec->dlgValue2), twips(rec->dlgValue3), 1);
}

// ---- Exports.  Those the commands reach note their calls, as every handler
// of the command table does.

#define PARA_EXPORT(call)                                \
    return Firewall(0, [&]() -> int {                    \
        InstanceRecord* rec = GetInstanceRecord(window); \
        return rec ? (call) : 0;                         \
    })

// PARA_EXPORT contains the return, so it must be the last statement. It looks up the record inside
// Firewall and returns 0 for a window that has none, without evaluating the setter call.
extern "C" int WINAPI SetVyrParaFmt(HWND window, DWORD flagBits, int set, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(SetParaFlags(rec, flagBits, set, repaint));
}
extern "C" int WINAPI ParaLeftIndent(HWND window, int increase, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(IndentLeft(rec, increase, repaint));
}
extern "C" int WINAPI ParaRightIndent(HWND window, int increase, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(IndentRight(rec, increase, repaint));
}
extern "C" int WINAPI ParaHangingIndent(HWND window, int increase, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(IndentHanging(rec, increase, repaint));
}
extern "C" int WINAPI ParaIndentTwips(HWND window, int dLeft, int dRight, int dFirst, int repaint) {
    PARA_EXPORT(IndentTwips(rec, dLeft, dRight, dFirst, repaint));
}
extern "C" int WINAPI ParaNormal(HWND window, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(ResetParagraphs(rec, repaint));
}
extern "C" int WINAPI VyrSetParaShading(HWND window, int shading, int repaint) {
    PARA_EXPORT(SetParaShading(rec, shading, repaint));
}
extern "C" int WINAPI VyrSetParaSpacing(HWND window, int before, int after, int between, int repaint) {
    PARA_EXPORT(SetParaSpacing(rec, before, after, between, repaint));
}
extern "C" int WINAPI VyrSetPflags(HWND window, DWORD bits, int set, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(SetParaPflags(rec, bits, set, repaint));
}
extern "C" int WINAPI VyrSetParaBkColor(HWND window, int askDialog, COLORREF color, int repaint) {
    NoteCall(__func__);
    PARA_EXPORT(SetParaBkColor(rec, askDialog, color, repaint));
}
