#pragma once

// Checked readers shared by pagination, the break rules and the frame
// builder: every index that comes from the document (paragraph, cell, row,
// frame, section ids) is looked up only inside its table.

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "format/hdrftr.h"
#include "foundation/instance.h"

namespace pages {

// Row and cell flags read by layout (the table records' own bits).
constexpr uint32_t kRowHeader = 0x4;
constexpr uint32_t kCellVMerged = 0x10;
constexpr uint32_t kCellVAlignCenter = 0x1000;
constexpr uint32_t kCellVAlignBottom = 0x2000;
constexpr uint32_t kCellBkColor = 0x4000;

inline const ParaFormat* ParaOf(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return nullptr;
    return &rec->paraTable[rl->para];
}
inline uint32_t ParaFlags(const InstanceRecord* rec, int line) {
    const ParaFormat* p = ParaOf(rec, line);
    return p ? p->flags : 0;
}
inline uint32_t ParaFlags2(const InstanceRecord* rec, int line) {
    const ParaFormat* p = ParaOf(rec, line);
    return p ? p->pflags : 0;
}
inline uint32_t LineFlags(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl ? rl->flags : 0;
}
inline uint32_t InfoFlags(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->info ? rl->info->flags : 0;
}
inline bool IsHdrFtrPara(const InstanceRecord* rec, int line) { return (ParaFlags(rec, line) & PFLAG_HDRFTR_MASK) != 0; }

// Cell id of the line when it names a cell of the table, else 0.
inline int CellOf(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->cellTable || rl->cell <= 0 || rl->cell >= rec->cellCount) return 0;
    return rl->cell;
}
inline CellRecord* Cell(const InstanceRecord* rec, int cell) {
    return rec->cellTable && cell > 0 && cell < rec->cellCount ? &rec->cellTable[cell] : nullptr;
}
inline RowRecord* Row(const InstanceRecord* rec, int row) {
    return rec->rowTable && row > 0 && row < rec->rowCount ? &rec->rowTable[row] : nullptr;
}
inline int RowOfCell(const InstanceRecord* rec, int cell) {
    const CellRecord* c = Cell(rec, cell);
    return c && Row(rec, c->row) ? c->row : 0;
}
inline int RowOfLine(const InstanceRecord* rec, int line) { return RowOfCell(rec, CellOf(rec, line)); }

// Paragraph frame of the line when it names one of the table (1..count - 1).
inline int FrameOf(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->paraFrameTable || rl->paraFrame <= 0 || rl->paraFrame >= rec->paraFrameCount) return 0;
    return rl->paraFrame;
}
inline ParaFrame* PFrame(const InstanceRecord* rec, int frame) {
    return rec->paraFrameTable && frame > 0 && frame < rec->paraFrameCount ? &rec->paraFrameTable[frame] : nullptr;
}

inline int SectIndex(const InstanceRecord* rec, int sect) {
    return sect >= 0 && sect < rec->sectionCount ? sect : 0;
}
inline SectionRecord& Sect(const InstanceRecord* rec, int sect) { return rec->sectionTable[SectIndex(rec, sect)]; }
inline SectionLinks& Links(const InstanceRecord* rec, int sect) {
    return rec->sectionLinksTable[SectIndex(rec, sect)];
}
// A column count from a file may be 0 or negative: it divides.
inline int Columns(const InstanceRecord* rec, int sect) {
    int n = Sect(rec, sect).columns;
    return n < 1 ? 1 : n;
}

// Layout units of an inch value (truncated) and of twips.
inline int InchY(const InstanceRecord* rec, float inches) { return int(float(rec->printerResY) * inches); }
inline int InchX(const InstanceRecord* rec, float inches) { return int(float(rec->printerResX) * inches); }
inline int TwipsY(const InstanceRecord* rec, int twips) { return MulDiv(twips, rec->printerResY, 1440); }
inline int TwipsX(const InstanceRecord* rec, int twips) { return MulDiv(twips, rec->printerResX, 1440); }
// Layout units to screen pixels.
inline int ScreenY(const InstanceRecord* rec, int v) {
    return rec->printerResY > 0 ? MulDiv(v, rec->resY, rec->printerResY) : v;
}
inline int ScreenX(const InstanceRecord* rec, int v) {
    return rec->printerResX > 0 ? MulDiv(v, rec->resX, rec->printerResX) : v;
}

inline PageInfo* Page(const InstanceRecord* rec, int page) {
    return rec->pageTable && page >= 0 && page <= std::max(rec->maxPages, rec->pageCount - 1) ? &rec->pageTable[page] : nullptr;
}

}  // namespace pages

// Test seam: off, WrapAhead remembers no cut and every round cuts its lines again.
void SetWrapRoundMemo(bool on);
// Test seam: off, a page pass lays its page out again from the top after
// every frame it places, never going on where it stands.
void SetPagePassTakeUp(bool on);
