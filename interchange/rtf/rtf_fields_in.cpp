// RTF fields, form fields and bookmarks on input.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "edit/edit.h"
#include "format/font_table.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "interchange/rtf/rtf_reader.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"

namespace {

// Turns the field, form field and bookmark groups of incoming RTF into text, pictures and tag
// entries. ReadRtfField works through the instruction and notes whether it was dealt with; if so,
// the stored result group is skipped, otherwise the result is read as ordinary text. The readers
// find their own end by comparing st->depth with the depth noted on entry. Formatting travels
// through the top group, so waiting text has to be flushed before that group's face, style or
// field kind changes.
constexpr int SYMBOL_OPTION_MAX = 51;
// Limit in bytes on the gathered name, before blanks are trimmed and without the closing zero.
constexpr int BOOKMARK_NAME_MAX = 299;

bool SameWord(const char* a, const char* b) { return _stricmp(a, b) == 0; }

// Only blanks are trimmed. A token of nothing but blanks gives an empty string, which the
// instruction loop passes over.
std::string TrimmedToken(const RtfReadState* st) {
    std::string t(st->word, size_t(std::max(st->wordLen, 0)));
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

// An empty string does not count as a number, so a SYMBOL without a code fails this test.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One run of text in the group's format, with a field kind or style bits of
// its own for this run only.
int FlushRun(InstanceRecord* rec, RtfReadState* st, const char* text, int fieldKind, uint32_t extraStyle) {
    // Waiting text goes out first, in the format it was read with, because the next lines change
    // the group that formats it.
    if (!FlushRtfText(rec, st)) return 0;
    RtfGroup* g = TopRtfGroup(st);
    const int savedKind = g->fieldKind;
    const uint32_t savedStyle = g->charStyle;
    // A negative kind leaves the group's own field kind in force.
    if (fieldKind >= 0) g->fieldKind = fieldKind;
    g->charStyle |= extraStyle;
    int ok = 1;
    for (const char* p = text; ok && *p; ++p) ok = AppendRtfChar(rec, st, static_cast<unsigned char>(*p));
    ok = ok && FlushRtfText(rec, st);
    g = TopRtfGroup(st);
    // Restored after a failed append as well, so the run's kind and style do not stay on the
    // group.
    g->fieldKind = savedKind;
    g->charStyle = savedStyle;
    return ok;
}

struct Instruction {
    // Set when the instruction was carried out here; ReadRtfField then skips the \fldrslt group.
    bool handled = false;
    bool symbolMode = false;
    // Stays -1 when no usable code was read, and FinishSymbol then writes no character.
    int symbolCode = -1;
    enum { NONE, FACE, SIZE } option = NONE;
    std::string face, size;
    bool ignoreRest = false;  // SET, ASK
    bool bullet = false;      // SYMBOL 183: a bullet in the current font, options ignored
};

// Joins the words of an option with single blanks, so Times, New and Roman become one face name,
// and cuts the result at SYMBOL_OPTION_MAX bytes. Outside an option the token is dropped.
void AppendOption(Instruction& in, const std::string& token) {
    std::string& target = in.option == Instruction::FACE ? in.face : in.size;
    if (in.option == Instruction::NONE) return;
    if (!target.empty()) target += ' ';
    target += token;
    if (target.size() > SYMBOL_OPTION_MAX) target.resize(SYMBOL_OPTION_MAX);
}

// The symbol's face and size, then the character itself.
int FinishSymbol(InstanceRecord* rec, RtfReadState* st, Instruction& in) {
    // The bullet was already appended while the instruction was being read.
    if (in.bullet) return 1;
    auto trim = [](std::string s) {
        const size_t a = s.find_first_not_of(' ');
        if (a == std::string::npos) return std::string();
        return s.substr(a, s.find_last_not_of(' ') - a + 1);
    };
    std::string face = trim(in.face), size = trim(in.size);
    if (!face.empty() && face[0] == '"') {
        face.erase(0, 1);
        if (!face.empty() && face.back() == '"') face.pop_back();
    }
    RtfGroup* g = TopRtfGroup(st);
    if (!face.empty()) {
        // The closing zero goes at index n, so typeface must hold RTF_FACE_LEN + 1 bytes.
        const size_t n = std::min<size_t>(face.size(), RTF_FACE_LEN);
        memcpy(g->typeface, face.data(), n);
        g->typeface[n] = 0;
        g->family[0] = 0;
    }
    const int points = atoi(size.c_str());
    // Sizes are kept in half points: 12 becomes 24. A missing or out-of-range size leaves the
    // group's size alone.
    if (points > 0 && points <= 1638) g->halfPoints = points * 2;
    // Codes below 32 would be structure (a section break, a header mark).
    if (in.symbolCode < 32 || in.symbolCode > 255) return 1;
    const char text[2] = {char(in.symbolCode), 0};
    return FlushRun(rec, st, text, -1, 0);
}

}  // namespace

// The outer loop walks the field group, the inner one the words of \fldinst. Returning
// RTF_CONTINUE before the field group has closed leaves the rest of it to the caller; an unhandled
// result, boxed text and unknown instructions are passed on that way.
int ReadRtfField(InstanceRecord* rec, RtfReadState* st) {
    TopRtfGroup(st)->groupFlags |= RTFG_FIELD;
    const int fieldDepth = st->depth;
    bool handled = false;
    for (;;) {
        if (!GetRtfWord(rec, st)) return RTF_ERR_EOF;
        if (st->isGroupEnd) {
            // The depth has already dropped when a group end is reported, so a value below
            // fieldDepth means the field's own group closed.
            if (st->depth < fieldDepth) return RTF_CONTINUE;
            continue;
        }
        if (st->isGroupBegin) continue;
        if (!st->isControlWord) continue;
        if (SameWord(st->word, "fldrslt")) {
            if (handled) {
                if (SkipRtfGroup(rec, st)) return RTF_ERR_EOF;
                continue;
            }
            TopRtfGroup(st)->fieldKind = FIELD_RESULT;
            return RTF_CONTINUE;
        }
        if (!SameWord(st->word, "fldinst")) {
            const int r = ProcessRtfControlWord(rec, st);
            if (r != RTF_CONTINUE) return r;
            continue;
        }

        // The instruction, with or without \*.
        const int instDepth = st->depth;
        Instruction in;
        for (;;) {
            if (!GetRtfWord(rec, st)) return RTF_ERR_EOF;
            if (st->isGroupEnd) {
                if (st->depth < instDepth) break;
                continue;
            }
            if (st->isGroupBegin) continue;
            if (st->isControlWord) {
                if (in.ignoreRest) continue;
                // Noted before the call, since handling the word can read on and replace st->word.
                const bool formField = SameWord(st->word, "formfield");
                const int r = ProcessRtfControlWord(rec, st);
                if (r != RTF_CONTINUE) return r;
                if (formField) in.handled = true;
                continue;
            }
            if (in.ignoreRest) continue;
            const std::string token = TrimmedToken(st);
            if (token.empty()) continue;
            if (in.symbolMode) {
                // Options arrive as separate tokens: a backslash, then f or s, then the value. The
                // backslash ends the option before it; until then an s counts as part of the
                // value.
                if (token == "\\") {
                    in.option = Instruction::NONE;
                } else if (in.option == Instruction::NONE && SameWord(token.c_str(), "f")) {
                    in.option = Instruction::FACE;
                } else if (in.option == Instruction::NONE && SameWord(token.c_str(), "s")) {
                    in.option = Instruction::SIZE;
                } else {
                    AppendOption(in, token);
                }
                continue;
            }
            if (rec->rtfEqField && token == "\\") continue;  // the writer's "EQ \\X(" escape
            if (SameWord(token.c_str(), "SYMBOL")) {
                if (!GetRtfWord(rec, st)) return RTF_ERR_EOF;
                const std::string code = st->isControlWord || st->isGroupBegin || st->isGroupEnd ? std::string()
                                                                                                  : TrimmedToken(st);
                if (code == "183") {
                    if (!AppendRtfChar(rec, st, 149)) return RTF_STOP;
                    in.symbolMode = in.bullet = in.handled = true;
                } else {
                    in.symbolMode = true;
                    if (AllDigits(code)) {
                        // Flushed before the face changes, or earlier text would come out in
                        // Symbol.
                        if (!FlushRtfText(rec, st)) return RTF_STOP;
                        // A code of more than three digits gives -1 and prints nothing; 999 passes
                        // here, but FinishSymbol turns it away as above 255.
                        in.symbolCode = code.size() <= 3 ? atoi(code.c_str()) : -1;
                        RtfGroup* g = TopRtfGroup(st);
                        strcpy(g->typeface, "Symbol");
                        g->family[0] = 0;
                        in.handled = true;
                    }
                    // The word read in place of the code may have ended the instruction, and the
                    // loop would not see that end again.
                    if (st->isGroupEnd && st->depth < instDepth) break;
                }
                continue;
            }
            if (SameWord(token.c_str(), "PAGE") || SameWord(token.c_str(), "NUMPAGES")) {
                const int kind = SameWord(token.c_str(), "PAGE") ? FIELD_PAGE : FIELD_NUMPAGES;
                if (!FlushRun(rec, st, "1", kind, 0)) return RTF_STOP;
                in.handled = true;
                continue;
            }
            if (SameWord(token.c_str(), "EQ")) {
                // Held in rec, not in the local Instruction, so that it outlasts this call.
                rec->rtfEqField = 1;
                in.handled = true;
                continue;
            }
            if (rec->rtfEqField && SameWord(token.c_str(), "X(")) {
                if (!FlushRtfText(rec, st)) return RTF_STOP;
                TopRtfGroup(st)->charStyle |= CSTYLE_BOXED;
                return RTF_CONTINUE;  // the boxed text follows as ordinary text
            }
            if (SameWord(token.c_str(), "INCLUDEPICTURE")) {
                // The two modes apply to this one word and are put back before the result is
                // tested, so an end of file does not leave them on.
                const uint32_t savedFlags = st->flags, savedFlags2 = st->flags2;
                st->flags |= RTFF_RAW;
                st->flags2 |= RTFF2_SPACES_KEPT;
                const int got = GetRtfWord(rec, st);
                st->flags = savedFlags;
                st->flags2 = savedFlags2;
                if (!got) return RTF_ERR_EOF;
                if (st->isGroupEnd && st->depth < instDepth) break;
                if (st->isControlWord || st->isGroupBegin || st->isGroupEnd) continue;
                std::string raw = TrimmedToken(st);
                const bool quoted = !raw.empty() && raw[0] == '"';
                char path[RTF_TEXT_MAX + 1];
                UnquotePath(raw.c_str(), path, sizeof path);
                DecodeRtfEscapes(rec, path);
                // Without quotes the path ends at the first blank; inside quotes blanks belong to
                // the path.
                if (!quoted)
                    if (char* blank = strchr(path, ' ')) *blank = 0;
                // A picture that fails to load leaves handled unset, so the field's stored result
                // is read instead.
                if (path[0] && InsertRtfLinkedPicture(rec, st, path) >= 0) in.handled = true;
                continue;
            }
            if (SameWord(token.c_str(), "SET") || SameWord(token.c_str(), "ASK")) {
                // Nothing of these fields is shown: the rest of the instruction is ignored and,
                // with handled set, the result too.
                in.ignoreRest = true;
                in.handled = true;
                continue;
            }
            if (SameWord(token.c_str(), "FORMTEXT") || SameWord(token.c_str(), "FORMTEXTBOX") ||
                SameWord(token.c_str(), "FORMCHECKBOX") || SameWord(token.c_str(), "FORMDROPDOWN"))
                continue;  // the form field itself comes with \formfield

            // Any other field keeps its instruction as protected code text.
            if (!FlushRtfText(rec, st)) return RTF_STOP;
            // The groups from the instruction's level to the current one are marked, so text that
            // follows an inner group is still field code. The flush above keeps preceding text out
            // of it.
            for (int d = std::min(instDepth, st->depth); d <= st->depth; ++d) st->groups[d].fieldKind = FIELD_CODE;
            if (!FlushRun(rec, st, "{", FIELD_CODE, CSTYLE_PROTECT)) return RTF_STOP;
            // The word goes in as read, since the trimmed token has lost its outer blanks.
            const int n = std::min(st->wordLen, RTF_TEXT_MAX - 1);
            for (int i = 0; i < n; ++i)
                if (!AppendRtfChar(rec, st, static_cast<unsigned char>(st->word[i]))) return RTF_STOP;
            return RTF_CONTINUE;
        }
        if (in.symbolMode) {
            // Done once the instruction has ended, because the face and size options follow the
            // code.
            if (!FinishSymbol(rec, st, in)) return RTF_STOP;
        }
        handled = handled || in.handled;
        if (rec->rtfEqField) return RTF_CONTINUE;
        // If \fldinst had no group of its own, the brace that ended it also closed the field.
        if (st->depth < fieldDepth) return RTF_CONTINUE;
    }
}

// Gathers the kind and size until the group closes, then inserts the form field through the
// picture action.
int ReadRtfFormField(InstanceRecord* rec, RtfReadState* st) {
    const int depth = st->depth;
    PictureInfo info{};
    info.kind = PICT_FORM_FIELD;
    info.formFieldKind = -1;
    const FontEntry* e0 = FontAt(rec, 0);
    info.goalW = info.goalH = e0 ? e0->pointSize * 2 : 24;
    const int resX = rec->resX > 0 ? rec->resX : 96, resY = rec->resY > 0 ? rec->resY : 96;
    info.picW = MulDiv(info.goalW, resX, 1440);
    info.picH = MulDiv(info.goalH, resY, 1440);
    for (;;) {
        if (!GetRtfWord(rec, st)) return RTF_ERR_EOF;
        if (st->isGroupEnd) {
            if (st->depth >= depth) continue;
            if (info.formFieldKind < 0) return RTF_CONTINUE;  // a form field without a kind is not inserted
            // The form field's group has closed by now, so the top group is the enclosing one.
            const int r = SendRtfAction(rec, RTF_ACTION_PICTURE, TopRtfGroup(st), &info);
            return r ? RTF_CONTINUE : RTF_STOP;
        }
        if (!st->isControlWord) continue;
        if (SameWord(st->word, "fftype") && st->param >= 0 && st->param <= 2) {
            info.formFieldKind = FIELD_FORM_TEXT + st->param;
        } else if (SameWord(st->word, "ffhps") && st->param > 0 && st->param <= 1638) {
            // Half points times 10 are twips: 24 gives 240, which is 16 pixels at 96 dots per
            // inch.
            info.goalW = info.goalH = st->param * 10;
            info.picW = MulDiv(info.goalW, resX, 1440);
            info.picH = MulDiv(info.goalH, resY, 1440);
        }
    }
}

// Collects the name from the plain text in the group, stores it in a tag entry and adds that entry
// to the chain starting at st->pendingBookmark.
int ReadRtfBookmark(InstanceRecord* rec, RtfReadState* st) {
    const int depth = st->depth;
    std::string name;
    for (;;) {
        if (!GetRtfWord(rec, st)) return RTF_ERR_EOF;
        if (st->isGroupEnd && st->depth < depth) break;
        if (st->isGroupBegin || st->isGroupEnd || st->isControlWord) continue;
        // A piece that would pass the limit is dropped whole, though a shorter one after it may
        // still fit.
        if (name.size() + size_t(st->wordLen) <= BOOKMARK_NAME_MAX) name.append(st->word, size_t(st->wordLen));
    }
    const size_t a = name.find_first_not_of(' ');
    if (a == std::string::npos) return RTF_CONTINUE;
    name = name.substr(a, name.find_last_not_of(' ') - a + 1);
    const int id = AllocTagSlot(rec);
    if (id <= 0) return RTF_CONTINUE;
    auto* copy = static_cast<char*>(MemAlloc(int(name.size()) + 1));
    if (!copy) return RTF_CONTINUE;  // the bookmark is dropped; the slot stays free
    memcpy(copy, name.c_str(), name.size() + 1);
    TagEntry& tag = rec->tagTable[id];
    tag.inUse = 1;
    tag.type = 1;
    tag.name = copy;
    tag.next = 0;
    if (st->pendingBookmark <= 0 || st->pendingBookmark >= rec->tagCount) {
        st->pendingBookmark = id;
        return RTF_CONTINUE;
    }
    int last = st->pendingBookmark;
    // Finds the end of the chain: with 4 linked to 7, a new tag 9 goes behind 7. The step count
    // bounds the walk should the links form a cycle.
    for (int steps = 0; steps < rec->tagCount; ++steps) {
        const int next = rec->tagTable[last].next;
        if (next <= 0 || next >= rec->tagCount || next == id) break;
        last = next;
    }
    if (last != id) rec->tagTable[last].next = id;
    return RTF_CONTINUE;
}

// Returns the picture's id, or -1 when the name is refused or the insertion fails; ReadRtfField
// then falls back on the field's result.
int InsertRtfLinkedPicture(InstanceRecord* rec, RtfReadState* st, const char* fileName) {
    // A name that could reach another machine or a device acts as a failed load.
    if (!fileName || !IsSafeLinkName(fileName)) return -1;
    const int id = VyrInsertPictureFile(rec->hWnd, fileName, 0, 0, 0);
    FontEntry* e = id > 0 ? FontAt(rec, id) : nullptr;
    if (!e) return -1;
    RtfGroup* g = TopRtfGroup(st);
    e->style |= g->charStyle & ~CSTYLE_PICTURE;
    PictureInfo info{};
    info.kind = e->pictKind;
    info.existingId = id;
    if (!SendRtfAction(rec, RTF_ACTION_PICTURE, g, &info)) return -1;
    return id;
}
