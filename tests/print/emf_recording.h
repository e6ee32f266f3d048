/*
 * Lets a test draw into an enhanced metafile and then ask what was drawn. The test draws on `dc`
 * and calls `Close`, which ends the metafile and enumerates it through `Proc`; that callback sorts
 * the records into the vectors. The lists are therefore empty until `Close` has run, and the
 * queries only read them. The object owns both handles and can be moved but not copied.
 */
#pragma once

// An enhanced-metafile DC referenced to the screen, and what was drawn into
// it: texts with their positions, bitmaps, and pen moves.
#include <windows.h>

#include <string>
#include <vector>

struct DrawnText {
    std::string text;
    int x;
    int y;
    int right;  // x plus the widths the call gave its characters
};

class Recording {
public:
    Recording() {
        HDC screen = GetDC(nullptr);
        dc = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
        ReleaseDC(nullptr, screen);
    }
    // A recording that was never closed still owns an open metafile DC, which has to be ended
    // first; the handle that yields is then deleted. After `Close`, `dc` is null and only `emf` is
    // left to free.
    ~Recording() {
        if (dc) DeleteEnhMetaFile(CloseEnhMetaFile(dc));
        if (emf) DeleteEnhMetaFile(emf);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    Recording(Recording&& other) noexcept { *this = std::move(other); }
    // The handles are swapped, not overwritten, so whatever this object held passes to `other` and
    // is freed by its destructor.
    Recording& operator=(Recording&& other) noexcept {
        std::swap(dc, other.dc);
        std::swap(emf, other.emf);
        types = std::move(other.types);
        texts = std::move(other.texts);
        stretchX = std::move(other.stretchX);
        stretches = std::move(other.stretches);
        moves = std::move(other.moves);
        fills = std::move(other.fills);
        return *this;
    }
    // Clearing `dc` keeps the destructor from ending the metafile a second time. No target DC is
    // needed for the enumeration because `Proc` reads the records without playing them.
    void Close() {
        emf = CloseEnhMetaFile(dc);
        dc = nullptr;
        EnumEnhMetaFile(nullptr, emf, Proc, this, nullptr);
    }
    int Count(DWORD type) const {
        int n = 0;
        for (DWORD t : types) n += t == type;
        return n;
    }
    // Joined with no separator, so a phrase split over several text calls can still be found.
    std::string AllText() const {
        std::string s;
        for (const DrawnText& d : texts) s += d.text;
        return s;
    }
    // The first text call that holds the words; null when none does.
    const DrawnText* Find(const std::string& words) const {
        // The words must lie within a single call. The result points into `texts` and lives only
        // as long as that vector is unchanged.
        for (const DrawnText& d : texts)
            if (d.text.find(words) != std::string::npos) return &d;
        return nullptr;
    }
    HDC dc = nullptr;
    HENHMETAFILE emf = nullptr;
    std::vector<DWORD> types;
    std::vector<DrawnText> texts;
    std::vector<int> stretchX;
    std::vector<RECT> stretches;  // destination boxes of the bitmaps
    std::vector<POINT> moves;     // pen positions moved to
    std::vector<RECT> fills;      // bounds of filled regions and pattern blits

private:
    static int CALLBACK Proc(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
        auto* self = reinterpret_cast<Recording*>(data);
        self->types.push_back(record->iType);
        if (record->iType == EMR_EXTTEXTOUTW || record->iType == EMR_EXTTEXTOUTA) {
            const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
            // String and width offsets count bytes from the start of the record, not from the text
            // structure.
            const char* base = reinterpret_cast<const char*>(record) + t->emrtext.offString;
            std::string s;
            for (DWORD i = 0; i < t->emrtext.nChars; ++i)
                s += record->iType == EMR_EXTTEXTOUTW ? char(reinterpret_cast<const WCHAR*>(base)[i]) : base[i];
            int right = t->emrtext.ptlReference.x;
            // Without widths `right` stays equal to x. With x = 100 and widths 10, 12 and 8 it
            // becomes 130.
            if (t->emrtext.offDx) {
                const INT* dx = reinterpret_cast<const INT*>(reinterpret_cast<const char*>(record) + t->emrtext.offDx);
                for (DWORD i = 0; i < t->emrtext.nChars; ++i) right += dx[i];
            }
            self->texts.push_back({s, t->emrtext.ptlReference.x, t->emrtext.ptlReference.y, right});
        }
        if (record->iType == EMR_STRETCHDIBITS) {
            const auto* s = reinterpret_cast<const EMRSTRETCHDIBITS*>(record);
            self->stretchX.push_back(s->xDest);
            self->stretches.push_back({s->xDest, s->yDest, s->xDest + s->cxDest, s->yDest + s->cyDest});
        }
        if (record->iType == EMR_FILLRGN) {
            const RECTL& b = reinterpret_cast<const EMRFILLRGN*>(record)->rclBounds;
            self->fills.push_back({b.left, b.top, b.right, b.bottom});
        }
        if (record->iType == EMR_BITBLT) {
            const auto* b = reinterpret_cast<const EMRBITBLT*>(record);
            self->fills.push_back({b->xDest, b->yDest, b->xDest + b->cxDest, b->yDest + b->cyDest});
        }
        if (record->iType == EMR_MOVETOEX) {
            const POINTL& p = reinterpret_cast<const EMRMOVETOEX*>(record)->ptl;
            self->moves.push_back({p.x, p.y});
        }
        // Zero would end the enumeration early.
        return 1;
    }
};
