// The merge's own memory: its table grows past 101 names, and each of its
// allocations may fail without a leak or a change to the document.

#include <string>

#include "tests/edit/edit_fixture.h"

namespace {

class MergeUnit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        SetLines({"f150 f1\x15"});
        const int field = MakeFont(CSTYLE_DOUBLE_UNDERLINE);
        SetIds(0, {field, field, field, field, 0, field, field, 0});
        for (int i = 1; i <= 250; ++i) {
            names += (i > 1 ? "|f" : "f") + std::to_string(i);
            data += (i > 1 ? "|v" : "v") + std::to_string(i);
        }
    }
    std::string names, data;
};

TEST_F(MergeUnit, TheTableGrowsPastItsFirstHundredAndOneNames) {
    EXPECT_EQ(VyrMergeFields(window, names.c_str(), data.c_str(), 0), 1);
    EXPECT_EQ(Lines()[0], "v150 v1\x15");
}

TEST_F(MergeUnit, EveryAllocationFailureLeavesTheDocumentAndNoBlock) {
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const int before = AllocLiveBlocks(ALLOC_OUR);
        SetAllocFault(ALLOC_OUR, n, -1);
        int result = VyrMergeFields(window, names.c_str(), data.c_str(), 0);
        ClearAllocFaults();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), before);
        EXPECT_EQ(Lines()[0], "f150 f1\x15");
    }
}

// The wrap split a field over two lines: it is joined and replaced as one.
TEST_F(MergeUnit, AWrappedFieldIsJoinedAndReplacedWhole) {
    SetLines({"ab fi", "eld cd\x15"});
    const int field = MakeFont(CSTYLE_DOUBLE_UNDERLINE);
    SetIds(0, {0, 0, 0, field, field});
    SetIds(1, {field, field, field, 0, 0, 0, 0});
    EXPECT_EQ(VyrMergeFields(window, "field", "X", 0), 1);
    std::string all;
    for (const std::string& l : Lines()) all += l;
    EXPECT_EQ(all, "ab X cd\x15");
    EXPECT_EQ(rec->undoCount, 0);
}

}  // namespace
