#pragma once

// Tab sets: a fixed table of TAB_TABLE_SIZE sets with a find-or-add rule.
// Id 0 is the empty set (default stops every defaultTabWidth).  The table
// fields (tabTable, tabTableHandle, tabCount, defaultTabWidth) sit in the
// FontTables block.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/vyr.h"

struct InstanceRecord;

constexpr int TAB_TABLE_SIZE = 300;
constexpr int DEFAULT_TAB_WIDTH = 720;    // twips
constexpr int TAB_REPLACE_DISTANCE = 30;  // twips, inclusive
constexpr int TAB_CLEAR_DISTANCE = 45;    // twips, exclusive

// TabSet, the stop kinds TAB_... and the leaders TAB_LEADER_... are the
// hosts' as well: they live in the public header.
static_assert(sizeof(TabSet) == 184, "TabSet is part of the host interface");
static_assert(offsetof(TabSet, pos) == 4 && offsetof(TabSet, type) == 84 && offsetof(TabSet, leader) == 164,
              "TabSet layout");

// Id of an equal set, or of the new copy; 0 for an empty set; the hint when
// the table is full and nothing can be reclaimed (message 115).
int FindOrAddTabId(InstanceRecord* rec, int hint, const TabSet* set);
// The set of an id, or the empty set for an id outside the table.
const TabSet* TabSetOf(const InstanceRecord* rec, int tabId);
// The default stop width to step by: defaultTabWidth, or 720 when that is not above 0.
int EffectiveTabWidth(const InstanceRecord* rec);

int SetTabStop(InstanceRecord* rec, int type, int position, int leader, int repaint);
int ClearTabStop(InstanceRecord* rec, int position, int repaint);
int ClearAllTabStops(InstanceRecord* rec, int repaint);
// Commands 734 (ask: the stop comes from "SetTabParam") and 667.
int SetTab(InstanceRecord* rec, int ask);
int ClearAllTabs(InstanceRecord* rec);
// Command 666: clears the stop chosen in "ClearTabParam".
int RunClearTabDialog(InstanceRecord* rec);
// A click on the ruler where no marker is hit: clears the stop near x or sets one there.
int RulerClickTab(InstanceRecord* rec, UINT mouseMessage, int x);
