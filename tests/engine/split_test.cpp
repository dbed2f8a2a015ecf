// The screen split: 'SCRN' stores the mode, clears the picture and tells every
// cell subscriber its new cell.

#include <string.h>

#include "platform/interface/Bitmap.h"
#include "tests/engine/EngineTest.h"

namespace {

using SplitTest = EngineTest;

// Under the data lock, as the engine writes the picture: the direct
// connection's thread may be copying it to the screen meanwhile.
void scribble(FFTVisual* engine, BBitmap* bitmap) {
    const sem_id lock = FFTVisualInspector::DataLock(engine);
    ASSERT_EQ(acquire_sem(lock), B_OK);
    memset(bitmap->Bits(), 0xA5, bitmap->BitsLength());
    release_sem(lock);
}

bool cleared(BBitmap* bitmap) {
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    for (int32 i = 0; i < bitmap->BitsLength(); i++) {
        if (bits[i] != 0)
            return false;
    }
    return true;
}

TEST_F(SplitTest, EveryCellSubscriberIsToldInCellAndChainOrder) {
    // Two subscribers in a few cells, one in the separate chain.
    for (int32 cell : {0, 17, 40, 63}) {
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), cell, 9));
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), cell, 9));
    }
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-bare"), 30, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    std::vector<std::pair<int32, void*>> expected;
    for (int32 cell : {0, 17, 40, 63}) {
        for (void* data : Chain(cell))
            expected.emplace_back(cell, data);
    }
    BBitmap* bitmap = FFTVisualInspector::Bitmap(Engine());

    struct Case {
        int32 mode;
        BRect cell;
    };
    const Case cases[] = {
        {2, BRect(0, 0, 159, 119)}, {2, BRect(0, 0, 159, 119)}, // the same mode again tells again
        {3, BRect(0, 0, 79, 59)},   {1, BRect(0, 0, 319, 239)}, {0, BRect(0, 0, 639, 479)},
    };
    for (const Case& c : cases) {
        Recorder::Get().ClearCalls();
        scribble(Engine(), bitmap);
        Split(c.mode);
        EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), c.mode);
        EXPECT_TRUE(cleared(bitmap)) << "mode " << c.mode;
        std::vector<std::pair<int32, void*>> told;
        for (const RecordedCall& call : Recorder::Get().Calls(Slot::ScreenModified)) {
            told.emplace_back(call.cell, call.data);
            EXPECT_EQ(call.rect, c.cell);
            EXPECT_EQ(call.mode, c.mode);
            EXPECT_EQ(call.space, bitmap->ColorSpace());
            EXPECT_EQ(call.thread, Engine()->Thread()) << "told on the window's thread";
        }
        EXPECT_EQ(told, expected) << "mode " << c.mode;
    }
}

TEST_F(SplitTest, AModeOutsideTheFourIsStoredAndClearsThePictureButTellsNobody) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    BBitmap* bitmap = FFTVisualInspector::Bitmap(Engine());
    for (int32 mode : {4, -2}) {
        Recorder::Get().ClearCalls();
        scribble(Engine(), bitmap);
        Split(mode);
        EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), mode);
        EXPECT_TRUE(cleared(bitmap));
        EXPECT_TRUE(Recorder::Get().Calls().empty());
    }
}

TEST_F(SplitTest, ASplitMessageWithoutAModeSelectsTheWholePicture) {
    Split(3);
    BMessage bare(kScreenMessage);
    Post(&bare);
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 0);
}

TEST_F(SplitTest, ASplitWaitsForTheDataLock) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    const sem_id lock = FFTVisualInspector::DataLock(Engine());
    ASSERT_EQ(acquire_sem(lock), B_OK);
    BMessage split(kScreenMessage);
    split.AddInt32(VX_MINI_FIELD, 2);
    Recorder::Get().ClearCalls();
    ASSERT_EQ(Engine()->PostMessage(&split), B_OK);
    // The window's thread parks on the lock and tells nobody meanwhile.
    ASSERT_TRUE(eventually([&] {
        thread_info info;
        return get_thread_info(Engine()->Thread(), &info) == B_OK && info.sem == lock;
    }));
    EXPECT_TRUE(Recorder::Get().Calls().empty());
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 0);
    release_sem(lock);
    ASSERT_TRUE(eventually([&] { return Engine()->IsIdle(); }));
    EXPECT_EQ(FFTVisualInspector::MiniMode(Engine()), 2);
    EXPECT_EQ(Recorder::Get().Calls(Slot::ScreenModified).size(), 1u);
}

} // namespace
