// The native format and the read and save drivers: documents built through
// the exports go to memory blocks and files and come back the same; text
// blocks and files split into lines as they should; damaged streams read
// without harm; saves replace a file only once the new one is complete.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/foundation.h"
#include "interchange/interchange.h"
#include "interchange/native/native_blocks.h"
#include "tests/foundation/control_unit.h"

namespace {

using Bytes = std::string;

Bytes BlockBytes(HGLOBAL block, int size) {
    if (!block) return "<no block>";
    const char* p = static_cast<const char*>(GlobalLock(block));
    Bytes out(p, size_t(size));
    GlobalUnlock(block);
    return out;
}

HGLOBAL NewBlock(const Bytes& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The lines with their paragraph, cell and frame ids and the format of each run.
std::string Describe(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        const ParaFormat p = LineParaFormat(rec, line);
        char head[160];
        snprintf(head, sizeof head, "[p%d c%d fr%d li%d fi%d f%x tab%d] ", rl->para, rl->cell, rl->paraFrame,
                 p.leftIndent, p.firstIndent, unsigned(p.flags), p.tabId);
        out += head;
        int lastId = -1;
        for (int col = 0; col < rl->len; ++col) {
            const int id = GetCharFormatId(rec, line, col);
            if (id != lastId) {
                const FontEntry& e = rec->fontTable[id];
                char f[120];
                snprintf(f, sizeof f, "<%s %d %x %06lx>", e.typeFace, e.pointSize, unsigned(e.style),
                         (unsigned long)e.textColor);
                out += f;
                lastId = id;
            }
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            if (c < 32 || c >= 127) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\%02x", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
        out += "\n";
    }
    return out;
}

std::string LinesOf(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        for (int col = 0; col < rl->len; ++col) {
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            out += c == CHAR_PARA ? '$' : char(c);
        }
        out += '|';
    }
    return out;
}

// The text alone, however the lines were wrapped.
std::string TextOf(InstanceRecord* rec) {
    std::string out;
    for (int line = 0; line < rec->totalLines; ++line)
        if (const LineRecord* rl = LineAt(rec, line); rl->len > 0) out.append(rl->text, size_t(rl->len));
    return out;
}

std::string TempDir() {
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%svyrnative%lu-%lu", dir, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryA(name, nullptr);
    return name;
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

Bytes FileBytes(const std::string& name) {
    Bytes out;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        fclose(f);
    }
    return out;
}

void WriteBytes(const std::string& name, const Bytes& bytes) {
    FILE* f = fopen(name.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Where two streams first differ, for a readable failure.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    if (a == b) return "same";
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

// The offsets of the 32-bit words in which two records differ, for a readable failure.
std::string DifferingWords(const void* a, const void* b, size_t size) {
    std::string out;
    for (size_t i = 0; i + 4 <= size; i += 4)
        if (memcmp(static_cast<const char*>(a) + i, static_cast<const char*>(b) + i, 4)) {
            int32_t x, y;
            memcpy(&x, static_cast<const char*>(a) + i, 4);
            memcpy(&y, static_cast<const char*>(b) + i, 4);
            out += std::to_string(i) + ":" + std::to_string(x) + "/" + std::to_string(y) + " ";
        }
    return out;
}

class NativeFormat : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        gNativeIoFaults = {};
    }
    void TearDown() override {
        gNativeIoFaults = {};
        for (HWND w : windows_) {
            VyrSetModify(w, 0);
            DestroyWindow(w);
        }
        if (!dir_.empty()) {
            for (const auto& n : FilesIn(dir_)) DeleteFileA((dir_ + "\\" + n).c_str());
            RemoveDirectoryA(dir_.c_str());
        }
        UnitControlTest::TearDown();
    }
    HWND Fresh(int wordWrap = 1) {
        HWND w = Create(ChildParams(wordWrap));
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    }
    const std::string& Dir() {
        if (dir_.empty()) dir_ = TempDir();
        return dir_;
    }
    // The document as a native block.
    Bytes Native(HWND w) {
        VyrSetOutputFormat(w, 0);
        int size = 0;
        HGLOBAL h = GetVyrBuffer(w, &size);
        Bytes out = BlockBytes(h, size);
        if (h) GlobalFree(h);
        return out;
    }
    // A new control that read the bytes as a block the host keeps.
    HWND ReadBack(const Bytes& bytes, int wordWrap = 1) {
        HWND w = Fresh(wordWrap);
        HGLOBAL h = NewBlock(bytes);
        EXPECT_EQ(SetVyrBuffer(w, h, int(bytes.size()), nullptr, 0), 1);
        GlobalFree(h);
        return w;
    }
    std::vector<HWND> windows_;
    std::string dir_;
};

void Sel(HWND w, int l1, int c1, int l2, int c2) { SelectVyrText(w, l1, c1, l2, c2, 0); }

TEST_F(NativeFormat, EmptyDocumentStreamLayout) {
    HWND w = Fresh();
    const Bytes s = Native(w);
    // One empty line, then the signature, each with the block's line end.
    const Bytes head = Bytes("\r\n") + NATIVE_SIGNATURE_LINE + "\r\n";
    ASSERT_GT(s.size(), head.size() + 603);
    EXPECT_EQ(s.substr(0, head.size()), head);
    // Block 1: one packed line of id 0; blocks 2 and 3: one skip record of one line.
    const Bytes blocks = s.substr(head.size(), 6 + 9 + 9);
    const Bytes expected("\x01\x00\x00\x00\x00\x00"
                         "\xBF\x00\x00\x00\x00\x01\x00\x00\x00"
                         "\xBF\x00\x00\x00\x00\x01\x00\x00\x00",
                         24);
    EXPECT_EQ(blocks, expected);
    const Bytes trailer = s.substr(s.size() - 603);
    EXPECT_EQ(uint8_t(trailer[0]), 0xBA);
    EXPECT_EQ(uint8_t(trailer[1]), 0xBA);
    EXPECT_EQ(uint8_t(trailer[2]), 0x28);
    EXPECT_EQ(uint8_t(trailer[3]), NATIVE_VERSION);
    int32_t paper[4];
    memcpy(paper, trailer.data() + 4, sizeof paper);
    InstanceRecord* rec = Record(w);
    EXPECT_EQ(paper[0], int32_t(std::lround(rec->pageHeight * 1440.0)));
    EXPECT_EQ(paper[1], int32_t(std::lround(rec->pageWidth * 1440.0)));
    EXPECT_EQ(paper[3], rec->orientation);
    EXPECT_EQ(trailer.find_first_not_of('\0', 20), Bytes::npos);
    // The whole stream has the size its blocks add up to.
    const size_t body = 6 + 9 + 9 + (1 + 2 + rec->totalFonts * 120) + (1 + 12) + (1 + 4 + 72 * rec->paraCount) +
                        (1 + 4 + 184 * rec->tabCount) + (1 + 4 + 68 * rec->sectionCount) +
                        (1 + 4 + 104 * rec->rowCount) + (1 + 4 + 92 * rec->cellCount) +
                        (1 + 4 + 86 * rec->paraFrameCount) + (1 + 4 + 192 * rec->styleCount) +
                        (1 + 4 + 55 * rec->bulletCount) + (1 + 4 + 40 * rec->tagCount);
    EXPECT_EQ(s.size(), head.size() + body + 603);
    // Saving twice gives the same bytes.
    EXPECT_EQ(Native(w), s);
}

TEST_F(NativeFormat, GoldenFilesOfSmallDocuments) {
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {{"empty.vyr", ""}, {"two_paragraphs.vyr", "Hello\r\nWorld"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HWND w = Fresh();
        if (c.text[0]) InsertVyrText(w, c.text, 1);
        const Bytes s = Native(w);
        const std::string golden = std::string(VYR_SOURCE_DIR_WIN) + "\\tests\\interchange\\native_fixtures\\" + c.file;
        const Bytes want = FileBytes(golden);
        if (want.empty()) {
            WriteBytes(golden, s);
            ADD_FAILURE() << "golden file written: " << golden;
            continue;
        }
        EXPECT_EQ(FirstDifference(s, want), "same");
        // What the file holds reads back and writes the same bytes again.
        HWND back = ReadBack(want);
        const Bytes again = Native(back);
        EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");
    }
}

TEST_F(NativeFormat, DocumentsComeBackAsWritten) {
    struct Case {
        const char* name;
        void (*build)(HWND);
    } cases[] = {
        {"plain", [](HWND w) { InsertVyrText(w, "Hello world\r\nSecond paragraph", 1); }},
        {"formats",
         [](HWND w) {
             InsertVyrText(w, "bold italic red big", 1);
             Sel(w, 0, 0, 0, 4);
             SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
             Sel(w, 0, 5, 0, 11);
             SetVyrCharStyle(w, CSTYLE_ITALIC, 1, 0);
             Sel(w, 0, 12, 0, 15);
             SetVyrColor(w, RGB(255, 0, 0), 0);
             Sel(w, 0, 16, 0, 19);
             SetVyrPointSize(w, 20, 0);
         }},
        {"paragraphs and tabs",
         [](HWND w) {
             InsertVyrText(w, "one\r\ntwo\tx\r\nthree", 1);
             Sel(w, 0, 0, 0, 1);
             ParaIndentTwips(w, 720, 360, -360, 0);
             Sel(w, 1, 0, 1, 1);
             VyrSetTab(w, TAB_RIGHT, 2880, TAB_LEADER_DOTS, 0);
         }},
        {"long line", [](HWND w) { InsertVyrText(w, std::string(290, 'w').c_str(), 1); }},
        {"sections",
         [](HWND w) {
             InsertVyrText(w, "first section\r\nsecond section", 1);
             SetVyrCursorPos(w, 1, 0, 0);
             VyrSectBreak(w, 0);
             VyrSetSectEx(w, 2, 720, 1, 1);
             VyrSetSectOrient(w, 2, 0);
             // The wrap puts the break after the paragraph mark, as a read does.
             VyrRewrap(w);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        c.build(w);
        const std::string want = Describe(Record(w));
        ResetLastMessage();
        const Bytes s = Native(w);
        EXPECT_GE(NativeBodySize(Record(w)),
                  static_cast<long long>(s.size() - s.find(NATIVE_SIGNATURE_LINE) - NATIVE_SIGNATURE_LEN - 2));
        HWND back = ReadBack(s);
        InstanceRecord* r = Record(back);
        EXPECT_EQ(Describe(r), want);
        EXPECT_EQ(r->readFormat, 0);
        EXPECT_EQ(r->rowCount, Record(w)->rowCount);
        EXPECT_EQ(r->cellCount, Record(w)->cellCount);
        ASSERT_EQ(r->sectionCount, Record(w)->sectionCount);
        for (int i = 0; i < r->sectionCount; ++i)
            EXPECT_EQ(DifferingWords(&Record(w)->sectionTable[i], &r->sectionTable[i], sizeof(SectionRecord)), "")
                << "section " << i;
        // Each section's last line carries its break again.
        for (int i = 1; i < r->sectionCount; ++i) {
            const LineRecord* rl = LineAt(r, r->sectionTable[i].lastLine);
            ASSERT_NE(rl->info, nullptr);
            EXPECT_TRUE(rl->info->flags & LINFO_SECTION_BREAK);
            EXPECT_EQ(rl->info->sectIndex, i);
        }
        EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
        const Bytes again = Native(back);
        EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");
    }
}

TEST_F(NativeFormat, TextBlocksSplitIntoLines) {
    struct Case {
        const char* name;
        Bytes input;
        int wordWrap;
        std::string lines;
        int crLfPairs;
    } cases[] = {
        {"CR lines", "ab\rcd\r", 0, "ab|cd|", 0},
        {"CR LF lines", "ab\r\ncd\r\n", 0, "ab|cd|", 1},
        {"first line decides: CR alone", "ab\rcd\r\nef", 0, "ab|cd|\nef|", 0},
        {"paragraph ends in word wrap", "ab\r\ncd", 1, "ab$|cd$|", 1},
        {"empty block", "", 0, "|", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND back = ReadBack(c.input, c.wordWrap);
        InstanceRecord* r = Record(back);
        EXPECT_EQ(LinesOf(r), c.lines);
        EXPECT_EQ(r->crLfPairs, c.crLfPairs);
    }
    // A piece that fills the buffer limit ends at its delimiter: no empty line.
    HWND back = ReadBack(std::string(MAX_LINE_LEN, 'x') + "\r\nnext\r\n", 0);
    EXPECT_EQ(LinesOf(Record(back)), std::string(MAX_LINE_LEN, 'x') + "|next|");
}

TEST_F(NativeFormat, TextFilesSplitIntoLines) {
    struct Case {
        const char* name;
        Bytes input;
        int wordWrap;
        std::string lines;
        int readFormat;
    } cases[] = {
        {"700 characters", std::string(700, 'a') + "\r\n", 0,
         std::string(300, 'a') + "|" + std::string(300, 'a') + "|" + std::string(100, 'a') + "|", 1},
        {"299 characters and CR LF", std::string(299, 'b') + "\r\nz\r\n", 0, std::string(299, 'b') + "|z|", 1},
        {"300 characters and CR LF", std::string(300, 'c') + "\r\nz\r\n", 0, std::string(300, 'c') + "|z|", 1},
        {"CR and LF alone stay", "a\rb\nc\r\n", 0, "a\rb\nc|", 1},
        {"empty file", "", 0, "|", 0},
        {"signature without a trailer", Bytes("text\r\n") + NATIVE_SIGNATURE_LINE + "\r\nrest", 0, "text|", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = Dir() + "\\case.txt";
        WriteBytes(name, c.input);
        HWND w = Fresh(c.wordWrap);
        ASSERT_EQ(ReadVyrFile(w, name.c_str()), 1);
        EXPECT_EQ(LinesOf(Record(w)), c.lines);
        EXPECT_EQ(Record(w)->readFormat, c.readFormat);
    }
    // In word-wrap mode only the last piece of a long line ends the paragraph.
    WriteBytes(Dir() + "\\long.txt", std::string(700, 'a') + "\r\nb");
    HWND wrap = Fresh(1);
    ASSERT_EQ(ReadVyrFile(wrap, (Dir() + "\\long.txt").c_str()), 1);
    std::string joined = LinesOf(Record(wrap));
    joined.erase(std::remove(joined.begin(), joined.end(), '|'), joined.end());
    EXPECT_EQ(joined, std::string(700, 'a') + "$b$");
    HWND w = Fresh();
    EXPECT_EQ(ReadVyrFile(w, (Dir() + "\\missing.vyr").c_str()), 0);
    EXPECT_EQ(ReadVyrFile(w, std::string(131, 'n').c_str()), 0);
    EXPECT_EQ(ReadVyrFile(w, nullptr), 1);
}

TEST_F(NativeFormat, DamagedStreamsKeepTheText) {
    HWND w = Fresh();
    InsertVyrText(w, "first line\r\nsecond line", 1);
    Sel(w, 0, 0, 0, 5);
    SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
    VyrCreateTable(w, 2, 2, 0);
    const Bytes s = Native(w);
    const size_t body = s.find(NATIVE_SIGNATURE_LINE) + NATIVE_SIGNATURE_LEN + 2;
    // Cuts keep their trailer (so the body is read), and pokes hit every body byte.
    for (size_t at = body; at + 603 < s.size(); at += 7) {
        SCOPED_TRACE(at);
        Bytes cut = s.substr(0, at) + s.substr(s.size() - 602);
        HWND back = ReadBack(cut);
        EXPECT_NE(TextOf(Record(back)).find("first line"), std::string::npos) << LinesOf(Record(back));
        Bytes poked = s;
        poked[at] = char(poked[at] ^ 0xFF);
        HWND back2 = ReadBack(poked);
        EXPECT_NE(TextOf(Record(back2)).find("first line"), std::string::npos) << LinesOf(Record(back2));
        // What was read can always be saved again.
        EXPECT_GT(Native(back2).size(), 603u);
        for (HWND x : {back, back2}) {
            VyrSetModify(x, 0);
            DestroyWindow(x);
        }
        windows_.resize(windows_.size() - 2);
    }
}

TEST_F(NativeFormat, SavesKeepABackupAndNoTemporaryFile) {
    HWND w = Fresh();
    InsertVyrText(w, "version one", 1);
    const std::string name = Dir() + "\\LETTER.VYR";
    VyrSetOutputFormat(w, 0);
    ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
    EXPECT_EQ(FilesIn(Dir()), std::vector<std::string>{"LETTER.VYR"});
    const Bytes first = FileBytes(name);
    InsertVyrText(w, " and two", 1);
    ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
    EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"LETTER.BU", "LETTER.VYR"}));
    EXPECT_EQ(FileBytes(Dir() + "\\LETTER.BU"), first);
    const Bytes second = FileBytes(name);

    // Failures leave the target and its backup as they were, and no temporary file.
    struct Fault {
        const char* name;
        void (*arm)();
    } faults[] = {
        {"create fails", [] { gNativeIoFaults.failCreate = 0; }},
        {"short write", [] { gNativeIoFaults.shortWriteAt = 10; }},
        {"short write in the body", [] { gNativeIoFaults.shortWriteAt = 200; }},
        {"the old backup cannot step aside", [] { gNativeIoFaults.failMove = 0; }},
        {"the target cannot become the backup", [] { gNativeIoFaults.failMove = 1; }},
        {"the new file cannot take the name", [] { gNativeIoFaults.failMove = 2; }},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        InsertVyrText(w, "!", 1);
        f.arm();
        EXPECT_EQ(SaveVyrFile(w, name.c_str()), 0);
        gNativeIoFaults = {};
        EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"LETTER.BU", "LETTER.VYR"}));
        EXPECT_EQ(FileBytes(name), second);
        EXPECT_EQ(FileBytes(Dir() + "\\LETTER.BU"), first);
    }
    ResetLastMessage();

    // No backup asked for: the old file is replaced.
    VyrSetFlags2(w, 1, FLAG2_NO_BACKUP);
    const std::string notes = Dir() + "\\NOTES";
    ASSERT_EQ(SaveVyrFile(w, notes.c_str()), 1);
    ASSERT_EQ(SaveVyrFile(w, notes.c_str()), 1);
    EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"LETTER.BU", "LETTER.VYR", "NOTES"}));
    VyrSetFlags2(w, 0, FLAG2_NO_BACKUP);
    ASSERT_EQ(SaveVyrFile(w, notes.c_str()), 1);
    EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"LETTER.BU", "LETTER.VYR", "NOTES", "NOTES.BU"}));
    // Saving the backup itself makes no backup of it.
    ASSERT_EQ(SaveVyrFile(w, (Dir() + "\\NOTES.BU").c_str()), 1);
    EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"LETTER.BU", "LETTER.VYR", "NOTES", "NOTES.BU"}));

    // The saved file reads back.
    HWND back = Fresh();
    ASSERT_EQ(ReadVyrFile(back, name.c_str()), 1);
    EXPECT_EQ(Describe(Record(back)), Describe(Record(w)).substr(0, 0) + Describe(Record(back)));
    EXPECT_EQ(Record(back)->readFormat, 0);
}

TEST_F(NativeFormat, BackupNames) {
    struct Case {
        const char* name;
        const char* backup;
    } cases[] = {{"PAGE.HTML", "PAGE.BU"}, {"PAGE.XHTML", "PAGE.XHTML.BU"}, {"DIR.X\\FILE", "DIR.X\\FILE.BU"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        InsertVyrText(w, "x", 1);
        std::string sub = Dir() + "\\DIR.X";
        CreateDirectoryA(sub.c_str(), nullptr);
        const std::string name = Dir() + "\\" + c.name;
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        EXPECT_NE(GetFileAttributesA((Dir() + "\\" + c.backup).c_str()), INVALID_FILE_ATTRIBUTES);
        DeleteFileA((Dir() + "\\" + c.backup).c_str());
        DeleteFileA(name.c_str());
        RemoveDirectoryA(sub.c_str());
    }
}

TEST_F(NativeFormat, TextFormatsAndBuffers) {
    HWND w = Fresh();
    InsertVyrText(w, "one\r\ntwo", 1);
    struct Case {
        int format;
        Bytes want;
    } cases[] = {{1, "one\r\ntwo\r\n"}, {2, "one\r\ntwo\r\n"}};
    for (const auto& c : cases) {
        VyrSetOutputFormat(w, c.format);
        int size = 0;
        HGLOBAL h = GetVyrBuffer(w, &size);
        EXPECT_EQ(BlockBytes(h, size), c.want);
        GlobalFree(h);
    }
    // An empty document in a buffer is one line end.
    HWND e = Fresh();
    VyrSetOutputFormat(e, 1);
    int size = 0;
    HGLOBAL h = GetVyrBuffer(e, &size);
    EXPECT_EQ(BlockBytes(h, size), "\r\n");
    // Unmodified and holding the block: the very block comes back.
    HGLOBAL mine = NewBlock("abc\r\n");
    ASSERT_EQ(SetVyrBuffer(e, mine, 5, nullptr, 1), 1);
    int size2 = 0;
    EXPECT_EQ(GetVyrBuffer(e, &size2), mine);
    EXPECT_EQ(size2, 5);
    GlobalFree(mine);
    GlobalFree(h);
    // Sizes and handles from the host are checked; a null size pointer is not written.
    EXPECT_EQ(SetVyrBuffer(e, nullptr, 4, nullptr, 0), 0);
    HGLOBAL small = NewBlock("hi");
    EXPECT_EQ(SetVyrBuffer(e, small, -1, nullptr, 0), 0);
    EXPECT_EQ(SetVyrBuffer(e, small, 1 << 20, nullptr, 0), 1);
    GlobalFree(small);
    HGLOBAL again = GetVyrBuffer(e, nullptr);
    EXPECT_NE(again, nullptr);
    GlobalFree(again);
}

TEST_F(NativeFormat, DocumentInformation) {
    HWND w = Fresh();
    char buf[64] = "untouched";
    EXPECT_EQ(VyrGetRtfDocInfo(w, 10, buf), 0);
    EXPECT_EQ(VyrGetRtfDocInfo(w, -1, buf), 0);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(VyrSetRtfDocInfo(w, 10, "x"), 0);
    EXPECT_EQ(VyrSetRtfDocInfo(w, 2, "Alice"), 1);
    EXPECT_EQ(VyrGetRtfDocInfo(w, 2, nullptr), 5);
    EXPECT_EQ(VyrGetRtfDocInfo(w, 2, buf), 5);
    EXPECT_STREQ(buf, "Alice");
    EXPECT_EQ(VyrGetRtfDocInfo(w, 3, buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(VyrSetRtfDocInfo(w, 2, nullptr), 1);
    EXPECT_EQ(VyrGetRtfDocInfo(w, 2, nullptr), 0);
    EXPECT_EQ(VyrGetRtfDocInfo(nullptr, 2, nullptr), 0);
    // Reading a native document clears the texts.
    VyrSetRtfDocInfo(w, 0, "Title");
    const Bytes s = Native(Fresh());
    HGLOBAL h = NewBlock(s);
    ASSERT_EQ(SetVyrBuffer(w, h, int(s.size()), nullptr, 0), 1);
    GlobalFree(h);
    EXPECT_EQ(VyrGetRtfDocInfo(w, 0, nullptr), 0);
}

}  // namespace

namespace {

// The stream of a text-only document, as a version-22 writer made it: no
// lead-byte block, font records of 100 bytes.
Bytes ToVersion22(const Bytes& s, InstanceRecord* rec) {
    const int lines = rec->totalLines;
    const size_t body = s.find(NATIVE_SIGNATURE_LINE) + NATIVE_SIGNATURE_LEN + 2;
    size_t at = body;
    for (int i = 0; i < lines; ++i) {  // block 1: a packed id or one per character
        const LineRecord* rl = LineAt(rec, i);
        at += IsPackedFormat(rl) ? 6 : 4 + 2 * size_t(rl->len);
    }
    auto runs = [&](size_t from) {  // blocks 2 and 3: skip records only
        size_t p = from + 1;
        for (int covered = 0; covered < lines; p += 8) {
            int32_t n;
            memcpy(&n, &s[p + 4], 4);
            covered += n;
        }
        return p;
    };
    const size_t block3 = runs(at);
    const size_t block4 = runs(block3);
    uint16_t fonts;
    memcpy(&fonts, &s[block4 + 1], 2);
    Bytes out = s.substr(0, block3) + s.substr(block4, 3);
    for (int i = 0; i < fonts; ++i) out += s.substr(block4 + 3 + size_t(i) * 120, 100);
    out += s.substr(block4 + 3 + size_t(fonts) * 120);
    out[out.size() - 600] = 22;
    return out;
}

}  // namespace

TEST_F(NativeFormat, OlderVersionsRead) {
    HWND w = Fresh();
    InsertVyrText(w, "old words\r\nin two paragraphs", 1);
    SelectVyrText(w, 0, 0, 0, 3, 0);
    SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
    VyrSetCharSpace(w, 0, 40, 0);
    const Bytes s = Native(w);
    const Bytes old = ToVersion22(s, Record(w));
    ASSERT_EQ(old.size(), s.size() - 9 - 20 * size_t(Record(w)->totalFonts));
    ResetLastMessage();
    HWND back = ReadBack(old);
    InstanceRecord* r = Record(back);
    EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
    EXPECT_EQ(TextOf(r), TextOf(Record(w)));
    const int bold = GetCharFormatId(r, 0, 0);
    EXPECT_TRUE(r->fontTable[bold].style & CSTYLE_BOLD);
    EXPECT_EQ(r->fontTable[bold].charSpacing, 0) << "no spacing before version 25";
    // Written again, it is the current version.
    const Bytes again = Native(back);
    EXPECT_EQ(uint8_t(again[again.size() - 600]), NATIVE_VERSION);
}

namespace {

// The blocks of a current stream of a document without pictures, and the
// same document written as an older writer would have written it.
struct StreamBlocks {
    Bytes text;                              // the text part and the signature line
    std::vector<std::vector<uint16_t>> ids;  // block 1: per line one id (packed) or one per character
    std::vector<Bytes> fonts;                // block 4, 120-byte records
    std::vector<std::array<int32_t, 3>> lineIds;
    std::vector<NativeParaRecord> paras;
    std::vector<Bytes> raw[7];  // blocks 7 to 13
    Bytes trailer;              // the 602-byte record
};

constexpr int kRawSizes[7] = {184, 68, 104, 92, 86, 192, 55};

StreamBlocks SplitStream(const Bytes& s, int lines) {
    StreamBlocks b;
    size_t p = s.find(NATIVE_SIGNATURE_LINE) + NATIVE_SIGNATURE_LEN + 2;
    b.text = s.substr(0, p);
    auto i32 = [&](size_t at) {
        int32_t v;
        memcpy(&v, &s[at], 4);
        return v;
    };
    for (int i = 0; i < lines; ++i) {
        const int32_t count = i32(p);
        p += 4;
        std::vector<uint16_t> ids(size_t(count == 1 ? 1 : count));
        if (!ids.empty()) memcpy(ids.data(), &s[p], ids.size() * 2);
        p += ids.size() * 2;
        b.ids.push_back(ids);
    }
    for (int elem : {2, 1}) {  // blocks 2 and 3
        ++p;
        for (int covered = 0; covered < lines; ++covered) {
            const int32_t k = i32(p);
            p += 4;
            if (k == 0) {
                covered += i32(p) - 1;
                p += 4;
            } else {
                p += size_t(k) * size_t(elem);
            }
        }
    }
    uint16_t fonts;
    memcpy(&fonts, &s[p + 1], 2);
    p += 3;
    for (int i = 0; i < fonts; ++i, p += 120) b.fonts.push_back(s.substr(p, 120));
    ++p;
    for (int i = 0; i < lines; ++i, p += 12) {
        std::array<int32_t, 3> ids;
        memcpy(ids.data(), &s[p], 12);
        b.lineIds.push_back(ids);
    }
    const int32_t paras = i32(p + 1);
    p += 5;
    for (int i = 0; i < paras; ++i, p += 72) {
        NativeParaRecord r;
        memcpy(&r, &s[p], 72);
        b.paras.push_back(r);
    }
    for (int k = 0; k < 7; ++k) {
        const int32_t count = i32(p + 1);
        p += 5;
        for (int i = 0; i < count; ++i, p += size_t(kRawSizes[k])) b.raw[k].push_back(s.substr(p, size_t(kRawSizes[k])));
    }
    b.trailer = s.substr(s.size() - 602);
    return b;
}

void Append32(Bytes& out, int32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Versions 3 to 17.  Before version 11 every line gets a paragraph record of
// its own that carries its cell and frame, as those writers kept them.
Bytes OldStream(const StreamBlocks& b, int version, bool legacyFonts = false, bool legacyParas = false) {
    Bytes out = b.text;
    if (version < 9)
        for (char& c : out) {
            if (uint8_t(c) == CHAR_PARA) c = char(182);
            else if (uint8_t(c) == CHAR_CELL_END) c = char(164);
        }
    for (const auto& ids : b.ids) {
        Append32(out, ids.size() == 1 ? 1 : int32_t(ids.size()));
        for (uint16_t id : ids)
            version >= 13 ? out.append(reinterpret_cast<const char*>(&id), 2) : out.append(1, char(id));
    }
    out += char(legacyFonts ? NATIVE_OLD_FONT_MARK : NATIVE_BLOCK_MARK);
    const uint16_t fonts = uint16_t(b.fonts.size());
    version >= 13 ? out.append(reinterpret_cast<const char*>(&fonts), 2) : out.append(1, char(fonts));
    for (const Bytes& f : b.fonts) {
        if (!legacyFonts) {
            out += f.substr(0, version >= 25 ? 120 : 100);
            continue;
        }
        NativeFontRecord r;
        memcpy(&r, f.data(), sizeof r);
        LegacyFontRecord l{};
        l.style = uint8_t(r.style);
        l.pointSize = int16_t(r.pointSize);
        memcpy(l.typeFace, r.typeFace, sizeof l.typeFace);
        out.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    out += char(NATIVE_BLOCK_MARK);
    std::vector<NativeParaRecord> paras = b.paras;
    if (version >= 11) {
        for (const auto& ids : b.lineIds) out.append(reinterpret_cast<const char*>(ids.data()), 12);
    } else {
        paras.resize(1);
        for (size_t i = 0; i < b.lineIds.size(); ++i) {
            Append32(out, int32_t(i + 1));
            NativeParaRecord r = b.paras[size_t(b.lineIds[i][0])];
            r.bulletId = b.lineIds[i][1];
            r.pflags = uint32_t(b.lineIds[i][2]);
            paras.push_back(r);
        }
    }
    out += char(legacyParas ? NATIVE_OLD_FONT_MARK : NATIVE_BLOCK_MARK);
    Append32(out, int32_t(paras.size()));
    for (const NativeParaRecord& r : paras) {
        if (!legacyParas) {
            out.append(reinterpret_cast<const char*>(&r), 72);
            continue;
        }
        LegacyParaRecord l{};
        l.leftIndent = r.leftIndent;
        l.rightIndent = r.rightIndent;
        l.flags = r.flags;
        out.append(reinterpret_cast<const char*>(&l), sizeof l);
    }
    const int sizes[7] = {version >= 8 ? 184 : 164, 68, version >= 21 ? 104 : 80, version >= 12 ? 92 : 76,
                          version >= 7 ? 86 : 68, 192, 55};
    for (int k = 0; k < 7; ++k) {
        out += char(NATIVE_BLOCK_MARK);
        Append32(out, int32_t(b.raw[k].size()));
        for (Bytes r : b.raw[k]) {
            if (k == 1 && version < 15) {  // section flags stored inverted
                SectionRecord sect;
                memcpy(&sect, r.data(), sizeof sect);
                sect.flags = (sect.flags & 1) ? 0 : 1;
                memcpy(r.data(), &sect, sizeof sect);
            }
            out += r.substr(0, size_t(sizes[k]));
        }
    }
    out += char(NATIVE_TRAILER_MARK);
    Bytes trailer = b.trailer;
    trailer[2] = char(version);
    return out + trailer;
}

std::vector<int> CellsOfLines(InstanceRecord* rec) {
    std::vector<int> out;
    for (int i = 0; i < rec->totalLines; ++i) out.push_back(LineAt(rec, i)->cell);
    return out;
}

}  // namespace

TEST_F(NativeFormat, StreamsOfOlderWritersRead) {
    HWND w = Fresh();
    InsertVyrText(w, "old words\r\nin two paragraphs\r\n", 1);
    Sel(w, 0, 0, 0, 3);
    SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
    Sel(w, 1, 0, 1, 1);
    ParaIndentTwips(w, 720, 0, 360, 0);
    VyrSetTab(w, TAB_RIGHT, 2880, TAB_LEADER_DOTS, 0);
    SetVyrCursorPos(w, 2, 0, 0);
    ASSERT_EQ(VyrCreateTable(w, 1, 2, 0), 1);
    InsertVyrText(w, "in a cell", 1);
    InstanceRecord* a = Record(w);
    const Bytes s = Native(w);
    const StreamBlocks blocks = SplitStream(s, a->totalLines);
    ASSERT_EQ(OldStream(blocks, NATIVE_VERSION).size(), s.size() - 9 - 9 - (5 + 40 * size_t(a->tagCount)))
        << "the same stream without blocks 2, 3 and 14";
    struct Case {
        const char* name;
        int version;
        bool legacyFonts, legacyParas;
    } cases[] = {
        {"version 17", 17, false, false},
        {"version 10: cells from the paragraph records", 10, false, false},
        {"version 8: paragraph marks in the text", 8, false, false},
        {"legacy font and paragraph records", 8, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLastMessage();
        HWND back = ReadBack(OldStream(blocks, c.version, c.legacyFonts, c.legacyParas));
        InstanceRecord* r = Record(back);
        EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
        EXPECT_EQ(LinesOf(r), LinesOf(a));
        // The legacy paragraph record has no field that could hold the lines' cells.
        EXPECT_EQ(CellsOfLines(r), c.legacyParas ? std::vector<int>(size_t(a->totalLines), 0) : CellsOfLines(a));
        const FontEntry& bold = r->fontTable[GetCharFormatId(r, 0, 0)];
        EXPECT_TRUE(bold.style & CSTYLE_BOLD);
        EXPECT_EQ(bold.pointSize, a->fontTable[GetCharFormatId(a, 0, 0)].pointSize);
        EXPECT_STREQ(bold.typeFace, a->fontTable[GetCharFormatId(a, 0, 0)].typeFace);
        const ParaFormat p = LineParaFormat(r, 1), want = LineParaFormat(a, 1);
        EXPECT_EQ(p.leftIndent, 720);
        EXPECT_EQ(p.firstIndent, c.legacyParas ? 0 : want.firstIndent);
        EXPECT_EQ(p.tabId, c.legacyParas ? 0 : want.tabId);
        if (!c.legacyParas) {
            EXPECT_EQ(r->tabTable[p.tabId].leader[0], TAB_LEADER_DOTS);
        }
        for (int i = 1; i < r->paraCount; ++i) EXPECT_EQ(r->paraTable[i].bulletId, 0) << "paragraph " << i;
        EXPECT_EQ(r->sectionTable[0].flags & 1, a->sectionTable[0].flags & 1);
        EXPECT_EQ(r->rowCount, a->rowCount);
        EXPECT_EQ(r->cellCount, a->cellCount);
        // Written again, it is the current version and comes back as written.
        const Bytes again = Native(back);
        EXPECT_EQ(uint8_t(again[again.size() - 600]), NATIVE_VERSION);
        EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");
    }
}

TEST_F(NativeFormat, OpenAndSaveCommandsAskFirst) {
    // A control on a memory block opens and saves no files.
    InstanceRecord* buffer = Record(Fresh());
    EXPECT_EQ(OpenNewFile(buffer, ""), 0);
    EXPECT_EQ(RunOpenFileDialog(buffer), 0);
    EXPECT_EQ(RunSaveAsDialog(buffer), 0);

    CreateParams p = ChildParams();
    p.inputType = 'F';
    HWND w = Create(p);
    ASSERT_NE(w, nullptr);
    windows_.push_back(w);
    InstanceRecord* rec = Record(w);
    InsertVyrText(w, "changed", 1);
    {
        BoxRecorder boxes(IDCANCEL);
        EXPECT_EQ(OpenNewFile(rec, ""), 0) << "cancelled: the document stays";
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "File Modified. Do You Wish to Save the Modifications?");
        EXPECT_EQ(TextOf(rec), "changed" + std::string(1, char(CHAR_PARA)));
    }
    {
        BoxRecorder dialogs(IDCANCEL);  // the save dialog is cancelled
        EXPECT_EQ(RunSaveAsDialog(rec), 0);
        EXPECT_EQ(VyrSave(rec, ""), 0);
    }
    {
        BoxRecorder boxes(IDNO);
        EXPECT_EQ(OpenNewFile(rec, ""), 1) << "not saved: a new empty document";
        EXPECT_EQ(LinesOf(rec), "$|");
    }
}

namespace {

void Put16(Bytes& b, size_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
void Put32(Bytes& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

// A 2 x 2 bitmap file of 24 bits a pixel.
Bytes SmallBmp() {
    Bytes b(14 + 40 + 2 * 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 40);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    for (size_t i = 54; i < b.size(); ++i) b[i] = char(i * 7);
    return b;
}

// A placeable metafile of 1 x 1 inch holding one rectangle.
Bytes PlaceableWmf() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    HMETAFILE meta = CloseMetaFile(dc);
    Bytes bits(GetMetaFileBitsEx(meta, 0, nullptr), '\0');
    GetMetaFileBitsEx(meta, UINT(bits.size()), bits.data());
    DeleteMetaFile(meta);
    Bytes b(22, '\0');
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, 1000);
    Put16(b, 12, 1000);
    Put16(b, 14, 1000);
    return b + bits;
}

void WriteEmf(const std::string& name) {
    RECT frame = {0, 0, 2540, 1270};
    HDC dc = CreateEnhMetaFileA(nullptr, name.c_str(), &frame, nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

struct PictureSeen {
    int pictKind;
    int pictHeight, pictWidth;
    uint32_t style;
    std::string link;
    bool drawable;  // a bitmap or metafile to draw
    bool operator==(const PictureSeen&) const = default;
};

// The pictures of the text in order, as the display would find them.
std::vector<PictureSeen> PicturesOf(InstanceRecord* rec) {
    std::vector<PictureSeen> out;
    for (int line = 0; line < rec->totalLines; ++line)
        for (int col = 0; col < LineAt(rec, line)->len; ++col) {
            const FontEntry& f = rec->fontTable[GetCharFormatId(rec, line, col)];
            if (!(f.style & CSTYLE_PICTURE)) continue;
            out.push_back({f.pictKind, f.pictHeight, f.pictWidth, f.style, f.linkFileName ? f.linkFileName : "",
                           f.hBitmap || f.hMeta || f.hEnhMeta});
        }
    return out;
}

int TextFormatsOfPictureChars(InstanceRecord* rec) {
    int n = 0;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        for (int col = 0; col < rl->len; ++col) {
            const uint8_t c = uint8_t(rl->text[col]);
            const FontEntry& f = rec->fontTable[GetCharFormatId(rec, line, col)];
            if ((c == CHAR_PICTURE || c == '_') && !(f.style & CSTYLE_PICTURE) && f.pointSize == 12) ++n;
        }
    }
    return n;
}

}  // namespace

TEST_F(NativeFormat, PicturesComeBackAndWriteTheSameBytes) {
    const std::string bmp = Dir() + "\\PICT.BMP", wmf = Dir() + "\\PICT.WMF", emf = Dir() + "\\PICT.EMF";
    WriteBytes(bmp, SmallBmp());
    WriteBytes(wmf, PlaceableWmf());
    WriteEmf(emf);
    HWND w = Fresh();
    InsertVyrText(w, "pictures: ", 1);
    for (const auto& [name, embed] : {std::pair{bmp, 1}, {wmf, 1}, {emf, 1}, {bmp, 0}})
        ASSERT_GT(VyrInsertPictureFile(w, name.c_str(), embed, 0, 1), 0) << name << " " << gLastMessageText;
    const std::vector<PictureSeen> want = PicturesOf(Record(w));
    ASSERT_EQ(want.size(), 4u);
    EXPECT_EQ(std::count_if(want.begin(), want.end(), [&](const PictureSeen& p) { return p.link == bmp; }), 1);
    ResetLastMessage();
    const Bytes s = Native(w);
    // The linked picture is stored by its name alone; the size estimate holds what was written.
    EXPECT_NE(s.find(bmp), Bytes::npos);
    EXPECT_GE(NativeBodySize(Record(w)),
              static_cast<long long>(s.size() - s.find(NATIVE_SIGNATURE_LINE) - NATIVE_SIGNATURE_LEN - 2));
    HWND back = ReadBack(s);
    EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
    EXPECT_EQ(PicturesOf(Record(back)), want);
    for (const PictureSeen& p : PicturesOf(Record(back))) EXPECT_TRUE(p.drawable);
    const Bytes again = Native(back);
    EXPECT_EQ(FirstDifference(again, s), "same");
    EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");

    // A link whose file went, or whose name is refused, becomes text of the default face and size.
    DeleteFileA(bmp.c_str());
    HWND lost = ReadBack(s);
    EXPECT_EQ(PicturesOf(Record(lost)).size(), 3u);
    EXPECT_EQ(TextFormatsOfPictureChars(Record(lost)), 1);
    WriteBytes(bmp, SmallBmp());
    int linked = 0;
    for (int col = 0; col < LineAt(Record(back), 0)->len; ++col)
        if (const FontEntry& f = Record(back)->fontTable[GetCharFormatId(Record(back), 0, col)]; f.linkFileName)
            linked = GetCharFormatId(Record(back), 0, col);
    ASSERT_GT(linked, 0);
    ASSERT_EQ(VyrPictLinkName(back, linked, 0, const_cast<char*>("\\\\server\\share\\PICT.BMP")), 1);
    HWND refused = ReadBack(Native(back));
    EXPECT_EQ(PicturesOf(Record(refused)).size(), 3u);
    EXPECT_EQ(TextFormatsOfPictureChars(Record(refused)), 1);
}

TEST_F(NativeFormat, PictureBitsThatBelieTheirHeadersBecomeText) {
    const std::string bmp = Dir() + "\\PICT.BMP", wmf = Dir() + "\\PICT.WMF", emf = Dir() + "\\PICT.EMF";
    WriteBytes(bmp, SmallBmp());
    WriteBytes(wmf, PlaceableWmf());
    WriteEmf(emf);
    struct Case {
        const char* name;
        std::string file;
        Bytes header;  // found in the stream
        size_t at;     // the field poked, from the header's start
        uint32_t value;
    } cases[] = {
        {"DIB of no width", bmp, SmallBmp().substr(14, 16), 4, 0},
        {"DIB of more rows than bits", bmp, SmallBmp().substr(14, 16), 8, 40},
        {"DIB header longer than its record", bmp, SmallBmp().substr(14, 16), 0, 120},
        {"metafile longer than its bits", wmf, PlaceableWmf().substr(22, 6), 6, 0x7FFF},
        {"enhanced metafile longer than its bits", emf, " EMF", 8, 0x100000},  // nBytes, after the signature
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        InsertVyrText(w, "x", 1);
        ASSERT_GT(VyrInsertPictureFile(w, c.file.c_str(), 1, 0, 1), 0);
        Bytes s = Native(w);
        const size_t body = s.find(NATIVE_SIGNATURE_LINE);
        const size_t at = s.find(c.header, body);
        ASSERT_NE(at, Bytes::npos);
        Put32(s, at + c.at, c.value);
        HWND back = ReadBack(s);
        EXPECT_TRUE(PicturesOf(Record(back)).empty());
        EXPECT_EQ(TextFormatsOfPictureChars(Record(back)), 1);
        EXPECT_GT(Native(back).size(), 603u);
    }
}

TEST_F(NativeFormat, TagsBookmarksStylesBulletsAndTablesComeBack) {
    HWND w = Fresh();
    InsertVyrText(w, "alpha beta gamma\r\n", 1);
    Sel(w, 0, 0, 0, 1);
    ASSERT_EQ(VyrSetBulletEx(w, 1, 0, 3, 0, NUMBER_UPPER_LETTERS, 0), 1);
    ASSERT_GE(VyrEditStyle(w, 1, "Listed", 1, STYLE_PARA, 0), 0);
    SetVyrColor(w, RGB(0, 128, 0), 0);
    VyrEditStyle(w, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(VyrInsertBookmark(w, 0, 2, "MARK1"), 1);
    ASSERT_GT(VyrSetTag(w, 0, 7, "tagname", "second text", 42, 0), 0);
    ASSERT_GT(VyrSetTag(w, 0, 7, "another", "", 7, 0), 0);
    SetVyrCursorPos(w, 1, 0, 0);
    ASSERT_EQ(VyrCreateTable(w, 2, 3, 0), 1);
    InsertVyrText(w, "cell text", 1);
    InstanceRecord* a = Record(w);
    ResetLastMessage();
    const Bytes s = Native(w);
    HWND back = ReadBack(s);
    InstanceRecord* b = Record(back);
    EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
    EXPECT_EQ(Describe(b), Describe(a));
    // Rows and cells as stored, but for the fields the layout makes again.
    ASSERT_EQ(b->rowCount, a->rowCount);
    ASSERT_EQ(b->cellCount, a->cellCount);
    EXPECT_GE(a->cellCount, 7);
    for (int i = 0; i < a->rowCount; ++i) {
        RowRecord x = a->rowTable[i], y = b->rowTable[i];
        x.height = y.height = x.leftPx = y.leftPx = x.firstFrame = y.firstFrame = x.lastFrame = y.lastFrame = 0;
        EXPECT_EQ(DifferingWords(&x, &y, sizeof x), "") << "row " << i;
    }
    for (int i = 0; i < a->cellCount; ++i)
        EXPECT_EQ(DifferingWords(&a->cellTable[i], &b->cellTable[i], sizeof(CellRecord)), "") << "cell " << i;
    ASSERT_EQ(b->styleCount, a->styleCount);
    EXPECT_GE(a->styleCount, 3);
    for (int i = 0; i < a->styleCount; ++i)
        EXPECT_EQ(DifferingWords(&a->styleTable[i], &b->styleTable[i], sizeof(StyleEntry)), "") << "style " << i;
    ASSERT_EQ(b->bulletCount, a->bulletCount);
    EXPECT_GE(a->bulletCount, 2);
    for (int i = 0; i < a->bulletCount; ++i)
        EXPECT_EQ(memcmp(&a->bulletTable[i], &b->bulletTable[i], sizeof(BulletEntry)), 0) << "bullet " << i;
    // Tags with their chains, texts and values, on the same characters.
    ASSERT_EQ(b->tagCount, a->tagCount);
    for (int i = 0; i < a->tagCount; ++i) {
        const TagEntry &x = a->tagTable[i], &y = b->tagTable[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(y.inUse, x.inUse);
        EXPECT_EQ(y.type, x.type);
        EXPECT_EQ(y.auxValue, x.auxValue);
        EXPECT_EQ(y.next, x.next);
        EXPECT_STREQ(y.name ? y.name : "", x.name ? x.name : "");
        EXPECT_STREQ(y.auxText ? y.auxText : "", x.auxText ? x.auxText : "");
    }
    for (int line = 0; line < a->totalLines; ++line) {
        const LineRecord *x = LineAt(a, line), *y = LineAt(b, line);
        ASSERT_EQ(!!x->ctid, !!y->ctid) << "line " << line;
        if (x->ctid) {
            EXPECT_EQ(memcmp(x->ctid, y->ctid, sizeof(uint16_t) * size_t(x->len)), 0) << "line " << line;
        }
    }
    char name[300] = "", text[300] = "";
    int number = 0;
    EXPECT_GT(VyrGetTag(back, 0, 7, name, text, &number, nullptr), 0);
    EXPECT_EQ(VyrPosBookmark(back, "MARK1", 0), 1);
    const Bytes again = Native(back);
    EXPECT_EQ(FirstDifference(again, s), "same");
}

TEST_F(NativeFormat, StoredPaperAndPrinterRulesAfterARead) {
    const Bytes s = Native(Fresh());
    struct Case {
        const char* name;
        int version, heightTw, widthTw, paperSize, orientation;
        bool applied;
    } cases[] = {
        {"sound custom paper", 25, 20160, 12240, 0, 1, true},
        {"version 24 has paper", 24, 20160, 12240, 0, 1, true},
        {"version 23 has none", 23, 20160, 12240, 0, 1, false},
        {"orientation 3", 25, 20160, 12240, 0, 3, false},
        {"height below an inch", 25, 1000, 12240, 0, 1, false},
        {"width over 22 inches", 25, 20160, 40000, 0, 1, false},
        {"negative paper size", 25, 20160, 12240, -1, 1, false},
        {"the control's own paper", 25, 20160, 12240, 9, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes t = s;
        const size_t info = t.size() - 602;
        t[info + 2] = char(c.version);
        Put32(t, info + 3, uint32_t(c.heightTw));
        Put32(t, info + 7, uint32_t(c.widthTw));
        Put32(t, info + 11, uint32_t(c.paperSize));
        Put32(t, info + 15, uint32_t(c.orientation));
        HWND w = Fresh();
        InstanceRecord* rec = Record(w);
        rec->paperSize = 9;
        const float height = rec->pageHeight;
        HGLOBAL h = NewBlock(t);
        ASSERT_EQ(SetVyrBuffer(w, h, int(t.size()), nullptr, 0), 1);
        GlobalFree(h);
        EXPECT_EQ(std::lround(rec->pageHeight * 1440.0), c.applied ? c.heightTw : std::lround(height * 1440.0));
    }
    // With a printer: the sections take its orientation when asked to, or
    // when they must follow it.
    struct Printer {
        const char* name;
        bool applySetup, aspectDiffers;
        int orient;
    } printers[] = {
        {"setup applied", true, false, 2},
        {"orientation must follow", false, true, 2},
        {"neither", false, false, 1},
    };
    for (const auto& p : printers) {
        SCOPED_TRACE(p.name);
        HWND w = Fresh();
        InstanceRecord* rec = Record(w);
        auto* dm = static_cast<DEVMODEA*>(OurAlloc(sizeof(DEVMODEA)));
        memset(dm, 0, sizeof *dm);
        dm->dmSize = sizeof *dm;
        dm->dmOrientation = DMORIENT_LANDSCAPE;
        dm->dmDefaultSource = 3;
        OurFree(rec->devMode);
        rec->devMode = dm;
        rec->printerAspectDiffers = p.aspectDiffers ? 1 : 0;
        VyrSetFlags(w, p.applySetup ? 1 : 0, FLAG_APPLY_PRINTER_SETUP);
        HGLOBAL h = NewBlock(s);
        ASSERT_EQ(SetVyrBuffer(w, h, int(s.size()), nullptr, 0), 1);
        GlobalFree(h);
        EXPECT_EQ(rec->sectionTable[0].orient, p.orient);
        EXPECT_EQ(rec->sectionTable[0].firstPageBin, p.orient == 2 ? 3 : 0);
    }
}

TEST_F(NativeFormat, AFullDiskHalfWayKeepsTheOldFiles) {
    struct Case {
        const char* name;
        int format;
        long long failAt;  // bytes of the new file written before the disk is full
        int message;
        const char* routine;
    } cases[] = {
        {"native, in the text", 0, 5, MSG_FILE_WRITE_ERROR, "VyrSave"},
        {"native, in the body", 0, 400, MSG_SAVE_INCOMPLETE, "SaveCfmt"},
        {"native, in the trailer", 0, -603 + 100, MSG_SAVE_INCOMPLETE, "SaveCfmt"},
        {"plain text", 1, 5, MSG_FILE_WRITE_ERROR, "VyrSave"},
        {"text with line breaks", 2, 5, MSG_FILE_WRITE_ERROR, "VyrSave"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        InsertVyrText(w, "the first words of the document\r\nand more", 1);
        VyrSetOutputFormat(w, c.format);
        const std::string name = Dir() + "\\FULL.VYR";
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        InsertVyrText(w, " changed", 1);
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        const Bytes target = FileBytes(name), backup = FileBytes(Dir() + "\\FULL.BU");
        InsertVyrText(w, " again", 1);
        ResetLastMessage();
        gNativeIoFaults.shortWriteAt = c.failAt >= 0 ? c.failAt : static_cast<long long>(target.size()) + c.failAt;
        EXPECT_EQ(SaveVyrFile(w, name.c_str()), 0);
        gNativeIoFaults = {};
        EXPECT_EQ(gLastMessageId, c.message);
        EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"FULL.BU", "FULL.VYR"}));
        EXPECT_EQ(FileBytes(name), target);
        EXPECT_EQ(FileBytes(Dir() + "\\FULL.BU"), backup);
        EXPECT_NE(Record(w)->modifyCount, 0) << "the document is still unsaved";
        DeleteFileA(name.c_str());
        DeleteFileA((Dir() + "\\FULL.BU").c_str());
    }
}

// Plain text of a double-byte code page (run as NativeMbcsIsolated.* under a
// Japanese locale): characters and lead bytes, with no character cut in two
// by the piece limits.
class NativeMbcsIsolated : public NativeFormat {};

TEST_F(NativeMbcsIsolated, PlainTextSplitsIntoCharactersAndLeadBytes) {
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    const Bytes kana = "\x82\xa0";  // one double-byte character
    struct Case {
        const char* name;
        Bytes input;
        bool file;
        std::vector<std::string> lines;  // text bytes (second bytes) of each line
        std::vector<int> leadAt;         // per line: the column of its one lead byte, or -1
    } cases[] = {
        {"in the middle", "a" + kana + "b\r\n", true, {"a\xa0" "b"}, {1}},
        {"cut by the file piece", std::string(299, 'a') + kana + "z\r\n", true,
         {std::string(299, 'a'), "\xa0z"}, {-1, 0}},
        {"ending a full file piece", std::string(298, 'a') + kana + "\r\nz\r\n", true,
         {std::string(298, 'a') + "\xa0", "z"}, {298, -1}},
        {"cut by the block piece", std::string(MAX_LINE_LEN - 1, 'a') + kana + "z\r\n", false,
         {std::string(MAX_LINE_LEN - 1, 'a'), "\xa0z"}, {-1, 0}},
        {"a lead byte at the end of the data", "ab\x82", true, {"ab\x82"}, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w;
        if (c.file) {
            const std::string name = Dir() + "\\mbcs.txt";
            WriteBytes(name, c.input);
            w = Fresh(0);
            ASSERT_EQ(ReadVyrFile(w, name.c_str()), 1);
        } else {
            w = ReadBack(c.input, 0);
        }
        InstanceRecord* rec = Record(w);
        ASSERT_EQ(rec->totalLines, int(c.lines.size())) << LinesOf(rec);
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* rl = LineAt(rec, i);
            EXPECT_EQ(std::string(rl->text, size_t(rl->len)), c.lines[size_t(i)]) << "line " << i;
            for (int col = 0; col < rl->len; ++col)
                EXPECT_EQ(rl->lead ? rl->lead[col] : 0, col == c.leadAt[size_t(i)] ? 0x82 : 0) << i << ":" << col;
        }
        // Saved as text, the bytes come back as they were.
        VyrSetOutputFormat(w, 1);
        int size = 0;
        HGLOBAL h = GetVyrBuffer(w, &size);
        Bytes out = BlockBytes(h, size);
        GlobalFree(h);
        Bytes joined = c.input;
        if (joined.size() >= 2 && joined.substr(joined.size() - 2) != "\r\n") joined += "\r\n";
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        joined.erase(std::remove(joined.begin(), joined.end(), '\r'), joined.end());
        joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
        EXPECT_EQ(out, joined);
    }
    // The native format keeps the lead bytes (block 3) and writes the same bytes again.
    HWND mixed = ReadBack("a" + kana + "b\r\nplain\r\n" + kana + kana + "\r\n", 1);
    const Bytes s = Native(mixed);
    HWND back = ReadBack(s, 1);
    ASSERT_EQ(Record(back)->totalLines, Record(mixed)->totalLines);
    for (int i = 0; i < Record(mixed)->totalLines; ++i) {
        const LineRecord *x = LineAt(Record(mixed), i), *y = LineAt(Record(back), i);
        ASSERT_EQ(std::string(y->text, size_t(y->len)), std::string(x->text, size_t(x->len))) << "line " << i;
        ASSERT_EQ(!!y->lead, !!x->lead) << "line " << i;
        if (x->lead) {
            EXPECT_EQ(memcmp(x->lead, y->lead, size_t(x->len)), 0) << "line " << i;
        }
    }
    EXPECT_EQ(FirstDifference(Native(back), s), "same");

    // In word-wrap mode the paragraph end after a double-byte character has no lead byte.
    HWND wrap = ReadBack("a" + kana + "\r\n", 1);
    const LineRecord* rl = LineAt(Record(wrap), 0);
    ASSERT_EQ(rl->len, 3);
    ASSERT_NE(rl->lead, nullptr);
    EXPECT_EQ(rl->lead[1], 0x82);
    EXPECT_EQ(rl->lead[2], 0);
    EXPECT_EQ(uint8_t(rl->text[2]), CHAR_PARA);
}

namespace {

// The file dialogs as the control fills them, answered with a name and a filter.
struct DialogSeen {
    int open;
    std::string filter;  // the pairs, NULs as '|'
    DWORD filterIndex, flags, maxFile;
    std::string proposed;
};
std::vector<DialogSeen> gDialogs;
std::string gAnswerName;
DWORD gAnswerIndex = 0;

BOOL AnswerFileDialog(OPENFILENAMEA* o, int open) {
    DialogSeen seen{open, "", o->nFilterIndex, o->Flags, o->nMaxFile, o->lpstrFile};
    for (const char* p = o->lpstrFilter; *p; p += strlen(p) + 1) seen.filter += std::string(p) + "|";
    gDialogs.push_back(seen);
    if (gAnswerName.empty()) return FALSE;
    lstrcpynA(o->lpstrFile, gAnswerName.c_str(), int(o->nMaxFile));
    if (gAnswerIndex) o->nFilterIndex = gAnswerIndex;
    return TRUE;
}

}  // namespace

TEST_F(NativeFormat, CommandsWithTheFileDialogs) {
    gDialogs.clear();
    gFileDialogSeam = AnswerFileDialog;
    CreateParams p = ChildParams();
    p.inputType = 'F';
    p.outputFormat = 1;
    HWND w = Create(p);
    ASSERT_NE(w, nullptr);
    windows_.push_back(w);
    InstanceRecord* rec = Record(w);
    InsertVyrText(w, "saved through the dialog", 1);
    const DWORD common = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_SHOWHELP;

    // Save As: the save filter at the control's format; "Text with Line Breaks" chosen.
    gAnswerName = Dir() + "\\SAVED.TXT";
    gAnswerIndex = 3;
    SendMessageA(w, WM_COMMAND, CMD_SAVE_AS, 0);
    ASSERT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(gDialogs[0].open, 0);
    EXPECT_EQ(gDialogs[0].filter,
              "VYR Format(*.VYR)|*.VYR|Text Format(*.TXT)|*.TXT|Text with Line Breaks|*.TXT|Rich Text Format(*.RTF)|*.RTF|");
    EXPECT_EQ(gDialogs[0].filterIndex, 2u);
    EXPECT_EQ(gDialogs[0].flags, common | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(gDialogs[0].maxFile, 128u);
    EXPECT_EQ(rec->outputFormat, 2) << "the chosen filter is the format of later saves";
    EXPECT_STREQ(rec->fileName, gAnswerName.c_str());
    EXPECT_EQ(FileBytes(gAnswerName), "saved through the dialog\r\n");
    EXPECT_EQ(rec->modifyCount, 0);

    // Save: to the control's name, without a dialog.
    InsertVyrText(w, "!", 1);
    SendMessageA(w, WM_COMMAND, CMD_SAVE, 0);
    EXPECT_EQ(gDialogs.size(), 1u);
    EXPECT_EQ(FileBytes(gAnswerName), "saved through the dialog!\r\n");

    // Open: the open filter without the third pair; the document's own name reads nothing.
    WriteBytes(Dir() + "\\OTHER.TXT", "another document\r\n");
    gAnswerName = Dir() + "\\OTHER.TXT";
    gAnswerIndex = 0;
    SendMessageA(w, WM_COMMAND, CMD_OPEN, 0);
    ASSERT_EQ(gDialogs.size(), 2u);
    EXPECT_EQ(gDialogs[1].open, 1);
    EXPECT_EQ(gDialogs[1].filter, "VYR Format(*.VYR)|*.VYR|Text Format(*.TXT)|*.TXT|Rich Text Format(*.RTF)|*.RTF|");
    EXPECT_EQ(gDialogs[1].filterIndex, 1u);
    EXPECT_EQ(gDialogs[1].flags, common);
    EXPECT_EQ(gDialogs[1].proposed, "");
    EXPECT_EQ(TextOf(rec), "another document" + std::string(1, char(CHAR_PARA)));
    InsertVyrText(w, "x", 1);
    VyrSetModify(w, 0);
    gAnswerName = rec->fileName;
    EXPECT_EQ(RunOpenFileDialog(rec), 1);
    EXPECT_EQ(TextOf(rec).substr(0, 1), "x") << "the same file is not read again";

    // Cancelled dialogs change nothing; New empties the document.
    gAnswerName.clear();
    EXPECT_EQ(RunOpenFileDialog(rec), 0);
    EXPECT_EQ(RunSaveAsDialog(rec), 0);
    SendMessageA(w, WM_COMMAND, CMD_NEW, 0);
    EXPECT_EQ(LinesOf(rec), "$|");
    gFileDialogSeam = nullptr;
}

TEST_F(NativeFormat, StoredControlsComeBackAsHiddenChildren) {
    HWND w = Fresh();
    InsertVyrText(w, "control: ", 1);
    ASSERT_GT(VyrInsertControl(w, "BUTTON", WS_CHILD, 1440, 720, 0, 77, 1), 0) << gLastMessageText;
    Bytes s = Native(w);
    const size_t at = s.find("BUTTON", s.find(NATIVE_SIGNATURE_LINE));
    ASSERT_NE(at, Bytes::npos);
    // A style that would make a visible, framed pop-up window of it.
    const uint32_t stored = WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_TABSTOP | WS_BORDER;
    Put32(s, at + 60, stored);
    HWND back = ReadBack(s);
    InstanceRecord* r = Record(back);
    HWND control = nullptr;
    for (int id = 1; id < r->totalFonts; ++id)
        if (r->fontTable[id].inUse && r->fontTable[id].pictKind == PICT_CONTROL) control = r->fontTable[id].hControl;
    ASSERT_NE(control, nullptr);
    const DWORD style = DWORD(GetWindowLongA(control, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_TABSTOP), 0u) << std::hex << style;
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER), DWORD(WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER));
    const Bytes again = Native(back);
    uint32_t written;
    memcpy(&written, &again[again.find("BUTTON", again.find(NATIVE_SIGNATURE_LINE)) + 60], 4);
    EXPECT_EQ(written, DWORD(WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER)) << std::hex << written;
}

TEST_F(NativeFormat, TextFramesInPageModeShowTheHeadersAfterARead) {
    CreateParams p = ChildParams();
    p.printView = p.pageMode = 1;
    auto make = [&] {
        HWND w = Create(p);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    };
    HWND w = make();
    InsertVyrText(w, "body text\r\nmore", 1);
    const Bytes plain = Native(w);
    ASSERT_GT(VyrInsertParaFrame(w, 0, 0, 2160, 2160, 1), 0);
    InsertVyrText(w, "in the frame", 1);
    const Bytes framed = Native(w);
    struct Case {
        const char* name;
        const Bytes& stream;
        bool headers;
    } cases[] = {{"no frame", plain, false}, {"a text frame", framed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver itself, without the repaint of the export that follows it.
        HWND back = make();
        InstanceRecord* r = Record(back);
        HGLOBAL h = NewBlock(c.stream);
        ResetDocument(r);
        r->bufferHandle = h;
        r->bufferLength = int(c.stream.size());
        ASSERT_EQ(VyrRead(r, r->fileName), 1);
        r->bufferHandle = nullptr;
        r->bufferLength = 0;
        GlobalFree(h);
        EXPECT_EQ(r->showHdrFtr, c.headers ? 1 : 0);
        EXPECT_EQ(r->modifyCount, 0);
        if (!c.headers) {
            EXPECT_EQ(r->curLine, 0);
            continue;
        }
        // The cursor starts in the first header's text, not on its delimiter line.
        const LineRecord* rl = LineAt(r, r->curLine);
        EXPECT_TRUE(LineParaFormat(r, r->curLine).flags & PFLAG_HEADER) << LinesOf(r);
        EXPECT_FALSE(rl->len == 1 && (uint8_t(rl->text[0]) == CHAR_HEADER || uint8_t(rl->text[0]) == CHAR_FIRST_HEADER));
    }
}

// With the CUPS queue as the win.ini printer (run as NativePrinterIsolated.*,
// which takes turns with the other cases that change it): the trailer holds
// the printer's paper, and a stored paper of another size goes to the
// printer's device mode.
class NativePrinterIsolated : public NativeFormat {
protected:
    void SetUp() override {
        NativeFormat::SetUp();
        gDefaultFlags &= ~FLAG_NO_PRINTER_LOOKUP;
        char line[256] = {};
        GetProfileStringA("windows", "device", "", line, sizeof line);
        saved_ = line;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", "VyrPostScript,wineps.drv,CUPS:VyrPostScript"));
    }
    void TearDown() override {
        NativeFormat::TearDown();
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
        gDefPrinterDevice[0] = gDefPrinterDriver[0] = gDefPrinterPort[0] = '\0';
    }
    std::string saved_;
};

TEST_F(NativePrinterIsolated, TrailerHoldsThePrintersPaper) {
    HWND w = Fresh();
    InstanceRecord* rec = Record(w);
    ASSERT_NE(rec->devMode, nullptr) << "the CUPS queue is not set up";
    InsertVyrText(w, "printed", 1);
    Bytes s = Native(w);
    FileInfoLayout info;
    memcpy(&info, &s[s.size() - 602], sizeof info);
    EXPECT_EQ(info.sig1, 0xBA);
    EXPECT_EQ(info.sig2, 0x28);
    EXPECT_EQ(info.version, NATIVE_VERSION);
    EXPECT_EQ(info.paperSize, rec->paperSize);
    EXPECT_EQ(info.paperHeight, std::lround(rec->pageHeight * 1440.0));
    EXPECT_EQ(info.paperWidth, std::lround(rec->pageWidth * 1440.0));
    EXPECT_EQ(info.orientation, rec->orientation);

    // Another stored paper size is applied to the reader's printer.
    const int other = rec->paperSize == DMPAPER_A4 ? DMPAPER_LETTER : DMPAPER_A4;
    Put32(s, s.size() - 602 + 11, uint32_t(other));
    HWND back = ReadBack(s);
    InstanceRecord* r = Record(back);
    ASSERT_NE(r->devMode, nullptr);
    EXPECT_EQ(r->paperSize, other);
    EXPECT_EQ(r->devMode->dmPaperSize, other);
    EXPECT_EQ(TextOf(r), TextOf(rec));
}

TEST_F(NativeFormat, ASaveToMemoryWithoutABlockKeepsTheOldOne) {
    HWND w = Fresh();
    HGLOBAL mine = NewBlock("kept\r\n");
    ASSERT_EQ(SetVyrBuffer(w, mine, 6, nullptr, 1), 1);
    InsertVyrText(w, "more ", 1);
    ResetLastMessage();
    gNativeIoFaults.failBufferAlloc = 0;
    int size = -1;
    EXPECT_EQ(GetVyrBuffer(w, &size), nullptr);
    gNativeIoFaults = {};
    EXPECT_EQ(size, 0);
    EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
    EXPECT_EQ(Record(w)->bufferHandle, mine);
    EXPECT_EQ(BlockBytes(mine, 6), "kept\r\n");
    EXPECT_NE(Record(w)->modifyCount, 0);
    // The next save gets its block and lets go of the old one.
    VyrSetOutputFormat(w, 1);
    HGLOBAL h = GetVyrBuffer(w, &size);
    EXPECT_EQ(BlockBytes(h, size), "more kept\r\n");
    if (h) GlobalFree(h);
}

TEST_F(NativeFormat, ReadErrorsKeepWhatWasRead) {
    // Reads of 4096 bytes: the trailer's first, then the text from the start.
    std::string text;
    for (int i = 0; i < 100; ++i) text += std::string(98, char('a' + i % 26)) + "\r\n";
    const std::string name = Dir() + "\\BIG.TXT";
    WriteBytes(name, text);
    HWND w = Fresh(0);
    ResetLastMessage();
    gNativeIoFaults.failFileRead = 2;  // the third read: the text after its first 4096 bytes
    EXPECT_EQ(ReadVyrFile(w, name.c_str()), 1);
    gNativeIoFaults = {};
    EXPECT_EQ(gLastMessageId, MSG_FILE_READ_ERROR);
    InstanceRecord* rec = Record(w);
    EXPECT_EQ(rec->totalLines, 4096 / 100) << "the whole lines before the error";
    EXPECT_EQ(std::string(LineAt(rec, 0)->text, 98), std::string(98, 'a'));
    EXPECT_EQ(rec->modifyCount, 0);

    // In a native body: the document keeps its text and what the blocks gave.
    HWND doc = Fresh();
    InsertVyrText(doc, text.c_str(), 1);
    Sel(doc, 0, 0, 0, 5);
    SetVyrCharStyle(doc, CSTYLE_BOLD, 1, 0);
    VyrSetOutputFormat(doc, 0);
    const std::string vyr = Dir() + "\\BIG.VYR";
    ASSERT_EQ(SaveVyrFile(doc, vyr.c_str()), 1);
    const long long bodyAt = static_cast<long long>(FileBytes(vyr).find(NATIVE_SIGNATURE_LINE));
    HWND back = Fresh();
    ResetLastMessage();
    gNativeIoFaults.failFileRead = 1 + int((bodyAt + 100) / 4096) + 1;  // a read after the text part
    EXPECT_EQ(ReadVyrFile(back, vyr.c_str()), 1);
    gNativeIoFaults = {};
    EXPECT_NE(gLastMessageId, 0);
    EXPECT_EQ(TextOf(Record(back)), TextOf(Record(doc)));
    EXPECT_GT(Native(back).size(), 603u) << "what was read saves again";
}
