// Merge printing as a host does it: documents that no window shows, drawn
// into an enhanced metafile (a screen-referenced one takes the display path,
// so a rectangle is required) or onto a printer DC whose output is a file.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// The terminating zero is copied too, but callers pass `text.size()` as the length, so it is not
// counted. The caller frees the block.
HGLOBAL TextBlock(const std::string& text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Keeps the text records alone and returns 1 for the rest so that the enumeration goes on. Wide
// characters are cut to their low byte, which is enough for the ASCII texts used here.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data) {
    if (record->iType != EMR_EXTTEXTOUTW && record->iType != EMR_EXTTEXTOUTA) return 1;
    const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    const char* base = reinterpret_cast<const char*>(record) + t->emrtext.offString;
    std::string s;
    for (DWORD i = 0; i < t->emrtext.nChars; ++i)
        s += record->iType == EMR_EXTTEXTOUTW ? char(reinterpret_cast<const WCHAR*>(base)[i]) : base[i];
    reinterpret_cast<std::vector<std::string>*>(data)->push_back(s);
    return 1;
}

// The texts an enhanced metafile holds, in order.
std::vector<std::string> TextsOf(HENHMETAFILE emf) {
    std::vector<std::string> texts;
    EnumEnhMetaFile(nullptr, emf, CollectText, &texts, nullptr);
    return texts;
}

// The bar after each text keeps neighbours apart: a phrase is found only if one text call drew all
// of it.
std::string Joined(const std::vector<std::string>& texts) {
    std::string s;
    for (const auto& t : texts) s += t + "|";
    return s;
}

class MergePrintTest : public ControlTest {
protected:
    // One call of VyrMergePrintRep into a fresh metafile: its texts and result.
    struct Drawn {
        // As the tests below expect it: -1 for a refused call, 0 when the document is finished,
        // otherwise the position to pass as `startPos` for the next page.
        int next;
        int y;
        std::vector<std::string> texts;
    };
    // With `file` null the document comes from the memory block `doc`. The metafile lives only for
    // this call; its texts are copied out before it is deleted.
    Drawn OnePage(HGLOBAL doc, int length, int startPos, const char* file = nullptr, const char* names = nullptr,
                  const char* data = nullptr) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
        ReleaseDC(nullptr, screen);
        RECT rect = {10, 10, 200, 280};  // millimetres
        Drawn d = {};
        // A value no drawn page should leave behind, so a test can tell that the call has set it.
        d.y = -1;
        d.next = VYR(VyrMergePrintRep)(dc, file, doc, length, &rect, const_cast<char*>(names), const_cast<char*>(data),
                                       startPos, &d.y);
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        d.texts = TextsOf(emf);
        DeleteEnhMetaFile(emf);
        return d;
    }
};

TEST_F(MergePrintTest, ADocumentInMemoryIsDrawnIntoTheMetafile) {
    std::string text = "First merged line\rSecond merged line\r";
    HGLOBAL doc = TextBlock(text);
    Drawn d = OnePage(doc, int(text.size()), 0);
    EXPECT_EQ(d.next, 0) << "the document fits one page";
    EXPECT_GT(d.y, 0);
    std::string all = Joined(d.texts);
    EXPECT_NE(all.find("First merged line"), std::string::npos) << all;
    EXPECT_LT(all.find("First merged line"), all.find("Second merged line"));
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(doc))), text) << "the caller's block is untouched";
    GlobalUnlock(doc);
    GlobalFree(doc);
}

// The document's fields (double-underlined names) are filled from the lists
// before the page is drawn; lists that do not pair up stop the call.
TEST_F(MergePrintTest, FieldsAreFilledFromTheLists) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs24 Dear {\\uldb name}, "
        "welcome to {\\uldb city}.\\par}";
    HGLOBAL doc = TextBlock(rtf);
    // A `message` of 0 means that none is checked. The fourth row has two bars in both lists, yet
    // it is expected to be refused: its middle name is empty. The fifth has two names for one
    // value.
    struct Case {
        const char* names;
        const char* data;
        int next;
        std::vector<std::string> shown, absent;
        int message;
    } cases[] = {
        {"name|city", "Alice|Paris", 0, {"Alice", "Paris", "Dear"}, {"name", "city"}, 0},
        {"CITY|Name", "Oslo|Bob", 0, {"Bob", "Oslo"}, {"name"}, 0},  // any order, any case
        {nullptr, nullptr, 0, {"name", "city"}, {}, 0},              // no lists: the names print
        {"name||city", "A|B|C", -1, {}, {}, 49},
        {"name|city", "Alice", -1, {}, {}, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names ? c.names : "(none)");
        // Clears what an earlier case left, so the id read below belongs to this call.
        VYR(VyrResetLastMessage)();
        Drawn d = OnePage(doc, int(rtf.size()), 0, nullptr, c.names, c.data);
        EXPECT_EQ(d.next, c.next);
        std::string all = Joined(d.texts);
        for (const auto& s : c.shown) EXPECT_NE(all.find(s), std::string::npos) << s << " in " << all;
        for (const auto& s : c.absent) EXPECT_EQ(all.find(s), std::string::npos) << s << " in " << all;
        if (c.message) {
            EXPECT_EQ(ReadLastMessage().id, c.message);
            EXPECT_TRUE(d.texts.empty()) << "nothing is drawn";
        }
    }
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(doc))), rtf) << "the caller's block is untouched";
    GlobalUnlock(doc);
    GlobalFree(doc);
}

// What a Windows metafile holds: its records' function numbers and raw bytes.
struct MetaRecords {
    std::vector<WORD> functions;
    std::string bytes;
    int Count(WORD function) const {
        int n = 0;
        for (WORD f : functions) n += f == function;
        return n;
    }
};
// `rdSize` counts 16-bit words, hence the doubling: a line-to record of 5 words adds 10 bytes. The
// raw bytes are kept because the ANSI text sits in them unchanged and can be searched for
// directly.
int CALLBACK CollectMeta(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data) {
    auto* out = reinterpret_cast<MetaRecords*>(data);
    out->functions.push_back(record->rdFunction);
    out->bytes.append(reinterpret_cast<const char*>(record), size_t(record->rdSize) * 2);
    return 1;
}

// Into a Windows metafile the page is measured on the screen and drawn into
// the metafile: all of it, the footnote area's rule and a paragraph's shading
// as well as the texts.
TEST_F(MergePrintTest, AWindowsMetafileReceivesTheWholePage) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs24 Body of the letter."
        "{\\super\\chftn{\\footnote\\pard\\plain\\f0\\fs20{\\super\\chftn} A merged note.}}\\par"
        "\\pard\\plain\\shading5000\\f0\\fs24 A shaded line.\\par}";
    HGLOBAL doc = TextBlock(rtf);
    // With no file name the metafile is kept in memory.
    HDC dc = CreateMetaFileA(nullptr);
    ASSERT_NE(dc, nullptr);
    RECT rect = {10, 10, 200, 280};
    int y = -1;
    EXPECT_EQ(VYR(VyrMergePrintRep)(dc, nullptr, doc, int(rtf.size()), &rect, nullptr, nullptr, 0, &y), 0);
    HMETAFILE meta = CloseMetaFile(dc);
    ASSERT_NE(meta, nullptr);
    MetaRecords records;
    EnumMetaFile(nullptr, meta, CollectMeta, LPARAM(&records));
    DeleteMetaFile(meta);
    EXPECT_GT(y, 0);
    EXPECT_NE(records.bytes.find("Body of the letter"), std::string::npos);
    EXPECT_NE(records.bytes.find("A merged note"), std::string::npos);
    EXPECT_GE(records.Count(META_LINETO), 1) << "the rule over the footnotes";
    // Shading may arrive as a filled region or as a pattern blit; either one satisfies the test,
    // so the two counts are added.
    EXPECT_GE(records.Count(META_FILLREGION) + records.Count(META_PATBLT), 1) << "the paragraph's shading";
    GlobalFree(doc);
}

// Feeds each returned position into the next call until 0 comes back, and counts how often each
// row was drawn. A row lost at a page break would leave 0 in `seen`, a repeated one 2.
TEST_F(MergePrintTest, ALongDocumentPageByPageUntilTheEnd) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "Row" + std::to_string(i) + "\r";
    HGLOBAL doc = TextBlock(text);
    std::vector<int> seen(150, 0);
    int pos = 0, calls = 0;
    do {
        Drawn d = OnePage(doc, int(text.size()), pos);
        ASSERT_GE(d.next, 0);
        // Compared as whole texts, since a search for "Row1" would also match "Row10".
        for (const auto& t : d.texts)
            for (int i = 0; i < 150; ++i)
                if (t == "Row" + std::to_string(i)) ++seen[i];
        // A position that did not advance would print the same page again, so the test stops here.
        ASSERT_TRUE(d.next == 0 || d.next > pos) << "each call moves on";
        pos = d.next;
    } while (pos != 0 && ++calls < 20);
    EXPECT_GE(calls, 1) << "more than one page";
    for (int i = 0; i < 150; ++i) EXPECT_EQ(seen[i], 1) << "Row" << i << " printed once";
    GlobalFree(doc);
}

TEST_F(MergePrintTest, RefusedCalls) {
    std::string text = "x\r";
    HGLOBAL doc = TextBlock(text);
    // One character more than the 130 that a file name may have.
    std::string longName(131, 'n');
    EXPECT_EQ(OnePage(doc, 2, 0, longName.c_str()).next, -1) << "a name the record cannot hold";
    EXPECT_EQ(OnePage(doc, 2, 0, "Z:\\no\\such\\file.rtf").next, -1) << "a file that cannot be read";

    HDC memory = CreateCompatibleDC(nullptr);
    // Zeroed, so `rect` and `hdcOut` are null until set. The same structure is changed step by
    // step below, and each call depends on what the earlier steps left in it.
    MergePrintParams params = {};
    params.inputType = 'B';
    params.bufferHandle = doc;
    params.bufferLength = 2;
    params.lineDelimiter = 13;
    params.hdc = memory;
    VYR(VyrResetLastMessage)();
    // This entry point reports failure as 0 and success as 1, whereas the one behind `OnePage`
    // uses -1 for failure.
    EXPECT_EQ(VYR(VyrMergePrint)(&params), 0) << "a display DC without a rectangle";
    EXPECT_EQ(ReadLastMessage().id, 81);
    // Now only the output DC is given, with no `hdc` to measure against.
    params.hdc = nullptr;
    params.hdcOut = memory;
    EXPECT_EQ(VYR(VyrMergePrint)(&params), 0) << "an output DC without its reference";
    EXPECT_EQ(VYR(VyrMergePrint)(nullptr), 0);
    // A name without its terminator is read to 130 characters.
    memset(params.fileName, 'q', sizeof params.fileName);
    // Switches the source from the memory block to `fileName`. With a DC and a rectangle both
    // supplied, the missing file is what remains to make the call fail.
    params.inputType = 'F';
    params.hdcOut = nullptr;
    RECT rect = {0, 0, 50, 50};
    params.hdc = memory;
    params.rect = &rect;
    EXPECT_EQ(VYR(VyrMergePrint)(&params), 0) << "no such file";
    DeleteDC(memory);
    GlobalFree(doc);
}

// The callback receives no user data, so it leaves its findings in globals for the test to read.
HWND gCallbackParent = nullptr;
HWND gCallbackControl = nullptr;
int gCallbackCalls = 0;
// The class and visibility are checked here, during the call, because the control's window no
// longer exists once the merge has returned.
void CALLBACK RecordCallback(HWND parent, HWND control) {
    gCallbackParent = parent;
    gCallbackControl = control;
    ++gCallbackCalls;
    char cls[64] = {};
    GetClassNameA(control, cls, sizeof cls);
    EXPECT_STREQ(cls, "Vyr32Class");
    EXPECT_FALSE(IsWindowVisible(control));
}

TEST_F(MergePrintTest, TheCallbackSeesTheWorkingControlAndTheFileStaysAsItWas) {
    // A file of the build tree as the source: it is read, merged, and never written.
    const char* path = "merge-source.txt";
    {
        // Binary mode writes the line end exactly as given, so the bytes can be compared with the
        // same string afterwards.
        std::ofstream out(path, std::ios::binary);
        out << "From a file\r\n";
    }
    WIN32_FILE_ATTRIBUTE_DATA before = {}, after = {};
    ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &before));
    // Registered before the merge and cleared right after it, so that later merges do not reach
    // this function.
    VYR(VyrRegisterPrintCallback)(RecordCallback);
    HDC memory = CreateCompatibleDC(nullptr);
    MergePrintParams params = {};
    params.inputType = 'F';
    strcpy(params.fileName, path);
    params.hwndParent = host.window();
    RECT rect = {0, 0, 100, 100};
    params.hdc = memory;
    params.rect = &rect;
    EXPECT_EQ(VYR(VyrMergePrint)(&params), 1);
    VYR(VyrRegisterPrintCallback)(nullptr);
    EXPECT_EQ(gCallbackCalls, 1);
    EXPECT_EQ(gCallbackParent, host.window());
    // The handle saved by the callback is only tested for existence; the window behind it should
    // be gone.
    EXPECT_FALSE(IsWindow(gCallbackControl)) << "the working control is closed";
    ASSERT_TRUE(GetFileAttributesExA(path, GetFileExInfoStandard, &after));
    // An equal write time shows that the file was not rewritten even with identical content, which
    // the comparison of its text alone would miss.
    EXPECT_EQ(CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "From a file\r\n");
    DeleteDC(memory);
    DeleteFileA(path);
}

}  // namespace
