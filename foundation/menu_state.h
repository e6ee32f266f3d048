#pragma once

// Menu state: which commands can run now (VyrMenuEnable) and which toggles
// are on (VyrMenuSelect), and the built-in menu set from both.

#include <windows.h>

#include <cstdint>

#include "format/para_format.h"

struct InstanceRecord;

// MF_GRAYED (1) or MF_ENABLED (0); MF_CHECKED (8) or MF_UNCHECKED (0).
int MenuEnableState(InstanceRecord* rec, int commandId);
int MenuCheckState(InstanceRecord* rec, int commandId);
// Greys and checks every item of the built-in menu but Help.
int UpdateMenuState(InstanceRecord* rec, HMENU menu);

// The items UpdateMenuState enables and checks, in menu order.
extern const int kMenuEnableItems[];
extern const int kMenuEnableItemCount;
extern const int kMenuCheckItems[];
extern const int kMenuCheckItemCount;

// What the toggles read: the style bits of the format typed text gets (or of
// the style being edited), and the cursor's paragraph format (or the edited
// style's paragraph attributes while they are being recorded).
uint32_t CurrentCharStyleBits(InstanceRecord* rec);
ParaFormat CurrentParaFormat(InstanceRecord* rec);
// The paragraph's bullet entry is a bullet (isBullet 1) or a numbering (0).
bool ParaHasBullet(const InstanceRecord* rec, const ParaFormat& para, bool isBullet);
