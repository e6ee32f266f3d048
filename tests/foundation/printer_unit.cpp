// Printer settings at creation.  These cases change the win.ini printer of
// the prefix and run in one process of their own (PrinterIsolated.*).
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "tests/foundation/control_unit.h"

namespace {

// The queue of this name must exist on the test machine, because several cases open it and read
// its device mode.
constexpr char CUPS_PRINTER[] = "VyrPostScript";

// Gives an empty string when there is no device entry, which is how SetDevice and TearDown
// recognise a missing one.
std::string ProfileDevice() {
    char line[256] = {};
    GetProfileStringA("windows", "device", "", line, sizeof line);
    return line;
}

// The result has no trailing backslash, so callers add their own before the file name.
std::string ProgramDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    *strrchr(path, '\\') = '\0';
    return path;
}

// Sets the win.ini printer for one case and puts the old one back.
class PrinterIsolated : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        // New controls look for a printer only while this flag is clear. It is cleared after the
        // base SetUp so that nothing there can set it again.
        gDefaultFlags &= ~FLAG_NO_PRINTER_LOOKUP;
        saved_ = ProfileDevice();
    }
    void TearDown() override {
        // A null value deletes the entry, so a profile that had no printer before the case has
        // none afterwards.
        WriteProfileStringA("windows", "device", saved_.empty() ? nullptr : saved_.c_str());
        // ReadDefaultPrinter prefers these globals to win.ini, so names left over from one case
        // would hide the printer that the next case sets.
        gDefPrinterDevice[0] = gDefPrinterDriver[0] = gDefPrinterPort[0] = '\0';
        UnitControlTest::TearDown();
    }
    // An empty line removes the entry. ProfileDevice then reads back an empty string, so the
    // second check holds for that case as well.
    void SetDevice(const std::string& line) {
        ASSERT_TRUE(WriteProfileStringA("windows", "device", line.empty() ? nullptr : line.c_str()));
        ASSERT_EQ(ProfileDevice(), line);
    }
    void UseCupsPrinter() {
        SetDevice(std::string(CUPS_PRINTER) + ",wineps.drv,CUPS:" + CUPS_PRINTER);
    }

    std::string saved_;
};

// The line is split at its first two commas, so "COM2:,extra" stays whole as the port, and blanks
// before a field are skipped. A driver without an extension gets one, and even an empty driver
// becomes ".drv". Long names are cut: 70 letters of device leave 59, and 70 letters of driver
// leave 55 plus the 4 of ".DRV", again 59.
TEST_F(PrinterIsolated, DefaultPrinterFromWinIni) {
    std::string device70(70, 'd');
    std::string driver70(70, 'v');
    struct Case {
        std::string line;
        int found;
        std::string device, driver, port;
    } cases[] = {
        {"VyrPostScript,wineps.drv,CUPS:VyrPostScript", 1, "VyrPostScript", "wineps.drv", "CUPS:VyrPostScript"},
        {"Laser,  pscript,  LPT1:", 1, "Laser", "pscript.DRV", "LPT1:"},
        {"Laser,hp,LPT1:", 1, "Laser", "hp.drv", "LPT1:"},
        {"Laser,HPPCL5.DRV,COM2:,extra", 1, "Laser", "HPPCL5.DRV", "COM2:,extra"},
        {"Lonely", 1, "Lonely", ".drv", ""},
        {device70 + ",x,P", 1, std::string(59, 'd'), "x.drv", "P"},
        {"P," + driver70, 1, "P", std::string(55, 'v') + ".DRV", ""},
        {"", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SetDevice(c.line);
        auto rec = std::make_unique<InstanceRecord>();
        memset(static_cast<void*>(rec.get()), 0, sizeof(InstanceRecord));
        char device[PRINTER_NAME_LEN], driver[PRINTER_NAME_LEN], port[PRINTER_NAME_LEN];
        // Filled with a visible letter, so a missing terminator or an untouched buffer would show
        // up in the comparison.
        memset(device, 'x', sizeof device);
        EXPECT_EQ(ReadDefaultPrinter(rec.get(), device, driver, port), c.found);
        EXPECT_EQ(rec->printerSelected, c.found);
        // When no printer is found only the result and the record are checked, since the name
        // buffers need not hold anything meaningful.
        if (!c.found) continue;
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(port, c.port);
    }
}

TEST_F(PrinterIsolated, HostDefaultTakesPrecedenceAndIsCut) {
    // A different printer in win.ini makes it visible which source was used.
    SetDevice("Other,other.drv,LPT2:");
    strcpy(gDefPrinterDevice, "HostPrinter");
    // The name fills the whole array, so the reader has to stop at the array's own size; it keeps
    // 55 letters to leave room for the extension.
    memset(gDefPrinterDriver, 'h', sizeof gDefPrinterDriver);  // no terminator
    strcpy(gDefPrinterPort, "FILE:");
    auto rec = std::make_unique<InstanceRecord>();
    memset(static_cast<void*>(rec.get()), 0, sizeof(InstanceRecord));
    char device[PRINTER_NAME_LEN], driver[PRINTER_NAME_LEN], port[PRINTER_NAME_LEN];
    EXPECT_EQ(ReadDefaultPrinter(rec.get(), device, driver, port), 1);
    EXPECT_STREQ(device, "HostPrinter");
    EXPECT_EQ(std::string(driver), std::string(55, 'h') + ".DRV");
    EXPECT_STREQ(port, "FILE:");
}

TEST_F(PrinterIsolated, DeviceModeFromTheQueue) {
    UseCupsPrinter();
    CreateParams p = ChildParams();
    HWND window = Create(p);
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    ASSERT_EQ(r.printerSelected, 1);
    ASSERT_NE(r.devMode, nullptr);
    // The record keeps both the movable handle and the locked pointer to the same block, and the
    // two must stay a pair.
    EXPECT_EQ(GlobalHandle(r.devMode), r.devModeHandle);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.devMode->dmDeviceName), CUPS_PRINTER);
    EXPECT_EQ(r.paperSize, r.devMode->dmPaperSize);
    EXPECT_EQ(r.orientation, r.devMode->dmOrientation);
    EXPECT_EQ(r.hdcPrinter, nullptr) << "outside print view no reference DC is opened";
    CloseVyr(window, 0);
}

// Controls with the same printer and device mode share one cached DC; the
// last close deletes it with the cache.
TEST_F(PrinterIsolated, PrintViewSharesTheReferenceDc) {
    UseCupsPrinter();
    CreateParams p = ChildParams();
    p.printView = 1;
    HWND first = Create(p);
    HWND second = Create(p);
    ASSERT_TRUE(first && second);
    InstanceRecord& a = *Record(first);
    InstanceRecord& b = *Record(second);
    ASSERT_NE(a.hdcPrinter, nullptr);
    // The window DC is the stand-by when no printer DC can be had, so a different handle shows
    // that a real one was opened.
    EXPECT_NE(a.hdcPrinter, a.hdcWindow);
    EXPECT_EQ(a.hdcPrinter, b.hdcPrinter);
    // The cache owns the DC, so a control that closes gives up its reference and does not delete
    // the DC itself.
    EXPECT_EQ(a.printerDcOwned, 0);
    EXPECT_EQ(a.printerDcSlot, b.printerDcSlot);
    EXPECT_EQ(a.printerResX, GetDeviceCaps(a.hdcPrinter, LOGPIXELSX));
    EXPECT_GT(a.pageWidth, 0.0f);
    // The slot and the handle are copied now because the record must not be read once its control
    // is closed.
    int slot = a.printerDcSlot;
    HDC shared = a.hdcPrinter;
    EXPECT_EQ(gPrinterDcCache[slot].refCount, 2);
    EXPECT_EQ(gPrinterDcCount, 1);
    CloseVyr(first, 0);
    EXPECT_EQ(gPrinterDcCache[slot].refCount, 1);
    // GetObjectType gives OBJ_DC for a living DC and 0 for a deleted one, which is what the last
    // check relies on.
    EXPECT_EQ(GetObjectType(shared), DWORD(OBJ_DC));
    CloseVyr(second, 0);
    EXPECT_EQ(gPrinterDcCache, nullptr);
    EXPECT_EQ(gPrinterDcCount, 0);
    EXPECT_EQ(GetObjectType(shared), 0u);
}

// Controls on two threads measure with printer fonts at the same time: each
// thread has its own DC for the same printer, shared by its own controls.
TEST_F(PrinterIsolated, PrintViewDcIsSharedWithinAThreadOnly) {
    UseCupsPrinter();
    CreateParams p = ChildParams();
    p.printView = 1;
    HWND first = Create(p);
    ASSERT_NE(first, nullptr);
    HDC mine = Record(first)->hdcPrinter;
    ASSERT_NE(mine, Record(first)->hdcWindow);
    HDC theirs = nullptr, theirsAgain = nullptr;
    std::thread other([&] {
        // A window belongs to the thread that creates it and can be destroyed only there, so the
        // parent and both controls are made and closed inside this thread.
        HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                      nullptr, nullptr);
        CreateParams q = p;
        q.hwndParent = parent;
        HWND a = CreateVyrWindow(&q);
        HWND b = CreateVyrWindow(&q);
        // The handles are read while both controls are open. If either creation fails they stay
        // null, and the assertion after the join reports it.
        if (a && b) {
            theirs = FindInstanceRecord(a)->hdcPrinter;
            theirsAgain = FindInstanceRecord(b)->hdcPrinter;
        }
        if (a) CloseVyr(a, 0);
        if (b) CloseVyr(b, 0);
        DestroyWindow(parent);
    });
    // The thread writes to local variables by reference, so they may be read only after it has
    // ended.
    other.join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs, theirsAgain) << "the controls of one thread share their DC";
    // The first control stays open throughout, so its handle value cannot have been reused for the
    // other thread's DC.
    EXPECT_NE(theirs, mine) << "another thread's controls have a DC of their own";
    EXPECT_EQ(GetObjectType(mine), DWORD(OBJ_DC)) << "this thread's DC stays while its control lives";
    CloseVyr(first, 0);
    EXPECT_EQ(gPrinterDcCache, nullptr);
}

// A printer that cannot be opened loads no driver file: the control is made
// without a printer after message 4.
TEST_F(PrinterIsolated, UnknownPrinterLoadsNoDriver) {
    std::string marker = ProgramDirectory() + "\\canary-loaded.txt";
    // A marker left by an earlier run would make the last check fail, so it is removed first.
    DeleteFileA(marker.c_str());
    // The driver file has to be there; if it were missing, a driver that was not loaded would
    // prove nothing.
    ASSERT_NE(GetFileAttributesA((ProgramDirectory() + "\\nosuchdrv.DRV").c_str()), INVALID_FILE_ATTRIBUTES);
    SetDevice("NoSuchPrn,nosuchdrv,FILE:");
    for (int printView : {0, 1}) {
        ResetLastMessage();
        CreateParams p = ChildParams();
        p.printView = printView;
        HWND window = Create(p);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(gLastMessageId, 4);
        EXPECT_STREQ(gLastMessageText, "");
        EXPECT_STREQ(MessageText(4), "Invalid Printer Driver");
        EXPECT_EQ(Record(window)->printerSelected, 0);
        // The name from win.ini stays in the record, with its extension added, although no printer
        // is selected.
        EXPECT_STREQ(Record(window)->printerDriver, "nosuchdrv.DRV");
        if (printView) EXPECT_EQ(Record(window)->hdcPrinter, Record(window)->hdcWindow);
        CloseVyr(window, 0);
    }
    EXPECT_EQ(GetModuleHandleA("nosuchdrv.DRV"), nullptr);
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
}

// With the printer setup flag every section takes the printer's orientation and paper bin.
TEST_F(PrinterIsolated, PrinterSetupGoesToTheSections) {
    UseCupsPrinter();
    // Set before the control is created, because new controls start from these default flags.
    gDefaultFlags |= FLAG_APPLY_PRINTER_SETUP;
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    ASSERT_NE(r.devMode, nullptr);
    EXPECT_EQ(r.orientation, r.devMode->dmOrientation);
    EXPECT_EQ(r.sectionTable[0].orient, r.devMode->dmOrientation);
    EXPECT_EQ(r.sectionTable[0].firstPageBin, r.devMode->dmDefaultSource);
    EXPECT_EQ(r.sectionTable[0].otherPageBin, r.devMode->dmDefaultSource);
    CloseVyr(window, 0);
}

TEST_F(PrinterIsolated, NoLookupMeansNoPrinter) {
    // A working printer is set on purpose, so that the empty printer fields can only come from the
    // flag.
    UseCupsPrinter();
    gDefaultFlags |= FLAG_NO_PRINTER_LOOKUP;
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Record(window)->printerSelected, 0);
    EXPECT_EQ(Record(window)->devMode, nullptr);
    EXPECT_STREQ(Record(window)->printerDevice, "");
    CloseVyr(window, 0);
}

TEST_F(PrinterIsolated, ReferenceDcThatCannotBeMadeIsReported) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    // The record is made to claim a printer that does not exist, which takes the test straight to
    // OpenCurPrinter without a lookup at creation.
    r.printerSelected = 1;
    strcpy(r.printerDevice, "NoSuchPrn");
    strcpy(r.printerDriver, "nosuch.drv");
    ResetLastMessage();
    EXPECT_EQ(OpenCurPrinter(&r, 0), 0);
    EXPECT_EQ(gLastMessageId, 46);
    EXPECT_STREQ(gLastMessageText, "OpenCurPrinter");
    EXPECT_EQ(r.hdcPrinter, nullptr);
    // Puts the record back to having no printer before the control is closed.
    r.printerSelected = 0;
    CloseVyr(window, 0);
}

// Out of memory for the device mode leaves the control without a printer.
TEST_F(PrinterIsolated, FailedAllocationsWithAPrinterUnwind) {
    UseCupsPrinter();
    // The first control of a process may set up things that stay until it ends. Creating and
    // closing one beforehand keeps those out of the baseline counts.
    HWND warmUp = CreateChild();
    ASSERT_NE(warmUp, nullptr);
    CloseVyr(warmUp, 0);
    AllocCounters base = LiveAllocations();
    HandleCounts handles = LiveHandles();
    std::set<std::string> routines;
    // Each round makes the n-th allocation of a creation fail. If a creation made 40 requests,
    // rounds 1 to 40 would each fail one, and round 41 would count fewer requests than n and end
    // the loop.
    for (int n = 1;; ++n) {
        ResetLastMessage();
        SetAllocFault(ALLOC_OUR, n, -1);
        CreateParams p = ChildParams();
        p.printView = 1;
        HWND window = Create(p);
        int requests = AllocRequestCount(ALLOC_OUR);
        ClearAllocFaults();
        if (requests < n) {
            if (window) CloseVyr(window, 0);
            break;
        }
        int id = gLastMessageId;
        std::string routine = gLastMessageText;
        if (id == MSG_OUT_OF_MEMORY) routines.insert(routine);
        // A failure may cost the whole control or only its printer, so the window can be null
        // here; one that survives a failure in InitPrinter must not claim a printer.
        if (window && routine == "InitPrinter") EXPECT_EQ(Record(window)->printerSelected, 0);
        if (window) CloseVyr(window, 0);
        AllocCounters now = LiveAllocations();
        // All rounds compare with the same baseline, so a single leak would fail every later round
        // too; stopping here names the round that caused it.
        ASSERT_EQ(now.our, base.our) << n << " " << routine;
        ASSERT_EQ(now.mem, base.mem) << n << " " << routine;
        ASSERT_EQ(LiveHandles().gdi, handles.gdi) << n << " " << routine;
        ASSERT_EQ(gInstanceCount, 0);
    }
    // Shows that the loop really reached InitPrinter; without it the check on printerSelected
    // could pass by never running.
    EXPECT_TRUE(routines.count("InitPrinter"));
}

}  // namespace
