#include <climits>
#include <cstring>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"

// The picture services that documents being read need before the picture
// loaders exist: making metafiles, bitmaps and control windows from checked
// bits, splitting packed DIBs, animation chains and link names.

namespace {

// A locked view of a movable global block, unlocked on every path.
class GlobalView {
public:
    explicit GlobalView(HGLOBAL block) : block_(block), bytes_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~GlobalView() {
        if (bytes_) GlobalUnlock(block_);
    }
    GlobalView(const GlobalView&) = delete;
    GlobalView& operator=(const GlobalView&) = delete;
    uint8_t* bytes() const { return bytes_; }
    size_t size() const { return bytes_ ? GlobalSize(block_) : 0; }

private:
    HGLOBAL block_;
    uint8_t* bytes_;
};

HGLOBAL CopyToGlobal(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count + 1);
    if (!block) return nullptr;
    void* to = GlobalLock(block);
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    if (count) memcpy(to, bytes, count);
    GlobalUnlock(block);
    return block;
}

FontEntry* PictureEntry(InstanceRecord* rec, int id) {
    FontEntry* entry = rec ? FontAt(rec, id) : nullptr;
    return entry && entry->inUse && (entry->style & CSTYLE_PICTURE) ? entry : nullptr;
}

// A new DIB picture entry taking over both blocks; -1 (blocks freed) when no slot is free.
int NewDibEntry(InstanceRecord* rec, HGLOBAL info, int infoBytes, HGLOBAL image, int imageBytes, int widthPix,
                int heightPix, int intoId = -1) {
    int id = intoId >= 0 ? intoId : AllocFontSlot(rec);
    if (id < 0) {
        GlobalFree(info);
        GlobalFree(image);
        return -1;
    }
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.pictKind = PICT_DIB;
    e.hInfo = info;
    e.infoSize = infoBytes;
    e.hImage = image;
    e.imageSize = imageBytes;
    e.origWidth = widthPix;
    e.origHeight = heightPix;
    e.pictHeight = rec->resY > 0 ? heightPix * 72 / rec->resY : 0;
    e.pictWidth = rec->resX > 0 ? widthPix * 72 / rec->resX : 0;
    e.oleType = 0;
    return id;
}

}  // namespace

extern "C" HGLOBAL WINAPI VyrFileToMem(LPCSTR fileName, int* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    if (!fileName || !*fileName) return nullptr;
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length{};
    HGLOBAL block = nullptr;
    // The size travels as a positive int; anything larger cannot be held.
    if (GetFileSizeEx(file, &length) && length.QuadPart >= 0 && length.QuadPart < INT_MAX) {
        int size = int(length.QuadPart);
        if (sizeOut) *sizeOut = size;
        block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size) + 1);
        if (!block) {
            ReportError(nullptr, MSG_OUT_OF_MEMORY, "VyrFileToMem");
        } else if (auto* bytes = static_cast<uint8_t*>(GlobalLock(block))) {
            int done = 0;
            while (done < size) {
                DWORD got = 0;
                if (!ReadFile(file, bytes + done, DWORD(size - done), &got, nullptr) || got == 0) break;
                done += int(got);
            }
            bytes[size] = 0;
            GlobalUnlock(block);
            if (done != size) {
                GlobalFree(block);
                block = nullptr;
            }
        } else {
            GlobalFree(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
    return block;
}

HMETAFILE HandleToMetafile(InstanceRecord* rec, HGLOBAL block) {
    NoteCall(__func__);
    HMETAFILE meta = nullptr;
    {
        GlobalView view(block);
        if (!CheckWmfBits(view.bytes(), view.size())) return nullptr;
        meta = SetMetaFileBitsEx(UINT(WmfDeclaredBytes(view.bytes())), view.bytes());
    }
    if (meta) GlobalFree(block);
    return meta;
}

HENHMETAFILE HandleToEnhMetafile(InstanceRecord* rec, HGLOBAL block) {
    NoteCall(__func__);
    HENHMETAFILE meta = nullptr;
    {
        GlobalView view(block);
        if (!CheckEmfBits(view.bytes(), view.size())) return nullptr;
        meta = SetEnhMetaFileBits(UINT(EmfDeclaredBytes(view.bytes())), view.bytes());
    }
    if (meta) GlobalFree(block);
    return meta;
}

int DIB2Bitmap(InstanceRecord* rec, HDC dc, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e || e->pictKind != PICT_DIB || !e->hInfo || !e->hImage) return 0;
    GlobalView info(e->hInfo), image(e->hImage);
    DibLayout layout;
    if (info.size() < size_t(DIB_HEADER_MIN) || !CheckDibHeader(info.bytes(), &layout) ||
        info.size() < size_t(layout.infoBytes) || int64_t(image.size()) < layout.imageBytes)
        return 0;
    HDC useDC = dc ? dc : rec->hdcWindow;
    if (!useDC) return 0;
    HBITMAP bitmap = TrackGdi(CreateDIBitmap(useDC, reinterpret_cast<BITMAPINFOHEADER*>(info.bytes()), CBM_INIT,
                                             image.bytes(), reinterpret_cast<BITMAPINFO*>(info.bytes()), DIB_RGB_COLORS));
    if (!bitmap) return 0;
    DeleteGdi(e->hBitmap);
    e->hBitmap = bitmap;
    return 1;
}

ControlWindowSeam gControlWindowSeam;  // tests only; set before controls are made

HWND CreateControlWindow(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return nullptr;
    int widthPix = MulDiv(e->pictWidth, rec->resX, 72), heightPix = MulDiv(e->pictHeight, rec->resY, 72);
    HWND result = reinterpret_cast<HWND>(1);
    if (e->pictKind == PICT_CONTROL) {
        ControlInfo control;
        {
            GlobalView view(e->hInfo);
            // The record is the document's: exactly 68 bytes with its class name ended inside.
            if (e->infoSize != int(sizeof(ControlInfo)) || view.size() < sizeof(ControlInfo)) return nullptr;
            memcpy(&control, view.bytes(), sizeof control);
        }
        if (!memchr(control.className, 0, sizeof control.className) || !control.className[0]) return nullptr;
        DWORD style = ControlWindowStyle(control.style);
        HWND window = gControlWindowSeam
                          ? gControlWindowSeam(control.className, style, widthPix, heightPix, control.controlId)
                          : CreateWindowExA(0, control.className, "", style, rec->clientRect.right, rec->clientRect.bottom,
                                            widthPix, heightPix, rec->hWnd, reinterpret_cast<HMENU>(INT_PTR(control.controlId)),
                                            gModuleInstance, nullptr);
        if (!window) {
            ReportError(rec, MSG_CONTROL_WINDOW_ERROR, nullptr);
            return nullptr;
        }
        e->hControl = window;
        result = window;
    }
    SetPictCharMetrics(rec, id, heightPix, widthPix, 1);
    e->origHeight = heightPix;
    e->origWidth = widthPix;
    e->pointSize = e->pictHeight;
    return result;
}

DWORD ControlWindowStyle(DWORD style) {
    // Hidden child windows only: the painter shows them in place, and a popup
    // would leave the control's area.
    return ((style & 0xABB0FFFFu) | 0x44000000u) & ~DWORD(WS_POPUP);
}

int Bitmap2DIB(InstanceRecord* rec, HBITMAP bitmap) {
    NoteCall(__func__);
    BITMAP bm{};
    if (!rec || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1) return -1;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    int64_t imageBytes = (int64_t(bm.bmWidth) * 24 + 31) / 32 * 4 * bm.bmHeight;
    if (imageBytes > INT_MAX / 2) return -1;
    header.biSizeImage = DWORD(imageBytes);
    HGLOBAL info = CopyToGlobal(&header, sizeof header);
    HGLOBAL image = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(imageBytes) + 1);
    if (!info || !image) {
        if (info) GlobalFree(info);
        if (image) GlobalFree(image);
        ReportError(rec, MSG_OUT_OF_MEMORY, "Bitmap2DIB");
        return -1;
    }
    HDC dc = GetDC(nullptr);
    int lines = 0;
    {
        GlobalView infoView(info), imageView(image);
        BITMAPINFO* bi = reinterpret_cast<BITMAPINFO*>(infoView.bytes());
        if (dc && bi && imageView.bytes()) lines = GetDIBits(dc, bitmap, 0, UINT(bm.bmHeight), imageView.bytes(), bi, DIB_RGB_COLORS);
    }
    if (dc) ReleaseDC(nullptr, dc);
    if (lines != bm.bmHeight) {
        GlobalFree(info);
        GlobalFree(image);
        return -1;
    }
    return NewDibEntry(rec, info, int(sizeof header), image, int(imageBytes), bm.bmWidth, bm.bmHeight);
}

int ExtractDIB(InstanceRecord* rec, HGLOBAL packed, int intoId) {
    NoteCall(__func__);
    if (!rec) return -1;
    HGLOBAL info = nullptr, image = nullptr;
    DibLayout layout{};
    int widthPix = 0, heightPix = 0;
    {
        GlobalView view(packed);
        if (view.size() < size_t(DIB_HEADER_MIN) || !CheckDibHeader(view.bytes(), &layout) ||
            int64_t(view.size()) < layout.infoBytes + layout.imageBytes) {
            ReportError(rec, MSG_DIB_CREATE_ERROR, "ExtractDIB");
            return -1;
        }
        widthPix = ReadI32(view.bytes() + 4);
        heightPix = ReadI32(view.bytes() + 8);
        info = CopyToGlobal(view.bytes(), size_t(layout.infoBytes));
        image = CopyToGlobal(view.bytes() + layout.infoBytes, size_t(layout.imageBytes));
    }
    if (!info || !image) {
        if (info) GlobalFree(info);
        if (image) GlobalFree(image);
        ReportError(rec, MSG_OUT_OF_MEMORY, "ExtractDIB");
        return -1;
    }
    return NewDibEntry(rec, info, layout.infoBytes, image, int(layout.imageBytes), widthPix,
                       heightPix < 0 ? -heightPix : heightPix, intoId);
}

int AllocAnimInfo(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return 0;
    if (!e->anim) {
        auto* anim = static_cast<AnimInfo*>(MemAlloc(sizeof(AnimInfo)));
        if (!anim) return 0;
        memset(anim, 0, sizeof *anim);
        e->anim = anim;
    }
    return 1;
}

extern "C" int WINAPI VyrSetAnimInfo(HWND window, int id, int loops, int delay) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !PictureEntry(rec, id) || !AllocAnimInfo(rec, id)) return 0;
    AnimInfo* anim = rec->fontTable[id].anim;
    if (loops >= 0 || loops == -2) anim->loops = anim->loopsLeft = loops;
    if (delay >= 0) anim->delay = delay;
    if (!anim->shownPict) anim->shownPict = id;
    return 1;
}

int AddAnimPict(InstanceRecord* rec, int head, int frame, int delay) {
    if (!PictureEntry(rec, head) || !PictureEntry(rec, frame)) return 0;
    if (delay < 0) return 1;
    // A frame given as the head stands for its chain's head.
    if (const AnimInfo* a = rec->fontTable[head].anim; a && a->headPict > 0 && a->headPict != head) head = a->headPict;
    if (head == frame || !PictureEntry(rec, head)) return 0;
    FontEntry& frameEntry = rec->fontTable[frame];
    // A frame already in a chain would make a second path into it, or a cycle.
    if (frameEntry.anim && (frameEntry.anim->headPict != 0 || frameEntry.anim->nextPict != 0)) return 0;
    if (!AllocAnimInfo(rec, head) || !AllocAnimInfo(rec, frame)) return 0;
    AnimInfo* headAnim = rec->fontTable[head].anim;
    if (headAnim->headPict != 0 && headAnim->headPict != head) return 0;
    if (!headAnim->shownPict) headAnim->shownPict = head;
    // The walk stops after as many steps as the table has entries.
    int last = head;
    for (int steps = 0; steps < rec->totalFonts; ++steps) {
        const FontEntry* e = PictureEntry(rec, last);
        int next = e && e->anim ? e->anim->nextPict : 0;
        if (next <= 0 || next == head || next == frame || !PictureEntry(rec, next)) break;
        last = next;
    }
    rec->fontTable[last].anim->nextPict = frame;
    frameEntry.anim->headPict = head;
    frameEntry.anim->nextPict = 0;
    frameEntry.anim->delay = delay;
    return 1;
}

extern "C" int WINAPI VyrAddAnimPict(HWND window, int head, int frame, int delay) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? AddAnimPict(rec, head, frame, delay) : 0;
}

int SetPictLinkName(InstanceRecord* rec, int id, const char* name) {
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return 0;
    MemFree(e->linkFileName);
    e->linkFileName = nullptr;
    if (name && *name) {
        size_t n = strnlen(name, LINK_NAME_MAX);
        auto* copy = static_cast<char*>(MemAlloc(int(n) + 1));
        if (!copy) return 0;
        memcpy(copy, name, n);
        copy[n] = 0;
        e->linkFileName = copy;
    }
    return 1;
}

extern "C" int WINAPI VyrPictLinkName(HWND window, int id, int get, LPSTR name) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return 0;
    if (get) {
        if (!name) return 0;
        // A host buffer of LINK_NAME_MAX + 1 bytes holds any stored name.
        const char* stored = e->linkFileName ? e->linkFileName : "";
        size_t n = strnlen(stored, LINK_NAME_MAX);
        memcpy(name, stored, n);
        name[n] = 0;
        return 1;
    }
    // A host's name longer than a picture file name may be is not kept.
    if (name && strnlen(name, HOST_LINK_NAME_MAX + 1) > size_t(HOST_LINK_NAME_MAX)) return SetPictLinkName(rec, id, nullptr);
    return SetPictLinkName(rec, id, name);
}
