#pragma once

// Message numbers are indexes of the process-wide message-text table.  A host
// reads them from VyrGetLastMessage, so the public header names them (MSG_);
// this header holds the table's internal sizes.
#include "foundation/vyr.h"

constexpr int MESSAGE_TABLE_SLOTS = 200;
constexpr int MESSAGE_TEXT_COUNT = 160;

