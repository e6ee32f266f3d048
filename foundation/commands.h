#pragma once

// The command identifiers of the menu "VyrMenu", the accelerator table and the
// dispatch are what a host sends, so the public header names them (CMD_);
// this header stays for the resource scripts and internal code that include
// it, and holds only internal names (none yet).
#include "foundation/vyr.h"
