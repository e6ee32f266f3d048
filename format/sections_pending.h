#pragma once

// The find-or-add of paragraph formats that header and footer blocks need,
// until the paragraph-format tables provide it.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

// Id of the record equal to the one asked for (the hint first), appended when
// there is none; -1 when the table cannot grow.
int FindOrAddParaId(InstanceRecord* rec, int hintId, int leftIndent, int rightIndent, int firstIndent, int tabId,
                    int bulletId, int auxId, int aux1Id, int styleId, int shading, uint32_t pflags, int spaceBefore,
                    int spaceAfter, int spaceBetween, COLORREF bkColor, uint32_t flags);
