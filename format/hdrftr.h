#pragma once

// Header and footer blocks of the text: at the start of each section, runs of
// header/footer paragraphs between one-character delimiter lines (17 header,
// 16 footer, 25 first-page header, 26 first-page footer).

#include <cstdint>

struct InstanceRecord;

// Documents of this many lines or more are not repaginated at once after a
// block change.
constexpr int HDRFTR_REPAGINATE_LINES = 5000;

struct HdrFtrState {
    int showHdrFtr;             // headers and footers are shown in page mode
    int hdrFtrBlocks;           // header/footer editing is on: every section has its blocks
    int sectionsDirty;          // a section break went away: the blocks must go back to their section starts
    int curPageHdrFtrLines[4];  // for curPage: first and last text line of its header, then of its footer
};

// The delimiter flag of a kind character (17, 16, 25, 26), 0 for any other.
uint32_t HdrFtrDelimFlag(int kind);
// The header/footer bits of the line's paragraph format (0 for a body line).
uint32_t LineHdrFtrKind(const InstanceRecord* rec, int line);

int SetHdrFtrDelimFlag(InstanceRecord* rec, int line, int kind);
int MarkHdrFtrDelimiters(InstanceRecord* rec, int firstLine, int lastLine);
// 1; puts each section's blocks back at its start and drops stray ones.
int MoveHdrFtrToSectStart(InstanceRecord* rec, int repaint);
// A new empty block of the kind at the start of the section; 0 when the line
// table cannot take three lines more or no paragraph format can be had.
int InsertHdrFtrBlock(InstanceRecord* rec, int kind, int section);
// 0 outside page mode or when a block cannot be inserted.
int ToggleHdrFtrEdit(InstanceRecord* rec);
// 0 outside print view or when a block cannot be inserted.
int ToggleHdrFtrView(InstanceRecord* rec);
