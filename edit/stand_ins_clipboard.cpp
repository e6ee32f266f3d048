#include <string>

#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "interchange/interchange.h"

// The plain text of the selection: visible characters; in word-wrap mode a
// line's closing marks become CR LF, in text mode each line end the block takes is a CR LF.
int CopyToClipboard(InstanceRecord* rec, int commandId, int toClipboard) {
    if (toClipboard) return CopyToClipboard(rec, commandId == 628 ? 1 : 0);
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return 0;
    if (rec->hilightType == SEL_CHAR_BLOCK && !ExtendBlockOverFootnotes(rec)) return 0;
    int bl, bc, el, ec;
    GetBlockRange(rec, &bl, &bc, &el, &ec);
    std::string out;
    for (int line = bl; line <= el; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        int len = rl ? rl->len : 0;
        int from = line == bl ? bc : 0;
        int to = line == el ? ec : len;
        std::string part;
        for (int col = from; col < to && col < len; ++col) {
            if (IsHiddenFont(rec, GetCharFormatId(rec, line, col))) continue;
            // A double-byte character goes out joined: its lead byte first.
            if (const int lead = gMbcsMode ? GetLeadByteAt(rec, line, col) : 0) part += static_cast<char>(lead);
            part += rl->text[col];
        }
        bool lineEnd = to >= len;
        if (rec->wordWrap) {
            bool dropped = false;
            if (lineEnd && !part.empty() && static_cast<unsigned char>(part.back()) == CHAR_SECTION_BREAK) {
                part.pop_back();
                dropped = true;
            }
            if (lineEnd && !part.empty()) {
                unsigned char c = static_cast<unsigned char>(part.back());
                if (c == rec->paraChar || c == rec->cellChar || c == CHAR_LINE_BREAK) {
                    part.pop_back();
                    dropped = true;
                }
            }
            if (dropped) part += "\r\n";
        } else if (line < el || rec->hilightType == SEL_LINE_BLOCK) {
            part += "\r\n";  // the line ends inside the block: a line block takes its last one too
        }
        out += part;
    }
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, out.size() + 1);
    if (!handle) return 0;
    char* bytes = static_cast<char*>(GlobalLock(handle));
    memcpy(bytes, out.c_str(), out.size() + 1);
    GlobalUnlock(handle);
    rec->textSelHandle = handle;
    rec->textSelLength = int(out.size()) + 1;
    return 1;
}
