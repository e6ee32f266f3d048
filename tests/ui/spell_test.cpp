// Spelling (command 741) against the stand-in library.  Ordinary test
// processes have no library beside them; the "present" cases run in a copy of
// this program that has one, in a directory of its own under build/.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Where the tests insert text ending in a line break, the document reads back with two of these:
// one for the break and one for the empty last line.
constexpr char PARA = '\x15';

// An unset variable and one too long for the buffer both give an empty string: in the second case
// the call returns the size it needs, which is not below the buffer's size.
std::string Env(const char* name) {
    char value[1024] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? value : "";
}

// The result has no trailing backslash, so callers add one before each name.
std::string ProgramDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

class SpellTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild(WS_VISIBLE);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The window may be null here: creation failed, the test was skipped before the setup ran,
        // or the test itself closed the control and cleared the handle.
        if (window) {
            VYR(VyrSetModify)(window, 0);
            VYR(CloseVyr)(window, 0);
        }
        ControlTest::TearDown();
    }
    std::string Text() {
        // The end lies far beyond any test document, so the range from 0 takes in all the text.
        // The call writes the real length back, and the string is cut to it. Documents read this
        // way must fit in 2000 characters.
        int end = 1 << 20, length = 0;
        std::string out(2000, '\0');
        VYR(VyrSearchReplace)(window, out.data(), nullptr, SRCH_GET_TEXT, 0, &end, &length);
        out.resize(size_t(length));
        return out;
    }
    HWND window = nullptr;
};

using SpellAbsent = SpellTest;

TEST_F(SpellAbsent, WithoutTheLibraryTheCommandIsGreyedAndDoesNothing) {
    ASSERT_EQ(GetModuleHandleA("KORB32.DLL"), nullptr);
    ASSERT_EQ(VYR(InsertVyrText)(window, "teh wrod\r\n", 1), 1);
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_SPELL_CHECK), MF_GRAYED);
    BoxRecorder boxes;
    // The command is sent directly, as greying the menu item does not stop a message. The control
    // has to ignore it without a box, an error id or a change to the text.
    SendMessageA(window, WM_COMMAND, CMD_SPELL_CHECK, 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ReadLastMessage().id, 0);
    EXPECT_EQ(Text(), std::string("teh wrod") + PARA + PARA);
}

// Runs the SpellPresentIsolated cases in a copy of this program that has the
// library beside it.
TEST(SpellPresent, CasesRunInAProcessWithTheLibrary) {
    const std::string build = ProgramDirectory();
    // The process id keeps runs that overlap in separate directories. The parent directory has to
    // exist already, because only the last level is created.
    const std::string dir = build + "\\spell\\present-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string copy = dir + "\\spell_host.exe";
    ASSERT_TRUE(CopyFileA(self, copy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((build + "\\VYR32.DLL").c_str(), (dir + "\\VYR32.DLL").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((build + "\\spell\\full\\KORB32.DLL").c_str(), (dir + "\\KORB32.DLL").c_str(), FALSE));
    const std::string log = dir + "\\child.txt";
    // The log handle must be inheritable, and handles are passed on in the call below, so that the
    // child can write its report to it.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + copy + "\" --gtest_filter=SpellPresentIsolated.*";
    // The child gets a copy of the environment when it starts, so the variable is set just before
    // and removed just after. If it stayed, the isolated cases would also run in this process,
    // which has no library.
    SetEnvironmentVariableA("VYR_SPELL_CHILD", "1");
    BOOL started =
        CreateProcessA(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &pi);
    SetEnvironmentVariableA("VYR_SPELL_CHILD", nullptr);
    // The child holds its own copy of the handle, so closing this one does not cut off its output.
    CloseHandle(out);
    ASSERT_TRUE(started);
    DWORD waited = WaitForSingleObject(pi.hProcess, 120000);
    // The code stays at 99 unless the child ends in time and its exit code is read. After two
    // minutes the child is terminated, 99 remains, and the test fails with whatever the log holds.
    DWORD code = 99;
    if (waited == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        TerminateProcess(pi.hProcess, 98);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string report;
    if (FILE* f = fopen(log.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) report.append(chunk, n);
        fclose(f);
    }
    EXPECT_EQ(code, 0u) << report;
    EXPECT_NE(report.find("[  PASSED  ]"), std::string::npos) << report;
    EXPECT_EQ(report.find("[  FAILED  ]"), std::string::npos) << report;
    if (!HasFailure()) {  // a failing run keeps its directory to look at
        for (const char* f : {"\\spell_host.exe", "\\VYR32.DLL", "\\KORB32.DLL", "\\child.txt"})
            DeleteFileA((dir + f).c_str());
        // A directory can be removed only when it is empty, so the four files are deleted first.
        RemoveDirectoryA(dir.c_str());
    }
}

class SpellPresentIsolated : public SpellTest {
protected:
    void SetUp() override {
        // Skipping leaves the setup before a control is created, so the teardown finds a null
        // window.
        if (Env("VYR_SPELL_CHILD").empty()) GTEST_SKIP() << "runs only in the copy with the library";
        SpellTest::SetUp();
    }
    // Runs 741 with the answers given; the calls the library saw.
    std::string Check(const char* script) {
        // The answers are passed in the environment, separated by semicolons. They must be in
        // place before the command is sent.
        SetEnvironmentVariableA("VYR_SPELL_SCRIPT", script);
        char dummy[8];
        // This read is thrown away, so that the log read after the command shows this check's
        // calls and not earlier ones.
        TestLog()(dummy, sizeof dummy);
        BoxRecorder boxes;
        SendMessageA(window, WM_COMMAND, CMD_SPELL_CHECK, 0);
        // The last box is the one with the count. Both strings are set on every check, so an empty
        // summary means that this check showed no box.
        summary = boxes.boxes().empty() ? "" : boxes.boxes().back().text;
        caption = boxes.boxes().empty() ? "" : boxes.boxes().back().caption;
        char log[512] = {};
        TestLog()(log, sizeof log);
        return log;
    }
    static int(WINAPI* TestLog())(char*, int) {
        // The function is looked up on each call, and the result is null when the library is not
        // loaded. The first isolated test checks for that before using it.
        return reinterpret_cast<int(WINAPI*)(char*, int)>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KORB32.DLL"), "KbTestLog")));
    }
    std::string summary, caption;
};

TEST_F(SpellPresentIsolated, TheDocumentIsCheckedWordByWord) {
    ASSERT_NE(TestLog(), nullptr);
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_SPELL_CHECK), MF_ENABLED);
    ASSERT_EQ(VYR(InsertVyrText)(window, "the qick brown fxo\r\n", 1), 1);
    std::string calls = Check("C;I");
    // Both misspelt words are brought up, but only the one answered with C counts as incorrect.
    // The text stays as it was.
    EXPECT_EQ(summary, "Words Checked: 4,  Incorrect Words: 1");
    EXPECT_EQ(caption, "Spell Checking Session Over");
    EXPECT_EQ(calls.front(), 'H');
    EXPECT_EQ(calls.back(), 'U');
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 'i'), 2) << calls;
    EXPECT_EQ(Text(), std::string("the qick brown fxo") + PARA + PARA);
}

TEST_F(SpellPresentIsolated, CorrectionsMoveTheFollowingWords) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "a qk fxo dog\r\n", 1), 1);
    // The first correction moves "fxo" from column 5 to 8, so the second lands in the right place
    // only if the scan moved along. Replaced words count as incorrect.
    Check("R:quick;R:fox");
    EXPECT_EQ(Text(), std::string("a quick fox dog") + PARA + PARA);
    EXPECT_EQ(summary, "Words Checked: 4,  Incorrect Words: 2");
}

TEST_F(SpellPresentIsolated, OnlyTheWordsOfAOneLineBlockAreChecked) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "zz yy xx ww\r\n", 1), 1);
    VYR(SelectVyrText)(window, 0, 3, 0, 8, 1);  // "yy xx"
    // There are enough answers for all four words, so the count of 2 comes from the block and not
    // from running out of answers.
    Check("I;I;I;I");
    EXPECT_EQ(summary, "Words Checked: 2,  Incorrect Words: 0");
}

TEST_F(SpellPresentIsolated, StoppingEndsAtTheWordAndStillCounts) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "the dog\r\nzz yy\r\nxx\r\n", 1), 1);
    // "the", "dog" and "zz" are counted. The check ends at "yy", which is not, and the cursor
    // stays on its line.
    Check("C;X");
    EXPECT_EQ(summary, "Words Checked: 3,  Incorrect Words: 1");
    int line = -2, col = -2;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(line, 1) << "the line of the word where it ended";
    // The second check starts again at the top of the document and not at the cursor: it counts
    // "the" and "dog" before stopping at "zz".
    Check("S");
    EXPECT_EQ(summary, "Words Checked: 2,  Incorrect Words: 0") << "the library asked to stop";
}

TEST_F(SpellPresentIsolated, AControlClosedDuringTheCheckEndsItWithoutACount) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "zz yy\r\n", 1), 1);
    std::string calls = Check("D");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(summary, "") << "no count box";
    EXPECT_EQ(calls.back(), 'U') << "the session is closed";
    // The control no longer exists, so the handle is cleared to keep the teardown from closing it
    // again.
    window = nullptr;
}

}  // namespace
