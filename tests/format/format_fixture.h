#pragma once

// White-box fixture of the formatting model: a real word-wrap control made by
// the core, documents written straight into its line store, the dialogs
// answered by a hook, and the calls of the neighbouring services recorded.

#include <functional>
#include <string>
#include <vector>

#include "edit/undo_recorder.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"
#include "ui/param_dialogs.h"

constexpr char PARA_END[] = "\x15";

// Answers the formatting dialogs: the end code, and the exchange fields filled
// as the dialog would fill them.
struct CannedDialog {
    int result = 0;
    std::function<void(InstanceRecord*)> fill;
    std::vector<std::string> asked;  // template names, in order
    std::vector<int> values;         // the initial value each was given

    static CannedDialog*& Current() {
        static CannedDialog* current = nullptr;
        return current;
    }
    static int Hook(InstanceRecord* rec, const char* name, int value) {
        CannedDialog* canned = Current();
        canned->asked.push_back(name);
        canned->values.push_back(value);
        if (canned->fill) canned->fill(rec);
        return canned->result;
    }
    void install() {
        Current() = this;
        gFormatDialogHook = &CannedDialog::Hook;
    }
};

// Captures what the colour dialog is given and answers it.
struct CannedColor {
    bool choose = false;
    COLORREF chosen = 0;
    bool called = false;
    CHOOSECOLORA seen = {};
    COLORREF customSeen[16] = {};

    static CannedColor*& Current() {
        static CannedColor* current = nullptr;
        return current;
    }
    static BOOL WINAPI Proc(LPCHOOSECOLORA cc) {
        CannedColor* canned = Current();
        canned->called = true;
        canned->seen = *cc;
        for (int i = 0; i < 16; ++i) canned->customSeen[i] = cc->lpCustColors[i];
        if (!canned->choose) return FALSE;
        cc->rgbResult = canned->chosen;
        return TRUE;
    }
    void install() {
        Current() = this;
        gChooseColor = &CannedColor::Proc;
    }
};

class FormatUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
        ClearRecordedUndoSteps();
        ClearCallLog();
        ClearWordWrapRequests();
        ResetLastMessage();
    }
    void TearDown() override {
        gFormatDialogHook = nullptr;
        gChooseColor = ChooseColorA;
        if (window && Record(window)) {
            rec->editStyle = -1;  // nothing to propagate at close
            rec->editingStyle = 0;
            VyrSetModify(window, 0);
            CloseVyr(window, 0);
        }
        UnitControlTest::TearDown();
    }

    // Makes the document hold these lines; "\x15" at the end of a line ends
    // its paragraph.  Every line gets paragraph id 0 and format 0.
    void SetLines(const std::vector<std::string>& lines) {
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        if (lines.size() > 1) ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        for (int i = 0; i < int(lines.size()); ++i) {
            if (!lines[i].empty()) ASSERT_EQ(WriteLineText(rec, lines[i].c_str(), i, 0), 1);
            LineAt(rec, i)->para = 0;
        }
        rec->curLine = 0;
        rec->curCol = 0;
        rec->hilightType = SEL_NONE;
    }

    void SelectChars(int line1, int col1, int line2, int col2) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = line1;
        rec->hilightBegCol = col1;
        rec->hilightEndLine = line2;
        rec->hilightEndCol = col2;
    }
    void SelectLines(int line1, int line2) {
        rec->hilightType = SEL_LINE_BLOCK;
        rec->hilightBegLine = line1;
        rec->hilightEndLine = line2;
        rec->hilightBegCol = 0;
        rec->hilightEndCol = 0;
    }

    int ParaId(int line) const { return LineAt(rec, line)->para; }
    const ParaFormat& Para(int line) const { return rec->paraTable[ParaId(line)]; }
    // Gives lines first..last a record like record 0 with change applied.
    int SetPara(int first, int last, const std::function<void(ParaFormat&)>& change) {
        ParaFormat p = rec->paraTable[0];
        change(p);
        int id = FindOrAddPara(rec, 0, p);
        for (int line = first; line <= last; ++line) LineAt(rec, line)->para = id;
        return id;
    }

    // A text format like entry 0 with change applied.
    int MakeFont(const std::function<void(FontEntry&)>& change) {
        FontEntry f = rec->fontTable[0];
        change(f);
        return FindOrCreateFormat(rec, 0, f);
    }
    // A picture entry, as the picture code would fill a slot.
    int MakePicture(uint32_t style = 0) {
        int id = AllocFontSlot(rec);
        rec->fontTable[id].inUse = 1;
        rec->fontTable[id].style = CSTYLE_PICTURE | style;
        return id;
    }
    void SetIds(int line, const std::vector<int>& ids) {
        std::vector<uint16_t> v(ids.begin(), ids.end());
        ASSERT_EQ(int(v.size()), LineAt(rec, line)->len);
        ASSERT_EQ(PutLineChars(rec, line, 0, int(v.size()), nullptr, nullptr, v.data(), nullptr), 1);
    }
    std::vector<int> Ids(int line) const {
        std::vector<int> ids;
        for (int c = 0; c < LineAt(rec, line)->len; ++c) ids.push_back(GetCharFormatId(rec, line, c));
        return ids;
    }
    const FontEntry& Font(int id) const { return rec->fontTable[id]; }

    // An undo step of kind 'P' in the ring keeping these paragraph ids.
    void HoldParaIdsInUndo(int slot, const std::vector<int>& ids) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (ids.size() + 1) * sizeof(uint16_t));
        auto* words = static_cast<uint16_t*>(GlobalLock(block));
        words[0] = uint16_t(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) words[i + 1] = uint16_t(ids[i]);
        GlobalUnlock(block);
        rec->undoParaIds[slot] = block;
        rec->undoType[slot] = UNDO_PARA;
        rec->undoCount = rec->redoLimit = std::max(rec->redoLimit, slot + 1);
    }

    static int LastMessage() { return VyrGetLastMessage(nullptr, nullptr); }
    static std::string LastRoutine() {
        char extra[128] = {};
        VyrGetLastMessage(nullptr, extra);
        return extra;
    }
    static const std::vector<RecordedUndoStep>& Steps() { return RecordedUndoSteps(); }
    static std::vector<WrapRequest> Wraps() {
        int count = 0;
        const WrapRequest* requests = WordWrapRequests(&count);
        return std::vector<WrapRequest>(requests, requests + count);
    }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};
