#pragma once

#include "foundation/messages.h"

// Texts of messages 0 to 159; a null entry is a slot without text.
extern const char* const kMessageTexts[MESSAGE_TEXT_COUNT];
