#include "display/display.h"
#include "foundation/instance.h"

// The background picture is drawn by the frame and background painters;
// until they exist nothing is drawn.
int DrawBackgroundPicture(InstanceRecord* rec, HDC dc) { return 1; }

// The footnote painter wraps and measures footnote texts; until it exists
// they take no room.
int DrawWrappedText(InstanceRecord* rec, HDC dc, int x, int y, int line, int length, int width, int toScreen,
                    int draw) {
    return 0;
}
