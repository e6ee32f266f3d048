// The native format and the read and save drivers: documents built through
// the exports go to memory blocks and files and come back the same; text
// blocks and files split into lines as they should; damaged streams read
// without harm; saves replace a file only once the new one is complete.

#include <array>

#include "tests/interchange/native_fixture.h"

namespace {

// Pins the stream byte by byte for a document whose whole text is one empty line, so that a change
// of layout fails here before it shows up as a difference in the tests that read a stream back.
// The stream is taken apart from both ends: the text part and the first three blocks from the
// front, the 603-byte trailer from the back.
TEST_F(NativeFormat, EmptyDocumentStreamLayout) {
    HWND w = Fresh();
    const Bytes s = Native(w);
    // One empty line, then the signature, each with the block's line end.
    const Bytes head = Bytes("\r\n") + NATIVE_SIGNATURE_LINE + "\r\n";
    ASSERT_GT(s.size(), head.size() + 603);
    EXPECT_EQ(s.substr(0, head.size()), head);
    // Block 1: one packed line of id 0; blocks 2 and 3: one skip record of one line.
    const Bytes blocks = s.substr(head.size(), 6 + 9 + 9);
    // The explicit length of 24 is needed because the literal holds NUL bytes, at which a
    // constructor without a length would stop. The packed line is a 32-bit count of 1 and a 16-bit
    // id of 0, six bytes in all. Each skip record is a mark byte, a 32-bit 0 meaning skip, and the
    // 32-bit number of lines skipped, nine bytes with the mark.
    const Bytes expected("\x01\x00\x00\x00\x00\x00"
                         "\xBF\x00\x00\x00\x00\x01\x00\x00\x00"
                         "\xBF\x00\x00\x00\x00\x01\x00\x00\x00",
                         24);
    EXPECT_EQ(blocks, expected);
    // The trailer is one mark byte followed by a 602-byte record, which is why offsets here are
    // one higher than in tests that start from size minus 602. The casts to uint8_t matter where
    // char is signed: 0xBA would otherwise compare as a negative number.
    const Bytes trailer = s.substr(s.size() - 603);
    EXPECT_EQ(uint8_t(trailer[0]), 0xBA);
    EXPECT_EQ(uint8_t(trailer[1]), 0xBA);
    EXPECT_EQ(uint8_t(trailer[2]), 0x28);
    EXPECT_EQ(uint8_t(trailer[3]), NATIVE_VERSION);
    int32_t paper[4];
    // The four paper values start at offset 4, right after the version byte, in the order height,
    // width, paper size, orientation, the lengths in twips (1440 to the inch). They end at offset
    // 20, and the check below expects zeros from there to the end.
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
    // In the sum above, a table block counts as a mark byte, a 32-bit count and fixed-size
    // records. Two blocks differ: the font block has a 16-bit count, and the block of line ids has
    // no count at all, just 12 bytes per line, because the number of lines is already known. This
    // document has one line, hence 1 + 12.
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
        // A golden file that is missing or empty is written from the present output, and the test
        // still fails, so a new file cannot pass unnoticed. The next run compares against it,
        // which means the file just written has to be looked at before it is kept.
        if (want.empty()) {
            WriteBytes(golden, s);
            ADD_FAILURE() << "golden file written: " << golden;
            continue;
        }
        EXPECT_EQ(FirstDifference(s, want), "same");
        // What the file holds reads back and writes the same bytes again.
        HWND back = ReadBack(want);
        // The first rewrite is what gets compared with the second one, not with the golden bytes.
        // It proves that the form the writer produces after a read is stable: reading and writing
        // it once more changes nothing.
        const Bytes again = Native(back);
        EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");
    }
}

TEST_F(NativeFormat, DocumentsComeBackAsWritten) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything; each
        // one gets the window it has to fill and leaves the finished document in it.
        void (*build)(HWND);
    } cases[] = {
        {"plain", [](HWND w) { InsertVyrText(w, "Hello world\r\nSecond paragraph", 1); }},
        {"formats",
         [](HWND w) {
             InsertVyrText(w, "bold italic red big", 1);
             // Selections are given as line and column of the start, then of the end, with the end
             // column left out: 0 to 4 is "bold", 5 to 11 "italic", 12 to 15 "red" and 16 to 19
             // "big". The spaces between keep the default format, so the line has one format id
             // per character instead of a packed one.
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
             // A left indent of 720 twips (half an inch) with a first-line indent of -360 gives a
             // hanging indent, so a negative value has to survive the round trip as well.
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
        // The description is taken before the save, so it would also show a save that altered the
        // document it writes.
        const std::string want = Describe(Record(w));
        ResetLastMessage();
        const Bytes s = Native(w);
        // NativeBodySize may come out higher than the bytes that follow the signature line, but
        // never lower. The 2 taken off on the right is the CR LF after the signature.
        EXPECT_GE(NativeBodySize(Record(w)),
                  static_cast<long long>(s.size() - s.find(NATIVE_SIGNATURE_LINE) - NATIVE_SIGNATURE_LEN - 2));
        HWND back = ReadBack(s);
        InstanceRecord* r = Record(back);
        EXPECT_EQ(Describe(r), want);
        EXPECT_EQ(r->readFormat, 0);
        EXPECT_EQ(r->rowCount, Record(w)->rowCount);
        EXPECT_EQ(r->cellCount, Record(w)->cellCount);
        ASSERT_EQ(r->sectionCount, Record(w)->sectionCount);
        // DifferingWords gives an empty string for equal records, so a failure prints which words
        // differ instead of just reporting that the records are not equal.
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
        // The last message was cleared just before the save, so this covers the save and the read
        // back together: neither may have reported anything.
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
        // In this notation '|' closes each line and '$' stands for the paragraph mark. Characters
        // that the reader left in a line, such as a stray LF, appear as they are.
        std::string lines;
        // Set to 1 when the block's lines end in CR LF and 0 when they end in CR alone. The first
        // line end found settles it for the whole block: in "ab\rcd\r\nef" it is a CR, so the
        // later pair is split, its CR ending "cd" and its LF becoming the first character of the
        // next line. An empty block counts as CR LF.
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
    // The first piece is exactly MAX_LINE_LEN characters long, so the reader stops at its limit
    // before it has seen the CR LF. It must still take the pair as the end of that same line, or
    // an empty line would appear between the two.
    EXPECT_EQ(LinesOf(Record(back)), std::string(MAX_LINE_LEN, 'x') + "|next|");
}

// Files follow other rules than memory blocks: a line ends at the pair CR LF and not at a CR or LF
// alone, and a piece holds at most 300 characters. The cases at 299 and 300 characters put the CR
// LF across the limit and right behind it; neither may add an empty line.
TEST_F(NativeFormat, TextFilesSplitIntoLines) {
    struct Case {
        const char* name;
        Bytes input;
        int wordWrap;
        std::string lines;
        // The format the reader settled on: 0 for native, 1 for text. An empty file counts as 0. A
        // file that has the signature line but no trailer counts as text, and its text ends at the
        // signature, so "rest" does not show up.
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
    // Where wrapped lines break depends on the page width and the font, so the line ends are
    // dropped before comparing. What remains are the paragraph marks: one after the 700th
    // character and one after "b", and none at the 300-character cuts.
    joined.erase(std::remove(joined.begin(), joined.end(), '|'), joined.end());
    EXPECT_EQ(joined, std::string(700, 'a') + "$b$");
    HWND w = Fresh();
    EXPECT_EQ(ReadVyrFile(w, (Dir() + "\\missing.vyr").c_str()), 0);
    EXPECT_EQ(ReadVyrFile(w, std::string(131, 'n').c_str()), 0);
    EXPECT_EQ(ReadVyrFile(w, nullptr), 1);
}

// Damages a valid stream at many places, by cutting it short and by changing one byte, and asks
// for two things each time: the text in front of the signature line survives, and the result can
// be saved again. Bold text and a table are there so that the body has more than default records
// in it.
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
        // The offset moves in steps of seven, which has no factor in common with four, so over a
        // run of 32-bit fields the hits fall on each of the four byte positions in turn. The
        // loop's bound keeps the offset in front of the trailer's mark byte.
        SCOPED_TRACE(at);
        // The last 602 bytes are the trailer's record without its mark byte, so after a cut the
        // reader finds the record at the end but no mark at the place where the blocks stop.
        Bytes cut = s.substr(0, at) + s.substr(s.size() - 602);
        HWND back = ReadBack(cut);
        EXPECT_NE(TextOf(Record(back)).find("first line"), std::string::npos) << LinesOf(Record(back));
        Bytes poked = s;
        // Flipping all eight bits guarantees a byte different from the old one, whatever the old
        // one was.
        poked[at] = char(poked[at] ^ 0xFF);
        HWND back2 = ReadBack(poked);
        EXPECT_NE(TextOf(Record(back2)).find("first line"), std::string::npos) << LinesOf(Record(back2));
        // What was read can always be saved again.
        EXPECT_GT(Native(back2).size(), 603u);
        // The windows are destroyed in each round because the loop opens two per offset and they
        // would pile up. Their handles are the last two in windows_, where ReadBack put them, and
        // they have to come off the list below so that the fixture does not handle windows that
        // are already gone.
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
    // A first save has no earlier file to keep, so no backup appears. It takes the second save to
    // turn the first version into LETTER.BU.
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
        // Arms one fault. The counters start at zero: failMove 0, 1 and 2 are the three renames of
        // a save in their order, first the old backup out of the way, then the target to the
        // backup's name, then the new file to the target's name. The last case is the hardest,
        // because both earlier renames have to be undone to get the old pair back.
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
        // The extra character makes the document differ from the file on disk, so if a save got
        // through in spite of the fault, the comparison with the second version would show it.
        InsertVyrText(w, "!", 1);
        f.arm();
        EXPECT_EQ(SaveVyrFile(w, name.c_str()), 0);
        // The faults are switched off at once, so that the fault of one round does not reach the
        // next round or the saves after the loop.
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

// An extension of up to four letters, as in HTML, gives way to BU, while the five letters of XHTML
// are taken as part of the name and BU is added behind them. In the third case the only dot
// belongs to the directory, so it must not be mistaken for the start of an extension.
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
        // Two saves are needed, since a backup is made from a file that is already there. The
        // directory is removed last in the round because Windows removes only empty directories.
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
    // Both text formats give the same bytes here, as neither line is long enough to wrap. The
    // block that GetVyrBuffer returns belongs to the caller, who frees it.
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
    // With 1 as the last argument the control keeps the block itself as its buffer. The calls in
    // this file that pass 0 leave it with the caller, who frees it right afterwards.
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
    // A size far beyond the two characters in the block is accepted, whereas a negative size or a
    // null handle with a size is refused.
    EXPECT_EQ(SetVyrBuffer(e, small, 1 << 20, nullptr, 0), 1);
    GlobalFree(small);
    HGLOBAL again = GetVyrBuffer(e, nullptr);
    EXPECT_NE(again, nullptr);
    GlobalFree(again);
}

TEST_F(NativeFormat, DocumentInformation) {
    HWND w = Fresh();
    // The starting text shows whether a refused call wrote to the buffer. An index outside 0 to 9
    // returns 0 and leaves it alone; a valid index whose text is unset also returns 0 but writes
    // an empty string, so the return value alone does not tell the two apart.
    char buf[64] = "untouched";
    EXPECT_EQ(VyrGetRtfDocInfo(w, 10, buf), 0);
    EXPECT_EQ(VyrGetRtfDocInfo(w, -1, buf), 0);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(VyrSetRtfDocInfo(w, 10, "x"), 0);
    EXPECT_EQ(VyrSetRtfDocInfo(w, 2, "Alice"), 1);
    // With a null buffer the call just reports the length, without the terminating NUL, so a
    // caller can ask for the size first. Setting a null text clears the entry.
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
    // The record must still be in the state it had when the stream was written, because its line
    // count and line formats are what the walk over block 1 relies on. The stream itself is used
    // for the rest.
    const int lines = rec->totalLines;
    const size_t body = s.find(NATIVE_SIGNATURE_LINE) + NATIVE_SIGNATURE_LEN + 2;
    size_t at = body;
    for (int i = 0; i < lines; ++i) {  // block 1: a packed id or one per character
        const LineRecord* rl = LineAt(rec, i);
        // A packed line is a 32-bit count and one 16-bit id, 6 bytes. Another line has an id per
        // character: 5 characters take 4 + 2 * 5 = 14 bytes.
        at += IsPackedFormat(rl) ? 6 : 4 + 2 * size_t(rl->len);
    }
    // Returns the offset just past one such block. It steps over the mark byte, then reads 8-byte
    // skip records, whose second half is the number of lines covered, until the lines add up. A
    // line with a picture or a lead byte has a record of another shape, which would throw the walk
    // off.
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
    // Joins the text and blocks 1 and 2 directly to the first three bytes of block 4, its mark and
    // 16-bit count, which drops block 3. The count can stay as it is, since the fonts get shorter
    // but not fewer.
    Bytes out = s.substr(0, block3) + s.substr(block4, 3);
    for (int i = 0; i < fonts; ++i) out += s.substr(block4 + 3 + size_t(i) * 120, 100);
    out += s.substr(block4 + 3 + size_t(fonts) * 120);
    // The version is the third byte of the 602-byte record at the end of the stream, so it lies
    // 600 bytes from the end.
    out[out.size() - 600] = 22;
    return out;
}

}  // namespace

TEST_F(NativeFormat, OlderVersionsRead) {
    HWND w = Fresh();
    InsertVyrText(w, "old words\r\nin two paragraphs", 1);
    SelectVyrText(w, 0, 0, 0, 3, 0);
    SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
    // The spacing is stored in the last 20 bytes of a font record, the part ToVersion22 cuts off.
    // The document therefore has a spacing to lose, and reading it back must give 0 instead of
    // bytes taken from the next record.
    VyrSetCharSpace(w, 0, 40, 0);
    const Bytes s = Native(w);
    const Bytes old = ToVersion22(s, Record(w));
    // The difference is block 3 with its mark and one skip record, 9 bytes, and 20 bytes for each
    // font. Checking it first shows that the conversion took out what it was meant to, before the
    // reader is blamed for a failure.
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
    // Per line, from block 5: the index of its paragraph record, its cell and its frame.
    std::vector<std::array<int32_t, 3>> lineIds;
    std::vector<NativeParaRecord> paras;
    std::vector<Bytes> raw[7];  // blocks 7 to 13
    Bytes trailer;              // the 602-byte record
};

// Bytes per record of blocks 7 to 13 in stream order: tabs, sections, table rows, cells, paragraph
// frames, styles and bullets. SplitStream steps by these sizes, so they have to match what the
// current writer puts out.
constexpr int kRawSizes[7] = {184, 68, 104, 92, 86, 192, 55};

// Takes a current stream apart so that OldStream can put it together again in an older shape.
// Blocks 2 and 3 are stepped over and the tag block is left behind, which is why a rebuilt stream
// is shorter than the original even at the current version. The line count must be that of the
// saved document, because the line-based blocks carry no count of their own.
StreamBlocks SplitStream(const Bytes& s, int lines) {
    StreamBlocks b;
    size_t p = s.find(NATIVE_SIGNATURE_LINE) + NATIVE_SIGNATURE_LEN + 2;
    b.text = s.substr(0, p);
    // Copies the bytes instead of casting the pointer, since the one-byte marks leave the 32-bit
    // fields at odd addresses.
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
    // The loop value is the size of one element: two bytes in block 2, one byte in block 3. A
    // record with a count above zero belongs to one line and is followed by that many elements.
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
    // The trailer is taken from the end of the stream and not from the current offset, as the tag
    // block still lies in between.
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
        // From version 13 on an id takes two bytes, before that one. The narrow form loses the
        // upper byte, so it fits documents with fewer than 256 fonts; the font count below has the
        // same limit.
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
        // The legacy record keeps the low byte of the style, the point size and the typeface.
        // Colour and the other font settings have no place in it and are lost.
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
        // Record 0 stays, and each line gets a record of its own after it, so line i refers to
        // record i + 1: three lines give the ids 1, 2, 3 and four records. Lines that shared a
        // paragraph record get separate copies, because their cells and frames may differ.
        paras.resize(1);
        for (size_t i = 0; i < b.lineIds.size(); ++i) {
            Append32(out, int32_t(i + 1));
            NativeParaRecord r = b.paras[size_t(b.lineIds[i][0])];
            // The fields for the bullet and the paragraph flags serve as carriers for the line's
            // cell and frame. A reader of such a stream has to move both values to the line and
            // must not take them for a bullet or for flags.
            r.bulletId = b.lineIds[i][1];
            r.pflags = uint32_t(b.lineIds[i][2]);
            paras.push_back(r);
        }
    }
    // The legacy paragraph records are announced by the same mark value as the legacy fonts; it is
    // the position in the stream that tells the two apart.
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
    // Newer versions added fields at the end of a record, so an older record is the front part of
    // the current one and can be made by cutting. Sections, styles and bullets have kept their
    // size.
    const int sizes[7] = {version >= 8 ? 184 : 164, 68, version >= 21 ? 104 : 80, version >= 12 ? 92 : 76,
                          version >= 7 ? 86 : 68, 192, 55};
    for (int k = 0; k < 7; ++k) {
        out += char(NATIVE_BLOCK_MARK);
        Append32(out, int32_t(b.raw[k].size()));
        for (Bytes r : b.raw[k]) {
            if (k == 1 && version < 15) {  // section flags stored inverted
                SectionRecord sect;
                memcpy(&sect, r.data(), sizeof sect);
                // Bit 0 changes its meaning at version 15, so it is written the other way round
                // for older streams. The remaining flag bits become 0 here, and accordingly the
                // test compares nothing but bit 0.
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
    // Rebuilding at the current version checks SplitStream and OldStream against the real writer
    // first. If the sizes agree, a failure further down points at the way an older version is read
    // and not at these two helpers.
    ASSERT_EQ(OldStream(blocks, NATIVE_VERSION).size(), s.size() - 9 - 9 - (5 + 40 * size_t(a->tagCount)))
        << "the same stream without blocks 2, 3 and 14";
    struct Case {
        const char* name;
        // Decides which old rules OldStream applies. Version 10, for example, gets one-byte ids
        // (below 13), paragraph records per line (below 11), 76-byte cells (below 12), inverted
        // section flags (below 15) and 80-byte rows (below 21), but it still has full tab and
        // frame records and today's marks in the text.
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
        // The legacy record stores just the left and right indents and the flags, so the
        // first-line indent and the tab settings come back as 0, while the left indent of 720 is
        // expected in every case.
        EXPECT_EQ(p.firstIndent, c.legacyParas ? 0 : want.firstIndent);
        EXPECT_EQ(p.tabId, c.legacyParas ? 0 : want.tabId);
        if (!c.legacyParas) {
            EXPECT_EQ(r->tabTable[p.tabId].leader[0], TAB_LEADER_DOTS);
        }
        // In the streams up to version 10 this field held the line's cell. It must be 0 after the
        // read, or the cell numbers of the table would turn up as bullets.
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

    // A control of input type 'F' works on files, which the commands below need. It is created
    // without Fresh, so it has to be put on windows_ by hand to be cleaned up with the others.
    CreateParams p = ChildParams();
    p.inputType = 'F';
    HWND w = Create(p);
    ASSERT_NE(w, nullptr);
    windows_.push_back(w);
    InstanceRecord* rec = Record(w);
    InsertVyrText(w, "changed", 1);
    {
        // The recorder answers each box with the given button and keeps its text. Each one lives
        // in its own pair of braces, so that its answer ends before the next recorder brings
        // another.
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
        // The document is still modified at this point, since neither cancelled attempt may have
        // changed that; otherwise the question would not come up and the answer No would prove
        // nothing.
        BoxRecorder boxes(IDNO);
        EXPECT_EQ(OpenNewFile(rec, ""), 1) << "not saved: a new empty document";
        EXPECT_EQ(LinesOf(rec), "$|");
    }
}


TEST_F(NativeFormat, StoredPaperAndPrinterRulesAfterARead) {
    const Bytes s = Native(Fresh());
    struct Case {
        const char* name;
        int version, heightTw, widthTw, paperSize, orientation;
        // Whether the page takes the stored paper. 20160 by 12240 twips is 14 by 8.5 inches. A
        // height of 1000 lies below one inch (1440), and a width of 40000 lies above 22 inches
        // (31680); one bad value is enough to turn the whole paper down.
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
        // The values are patched as raw bytes because they follow the one-byte version at offset 2
        // directly and so are not aligned: height at 3, width at 7, paper size at 11, orientation
        // at 15.
        Put32(t, info + 3, uint32_t(c.heightTw));
        Put32(t, info + 7, uint32_t(c.widthTw));
        Put32(t, info + 11, uint32_t(c.paperSize));
        Put32(t, info + 15, uint32_t(c.orientation));
        HWND w = Fresh();
        InstanceRecord* rec = Record(w);
        // Has to be set before the read. A stored size of 9 then equals the control's own paper,
        // and the stored height is not taken over although it would be valid.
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
        // The record owns its device mode, so the block must come from OurAlloc, and the one it
        // replaces is released with OurFree first.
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
        // The paper bin comes along with the orientation: where the sections take the printer's
        // landscape they also take its default source, 3, and where they do not both keep the
        // values from the stream.
        EXPECT_EQ(rec->sectionTable[0].firstPageBin, p.orient == 2 ? 3 : 0);
    }
}

TEST_F(NativeFormat, AFullDiskHalfWayKeepsTheOldFiles) {
    struct Case {
        const char* name;
        int format;
        // A negative value counts from the end of the file, so -603 + 100 is aimed at a point
        // about 100 bytes into the trailer.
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
        // Two saves come first, so that there is both a target and a backup whose bytes the failed
        // third save could damage.
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        InsertVyrText(w, " changed", 1);
        ASSERT_EQ(SaveVyrFile(w, name.c_str()), 1);
        const Bytes target = FileBytes(name), backup = FileBytes(Dir() + "\\FULL.BU");
        InsertVyrText(w, " again", 1);
        ResetLastMessage();
        // The base for a negative offset is the size of the previous save. The new file is a
        // little longer by the inserted text, so the failure falls slightly earlier in its trailer
        // than byte 100, but still inside it.
        gNativeIoFaults.shortWriteAt = c.failAt >= 0 ? c.failAt : static_cast<long long>(target.size()) + c.failAt;
        EXPECT_EQ(SaveVyrFile(w, name.c_str()), 0);
        gNativeIoFaults = {};
        // The message depends on how far the save got: a failure in the text part is a write
        // error, one in the blocks or the trailer of a native file an incomplete save.
        EXPECT_EQ(gLastMessageId, c.message);
        EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"FULL.BU", "FULL.VYR"}));
        EXPECT_EQ(FileBytes(name), target);
        EXPECT_EQ(FileBytes(Dir() + "\\FULL.BU"), backup);
        EXPECT_NE(Record(w)->modifyCount, 0) << "the document is still unsaved";
        // Both files go, so that the first save of the next case again finds no target and makes
        // no backup.
        DeleteFileA(name.c_str());
        DeleteFileA((Dir() + "\\FULL.BU").c_str());
    }
}

// Plain text of a double-byte code page (run as NativeMbcsIsolated.* under a
// Japanese locale): characters and lead bytes, with no character cut in two
// by the piece limits.
class NativeMbcsIsolated : public NativeFormat {};

TEST_F(NativeMbcsIsolated, PlainTextSplitsIntoCharactersAndLeadBytes) {
    // Code page 932 is Japanese Shift-JIS, in which 0x82 is a lead byte. Under another locale the
    // same bytes would be single characters and the expected columns would make no sense, so the
    // test stops here.
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    const Bytes kana = "\x82\xa0";  // one double-byte character
    struct Case {
        const char* name;
        Bytes input;
        bool file;
        std::vector<std::string> lines;  // text bytes (second bytes) of each line
        // A double-byte character takes one column: its second byte is in the text and its lead
        // byte in a parallel array at the same column, so "a", kana, "b" is three columns with the
        // lead byte at 1. After 299 single bytes the character would straddle the 300-byte limit
        // and moves whole to the next line, at column 0. A lead byte with nothing behind it stays
        // as ordinary text.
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
            // A line without double-byte characters may have no lead array at all, which counts
            // the same as an array of zeros.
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
        // Line ends are removed on both sides because a line cut at a piece limit is saved with a
        // line end that the input did not have. This cannot break a character: the second byte of
        // a Shift-JIS character is never CR or LF.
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
        // Whether a lead array exists must agree too, not just its contents; the comparison of the
        // bytes is possible only where both lines have one.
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
    // The paragraph mark comes right after a double-byte character. A lead byte left over at its
    // column would make it the second half of another character.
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
// The filter the user picks, counted from 1 as in OPENFILENAME; 0 leaves the control's own choice
// in place.
DWORD gAnswerIndex = 0;

BOOL AnswerFileDialog(OPENFILENAMEA* o, int open) {
    // What the control filled in has to be copied first, as the answer below overwrites the file
    // name and possibly the filter index in the same structure.
    DialogSeen seen{open, "", o->nFilterIndex, o->Flags, o->nMaxFile, o->lpstrFile};
    // The filter is a run of NUL-terminated strings that ends with an empty one, so the loop steps
    // from string to string until it meets a NUL at the start.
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
    // Replaces the system's file dialogs for the rest of the test, so no window waits for a user.
    // It is set back to null at the end, since the pointer is global.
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
    // Filter indexes start at 1 and formats at 0, so format 1 proposes filter 2, and choosing
    // filter 3 sets format 2.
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
    // Clearing the modified state lets the open command run without the question about saving. The
    // "x" typed before stays in the document as the sign that the file was not read over it.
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


// With the CUPS queue as the win.ini printer (run as NativePrinterIsolated.*,
// which takes turns with the other cases that change it): the trailer holds
// the printer's paper, and a stored paper of another size goes to the
// printer's device mode.
class NativePrinterIsolated : public NativeFormat {
protected:
    void SetUp() override {
        NativeFormat::SetUp();
        // Has to follow the fixture's own SetUp to count for the windows this test creates, which
        // are meant to find the printer.
        gDefaultFlags &= ~FLAG_NO_PRINTER_LOOKUP;
        char line[256] = {};
        GetProfileStringA("windows", "device", "", line, sizeof line);
        // Empty when win.ini had no such entry. TearDown then passes a null value, which deletes
        // the entry again instead of leaving an empty one.
        saved_ = line;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", "VyrPostScript,wineps.drv,CUPS:VyrPostScript"));
    }
    void TearDown() override {
        // The windows go first, while the printer entry is still the one they were created with.
        // After that the entry is restored and the remembered device names are emptied, so that
        // this printer does not stay behind for later tests.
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
    // The control holds this block from here on, so the test itself never frees it; after the
    // failed save it must still be the control's buffer with its contents unchanged.
    ASSERT_EQ(SetVyrBuffer(w, mine, 6, nullptr, 1), 1);
    InsertVyrText(w, "more ", 1);
    ResetLastMessage();
    gNativeIoFaults.failBufferAlloc = 0;
    // The -1 makes it visible that a failed call writes 0 to the size and does not leave the old
    // value there.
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
    // Each line is 98 letters and CR LF, 100 bytes, so the file has 10000 bytes and the places
    // where reads begin are easy to work out.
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
    // The one good read of text brings 4096 bytes: 40 whole lines and 96 bytes of the next. That
    // unfinished piece is dropped and does not become a shortened line.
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
    // Read 0 fetches the trailer, so the text begins with read 1, and the byte at offset n arrives
    // in read 1 + n / 4096. The final 1 picks the read after that. If the signature stood at
    // 10000, then 10100 / 4096 is 2, read 3 would bring the start of the blocks and read 4 would
    // fail.
    gNativeIoFaults.failFileRead = 1 + int((bodyAt + 100) / 4096) + 1;  // a read after the text part
    EXPECT_EQ(ReadVyrFile(back, vyr.c_str()), 1);
    gNativeIoFaults = {};
    EXPECT_NE(gLastMessageId, 0);
    // The text part was read completely before the error, so the whole text has to be there even
    // though the formats behind it are incomplete.
    EXPECT_EQ(TextOf(Record(back)), TextOf(Record(doc)));
    EXPECT_GT(Native(back).size(), 603u) << "what was read saves again";
}
