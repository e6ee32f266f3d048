// The purge of picture entries before a save: what the text, the background,
// the animation chains and the undo ring still name stays.
#include <string>

#include "tests/format/font_fixture.h"

namespace {

class PicturePurgeUnit : public FontUnitTest {
protected:
    void SetUp() override {
        FontUnitTest::SetUp();
        if (HasFatalFailure()) return;
        bold = NewFont("Arial", 10, CSTYLE_BOLD);
        PutText(0, "text", bold);
        rec->modifyCount = 1;
    }

    AnimInfo* Animate(int id, int head, int next) {
        auto* anim = static_cast<AnimInfo*>(MemAlloc(sizeof(AnimInfo)));
        memset(anim, 0, sizeof *anim);
        anim->headPict = head;
        anim->nextPict = next;
        rec->fontTable[id].anim = anim;
        return anim;
    }

    bool Kept(int id) const { return rec->fontTable[id].inUse && (rec->fontTable[id].style & CSTYLE_PICTURE); }

    // An undo slot holding a block of bytes.
    static HGLOBAL Block(const void* bytes, size_t size) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        return block;
    }
    void AddUndoStep(char kind, HGLOBAL ids, HGLOBAL text) {
        int slot = rec->redoLimit++;
        rec->undoType[slot] = kind;
        rec->undoFormatIds[slot] = ids;
        rec->undoText[slot] = text;
        rec->undoCount = rec->redoLimit;
    }

    int bold = 0;
};

TEST_F(PicturePurgeUnit, ReleasesWhatNothingRefersTo) {
    int inText = NewPicture();
    int unused = NewPicture();
    int background = NewPicture();
    int head = NewPicture();
    int frame1 = NewPicture();
    int frame2 = NewPicture();
    int unusedHead = NewPicture();
    int unusedFrame = NewPicture();
    PutText(1, "ab", bold);
    SetFormat(1, 1, 1, inText);
    PutText(2, "x", head);  // a line of one format: the packed id counts
    ASSERT_TRUE(IsPackedFormat(LineAt(rec, 2)));
    rec->bkPictId = background;
    Animate(head, 0, frame1);
    Animate(frame1, head, frame2);
    Animate(frame2, head, 0);
    Animate(unusedHead, 0, unusedFrame);
    Animate(unusedFrame, unusedHead, 0);

    ASSERT_EQ(PurgeUnusedPictures(rec), 1);
    for (int id : {inText, background, head, frame1, frame2}) EXPECT_TRUE(Kept(id)) << id;
    for (int id : {unused, unusedHead, unusedFrame}) {
        EXPECT_EQ(rec->fontTable[id].inUse, 0) << id;
        EXPECT_EQ(rec->fontTable[id].anim, nullptr) << id;
    }
    EXPECT_EQ(rec->fontTable[bold].inUse, 1) << "text entries stay";
    rec->bkPictId = 0;
}

TEST_F(PicturePurgeUnit, BrokenChainStopsTheWalk) {
    int head = NewPicture();
    int frame = NewPicture();
    int notAFrame = NewPicture();
    PutText(1, "x", head);
    Animate(head, 0, frame);
    Animate(frame, head, bold);  // a text entry: the chain ends there
    Animate(notAFrame, head, head);
    EXPECT_EQ(PurgeUnusedPictures(rec), 1);
    EXPECT_TRUE(Kept(head));
    EXPECT_TRUE(Kept(frame));
    EXPECT_FALSE(Kept(notAFrame)) << "not reached from the head";
    // A chain that loops ends as well.
    rec->fontTable[frame].anim->nextPict = head;
    rec->modifyCount = 1;
    EXPECT_EQ(PurgeUnusedPictures(rec), 1);
    EXPECT_TRUE(Kept(frame));
}

TEST_F(PicturePurgeUnit, NothingWithoutAModification) {
    int unused = NewPicture();
    rec->modifyCount = 0;
    EXPECT_EQ(PurgeUnusedPictures(rec), 1);
    EXPECT_TRUE(Kept(unused));
}

// Undo and redo put a step's pictures back into the text: a picture
// released (and perhaps reused) meanwhile would come back as another one.
TEST_F(PicturePurgeUnit, UndoStepsKeepTheirPictures) {
    int formats = NewPicture();
    int replaced = NewPicture();
    int deleted = NewPicture();
    int rtf = NewPicture();
    int rtfSpaced = NewPicture();
    int redo = NewPicture();
    int beyond = NewPicture();
    int paragraphs = NewPicture();
    uint16_t f[] = {uint16_t(bold), uint16_t(formats), 0};
    uint16_t r[] = {uint16_t(replaced), 0};
    uint16_t d[] = {uint16_t(deleted), 0};
    uint16_t p[] = {1, uint16_t(paragraphs)};
    std::string text = "{\\rtf1 a\\subpictid" + std::to_string(rtf) + " -}";
    std::string spaced = "{\\rtf1 \\subpictid " + std::to_string(rtfSpaced) + "}";
    std::string redone = "\\subpictid" + std::to_string(redo);
    std::string past = "\\subpictid" + std::to_string(beyond);
    AddUndoStep('F', Block(f, sizeof f), nullptr);
    AddUndoStep('R', Block(r, sizeof r), Block("x", 2));
    AddUndoStep('D', Block(d, sizeof d), Block("a", 2));
    AddUndoStep('D', nullptr, Block(text.c_str(), text.size() + 1));
    AddUndoStep('D', nullptr, Block(spaced.c_str(), spaced.size() + 1));
    AddUndoStep('P', nullptr, nullptr);
    rec->undoParaIds[rec->redoLimit - 1] = Block(p, sizeof p);  // paragraph ids are no format ids
    AddUndoStep('D', nullptr, Block(redone.c_str(), redone.size() + 1));
    rec->undoCount = rec->redoLimit - 1;  // the last step can be redone
    // A slot past the redo limit holds nothing that can come back.
    rec->undoType[rec->redoLimit] = 'D';
    rec->undoText[rec->redoLimit] = Block(past.c_str(), past.size() + 1);

    ASSERT_EQ(PurgeUnusedPictures(rec), 1);
    for (int id : {formats, replaced, deleted, rtf, rtfSpaced, redo}) EXPECT_TRUE(Kept(id)) << id;
    EXPECT_FALSE(Kept(beyond));
    EXPECT_FALSE(Kept(paragraphs));
    EXPECT_EQ(rec->redoLimit, 7) << "the ring is left as it was";
}

// When a step cannot be read, the ring is emptied rather than left naming
// pictures that go.
TEST_F(PicturePurgeUnit, UnreadableUndoStepEmptiesTheRing) {
    int named = NewPicture();
    uint16_t ids[] = {uint16_t(named), 0};
    AddUndoStep('F', Block(ids, sizeof ids), nullptr);
    HGLOBAL discarded = GlobalReAlloc(GlobalAlloc(GMEM_MOVEABLE, 16), 0, GMEM_MOVEABLE);
    ASSERT_NE(discarded, nullptr);
    ASSERT_EQ(GlobalLock(discarded), nullptr);
    AddUndoStep('F', discarded, nullptr);
    ASSERT_EQ(PurgeUnusedPictures(rec), 1);
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(rec->redoLimit, 0);
    EXPECT_FALSE(Kept(named));
}

}  // namespace
