// The RTF reader's driver and tokenizer: the character source with its
// push-back stack, the token reader, the text collector and the group skipper.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "interchange/rtf/rtf_reader.h"

namespace {

RtfActionSink gRtfActionSink = nullptr;  // test instrument; null in the product

bool IsHexDigit(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives 0 for anything that is not a hex digit, so callers that must tell the two apart, such as
// GetRtfHexByte, test with IsHexDigit first.
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// These characters end a word's name and begin its parameter. The dot lets a fractional parameter
// through, which ParseParam keeps in its real result.
bool IsParamChar(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// PushRtfChar takes its byte from curChar, so this overwrites curChar with the pushed byte.
int PushChar(InstanceRecord* rec, RtfReadState* st, uint8_t c) {
    st->curChar = c;
    return PushRtfChar(rec, st);
}

// Pushes buf[from..n) back so that it is read again in order.
void PushBackRaw(InstanceRecord* rec, RtfReadState* st, const uint8_t* buf, int from, int n) {
    // The push-back store is a stack, so the bytes go in from last to first: for "ab" the b is
    // pushed first and the a is read first.
    for (int i = n - 1; i >= from; --i) PushChar(rec, st, buf[i]);
}

void AddWordChar(RtfReadState* st, int c) {
    // Characters beyond RTF_TEXT_MAX are dropped without an error. The terminator goes in at index
    // wordLen, so the buffer needs one byte more than the limit.
    if (st->wordLen < RTF_TEXT_MAX) st->word[st->wordLen++] = static_cast<char>(c);
    st->word[st->wordLen] = 0;
}

// Bytes below 32 would forge structure (breaks, delimiters) in the text;
// only the tab passes, unless undo replays the control's own RTF.
void AddTextByte(RtfReadState* st, int c) {
    // A NUL is dropped even in undo replay, because the collected text is handled as a terminated
    // string.
    if (c == 0 || (c < 32 && c != 9 && !st->undoReplay)) return;
    AddWordChar(st, c);
}

// Gives the whole part as an int and the full number through real: "1.5" returns 1 and sets 1.5.
// The value is capped at every digit, so the next multiplication cannot overflow 64 bits. A
// parameter such as 99999999999999 stops at the cap and comes back as INT_MAX.
int ParseParam(const char* text, double* real) {
    long long value = 0;
    int i = 0;
    bool negative = false;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    for (; text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > (1LL << 40)) value = 1LL << 40;  // saturated below
    }
    *real = strtod(text, nullptr);
    return SaturateRtfInt(negative ? -value : value);
}

// A word's name and parameter from its decoded characters.
void SplitControlWord(RtfReadState* st) {
    // Trimming takes off the blank that ended the word. After that "fs24" splits into the name
    // "fs" and the parameter 24.
    TrimString(st->word);
    int len = static_cast<int>(strlen(st->word));
    int nameLen = 0;
    while (nameLen < len && !IsParamChar(static_cast<unsigned char>(st->word[nameLen]))) ++nameLen;
    // A word that starts with a parameter character keeps that one character as its name, so the
    // name is empty only when the word is.
    if (nameLen == 0 && len > 0) nameLen = 1;
    int paramLen = len - nameLen;
    if (paramLen > RTF_PARAM_MAX) paramLen = RTF_PARAM_MAX;
    memcpy(st->paramText, st->word + nameLen, paramLen);
    st->paramText[paramLen] = 0;
    st->word[nameLen] = 0;
    st->wordLen = nameLen;
    if (paramLen > 0) {
        st->param = ParseParam(st->paramText, &st->paramReal);
    } else {
        // A word without a parameter counts as 1, so "b" reads like "b1" while "b0" gives 0.
        st->param = 1;
        st->paramReal = 1.0;
    }
}

// \binN: the N raw bytes after the word are data, never RTF.
void ConsumeBinaryBytes(InstanceRecord* rec, RtfReadState* st, int count) {
    // The bytes are read through GetRtfChar, so those just pushed back come first. The end of the
    // data stops the loop early, whatever the count says.
    for (int i = 0; i < count; ++i) {
        if (!GetRtfChar(rec, st)) return;
    }
}

// A token that is "\bin" with a parameter; the raw bytes after the parameter
// (and its one space) go back to the source, to be consumed as data.
bool DecodeBinWord(InstanceRecord* rec, RtfReadState* st, const uint8_t* buf, int n) {
    // Must run before the general decoding, which would take the raw bytes for text and control
    // words. For the token "\bin3abcd" the parameter is 3, "abcd" goes back to the source, and a,
    // b and c are consumed, so reading goes on at d.
    if (n < 5 || buf[0] != '\\') return false;
    if (!((buf[1] | 0x20) == 'b' && (buf[2] | 0x20) == 'i' && (buf[3] | 0x20) == 'n')) return false;
    if (!(buf[4] == '-' || (buf[4] >= '0' && buf[4] <= '9'))) return false;
    int k = 4;
    if (buf[k] == '-') ++k;
    while (k < n && buf[k] >= '0' && buf[k] <= '9') ++k;
    int paramLen = k - 4;
    if (paramLen > RTF_PARAM_MAX) paramLen = RTF_PARAM_MAX;
    memcpy(st->paramText, buf + 4, paramLen);
    st->paramText[paramLen] = 0;
    st->param = ParseParam(st->paramText, &st->paramReal);
    int rest = k;
    // One blank after the number is the delimiter and not data. Leaving it in would shift the
    // count by a byte.
    if (rest < n && buf[rest] == ' ') ++rest;
    PushBackRaw(rec, st, buf, rest, n);
    strcpy(st->word, "bin");
    st->wordLen = 3;
    st->isControlWord = 1;
    TopRtfGroup(st)->wordCount++;
    // A zero or negative count consumes nothing, and what was pushed back is then read as ordinary
    // RTF.
    if (st->param > 0) ConsumeBinaryBytes(rec, st, st->param);
    return true;
}

bool IsPlainTextByte(uint8_t c) { return c > 32 && c != '\\' && c != '{' && c != '}'; }

// Most of a document is words of plain text in memory: such a token is taken
// straight from the data.  Only a token that the general rules would read the
// same way is taken (it ends at a blank, a brace, a backslash or the end of
// the data); anything else is left to them.
bool TakePlainText(RtfReadState* st) {
    // Pushed-back characters come before the data, so the direct route is closed while there are
    // some. It also needs memory input with a known length, because it looks ahead without
    // GetRtfChar.
    if (st->pushCount > 0 || st->fileHandle >= 0 || st->dataLength < 0 || st->dataPos >= st->dataLength) return false;
    const uint8_t* p = st->data + st->dataPos;
    const int left = st->dataLength - st->dataPos;
    const int most = left < RTF_RAW_TOKEN ? left : RTF_RAW_TOKEN;
    int n = 0;
    while (n < most && IsPlainTextByte(p[n])) ++n;
    if (n == 0) return false;
    if (n < most) {
        const uint8_t stop = p[n];
        // In "one two}" the first token is "one " with its blank, and the second is "two", which
        // leaves the brace in the data.
        if (stop == ' ' && !(st->flags2 & RTFF2_SPACES_KEPT)) {
            ++n;  // the blank ends the token and belongs to it
        } else if (stop != '\\' && stop != '{' && stop != '}') {
            // The run stopped at a control character or at a blank that is to be kept. The general
            // rules go on past these inside one token, so cutting here would give a different
            // result.
            return false;
        }
    } else if (n == left) {
        return false;  // an unfinished token at the end of the data is the general rules' to drop
    }
    memcpy(st->word, p, n);
    st->word[n] = 0;
    st->wordLen = n;
    // The same bookkeeping GetRtfChar does for each character, done once for the whole run, so the
    // two routes can be mixed freely.
    st->dataPos += n;
    st->charPos += n;
    st->curChar = p[n - 1];
    st->atEnd = 0;
    return true;
}

// Sends one character as a run of its own. It overwrites the text buffer, so collected text must
// have been flushed before.
int SendRun(InstanceRecord* rec, RtfReadState* st, int character) {
    st->text[0] = static_cast<char>(character);
    st->text[1] = 0;
    st->textLen = 1;
    return FlushRtfText(rec, st);
}

void ShowSyntaxBox(InstanceRecord* rec, const uint8_t* buf, int n) {
    // Under stored messages no box may stop the host; the read still ends.
    if (rec->flags & FLAG_STORE_MESSAGES) return;
    // The token buffer of the caller holds at most RTF_RAW_TOKEN bytes, which leaves room here for
    // the terminator.
    char token[RTF_RAW_TOKEN + 1];
    memcpy(token, buf, n);
    token[n] = 0;
    MessageBoxA(rec->hWnd, token, "Cannot understand this RTF syntax!", MB_OK);
}

// "{": a new group as a copy of the one below.
int OpenGroup(InstanceRecord* rec, RtfReadState* st) {
    // Text collected so far belongs to the outer group, so it must go out while that group and its
    // formatting are still on top.
    if (!FlushRtfText(rec, st)) return 0;
    if (st->depth >= RTF_GROUP_DEPTH) {
        ReportError(rec, MSG_RTF_GROUP_TABLE_FULL, "GetRtfWord");
        return 0;
    }
    st->isGroupBegin = 1;
    st->depth++;
    RtfGroup* g = &st->groups[st->depth];
    *g = st->groups[st->depth - 1];
    // The copy inherits formatting, but the word count and the position mark belong to a single
    // group and start anew.
    g->wordCount = 0;
    g->groupFlags &= ~RTFG_POS_HERE;
    // A group opened inside the stylesheet holds a style definition. The mark makes FlushRtfText
    // keep its text, which is the style's name, until CloseGroup stores the style.
    if (g->groupFlags & RTFG_STYLESHEET) {
        g->groupFlags |= RTFG_STYLE_DEF;
        ResetRtfStyleProps(rec, st);
    }
    return 1;
}

// "}": hands over what the group still holds and drops it.
int CloseGroup(InstanceRecord* rec, RtfReadState* st) {
    // A brace with no group open ends the read. Below this test st->depth - 1 is a valid index.
    if (st->depth <= 0) return 0;
    RtfGroup* g = &st->groups[st->depth];
    RtfGroup* below = &st->groups[st->depth - 1];
    bool belowExists = st->depth - 1 > 0;
    // True when the outermost text group of a text box closes without a last paragraph mark. The
    // mark is added before the flush, so it goes out with the remaining text and its formatting.
    if ((g->groupFlags & RTFG_TEXTBOX_TEXT) && !(belowExists && (below->groupFlags & RTFG_TEXTBOX_TEXT)) &&
        !(st->flags2 & RTFF2_LAST_RUN_PARA)) {
        if (!AppendRtfChar(rec, st, rec->paraChar)) return 0;
    }
    // Flushed before the depth drops, so the text is sent with the closing group's properties and
    // not with those of the group below.
    if (!FlushRtfText(rec, st)) return 0;
    // The end of a field code is marked by a protected "}" run. The style is changed for that run
    // only and restored before the result is tested.
    if (g->fieldKind == FIELD_CODE && below->fieldKind != FIELD_CODE) {
        uint32_t saved = g->charStyle;
        g->charStyle |= CSTYLE_PROTECT;
        int ok = SendRun(rec, st, '}');
        g->charStyle = saved;
        if (!ok) return 0;
    }
    // The header or footer ends with this group. If no run was sent for it, a paragraph mark goes
    // first so that it is not empty, and its end marker follows.
    if ((rec->rtfHdrFtrMode & PFLAG_HDRFTR_MASK) && !(below->paraFlags & PFLAG_HDRFTR_MASK)) {
        if (!(st->flags & RTFF_RUN_IN_HDRFTR) && !SendRun(rec, st, rec->paraChar)) return 0;
        if (!SendRun(rec, st, st->hdrFtrMarker)) return 0;
        rec->rtfHdrFtrMode = 0;
    }
    st->isGroupEnd = 1;
    // Only the outermost group of a definition stores the style. A nested group still has the mark
    // below it and is passed over.
    if ((g->groupFlags & RTFG_STYLE_DEF) && !(below->groupFlags & RTFG_STYLE_DEF)) StoreRtfStyle(rec, st);
    st->depth--;
    RtfGroup* top = &st->groups[st->depth];
    rec->rtfEqField = (top->charStyle & CSTYLE_BOXED) ? 1 : 0;
    // Pending footnote text becomes the start of the next run in the uncovered group. Clearing the
    // source makes sure it is inserted once.
    if ((top->charStyle & CSTYLE_FNOTE_REST) && rec->pendingFtnText[0]) {
        int n = static_cast<int>(strnlen(rec->pendingFtnText, sizeof rec->pendingFtnText - 1));
        if (n > RTF_TEXT_MAX) n = RTF_TEXT_MAX;
        memcpy(st->text, rec->pendingFtnText, n);
        st->text[n] = 0;
        st->textLen = n;
        rec->pendingFtnText[0] = 0;
    }
    // The slot of the closed group is still intact, because only the depth has changed. The action
    // can therefore compare its properties with those of the group that is now on top.
    SendRtfAction(rec, RTF_ACTION_GROUP_END, g, top);
    // Closing the outermost group returns 0, which ends the token loops. This is the normal end of
    // a document, and isGroupEnd tells it apart from a failure.
    return st->depth > 0 ? 1 : 0;
}

}  // namespace

// Returns the sink that was set before, so a caller can put it back. Null restores the normal
// route to PerformRtfReadAction.
RtfActionSink SetRtfActionSink(RtfActionSink sink) {
    RtfActionSink before = gRtfActionSink;
    gRtfActionSink = sink;
    return before;
}

// The reader's actions in this file pass through here, so a sink sees them in order and decides by
// its return value whether reading goes on. While one is set, the document itself is not changed
// by them.
int SendRtfAction(InstanceRecord* rec, int code, RtfGroup* group, void* data) {
    if (gRtfActionSink) return gRtfActionSink(rec, code, group, data);
    return PerformRtfReadAction(rec, code, group, data);
}

int SaturateRtfInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int ClampRtfTwips(long long value) {
    if (value > RTF_TWIPS_LIMIT) return RTF_TWIPS_LIMIT;
    if (value < -RTF_TWIPS_LIMIT) return -RTF_TWIPS_LIMIT;
    return static_cast<int>(value);
}

// Limits how deep readers may nest. A return of 0 has not counted the entry, so LeaveRtfReader
// belongs only after a successful call.
int EnterRtfReader(RtfReadState* state) {
    if (state->readerDepth >= RTF_MAX_READERS) return 0;
    state->readerDepth++;
    return 1;
}

void LeaveRtfReader(RtfReadState* state) {
    if (state->readerDepth > 0) state->readerDepth--;
}

void NoteRtfPictMade(RtfReadState* state, int pictId) {
    if (state->madePictCount >= state->madePictCapacity) {
        // The list starts with 16 places and doubles when full: 16, 32, 64.
        int capacity = state->madePictCapacity ? state->madePictCapacity * 2 : 16;
        void* grown = state->madePicts ? MemReAlloc(state->madePicts, capacity * static_cast<int>(sizeof(int)))
                                       : MemAlloc(capacity * static_cast<int>(sizeof(int)));
        // Without memory the list and its capacity stay as they were and the picture is not noted,
        // so IsRtfPictMade will answer 0 for it.
        if (!grown) return;
        state->madePicts = static_cast<int*>(grown);
        state->madePictCapacity = capacity;
    }
    state->madePicts[state->madePictCount++] = pictId;
}

int IsRtfPictMade(const RtfReadState* state, int pictId) {
    for (int i = 0; i < state->madePictCount; ++i) {
        if (state->madePicts[i] == pictId) return 1;
    }
    return 0;
}

// Delivers the next byte in curChar, with pushed-back bytes ahead of the source. It returns 0 when
// there is nothing more, and the memory and file branches both set atEnd then.
int GetRtfChar(InstanceRecord* rec, RtfReadState* st) {
    if (st->pushCount > 0) {
        st->curChar = st->pushBack[--st->pushCount];
        st->charPos++;
        return 1;
    }
    st->atEnd = 0;
    // A negative handle stands for input from memory. RtfRead sets -1 for that and 0 for a file,
    // whose real handle is in hFile.
    if (st->fileHandle < 0) {
        // A negative length has no end of its own: the first NUL is the end.
        if ((st->dataLength >= 0 && st->dataPos >= st->dataLength) ||
            (st->dataLength < 0 && st->data[st->dataPos] == 0)) {
            st->atEnd = 1;
            return 0;
        }
        st->curChar = st->data[st->dataPos++];
    } else {
        if (st->fileBufPos >= st->fileBufCount) {
            DWORD got = 0;
            if (!ReadFile(st->hFile, st->fileBuf, RTF_FILE_BLOCK, &got, nullptr)) {
                ReportError(rec, MSG_FILE_READ_ERROR, "RTF input file.");
                st->atEnd = 1;
                return 0;
            }
            // A successful read of zero bytes is the end of the file, so no error is reported.
            if (got == 0) {
                st->atEnd = 1;
                return 0;
            }
            st->fileBufCount = static_cast<int>(got);
            st->fileBufPos = 0;
        }
        st->curChar = st->fileBuf[st->fileBufPos++];
    }
    st->charPos++;
    return 1;
}

// Puts curChar back on the stack, so the last byte pushed is read first. charPos steps back too,
// which keeps the position right when the byte is read a second time.
int PushRtfChar(InstanceRecord* rec, RtfReadState* st) {
    if (st->pushCount >= RTF_PUSHBACK) {
        ReportError(rec, MSG_CHAR_STACK_FULL, "PushRtfChar");
        return 0;
    }
    st->pushBack[st->pushCount++] = st->curChar;
    st->charPos--;
    return 1;
}

// Line breaks between the two digits are skipped, so "4", a line break and "1" still give 0x41.
// The value replaces the last digit in curChar.
int GetRtfHexByte(InstanceRecord* rec, RtfReadState* st) {
    int value = 0;
    for (int taken = 0; taken < 2;) {
        if (!GetRtfChar(rec, st)) return 0;
        int c = st->curChar;
        if (c == '\r' || c == '\n') continue;
        if (!IsHexDigit(c)) {
            // The character that ends the data (a "}" mostly) belongs to the RTF.
            PushRtfChar(rec, st);
            return 0;
        }
        value = value * 16 + HexValue(c);
        ++taken;
    }
    st->curChar = static_cast<uint8_t>(value);
    return 1;
}

// A full buffer is sent off and then filled again from the start. A style name cannot be sent, so
// further characters of it are dropped and the call still succeeds.
int AppendRtfChar(InstanceRecord* rec, RtfReadState* st, int character) {
    if (st->textLen >= RTF_TEXT_MAX) {
        // A style name is cut; any other text goes over first.
        if (TopRtfGroup(st)->groupFlags & RTFG_STYLE_DEF) return 1;
        if (!FlushRtfText(rec, st)) return 0;
        if (st->textLen >= RTF_TEXT_MAX) return 1;
    }
    st->text[st->textLen++] = static_cast<char>(character);
    st->text[st->textLen] = 0;
    return 1;
}

// Reads one token: a brace, a control word or a piece of text. It gathers the raw characters up to
// a delimiter, then decodes them and pushes back what belongs to the next token. Each 0 it returns
// ends the caller's loop, be it the end of input, an error or the last closing brace.
int GetRtfWord(InstanceRecord* rec, RtfReadState* st) {
    const bool raw = (st->flags & RTFF_RAW) != 0;
    const bool eq = rec->rtfEqField != 0;
    // Cleared once per call and not in the loop. "\*" decodes to an empty token, the loop goes
    // round, and the mark is still set when the control word after it is returned.
    st->isStarred = 0;
    if (st->atEnd) return 0;
    for (;;) {
        st->isSubEntry = st->isGroupEnd = st->isGroupBegin = st->isControlWord = 0;
        st->word[0] = 0;
        st->wordLen = 0;
        // Raw text and equation fields give backslashes or parentheses another meaning, so they
        // have to take the slow route.
        if (!raw && !eq && TakePlainText(st)) return 1;

        uint8_t buf[RTF_RAW_TOKEN + 1];
        int n = 0;
        while (n < RTF_RAW_TOKEN) {
            if (!GetRtfChar(rec, st)) break;
            uint8_t c = st->curChar;
            // A character right after a backslash is escaped and cannot end the token, which keeps
            // "\{" together. In raw mode a backslash has no such effect.
            if (n >= 1 && !(buf[n - 1] == '\\' && !raw)) {
                if (c == '{' || c == '}' || (!raw && c == '\\')) {
                    PushRtfChar(rec, st);
                    break;
                }
            }
            buf[n++] = c;
            if (n == 1) {
                if (c == '{' || c == '}') break;
                // Inside an equation field a closing parenthesis is dropped from the token, while
                // an opening one ends the token and stays in it.
                if (eq && c == ')') --n;
                continue;
            }
            // An escaped backslash is complete here. If the token went on, its second backslash
            // would look like the start of another escape and shield a following brace.
            if (!raw && n == 2 && buf[0] == '\\' && buf[1] == '\\') break;
            if (c == ' ' && !(st->flags2 & RTFF2_SPACES_KEPT)) break;
            if (eq && c == '(') break;
            if (eq && c == ')') --n;
        }
        // A token cut off by the end of input is dropped. A final brace is not lost, because it
        // leaves the loop before another character is asked for.
        if (st->atEnd) return 0;
        if (n == 0) {
            // The source failed without an end of input (a read error sets it).
            st->atEnd = 1;
            return 0;
        }

        if (n == 1 && buf[0] == '{') return OpenGroup(rec, st);
        if (n == 1 && buf[0] == '}') return CloseGroup(rec, st);
        if (!raw && DecodeBinWord(rec, st, buf, n)) return 1;

        bool escape = false;
        bool digits = false;
        bool ended = false;
        for (int i = 0; i < n && !ended; ++i) {
            uint8_t c = buf[i];
            if (escape) {
                escape = false;
                switch (c) {
                    case '\\':
                    case '{':
                    case '}': AddWordChar(st, c); break;
                    case '-': AddWordChar(st, CHAR_OPTIONAL_HYPHEN); break;
                    case '_': AddWordChar(st, CHAR_NB_DASH); break;
                    case '~': AddWordChar(st, CHAR_NB_SPACE); break;
                    case '|': break;
                    case ':': st->isSubEntry = 1; break;
                    case '*': st->isStarred = 1; break;
                    case '\'':
                        // Both digits must lie inside the token: "\'e9" gives 14 * 16 + 9 = 233. A
                        // cut-off escape falls through and is treated as a control word.
                        if (i + 2 < n) {
                            AddTextByte(st, HexValue(buf[i + 1]) * 16 + HexValue(buf[i + 2]));
                            i += 2;
                            break;
                        }
                        [[fallthrough]];
                    default:
                        // A token can hold one control word. A second one stops the read for good,
                        // since atEnd makes each later call return 0 at once.
                        if (st->isControlWord) {
                            ShowSyntaxBox(rec, buf, n);
                            st->atEnd = 1;
                            return 0;
                        }
                        st->isControlWord = 1;
                        // A backslash before a line break means the same as "\par".
                        if (c == '\r' || c == '\n') {
                            for (const char* p = "par"; *p; ++p) AddWordChar(st, *p);
                        } else {
                            AddWordChar(st, c);
                        }
                        break;
                }
                continue;
            }
            if (c == '\\' && !raw) {
                escape = true;
                continue;
            }
            if (st->isControlWord) {
                if (c == '\r') continue;
                // A line break ends the word and is itself swallowed. What follows it in the
                // buffer goes back to be read as a new token.
                if (c == '\n') {
                    if (st->keepNewline) continue;
                    PushBackRaw(rec, st, buf, i + 1, n);
                    ended = true;
                } else if (IsParamChar(c)) {
                    AddWordChar(st, c);
                    digits = true;
                } else if (IsLetter(c) || c == ' ') {
                    // After the parameter a blank is the delimiter and is swallowed. A letter
                    // starts a new word: "\b0i" gives "b" with 0, then the pushed backslash and
                    // "i" are read as "\i". The backslash is pushed last so that it is read first.
                    if (digits) {
                        if (c == ' ') {
                            PushBackRaw(rec, st, buf, i + 1, n);
                        } else {
                            PushBackRaw(rec, st, buf, i, n);
                            PushChar(rec, st, '\\');
                        }
                        ended = true;
                    } else {
                        AddWordChar(st, c);
                    }
                } else {
                    // Any other character ends the word without being part of it, so the ";" in
                    // "\red0;" comes back as the next text token.
                    PushBackRaw(rec, st, buf, i, n);
                    ended = true;
                }
            } else {
                // Line breaks in the RTF source only wrap its lines and are not part of the
                // document's text.
                if (c == '\r' || c == '\n') continue;
                AddTextByte(st, c);
            }
        }

        if (!st->isControlWord) {
            // Nothing was left after decoding, for example just line breaks or "\*". Reading on
            // here spares callers an empty token.
            if (st->wordLen == 0) continue;
            return 1;
        }
        SplitControlWord(st);
        TopRtfGroup(st)->wordCount++;
        return 1;
    }
}

// Sends the collected text as one run with the properties of the top group, then empties the
// buffer. It must therefore run before any change that should not apply to text already collected.
int FlushRtfText(InstanceRecord* rec, RtfReadState* st) {
    if (st->textLen <= 0) return 1;
    RtfGroup* g = TopRtfGroup(st);
    // In a style definition the text is the style's name. It stays in the buffer and the call
    // reports success.
    if (g->groupFlags & RTFG_STYLE_DEF) return 1;
    if (!(st->flags2 & RTFF2_ROWDEF_READ)) st->insertBeforeCell = 0;
    // The font name is looked up when text first needs it, and then stays in the group, whose
    // copies inherit it. A slot that is out of range or unused leaves the name empty.
    if (!g->typeface[0] && g->fontSlot >= 0 && g->fontSlot < rec->rtfFontCapacity && st->fontMap) {
        const RtfFontMapEntry& e = st->fontMap[g->fontSlot];
        if (e.inUse) {
            CopyTextBounded(g->typeface, e.face, sizeof g->typeface - 1);
            CopyTextBounded(g->family, e.family, sizeof g->family - 1);
        }
    }
    // Text outside a table puts the current row, cell and last cell aside and clears them. The
    // next table text takes them up again, so a table goes on where it was interrupted.
    if (g->inTable) {
        if (rec->rtfCurRow <= 0 && st->savedRow > 0) {
            rec->rtfCurRow = st->savedRow;
            rec->rtfCurCell = st->savedCell;
            rec->rtfLastCell = st->savedLastCell;
        }
    } else if (rec->rtfCurRow > 0) {
        st->savedRow = rec->rtfCurRow;
        st->savedCell = rec->rtfCurCell;
        st->savedLastCell = rec->rtfLastCell;
        rec->rtfCurRow = rec->rtfCurCell = rec->rtfLastCell = 0;
    }
    int result;
    // A section break that stands alone in the buffer is an action of its own and is given the
    // state instead of the text.
    if (st->textLen == 1 && static_cast<uint8_t>(st->text[0]) == CHAR_SECTION_BREAK) {
        result = SendRtfAction(rec, RTF_ACTION_SECTION, g, st);
    } else {
        result = SendRtfAction(rec, RTF_ACTION_TEXT, g, st->text);
    }
    // Read before the buffer is emptied, and set whether or not the action succeeded.
    st->lastFlushedChar = static_cast<uint8_t>(st->text[st->textLen - 1]);
    st->text[0] = 0;
    st->textLen = 0;
    st->flags |= RTFF_RUN_IN_HDRFTR;
    st->flags2 |= RTFF2_RUN_SENT;
    return result;
}

// Returns 0 when the group open at the call has closed and 1 when the input ended first. Its
// content still passes through the tokenizer, so nested groups and binary data are counted
// correctly, but its text tokens are dropped.
int SkipRtfGroup(InstanceRecord* rec, RtfReadState* st) {
    const int depth = st->depth;
    while (GetRtfWord(rec, st)) {
        if (st->isGroupEnd && st->depth < depth) return 0;
    }
    // Closing the outermost group makes GetRtfWord return 0, which leaves the loop before the test
    // inside it. That case is still a proper end.
    return st->isGroupEnd && st->depth < depth ? 0 : 1;
}

// Works in place, which is possible because the output is never longer than the input. Other
// escapes are copied in pairs, so in "\\'41" the second backslash is not taken for the start of a
// hex escape.
char* DecodeRtfEscapes(InstanceRecord* rec, char* text) {
    if (!text) return text;
    char* out = text;
    const char* in = text;
    while (*in) {
        // "\'41" becomes "A". The tests for a NUL keep a cut-off escape at the end from being read
        // past the string.
        if (in[0] == '\\' && in[1] == '\'' && in[2] && in[3]) {
            *out++ = static_cast<char>(HexValue(static_cast<unsigned char>(in[2])) * 16 +
                                       HexValue(static_cast<unsigned char>(in[3])));
            in += 4;
        } else if (in[0] == '\\' && in[1]) {
            *out++ = in[0];
            *out++ = in[1];
            in += 2;
        } else {
            *out++ = *in++;
        }
    }
    *out = 0;
    return text;
}

namespace {

// Frees what the read has allocated on every return of RtfRead, including the early ones. Members
// that were not reached yet are null and are passed over.
struct ReadResources {
    RtfReadState* state = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    ~ReadResources() {
        if (state) {
            if (state->groups) OurFree(state->groups);
            if (state->fontMap) OurFree(state->fontMap);
            if (state->colorMap) OurFree(state->colorMap);
            // This list comes from MemAlloc in NoteRtfPictMade, so it goes back through MemFree
            // and not through OurFree like the others.
            if (state->madePicts) MemFree(state->madePicts);
            FreeRtfFontIndex(state);
            OurFree(state);
        }
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

// Marks what existed before the read: styles lose their RTF numbers, rows
// and cells in use are kept as they are.
void MarkDocumentBeforeRead(InstanceRecord* rec) {
    // -1 marks a style that no RTF number refers to yet, so numbers left over from an earlier read
    // cannot match styles of this one.
    for (int i = 0; rec->styleTable && i < rec->styleCount; ++i) rec->styleTable[i].rtfStyleNumber = -1;
    for (int i = 0; rec->rowTable && i < rec->rowCount; ++i) {
        if (rec->rowTable[i].inUse) rec->rowTable[i].flags |= 0x4000;
    }
    for (int i = 0; rec->cellTable && i < rec->cellCount; ++i) {
        if (rec->cellTable[i].inUse) rec->cellTable[i].flags |= 0x400;
    }
}

void ReportReadError(InstanceRecord* rec, RtfReadState* st, int number) {
    ReportError(rec, number, nullptr);
    DebugPrint("pos: %ld, control: %d, beg group: %d, end group: %d, word: %.40s, word len: %d",
               static_cast<long>(st->charPos), st->isControlWord, st->isGroupBegin, st->isGroupEnd, st->word,
               st->wordLen);
}

// Adds a text token to the run being collected.
int CollectText(InstanceRecord* rec, RtfReadState* st) {
    // RTF_RUN_LEN is the point at which a run is sent early. In a style definition the flush keeps
    // the text, so the space left is checked again below.
    if (st->textLen + st->wordLen > RTF_RUN_LEN && !FlushRtfText(rec, st)) return 0;
    int room = RTF_TEXT_MAX - st->textLen;
    int n = st->wordLen;
    if (n > room) {
        // Only a style name can still hold text here: it is cut.
        if (TopRtfGroup(st)->groupFlags & RTFG_STYLE_DEF) {
            n = room;
        } else {
            if (!FlushRtfText(rec, st)) return 0;
            room = RTF_TEXT_MAX - st->textLen;
            if (n > room) n = room;
        }
    }
    memcpy(st->text + st->textLen, st->word, n);
    st->textLen += n;
    st->text[st->textLen] = 0;
    return 1;
}

}  // namespace

// Reads RTF from a file or from memory into the control. The state is built and zeroed first, then
// the start of the data is checked, and only then does the BEGIN action run. A return of 0 before
// that point means no reading action was sent.
int RtfRead(InstanceRecord* rec, int mode, char* fileName, const char* data, int length) {
    // A write or another read on this control (a host re-entering from a
    // notification) would work on half-made state.
    if (rec->rtfActive) return 0;
    rec->rtfReadMode = mode;
    rec->pendingFtnText[0] = 0;

    ReadResources res;
    if (mode == RTFR_FILE) {
        if (!fileName) return 0;
        // The name is changed in the caller's own buffer: upper case, with trailing blanks
        // removed. A name of blanks alone counts as missing.
        UpperCaseString(fileName);
        TrimRight(fileName);
        if (!fileName[0]) return 0;
        res.file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (res.file == INVALID_HANDLE_VALUE) return 0;
    } else if (!data) {
        return 0;
    }

    MarkDocumentBeforeRead(rec);

    RtfReadState* st = static_cast<RtfReadState*>(OurAlloc(sizeof(RtfReadState)));
    if (!st) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "RtfRead(rtf)");
        return 0;
    }
    memset(st, 0, sizeof *st);
    res.state = st;
    st->undoReplay = rec->rtfUndoReplay;
    {
        // Paper size in twips from the section that holds the current line, with 1440 to the inch:
        // 8.5 inches give 12240. Without a valid section both stay 0.
        int sect = GetLineSect(rec, rec->curLine);
        if (rec->sectionLinksTable && sect >= 0 && sect < rec->sectionCount) {
            st->paperWidth = static_cast<int>(rec->sectionLinksTable[sect].pageWidth * 1440);
            st->paperHeight = static_cast<int>(rec->sectionLinksTable[sect].pageHeight * 1440);
        }
    }
    st->targetColumn = -1;
    st->tabKind = 0;
    if (mode == RTFR_FILE) {
        st->fileHandle = 0;
        st->hFile = res.file;
    } else {
        st->fileHandle = -1;
        st->data = reinterpret_cast<const uint8_t*>(data);
        st->dataLength = length;
    }

    st->groups = static_cast<RtfGroup*>(OurAlloc(sizeof(RtfGroup) * RTF_GROUP_SLOTS));
    if (!st->groups) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "RtfRead(group)");
        return 0;
    }
    memset(st->groups, 0, sizeof(RtfGroup) * RTF_GROUP_SLOTS);
    RtfGroup* g0 = &st->groups[0];
    // Slot 0 is the template. OpenGroup copies each group from the one below it, so the defaults
    // set here reach every group that does not change them.
    g0->state = st;
    g0->charStyleId = 1;
    g0->cellBkColor = g0->paraBkColor = COLOR_NONE;
    g0->bkColor = COLOR_NONE;
    g0->shapeWrap = 1;
    g0->shapeWrapSide = 0;
    g0->shapeType = -1;
    if (rec->bulletTable) g0->bullet = rec->bulletTable[0];

    rec->rtfCurRow = rec->rtfCurCell = rec->rtfLastCell = rec->rtfCurFrame = rec->rtfEqField = 0;
    memset(rec->rtfFrameInfo, 0, sizeof rec->rtfFrameInfo);
    rec->cellFreeHint = 0;

    rec->rtfFontCapacity = RTF_FONT_MAP_START;
    st->fontMap = static_cast<RtfFontMapEntry*>(OurAlloc(sizeof(RtfFontMapEntry) * RTF_FONT_MAP_START));
    if (!st->fontMap) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "RtfRead(font)");
        return 0;
    }
    memset(st->fontMap, 0, sizeof(RtfFontMapEntry) * RTF_FONT_MAP_START);
    // The capacity is brought into the range from 1 to RTF_COLOR_MAX before it is multiplied into
    // a size, so the map has at least one entry.
    if (rec->colorCapacity < 1) rec->colorCapacity = 1;
    if (rec->colorCapacity > RTF_COLOR_MAX) rec->colorCapacity = RTF_COLOR_MAX;
    st->colorMap = static_cast<COLORREF*>(OurAlloc(static_cast<int>(sizeof(COLORREF)) * rec->colorCapacity));
    if (!st->colorMap) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "RtfRead(color)");
        return 0;
    }
    memset(st->colorMap, 0, sizeof(COLORREF) * rec->colorCapacity);

    // Whatever ends the read (an exception too) gives the control back its
    // painting, its cursor and the right to read again.
    struct ReadScope {
        InstanceRecord* rec;
        int savedRefresh;
        HCURSOR previousCursor = nullptr;
        bool cursorShown = false;
        explicit ReadScope(InstanceRecord* r) : rec(r), savedRefresh(r->refreshEnabled) {
            // Declared after the resources, so on leaving it is destroyed before they are.
            // rtfActive is what the test at the top of RtfRead looks at.
            rec->rtfActive = 1;
            rec->refreshEnabled = 0;
        }
        ~ReadScope() {
                    rec->refreshEnabled = savedRefresh;
            rec->rtfActive = 0;
        }
    } scope(rec);

    int result = 0;
    // The data must begin with "{" and the control word "rtf" in either letter case. Anything else
    // is no RTF and leads to a return of 0.
    bool isRtf = GetRtfWord(rec, st) && st->isGroupBegin && GetRtfWord(rec, st) && st->isControlWord &&
                 strcmp(UpperCaseString(st->word), "RTF") == 0;
    if (isRtf) {
        if (!(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor) {
            scope.previousCursor = SetCursor(rec->hWaitCursor);
            scope.cursorShown = true;
        }
        result = SendRtfAction(rec, RTF_ACTION_BEGIN, TopRtfGroup(st), nullptr);
        // A refused BEGIN is handled like data that is no RTF, so neither the main loop nor the
        // END action runs.
        if (!result) isRtf = false;
    }
    if (isRtf) {
        if (rec->sectionTable && st->sectIndex >= 0 && st->sectIndex < rec->sectionCount) {
            st->sect = rec->sectionTable[st->sectIndex];
        }
        RtfGroup* top = TopRtfGroup(st);
        // BEGIN set the paragraph and frame values in the top group only. They are copied to the
        // slots below it, so closing that group does not bring back the zeroed defaults.
        for (int i = 0; i < st->depth; ++i) {
            RtfGroup* g = &st->groups[i];
            g->paraFlags = top->paraFlags;
            g->frameFlags = top->frameFlags;
            g->frameX = top->frameX;
            g->frameY = top->frameY;
            g->frameWidth = top->frameWidth;
            g->frameHeight = top->frameHeight;
            g->frameDistance = top->frameDistance;
            g->frameZOrder = top->frameZOrder;
        }
        st->startCell = rec->rtfCurCell;
        st->startFrame = rec->rtfCurFrame;

        // The main loop: control words go to their handler, text to the collector, and braces have
        // already been dealt with inside GetRtfWord.
        while (GetRtfWord(rec, st)) {
            if (st->isControlWord) {
                int code = ProcessRtfControlWord(rec, st);
                if (code == RTF_ERR_EOF) {
                    ReportReadError(rec, st, MSG_UNEXPECTED_EOF);
                    break;
                }
                if (code == RTF_ERR_ABORT) {
                    ReportReadError(rec, st, MSG_READ_ABORTED);
                    break;
                }
                // A requested stop is no error, so nothing is reported and the closing steps below
                // run as usual.
                if (code == RTF_STOP || st->stopReading) break;
            } else if (!st->isGroupBegin && !st->isGroupEnd && st->wordLen > 0) {
                if (!CollectText(rec, st)) break;
            }
        }
    }
    // Sends the text still in the buffer, for example after a stop in the middle of a group. It
    // has to come before END, which closes the reading.
    FlushRtfText(rec, st);
    if (isRtf) {
        SendRtfAction(rec, RTF_ACTION_END, TopRtfGroup(st), st);
    } else {
        rec->rtfReading = 0;
    }

    if (st->savedRow > 0 && rec->rowTable && st->savedRow < rec->rowCount) rec->rowTable[st->savedRow].inUse = 0;
    // The result is what BEGIN returned. An error reported in the loop ends the reading but does
    // not change it.
    return result;
}
