/* The public header as a C host compiles it: the sizes of its records and a
   few of its numbers, for a test to compare with what C++ sees. */
#include "foundation/vyr.h"

int CViewCreateParamsSize(void) { return (int)sizeof(CreateParams); }
int CViewFontEnumBufferSize(void) { return (int)sizeof(FontEnumBuffer); }
int CViewTabSetSize(void) { return (int)sizeof(TabSet); }
unsigned long CViewFlags(void) { return FLAG_STORE_MESSAGES | FLAG2_NO_CARET; }
int CViewCommandRange(void) { return CMD_LAST - CMD_FIRST; }
int CViewLastMessage(void) { return MSG_DELETE_FIRST_FOOTER_PROMPT; }
