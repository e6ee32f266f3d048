/*
 * Checks how a control ends, by CloseVyr or by DestroyWindow. The tests make controls under the
 * host window, many of them tied to a scratch file and marked modified, and then end them. The
 * outcome is read from the return value, the boxes a BoxRecorder caught, the notices the host
 * received and the bytes left in the file. After a refused or failed call, the stored last message
 * tells which routine or error was involved. A recorder has to be in place before the call that
 * may ask a question.
 */
#include <fstream>
#include <sstream>
#include <string>

#include "tests/foundation/control_fixture.h"
#include "tests/harness/wine_path.h"

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps "\r\n" as two characters, which Saved compares. A file that cannot be
    // opened yields an empty string, the same as an emptied one.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CloseVyrTest : public ControlTest {
protected:
    // A control whose document belongs to a file of that name; the file is
    // made empty first, so that a save shows in its contents.  A name in a
    // directory that does not exist is accepted as a new file at creation.
    HWND CreateWithFile(const std::string& name, int readOnly = 0) {
        // CREATE_ALWAYS cuts an existing file to zero bytes, so text left by an earlier run cannot
        // pass for a save. With a missing directory the call fails and there is no handle to
        // close.
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        CreateParams p = ChildParams();
        p.inputType = 'F';
        p.outputFormat = 1;  // plain text: an empty document saves as one line end
        p.readOnly = readOnly;
        strcpy(p.fileName, name.c_str());
        // Answers Yes should creation raise a box, and goes out of scope on return, so a test's
        // own recorder sees just the boxes of the close.
        BoxRecorder boxes(IDYES);
        return VYR(CreateVyrWindow)(&p);
    }

    static bool Saved(const std::string& name) { return ReadFile(name) == "\r\n"; }

    // The notices of the teardown itself; focus and size changes around it
    // bring their own before-event notices.
    std::vector<HostWindow::Notice> TeardownNotices() const { return host.noticesOf({NOTIFY_CLOSING, NOTIFY_DISCARDED}); }

    std::string Scratch(const char* leaf) {
        char directory[MAX_PATH];
        GetCurrentDirectoryA(sizeof directory, directory);
        return std::string(directory) + "\\" + leaf;
    }
};

TEST_F(CloseVyrTest, UnmodifiedControlClosesWithoutAQuestion) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    BoxRecorder boxes;
    EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(IsWindow(window));
    ASSERT_EQ(TeardownNotices().size(), 1u);
    EXPECT_EQ(TeardownNotices()[0].message, UINT(NOTIFY_CLOSING));
    EXPECT_EQ(TeardownNotices()[0].wParam, WPARAM(window));
    EXPECT_EQ(TeardownNotices()[0].lParam, 0);
    EXPECT_EQ(GetFocus(), host.window()) << "the focus goes back to the parent";
}

TEST_F(CloseVyrTest, ModifiedControlAsksToSave) {
    // IDYES writes the file and closes; IDNO announces the discard before the closing and leaves
    // the file empty; IDCANCEL returns 0, sends neither notice and keeps the window.
    struct Case {
        int answer;
        int result;
        bool saved;
        std::vector<UINT> notices;
    } cases[] = {
        {IDYES, 1, true, {NOTIFY_CLOSING}},
        {IDNO, 1, false, {NOTIFY_DISCARDED, NOTIFY_CLOSING}},
        {IDCANCEL, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::string name = Scratch("ask_to_save.txt");
        HWND window = CreateWithFile(name);
        ASSERT_NE(window, nullptr);
        VYR(VyrSetModify)(window, 1);
        host.clear();
        BoxRecorder boxes(c.answer);
        EXPECT_EQ(VYR(CloseVyr)(window, 0), c.result);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const RecordedBox& box = boxes.boxes()[0];
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.text, "File Modified. Do You Wish to Save the Modifications?");
        EXPECT_EQ(box.buttons.size(), 3u);
        EXPECT_EQ(box.owner, host.window()) << "the control's top-level window owns the box";
        EXPECT_EQ(Saved(name), c.saved);
        std::vector<UINT> got;
        for (const auto& n : TeardownNotices()) {
            got.push_back(n.message);
            EXPECT_EQ(n.wParam, WPARAM(window));
        }
        EXPECT_EQ(got, c.notices);
        EXPECT_EQ(IsWindow(window) != 0, c.result == 0);
        if (IsWindow(window)) {
            BoxRecorder no(IDNO);
            EXPECT_EQ(VYR(CloseVyr)(window, 0), 1) << "a cancelled close leaves the control intact";
        }
        DeleteFileA(name.c_str());
    }
}

TEST_F(CloseVyrTest, ReadOnlyOrUnchangedDocumentIsNotSaved) {
    std::string name = Scratch("read_only.txt");
    HWND window = CreateWithFile(name, 1);
    ASSERT_NE(window, nullptr);
    VYR(VyrSetModify)(window, 1);
    BoxRecorder boxes;
    EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(Saved(name));
    DeleteFileA(name.c_str());
}

TEST_F(CloseVyrTest, SilentSaveWritesTheFileOrKeepsTheControl) {
    std::string name = Scratch("silent.txt");
    HWND window = CreateWithFile(name);
    ASSERT_NE(window, nullptr);
    VYR(VyrSetModify)(window, 1);
    BoxRecorder boxes;
    EXPECT_EQ(VYR(CloseVyr)(window, 1), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(ReadFile(name), "\r\n") << "one empty line";
    DeleteFileA(name.c_str());

    // The directory is missing, so the control exists but its save cannot open a file. A silent
    // close then returns 0 and the window stays.
    std::string unwritable = Scratch("no_such_dir\\silent.txt");
    window = CreateWithFile(unwritable);
    ASSERT_NE(window, nullptr);
    VYR(VyrSetModify)(window, 1);
    host.clear();
    EXPECT_EQ(VYR(CloseVyr)(window, 1), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(TeardownNotices().empty()) << "nothing is announced before the save succeeded";
    LastMessage last = ReadLastMessage();
    EXPECT_EQ(last.id, 28);
    EXPECT_EQ(last.routine, "VyrSave");
    // With the modified mark cleared there is nothing to save, so the same silent close now
    // returns 1 despite the unwritable name.
    VYR(VyrSetModify)(window, 0);
    EXPECT_EQ(VYR(CloseVyr)(window, 1), 1);
}

TEST_F(CloseVyrTest, DestroyedWindowSavesWithoutAsking) {
    std::string name = Scratch("destroyed.txt");
    HWND window = CreateWithFile(name);
    ASSERT_NE(window, nullptr);
    VYR(VyrSetModify)(window, 1);
    BoxRecorder boxes;
    DestroyWindow(window);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(Saved(name));
    ASSERT_EQ(TeardownNotices().size(), 1u);
    // The handle is dead by now: the getter returns 0 and leaves message 129, the same one
    // CloseVyr leaves for a window that is no control.
    EXPECT_EQ(VYR(VyrGetReadOnly)(window), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    DeleteFileA(name.c_str());
}

// A destroyed window cannot be kept the way a refused silent close keeps it, so the failed save is
// reported through the last message and the closing notice still goes out.
TEST_F(CloseVyrTest, DestroyedWindowWithFailingSaveStillCloses) {
    HWND window = CreateWithFile(Scratch("no_such_dir\\destroyed.txt"));
    ASSERT_NE(window, nullptr);
    VYR(VyrSetModify)(window, 1);
    DestroyWindow(window);
    EXPECT_EQ(ReadLastMessage().routine, "VyrSave");
    ASSERT_EQ(TeardownNotices().size(), 1u) << "the close went on after the failed save";
    EXPECT_EQ(TeardownNotices()[0].message, UINT(NOTIFY_CLOSING));
}

// A host that closes or destroys the control while it handles the closing
// notice does not start a second teardown.
TEST_F(CloseVyrTest, HostReactingToTheClosingNoticeDoesNotCloseTwice) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "DestroyWindow" : "CloseVyr");
        HWND window = CreateChild();
        ASSERT_NE(window, nullptr);
        // Starts at -1 so that a handler that never ran cannot pass for the expected 0 from the
        // nested close.
        int nested = -1;
        host.onNotice([&](const HostWindow::Notice& n) {
            if (n.message != NOTIFY_CLOSING) return;
            if (destroy) DestroyWindow(window);
            else nested = VYR(CloseVyr)(window, 0);
        });
        host.clear();
        EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
        if (!destroy) EXPECT_EQ(nested, 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(TeardownNotices().size(), 1u);
        // The handler refers to this round's locals, so it is taken out before they go and before
        // the next control sends its own closing notice.
        host.onNotice(nullptr);
        HWND next = CreateChild();
        ASSERT_NE(next, nullptr) << "the process state is whole again";
        EXPECT_EQ(VYR(CloseVyr)(next, 0), 1);
    }
}

TEST_F(CloseVyrTest, MemoryBlockOfTheControlIsFreed) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(block, nullptr);
    CreateParams p = ChildParams();
    p.bufferHandle = block;
    p.bufferLength = 64;
    HWND window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    // GlobalSize gives 0 for a handle that is no longer valid, so 64 here and 0 below place the
    // release in the close. The test itself must not free the block.
    EXPECT_EQ(GlobalSize(block), 64u);
    VYR(CloseVyr)(window, 0);
    EXPECT_EQ(GlobalSize(block), 0u) << "the control owned the block";
}

TEST_F(CloseVyrTest, BufferDcIsDeletedWithTheControl) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    HDC buffer = VYR(VyrGetBufferDC)(window);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(GetObjectType(buffer), DWORD(OBJ_MEMDC));
    VYR(CloseVyr)(window, 0);
    EXPECT_EQ(GetObjectType(buffer), 0u);
}

TEST_F(CloseVyrTest, NoControlNoClose) {
    // The host window is a valid window without a control, null is no window at all; both get 0,
    // and the first leaves message 129.
    EXPECT_EQ(VYR(CloseVyr)(host.window(), 0), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(VYR(CloseVyr)(nullptr, 1), 0);
}

}  // namespace
