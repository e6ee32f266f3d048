#pragma once

// What other subsystems may call of the formatting model.

#include "format/font_table.h"
#include "format/para_format.h"
#include "format/sections.h"
