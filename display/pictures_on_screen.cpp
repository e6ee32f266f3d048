#include "display/display.h"
#include "foundation/instance.h"

// Until pictures are drawn, a picture's place is filled with the background.
int DrawObjectSpace(InstanceRecord* rec, HDC dc, int x, int y, const RECT& rect, int fontId, int count) {
    return DrawTextSegment(rec, dc, x, y, rect, nullptr, nullptr, 0);
}

// Without a document palette every colour stands for itself.
int MergePicturePalette(InstanceRecord* rec, HDC dc, const RGBQUAD* colours, int count, COLORREF* mapped,
                        int mappedCount) {
    return 1;
}

int RedrawPictureControls(InstanceRecord* rec) { return 1; }
