#pragma once

// What other subsystems may call of the control foundation.

#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/messages.h"
#include "foundation/module.h"
