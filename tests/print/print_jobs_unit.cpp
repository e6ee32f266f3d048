// Print jobs and printer selection on the CUPS printer, with the job written
// to a file named as the printer's port (Wine writes it at EndDoc), so that a
// cancelled job can be seen to write nothing.  The cases set the page-end
// seam and go through the driver's device mode, which Wine keeps per process:
// they run in a process of their own (PrintJobIsolated.*).
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/display/paint_fixture.h"

namespace {

// The name has to be that of an installed printer: MakeOnPrinter expects VyrSetPrinter to accept
// it, and a later case compares it with the device name in the record.
constexpr char kPrinter[] = "VyrPostScriptFile";

// Reads in binary so that the PostScript comes back byte for byte. A missing file gives an empty
// string, so a page count on it is 0 and fails the expectation.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The hook receives only the record, so it leaves its findings in these globals. SetUp clears them
// before each case; a case that prints more than once resets what it checks between jobs.
int gPageEnds = 0;
bool gCancelAtPageEnd = false;
std::vector<std::string> gPageFieldTexts;  // the abort box's page field at each page end
std::vector<int> gPageBins;                // the device mode's paper source at each page end

// Takes its samples first and cancels last, so the page at which the job is cancelled is still
// counted and recorded.
void OnPageEnd(InstanceRecord* rec) {
    ++gPageEnds;
    if (rec->devMode) gPageBins.push_back(rec->devMode->dmDefaultSource);
    if (rec->hAbortDialog) {
        if (!GetDlgItem(rec->hAbortDialog, ABORT_PAGE_FIELD))
            CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 40, 10, rec->hAbortDialog, HMENU(ABORT_PAGE_FIELD), nullptr,
                          nullptr);
        char text[16] = {};
        GetDlgItemTextA(rec->hAbortDialog, ABORT_PAGE_FIELD, text, sizeof text);
        gPageFieldTexts.push_back(text);
    }
    if (!gCancelAtPageEnd || !rec->hAbortDialog) return;
    // The user's Cancel: a command to the box, taken from the queue by the abort procedure.
    PostMessageA(rec->hAbortDialog, WM_COMMAND, IDCANCEL, 0);
    // Running the abort procedure here handles the posted command before the hook returns, so the
    // job sees the cancel at this very page end.
    PrintProc(rec->hdcPrinter, 0);
}

class PrintJobIsolated : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        // The result is ignored because the call also fails when the directory is already there
        // from an earlier run.
        CreateDirectoryA("print-out", nullptr);
        char dir[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof dir, dir);
        output_ = std::string(dir) + "\\print-out\\unit-job.ps";
        // Removes what an earlier case left, so that a file found later can only come from this
        // case's own job.
        DeleteFileA(output_.c_str());
        gPageEnds = 0;
        gCancelAtPageEnd = false;
        gPageFieldTexts.clear();
        gPageBins.clear();
        // The call returns the hook that was set before; TearDown needs it to put things back.
        previousHook_ = SetPageEndHook(OnPageEnd);
    }
    void TearDown() override {
        SetPageEndHook(previousHook_);
        PaintTest::TearDown();
    }
    // A visible control on the printer whose port is the output file.
    void MakeOnPrinter(int pages) {
        // The window is much narrower than a printed page, which the wrapping case depends on.
        Make(400, 300);
        std::vector<std::string> lines;
        for (int i = 0; i < pages; ++i) {
            // A form feed line stands between two texts and starts a new page. Three pages make
            // five lines: texts on 0, 2 and 4, breaks on 1 and 3.
            if (i) lines.push_back("\x0c");
            lines.push_back("Printed page " + std::to_string(i + 1) + "|");
        }
        SetLines(lines);
        // The output path goes in as the port. A failed assertion returns from this helper only,
        // so the case that called it goes on.
        ASSERT_EQ(VyrSetPrinter(window, kPrinter, "wineps.drv", output_.c_str(), nullptr), 1);
        ASSERT_EQ(rec->printerSelected, 1);
    }
    bool OutputExists() const { return GetFileAttributesA(output_.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // The state the record and window must return to after a job, whether it ran to its end or was
    // cancelled. These are expectations and not assertions, so one run reports all the fields that
    // differ.
    void ExpectRestored() {
        EXPECT_EQ(rec->printing, 0);
        EXPECT_EQ(rec->bypassMessages, 0);
        EXPECT_EQ(rec->refreshEnabled, 1);
        EXPECT_EQ(rec->hAbortDialog, nullptr);
        EXPECT_EQ(rec->outputDC, nullptr);
        EXPECT_EQ(rec->printView, 0);
        EXPECT_EQ(rec->pageMode, 0);
        EXPECT_TRUE(IsWindowEnabled(window));
    }

    // Absolute path of the job file, used both as the printer's port and to look at the result.
    std::string output_;
    PageEndHook previousHook_ = nullptr;
};

TEST_F(PrintJobIsolated, PagesAndCopiesReachTheOutputFile) {
    MakeOnPrinter(3);
    // Page numbers count from 0 and the range includes its last page, so the expected count is
    // (last - first + 1) * copies: pages 1 to 2 in two copies give 4.
    struct Case {
        int first, last, copies, collate, pages;
    } cases[] = {{0, 2, 1, 1, 3}, {1, 2, 2, 1, 4}, {0, 1, 2, 0, 4}, {2, 2, 1, 1, 1}};
    for (const Case& c : cases) {
        // The row is named by its digits: first 1, last 2, copies 2 shows as 122.
        SCOPED_TRACE(c.first * 100 + c.last * 10 + c.copies);
        DeleteFileA(output_.c_str());
        EXPECT_EQ(VyrPrint2(window, 0, c.first, c.last, c.copies, c.collate), 1);
        std::string ps = ReadAll(output_);
        // The colon and the blank keep the "%%Pages:" total from being counted as a page.
        EXPECT_EQ(CountOf(ps, "%%Page: "), c.pages);
        ExpectRestored();
    }
}

TEST_F(PrintJobIsolated, TheAbortBoxCountsThePages) {
    MakeOnPrinter(3);
    ASSERT_EQ(VyrPrint2(window, 0, 0, 2, 1, 1), 1);
    // Three pages give two entries, because the last page is ended by the job and does not reach
    // the hook.
    EXPECT_EQ(gPageFieldTexts, (std::vector<std::string>{"1", "2"}))
        << "the box starts at page 1; the next page's number after each page";
}

// The section's first-page bin feeds page 0, its other-page bin the rest; a
// bin of 0 is the automatic one.
TEST_F(PrintJobIsolated, PagesTakeTheirSectionsPaperBins) {
    MakeOnPrinter(3);
    ASSERT_NE(rec->devMode, nullptr);
    // In the second row page 0 takes the automatic bin and pages 1 and 2 the manual one. The hook
    // sees only the first two, so page 2 is checked through the device mode after the job.
    struct Case {
        int first, other;
        std::vector<int> bins;  // pages 0 and 1 (the last page is ended by the job)
        int last;
    } cases[] = {{DMBIN_LOWER, DMBIN_MIDDLE, {DMBIN_LOWER, DMBIN_MIDDLE}, DMBIN_MIDDLE},
                 {0, DMBIN_MANUAL, {DMBIN_AUTO, DMBIN_MANUAL}, DMBIN_MANUAL},
                 {DMBIN_UPPER, 0, {DMBIN_UPPER, DMBIN_AUTO}, DMBIN_AUTO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 100 + c.other);
        rec->sectionTable[0].firstPageBin = int16_t(c.first);
        rec->sectionTable[0].otherPageBin = int16_t(c.other);
        // The hook appends, so the bins of the row before must go first.
        gPageBins.clear();
        ASSERT_EQ(VyrPrint2(window, 0, 0, 2, 1, 1), 1);
        EXPECT_EQ(gPageBins, c.bins);
        EXPECT_EQ(rec->devMode->dmDefaultSource, c.last) << "the device mode keeps the last page's bin";
    }
}

TEST_F(PrintJobIsolated, CancelEndsTheJobWithoutEndDoc) {
    MakeOnPrinter(3);
    // The hook now posts Cancel at the first page end, out of the six pages that three pages in
    // two copies would make.
    gCancelAtPageEnd = true;
    EXPECT_EQ(VyrPrint2(window, 0, 0, 2, 2, 1), 0) << "VyrPrint2 reports the abort";
    EXPECT_EQ(gPageEnds, 1) << "no page after the cancelled one";
    EXPECT_FALSE(OutputExists()) << "an aborted job writes nothing";
    ExpectRestored();
    gPageEnds = 0;
    EXPECT_EQ(VyrPrint(window, 1, 0, 0, 2, 0), 1) << "VyrPrint: the job ran";
    EXPECT_EQ(gPageEnds, 1);
    EXPECT_FALSE(OutputExists());
    ExpectRestored();
    // VyrPrint returns 1 for a cancelled job too, so this field is what tells the cancel apart
    // from a finished job.
    EXPECT_EQ(rec->printAborted, 1);
}

TEST_F(PrintJobIsolated, TheHostsQuitStaysQueued) {
    MakeOnPrinter(1);
    PostQuitMessage(7);
    // TRUE tells the caller to go on printing. The abort procedure empties the queue while it
    // runs, and must not swallow the host's WM_QUIT or lose its exit code.
    EXPECT_EQ(PrintProc(nullptr, 0), TRUE);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(PrintJobIsolated, PreviewComesBackAfterTheJob) {
    MakeOnPrinter(1);
    rec->previewAfterPrint = 1;
    ASSERT_EQ(VyrPrint(window, 1, 0, 0, 1, 0), 1);
    // The request holds for one job: it is cleared, and the preview command is posted to the
    // window instead of being run inside VyrPrint.
    EXPECT_EQ(rec->previewAfterPrint, 0);
    MSG msg = {};
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CMD_PRINT_PREVIEW);
}

TEST_F(PrintJobIsolated, WindowViewIsWrappedAgainAfterTheJob) {
    MakeOnPrinter(1);
    std::string long_text;
    // Makes 270 characters: ten words of six and thirty of seven, blanks included.
    for (int i = 0; i < 40; ++i) long_text += "word" + std::to_string(i) + " ";
    SetParagraphs({long_text});
    // Printing wraps the text to the page, so the window's line count is noted first to compare
    // with afterwards.
    int lines = rec->totalLines;
    ASSERT_GT(lines, 2) << "wrapped to the window, narrower than the page";
    ASSERT_EQ(VyrPrint(window, 1, 0, 0, 1, 0), 1);
    EXPECT_EQ(rec->totalLines, lines) << "the lines are the window's again";
    ExpectRestored();
}

TEST_F(PrintJobIsolated, AnAreaWithoutRoomIsRefused) {
    ASSERT_EQ(VyrOverridePageSize(1, 1), 1);  // a page of one twip: no pixel of room
    MakeOnPrinter(1);
    EXPECT_EQ(VyrPrint(window, 1, 0, 0, 1, 0), 0);
    EXPECT_EQ(gLastMessageId, MSG_PRINT_AREA_TOO_SMALL);
    EXPECT_EQ(VyrPrint2(window, 0, 0, 0, 1, 1), 0);
    EXPECT_FALSE(OutputExists());
    // The override is set without a window, so it would reach the cases that follow if it were
    // left.
    VyrOverridePageSize(0, 0);
}

TEST_F(PrintJobIsolated, BlockPrintingRefusedWhileHeadersAreEdited) {
    MakeOnPrinter(2);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 0;
    rec->hilightBegCol = 1;
    rec->hilightEndLine = 0;
    rec->hilightEndCol = 4;
    rec->hdrFtrBlocks = 1;
    // Clears the last message so that the identifier checked below comes from this call.
    ResetLastMessage();
    EXPECT_EQ(VyrPrint(window, 4, 0, 0, 1, 0), 0);
    EXPECT_EQ(gLastMessageId, MSG_RANGE_PRINT_IN_HDRFTR);
    EXPECT_FALSE(OutputExists());
    rec->hdrFtrBlocks = 0;
    rec->hilightType = SEL_NONE;
}

// The printer-setup command through the system's dialog: Cancel keeps the
// printer, OK on the same printer keeps its names and takes the device mode.
TEST_F(PrintJobIsolated, PrinterSetupDialog) {
    MakeOnPrinter(1);
    // Copies, because the record's own buffers may be rewritten by the calls below.
    std::string device = rec->printerDevice, driver = rec->printerDriver;
    {
        BoxRecorder answer(IDCANCEL);
        EXPECT_EQ(VyrPrintOptions(rec), 0);
        EXPECT_EQ(answer.boxes().size(), 1u);
    }
    EXPECT_EQ(std::string(rec->printerDevice), device);
    {
        BoxRecorder answer(IDOK);
        EXPECT_EQ(VyrPrintOptions(rec), 1);
        EXPECT_EQ(answer.boxes().size(), 1u);
    }
    EXPECT_EQ(std::string(rec->printerDevice), device);
    // Compares the last four characters without regard to case, so "WINEPS.DRV" would pass as
    // well.
    EXPECT_EQ(_stricmp(rec->printerDriver + strlen(rec->printerDriver) - 4, ".drv"), 0) << rec->printerDriver;
    EXPECT_EQ(rec->printerSelected, 1);
    ASSERT_NE(rec->devMode, nullptr);
    EXPECT_EQ(rec->paperSize, rec->devMode->dmPaperSize);
}

TEST_F(PrintJobIsolated, PrinterNamesAreKeptWithinTheirFields) {
    Make();
    // A driver name that does not end in ".drv", in either case, gets it added. A long name is cut
    // first to leave room: 55 characters and the extension make 59, the length at which the device
    // name is cut too.
    struct Case {
        std::string driver, stored;
    } cases[] = {
        {"wineps", "wineps.drv"},
        {"WINEPS.DRV", "WINEPS.DRV"},
        {"pscript.drv.old", "pscript.drv.old.drv"},  // holds ".drv" without ending in it
        {std::string(80, 'd'), std::string(55, 'd') + ".drv"},
    };
    for (const Case& c : cases) {
        // No such printer: the names are taken, the selection fails.
        EXPECT_EQ(VyrSetPrinter(window, "NoSuchPrinterHere", c.driver.c_str(), "LPT9:", nullptr), 0);
        EXPECT_EQ(std::string(rec->printerDriver), c.stored);
        EXPECT_EQ(rec->printerSelected, 0);
    }
    std::string longDevice(90, 'p');
    VyrSetPrinter(window, longDevice.c_str(), "x", "LPT9:", nullptr);
    EXPECT_EQ(std::string(rec->printerDevice), std::string(59, 'p'));
    // The host's own window is not a control, so the call fails even with a printer that exists.
    EXPECT_EQ(VyrSetPrinter(host.window(), kPrinter, "wineps.drv", "LPT9:", nullptr), 0);
}

TEST_F(PrintJobIsolated, DeviceModesFromTheHostAreChecked) {
    MakeOnPrinter(1);
    // Taken by value, since the calls below replace the record's device mode.
    const DEVMODEA good = *rec->devMode;
    // A block shorter than the device mode it describes.
    HGLOBAL shortBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODEA));
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(shortBlock));
    *dm = good;
    dm->dmSize = sizeof(DEVMODEA);
    // The block now claims 200 bytes of driver data beyond the structure, more than was allocated
    // for it.
    dm->dmDriverExtra = 200;
    GlobalUnlock(shortBlock);
    EXPECT_EQ(VyrSetPrinter(window, kPrinter, "wineps.drv", output_.c_str(), shortBlock), 0);
    EXPECT_EQ(rec->printerSelected, 0);
    // The whole block: taken as a copy of its own.
    HGLOBAL whole = GlobalAlloc(GMEM_MOVEABLE, sizeof(DEVMODEA));
    dm = static_cast<DEVMODEA*>(GlobalLock(whole));
    *dm = good;
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmDriverExtra = 0;
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(whole);
    EXPECT_EQ(VyrSetPrinter(window, kPrinter, "wineps.drv", output_.c_str(), whole), 1);
    ASSERT_NE(rec->devMode, nullptr);
    // The host still owns its block and frees it below, so the record must not hold on to that
    // same handle.
    EXPECT_NE(GlobalHandle(rec->devMode), whole);
    EXPECT_EQ(rec->orientation, DMORIENT_LANDSCAPE);
    EXPECT_LT(rec->pageWidth, rec->pageHeight) << "the page in the portrait sense";
    for (int i = 0; i < 4; ++i) EXPECT_GT(rec->printOffsets[i], 0) << "offsets of both orientations, " << i;
    GlobalFree(shortBlock);
    GlobalFree(whole);
    // Goes back to portrait Letter, because the landscape mode would otherwise stay with the
    // printer for the rest of the process.
    VyrSetPaper(window, DMPAPER_LETTER, DMORIENT_PORTRAIT, 0);
}

TEST_F(PrintJobIsolated, CustomPaperSizes) {
    MakeOnPrinter(1);
    // A printer that cannot be opened: 0, with the values already in the device mode.
    char device[PRINTER_NAME_LEN];
    strcpy(device, rec->printerDevice);
    // The name is swapped only around the call, so that opening the printer fails while the device
    // mode in the record stays usable.
    strcpy(rec->printerDevice, "NoSuchPrinterHere");
    EXPECT_EQ(VyrSetPaperEx(window, 0, 8640, 12240, DMORIENT_PORTRAIT, 0), 0);
    strcpy(rec->printerDevice, device);
    EXPECT_EQ(rec->paperSize, 0);
    EXPECT_EQ(rec->devMode->dmPaperSize, DMPAPER_USER);
    // Twips become tenths of a millimetre: 8640 / 1440 is 6 inches, or 1524, and 12240 / 1440 is
    // 8.5 inches, or 2159.
    EXPECT_EQ(rec->devMode->dmPaperWidth, 1524);
    EXPECT_EQ(rec->devMode->dmPaperLength, 2159);
    DEVMODEA before = *rec->devMode;
    // A custom size needs both sides above zero. Each row breaks that rule, and the device mode
    // must stay as it was, byte for byte.
    struct Case {
        int w, h;
    } refused[] = {{0, 12240}, {8640, 0}, {-5, 100}};
    for (const Case& c : refused) {
        EXPECT_EQ(VyrSetPaperEx(window, 0, c.w, c.h, DMORIENT_PORTRAIT, 0), 0);
        EXPECT_EQ(memcmp(&before, rec->devMode, sizeof before), 0) << "nothing changed";
    }
    EXPECT_EQ(VyrSetPaperEx(host.window(), DMPAPER_A4, 0, 0, 1, 0), 0);
    VyrSetPaper(window, DMPAPER_LETTER, DMORIENT_PORTRAIT, 0);
}

TEST_F(PrintJobIsolated, HostDefaultPrinterAndPageOverride) {
    Make();
    ASSERT_EQ(VyrSetDefPrinter(kPrinter, "wineps", output_.c_str()), 1);
    EXPECT_EQ(VyrSetPrinter(window, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(rec->printerDevice, kPrinter);
    // The default printer's driver gets its extension in capitals, unlike the ".drv" that
    // VyrSetPrinter adds.
    EXPECT_STREQ(rec->printerDriver, "wineps.DRV");
    ASSERT_EQ(VyrOverridePageSize(8640, 0), 1);
    ASSERT_EQ(OpenCurPrinter(rec, 0), 1);
    // 8640 twips at 1440 to the inch are 6 inches. The height was given as 0, which leaves that
    // side alone.
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_NEAR(rec->pageHeight, 11.0f, 0.01f) << "the other side stays the printer's";
    // Neither setting belongs to a window, so both would outlive this case's control if they were
    // not taken back.
    VyrOverridePageSize(0, 0);
    VyrSetDefPrinter("", "", "");
}

}  // namespace
