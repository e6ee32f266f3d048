#pragma once

// What other subsystems may call of pictures and embedded objects.

#include "objects/decoders/jpg_tables.h"
