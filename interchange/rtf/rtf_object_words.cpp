// The control words of positioned frames, drawing objects, table rows and
// cells, fields, pictures, objects and shapes.

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "edit/edit.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

// Acts on one RTF control word: the word is looked up in a table, and the matching case changes
// the top group, the read state or the open frame, row or cell. Frame and drawing words come
// first, then words that need an open frame, then table, field, picture, object and shape words.
// Group settings are gathered until text is handed over, while the ids in the instance record say
// which frame, row and cell are open. Nested content goes to separate readers, entered and left in
// pairs. A result of -1 means the word was not handled here; other results tell the caller to go
// on, stop or abort.
constexpr uint32_t ROW_CENTER_BIT = 0x1;
constexpr uint32_t ROW_RIGHT_BIT = 0x2;
constexpr uint32_t ROW_HEADER_BIT = 0x4;
constexpr uint32_t ROW_BEFORE_READ = 0x4000;  // the row existed before this read
constexpr uint32_t CELL_MERGED_BEFORE = 0x4;  // merged into the cell before it
// The two alignment bits exclude each other by use: neither set means top, and CELL_VALIGN_BITS
// (0x1000 | 0x2000) masks both so they can be cleared together.
constexpr uint32_t CELL_VALIGN_CENTER_BIT = 0x1000;
constexpr uint32_t CELL_VALIGN_BOTTOM_BIT = 0x2000;
constexpr uint32_t CELL_VALIGN_BITS = 0x3000;
constexpr uint32_t CELL_BK_COLOR_BIT = 0x4000;
constexpr uint32_t BORDER_SOLID = 0x400;
// Contains the BORDER_SOLID bit as well (0xC00 = 0x800 | 0x400), so a test for solid alone also
// matches a dotted border, and adding dotted to solid gives dotted.
constexpr uint32_t BORDER_DOTTED = 0xC00;

// Several spellings may share one of these values, so a case can't tell which spelling was read.
// W_NONE has no entry in the table.
enum Word {
    W_NONE,
    W_PHPG, W_PVPG, W_PVMRG, W_POSXR, W_POSXC, W_POSX, W_POSY, W_POSYT, W_ABSW, W_ABSH, W_DFRMTXTX, W_NOWRAP,
    W_DO, W_DOBXPAGE, W_DOBYPAGE, W_DODHGT, W_DPTXBXMAR, W_DPTXBX, W_DPLINE, W_DPRECT, W_DPTXBXTEXT,
    W_DPPTX, W_DPPTY, W_DPX, W_DPY, W_DPXSIZE, W_DPYSIZE, W_DPLINEHOLLOW, W_DPLINESOLID, W_DPLINEDOT, W_DPLINEW,
    W_DPLINECOR, W_DPLINECOG, W_DPLINECOB, W_DPFILLBGCR, W_DPFILLBGCG, W_DPFILLBGCB, W_DPFILLBGGRAY, W_DPFILLPAT,
    W_SHP,
    W_TROWD, W_ROW, W_INTBL, W_TRHDR, W_TRGAPH, W_TRQR, W_TRQC, W_TRLEFT, W_TRRH, W_TRBRDRT, W_TRBRDRB, W_TRBRDRL,
    W_TRBRDRR, W_ZXDELCELL, W_ZXTBLEND, W_CELLX, W_CLMRG, W_CLVMRG, W_CELL, W_CLVERTALT, W_CLVERTALC, W_CLVERTALB,
    W_CLBRDRT, W_CLBRDRB, W_CLBRDRL, W_CLBRDRR, W_CLSHDNG, W_CLCBPAT,
    W_BKMKSTART, W_FIELD, W_FLDRSLT, W_FORMFIELD,
    W_OBJECT, W_SHPINST, W_SHPPICT, W_NONSHPPICT, W_SHPRSLT, W_SP, W_ZXANIMSEQ, W_ZXANIMLOOPS, W_ZXANIMDELAY, W_PICT,
};

// Built once, on the first call, and kept for the life of the program; the keys are views of
// string literals, so they stay valid. The negative spellings posnegx and posnegy share the cases
// of posx and posy, so the sign must already be in the parameter. Both clcfpat and clcbpat set the
// one cell background, and the later of the two wins.
const std::unordered_map<std::string_view, Word>& WordTable() {
    static const std::unordered_map<std::string_view, Word> table = {
        {"phpg", W_PHPG}, {"pvpg", W_PVPG}, {"pvmrg", W_PVMRG}, {"posxr", W_POSXR}, {"posxc", W_POSXC},
        {"posx", W_POSX}, {"posnegx", W_POSX}, {"posy", W_POSY}, {"posnegy", W_POSY}, {"posyt", W_POSYT},
        {"absw", W_ABSW}, {"absh", W_ABSH}, {"dfrmtxtx", W_DFRMTXTX}, {"nowrap", W_NOWRAP},
        {"do", W_DO}, {"dobxpage", W_DOBXPAGE}, {"dobypage", W_DOBYPAGE}, {"dodhgt", W_DODHGT},
        {"dptxbxmar", W_DPTXBXMAR}, {"dptxbx", W_DPTXBX}, {"dpline", W_DPLINE}, {"dprect", W_DPRECT},
        {"dptxbxtext", W_DPTXBXTEXT}, {"dpptx", W_DPPTX}, {"dppty", W_DPPTY}, {"dpx", W_DPX}, {"dpy", W_DPY},
        {"dpxsize", W_DPXSIZE}, {"dpysize", W_DPYSIZE}, {"dplinehollow", W_DPLINEHOLLOW},
        {"dplinesolid", W_DPLINESOLID}, {"dplinedot", W_DPLINEDOT}, {"dplinew", W_DPLINEW},
        {"dplinecor", W_DPLINECOR}, {"dplinecog", W_DPLINECOG}, {"dplinecob", W_DPLINECOB},
        {"dpfillbgcr", W_DPFILLBGCR}, {"dpfillbgcg", W_DPFILLBGCG}, {"dpfillbgcb", W_DPFILLBGCB},
        {"dpfillbggray", W_DPFILLBGGRAY}, {"dpfillpat", W_DPFILLPAT}, {"shp", W_SHP},
        {"trowd", W_TROWD}, {"row", W_ROW}, {"intbl", W_INTBL}, {"trhdr", W_TRHDR}, {"trgaph", W_TRGAPH},
        {"trqr", W_TRQR}, {"trqc", W_TRQC}, {"trleft", W_TRLEFT}, {"trrh", W_TRRH}, {"trbrdrt", W_TRBRDRT},
        {"trbrdrb", W_TRBRDRB}, {"trbrdrl", W_TRBRDRL}, {"trbrdrr", W_TRBRDRR}, {"zxdelcell", W_ZXDELCELL},
        {"zxtblend", W_ZXTBLEND}, {"cellx", W_CELLX}, {"clmrg", W_CLMRG}, {"clvmrg", W_CLVMRG}, {"cell", W_CELL},
        {"clvertalt", W_CLVERTALT}, {"clvertalc", W_CLVERTALC}, {"clvertalb", W_CLVERTALB},
        {"clbrdrt", W_CLBRDRT}, {"clbrdrb", W_CLBRDRB}, {"clbrdrl", W_CLBRDRL}, {"clbrdrr", W_CLBRDRR},
        {"clshdng", W_CLSHDNG}, {"clcfpat", W_CLCBPAT}, {"clcbpat", W_CLCBPAT},
        {"bkmkstart", W_BKMKSTART}, {"field", W_FIELD}, {"fldrslt", W_FLDRSLT}, {"formfield", W_FORMFIELD},
        {"object", W_OBJECT}, {"shpinst", W_SHPINST}, {"shppict", W_SHPPICT}, {"nonshppict", W_NONSHPPICT},
        {"shprslt", W_SHPRSLT}, {"sp", W_SP}, {"zxanimseq", W_ZXANIMSEQ}, {"zxanimloops", W_ZXANIMLOOPS},
        {"zxanimdelay", W_ZXANIMDELAY}, {"pict", W_PICT}, {"zxcontrol", W_PICT},
    };
    return table;
}

// The open frame, when its id is a frame in use.
ParaFrame* OpenFrame(InstanceRecord* rec) {
    const int id = rec->rtfCurFrame;
    // Id 0 stands for no open frame, so entry 0 of the table is never returned. The id is checked
    // against the count before it is used as an index.
    if (id <= 0 || !rec->paraFrameTable || id >= rec->paraFrameCount) return nullptr;
    ParaFrame* f = &rec->paraFrameTable[id];
    return f->inUse ? f : nullptr;
}

// The open row, when its id is a row in use.
RowRecord* OpenRow(InstanceRecord* rec) {
    const int id = rec->rtfCurRow;
    if (id <= 0 || !rec->rowTable || id >= rec->rowCount) return nullptr;
    RowRecord* r = &rec->rowTable[id];
    return r->inUse ? r : nullptr;
}

// The open row when it was made by this read (older rows keep their properties).
RowRecord* NewOpenRow(InstanceRecord* rec) {
    // A row from before the read is reported as null, so the row property words simply pass over
    // it when text is read into an existing table.
    RowRecord* r = OpenRow(rec);
    return r && !(r->flags & ROW_BEFORE_READ) ? r : nullptr;
}

// The open cell, when its id is a cell in use. The pointer leads into the cell table, so callers
// fetch it again after handing over text instead of keeping it.
CellRecord* OpenCell(InstanceRecord* rec) {
    const int id = rec->rtfCurCell;
    if (id <= 0 || !rec->cellTable || id >= rec->cellCount) return nullptr;
    CellRecord* c = &rec->cellTable[id];
    return c->inUse ? c : nullptr;
}

// The width of one device pixel in twips, 1440 to the inch, rounded by MulDiv: a resolution of 96
// gives 15 and 120 gives 12. Without a usable resolution it falls back to 15, the value for 96.
int OnePixelTwips(int res) { return res > 0 ? MulDiv(1, 1440, res) : 15; }

// Replaces one byte of a colour and keeps the other two: shift 0 is red, 8 green and 16 blue. The
// top byte is cleared, and only the low eight bits of n count. With 0x112233, shift 8 and n = 0x80
// the result is 0x118033. This lets the three colour words arrive separately and in any order.
void SetColorByte(COLORREF* color, int shift, int n) {
    uint32_t v = *color & 0x00FFFFFFu;
    v &= ~(0xFFu << shift);
    v |= (static_cast<uint32_t>(n) & 0xFFu) << shift;
    *color = v;
}

// Runs a nested reader between EnterRtfReader and LeaveRtfReader. When entry is refused, the
// reader isn't called, there is nothing to leave, and ran becomes false; callers turn that into
// -1. The returned RTF_CONTINUE has no meaning in that case, so ran must be tested first.
template <typename Reader>
int RunReader(RtfReadState* st, InstanceRecord* rec, Reader reader, bool* ran) {
    if (!EnterRtfReader(st)) {
        *ran = false;
        return RTF_CONTINUE;
    }
    *ran = true;
    int r = reader(rec, st);
    LeaveRtfReader(st);
    return r;
}

// Adds one closing character to the pending text and flushes it at once, so the text goes out
// under the settings in force now. Failure of either step gives RTF_STOP. Callers that need the
// open frame or row look it up after this call.
int HandOver(InstanceRecord* rec, RtfReadState* st, int c) {
    if (!AppendRtfChar(rec, st, c)) return RTF_STOP;
    return FlushRtfText(rec, st) ? RTF_CONTINUE : RTF_STOP;
}

// Marks the group as positioned and adds the given frame bits, unless a table row is open: then
// nothing changes and the result is 0. Callers that also store a measure do so only on 1. Passing
// 0 as bits marks the group without choosing an anchor or alignment.
int Positioning(RtfGroup* g, InstanceRecord* rec, uint32_t bits) {
    if (rec->rtfCurRow) return 0;
    g->frameFlags |= bits | RTFFR_POSITIONED;
    g->groupFlags |= RTFG_POS_HERE | RTFG_POSITIONED;
    return 1;
}

}  // namespace

// The word must be a null-terminated string without its backslash, and its number must already be
// in st->param. The lookup is exact, including letter case.
int ProcessRtfObjectWord(InstanceRecord* rec, RtfReadState* st, const char* word) {
    auto found = WordTable().find(std::string_view(word));
    if (found == WordTable().end()) return -1;
    RtfGroup* g = TopRtfGroup(st);
    const int n = st->param;
    // Measures use the clamped t; colours, counts, indexes and shading use the raw n, since the
    // twips limits don't apply to them.
    const int t = ClampRtfTwips(n);
    bool ran = true;
    int r;

    switch (found->second) {
        case W_NONE: return -1;
        case W_PHPG: Positioning(g, rec, RTFFR_X_PAGE); return RTF_CONTINUE;
        case W_PVPG: Positioning(g, rec, RTFFR_Y_PAGE); return RTF_CONTINUE;
        case W_PVMRG: Positioning(g, rec, RTFFR_Y_MARGIN); return RTF_CONTINUE;
        case W_POSXR: Positioning(g, rec, RTFFR_RIGHT); return RTF_CONTINUE;
        case W_POSXC: Positioning(g, rec, RTFFR_CENTER); return RTF_CONTINUE;
        case W_POSX:
            if (Positioning(g, rec, 0)) g->frameX = t;
            return RTF_CONTINUE;
        case W_POSY:
            if (Positioning(g, rec, 0)) g->frameY = t;
            return RTF_CONTINUE;
        case W_POSYT:
            // The top of the margin area is expressed as an offset of 0 together with the margin
            // bit.
            if (Positioning(g, rec, RTFFR_Y_MARGIN)) g->frameY = 0;
            return RTF_CONTINUE;
        case W_ABSW:
            // A frame width also takes the group out of the table and drops the pending start
            // cell, so the text that follows is taken as frame text. With a row open none of this
            // happens.
            if (Positioning(g, rec, 0)) {
                g->frameWidth = t;
                g->inTable = 0;
                st->startCell = 0;
            }
            return RTF_CONTINUE;
        case W_ABSH:
            if (Positioning(g, rec, 0)) g->frameHeight = std::abs(t);
            return RTF_CONTINUE;
        case W_DFRMTXTX:
            // The distance is kept without marking the group as positioned, so this word alone
            // does not make a frame.
            if (!rec->rtfCurRow) g->frameDistance = std::abs(t);
            return RTF_CONTINUE;
        case W_NOWRAP: g->frameFlags |= RTFFR_NO_WRAP; return RTF_CONTINUE;

        case W_DO:
            // A drawing object inside an already open positioned frame is skipped whole, so frames
            // don't nest.
            if (rec->rtfCurFrame > 0 && (g->groupFlags & RTFG_POSITIONED)) {
                SkipRtfGroup(rec, st);
                return RTF_CONTINUE;
            }
            g->groupFlags |= 0x40C1;
            st->flags |= RTFF_DO_OPENED;
            // Closing the current frame here keeps the drawing's words from changing an earlier
            // frame. Until a new frame opens, the words of the second switch return -1.
            rec->rtfCurFrame = 0;
            return RTF_CONTINUE;
        case W_DOBXPAGE: g->frameFlags |= RTFFR_X_PAGE; return RTF_CONTINUE;
        case W_DOBYPAGE: g->frameFlags |= RTFFR_Y_PAGE; return RTF_CONTINUE;
        case W_DODHGT: g->frameZOrder = n; return RTF_CONTINUE;
        case W_DPTXBXMAR: g->textBoxMargin = t; return RTF_CONTINUE;
        case W_DPTXBX: g->frameFlags |= RTFFR_TEXT_BOX | RTFFR_POSITIONED; return RTF_CONTINUE;
        case W_DPLINE: {
            g->frameFlags |= RTFFR_LINE | RTFFR_POSITIONED;
            // The paragraph mark is sent after the line bits are set, so the frame looked up next
            // can receive the line's geometry.
            r = HandOver(rec, st, rec->paraChar);
            if (r != RTF_CONTINUE) return r;
            if (ParaFrame* f = OpenFrame(rec)) {
                // A value of -1 marks a coordinate as not yet read; dpptx and dppty use it to tell
                // the first end of the line from the second. Width and height start at 1 because 0
                // has a meaning of its own in the orientation test.
                f->x = -1;
                f->yOffset = -1;
                f->width = 1;
                f->height = 1;
                f->lineOrient = 0;
            }
            return RTF_CONTINUE;
        }
        case W_DPRECT:
            g->frameFlags |= RTFFR_RECT | RTFFR_POSITIONED;
            return HandOver(rec, st, rec->paraChar);
        case W_DPTXBXTEXT: g->groupFlags |= RTFG_TEXTBOX_TEXT; return RTF_CONTINUE;
        // Remembers the group depth at which the shape began.
        case W_SHP: st->shapeDepth = st->depth; return RTF_CONTINUE;
        default: break;
    }

    // The words that change the open frame count as unlisted without one.
    switch (found->second) {
        case W_DPPTX:
        case W_DPPTY:
        case W_DPX:
        case W_DPY:
        case W_DPXSIZE:
        case W_DPYSIZE:
        case W_DPLINEHOLLOW:
        case W_DPLINESOLID:
        case W_DPLINEDOT:
        case W_DPLINEW:
        case W_DPLINECOR:
        case W_DPLINECOG:
        case W_DPLINECOB:
        case W_DPFILLBGCR:
        case W_DPFILLBGCG:
        case W_DPFILLBGCB:
        case W_DPFILLBGGRAY:
        case W_DPFILLPAT: {
            ParaFrame* f = OpenFrame(rec);
            if (!f) return -1;
            const bool boxOrRect = (f->flags & (RTFFR_TEXT_BOX | RTFFR_RECT)) != 0;
            switch (found->second) {
                case W_DPPTX:
                    // The first point only sets x. The second gives the width, and x moves to the
                    // smaller of the two: points 1000 and then 400 end as x = 400, width = 600.
                    // The difference is taken in long long so it can't overflow before it is
                    // clamped.
                    if (f->x < 0) {
                        f->x = t;
                    } else {
                        long long w = static_cast<long long>(t) - f->x;
                        if (w < 0) {
                            f->x = t;
                            w = -w;
                        }
                        f->width = ClampRtfTwips(w);
                    }
                    break;
                case W_DPPTY:
                    // Works as for x, and also records the slope. Points 500 and then 200 give
                    // offset 200, height 300 and orientation 2; 200 and then 500 give offset 200,
                    // height 300 and orientation 3.
                    if (f->yOffset < 0) {
                        f->yOffset = t;
                    } else {
                        long long d = static_cast<long long>(t) - f->yOffset;
                        if (d < 0) {
                            f->yOffset = t;
                            f->height = f->minHeight = ClampRtfTwips(-d);
                            f->lineOrient = 2;
                        } else {
                            f->height = f->minHeight = ClampRtfTwips(d);
                            f->lineOrient = 3;
                        }
                        // A flat line gets orientation 0 and an upright one 1, overriding the
                        // slope. The test reads the width, so the second dpptx has to come before
                        // the second dppty.
                        if (f->height == 0) {
                            f->lineOrient = 0;
                        } else if (f->width == 0) {
                            f->lineOrient = 1;
                        }
                    }
                    break;
                case W_DPX:
                    // Boxes and rectangles take the value as their position. A line already holds
                    // its left end from dpptx, so the value is added as the drawing's origin: x =
                    // 400 with dpx 1000 gives 1400.
                    if (boxOrRect) f->x = 0;
                    f->x = ClampRtfTwips(static_cast<long long>(f->x) + t);
                    if (f->flags & RTFFR_X_PAGE) {
                        // Turns a position measured from the page edge into one measured from the
                        // left margin, which is held in inches: a margin of 1.25 takes off 1800
                        // twips, so 2160 becomes 360. The page bit is then cleared, or a later dpx
                        // on a line would take the margin off twice.
                        f->x -= static_cast<int>(st->sect.leftMargin * 1440);
                        f->flags &= ~RTFFR_X_PAGE;
                    }
                    break;
                case W_DPY:
                    // Same rule as dpx for boxes and lines, but the vertical page bit is left in
                    // place and no margin is taken off.
                    if (boxOrRect) f->yOffset = 0;
                    f->yOffset = ClampRtfTwips(static_cast<long long>(f->yOffset) + t);
                    break;
                case W_DPXSIZE:
                    // A line normally gets its width from its two points, so the size word is
                    // ignored for it unless FLAG_KEEP_DRAWING_SIZES is set. The height of a line
                    // is left alone by dpysize in either case.
                    if ((rec->flags & FLAG_KEEP_DRAWING_SIZES) || boxOrRect) f->width = t;
                    break;
                case W_DPYSIZE:
                    if (boxOrRect) f->height = f->minHeight = t;
                    break;
                // Held in the group, not the frame, and consulted when dplinew is read, so it
                // affects the widths that follow it.
                case W_DPLINEHOLLOW: g->groupFlags |= RTFG_LINE_HOLLOW; break;
                case W_DPLINESOLID: f->flags |= BORDER_SOLID; break;
                case W_DPLINEDOT: f->flags |= BORDER_DOTTED; break;
                case W_DPLINEW:
                    f->lineWidth = t;
                    // A width of at least 1 implies a solid border even when no dplinesolid was
                    // given, unless the line was declared hollow.
                    if (n >= 1 && !(g->groupFlags & RTFG_LINE_HOLLOW)) f->flags |= BORDER_SOLID;
                    break;
                case W_DPLINECOR: SetColorByte(&f->lineColor, 0, n); break;
                case W_DPLINECOG: SetColorByte(&f->lineColor, 8, n); break;
                case W_DPLINECOB: SetColorByte(&f->lineColor, 16, n); break;
                case W_DPFILLBGCR: SetColorByte(&f->fillColor, 0, n); break;
                case W_DPFILLBGCG: SetColorByte(&f->fillColor, 8, n); break;
                case W_DPFILLBGCB: SetColorByte(&f->fillColor, 16, n); break;
                case W_DPFILLBGGRAY: {
                    // The parameter counts in half percents of black: 0 gives 255 (white), 200
                    // gives 0 (black), and 50 gives 255 - 63 = 192, or 0xC0C0C0. The product is
                    // formed in long long so a large parameter can't overflow.
                    long long v = 255 - static_cast<long long>(n) * 255 / 200;
                    uint32_t b = static_cast<uint32_t>(v) & 0xFFu;
                    f->fillColor = b | (b << 8) | (b << 16);
                    break;
                }
                case W_DPFILLPAT: f->filled = n; break;
                default: break;
            }
            return RTF_CONTINUE;
        }
        default: break;
    }

    switch (found->second) {
        case W_TROWD: {
            st->flags2 |= RTFF2_ROWDEF_READ;
            // When inserting outside a table, with no text sent yet, the line before the current
            // one may be unfinished: it has text, no cell and no paragraph, break or line end. A
            // paragraph mark is sent first so that the table doesn't join that line.
            if (rec->rtfReadMode == RTFR_INSERT && !(st->flags2 & RTFF2_RUN_SENT) && rec->rtfCurCell == 0) {
                const LineRecord* before = LineAt(rec, rec->curLine - 1);
                if (before && before->len > 0 && before->cell == 0 &&
                    !(before->flags & (LFLAG_PARA_END | LFLAG_BREAK_END | LFLAG_LINE_BREAK))) {
                    r = HandOver(rec, st, rec->paraChar);
                    if (r != RTF_CONTINUE) return r;
                }
            }
            // Once content has gone into an existing cell, a row definition can't begin there. The
            // read is ended through stopReading, and RTF_CONTINUE keeps this from being reported
            // as an error.
            if (st->insideCell && st->contentInserted && !st->rowDefStarted) {
                st->stopReading = 1;
                EditBeep(rec);  // the system's refusal sound
                return RTF_CONTINUE;
            }
            return BeginRtfRowDef(rec, st) ? RTF_CONTINUE : RTF_ERR_ABORT;
        }
        case W_ROW: {
            if (st->flags & RTFF_TABLE_ENDED) return RTF_CONTINUE;
            g->inTable = 1;
            RowRecord* row = OpenRow(rec);
            // When reading into a cell of a row that was there before, that row already has its
            // end, so no second row mark is sent.
            const bool keepRow = st->insideCell && row && (row->flags & ROW_BEFORE_READ);
            if (!keepRow) {
                // Without a row record the row reads as a paragraph.
                r = HandOver(rec, st, row ? CHAR_ROW_END : rec->paraChar);
                if (r != RTF_CONTINUE) return r;
            }
            // Looked up again because the handover may have changed the open row or moved the
            // table.
            if ((row = OpenRow(rec)) != nullptr) {
                row->borderSides = 0;
                int* sides[4] = {&row->borderTop, &row->borderBottom, &row->borderLeft, &row->borderRight};
                // Group border slots 8 to 11 are top, bottom, left and right, in the same order as
                // the sides array and the bits of borderSides. Widths in slots 8 and 11 only give
                // 1 | 8 = 9. A slot of 0 leaves the side's bit clear and its width field
                // untouched.
                for (int i = 0; i < 4; ++i) {
                    if (g->borderWidth[8 + i]) {
                        row->borderSides |= 1u << i;
                        *sides[i] = g->borderWidth[8 + i];
                    }
                }
            }
            if (!CopyRtfRow(rec, st)) return RTF_ERR_ABORT;
            st->flags &= ~(RTFF_ROWDEF_A | RTFF_ROWDEF_B);
            return RTF_CONTINUE;
        }
        case W_INTBL:
            g->inTable = 1;
            st->startCell = 0;
            return RTF_CONTINUE;
        case W_TRHDR:
            if (RowRecord* row = NewOpenRow(rec)) row->flags |= ROW_HEADER_BIT;
            return RTF_CONTINUE;
        case W_TRGAPH:
            if (RowRecord* row = NewOpenRow(rec)) row->gap = t;
            return RTF_CONTINUE;
        case W_TRQR:
            if (RowRecord* row = NewOpenRow(rec)) row->flags |= ROW_RIGHT_BIT;
            return RTF_CONTINUE;
        case W_TRQC:
            if (RowRecord* row = NewOpenRow(rec)) row->flags |= ROW_CENTER_BIT;
            return RTF_CONTINUE;
        case W_TRLEFT:
            if (RowRecord* row = NewOpenRow(rec)) {
                // A row can't have a negative indent, so the overhang is kept apart: -108 gives
                // indent 0 and indentAdjust 108. A positive value leaves indentAdjust as it was.
                row->indent = t < 0 ? 0 : t;
                if (t < 0) row->indentAdjust = -t;
            }
            // Keeps the signed value even when no new row is open to take it.
            st->rowLeft = t;
            return RTF_CONTINUE;
        case W_TRRH:
            if (RowRecord* row = NewOpenRow(rec)) row->rowHeight = t;
            return RTF_CONTINUE;
        // Each row border word selects its slot and gives it a width of one pixel, so a border
        // shows even if no width follows. Top and bottom use the vertical resolution, left and
        // right the horizontal one.
        case W_TRBRDRT: g->borderSide = 8; g->borderWidth[8] = OnePixelTwips(rec->resY); return RTF_CONTINUE;
        case W_TRBRDRB: g->borderSide = 9; g->borderWidth[9] = OnePixelTwips(rec->resY); return RTF_CONTINUE;
        case W_TRBRDRL: g->borderSide = 10; g->borderWidth[10] = OnePixelTwips(rec->resX); return RTF_CONTINUE;
        case W_TRBRDRR: g->borderSide = 11; g->borderWidth[11] = OnePixelTwips(rec->resX); return RTF_CONTINUE;
        case W_ZXDELCELL:
            // Drops the target column and all three cell placement flags together, so the cells
            // that follow are no longer fitted into an existing cell.
            st->targetColumn = -1;
            st->insideCell = st->insertAfterCell = st->insertBeforeCell = 0;
            return RTF_CONTINUE;
        case W_ZXTBLEND:
            // Counts only while the read is inside a cell. From then on, row and cell words are
            // accepted but do nothing.
            if (st->flags & RTFF_IN_CELL) st->flags |= RTFF_TABLE_ENDED;
            return RTF_CONTINUE;
        case W_CELLX: return AddRtfCellDef(rec, st) ? RTF_CONTINUE : RTF_ERR_ABORT;
        // Merge marks are kept in the read state because in RTF a cell's properties come before
        // the cellx that completes its definition.
        case W_CLMRG: st->flags |= RTFF_CLMRG; return RTF_CONTINUE;
        case W_CLVMRG: st->flags2 |= RTFF2_CLVMRG; return RTF_CONTINUE;
        case W_CELL: {
            if (st->flags & RTFF_TABLE_ENDED) return RTF_CONTINUE;
            // Table text with no open row takes up the saved position again. Row, cell and last
            // cell are restored together, since they describe one place in the table.
            if (g->inTable && rec->rtfCurRow <= 0 && st->savedRow > 0) {
                rec->rtfCurRow = st->savedRow;
                rec->rtfCurCell = st->savedCell;
                rec->rtfLastCell = st->savedLastCell;
            }
            // A cell end outside the table's text would be a lone cell mark.
            CellRecord* cell = g->inTable ? OpenCell(rec) : nullptr;
            // An ordinary cell gets its cell mark. A cell merged into the one before it gets none,
            // and neither does a missing cell while its row is still open.
            if (cell && !(cell->flags & CELL_MERGED_BEFORE)) {
                if (!AppendRtfChar(rec, st, rec->cellChar)) return RTF_STOP;
            } else if (!cell && (!g->inTable || !OpenRow(rec))) {
                // Without table records the cells of a row read as one
                // paragraph: a tab keeps their texts apart.
                if (!AppendRtfChar(rec, st, CHAR_TAB)) return RTF_STOP;
            }
            // The flush must come before the move to the next cell, or this cell's text would land
            // in the following one.
            if (!FlushRtfText(rec, st)) return RTF_STOP;
            // The next text goes to the following cell; a link that leads
            // back to the open cell itself is never followed.
            if ((cell = OpenCell(rec)) != nullptr && cell->nextCell > 0 && cell->nextCell != rec->rtfCurCell) {
                rec->rtfCurCell = cell->nextCell;
            }
            return RTF_CONTINUE;
        }
        // Top is the absence of both bits, so this word clears what clvertalc or clvertalb set;
        // those two only add their bit.
        case W_CLVERTALT: g->cellFlags &= ~CELL_VALIGN_BITS; return RTF_CONTINUE;
        case W_CLVERTALC: g->cellFlags |= CELL_VALIGN_CENTER_BIT; return RTF_CONTINUE;
        case W_CLVERTALB: g->cellFlags |= CELL_VALIGN_BOTTOM_BIT; return RTF_CONTINUE;
        // Cell borders use slots 4 to 7 in the same side order and with the same one-pixel start
        // as the row borders in 8 to 11.
        case W_CLBRDRT: g->borderSide = 4; g->borderWidth[4] = OnePixelTwips(rec->resY); return RTF_CONTINUE;
        case W_CLBRDRB: g->borderSide = 5; g->borderWidth[5] = OnePixelTwips(rec->resY); return RTF_CONTINUE;
        case W_CLBRDRL: g->borderSide = 6; g->borderWidth[6] = OnePixelTwips(rec->resX); return RTF_CONTINUE;
        case W_CLBRDRR: g->borderSide = 7; g->borderWidth[7] = OnePixelTwips(rec->resX); return RTF_CONTINUE;
        case W_CLSHDNG: {
            // The parameter is in hundredths of a percent: 2500 becomes 25. Results outside 0 to
            // 100 are held at the nearer end.
            int s = n / 100;
            g->cellShading = s < 0 ? 0 : (s > 100 ? 100 : s);
            return RTF_CONTINUE;
        }
        case W_CLCBPAT:
            // The index is checked against the map's capacity first. A bad index or a missing
            // colour map leaves both the colour and its bit unchanged, so the cell keeps the
            // background it had.
            if (n >= 0 && n < rec->colorCapacity && st->colorMap) {
                g->cellBkColor = st->colorMap[n];
                g->cellFlags |= CELL_BK_COLOR_BIT;
            }
            return RTF_CONTINUE;

        case W_BKMKSTART:
            r = RunReader(st, rec, ReadRtfBookmark, &ran);
            return ran ? r : -1;
        case W_FIELD:
            r = RunReader(st, rec, ReadRtfField, &ran);
            return ran ? r : -1;
        case W_FLDRSLT:
            // A field result has meaning only inside a field group; anywhere else the whole group
            // is skipped so its text doesn't appear in the document.
            if (g->groupFlags & RTFG_FIELD) {
                g->fieldKind = FIELD_RESULT;
            } else {
                SkipRtfGroup(rec, st);
            }
            return RTF_CONTINUE;
        case W_FORMFIELD:
            r = RunReader(st, rec, ReadRtfFormField, &ran);
            return ran ? r : -1;

        case W_OBJECT:
            r = RunReader(st, rec, ReadRtfObject, &ran);
            return ran ? r : -1;
        case W_SHPINST:
            // The reader's own result is dropped, so reading goes on whatever it reports, unlike
            // objects, fields and pictures, whose results are passed up.
            RunReader(st, rec, ReadRtfShape, &ran);
            return ran ? RTF_CONTINUE : -1;
        // Set on the read state and not on the group, so it outlasts this group. It decides
        // whether later nonshppict, shprslt and sp groups are read or skipped.
        case W_SHPPICT: st->flags |= RTFF_SHAPE_PICT; return RTF_CONTINUE;
        case W_NONSHPPICT:
            if (!(st->flags & RTFF_SHAPE_PICT)) SkipRtfGroup(rec, st);
            return RTF_CONTINUE;
        case W_SHPRSLT:
            if (!(st->flags & RTFF_SHAPE_PICT)) {
                SkipRtfGroup(rec, st);
                return RTF_CONTINUE;
            }
            if (st->flags2 & RTFF2_PNG) {
                RunReader(st, rec, ReadRtfShapeResult, &ran);
                return ran ? RTF_CONTINUE : -1;
            }
            // A row left open after the text has moved out of the table is closed first, with its
            // cell and last cell, so that the test below sees the true position.
            if (!g->inTable && rec->rtfCurRow > 0) rec->rtfCurRow = rec->rtfCurCell = rec->rtfLastCell = 0;
            if (rec->rtfCurRow <= 0) {
                // The shape result is read in place only outside tables; within a row its group is
                // skipped.
                g->groupFlags |= RTFG_SHAPE_RESULT;
            } else {
                SkipRtfGroup(rec, st);
            }
            return RTF_CONTINUE;
        case W_SP:
            if (st->flags & RTFF_SHAPE_PICT) {
                RunReader(st, rec, ReadRtfShapeProp, &ran);
                return ran ? RTF_CONTINUE : -1;
            }
            SkipRtfGroup(rec, st);
            return RTF_CONTINUE;
        case W_ZXANIMSEQ: g->groupFlags |= RTFG_ANIM_SEQ; return RTF_CONTINUE;
        case W_ZXANIMLOOPS:
            g->animLoops = n;
            // Loops and delay share one bit, so either word alone marks the group as having
            // animation timing.
            g->groupFlags |= RTFG_ANIM_TIMING;
            return RTF_CONTINUE;
        case W_ZXANIMDELAY:
            g->animDelay = n;
            g->groupFlags |= RTFG_ANIM_TIMING;
            return RTF_CONTINUE;
        case W_PICT:
            // Also serves zxcontrol, which the table maps to the same value, so the picture reader
            // handles both.
            r = RunReader(st, rec, ReadRtfPicture, &ran);
            return ran ? r : -1;
        default: break;
    }
    return -1;
}
