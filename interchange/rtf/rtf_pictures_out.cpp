// Pictures, objects, controls, shapes and drawing objects as RTF.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "format/font_table.h"
#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_writer.h"
#include "layout/layout.h"
#include "objects/objects.h"

namespace {


// Stops at the first byte that fails and returns 0, so callers can chain it with the group calls.
// A count of 0 writes nothing and succeeds, which is why the metafile and control writers test
// their sizes before they come here.
int HexBytes(InstanceRecord* rec, RtfWriteState* s, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!WriteRtfHexByte(rec, s, data[i])) return 0;
    return 1;
}

// The scan accepts ".gif" in either letter case anywhere in the name, not just at its end. OR with
// 32 lowers a letter, and a NUL turns into 32, which matches none of the three letters, so the
// chain of tests stops before it reads past the string.
bool LinksGif(const FontEntry& e) {
    if (!e.linkFileName) return false;
    for (const char* p = e.linkFileName; *p; ++p)
        if (p[0] == '.' && (p[1] | 32) == 'g' && (p[2] | 32) == 'i' && (p[3] | 32) == 'f') return true;
    return false;
}

// Head puts the picture in a group with the delay and the loop count, Frame in a starred group
// with the delay alone, and Plain adds no group at all.
enum class AnimRole { Plain, Head, Frame };

// A picture is Head when its chain names no head or names this very id: with headPict 7, picture 7
// is Head and picture 8 is Frame. RTFW_ANIM_FRAMES overrides that test, so a frame written by
// WriteRtfAnimFrames cannot turn into a Head and start the chain over again.
AnimRole RoleOf(const RtfWriteState* s, const FontEntry& e, int pictId) {
    if (!e.anim) return AnimRole::Plain;
    AnimRole role = (s->flags & RTFW_ANIM_FRAMES) ? AnimRole::Frame
                    : (e.anim->headPict == 0 || e.anim->headPict == pictId) ? AnimRole::Head
                                                                            : AnimRole::Frame;
    return LinksGif(e) ? AnimRole::Plain : role;  // the GIF file carries the animation
}

// A resolution of zero or less falls back to 96, so the pixel to twip conversions that divide by
// it cannot divide by zero.
int ResX(const InstanceRecord* rec) { return rec->resX > 0 ? rec->resX : 96; }
int ResY(const InstanceRecord* rec) { return rec->resY > 0 ? rec->resY : 96; }

// Writes the bits of a Windows metafile; the handle stays the entry's.
int WriteMetaBits(InstanceRecord* rec, RtfWriteState* s, HMETAFILE meta) {
    // The call without a buffer only asks for the size, and the second one must deliver exactly
    // that many bytes. A null handle gives size 0 and ends in the same reported error.
    const UINT size = meta ? GetMetaFileBitsEx(meta, 0, nullptr) : 0;
    std::vector<uint8_t> bits(size);
    if (!size || GetMetaFileBitsEx(meta, size, bits.data()) != size)
        return ReportError(rec, MSG_METAFILE_ACCESS_ERROR, "WriteRtfMetafile"), 0;
    return HexBytes(rec, s, bits.data(), bits.size());
}

// The goal is the natural size in twips and the scale is the percentage that turns it into the
// shown size. For 2880 twips shown at 72 points the scale is 72 * 2000 / 2880 = 50. With asGiven,
// or with no usable natural size to divide by, the shown size itself becomes the goal, 72 * 20 =
// 1440, at 100 percent.
int WriteGoal(InstanceRecord* rec, RtfWriteState* s, const char* goal, const char* scale, bool asGiven, long long twips,
              int points) {
    if (asGiven || twips <= 0) return RtfWord(rec, s, goal, (long long)points * 20) && RtfWord(rec, s, scale, 100);
    return RtfWord(rec, s, goal, twips) && RtfWord(rec, s, scale, (long long)points * 2000 / twips);
}

// Each backslash becomes four, because it is escaped once for the field instruction and once more
// for RTF. A name with a blank is put in quotes, since the field would otherwise end the name at
// that blank.
std::string LinkNameForField(const char* name) {
    std::string out;
    bool blank = false;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\')
            out += "\\\\\\\\";
        else
            out += *p;
        blank = blank || *p == ' ';
    }
    return blank ? "\"" + out + "\"" : out;
}

// For text whose backslashes are already doubled by the caller. The flag is raised for this one
// call, and its earlier state comes back on success and failure alike, so a caller that had set it
// keeps it.
int WriteRawText(InstanceRecord* rec, RtfWriteState* s, const std::string& text) {
    const uint32_t saved = s->flags & RTFW_RAW_BACKSLASH;
    s->flags |= RTFW_RAW_BACKSLASH;
    const int ok = WriteRtfText(rec, s, text.data(), int(text.size()));
    s->flags = (s->flags & ~RTFW_RAW_BACKSLASH) | saved;
    return ok;
}

// Writes the name and value groups of one shape property. With a null value it returns while the
// "sp" and "sv" groups are still open: the caller writes the value itself and must then end both
// groups.
int WriteShapeProp(InstanceRecord* rec, RtfWriteState* s, const char* name, const char* value) {
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "sp") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "sn") ||
        !WriteRtfText(rec, s, name, lstrlenA(name)) || !EndRtfGroup(rec, s) || !BeginRtfGroup(rec, s) ||
        !RtfWord(rec, s, "sv"))
        return 0;
    if (!value) return 1;
    return WriteRtfText(rec, s, value, lstrlenA(value)) && EndRtfGroup(rec, s) && EndRtfGroup(rec, s);
}

}  // namespace

int WriteRtfShapeProp(InstanceRecord* rec, RtfWriteState* s, const char* name, const char* value) {
    return WriteShapeProp(rec, s, name, value);
}

// Takes the handle, kind and sizes from the font entry, which is what lets the enhanced metafile
// and DIB writers reuse it by changing the entry first. An id without an entry writes nothing and
// counts as success.
int WriteRtfMetafile(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "pict")) return 0;
    const bool iso = e->pictKind == PICT_METAFILE_ISO;
    // Pixels to twips, multiplied in 64 bits before the division: 192 pixels at 96 per inch give
    // 192 * 1440 / 96 = 2880.
    const long long w = (long long)e->origWidth * 1440 / ResX(rec);
    const long long h = (long long)e->origHeight * 1440 / ResY(rec);
    // The isotropic kind gives its stored sizes as they stand. The other kind needs hundredths of
    // a millimetre, so 2880 twips become 2880 * 2540 / 1440 = 5080.
    if (iso) {
        if (!RtfWord(rec, s, "wmetafile", 7) || !RtfWord(rec, s, "picw", e->origWidth) || !RtfWord(rec, s, "pich", e->origHeight))
            return 0;
    } else if (!RtfWord(rec, s, "wmetafile", 8) || !RtfWord(rec, s, "picw", w * 2540 / 1440) ||
               !RtfWord(rec, s, "pich", h * 2540 / 1440)) {
        return 0;
    }
    if (!WriteGoal(rec, s, "picwgoal", "picscalex", iso, w, e->pictWidth) ||
        !WriteGoal(rec, s, "pichgoal", "picscaley", iso, h, e->pictHeight) ||
        !RtfWord(rec, s, "zxpicalign", e->vertAlign))
        return 0;
    return WriteMetaBits(rec, s, e->hMeta) && EndRtfGroup(rec, s);
}

// Writes the picture twice: the enhanced form in a starred "shppict" group, then a converted
// Windows metafile in "nonshppict". A reader picks the one it understands, so both must describe
// the same entry.
int WriteRtfEnhMetafile(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    const long long w = (long long)e->origWidth * 1440 / ResX(rec);
    const long long h = (long long)e->origHeight * 1440 / ResY(rec);
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") || !RtfWord(rec, s, "shppict") || !BeginRtfGroup(rec, s) ||
        !RtfWord(rec, s, "pict") || !RtfWord(rec, s, "emfblip") || !RtfWord(rec, s, "picw", w * 2500 / 1440) ||
        !RtfWord(rec, s, "pich", h * 2500 / 1440) || !RtfWord(rec, s, "picwgoal", w) || !RtfWord(rec, s, "pichgoal", h) ||
        !RtfWord(rec, s, "zxpicalign", e->vertAlign))
        return 0;
    const UINT size = e->hEnhMeta ? GetEnhMetaFileBits(e->hEnhMeta, 0, nullptr) : 0;
    std::vector<uint8_t> bits(size);
    if (!size || GetEnhMetaFileBits(e->hEnhMeta, size, bits.data()) != size)
        return ReportError(rec, MSG_METAFILE_ACCESS_ERROR, "WriteRtfMetafile"), 0;
    if (!HexBytes(rec, s, bits.data(), bits.size()) || !EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;

    // A Windows metafile copy for readers without the enhanced form.
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "nonshppict")) return 0;
    // The conversion needs a reference device context. It is released before the result is tested,
    // so the error return below does not leak it.
    HDC dc = CreateCompatibleDC(nullptr);
    const UINT wmfSize = GetWinMetaFileBits(e->hEnhMeta, 0, nullptr, MM_ANISOTROPIC, dc);
    std::vector<uint8_t> wmf(wmfSize);
    HMETAFILE copy = nullptr;
    if (wmfSize && GetWinMetaFileBits(e->hEnhMeta, wmfSize, wmf.data(), MM_ANISOTROPIC, dc) == wmfSize)
        copy = SetMetaFileBitsEx(wmfSize, wmf.data());
    if (dc) DeleteDC(dc);
    if (!copy) return ReportError(rec, MSG_METAFILE_RECREATE_ERROR, "WriteRtfMetafile"), 0;
    // WriteRtfMetafile looks the entry up again by id, so the copy is lent to the entry for the
    // length of that call. Setting the kind to PICT_METAFILE also selects the branch that writes
    // sizes in hundredths of a millimetre.
    const HMETAFILE savedMeta = e->hMeta;
    const int savedKind = e->pictKind, savedSize = e->imageSize;
    e->hMeta = copy;
    e->pictKind = PICT_METAFILE;
    e->imageSize = int(wmfSize);
    const int ok = WriteRtfMetafile(rec, s, pictId);
    // The entry gets its own values back before the result is looked at, so a failed write cannot
    // leave it pointing at the copy that is deleted next.
    e->hMeta = savedMeta;
    e->pictKind = savedKind;
    e->imageSize = savedSize;
    DeleteMetaFile(copy);
    return ok && EndRtfGroup(rec, s);
}

// The conversion leaves its metafile in the font entry, where WriteRtfMetafile finds it. A
// conversion that gives no handle returns 0 and so ends the write.
int WriteRtfDibAsMetafile(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    // The whole entry is kept by value. It is put back through a new FontAt call, not through e,
    // so the restore does not depend on the entry still being at the same address.
    const FontEntry saved = *e;
    HMETAFILE meta = ConvertDibToMetafile(rec, pictId);
    int ok = 0;
    if (meta) {
        ok = WriteRtfMetafile(rec, s, pictId);
        DeleteMetaFile(meta);
    }
    *FontAt(rec, pictId) = saved;
    return ok;
}

// Writes a control as a starred group, which readers that do not know it skip. The size words give
// the stored size as it is and the shown size in twips, 20 to the point.
int WriteRtfCtl(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") || !RtfWord(rec, s, "zxcontrol") || !RtfWord(rec, s, "zxctl") ||
        !RtfWord(rec, s, "picw", e->origWidth) || !RtfWord(rec, s, "pich", e->origHeight) ||
        !RtfWord(rec, s, "picwgoal", (long long)e->pictWidth * 20) ||
        !RtfWord(rec, s, "pichgoal", (long long)e->pictHeight * 20) || !RtfWord(rec, s, "zxpicalign", e->vertAlign))
        return 0;
    // The size is kept apart from the block: never more than the block holds.
    const SIZE_T held = e->hInfo ? GlobalSize(e->hInfo) : 0;
    // The block is locked only when the recorded size is positive and fits in it. Otherwise info
    // stays null and the write ends with an error before HexBytes could read past the block.
    const void* info = e->hInfo && e->infoSize > 0 && SIZE_T(e->infoSize) <= held ? GlobalLock(e->hInfo) : nullptr;
    if (!info) return ReportError(rec, MSG_BUFFER_LOCK_ERROR, "WriteRtfCtl"), 0;
    const int ok = HexBytes(rec, s, static_cast<const uint8_t*>(info), size_t(e->infoSize));
    GlobalUnlock(e->hInfo);
    return ok && EndRtfGroup(rec, s);
}

// The picture goes out as an INCLUDEPICTURE field with an empty result group, so the file carries
// the name and no image data.
int WriteRtfPictLink(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e || !e->linkFileName) return 1;
    return BeginRtfGroup(rec, s) && RtfWord(rec, s, "field") && BeginRtfGroup(rec, s) && RtfWord(rec, s, "fldinst") &&
           WriteRtfText(rec, s, "INCLUDEPICTURE ", 15) && WriteRawText(rec, s, LinkNameForField(e->linkFileName)) &&
           EndRtfGroup(rec, s) && BeginRtfGroup(rec, s) && RtfWord(rec, s, "fldrslt") && EndRtfGroup(rec, s) &&
           EndRtfGroup(rec, s);
}

// Writes the frames that follow the head, which its caller has written already. While the flag is
// set RoleOf makes each picture a Frame, so WriteRtfPicture does not call back into this loop.
int WriteRtfAnimFrames(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    s->flags |= RTFW_ANIM_FRAMES;
    int ok = 1;
    const FontEntry* e = FontAt(rec, pictId);
    // Files may hold cycles: a chain ends at a frame it already passed.
    std::vector<bool> seen(size_t(std::max(rec->totalFonts, 0)));
    // The head is marked first, so a chain that loops back to it ends there: 3, 5, 8, 3 writes
    // frames 5 and 8.
    if (pictId >= 0 && pictId < rec->totalFonts) seen[size_t(pictId)] = true;
    while (ok && e && e->anim) {
        const int next = e->anim->nextPict;
        // A next id of 0 ends the chain, as do an id outside the table, a picture already passed
        // and an entry without animation data. All of these are a normal end, not a failure.
        const FontEntry* n = next > 0 && next < rec->totalFonts && !seen[size_t(next)] ? FontAt(rec, next) : nullptr;
        if (!n || !n->anim) break;
        seen[size_t(next)] = true;
        ok = WriteRtfPicture(rec, s, next);
        e = n;
    }
    s->flags &= ~RTFW_ANIM_FRAMES;
    return ok;
}

// Opens the group the role asks for, writes the picture as a link or in the form its kind needs,
// and closes that group again. A return of 0 leaves groups open, so callers must give up the
// document at that point.
int WriteRtfPicture(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    const AnimRole role = RoleOf(s, *e, pictId);
    if (role == AnimRole::Head &&
        (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "zxanimdelay", e->anim->delay) ||
         !RtfWord(rec, s, "zxanimloops", e->anim->loops)))
        return 0;
    if (role == AnimRole::Frame && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") || !RtfWord(rec, s, "zxanimseq") ||
                                    !RtfWord(rec, s, "zxanimdelay", e->anim->delay)))
        return 0;
    int ok;
    // A linked picture goes out by name unless the control is set to embed linked pictures. An
    // empty name counts as no link.
    if (e->linkFileName && e->linkFileName[0] && !(rec->flags & FLAG_EMBED_LINKED_PICTURES)) {
        ok = WriteRtfPictLink(rec, s, pictId);
    } else {
        switch (e->pictKind) {
            case PICT_METAFILE:
            case PICT_METAFILE_ISO: ok = WriteRtfMetafile(rec, s, pictId); break;
            case PICT_EMF: ok = WriteRtfEnhMetafile(rec, s, pictId); break;
            case PICT_DIB: ok = WriteRtfDibAsMetafile(rec, s, pictId); break;
            case PICT_CONTROL: ok = WriteRtfCtl(rec, s, pictId); break;
            case PICT_FORM_FIELD: ok = WriteRtfFormField(rec, s, pictId); break;
            default:
                // No RTF form: the rest of the document still goes out.
                NoteCall("WriteRtfPicture(kind)");
                ok = 1;
                break;
        }
    }
    if (!ok) return 0;
    if (role != AnimRole::Plain && !EndRtfGroup(rec, s)) return 0;
    // The frames follow the closed head group as its siblings. Inside a shape property they would
    // land in the middle of the property's value, so there WriteRtfShape sends them after the
    // shape.
    if (role == AnimRole::Head && !(s->flags & RTFW_PICT_IN_SHAPE)) return WriteRtfAnimFrames(rec, s, pictId);
    return 1;
}

// Writes the object's stored data and then a metafile as the "result" that readers show when they
// cannot run the object. With FLAG_NO_OLE nothing is written and the call still succeeds.
int WriteRtfObject(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e || (rec->flags & FLAG_NO_OLE)) return 1;
    // An entry without a live object has no stream to write: its picture stays.
    if (!e->oleObject) return e->hMeta ? WriteRtfMetafile(rec, s, pictId) : 1;
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "object")) return 0;
    // Type 1 is written as embedded and type 5 as a control. Any other type goes out as an
    // automatic link, so a new type value needs a branch of its own here.
    if (e->oleType == 1) {
        if (!RtfWord(rec, s, "objemb") || !RtfWord(rec, s, "rsltpict")) return 0;
    } else if (e->oleType == 5) {
        if (!RtfWord(rec, s, "objocx")) return 0;
    } else if (!RtfWord(rec, s, "objautlink") || !RtfWord(rec, s, "rsltpict")) {
        return 0;
    }
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "objdata")) return 0;
    int size = 0;
    if (!GetOleStorageData(rec, pictId)) return 0;
    HGLOBAL stream = rec->oleStreamMem;
    int ok = 0;
    if (stream && VyrOleQuerySize(rec, pictId, &size)) {
        // The size is asked for apart from the stream: never more than the block holds.
        const SIZE_T held = GlobalSize(stream);
        // Uses the pointer already held for the stream if there is one and locks the block
        // otherwise. A negative size is raised to 0 before the cast, which would turn it into a
        // huge count.
        const auto* bytes = static_cast<const uint8_t*>(rec->oleStreamPtr ? rec->oleStreamPtr : GlobalLock(stream));
        if (bytes) ok = HexBytes(rec, s, bytes, std::min<SIZE_T>(held, SIZE_T(std::max(size, 0))));
        GlobalUnlock(stream);
    }
    // This function owns the stream once GetOleStorageData has delivered it. Both fields are
    // cleared with the free, so the next object does not find a dead handle or pointer.
    if (stream) GlobalFree(stream);
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
    return ok && EndRtfGroup(rec, s) && BeginRtfGroup(rec, s) && RtfWord(rec, s, "result") &&
           WriteRtfMetafile(rec, s, pictId) && EndRtfGroup(rec, s) && EndRtfGroup(rec, s);
}

// Writes a framed picture as a "shp" group: position and wrapping, the picture as a shape
// property, then a plain "shprslt" version for readers without shapes. The order of the group
// calls matters, since each step relies on what the one before left open.
int WriteRtfShape(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    // Index 0 counts as no frame. Without a usable frame the picture is written in the line of
    // text instead.
    const ParaFrame* f = e->frameIndex > 0 && e->frameIndex < rec->paraFrameCount && rec->paraFrameTable
                             ? &rec->paraFrameTable[e->frameIndex]
                             : nullptr;
    if (!f) return WriteRtfPicture(rec, s, pictId);
    const bool head = RoleOf(s, *e, pictId) == AnimRole::Head;
    if (head && (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "zxanimdelay", e->anim->delay) ||
                 !RtfWord(rec, s, "zxanimloops", e->anim->loops)))
        return 0;
    // The flag tested first wins: a frame with both bits is placed by the margin, and one with
    // neither by its paragraph.
    const char* base = (f->flags & 0x40) ? "shpbymargin" : (f->flags & 0x20) ? "shpbypage" : "shpbypara";
    // Right and bottom are edges, not sizes: x 1440 with width 2880 gives 4320. The sum is made in
    // 64 bits so that large values cannot overflow an int.
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "shp") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") ||
        !RtfWord(rec, s, "shpinst") || !RtfWord(rec, s, "shpleft", f->x) ||
        !RtfWord(rec, s, "shpright", (long long)f->x + f->width) || !RtfWord(rec, s, "shptop", f->yOffset) ||
        !RtfWord(rec, s, "shpbottom", (long long)f->yOffset + f->height) || !RtfWord(rec, s, "shpbxcolumn") ||
        !RtfWord(rec, s, base))
        return 0;
    if (f->flags & PFRAME_NO_TEXT_BESIDE) {
        if (!RtfWord(rec, s, "shpwr", 1)) return 0;
    } else if (f->flags & 0x4000) {
        if (!RtfWord(rec, s, "shpwr", 5)) return 0;
    } else if (!RtfWord(rec, s, "shpwr", 2) || !RtfWord(rec, s, "shpwrk", 0)) {
        return 0;
    }
    if (f->zOrder > 0 && !RtfWord(rec, s, "shpz", f->zOrder)) return 0;
    if (e->frameType == 1 && !RtfWord(rec, s, "zxshpalignleft")) return 0;
    if (e->frameType == 2 && !RtfWord(rec, s, "zxshpalignright")) return 0;
    if (!WriteShapeProp(rec, s, "shapeType", e->oleType == 5 ? "201" : "75")) return 0;
    const bool linked = e->linkFileName && e->linkFileName[0];
    // The name alone is written only for a linked picture that is no object and need not be
    // embedded. Everything else carries its data in "pib".
    if (!linked || e->oleType != 0 || (rec->flags & FLAG_EMBED_LINKED_PICTURES)) {
        // The null value leaves "sp" and "sv" open around the picture, and the two EndRtfGroup
        // calls below close them. The flag holds back the animation frames during that time.
        if (!WriteShapeProp(rec, s, "pib", nullptr)) return 0;
        s->flags |= RTFW_PICT_IN_SHAPE;
        const int ok = WriteRtfPicture(rec, s, pictId);
        s->flags &= ~RTFW_PICT_IN_SHAPE;
        if (!ok || !EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;
    } else {
        std::string name;
        // A shape property needs the RTF escape only, so a backslash is doubled here and not
        // written four times as in a field instruction.
        for (const char* p = e->linkFileName; *p; ++p) name += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
        if (!WriteShapeProp(rec, s, "pibName", nullptr) || !WriteRawText(rec, s, name) || !EndRtfGroup(rec, s) ||
            !EndRtfGroup(rec, s) || !WriteShapeProp(rec, s, "pibFlags", "14"))
            return 0;
    }
    // Types 0 and 3 are treated as having no object to write, here and again in the choice of the
    // "shprslt" content.
    if (e->oleType != 0 && e->oleType != 3 &&
        (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "shptxt") || !WriteRtfObject(rec, s, pictId) || !EndRtfGroup(rec, s)))
        return 0;
    if (!EndRtfGroup(rec, s) || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "shprslt")) return 0;
    const int result = e->oleType != 0 && e->oleType != 3 ? WriteRtfObject(rec, s, pictId) : WriteRtfPicture(rec, s, pictId);
    if (!result || !EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;
    // The group opened for the animation head is closed first, so the frames stand beside the
    // shape and not inside it.
    if (head) return EndRtfGroup(rec, s) && WriteRtfAnimFrames(rec, s, pictId);
    return 1;
}

// Writes the tail of a drawing object whose group the caller has opened, and closes that group at
// the end. Index 0 or an index outside the table writes nothing.
int WriteRtfDrawObject(InstanceRecord* rec, RtfWriteState* s, int frameId) {
    if (frameId < 1 || frameId >= rec->paraFrameCount || !rec->paraFrameTable) return 1;
    const ParaFrame& f = rec->paraFrameTable[frameId];
    // A text box still has its inner text group open at this point, and it must end before the
    // drawing properties that follow.
    if ((f.flags & PFRAME_TEXT_BOX) && !EndRtfGroup(rec, s)) return 0;
    if (f.flags & PFRAME_LINE) {
        // End points relative to the object's corner. For width 600 and height 200, orientation 0
        // runs from (0,0) to (600,0), 1 to (0,200), 2 from (0,200) up to (600,0), and any other
        // value from (0,0) to (600,200).
        long long y1 = 0, x2 = f.width, y2 = f.height;
        if (f.lineOrient == 0) y2 = 0;
        if (f.lineOrient == 1) x2 = 0;
        if (f.lineOrient == 2) y1 = f.height, y2 = 0;
        if (!RtfWord(rec, s, "dpptx", 0) || !RtfWord(rec, s, "dppty", y1) || !RtfWord(rec, s, "dpptx", x2) ||
            !RtfWord(rec, s, "dppty", y2))
            return 0;
    }
    if (!RtfWord(rec, s, "dpx", f.x) || !RtfWord(rec, s, "dpy", f.yOffset) || !RtfWord(rec, s, "dpxsize", f.width) ||
        !RtfWord(rec, s, "dpysize", f.height))
        return 0;
    // Dotted is tested first and so wins when both bits are set. With neither bit the line is
    // hollow.
    const char* line = (f.flags & 0x800) == 0x800 ? "dplinedot" : (f.flags & 0x400) ? "dplinesolid" : "dplinehollow";
    return RtfWord(rec, s, line) && RtfWord(rec, s, "dplinecor", GetRValue(f.lineColor)) &&
           RtfWord(rec, s, "dplinecog", GetGValue(f.lineColor)) && RtfWord(rec, s, "dplinecob", GetBValue(f.lineColor)) &&
           RtfWord(rec, s, "dplinew", f.lineWidth) && RtfWord(rec, s, "dpfillbgcr", GetRValue(f.fillColor)) &&
           RtfWord(rec, s, "dpfillbgcg", GetGValue(f.fillColor)) && RtfWord(rec, s, "dpfillbgcb", GetBValue(f.fillColor)) &&
           RtfWord(rec, s, "dpfillpat", f.filled) && EndRtfGroup(rec, s);
}
