// The tool bar's refresh on a control with a bar: the state indicator and
// the boxes follow the cursor, the style being edited and footnote marks.

#include <string>

#include "tests/edit/edit_fixture.h"
#include "ui/ui.h"

namespace {

class ToolBarUnit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        Close();
        CreateParams p = ChildParams(1);
        p.showToolBar = 1;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec->hToolBar, nullptr);
        SetLines({"text\x15"});
    }
    std::string Refresh() {
        rec->toolBarLastFont = rec->toolBarLastPara = -1;
        EXPECT_EQ(UpdateToolBar(rec, 1), 1);
        return Item(IDC_TB_STATE);
    }
    std::string Item(int id) {
        char text[64] = {};
        GetDlgItemTextA(rec->hToolBar, id, text, sizeof text);
        return text;
    }
    uint32_t& ParaFlags() { return rec->paraTable[LineAt(rec, 0)->para].flags; }
};

TEST_F(ToolBarUnit, TheIndicatorShowsWhereTheCursorIs) {
    EXPECT_EQ(Refresh(), "") << "ordinary text";
    ParaFlags() |= PFLAG_HEADER;
    EXPECT_EQ(Refresh(), "H");
    ParaFlags() = (ParaFlags() & ~PFLAG_HEADER) | PFLAG_FOOTER;
    EXPECT_EQ(Refresh(), "F");
    ParaFlags() = (ParaFlags() & ~PFLAG_FOOTER) | PFLAG_HEADER;
    // Footnote text inside a header.
    const int mark = MakeFont(CSTYLE_FNOTE_REF);
    SetIds(0, {mark, mark, 0, 0, 0});
    LineAt(rec, 0)->flags |= LFLAG_MARKS;
    Cursor(0, 1);
    EXPECT_EQ(Refresh(), "N");
    Cursor(0, 3);
    EXPECT_EQ(Refresh(), "H") << "the character at the cursor has no footnote bits";
    ASSERT_GT(rec->styleCount, 0);
    rec->editStyle = 0;
    EXPECT_EQ(Refresh(), "S") << "a style being edited wins";
    rec->editStyle = -1;
}

TEST_F(ToolBarUnit, TheBoxesShowTheFormatOrTheEditedStyle) {
    Refresh();
    EXPECT_EQ(std::stoi(Item(IDC_TB_POINTS)), rec->fontTable[GetEffectiveFormatId(rec)].pointSize);
    ASSERT_GT(rec->styleCount, 0);
    const int saved = rec->styleTable[0].pointSize;
    rec->styleTable[0].pointSize = 0;
    rec->editStyle = 0;
    Refresh();
    EXPECT_EQ(Item(IDC_TB_POINTS), "") << "a style without a size shows an empty box";
    EXPECT_EQ(rec->toolBarLastFont, -1);
    rec->styleTable[0].pointSize = saved;
    rec->editStyle = -1;
    // Nothing changed: no notice and nothing touched.
    Refresh();
    host.clear();
    EXPECT_EQ(UpdateToolBar(rec, 0), 1);
    EXPECT_TRUE(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).empty());
    rec->cursorLive = 0;
    EXPECT_EQ(UpdateToolBar(rec, 0), 0) << "skipped while the cursor is saved away";
    rec->cursorLive = 1;
}

TEST_F(ToolBarUnit, TheComboEditsAreSubclassedAndTheHeightReserved) {
    EXPECT_GT(rec->toolBarHeight, 0);
    HWND edit = GetComboEdit(rec->hToolBar, IDC_TB_FONT);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), rec->fontComboSubclass);
    EXPECT_NE(rec->fontComboProc, nullptr);
    EXPECT_EQ(GetComboEdit(rec->hToolBar, IDC_TB_BOLD), nullptr) << "a button holds no edit";
    DestroyToolBar(rec);
    EXPECT_EQ(rec->hToolBar, nullptr);
    EXPECT_EQ(rec->toolBarHeight, 0);
}

}  // namespace
