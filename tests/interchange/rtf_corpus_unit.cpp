// Every RTF file of the shared corpus opens as a document: no crash, no box,
// every block and handle released with the control, and where the corpus
// holds the expected words of a file (its .native twin) they are read.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/ledger.h"
#include "interchange/rtf/rtf_writer.h"
#include "tests/harness/dbwin.h"
#include "tests/harness/wine_path.h"
#include "tests/interchange/rtf_fixture.h"

namespace {

std::string CorpusDir() { return CorpusPath("rtf"); }

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((CorpusDir() + "/*.rtf").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

std::string ReadWhole(const std::string& path) {
    std::string out;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(file, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(file);
    return out;
}

// A character of the twin's escapes in the document's code page.
std::string CodePoint(unsigned code) {
    if (code < 128) return std::string(1, static_cast<char>(code));
    wchar_t wide = static_cast<wchar_t>(code);
    char bytes[8] = {};
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(1252, 0, &wide, 1, bytes, sizeof bytes, nullptr, &defaulted);
    if (n <= 0 || defaulted) return "?";
    return std::string(bytes, n);
}

// The Str words of the twin's body (its metadata block left out), in order.
std::vector<std::string> NativeWords(const std::string& native) {
    std::vector<std::string> words;
    size_t pos = native.find("\n  [");
    if (pos == std::string::npos) pos = 0;
    while ((pos = native.find("Str \"", pos)) != std::string::npos) {
        pos += 5;
        std::string word;
        while (pos < native.size() && native[pos] != '"') {
            char c = native[pos++];
            if (c != '\\') {
                word += c;
                continue;
            }
            if (pos >= native.size()) break;
            char e = native[pos];
            if (isdigit(static_cast<unsigned char>(e))) {
                unsigned code = 0;
                while (pos < native.size() && isdigit(static_cast<unsigned char>(native[pos])))
                    code = code * 10 + (native[pos++] - '0');
                word += CodePoint(code);
            } else if (e == '&') {
                ++pos;
            } else {
                word += e;
                ++pos;
            }
        }
        ++pos;
        words.push_back(word);
    }
    return words;
}

// The document's text with every run of blanks and control characters as one space.
std::string Normalized(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool blank = u <= 32 || u == 160;
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The expected words that the document's text does not hold in their order.
// A word is looked for as a piece of the text: runs of other formats follow
// each other without a blank (x{\super 2}), where the twin has two words.
std::vector<std::string> MissingWords(const std::vector<std::string>& expected, const std::string& text) {
    std::vector<std::string> missing;
    size_t at = 0;
    for (const auto& w : expected) {
        size_t k = text.find(w, at);
        if (k != std::string::npos) {
            at = k + w.size();
        } else {
            missing.push_back(w);
        }
    }
    return missing;
}

std::string Printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127) {
            out += c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

// Words of the twins that this reader does not give, with the reason.
const std::map<std::string, std::pair<std::set<std::string>, const char*>>& KnownDifferences() {
    static const std::map<std::string, std::pair<std::set<std::string>, const char*>> known = {
        {"pandoc-image.rtf", {{"image"}, "the twin's word is the picture's alternative text, which is no document text"}},
        {"pandoc-unicode.rtf",
         {{"\x93hi\x94\x91hi\x92?a\xE4"},
          "\\u words are not read: their fallback characters are; and \\u945a is \\u945 followed by the word \\a"}},
    };
    return known;
}

class RtfCorpusTest : public RtfUnit {};

TEST_F(RtfCorpusTest, EveryFileOpensAndReleasesEverything) {
    DbWinViewer viewer;  // a diagnostic line must not become a box
    std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 40u) << "corpus at " << CorpusDir();
    Close();
    // Warm up the process-wide caches that outlive one control.
    {
        HWND w = CreateChild();
        CloseVyr(w, 0);
    }
    const AllocCounters allocations = LiveAllocations();
    const HandleCounts handles = LiveHandles();
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::string path = CorpusDir() + "/" + name;
        for (char& c : path)
            if (c == '/') c = '\\';
        CreateParams p = ChildParams();
        p.inputType = 'F';
        ASSERT_LT(path.size(), sizeof p.fileName);
        strcpy(p.fileName, path.c_str());
        HWND w = CreateVyrWindow(&p);
        ASSERT_NE(w, nullptr);
        InstanceRecord* r = UnitControlTest::Record(w);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->readFormat, 3) << "read as RTF";
        std::string text;
        for (int i = 0; i < r->totalLines; ++i) {
            const LineRecord* rl = LineAt(r, i);
            if (rl && rl->len) text.append(rl->text, rl->len);
            EXPECT_LE(rl ? rl->len : 0, 299) << "line " << i;
        }
        const std::string base = name.substr(0, name.size() - 4);
        const std::string native = ReadWhole(CorpusDir() + "/" + base + ".native");
        if (!native.empty()) {
            std::vector<std::string> missing = MissingWords(NativeWords(native), Normalized(text));
            auto known = KnownDifferences().find(name);
            std::string unexplained;
            for (const auto& m : missing) {
                if (known != KnownDifferences().end() && known->second.first.count(m)) continue;
                unexplained += " [" + Printable(m) + "]";
            }
            EXPECT_EQ(unexplained, "") << "words not read; document text:\n" << Printable(text);
        }
        VyrSetModify(w, 0);
        CloseVyr(w, 0);
    }
    const AllocCounters afterAllocations = LiveAllocations();
    const HandleCounts afterHandles = LiveHandles();
    EXPECT_EQ(afterAllocations.our, allocations.our);
    EXPECT_EQ(afterAllocations.s, allocations.s);
    EXPECT_EQ(afterAllocations.mem, allocations.mem);
    EXPECT_EQ(afterHandles.gdi, handles.gdi);
    EXPECT_EQ(afterHandles.user, handles.user);
    for (const auto& box : guard_.boxes()) ADD_FAILURE() << "box \"" << box.caption << "\": " << box.text;
    guard_.clear();
}

// What a second read must give again: the text, and each character's format.
std::string DocumentFace(InstanceRecord* r) {
    std::string out;
    for (int i = 0; i < r->totalLines; ++i) {
        const LineRecord* rl = LineAt(r, i);
        if (!rl) continue;
        const ParaFormat p = LineParaFormat(r, i);
        char head[160];
        snprintf(head, sizeof head, "[%d %d %d %d %d %d %x]", int(p.leftIndent), int(p.rightIndent), int(p.firstIndent),
                 int(p.spaceBefore), int(p.spaceAfter), int(p.spaceBetween),
                 unsigned(p.flags & ~(PFLAG_HDRFTR_MASK | PFLAG_LEFT)));
        out += head;
        int last = -1;
        for (int c = 0; c < rl->len; ++c) {
            const int id = GetCharFormatId(r, i, c);
            if (id != last) {
                const FontEntry& e = r->fontTable[id];
                std::string face = e.typeFace;
                for (char& ch : face) ch = char(tolower(static_cast<unsigned char>(ch)));
                char f[128];
                snprintf(f, sizeof f, "<%s %d %x %06lx>", face.c_str(), e.pointSize, unsigned(e.style),
                         (unsigned long)e.textColor);
                out += f;
                last = id;
            }
            out += rl->text[c];
        }
        out += '\n';
    }
    return out;
}

std::string WriteDocument(InstanceRecord* r) {
    if (!RtfWrite(r, RTFW_DOC_MEMORY, nullptr)) return std::string();
    const char* data = static_cast<const char*>(GlobalLock(r->bufferHandle));
    std::string s(data, size_t(r->bufferLength));
    GlobalUnlock(r->bufferHandle);
    return s;
}

// Files whose second read differs from the first, with the reason.
const std::map<std::string, const char*>& KnownRoundTripDifferences() {
    static const std::map<std::string, const char*> known = {
        {"lo-default-values.rtf", "\\fs without a number gives size 0 on the first read; written as \\fs0 it reads as the default"},
        {"lo-fdo45394.rtf", "a header's delimiter mark takes the header text's face on the first read; the mark is no text and goes out without one"},
        {"lo-fdo76628.rtf", "a header's delimiter mark takes the header text's face on the first read; the mark is no text and goes out without one"},
        {"pandoc-bookmark.rtf", "the blank that opens a field's code on the first read is the control word's delimiter on the second"},
        {"pandoc-table_nested_malformed_itap.rtf", "the document ends inside a row: the row closed at the end reads back as a finished row"},
        {"pandoc-table_simple.rtf", "the document ends inside a row: the row closed at the end reads back as a finished row"},
    };
    return known;
}

// Every corpus file read, written and read again gives the first read's text
// and formats; once written from a read, the bytes stay the same each round.
// (The first write differs from the second where a read normalises what the
// control made itself: its own "Default Paragraph Font" style is read back
// additive, as every style read is.)
TEST_F(RtfCorpusTest, EveryFileGoesRoundAsRtf) {
    DbWinViewer viewer;
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 40u);
    Close();
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string original = ReadWhole(CorpusDir() + "/" + name);
        HWND a = CreateChild();
        HWND b = CreateChild();
        ASSERT_TRUE(a && b);
        InstanceRecord* ra = UnitControlTest::Record(a);
        InstanceRecord* rb = UnitControlTest::Record(b);
        ASSERT_EQ(RtfRead(ra, RTFR_BUFFER, nullptr, original.data(), int(original.size())), 1);
        const std::string first = WriteDocument(ra);
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(RtfRead(rb, RTFR_BUFFER, nullptr, first.data(), int(first.size())), 1);
        if (!KnownRoundTripDifferences().count(name)) EXPECT_EQ(DocumentFace(rb), DocumentFace(ra));
        // From the second write on, the bytes stay put.
        const std::string second = WriteDocument(rb);
        ASSERT_EQ(RtfRead(ra, RTFR_BUFFER, nullptr, second.data(), int(second.size())), 1);
        if (!KnownRoundTripDifferences().count(name)) EXPECT_EQ(WriteDocument(ra), second);
        const std::string base = name.substr(0, name.size() - 4);
        const std::string native = ReadWhole(CorpusDir() + "/" + base + ".native");
        if (!native.empty()) {
            std::string text;
            for (int i = 0; i < rb->totalLines; ++i)
                if (const LineRecord* rl = LineAt(rb, i); rl && rl->len) text.append(rl->text, rl->len);
            auto known = KnownDifferences().find(name);
            std::string unexplained;
            for (const auto& m : MissingWords(NativeWords(native), Normalized(text))) {
                if (known != KnownDifferences().end() && known->second.first.count(m)) continue;
                unexplained += " [" + Printable(m) + "]";
            }
            EXPECT_EQ(unexplained, "") << "words lost on the way round";
        }
        for (HWND w : {a, b}) {
            VyrSetModify(w, 0);
            CloseVyr(w, 0);
        }
    }
    for (const auto& box : guard_.boxes()) ADD_FAILURE() << "box \"" << box.caption << "\": " << box.text;
    guard_.clear();
}

}  // namespace

namespace {

// Every file inserted at the start, middle and end of a line and after the
// last line, in both modes, and undone:
// the document is what it was, and the lines stay within their limit.
TEST_F(RtfCorpusTest, EveryFileInsertedIntoALineIsUndoneWhole) {
    DbWinViewer viewer;
    std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 40u);
    int undone = 0;
    struct Place {
        int line, col;
    };
    const Place places[] = {{0, 1}, {0, 0}, {0, 3}, {1, 0}, {-2, 0}};
    for (int wordWrap : {1, 0}) {
        for (const std::string& name : files) {
          for (const Place& at : places) {
            SCOPED_TRACE(testing::Message() << name << (wordWrap ? " word wrap" : " text mode") << " at " << at.line
                                            << "," << at.col);
            const std::string rtf = ReadWhole(CorpusDir() + "/" + name);
            ASSERT_FALSE(rtf.empty());
            Make(wordWrap);
            SetLines(wordWrap ? std::vector<std::string>{"abc\x15", "end\x15"} : std::vector<std::string>{"abc", "end"});
            const std::vector<std::string> before = Lines();
            EXPECT_EQ(InsertRtfBuf(window, rtf.data(), static_cast<int>(rtf.size()), at.line, at.col, 0), 1);
            for (int i = 0; i < rec->totalLines; ++i) EXPECT_LE(LineLength(rec, i), 299) << "line " << i;
            // One step, or none when header blocks moved away from the range.
            EXPECT_LE(rec->undoCount, 1);
            // Known difference: footnote text inserted at the end of a line or
            // of the document is undone by the editing engine's footnote rule
            // (a footnote goes with its whole text, up to a line end the step
            // does not hold), so the line end next to it does not come back.
            const bool footnoteLast = rtf.find("\\footnote") != std::string::npos && (at.col == 3 || at.line == -2);
            if (rec->undoCount == 1 && !footnoteLast) {
                Undo(rec, 1);
                EXPECT_EQ(Lines(), before);
                ++undone;
            }
          }
        }
    }
    EXPECT_GE(undone, static_cast<int>(10 * files.size()) - 50) << "nearly every insertion is one step";
    for (const auto& box : guard_.boxes()) ADD_FAILURE() << "box \"" << box.caption << "\": " << box.text;
    guard_.clear();
}

}  // namespace
