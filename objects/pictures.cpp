#include "format/format.h"
#include "foundation/instance.h"
#include "objects/objects.h"

// The character metrics of a picture: its box is one character as high and as
// wide as the picture.  Alignment and frame anchors come with the pictures.
int SetPictCharMetrics(InstanceRecord* rec, int id, int heightPix, int widthPix, int anchor) {
    FontEntry* entry = FontAt(rec, id);
    if (!entry) return 1;
    entry->height = heightPix > 0 ? heightPix : 1;
    entry->ascent = entry->height;
    if (entry->widths) {
        entry->widths[0] = 0;
        for (int i = 1; i < FONT_WIDTHS; ++i) entry->widths[i] = widthPix > 0 ? widthPix : 1;
    }
    return 1;
}
