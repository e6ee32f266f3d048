// Creation under a multi-byte code page (run as MbcsCreationIsolated.* under a
// Japanese locale).
#include <cstring>
#include <memory>
#include <string>

#include "tests/foundation/control_unit.h"

namespace {

using MbcsCreationIsolated = UnitControlTest;

// Works only when the process code page is 932; the two asserts stop the test at once elsewhere,
// before a window is made.
TEST_F(MbcsCreationIsolated, DefaultFaceAndDoubleByteCaches) {
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    LOGFONTA lf = {};
    std::string expected = "System";
    // Builds the expected face as creation should: from the stock GUI font, cut to 27 characters,
    // with "System" when the font cannot be read or has no name.
    if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) && lf.lfFaceName[0])
        expected = std::string(lf.lfFaceName).substr(0, 27);
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord& r = *Record(window);
    EXPECT_EQ(std::string(r.defaultTypeface), expected);
    for (uint16_t* cache : {r.dbcsWidthFont, r.dbcsWidthScreen, r.dbcsWidthPrinter, r.dbcsWidthPrinterFont}) {
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache[0], 0xFFFF);
        EXPECT_EQ(cache[DBCS_CODES - 1], 0xFFFF) << "every code starts empty";
    }
    AllocCounters before = LiveAllocations();
    CloseVyr(window, 0);
    // Closing frees other blocks as well, so four, one for each cache, is the least the count must
    // drop.
    EXPECT_LE(LiveAllocations().our, before.our - 4) << "the caches go with the control";
}

// A face of up to 31 characters does not fit the creation record's field.
TEST_F(MbcsCreationIsolated, LongFaceIsCutToTheField) {
    auto rec = std::make_unique<InstanceRecord>();
    memset(static_cast<void*>(rec.get()), 0, sizeof(InstanceRecord));
    // Called directly on a zeroed record, with no window involved.
    SetDefaultTypeface(rec.get());
    EXPECT_LE(strlen(rec->defaultTypeface), 27u);
    EXPECT_GT(strlen(rec->defaultTypeface), 0u);
}

}  // namespace
