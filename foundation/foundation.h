#pragma once

// What other subsystems may call of the control foundation.

#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/module.h"
#include "foundation/string_utils.h"
