/*
 * Feeds RTF text from memory to the tokenizer and the read loop and compares what comes back:
 * tokens, single characters, actions, text runs and messages. The tokenizer tests build a reader
 * state by hand and call the routines on it directly, with an action sink that does nothing. The
 * driver tests run whole reads that record each action, then look at the recorded list and the
 * last message. That list, the sink and the last message are shared between tests, so a test that
 * depends on them has to clear or restore them itself.
 */
#include <climits>
#include <cstring>
#include <memory>

#include "tests/harness/dbwin.h"
#include "tests/interchange/rtf_fixture.h"

namespace {

// A reader state over a string, as RtfRead sets one up, for the tokenizer alone.
struct TokenSource {
    // The memsets come first, as they would wipe the fields set after them. The state points into
    // this object's own string and group array, so a TokenSource has to stay where it was built.
    explicit TokenSource(const std::string& input) : data(input) {
        st = std::make_unique<RtfReadState>();
        memset(st.get(), 0, sizeof(RtfReadState));
        memset(groups, 0, sizeof groups);
        st->fileHandle = -1;
        st->data = reinterpret_cast<const uint8_t*>(data.data());
        st->dataLength = static_cast<int>(data.size());
        st->groups = groups;
        groups[0].state = st.get();
    }
    std::string data;
    std::unique_ptr<RtfReadState> st;
    RtfGroup groups[RTF_GROUP_SLOTS];
};

class RtfTokenizerTest : public RtfUnit {
protected:
    void SetUp() override {
        RtfUnit::SetUp();
        actions().clear();
        SetRtfActionSink(Ignore);
    }
    static int Ignore(InstanceRecord*, int, RtfGroup*, void*) { return 1; }

    // The tokens of the input: "{", "}", "\name(param)" (starred: "*\name(param)") or "T:text".
    // A "{" after the input ends its last token (an unfinished one is dropped).
    std::vector<std::string> Tokens(const std::string& input, bool ended = true) {
        // In "\b abc" nothing ends the text "abc", so the added brace does. It is taken off the
        // list again below.
        TokenSource src(ended ? input + "{" : input);
        std::vector<std::string> out;
        // The guard stops the loop after 1000 tokens if the tokenizer should return 1 without
        // moving on.
        for (int guard = 0; guard < 1000 && GetRtfWord(rec, src.st.get()); ++guard) {
            RtfReadState& s = *src.st;
            if (s.isGroupBegin) {
                out.push_back("{");
            } else if (s.isGroupEnd) {
                out.push_back("}");
            } else if (s.isControlWord) {
                out.push_back(std::string(s.isStarred ? "*" : "") + "\\" + s.word + "(" + std::to_string(s.param) + ")");
            } else {
                // The length is given because a text token is bytes, not necessarily a C string.
                out.push_back("T:" + std::string(s.word, s.wordLen));
            }
        }
        // Only one brace is removed, so the input "\bin0 {" keeps its own. After "\bin99 ab" the
        // added brace was swallowed as data, the last token is \bin(99), and nothing is removed.
        if (ended && !out.empty() && out.back() == "{") out.pop_back();
        return out;
    }
};

using TokenList = std::vector<std::string>;

TEST_F(RtfTokenizerTest, TokensOfTheInput) {
    struct Case {
        const char* input;
        TokenList tokens;
    };
    // A word without digits gets parameter 1. A space or line break after a word is its delimiter
    // and vanishes, while letters straight after the digits start a new control word: "\b0abc"
    // gives \b(0) and \abc(1). The literal with \x01 is split in two because C++ would otherwise
    // read the following c as a third hex digit.
    const Case cases[] = {
        {"\\b0abc", {"\\b(0)", "\\abc(1)"}},
        {"\\b0 abc", {"\\b(0)", "T:abc"}},
        {"\\B abc", {"\\B(1)", "T:abc"}},
        {"\\li-720 x", {"\\li(-720)", "T:x"}},
        {"\\b\nabc", {"\\b(1)", "T:abc"}},
        {"\\\r", {"\\par(1)"}},
        {"\\\n", {"\\par(1)"}},
        {"\\'e9", {"T:\xe9"}},
        {"\\~\\_\\-", {"T:\x0e", "T:\x17", "T:\x06"}},
        {"\\|x", {"T:x"}},
        {"a\r\nb", {"T:ab"}},
        {"hello world", {"T:hello ", "T:world"}},
        {"\\{\\}\\\\", {"T:{", "T:}", "T:\\"}},
        {"{{\\*\\foo}", {"{", "{", "*\\foo(1)", "}"}},
        // Control bytes never reach the text, the tab does.
        {"a\\'14b\x01" "c\td", {"T:a", "T:bc\td"}},
        // The bytes after \binN are data, also when they look like RTF.
        {"\\bin3 {}\\x", {"\\bin(3)", "T:x"}},
        {"\\bin3abcz", {"\\bin(3)", "T:z"}},
        {"\\bin-5 x", {"\\bin(-5)", "T:x"}},
        {"\\bin0 {", {"\\bin(0)", "{"}},
        {"\\bin99 ab", {"\\bin(99)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.input), c.tokens) << c.input;
    // The space ends the first token, which keeps it: "a ". The data stops before anything ends
    // "abc", so that token is not returned.
    EXPECT_EQ(Tokens("a abc", false), (TokenList{"T:a "})) << "an unfinished token at the end is dropped";
}

TEST_F(RtfTokenizerTest, ParametersAreCutAndSaturated) {
    // The integer parameter loses the fraction, the real one keeps it.
    TokenSource real("\\fs24.5 ");
    ASSERT_EQ(GetRtfWord(rec, real.st.get()), 1);
    EXPECT_EQ(real.st->param, 24);
    EXPECT_DOUBLE_EQ(real.st->paramReal, 24.5);

    // Of the 150 digits 99 are stored, and their value is still far above INT_MAX, so the number
    // stops there instead of wrapping.
    TokenSource huge("\\fs" + std::string(150, '9') + " ");
    ASSERT_EQ(GetRtfWord(rec, huge.st.get()), 1);
    EXPECT_EQ(strlen(huge.st->paramText), 99u);
    EXPECT_EQ(huge.st->param, INT_MAX);
    TokenSource low("\\li-" + std::string(40, '9') + " ");
    ASSERT_EQ(GetRtfWord(rec, low.st.get()), 1);
    EXPECT_EQ(low.st->param, INT_MIN);
    // INT_MIN has no positive counterpart in an int, so the clamp has to work without negating it.
    EXPECT_EQ(ClampRtfTwips(low.st->param), -RTF_TWIPS_LIMIT);
}

TEST_F(RtfTokenizerTest, HexBytesSkipLineBreaksAndLeaveTheEndingCharacter) {
    // The digits 4 and 1 join to 0x41 across the line break. The second call takes the a, meets
    // the brace where a digit should be, and puts the brace back.
    TokenSource src("4\r\n1a}");
    ASSERT_EQ(GetRtfHexByte(rec, src.st.get()), 1);
    EXPECT_EQ(src.st->curChar, 0x41);
    EXPECT_EQ(GetRtfHexByte(rec, src.st.get()), 0) << "a lone digit before the brace";
    ASSERT_EQ(GetRtfChar(rec, src.st.get()), 1);
    EXPECT_EQ(src.st->curChar, '}') << "the brace stays for the RTF";
}

TEST_F(RtfTokenizerTest, AFullPushBackStackDropsTheCharacterWithMessage102) {
    TokenSource src("");
    // The character pushed is the one in curChar. RTF_PUSHBACK of them fit, the next is refused
    // with 0.
    for (int i = 0; i < RTF_PUSHBACK; ++i) {
        src.st->curChar = 'x';
        ASSERT_EQ(PushRtfChar(rec, src.st.get()), 1);
    }
    EXPECT_EQ(PushRtfChar(rec, src.st.get()), 0);
    EXPECT_EQ(LastMessage(), MSG_CHAR_STACK_FULL);
    EXPECT_EQ(LastRoutine(), "PushRtfChar");
}

TEST_F(RtfTokenizerTest, EscapesOfPathTextsAreDecodedInPlace) {
    // \'41 becomes A. The doubled backslash stays doubled, and \'4 stays as it is because its
    // second digit is not there.
    char text[] = "a\\'41\\\\b\\'4";
    EXPECT_STREQ(DecodeRtfEscapes(rec, text), "aA\\\\b\\'4");
}

class RtfDriverTest : public RtfUnit {};

TEST_F(RtfDriverTest, OnlyAGroupOpenedByTheWordRtfIsRead) {
    struct Case {
        const char* input;
        int result;
    };
    // The case of the word does not matter and line breaks may come first, but a space, a closing
    // brace or a second opening brace before the word refuses the text.
    const Case cases[] = {
        {"{\\rtf1 x}", 1}, {"{\\RTF1 x}", 1},  {"\r\n\r\n{\\rtf x}", 1}, {" {\\rtf1 x}", 0},
        {"{\\rtfx x}", 0}, {"}{\\rtf1 x}", 0}, {"{{\\rtf1 x}}", 0},      {"plain text", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadRecorded(c.input), c.result) << c.input;
        EXPECT_EQ(!actions().empty() && actions().front().code == RTF_ACTION_BEGIN, c.result == 1) << c.input;
    }
}

TEST_F(RtfDriverTest, FiftyGroupsAreReadAndTheFiftyFirstEndsTheRead) {
    std::string fifty = "{\\rtf1 a";
    // The string already opens one group, so the loop adds 49 to reach fifty.
    for (int i = 1; i < 50; ++i) fifty += "{";
    EXPECT_EQ(ReadRecorded(fifty + "deep" + std::string(50, '}')), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a", "deep"}));
    EXPECT_EQ(LastMessage(), 0);

    // The read still returns 1 here; only the message tells that it stopped early.
    EXPECT_EQ(ReadRecorded(fifty + "{too deep" + std::string(51, '}')), 1);
    EXPECT_EQ(LastMessage(), MSG_RTF_GROUP_TABLE_FULL);
    EXPECT_EQ(LastRoutine(), "GetRtfWord");
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a"})) << "what came before stays";
    EXPECT_EQ(actions().back().code, RTF_ACTION_END);
}

TEST_F(RtfDriverTest, RunsStayWithinTheTextBuffer) {
    std::string tabs = "{\\rtf1 ";
    for (int i = 0; i < 300; ++i) tabs += "\\tab";
    ASSERT_EQ(ReadRecorded(tabs + "}"), 1);
    size_t total = 0;
    // Where the tabs are split is left open. Each run must fit the buffer, and the sum of 300
    // shows that none was lost at a split.
    for (const auto& run : Runs()) {
        EXPECT_LE(run.size(), size_t(RTF_TEXT_MAX));
        EXPECT_EQ(run.find_first_not_of('\t'), std::string::npos);
        total += run.size();
    }
    EXPECT_EQ(total, 300u);

    const std::string word(250, 'w');
    ASSERT_EQ(ReadRecorded("{\\rtf1 ab " + word + " cd}"), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"ab ", word + " ", "cd"})) << "a long token goes over whole";

    // A full buffer goes over before a control word adds to it.
    const std::string full(RTF_RAW_TOKEN, 'f');
    ASSERT_EQ(ReadRecorded("{\\rtf1 " + full + "\\tab\\tab}"), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{full, "\t\t"}));
    // A style name is cut where the buffer ends.
    ASSERT_EQ(ReadRecorded("{\\rtf1 {\\stylesheet{\\s1 " + full + " " + full + "\\tab;}}x}"), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"x"}));
}

TEST_F(RtfDriverTest, ANegativeLengthReadsUpToTheNulAndALengthIsNeverPassed) {
    // Adding '\0' as a char keeps the zero inside the string, where a C literal would have ended.
    std::string data = std::string("{\\rtf1 abc}") + '\0' + "{\\rtf1 more}";
    actions().clear();
    SetRtfActionSink([](InstanceRecord* r, int code, RtfGroup* g, void* d) {
        // The text and the group are copied, since the pointers are only known to hold during the
        // call.
        RecordedAction a{code, code == RTF_ACTION_TEXT ? static_cast<const char*>(d) : "", *g};
        actions().push_back(a);
        return 1;
    });
    EXPECT_EQ(RtfRead(rec, RTFR_BUFFER, nullptr, data.data(), -1), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"abc"}));
    actions().clear();
    // Seven bytes are "{\rtf1 " and two are "ab". Nothing ends that token, so no run comes out,
    // yet the read returns 1.
    EXPECT_EQ(RtfRead(rec, RTFR_BUFFER, nullptr, data.data(), 9), 1);  // "{\rtf1 ab": cut inside the text
    EXPECT_TRUE(Runs().empty());
    SetRtfActionSink(nullptr);
}

TEST_F(RtfDriverTest, AnErrorOfTheDispatcherEndsTheReadWithItsMessageAndTheDiagnosticLine) {
    DbWinViewer viewer;
    // The unknown starred group is skipped up to its closing brace, and the data ends before one
    // comes.
    EXPECT_EQ(ReadRecorded("{\\rtf1 kept{\\*\\unknown never closed"), 1);
    EXPECT_EQ(LastMessage(), MSG_UNEXPECTED_EOF);
    EXPECT_EQ(LastRoutine(), "");
    EXPECT_EQ(Runs(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(actions().back().code, RTF_ACTION_END);
    EXPECT_EQ(viewer.text().rfind("pos: ", 0), 0u) << viewer.text();
}

TEST_F(RtfDriverTest, AReadDoesNotStartInsideAnotherOnTheSameControl) {
    rec->rtfActive = 1;
    EXPECT_EQ(ReadRecorded("{\\rtf1 x}"), 0);
    EXPECT_TRUE(actions().empty());
    rec->rtfActive = 0;
}

TEST_F(RtfDriverTest, MemoryRunningOutBeforeTheReadNamesWhatWasMissing) {
    const char* names[] = {"RtfRead(rtf)", "RtfRead(group)", "RtfRead(font)", "RtfRead(color)"};
    // Pass n makes the nth allocation fail, so the names stand in the order in which the read
    // allocates. The message is reset first, or the one from the pass before could satisfy the
    // check.
    for (int n = 1; n <= 4; ++n) {
        ResetLastMessage();
        SetAllocFault(ALLOC_OUR, n, -1);
        EXPECT_EQ(ReadRecorded("{\\rtf1 x}"), 0) << n;
        ClearAllocFaults();
        EXPECT_EQ(LastMessage(), MSG_OUT_OF_MEMORY) << n;
        EXPECT_EQ(LastRoutine(), names[n - 1]);
        EXPECT_TRUE(actions().empty());
    }
}

}  // namespace
