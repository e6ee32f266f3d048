#pragma once

// What other subsystems may call of the formatting model, and the blocks of
// the instance record that it owns.

#include <windows.h>

#include "format/bullets.h"
#include "format/char_format.h"
#include "format/char_widths.h"
#include "format/font_cache.h"
#include "format/font_create.h"
#include "format/font_table.h"
#include "format/hdrftr.h"
#include "format/para_format.h"
#include "format/sections.h"
#include "format/style_sheet.h"
#include "format/tab_sets.h"
#include "format/text_case.h"

