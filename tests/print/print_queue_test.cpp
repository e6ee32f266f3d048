// Print jobs end to end: the control prints to the CUPS queue whose device is
// a file under build/print-out, and the cases read that PostScript back (page
// count, each page's size and text).  The cases share the queue and the
// win.ini printer: they run in one process of their own, one at a time.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Serves as printer name, as the CUPS port in win.ini and as an argument to the reading script, so
// the three cannot drift apart.
constexpr char kQueue[] = "VyrPostScriptFile";

// Build-tree paths: the Unix one for the shell, the Windows one for reading.
std::string UnixRoot() {
    // The path must begin with the two characters "Z:", the drive on which Wine shows the Unix
    // root: "Z:/src" becomes "/src".
    std::string root = VYR_SOURCE_DIR_WIN;
    return root.substr(2);  // drop "Z:"
}
std::string BuildUnix(const std::string& relative) { return UnixRoot() + "/build/" + relative; }
// Puts back the drive that UnixRoot dropped, so that both forms name the same file.
std::string BuildWin(const std::string& relative) { return std::string("Z:") + BuildUnix(relative); }

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Binary mode matters for the picture, whose pixels are found by byte offset. A missing file reads
// as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command; Wine starts Unix programs without a handle to wait
// on, so the command marks its end with a file.
bool RunShell(const std::string& command, const std::string& doneFile) {
    // A marker left by an earlier command would end the wait below at once.
    DeleteFileA(BuildWin(doneFile).c_str());
    // The command sits inside double quotes, so callers quote their paths with single ones. The
    // semicolon runs touch even when the command fails: a true result means that it ended, not
    // that it succeeded.
    std::string line = "/bin/sh -c \"" + command + "; touch '" + BuildUnix(doneFile) + "'\"";
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a writable, terminated command line, so the string is copied into a
    // buffer.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    // Either handle may be null here, since a Unix program gives none to wait on.
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    // 1200 rounds of 100 ms: the wait gives up after about two minutes.
    for (int i = 0; i < 1200; ++i) {
        if (FileExists(BuildWin(doneFile))) return true;
        Sleep(100);
    }
    return false;
}

// What ReadJob found in the printed file. The vectors count from 0, so texts[0] is the first page.
struct Job {
    int pages = 0;
    std::vector<std::pair<int, int>> sizes;  // points
    std::vector<std::string> texts;          // per page, as laid out
};

// Points the win.ini default printer at the queue for the length of a case. Cases build a document
// with Make, print it and read the result with ReadJob; one that prints again calls ClearJob in
// between, so that no old output is taken for the new job's.
class PrintQueueIsolated : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        char line[256] = {};
        // The user's default printer is read before it is replaced, so that TearDown can write it
        // back.
        GetProfileStringA("windows", "device", "", line, sizeof line);
        saved_ = line;
        // win.ini holds name, driver and port with commas between:
        // "VyrPostScriptFile,wineps.drv,CUPS:VyrPostScriptFile".
        std::string device = std::string(kQueue) + ",wineps.drv,CUPS:" + kQueue;
        ASSERT_TRUE(WriteProfileStringA("windows", "device", device.c_str()));
        // The flag is given 0 here and 1 in TearDown, so it is off only while a case runs.
        VYR(VyrSetFlags)(nullptr, 0, FLAG_NO_PRINTER_LOOKUP);
        ClearJob();
    }
    void TearDown() override {
        // The controls are closed while the queue is still the default printer; the setting goes
        // back after them.
        for (HWND w : windows_) VYR(CloseVyr)(w, 1);
        VYR(VyrSetFlags)(nullptr, 1, FLAG_NO_PRINTER_LOOKUP);
        // A null value deletes the entry, so a profile that had no default printer ends without
        // one again.
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
        ControlTest::TearDown();
    }
    void ClearJob() {
        // With -f a file that is not there is no error, so this also works before the first job.
        ASSERT_TRUE(RunShell("rm -f '" + BuildUnix("print-out/job.ps") + "'", "print-out/cleared"));
    }
    // A control whose document is the given paragraphs; with pageBreaks each
    // paragraph after the first starts a page.
    HWND Make(const std::vector<std::string>& paragraphs, int wordWrap = 1, bool pageBreaks = false) {
        CreateParams p = ChildParams();
        p.wordWrap = wordWrap;
        HWND w = VYR(CreateVyrWindow)(&p);
        EXPECT_NE(w, nullptr);
        // TearDown closes whatever is listed here, so cases need not close their controls.
        windows_.push_back(w);
        int line = 0;
        for (size_t i = 0; i < paragraphs.size(); ++i) {
            if (pageBreaks && i > 0) EXPECT_EQ(VYR(VyrSetLine)(w, line++, "\x0c", nullptr), 1);
            std::string text = paragraphs[i] + (wordWrap ? "\x15" : "");
            EXPECT_EQ(VYR(VyrSetLine)(w, line++, text.c_str(), nullptr), 1) << i;
        }
        return w;
    }
    // Texts such as "Page1 text"; Labels looks for the number and the blank after it.
    static std::vector<std::string> Pages(int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i) v.push_back("Page" + std::to_string(i) + " text");
        return v;
    }
    // Runs the script on the job file, then parses the summary it writes and loads one text file
    // per page. With picture set the script gets one more argument, and the page images are
    // written too.
    Job ReadJob(bool picture = false) {
        Job job;
        std::string script = SourcePathUnix("tests/print/read_job.sh");
        std::string cmd = "'" + script + "' " + kQueue + " '" + BuildUnix("print-out/job.ps") + "' '" +
                          BuildUnix("print-out/read") + "'" + (picture ? " ppm" : "");
        EXPECT_TRUE(RunShell(cmd, "print-out/read-finished"));
        std::istringstream summary(ReadFile(BuildWin("print-out/read/summary.txt")));
        std::string word;
        // Words other than "pages" and "size" are passed over. A missing summary leaves the job
        // with 0 pages, which the cases then report.
        while (summary >> word) {
            if (word == "pages") {
                summary >> job.pages;
            } else if (word == "size") {
                int p = 0;
                double w = 0, h = 0;
                summary >> p >> w >> h;
                // Rounds to whole points, so that A4's 595.28 by 841.89 compares as 595 by 842.
                job.sizes.push_back({int(w + 0.5), int(h + 0.5)});
            }
        }
        for (int p = 1; p <= job.pages; ++p) job.texts.push_back(ReadFile(BuildWin("print-out/read/page-" + std::to_string(p) + ".txt")));
        return job;
    }
    static void Select(HWND w, int begLine, int begCol, int endLine, int endCol) {
        // The record is read first and written back whole, so fields other than the selection keep
        // their values. Its size has to be filled in before the first call.
        FieldsRecord r = {};
        r.recordSize = VYR_FIELDS_RECORD_SIZE;
        ASSERT_EQ(VYR(GetVyrFields)(w, &r), 1);
        r.hilightType = 2;
        r.hilightBegLine = begLine;
        r.hilightBegCol = begCol;
        r.hilightEndLine = endLine;
        r.hilightEndCol = endCol;
        ASSERT_EQ(VYR(SetVyrFields)(w, &r), 1);
    }
    static std::string SourcePathUnix(const std::string& relative) { return UnixRoot() + "/" + relative; }
    // The page labels found on each page, in page order.
    static std::vector<std::string> Labels(const Job& job, int count) {
        std::vector<std::string> out;
        for (const std::string& text : job.texts) {
            std::string found;
            for (int i = 1; i <= count; ++i) {
                // The blank at the end keeps "Page1" from matching "Page10".
                std::string label = "Page" + std::to_string(i) + " ";
                // A page with the first two labels gives "1,2". A page with none gives an empty
                // string and still holds its place in the result.
                if (text.find(label) != std::string::npos) found += (found.empty() ? "" : ",") + std::to_string(i);
            }
            out.push_back(found);
        }
        return out;
    }

    std::vector<HWND> windows_;
    // The win.ini device entry as it was before the case; empty if there was none.
    std::string saved_;
};

TEST_F(PrintQueueIsolated, WholeDocumentPrintsEveryPageInOrder) {
    HWND w = Make(Pages(3), 1, true);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    Job job = ReadJob();
    ASSERT_EQ(job.pages, 3);
    EXPECT_EQ(Labels(job, 3), (std::vector<std::string>{"1", "2", "3"}));
    // 8.5 by 11 inches at 72 points to the inch.
    for (const auto& size : job.sizes) EXPECT_EQ(size, std::make_pair(612, 792)) << "Letter";
    EXPECT_EQ(VYR(VyrIsPrinting)(w), 0);
    EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(PrintQueueIsolated, PageRangesOfBothEntryPoints) {
    HWND w = Make(Pages(5), 1, true);
    // The calls count pages from 0 while the labels count from 1, so page 2 alone prints "3". An
    // end beyond the document is cut to it: 3 to 40 of five pages prints "4" and "5".
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        int (*print)(HWND);
        int result;
        std::vector<std::string> labels;
    } cases[] = {
        {"VyrPrint2 3..1 refused", [](HWND h) { return VYR(VyrPrint2)(h, 0, 3, 1, 1, 1); }, 0, {}},
        {"VyrPrint2 page 2 only", [](HWND h) { return VYR(VyrPrint2)(h, 0, 2, 2, 1, 1); }, 1, {"3"}},
        {"VyrPrint2 pages 1..3", [](HWND h) { return VYR(VyrPrint2)(h, 0, 1, 3, 1, 1); }, 1, {"2", "3", "4"}},
        {"beyond the last page", [](HWND h) { return VYR(VyrPrint2)(h, 0, 3, 40, 1, 1); }, 1, {"4", "5"}},
        {"VyrPrint type 2", [](HWND h) { return VYR(VyrPrint)(h, 2, 0, 1, 1, 0); }, 1, {"1", "2"}},
        {"VyrPrintEx", [](HWND h) { return VYR(VyrPrintEx)(h, 0, 4, 4); }, 1, {"5"}},
        {"VyrPrint another type", [](HWND h) { return VYR(VyrPrint)(h, 3, 0, 0, 1, 0); }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearJob();
        EXPECT_EQ(c.print(w), c.result);
        // A refused call starts no job, so there is no output to read.
        if (c.result == 0) continue;
        Job job = ReadJob();
        EXPECT_EQ(Labels(job, 5), c.labels);
    }
    // The cursor's page: the third paragraph, on the third page.
    ClearJob();
    FieldsRecord r = {};
    r.recordSize = VYR_FIELDS_RECORD_SIZE;
    ASSERT_EQ(VYR(GetVyrFields)(w, &r), 1);
    r.curLine = 4;
    r.curCol = 2;
    ASSERT_EQ(VYR(SetVyrFields)(w, &r), 1);
    // A first page of -2 asks for the page that holds the cursor.
    EXPECT_EQ(VYR(VyrPrint2)(w, 0, -2, 0, 1, 1), 1);
    EXPECT_EQ(Labels(ReadJob(), 5), (std::vector<std::string>{"3"}));
}

TEST_F(PrintQueueIsolated, CopiesCollatedAndNot) {
    HWND w = Make(Pages(2), 1, true);
    // Two copies of two pages: collated they come as 1, 2, 1, 2 and uncollated as 1, 1, 2, 2.
    // VyrPrint repeats the whole run, so its copies come out collated.
    struct Case {
        const char* name;
        int (*print)(HWND);
        std::vector<std::string> labels;
    } cases[] = {
        {"VyrPrint2 collated", [](HWND h) { return VYR(VyrPrint2)(h, 0, 0, 1, 2, 1); }, {"1", "2", "1", "2"}},
        {"VyrPrint2 uncollated", [](HWND h) { return VYR(VyrPrint2)(h, 0, 0, 1, 2, 0); }, {"1", "1", "2", "2"}},
        {"VyrPrint passes", [](HWND h) { return VYR(VyrPrint)(h, 1, 0, 0, 2, 0); }, {"1", "2", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearJob();
        EXPECT_EQ(c.print(w), 1);
        EXPECT_EQ(Labels(ReadJob(), 2), c.labels);
    }
}

TEST_F(PrintQueueIsolated, PaperSizeAndOrientationReachThePages) {
    HWND w = Make(Pages(2), 1, true);
    ASSERT_EQ(VYR(VyrSetPaper)(w, DMPAPER_A4, DMORIENT_PORTRAIT, 1), 1);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    Job a4 = ReadJob();
    ASSERT_EQ(a4.pages, 2);
    // 210 by 297 mm at 72 points to the inch, rounded.
    for (const auto& size : a4.sizes) EXPECT_EQ(size, std::make_pair(595, 842)) << "A4";
    EXPECT_EQ(Labels(a4, 2), (std::vector<std::string>{"1", "2"}));

    ClearJob();
    ASSERT_EQ(VYR(VyrSetPaper)(w, DMPAPER_LETTER, DMORIENT_LANDSCAPE, 1), 1);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    Job landscape = ReadJob();
    ASSERT_EQ(landscape.pages, 2);
    for (const auto& size : landscape.sizes) EXPECT_EQ(size, std::make_pair(792, 612)) << "landscape Letter";
    // Wine's driver keeps a merged device mode as the printer's for the
    // process: the next controls get portrait Letter back.
    EXPECT_EQ(VYR(VyrSetPaper)(w, DMPAPER_LETTER, DMORIENT_PORTRAIT, 0), 1);
}

// A landscape section after a portrait one: the page between them is reset
// to the section's orientation.
TEST_F(PrintQueueIsolated, SectionsKeepTheirOwnOrientation) {
    // Made without page breaks, so the second page can only come from the section break.
    HWND w = Make(Pages(2), 1, false);
    FieldsRecord r = {};
    r.recordSize = VYR_FIELDS_RECORD_SIZE;
    // Moves the cursor and drops any selection. The fields are read afresh each time, since the
    // edits between the moves change the document.
    auto moveTo = [&](int line) {
        ASSERT_EQ(VYR(GetVyrFields)(w, &r), 1);
        r.curLine = line;
        r.curCol = 0;
        r.hilightType = 0;
        ASSERT_EQ(VYR(SetVyrFields)(w, &r), 1);
    };
    moveTo(1);
    ASSERT_EQ(VYR(VyrSectBreak)(w, 0), 1);
    moveTo(2);
    ASSERT_EQ(VYR(VyrSetSectEx)(w, 1, 0, 1, 0), 1);
    // 2 is the value of DMORIENT_LANDSCAPE.
    ASSERT_EQ(VYR(VyrSetSectOrient)(w, 2, 0), 1);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    Job job = ReadJob();
    ASSERT_EQ(job.pages, 2);
    EXPECT_EQ(Labels(job, 2), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(job.sizes[0], std::make_pair(612, 792));
    // The same Letter sheet with its sides exchanged; the first section's page keeps 612 by 792.
    EXPECT_EQ(job.sizes[1], std::make_pair(792, 612));
    EXPECT_EQ(VYR(VyrSetPaper)(w, DMPAPER_LETTER, DMORIENT_PORTRAIT, 0), 1);
}

TEST_F(PrintQueueIsolated, LineModeCutsLinesToTheWidthAndPages) {
    // 120 lines of one word each: more than a Letter page holds at 12 points.
    std::vector<std::string> lines;
    for (int i = 1; i <= 120; ++i) lines.push_back("Line" + std::to_string(i));
    HWND w = Make(lines, 0);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    Job job = ReadJob();
    ASSERT_GE(job.pages, 2);
    std::string all;
    for (const auto& t : job.texts) all += t;
    size_t at = 0;
    for (int i = 1; i <= 120; ++i) {
        // The character after the number keeps "Line1" from matching "Line10". Each search starts
        // at the hit before it, so a line printed out of order is not found.
        size_t next = all.find("Line" + std::to_string(i) + "\n", at);
        if (next == std::string::npos) next = all.find("Line" + std::to_string(i) + " ", at);
        ASSERT_NE(next, std::string::npos) << "line " << i << " in order";
        at = next;
    }
    EXPECT_NE(job.texts[0].find("Line1"), std::string::npos);
    EXPECT_EQ(job.texts[0].find("Line120"), std::string::npos);
}

// Line mode counts its pages while it prints: a range, uncollated copies and
// the cursor's page come out of that count.
TEST_F(PrintQueueIsolated, LineModeRangesCopiesAndTheCurrentPage) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 150; ++i) lines.push_back("Row" + std::to_string(i));
    HWND w = Make(lines, 0);
    // The range reaches past the end on purpose: the whole document comes out and serves as the
    // reference for the jobs below.
    ASSERT_EQ(VYR(VyrPrint2)(w, 0, 0, 9, 1, 1), 1);
    Job all = ReadJob();
    ASSERT_GE(all.pages, 3);
    // The first row of each page in the whole job.
    auto firstRow = [](const std::string& text) {
        size_t at = text.find("Row");
        // Cuts the label at the first blank or line end, so "Row12 " gives "Row12". A page without
        // a row gives an empty string.
        return at == std::string::npos ? std::string() : text.substr(at, text.find_first_of(" \n", at) - at);
    };
    std::vector<std::string> starts;
    for (const auto& t : all.texts) starts.push_back(firstRow(t));

    ClearJob();
    ASSERT_EQ(VYR(VyrPrint2)(w, 0, 1, 1, 1, 1), 1);
    Job second = ReadJob();
    ASSERT_EQ(second.pages, 1);
    EXPECT_EQ(firstRow(second.texts[0]), starts[1]);
    // The whole text is compared, so the page must hold the same rows as in the full job and not
    // just start at the same one.
    EXPECT_EQ(second.texts[0], all.texts[1]);

    ClearJob();
    ASSERT_EQ(VYR(VyrPrint2)(w, 0, 0, 1, 2, 0), 1);
    Job copies = ReadJob();
    ASSERT_EQ(copies.pages, 4);
    std::vector<std::string> got;
    for (const auto& t : copies.texts) got.push_back(firstRow(t));
    // Uncollated, each page is repeated before the next one begins.
    EXPECT_EQ(got, (std::vector<std::string>{starts[0], starts[0], starts[1], starts[1]}));

    ClearJob();
    FieldsRecord r = {};
    r.recordSize = VYR_FIELDS_RECORD_SIZE;
    ASSERT_EQ(VYR(GetVyrFields)(w, &r), 1);
    // Lines count from 0, so this is "Row141" of 150.
    r.curLine = 140;  // on the last page
    r.curCol = 0;
    ASSERT_EQ(VYR(SetVyrFields)(w, &r), 1);
    ASSERT_EQ(VYR(VyrPrint2)(w, 0, -2, 0, 1, 1), 1);
    Job current = ReadJob();
    ASSERT_EQ(current.pages, 1);
    EXPECT_EQ(current.texts[0], all.texts.back());
}

// Merge printing onto the printer: the default printer of a working control,
// or a printer DC of the host's whose output is a file.
TEST_F(PrintQueueIsolated, MergePrintingOntoPrinters) {
    std::string text = "Merged onto paper\r";
    // One byte more for the terminator, which bufferLength below leaves out.
    HGLOBAL doc = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(doc), text.c_str(), text.size() + 1);
    GlobalUnlock(doc);
    MergePrintParams params = {};
    params.inputType = 'B';
    params.bufferHandle = doc;
    params.bufferLength = int(text.size());
    // 13 is the carriage return that ends the text.
    params.lineDelimiter = 13;
    // No DC is given in this first call, so the output goes to the default printer that SetUp
    // wrote.
    ASSERT_EQ(VYR(VyrMergePrint)(&params), 1);
    Job job = ReadJob();
    ASSERT_EQ(job.pages, 1);
    EXPECT_NE(job.texts[0].find("Merged onto paper"), std::string::npos) << job.texts[0];

    std::string file = BuildWin("print-out/merge-dc.ps");
    DeleteFileA(file.c_str());
    // The third argument is the output, here a file in place of the queue.
    HDC dc = CreateDCA("wineps.drv", kQueue, file.c_str(), nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA info = {sizeof info, "merge"};
    // With a DC of its own the host starts the document and also ends the page and the document;
    // the merge only prints in between.
    ASSERT_GT(StartDocA(dc, &info), 0);
    params.hdc = dc;
    EXPECT_EQ(VYR(VyrMergePrint)(&params), 1);
    EXPECT_GT(params.result, 0);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    // Read after EndDoc, when the job has been written out.
    std::string ps = ReadFile(file);
    EXPECT_NE(ps.find("%%Page: 1 1"), std::string::npos);
    // Both merges read the text through this handle, so it is freed only here.
    GlobalFree(doc);
}

TEST_F(PrintQueueIsolated, PrintCommandTakesTheRangeDialogsChoice) {
    HWND w = Make(Pages(2), 1, true);
    BoxRecorder answer(IDOK);
    SendMessageA(w, WM_COMMAND, CMD_PRINT, 0);
    ASSERT_EQ(answer.boxes().size(), 1u);
    // The dialog must belong to the top-level window, not to the control inside it.
    EXPECT_EQ(answer.boxes()[0].owner, GetAncestor(w, GA_ROOT));
    Job job = ReadJob();
    EXPECT_EQ(Labels(job, 2), (std::vector<std::string>{"1", "2"}));

    ClearJob();
    answer.setAnswer(IDCANCEL);
    // Without a selection, type 0 brings up the range dialog, and so does the 1 passed to
    // VyrPrint2 below.
    EXPECT_EQ(VYR(VyrPrint)(w, 0, 0, 0, 1, 1), 0) << "a cancelled dialog prints nothing";
    EXPECT_EQ(VYR(VyrPrint2)(w, 1, 0, 0, 1, 1), 0);
    EXPECT_FALSE(FileExists(BuildWin("print-out/job.ps")));
}

TEST_F(PrintQueueIsolated, HighlightedBlockPrintsAlone) {
    HWND w = Make(Pages(3), 1, true);
    // A block in the middle of the second page's paragraph: the block alone.
    Select(w, 2, 2, 2, 8);
    ASSERT_EQ(VYR(VyrPrint)(w, 0, 0, 0, 2, 0), 1);
    Job job = ReadJob();
    ASSERT_EQ(job.pages, 2) << "one page per copy";
    for (const std::string& t : job.texts) {
        EXPECT_NE(t.find("ge2 te"), std::string::npos) << t;
        EXPECT_EQ(t.find("Page1"), std::string::npos);
    }
    // An empty character block is dropped: nothing to print, and no job.
    ClearJob();
    Select(w, 2, 3, 2, 3);
    // The call still returns 1, although there is nothing to print.
    EXPECT_EQ(VYR(VyrPrint)(w, 4, 0, 0, 1, 0), 1);
}

TEST_F(PrintQueueIsolated, ShadedParagraphIsGreyBehindBlackText) {
    HWND w = Make({"Shaded paragraph text for the grey test"}, 1);
    Select(w, 0, 0, 0, 5);
    ASSERT_EQ(VYR(VyrSetParaShading)(w, 5000, 1), 1);
    ASSERT_EQ(VYR(VyrPrint)(w, 1, 0, 0, 0, 0), 1);
    // Asks for the page image as well, since the shading cannot be seen in the extracted text.
    Job job = ReadJob(true);
    ASSERT_EQ(job.pages, 1);
    std::string ppm = ReadFile(BuildWin("print-out/read/page-1.ppm"));
    ASSERT_GT(ppm.size(), 20u);
    // The header: magic, width, height, maximum, with comment lines between.
    std::vector<std::string> fields;
    size_t pos = 0;
    // Collects four fields separated by white space and skips comment lines. The loop stops right
    // behind the fourth, with pos on the character that ends it.
    while (fields.size() < 4 && pos < ppm.size()) {
        if (ppm[pos] == '#') {
            pos = ppm.find('\n', pos);
            if (pos == std::string::npos) break;
            ++pos;
        } else if (isspace(static_cast<unsigned char>(ppm[pos]))) {
            ++pos;
        } else {
            size_t end = pos;
            while (end < ppm.size() && !isspace(static_cast<unsigned char>(ppm[end]))) ++end;
            fields.push_back(ppm.substr(pos, end - pos));
            pos = end;
        }
    }
    ASSERT_EQ(fields.size(), 4u);
    ASSERT_EQ(fields[0], "P6");
    int width = std::stoi(fields[1]), height = std::stoi(fields[2]);
    // Exactly one white-space byte stands between the maximum and the pixels.
    size_t data = pos + 1;
    // Three bytes per pixel. Checking the length here keeps the reads in the loop inside the
    // buffer.
    ASSERT_GE(ppm.size(), data + size_t(width) * height * 3);
    int grey = 0, black = 0;
    // The paragraph stands at the top of the page, so the upper quarter is enough.
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width; ++x) {
            // Read as unsigned, because a plain char may be signed and would turn values above 127
            // negative.
            const unsigned char* px = reinterpret_cast<const unsigned char*>(ppm.data() + data + (size_t(y) * width + x) * 3);
            // Grey means three equal channels between 101 and 159, which leaves out white paper
            // and black text. Smoothed letter edges can fall in that range too, hence the
            // threshold of 200 pixels below.
            if (px[0] > 100 && px[0] < 160 && px[0] == px[1] && px[1] == px[2]) ++grey;
            if (px[0] < 60 && px[1] < 60 && px[2] < 60) ++black;
        }
    EXPECT_GT(grey, 200) << "the paragraph's band is grey";
    EXPECT_GT(black, 10) << "its text stays black";
}

}  // namespace
