// Every dialog template of the library against the table of what its dialog
// procedure and its users expect: the caption, the numbered controls and the
// kind of each (edit, list, combo, button, three-state box ...).

#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"
#include "ui/dialog_ids.h"

namespace {

// Control kinds as the template test tells them apart.
enum Kind {
    // The order of these names is also the index into kNames in KindName; a kind added here needs
    // its name at the same place there.
    EDIT,
    LABEL,       // static text
    GROUP,       // group box
    PUSH,        // push button
    DEFPUSH,     // default push button
    RADIO,       // automatic radio button
    CHECK,       // automatic check box
    TRISTATE,    // three-state box the procedure cycles itself
    LIST,        // list box, not sorted
    SORTLIST,    // sorted list box
    SIMPLE,      // combo box with an always-open list, not sorted
    SORTSIMPLE,  // sorted, always-open list
    DROPDOWN,    // drop-down combo box, not sorted
    HIDDENPUSH,  // a push button that is not shown
};

struct Item {
    int id;
    Kind kind;
};

// name is the resource name the dialog is created by. Only the listed items are looked up, so a
// further control in the template, such as a plain label, does not fail the test.
struct Template {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

// Shared by the cell shading, alignment, color, width type and border templates, which must all
// offer the same four choices.
const std::vector<Item> kRangeButtons = {
    {RANGE_ALL_CELLS, RADIO}, {RANGE_CELLS, RADIO}, {RANGE_COLUMNS, RADIO}, {RANGE_ROWS, RADIO}};
// OK is the default button, the one Enter presses. A template whose default is another button
// lists its own buttons in place of this pair.
const std::vector<Item> kOkCancel = {{IDOK, DEFPUSH}, {IDCANCEL, PUSH}};

// items is a copy taken by value, so the shared lists passed in stay as they are. Calls can be
// nested: one edit, then the four range buttons, then OK and Cancel make 1 + 4 + 2 = 7 items for
// CellShadingParam.
std::vector<Item> With(std::vector<Item> items, const std::vector<Item>& more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

const std::vector<Template>& Templates() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The kinds belong to the template, not to the id: 943 is a check box in ParaSpaceParam
    // and a radio button in RowHeightParam, and 781 is a sorted list, a plain list or a combo box
    // depending on the dialog.
    static const std::vector<Template> kTemplates = {
        {"CharSpaceParam", "Character Spacing",
         With({{970, RADIO}, {971, RADIO}, {972, RADIO}, {973, EDIT}, {974, LABEL}}, kOkCancel)},
        {"FontParam", "Font Selection", With({{779, SORTSIMPLE}, {780, SIMPLE}}, kOkCancel)},
        {"ParaBoxParam", "Paragraph Box Properties",
         With({{875, TRISTATE},
               {876, TRISTATE},
               {877, TRISTATE},
               {878, TRISTATE},
               {879, TRISTATE},
               {880, TRISTATE},
               {874, EDIT}},
              kOkCancel)},
        {"ParaSpaceParam", "Paragraph Spacing Properties",
         With({{900, EDIT}, {901, EDIT}, {101, LABEL}, {902, EDIT}, {943, CHECK}}, kOkCancel)},
        {"EditStyleParam", "Edit Stylesheet",
         With({{911, RADIO}, {912, RADIO}, {913, CHECK}, {914, EDIT}, {915, LABEL}, {916, LABEL}, {781, SORTLIST}},
              kOkCancel)},
        {"SelectStyleParam", "Select a Style", With({{781, SORTLIST}}, kOkCancel)},
        {"SetTabParam", "Set a Tab Position",
         With({{944, LABEL},
               {781, DROPDOWN},
               {918, RADIO},
               {919, RADIO},
               {920, RADIO},
               {921, RADIO},
               {926, RADIO},
               {922, RADIO},
               {923, RADIO},
               {924, RADIO}},
              kOkCancel)},
        {"ClearTabParam", "Clear a Tab Position", With({{781, LIST}}, kOkCancel)},
        {"TableParam", "Table Setup", With({{885, EDIT}, {886, EDIT}, {101, LABEL}}, kOkCancel)},
        {"DeleteCellsParam", "Delete Table Cells", With({{889, RADIO}, {887, RADIO}, {888, RADIO}}, kOkCancel)},
        {"CellShadingParam", "Cell Shading", With(With({{895, EDIT}}, kRangeButtons), kOkCancel)},
        {"CellVertAlignParam", "Cell Vertical Alignment",
         With(With({{956, RADIO}, {957, RADIO}, {958, RADIO}}, kRangeButtons), kOkCancel)},
        {"CellColorParam", "Cell Color", With(With({{952, PUSH}}, kRangeButtons), kOkCancel)},
        {"CellWidthFlagParam", "Cell Width Type",
         With(With({{949, RADIO}, {950, RADIO}, {951, RADIO}}, kRangeButtons), kOkCancel)},
        {"CellBorderParam", "Set Cell Border",
         With(With({{875, EDIT}, {876, EDIT}, {877, EDIT}, {878, EDIT}, {201, LABEL}, {964, EDIT}}, kRangeButtons),
              kOkCancel)},
        {"RowPositionParam", "Table Row Alignment",
         With({{892, RADIO}, {893, RADIO}, {894, RADIO}, {891, CHECK}}, kOkCancel)},
        {"RowHeightParam", "Row Height Properties",
         With({{945, RADIO}, {946, RADIO}, {943, RADIO}, {101, GROUP}, {947, LABEL}, {929, EDIT}, {891, CHECK}},
              kOkCancel)},
        {"SectionParam", "Section Properties",
         With({{830, EDIT},
               {831, EDIT},
               {944, LABEL},
               {927, RADIO},
               {928, RADIO},
               {832, CHECK},
               {948, CHECK},
               {903, EDIT}},
              kOkCancel)},
        {"PageParam", "Page Setup",
         With(
             {{944, GROUP}, {766, EDIT}, {767, EDIT}, {768, EDIT}, {769, EDIT}, {960, EDIT}, {961, EDIT}, {962, CHECK}},
             kOkCancel)},
        {"RangeParam", "Print Range Selection",
         With({{774, RADIO},
               {773, RADIO},
               {959, RADIO},
               {955, RADIO},
               {953, EDIT},
               {954, EDIT},
               {101, LABEL},
               {102, LABEL},
               {968, EDIT},
               {969, CHECK}},
              kOkCancel)},
        {"PrintAbortParam", "", {{101, LABEL}, {903, LABEL}, {IDCANCEL, DEFPUSH}}},
        {"PrintPreview", "", {{896, DROPDOWN}, {897, PUSH}, {898, PUSH}, {899, LABEL}, {907, HIDDENPUSH}}},
        {"PasteSpecialParam",
         "Paste Special",
         {{781, LIST}, {101, LABEL}, {883, LABEL}, {884, LABEL}, {881, DEFPUSH}, {882, PUSH}, {IDCANCEL, PUSH}}},
        {"InsertObjectParam", "Insert Object", With({{781, SORTLIST}}, kOkCancel)},
        {"DrawObjectParam", "Select Drawing Object Type", With({{908, RADIO}, {909, RADIO}, {910, RADIO}}, kOkCancel)},
        {"ZoomParam", "Zoom", With({{917, EDIT}}, kOkCancel)},
        {"FootnoteParam", "Footnote Properties", With({{904, EDIT}, {905, EDIT}, {906, CHECK}}, kOkCancel)},
        {"EditPictureParam", "Edit Current Picture Parameters",
         With({{861, EDIT}, {860, EDIT}, {862, RADIO}, {863, RADIO}, {864, RADIO}}, kOkCancel)},
        {"CtlDlgParam", "Edit VYR Styles",
         With({{800, CHECK},
               {801, CHECK},
               {802, CHECK},
               {803, CHECK},
               {804, CHECK},
               {805, CHECK},
               {806, CHECK},
               {807, CHECK},
               {808, CHECK},
               {809, CHECK},
               {810, CHECK},
               {811, CHECK},
               {812, CHECK},
               {813, CHECK},
               {814, CHECK},
               {815, CHECK},
               {816, CHECK}},
              kOkCancel)},
        {"BookmarkParam", "Bookmark", {{781, SORTSIMPLE}, {965, PUSH}, {966, PUSH}, {967, DEFPUSH}, {IDCANCEL, PUSH}}},
        {"ObjectPosParam", "Object Position", With({{930, RADIO}, {931, RADIO}, {932, RADIO}}, kOkCancel)},
        {"ObjectAttribParam", "Line and Fill attributes",
         With({{102, GROUP},
               {101, GROUP},
               {935, EDIT},
               {936, PUSH},
               {937, RADIO},
               {938, RADIO},
               {939, CHECK},
               {940, PUSH},
               {941, CHECK},
               {963, EDIT}},
              kOkCancel)},
    };
    return kTemplates;
}

std::string ClassOf(HWND item) {
    char name[64] = {};
    GetClassNameA(item, name, sizeof name);
    return name;
}

// What kind the control is, read from its class and styles.
std::string KindOf(HWND item) {
    const std::string cls = ClassOf(item);
    const LONG style = GetWindowLongA(item, GWL_STYLE);
    // Window class names do not depend on case, so they are compared without it.
    if (_stricmp(cls.c_str(), "Edit") == 0) return "EDIT";
    if (_stricmp(cls.c_str(), "Static") == 0) return "LABEL";
    // Sorting is told apart because it decides the position of an added string and so what an
    // index means to a procedure.
    if (_stricmp(cls.c_str(), "ListBox") == 0) return (style & LBS_SORT) ? "SORTLIST" : "LIST";
    if (_stricmp(cls.c_str(), "ComboBox") == 0) {
        // The combo box type is a value in the low two bits, not a set of flags: simple is 1,
        // drop-down 2 and drop-down list 3. Testing for CBS_SIMPLE with & alone would also match
        // 3.
        const LONG type = style & 0x3;
        const bool sorted = (style & CBS_SORT) != 0;
        if (type == CBS_SIMPLE) return sorted ? "SORTSIMPLE" : "SIMPLE";
        // SORTDROPDOWN, like DROPDOWNLIST below, has no Kind, so such a control fails whatever the
        // table expects, and the message names what was found.
        if (type == CBS_DROPDOWN) return sorted ? "SORTDROPDOWN" : "DROPDOWN";
        return "DROPDOWNLIST";
    }
    if (_stricmp(cls.c_str(), "Button") == 0) {
        // The button type is a number in the low four bits, so it is masked out and compared
        // whole.
        switch (style & 0xF) {
            case BS_PUSHBUTTON:
                // The control's own style bit is read. IsWindowVisible would also ask whether the
                // dialog and its parents are shown.
                return (style & WS_VISIBLE) ? "PUSH" : "HIDDENPUSH";
            case BS_DEFPUSHBUTTON:
                return "DEFPUSH";
            case BS_AUTORADIOBUTTON:
                return "RADIO";
            case BS_AUTOCHECKBOX:
                return "CHECK";
            // Only the type that does not switch by itself counts as TRISTATE; BS_AUTO3STATE falls
            // to the default, and the check fails.
            case BS_3STATE:
                return "TRISTATE";
            case BS_GROUPBOX:
                return "GROUP";
            default:
                return "BUTTON" + std::to_string(style & 0xF);
        }
    }
    // Any other class is returned by its name, which a failure then shows.
    return cls;
}

const char* KindName(Kind kind) {
    static const char* const kNames[] = {"EDIT",   "LABEL",      "GROUP",    "PUSH",      "DEFPUSH",
                                         "RADIO",  "CHECK",      "TRISTATE", "LIST",      "SORTLIST",
                                         "SIMPLE", "SORTSIMPLE", "DROPDOWN", "HIDDENPUSH"};
    return kNames[kind];
}

// FALSE leaves messages to the default dialog handling. No real procedure runs, so captions and
// texts are read as the template gives them.
INT_PTR CALLBACK DoNothing(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class DialogTemplates : public ControlTest {};

TEST_F(DialogTemplates, CaptionsControlsAndKindsAreThoseTheProceduresUse) {
    for (const Template& t : Templates()) {
        SCOPED_TRACE(t.name);
        // Creates the dialog without a message loop of its own, so the test can look at it and go
        // on; a modal call would wait for the user.
        HWND dialog = CreateDialogParamA(VyrModule(), t.name, host.window(), DoNothing, 0);
        // A template that cannot be created ends the test, so the ones after it go unchecked.
        ASSERT_NE(dialog, nullptr);
        char caption[128] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, t.caption);
        for (const Item& item : t.items) {
            HWND control = GetDlgItem(dialog, item.id);
            // A missing control is noted and skipped, so the remaining ones of the dialog are
            // still checked and KindOf is not asked about a null window.
            if (!control) {
                ADD_FAILURE() << "no control " << item.id;
                continue;
            }
            EXPECT_EQ(KindOf(control), KindName(item.kind)) << "control " << item.id;
        }
        DestroyWindow(dialog);
    }
}

// The texts the procedures or their users rely on.
TEST_F(DialogTemplates, ButtonAndLabelTexts) {
    struct Case {
        const char* name;
        int id;
        const char* text;
    } cases[] = {
        {"DeleteCellsParam", 889, "Delete Cells"},
        {"CellColorParam", 952, "Set Color..."},
        {"CellWidthFlagParam", 949, "Best Fit"},
        {"PrintPreview", 897, "Two Pages"},
        {"PrintPreview", 899, "Pg: "},
        {"PrintAbortParam", 903, "1"},
        {"CellShadingParam", RANGE_ALL_CELLS, "All Cells"},
        {"SetTabParam", 944, "Tab position in Inches"},
        {"SectionParam", 944, "Columns (inches)"},
        {"PageParam", 944, "Margin (Inches)"},
        {"CharSpaceParam", 974, "Adjustment (Twips)"},
        {"RangeParam", 969, "Colate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.id));
        // Each case creates its own dialog, so PrintPreview is made twice, once for 897 and once
        // for 899.
        HWND dialog = CreateDialogParamA(VyrModule(), c.name, host.window(), DoNothing, 0);
        ASSERT_NE(dialog, nullptr);
        char text[128] = {};
        GetDlgItemTextA(dialog, c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTemplates, PreviewBarIsAChildStripOfItsSize) {
    HWND dialog = CreateDialogParamA(VyrModule(), "PrintPreview", host.window(), DoNothing, 0);
    ASSERT_NE(dialog, nullptr);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    // The expected size is given in dialog units, which depend on the dialog's font. MapDialogRect
    // turns them into pixels: with base units of 8 by 16, 300 * 8 / 4 = 600 wide and 12 * 16 / 8 =
    // 24 high.
    RECT units = {0, 0, 300, 12};
    MapDialogRect(dialog, &units);
    RECT client = {};
    GetClientRect(dialog, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    DestroyWindow(dialog);
}

}  // namespace
