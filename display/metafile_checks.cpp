/*
 * Decides, one metafile record at a time, whether its parameters, object indexes and bitmaps fit
 * the size it states. MetafileRecordIsWhole takes the 16-bit format: object indexes first, then
 * the table of fixed lengths, then a length formula per function, and last the bitmap records.
 * EnhRecordIsWhole takes the enhanced format, with limits on coordinates before the lengths. Both
 * rely on DibHeaderIsSane and DibColourTableBytes for bitmaps. The checks keep no state and
 * measure against the record's own size field, so the caller must first make sure that this many
 * bytes are really there.
 */
#include "display/metafile_checks.h"

#include <cstring>

// The player of the window system reads a record's parameters as its function
// says, whatever size the record gives: a record from a file that is shorter
// than its parameters would be read past its end.  Only records whose
// parameters lie inside them are played; functions not listed here are left
// out.

namespace {

struct Fixed {
    uint16_t function;
    uint16_t words;  // parameter words at least
};

// A function found here is judged by its row alone. A record of variable length must not be added,
// since its own case in MetafileRecordIsWhole would then no longer be reached.
constexpr Fixed FIXED_RECORDS[] = {
    {0x001E, 0},   // SAVEDC
    {0x0035, 0},   // REALIZEPALETTE
    {0x0102, 1},   // SETBKMODE
    {0x0103, 1},   // SETMAPMODE
    {0x0104, 1},   // SETROP2
    {0x0105, 1},   // SETRELABS
    {0x0106, 1},   // SETPOLYFILLMODE
    {0x0107, 1},   // SETSTRETCHBLTMODE
    {0x0108, 1},   // SETTEXTCHAREXTRA
    {0x0127, 1},   // RESTOREDC
    {0x012C, 1},   // SELECTCLIPREGION
    {0x012D, 1},   // SELECTOBJECT
    {0x012E, 1},   // SETTEXTALIGN
    {0x0139, 1},   // RESIZEPALETTE
    {0x01F0, 1},   // DELETEOBJECT
    {0x0201, 2},   // SETBKCOLOR
    {0x0209, 2},   // SETTEXTCOLOR
    {0x020A, 2},   // SETTEXTJUSTIFICATION
    {0x020B, 2},   // SETWINDOWORG
    {0x020C, 2},   // SETWINDOWEXT
    {0x020E, 2},   // SETVIEWPORTEXT
    {0x020F, 2},   // OFFSETWINDOWORG
    {0x0211, 2},   // OFFSETVIEWPORTORG
    {0x0213, 2},   // LINETO
    {0x0214, 2},   // MOVETO
    {0x0220, 2},   // OFFSETCLIPRGN
    {0x0228, 2},   // FILLREGION
    {0x0231, 2},   // SETMAPPERFLAGS
    {0x0234, 1},   // SELECTPALETTE
    {0x02FA, 5},   // CREATEPENINDIRECT
    {0x02FB, 9},   // CREATEFONTINDIRECT: the face is read up to its terminator
    {0x02FC, 4},   // CREATEBRUSHINDIRECT
    {0x0149, 1},   // SETLAYOUT
    {0x0410, 4},   // SCALEWINDOWEXT
    {0x0412, 4},   // SCALEVIEWPORTEXT
    {0x0415, 4},   // EXCLUDECLIPRECT
    {0x0416, 4},   // INTERSECTCLIPRECT
    {0x0418, 4},   // ELLIPSE
    {0x0419, 4},   // FLOODFILL
    {0x041B, 4},   // RECTANGLE
    {0x041F, 4},   // SETPIXEL
    {0x0429, 4},   // FRAMEREGION
    {0x0548, 5},   // EXTFLOODFILL
    {0x061C, 6},   // ROUNDRECT
    {0x061D, 6},   // PATBLT
    {0x0817, 8},   // ARC
    {0x081A, 8},   // PIE
    {0x0830, 8},   // CHORD
    {0x012A, 1},   // INVERTREGION
    {0x012B, 1},   // PAINTREGION
};

// Does no bounds check, so the number of parameters has to be compared before each use.
uint16_t Param(const METARECORD* r, size_t i) { return r->rdParm[i]; }

}  // namespace

// How many leading parameters are object-table indexes.
int IndexParams(uint16_t function) {
    // Indexes are counted only where they lead the parameters, because MetafileRecordIsWhole tests
    // the first words in order.
    switch (function) {
        case 0x012D:  // SELECTOBJECT
        case 0x01F0:  // DELETEOBJECT
        case 0x0234:  // SELECTPALETTE
        case 0x012C:  // SELECTCLIPREGION
        case 0x012A:  // INVERTREGION
        case 0x012B:  // PAINTREGION
        case 0x0035:  // REALIZEPALETTE uses the selected one: none
            return function == 0x0035 ? 0 : 1;
        case 0x0228:  // FILLREGION: region, brush
        case 0x0429:  // FRAMEREGION: region, brush, then sizes
            return 2;
        default:
            return 0;
    }
}

// The objectCount is the size of the object table; an index equal to it is already outside.
bool MetafileRecordIsWhole(const METARECORD* record, int objectCount) {
    if (!record || record->rdSize < 3) return false;
    // Sizes count 16-bit words, and the first 3 are the size itself (two words) and the function.
    // A record of size 5 thus has 2 parameters.
    const size_t params = size_t(record->rdSize) - 3;
    const uint16_t f = record->rdFunction;
    const int indexes = IndexParams(f);
    // Must come before the loop, which reads that many parameters.
    if (params < size_t(indexes)) return false;
    for (int i = 0; i < indexes; ++i)
        if (int(record->rdParm[i]) >= objectCount) return false;
    for (const Fixed& k : FIXED_RECORDS)
        if (k.function == f) {
            // The 9 words before the face name and 16 words for its 32 bytes make 25, more than
            // the table row alone asks for.
            if (f == 0x02FB && params < 9 + 16) return false;  // a face of 32 bytes with its end
            return params >= k.words;
        }
    switch (f) {
        case 0x0521: {  // TEXTOUT: count, the string, y, x
            if (params < 1) return false;
            size_t n = Param(record, 0);
            // The string is padded to whole words: 5 characters take 3, so with the count and the
            // two coordinates 6 are needed.
            return params >= 1 + (n + 1) / 2 + 2;
        }
        case 0x0A32: {  // EXTTEXTOUT: y, x, count, options, [rectangle], the string, [widths]
            if (params < 4) return false;
            size_t n = Param(record, 2);
            // The rectangle is there only if one of the two options is set. Five clipped
            // characters need 4 + 4 + 3 = 11 words.
            size_t need = 4 + ((Param(record, 3) & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0) + (n + 1) / 2;
            return params >= need;
        }
        case 0x0324:  // POLYGON
        case 0x0325: {  // POLYLINE
            if (params < 1) return false;
            // Each point is two words, so 3 points need 7 words with the count.
            return params >= 1 + 2 * size_t(Param(record, 0));
        }
        case 0x0538: {  // POLYPOLYGON: count, the counts, the points
            if (params < 1) return false;
            size_t polys = Param(record, 0);
            // The list of counts must be inside the record before the loop adds it up. Two
            // polygons of 3 and 4 points need 1 + 2 + 14 = 17 words.
            if (params < 1 + polys) return false;
            size_t points = 0;
            for (size_t i = 0; i < polys; ++i) points += Param(record, 1 + i);
            return params >= 1 + polys + 2 * points;
        }
        case 0x00F7:    // CREATEPALETTE: version, count, entries
        case 0x0037:    // SETPALENTRIES: start, count, entries
        case 0x0436: {  // ANIMATEPALETTE
            if (params < 2) return false;
            // A palette entry is 4 bytes, two words; the two leading words are the start or
            // version and the count.
            return params >= 2 + 2 * size_t(Param(record, 1));
        }
        case 0x0626: {  // ESCAPE: function, byte count, data
            if (params < 2) return false;
            // The count is in bytes and rounds up to words: 5 bytes of data need 2 + 3 words.
            return params >= 2 + (size_t(Param(record, 1)) + 1) / 2;
        }
        default:
            // The first test is what refuses unknown functions, since DibRecordIsWhole accepts a
            // record that has no bitmap.
            return DibParamOffset(record) != -1 && DibRecordIsWhole(record);
    }
}

// Gives the number of parameter words before the bitmap header. -1 means that the function carries
// no bitmap, -2 that it could but this record is the short form without one.
int DibParamOffset(const METARECORD* record) {
    switch (record->rdFunction) {
        case META_STRETCHDIB: return 11;
        case META_DIBSTRETCHBLT: return record->rdSize > 12 ? 10 : -2;
        case META_DIBBITBLT: return record->rdSize > 12 ? 8 : -2;
        case META_SETDIBTODEV: return 9;
        case META_DIBCREATEPATTERNBRUSH: return 2;
        default: return -1;
    }
}

// The colour-table bytes a DIB header asks the player to read.
int64_t DibColourTableBytes(const BITMAPINFOHEADER& h) {
    // At 8 bits or fewer a count of 0 means the full table: 8 bits give 256 entries of 4 bytes,
    // 1024 in all. Deeper bitmaps have only the entries they state.
    int64_t colours = h.biClrUsed;
    if (h.biBitCount <= 8 && colours == 0) colours = int64_t(1) << h.biBitCount;
    int64_t bytes = colours * 4;
    // With the plain 40-byte header the three colour masks follow it as 12 extra bytes; a longer
    // header holds them itself and biSize already counts them.
    if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) bytes += 12;
    return bytes;
}

// Bounds the header fields before sizes are worked out from them. It looks at the header alone;
// whether the data fits the record is for the callers to test.
bool DibHeaderIsSane(const BITMAPINFOHEADER& h) {
    if (h.biSize < sizeof h || h.biPlanes != 1) return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 16 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return false;
    // A negative height marks a bitmap stored from the top down. It is widened before the sign
    // changes, because the smallest 32-bit value has no positive counterpart.
    int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (h.biWidth <= 0 || h.biWidth > 32767 || height == 0 || height > 32767) return false;
    // At most 64 Mi pixels: 8192 by 8192 just passes, although each side alone could be up to
    // 32767.
    if (int64_t(h.biWidth) * height > (int64_t(64) << 20)) return false;
    if (h.biBitCount <= 8 && h.biClrUsed > (DWORD(1) << h.biBitCount)) return false;
    if (h.biClrUsed > 65536) return false;
    switch (h.biCompression) {
        case BI_RGB: return true;
        case BI_BITFIELDS: return h.biBitCount == 16 || h.biBitCount == 32;
        // Run-length data has no size that follows from width and height, so biSizeImage must be
        // given; such bitmaps must also be stored bottom up.
        case BI_RLE8: return h.biBitCount == 8 && h.biHeight > 0 && h.biSizeImage > 0;
        case BI_RLE4: return h.biBitCount == 4 && h.biHeight > 0 && h.biSizeImage > 0;
        default: return false;
    }
}

bool DibRecordIsWhole(const METARECORD* record) {
    int offset = DibParamOffset(record);
    if (offset == -1) return true;  // no bitmap in it
    // Widened before doubling, as the size is in words and the rest of this function counts bytes.
    size_t bytes = size_t(record->rdSize) * 2;
    if (offset == -2) {
        // The form without a bitmap: rop (2 words) and the coordinates.
        size_t words = record->rdFunction == META_DIBSTRETCHBLT ? 9 : 7;
        // The 6 bytes are the record header. For the 7-word form that makes 20 bytes, a record
        // size of 10.
        return bytes >= 6 + 2 * words;
    }
    size_t at = 6 + size_t(offset) * 2;
    if (bytes < at + sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    // Copied out because a bitmap header inside a record of 16-bit words need not be aligned for
    // its 32-bit fields.
    memcpy(&h, reinterpret_cast<const uint8_t*>(record) + at, sizeof h);
    if (!DibHeaderIsSane(h)) return false;
    // Adds up in 64 bits where the pixel data starts, counted from the beginning of the record:
    // the parameters, the header and the colour table.
    int64_t need = int64_t(at) + h.biSize + DibColourTableBytes(h);
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
        int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
        // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which round up to 8
        // double words or 32 bytes.
        need += ((int64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4 * height;
    } else if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        if (h.biSizeImage == 0) return false;
        need += h.biSizeImage;
    } else {
        return false;
    }
    return need <= int64_t(bytes);
}

namespace {

// Reads at a byte offset from the start of the record, header included, without a bounds check;
// callers compare nSize first.
uint32_t Dword(const ENHMETARECORD* r, size_t byteOffset) {
    uint32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t*>(r) + byteOffset, 4);
    return v;
}

// A bitmap a record points at with (offset, size) pairs of its header and bits.
bool EnhBitmapIsWhole(const ENHMETARECORD* r, size_t fields, bool bitsOptional) {
    const uint32_t size = r->nSize;
    uint32_t offBmi = Dword(r, fields), cbBmi = Dword(r, fields + 4);
    uint32_t offBits = Dword(r, fields + 8), cbBits = Dword(r, fields + 12);
    if (cbBmi == 0 && bitsOptional) return true;  // a blit without a source
    // Each size is compared with what is left after its offset. Adding offset and size in 32 bits
    // could wrap round to a small number and pass.
    if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits) return false;
    if (cbBmi < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    memcpy(&h, reinterpret_cast<const uint8_t*>(r) + offBmi, sizeof h);
    // The header and the colour table must both lie in the header block, as the pixels have an
    // offset of their own.
    if (!DibHeaderIsSane(h) || h.biSize > cbBmi || int64_t(h.biSize) + DibColourTableBytes(h) > int64_t(cbBmi))
        return false;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) return h.biSizeImage <= cbBits;
    int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    return ((int64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4 * height <= int64_t(cbBits);
}

// The source rectangle of a blit lies inside its bitmap and the extents are
// small enough to rasterise.
bool EnhBlitIsSane(const ENHMETARECORD* r, size_t xSrc, size_t cxSrc, size_t offBmi, size_t destExtent) {
    // Runs after EnhBitmapIsWhole in the same condition, because it reads the header through an
    // offset that only that check has bounded.
    constexpr int32_t LIMIT = 1 << 20;
    if (Dword(r, offBmi + 4) == 0) return true;  // no source bitmap
    BITMAPINFOHEADER h;
    memcpy(&h, reinterpret_cast<const uint8_t*>(r) + Dword(r, offBmi), sizeof h);
    int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    int32_t x = int32_t(Dword(r, xSrc)), y = int32_t(Dword(r, xSrc + 4));
    int32_t cx = int32_t(Dword(r, cxSrc)), cy = int32_t(Dword(r, cxSrc + 4));
    // The sums are made in 64 bits, so a large x and cx cannot wrap. In a bitmap 100 wide, x 60
    // with cx 40 passes and cx 41 does not.
    if (x < 0 || y < 0 || cx <= 0 || cy <= 0 || x + int64_t(cx) > width || y + int64_t(cy) > height) return false;
    int32_t dx = int32_t(Dword(r, destExtent)), dy = int32_t(Dword(r, destExtent + 4));
    // Destination extents may be negative, which mirrors the picture, so the limit applies on both
    // sides.
    return dx > -LIMIT && dx < LIMIT && dy > -LIMIT && dy < LIMIT;
}

}  // namespace

// Coordinates, extents and scales of drawing records stay within 2^20: the
// player rasterises what it is given, and a shape millions of pixels across
// takes it seconds.
bool EnhCoordinatesAreSane(const ENHMETARECORD* r) {
    constexpr int32_t LIMIT = 1 << 20;
    switch (r->iType) {
        case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX:
        case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX: case EMR_SETBRUSHORGEX: case EMR_SETPIXELV:
        case EMR_OFFSETCLIPRGN: case EMR_MOVETOEX: case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT:
        case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: case EMR_ANGLEARC: case EMR_ELLIPSE:
        case EMR_RECTANGLE: case EMR_ROUNDRECT: case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_EXTFLOODFILL:
        case EMR_LINETO: case EMR_ARCTO: case EMR_POLYDRAW:
            break;
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: {
            // The six floats of the transform stand at bytes 8 to 31.
            for (size_t at = 8; at + 4 <= 32; at += 4) {
                float v;
                memcpy(&v, reinterpret_cast<const uint8_t*>(r) + at, 4);
                // Written as a negated range test so that a NaN, for which both comparisons are
                // false, is refused as well.
                if (!(v > -1e4f && v < 1e4f)) return false;
            }
            return true;
        }
        default:
            // Among these are the records with 16-bit points, whose coordinates cannot reach the
            // limit anyway.
            return true;
    }
    // Goes through the whole record after type and size, so bounding rectangles and point counts
    // are held to the same limit as the coordinates.
    for (size_t at = 8; at + 4 <= r->nSize; at += 4) {
        int32_t v;
        memcpy(&v, reinterpret_cast<const uint8_t*>(r) + at, 4);
        if (v < -LIMIT || v > LIMIT) return false;
    }
    return true;
}

// Types without a case are refused, so a new record type must be given its length here before it
// can pass.
bool EnhRecordIsWhole(const ENHMETARECORD* r, int objectCount) {
    // Type and size take 8 bytes, and enhanced records come in multiples of 4.
    if (!r || r->nSize < 8 || r->nSize % 4) return false;
    if (r->nSize >= 12 && !EnhCoordinatesAreSane(r)) return false;
    const uint64_t size = r->nSize;
    auto at_least = [&](uint64_t n) { return size >= n; };
    auto index_ok = [&](size_t at, bool stock) {
        if (!at_least(at + 4)) return false;
        uint32_t i = Dword(r, at);
        // Stock objects have the top bit set and are not in the table. Only SELECTOBJECT allows
        // them; creating or deleting needs a real table index.
        if (stock && (i & 0x80000000u)) return true;
        // The test for a positive count comes first because a negative one would turn into a huge
        // unsigned limit.
        return objectCount > 0 && i < uint32_t(objectCount);
    };
    switch (r->iType) {
        case EMR_HEADER: return at_least(88);
        case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
            // The count is at byte 24 and the points start at 28, 8 bytes each, or 4 in the 16-bit
            // forms. The sum is in 64 bits, so a large count cannot wrap.
            return at_least(28) && size >= 28 + 8 * uint64_t(Dword(r, 24));
        case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16:
        case EMR_POLYLINETO16:
            return at_least(28) && size >= 28 + 4 * uint64_t(Dword(r, 24));
        // Each point carries one more byte for its type: 9 bytes here, 5 with 16-bit points.
        case EMR_POLYDRAW: return at_least(28) && size >= 28 + 9 * uint64_t(Dword(r, 24));
        case EMR_POLYDRAW16: return at_least(28) && size >= 28 + 5 * uint64_t(Dword(r, 24));
        case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
            if (!at_least(32)) return false;
            uint64_t polys = Dword(r, 24), points = Dword(r, 28);
            uint64_t point = (r->iType == EMR_POLYPOLYLINE || r->iType == EMR_POLYPOLYGON) ? 8 : 4;
            // Must precede the loop, which reads one count per polygon. Two polygons with 10
            // points in all need 32 + 8 + 80 = 120 bytes, or 80 with 16-bit points.
            if (size < 32 + 4 * polys + point * points) return false;
            uint64_t sum = 0;
            for (uint64_t i = 0; i < polys; ++i) sum += Dword(r, size_t(32 + 4 * i));
            // The separate counts may not add up to more points than the record declares, since
            // only the declared total was measured.
            return sum <= points;
        }
        case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
        case EMR_SETBRUSHORGEX: case EMR_OFFSETCLIPRGN: case EMR_MOVETOEX: case EMR_LINETO:
            return at_least(16);
        case EMR_EOF: {
            if (!at_least(20)) return false;
            uint64_t n = Dword(r, 8), off = Dword(r, 12);
            // The palette at the end is optional; its offset matters only when there are entries.
            return n == 0 || off + 4 * n <= size;
        }
        case EMR_SETPIXELV: return at_least(20);
        case EMR_SETMAPPERFLAGS: case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
        case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
        case EMR_RESTOREDC: case EMR_SETARCDIRECTION: case EMR_SETMITERLIMIT: case EMR_SELECTCLIPPATH:
        case EMR_SETICMMODE: case EMR_SETLAYOUT:
            return at_least(12);
        case EMR_SAVEDC: case EMR_REALIZEPALETTE: case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_CLOSEFIGURE:
        case EMR_FLATTENPATH: case EMR_WIDENPATH: case EMR_ABORTPATH: case EMR_SETMETARGN:
            return true;
        case EMR_EXCLUDECLIPRECT: case EMR_INTERSECTCLIPRECT: case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX:
        case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_EXTFLOODFILL: case EMR_FILLPATH: case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH:
            return at_least(24);
        case EMR_SETWORLDTRANSFORM: return at_least(32);
        case EMR_MODIFYWORLDTRANSFORM: return at_least(36);
        case EMR_ANGLEARC: return at_least(28);
        case EMR_ROUNDRECT: return at_least(32);
        case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: return at_least(40);
        case EMR_SELECTOBJECT: return index_ok(8, true);
        case EMR_DELETEOBJECT: case EMR_SELECTPALETTE: return index_ok(8, false);
        case EMR_CREATEPEN: return at_least(28) && index_ok(8, false);
        case EMR_CREATEBRUSHINDIRECT: return at_least(24) && index_ok(8, false);
        case EMR_CREATEPALETTE:
            // The double word at 12 holds the palette version in its low half and the number of
            // entries in its high half.
            return at_least(16) && index_ok(8, false) && size >= 16 + 4 * uint64_t(Dword(r, 12) >> 16);
        case EMR_SETPALETTEENTRIES:
            return at_least(20) && index_ok(8, false) && size >= 20 + 4 * uint64_t(Dword(r, 16));
        case EMR_RESIZEPALETTE: return at_least(16) && index_ok(8, false);
        case EMR_EXTCREATEFONTINDIRECTW: return at_least(12 + sizeof(LOGFONTW)) && index_ok(8, false);
        case EMR_GDICOMMENT: return at_least(12) && 12 + uint64_t(Dword(r, 8)) <= size;
        case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: {
            if (!at_least(76)) return false;
            uint64_t chars = Dword(r, 44), offString = Dword(r, 48), offDx = Dword(r, 72);
            uint64_t unit = r->iType == EMR_EXTTEXTOUTW ? 2 : 1;
            // The count is in characters, so the wide form needs two bytes for each.
            if (offString + chars * unit > size) return false;
            // The spacing array is optional: an offset of 0 means none, otherwise it has 4 bytes
            // per character.
            return chars == 0 || offDx == 0 || offDx + 4 * chars <= size;
        }
        // A plain blit has no source extent of its own, so the destination extent at byte 32
        // serves for both.
        case EMR_BITBLT: return at_least(100) && EnhBitmapIsWhole(r, 84, true) && EnhBlitIsSane(r, 44, 32, 84, 32);
        case EMR_STRETCHBLT:
            return at_least(108) && EnhBitmapIsWhole(r, 84, true) && EnhBlitIsSane(r, 44, 100, 84, 32);
        case EMR_SETDIBITSTODEVICE:
            // Here too one extent, at byte 40, is used for source and destination; STRETCHDIBITS
            // below has a separate destination extent at 72.
            return at_least(76) && EnhBitmapIsWhole(r, 48, false) && EnhBlitIsSane(r, 32, 40, 48, 40);
        case EMR_STRETCHDIBITS:
            return at_least(80) && EnhBitmapIsWhole(r, 48, false) && EnhBlitIsSane(r, 32, 40, 48, 72);
        case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
            return at_least(32) && index_ok(8, false) && EnhBitmapIsWhole(r, 16, false);
        case EMR_EXTCREATEPEN: {
            if (!at_least(52) || !index_ok(8, false)) return false;
            // The style entries of a user-defined dash pattern follow the fixed part, 4 bytes
            // each.
            if (size < 52 + 4 * uint64_t(Dword(r, 48))) return false;
            // A header size of 0 means that the pen has no pattern bitmap, so there is nothing
            // more to measure.
            return Dword(r, 16) == 0 || EnhBitmapIsWhole(r, 12, false);
        }
        default:
            return false;  // regions, other bitmaps, colour spaces: left out
    }
}
