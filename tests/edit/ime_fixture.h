#pragma once

// Scripted input method: the composition string, cursor and change start
// that the control reads, and the calls it makes.

#include <string>

#include "edit/ime.h"
#include "format/font_table.h"
#include "tests/edit/edit_fixture.h"

struct FakeIme {
    static FakeIme& Get() {
        static FakeIme ime;
        return ime;
    }
    std::string comp;
    LONG cursor = 0, delta = 0, lengthOverride = 0;
    bool useOverride = false;
    int opened = 0, released = 0, cancels = 0;

    static BOOL WINAPI IsUi(HWND, UINT message, WPARAM, LPARAM) {
        return message >= WM_IME_STARTCOMPOSITION && message <= WM_IME_KEYLAST;
    }
    static HIMC WINAPI Context(HWND) {
        ++Get().opened;
        return HIMC(0x1234);
    }
    static LONG WINAPI Read(HIMC, DWORD index, LPVOID buffer, DWORD bytes) {
        FakeIme& f = Get();
        if (index == GCS_CURSORPOS) return f.cursor;
        if (index == GCS_DELTASTART) return f.delta;
        if (index != GCS_COMPSTR) return 0;
        if (f.useOverride) return f.lengthOverride;
        if (buffer) memcpy(buffer, f.comp.data(), std::min<size_t>(bytes, f.comp.size()));
        return LONG(f.comp.size());
    }
    static BOOL WINAPI Notify(HIMC, DWORD action, DWORD index, DWORD) {
        if (action == NI_COMPOSITIONSTR && index == CPS_CANCEL) ++Get().cancels;
        return TRUE;
    }
    static BOOL WINAPI Release(HWND, HIMC) {
        ++Get().released;
        return TRUE;
    }
};

class ImeUnit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        FakeIme::Get() = FakeIme{};
        static const ImmSeam seam = {FakeIme::IsUi, FakeIme::Context, FakeIme::Read, FakeIme::Notify, FakeIme::Release};
        SetImmSeam(&seam);
        rec->imeEnabled = 1;
    }
    void TearDown() override {
        // A composition left open would be finished by the close, after the modification check.
        if (rec && rec->imeComposing) CancelImeComposition(rec, 0);
        SetImmSeam(nullptr);
        EditUnit::TearDown();
    }
    void Start() { EXPECT_EQ(HandleImeMessage(rec, WM_IME_STARTCOMPOSITION, 0, 0), 1); }
    // The input method's string is now s, changed from byte `delta` on, its cursor at `cursor`.
    void Compose(const std::string& s, int delta, int cursor) {
        FakeIme& f = FakeIme::Get();
        f.comp = s;
        f.delta = delta;
        f.cursor = cursor;
        EXPECT_EQ(HandleImeMessage(rec, WM_IME_COMPOSITION, 0, GCS_COMPSTR), 1);
    }
    void End() { EXPECT_EQ(HandleImeMessage(rec, WM_IME_ENDCOMPOSITION, 0, 0), 1); }
    // 1 for each character carrying the composition mark.
    std::string MarkMap(int line) {
        std::string out;
        for (int id : Ids(line)) out += (FontAt(rec, id)->styleEx & STYLEEX_COMPOSITION) ? '1' : '0';
        return out;
    }
};
