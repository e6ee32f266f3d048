// Character formats and the style sheet through the DLL.  A new control's
// document is one empty line, so the character setters act on the format of
// the text typed next.

#include "tests/foundation/control_fixture.h"

namespace {

// The starting values are ones no font here has, so an output the call did not fill is easy to
// see.
struct FontInfo {
    std::string face;
    int points = -1;
    DWORD style = 0xDEAD;
};

// Gives each test its own child control. Info leaves the export's return value in result, so a
// test can check the font data and the success of the call separately.
class CharExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when the ASSERT in SetUp has failed, so the window may still be null
        // here.
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    FontInfo Info(int id) {
        FontInfo info;
        char face[31];
        // The buffer is filled with x and ended by hand at its last byte. After a call that writes
        // nothing, the face reads as thirty x's, and a name without its end mark would run on into
        // them.
        memset(face, 'x', sizeof face);
        result = VYR(GetFontInfo)(window, id, face, &info.points, &info.style);
        face[30] = '\0';
        info.face = face;
        return info;
    }
    // In an empty document this is the font id that the next typed character would take.
    int Typed() { return VYR(VyrGetEffectiveFont)(window); }

    HWND window = nullptr;
    int result = 0;
};

using StyleExports = CharExports;

TEST_F(CharExports, NoControlGivesTheFailureValue) {
    // The host is a real window without an editor in it, so the calls fail because the control is
    // missing and not because the handle is bad.
    HWND other = host.window();
    TabSet set = {};
    struct Case {
        const char* what;
        int result;
        // The failure value is -1 for many calls where 0 can be a valid id or index, such as the
        // style and tab calls, and 0 for those that report plain success.
        int expected;
    } cases[] = {
        {"SetVyrCharStyle", VYR(SetVyrCharStyle)(other, CSTYLE_BOLD, 1, 0), 0},
        {"SetVyrFont", VYR(SetVyrFont)(other, "Arial", 0), 0},
        {"SetVyrPointSize", VYR(SetVyrPointSize)(other, 10, 0), 0},
        {"SetVyrColor", VYR(SetVyrColor)(other, 0, 0), 0},
        {"SetVyrBkColor", VYR(SetVyrBkColor)(other, 0, 0), 0},
        {"VyrSetCharSpace", VYR(VyrSetCharSpace)(other, 0, 20, 0), 0},
        {"VyrSetCharAuxId", VYR(VyrSetCharAuxId)(other, 1, 0), 0},
        {"SetVyrDefaultFont", VYR(SetVyrDefaultFont)(other, "Arial", 10, 0, 0, 0), 0},
        {"VyrSetFontSpace", VYR(VyrSetFontSpace)(other, 0, 20, 0), 0},
        {"VyrGetFontSpace", VYR(VyrGetFontSpace)(other, 0), 0},
        {"GetFontInfo", VYR(GetFontInfo)(other, 0, nullptr, nullptr, nullptr), 0},
        {"VyrGetFontStyleId", VYR(VyrGetFontStyleId)(other, 0), -1},
        {"VyrGetTextColor", VYR(VyrGetTextColor)(other, 0, nullptr, nullptr), 0},
        {"VyrGetFontAux1Id", VYR(VyrGetFontAux1Id)(other, 0), 0},
        {"VyrSetNextFontAux1Id", VYR(VyrSetNextFontAux1Id)(other, 1), 0},
        {"VyrGetCurFont", VYR(VyrGetCurFont)(other, -1, 0), 0},
        {"VyrGetEffectiveFont", VYR(VyrGetEffectiveFont)(other), 0},
        {"VyrSetCharSet", VYR(VyrSetCharSet)(other, 0), 0},
        {"SetVyrParaFmt", VYR(SetVyrParaFmt)(other, PFLAG_CENTER, 1, 0), 0},
        {"ParaIndentTwips", VYR(ParaIndentTwips)(other, 1, 1, 1, 0), 0},
        {"VyrSetParaBkColor", VYR(VyrSetParaBkColor)(other, 0, 0, 0), 0},
        {"VyrSetParaAuxId", VYR(VyrSetParaAuxId)(other, 0, 0, 0), 0},
        {"VyrGetParaInfo",
         VYR(VyrGetParaInfo)(other, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
         -1},
        {"VyrCreateParaId", VYR(VyrCreateParaId)(other, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1},
        {"VyrGetParaAux1Id", VYR(VyrGetParaAux1Id)(other, 0), 0},
        {"VyrSetNextParaAux1Id", VYR(VyrSetNextParaAux1Id)(other, 0), 0},
        {"SetTab", VYR(SetTab)(other, 0, 100, 0), 0},
        {"ClearTab", VYR(ClearTab)(other, 100, 0), 0},
        {"VyrCreateTabId", VYR(VyrCreateTabId)(other, &set), -1},
        {"VyrGetTabStop", VYR(VyrGetTabStop)(other, 0, -1, nullptr, nullptr, nullptr), -1},
        {"VyrSetBulletEx", VYR(VyrSetBulletEx)(other, 1, 1, 1, 0, 0, 0), 0},
        {"VyrCreateBulletId", VYR(VyrCreateBulletId)(other, 1, 1, 0, 0), 0},
        {"VyrSetBulletId", VYR(VyrSetBulletId)(other, 0, 0), 0},
        {"VyrGetBulletInfo", VYR(VyrGetBulletInfo)(other, 2, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1},
        {"VyrEditStyle", VYR(VyrEditStyle)(other, 1, "Normal", 0, 0, 0), -1},
        {"VyrSelectCharStyle", VYR(VyrSelectCharStyle)(other, 1, 0), -1},
        {"VyrSelectParaStyle", VYR(VyrSelectParaStyle)(other, 0, 0), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // The calls all ran while the table was being built, so this sees the message left after the
    // whole series and not one for each call.
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(CharExports, WithoutTextTheNextTypedCharacterTakesTheFormat) {
    EXPECT_EQ(Typed(), 0);
    EXPECT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_BOLD | CSTYLE_UNDERLINE, 1, 1), 1);
    int bold = Typed();
    EXPECT_NE(bold, 0);
    EXPECT_EQ(Info(bold).style, DWORD(CSTYLE_BOLD | CSTYLE_UNDERLINE));
    // Each setter starts from the format waiting for the next character and not from font 0. Bold
    // and underline from the first call therefore survive the change of face and size.
    EXPECT_EQ(VYR(SetVyrFont)(window, "Courier New", 0), 1);
    EXPECT_EQ(VYR(SetVyrPointSize)(window, 22, 0), 1);
    FontInfo f = Info(Typed());
    EXPECT_EQ(f.face, "Courier New");
    EXPECT_EQ(f.points, 22);
    EXPECT_EQ(f.style, DWORD(CSTYLE_BOLD | CSTYLE_UNDERLINE));
    EXPECT_EQ(VYR(SetVyrColor)(window, RGB(200, 0, 0), 0), 1);
    EXPECT_EQ(VYR(SetVyrBkColor)(window, RGB(0, 0, 99), 0), 1);
    COLORREF text = 0, bk = 0;
    EXPECT_EQ(VYR(VyrGetTextColor)(window, Typed(), &text, &bk), 1);
    EXPECT_EQ(text, RGB(200, 0, 0));
    EXPECT_EQ(bk, RGB(0, 0, 99));
    // With 0 as the second argument the spacing is set directly. With 1, as further down, a dialog
    // asks for it.
    EXPECT_EQ(VYR(VyrSetCharSpace)(window, 0, 30, 0), 1);
    EXPECT_EQ(VYR(VyrGetFontSpace)(window, Typed()), 30);
    EXPECT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_BOLD | CSTYLE_UNDERLINE, 0, 0), 1);
    EXPECT_EQ(Info(Typed()).style, 0u);
    EXPECT_EQ(VYR(VyrGetCurFont)(window, 5, 0), 0) << "beyond the document";
    EXPECT_EQ(VYR(VyrGetFontStyleId)(window, Typed()), 1) << "\"Default Paragraph Font\"";
    EXPECT_EQ(VYR(VyrGetFontStyleId)(window, 999), -1);
    // This call is made for its return value, which Info stores in result for the check that
    // follows.
    Info(999);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VYR(SetVyrFont)(window, nullptr, 0), 0);
    // The recorder answers the dialog with IDCANCEL and keeps its caption, so the test does not
    // wait for a user.
    BoxRecorder dialog(IDCANCEL);
    EXPECT_EQ(VYR(VyrSetCharSpace)(window, 1, 0, 0), 0) << "cancelled";
    ASSERT_EQ(dialog.boxes().size(), 1u);
    EXPECT_EQ(dialog.boxes()[0].caption, "Character Spacing");
}

TEST_F(CharExports, LongFacesAreCutToTheField) {
    EXPECT_EQ(VYR(SetVyrFont)(window, "A face name that is far longer than thirty characters", 0), 1);
    // The field holds 30 characters and the end mark. "A face name that is far longer" is exactly
    // 30 long, so the cut falls right after "longer".
    EXPECT_EQ(Info(Typed()).face, std::string("A face name that is far longer").substr(0, 30));
}

TEST_F(CharExports, TheDefaultFont) {
    EXPECT_EQ(VYR(SetVyrDefaultFont)(window, "Times New Roman", 15, CSTYLE_ITALIC, RGB(0, 0, 128), 1), 1);
    // The default font is the table's entry 0, which is why the checks here ask for id 0 and not
    // for the typing font.
    FontInfo f = Info(0);
    EXPECT_EQ(f.face, "Times New Roman");
    EXPECT_EQ(f.points, 15);
    EXPECT_EQ(f.style, DWORD(CSTYLE_ITALIC));
    COLORREF text = 0;
    VYR(VyrGetTextColor)(window, 0, &text, nullptr);
    EXPECT_EQ(text, RGB(0, 0, 128));
    // A missing face must be refused before anything is written, or the default font would be left
    // half changed. The face is read again below to show that it was not.
    EXPECT_EQ(VYR(SetVyrDefaultFont)(window, nullptr, 15, 0, 0, 0), 0);
    EXPECT_EQ(ReadLastMessage().id, 42);
    EXPECT_EQ(ReadLastMessage().routine, "SetVyrDefaultFont");
    EXPECT_EQ(Info(0).face, "Times New Roman") << "a failure leaves the default font";

    EXPECT_EQ(VYR(VyrSetFontSpace)(window, 0, 45, 1), 1);
    EXPECT_EQ(VYR(VyrGetFontSpace)(window, 0), 45);
    // This setter takes a font id and changes that entry, so an id that is not in the table is
    // refused.
    EXPECT_EQ(VYR(VyrSetFontSpace)(window, 77, 45, 1), 0);
}

TEST_F(CharExports, SmallSetters) {
    EXPECT_EQ(VYR(VyrSetCharAuxId)(window, 5, 0), 1);
    EXPECT_EQ(VYR(VyrSetNextFontAux1Id)(window, 9), 1);
    EXPECT_EQ(VYR(VyrSetCharSet)(window, 238), 1);
    // The 9 was meant for the next font to be created, so the existing font 0 must still report 0.
    EXPECT_EQ(VYR(VyrGetFontAux1Id)(window, 0), 0);
}

// ---- Styles.

TEST_F(StyleExports, EditingAParagraphStyleLeavesTheText) {
    int index = VYR(VyrEditStyle)(window, 1, "Body", 1, STYLE_PARA, 0);
    // Two styles exist from the start, 0 for paragraphs and 1 for characters, so the first new one
    // gets index 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, "Other", 1, STYLE_PARA, 0), -1) << "one edit at a time";
    // With the style edit open, paragraph setters write to the style. The line's own left indent
    // must therefore still be 0 when it is read below.
    EXPECT_EQ(VYR(ParaLeftIndent)(window, 1, 0), 1);
    EXPECT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_CENTER, 1, 0), 1);
    int left = -1, styleId = -1;
    VYR(VyrGetParaInfo)
    (window, 0, &left, nullptr, nullptr, nullptr, &styleId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr);
    EXPECT_EQ(left, 0) << "the style took the indent";
    // A 0 in the second argument closes the edit and returns the index of the style that was open.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 0, nullptr, 0, 0, 1), index);

    // Selecting the style is what brings its values to the paragraph: the left indent of 720 from
    // one indent step, and the centring.
    EXPECT_EQ(VYR(VyrSelectParaStyle)(window, index, 1), 1);
    DWORD flags = 0;
    VYR(VyrGetParaInfo)
    (window, 0, &left, nullptr, nullptr, nullptr, &styleId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     &flags);
    EXPECT_EQ(styleId, index);
    EXPECT_EQ(left, 720);
    // The mask leaves just the alignment bits, so other paragraph flags cannot upset the
    // comparison.
    EXPECT_EQ(flags & PFLAG_ALIGN_MASK, PFLAG_CENTER);
    EXPECT_EQ(VYR(VyrSelectParaStyle)(window, 1, 0), 0) << "a character style";
    EXPECT_EQ(VYR(VyrSelectCharStyle)(window, 0, 0), 0) << "a paragraph style";
    EXPECT_EQ(VYR(VyrSelectCharStyle)(window, 1, 0), 1);
}

TEST_F(StyleExports, NamesOfTheOtherTypeAreRefused) {
    // The name is in small letters to show that the match with the built-in "Normal" ignores case.
    // Each direction of the clash has its own message, 118 here and 7 below.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, "normal", 1, STYLE_CHAR, 0), -1);
    EXPECT_EQ(ReadLastMessage().id, 118);
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, "Default Paragraph Font", 1, STYLE_PARA, 0), -1);
    EXPECT_EQ(ReadLastMessage().id, 7);
    // Not a new style: editing an existing style by name, of either type.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, "Default Paragraph Font", 0, STYLE_PARA, 0), 1);
    EXPECT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_BOLD, 1, 0), 1);
    // The edit has to be closed first. A second one is refused with -1 while it is open, which
    // would look the same as the cancelled dialog below.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 0, nullptr, 0, 0, 0), 1);
    BoxRecorder dialogs(IDCANCEL);
    // A null name here, and a style id of -1 in the next call, ask the user through a dialog.
    // Cancelling either gives -1, and the two captions prove that both dialogs were really shown.
    EXPECT_EQ(VYR(VyrEditStyle)(window, 1, nullptr, 0, 0, 0), -1) << "cancelled";
    EXPECT_EQ(VYR(VyrSelectParaStyle)(window, -1, 0), -1) << "cancelled";
    ASSERT_EQ(dialogs.boxes().size(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Edit Stylesheet");
    EXPECT_EQ(dialogs.boxes()[1].caption, "Select a Style");
}

}  // namespace
