// The frame hand-off and the render workers: which subscriber draws where, on
// which thread, with which frame, and what their answers do.

#include <map>
#include <set>

#include "engine/frame_transform.h"
#include "platform/interface/Bitmap.h"
#include "tests/engine/EngineTest.h"

namespace {

using RenderTest = EngineTest;

// The frame the transform makes of `block`.
std::vector<int16> expected_frame(const std::vector<int16>& block) {
    // Uses the engine's own transform, so a match proves the hand-off and not the arithmetic; the
    // worked examples below check that against literal values. The extra element keeps both
    // vectors non-empty when there are no pairs.
    const int32 count = int32(block.size());
    std::vector<float> left(SpectrumPairCount(count) + 1), right(SpectrumPairCount(count) + 1);
    TransformSpectrum(block.data(), count, left.data(), right.data());
    std::vector<int16> frame(count);
    FillSpectrumFrame(left.data(), right.data(), count, frame.data());
    return frame;
}

// One subscriber in a cell and one in the separate chain, so each block must give exactly one
// direct and one window_filter.
TEST_F(RenderTest, EveryChainGetsTheFrameAndTheBlockItWasMadeFrom) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    // A count of 0 is a frame like the others: both subscribers are still called, with nothing in
    // the frame.
    for (int32 count : {0, 2, 8, 64, 512, 4096}) {
        Recorder::Get().ClearCalls();
        const std::vector<int16> block = test_block(count, count);
        ASSERT_EQ(Frame(block), 0);
        const auto drawn = Recorder::Get().Calls(Slot::Direct);
        const auto windowed = Recorder::Get().Calls(Slot::WindowFilter);
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(windowed.size(), 1u);
        for (const RecordedCall& call : {drawn[0], windowed[0]}) {
            EXPECT_EQ(call.count, count);
            EXPECT_EQ(call.samples, block.data()) << "the host's own block";
            EXPECT_EQ(call.frame, count ? expected_frame(block) : std::vector<int16>());
        }
    }
}

TEST_F(RenderTest, FramesOfTheWorkedExamples) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    struct Case {
        std::vector<int16> block;
        std::vector<int16> frame;
    };
    // A frame has as many values as its block. The last two blocks begin with the eight values of
    // the first, so their frames repeat its eight results and are filled up with one 0 for nine
    // values and two for ten.
    const Case cases[] = {
        {{32767, 0, 0, 32767, 0, 0, 0, 0}, {16383, 16383, 16383, 0, 16383, -16383, 16383, 0}},
        {{-32768, 32767}, {-32767, 32767}},
        // An odd last value and the pairs past the largest power of two reach
        // the plug-ins as 0.
        {{32767, 0, 7}, {32767, 0, 0}},
        {{32767, 0, 0, 32767, 0, 0, 0, 0, 5}, {16383, 16383, 16383, 0, 16383, -16383, 16383, 0, 0}},
        {{32767, 0, 0, 32767, 0, 0, 0, 0, 100, 100}, {16383, 16383, 16383, 0, 16383, -16383, 16383, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(c.block), 0);
        const auto drawn = Recorder::Get().Calls(Slot::Direct);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].frame, c.frame);
    }
}

TEST_F(RenderTest, ANegativeCountOrMissingSamplesMakeAnEmptyFrame) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    const std::vector<int16> block = test_block(16);
    struct Case {
        const int16* samples;
        int32 count;
    };
    // Each bad input still wakes the subscriber once, with count 0: the negative count is not
    // passed on, nor is the 16 that came without samples.
    for (const Case& c : {Case{block.data(), -16}, Case{nullptr, 16}, Case{nullptr, 0}}) {
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(c.samples, c.count), 0);
        const auto drawn = Recorder::Get().Calls(Slot::Direct);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].count, 0);
    }
}

TEST_F(RenderTest, ABlockIsDroppedWhileTheDataLockIsHeldAndRefusedOnceQuitting) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    Recorder::Get().ClearCalls();
    const sem_id lock = FFTVisualInspector::DataLock(Engine());
    // The test's own thread holds the semaphore, so a Frame that waited for it would hang here
    // instead of dropping the block.
    ASSERT_EQ(acquire_sem(lock), B_OK);
    // A dropped block answers 0, just like a drawn one, so only the record can tell them apart.
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(), 0);
    release_sem(lock);
    EXPECT_TRUE(Recorder::Get().Calls().empty()) << "nothing drawn for a dropped block";
    int32 count = -1;
    ASSERT_EQ(get_sem_count(lock, &count), B_OK);
    // Back at 1 means the dropped blocks released nothing they had not acquired. A count of 2
    // would let two threads in at once.
    EXPECT_EQ(count, 1);

    // The drops leave nothing behind: the next block is drawn once, not three times.
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Recorder::Get().Calls(Slot::Direct).size(), 1u);
}

TEST_F(RenderTest, EachActiveCellDrawsItsOwnRegionOnItsOwnThread) {
    for (int32 cell = 0; cell < kCellCount; cell++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), cell, 0));
    for (int32 mode : {0, 1, 2, 3}) {
        Split(mode);
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        BBitmap* bitmap = FFTVisualInspector::Bitmap(Engine());
        // Modes 0 to 3 split the picture into 1, 4, 16 and 64 cells.
        const int32 active = 1 << (2 * mode);
        // The same shift divides the bitmap evenly among the active cells. In mode 2 each has a
        // sixteenth of the bytes, and cell 3 starts at three sixteenths.
        const uintptr_t len = uintptr_t(bitmap->BitsLength()) >> (2 * mode);
        std::set<int32> cells;
        // The recorded cell comes from the subscriber's latest screen_modified, so a cell other
        // than 0 passes only if it was told its place before it drew.
        for (const RecordedCall& call : Recorder::Get().Calls(Slot::Direct)) {
            EXPECT_TRUE(cells.insert(call.cell).second) << "cell " << call.cell << " drawn twice";
            EXPECT_LT(call.cell, active);
            EXPECT_EQ(call.bits, static_cast<uint8*>(bitmap->Bits()) + call.cell * len) << "mode " << mode;
            EXPECT_EQ(call.thread, FFTVisualInspector::MiniThread(Engine(), call.cell));
            EXPECT_EQ(call.threadName, "Mini Window Thread");
        }
        // The cells seen are distinct and below active, so a full count means that none was left
        // out.
        EXPECT_EQ(int32(cells.size()), active) << "mode " << mode;
    }
}

// Cells leave and come back into use, by the split and by their chains: each
// frame every cell in use is drawn once, on its own thread, and no other; the
// others wait where no frame wakes them.
TEST_F(RenderTest, CellsThatLeaveAndComeBackIntoUseDrawOnTheirOwnThreads) {
    for (int32 cell = 0; cell < kCellCount; cell++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), cell, 0));
    struct Step {
        int32 mode;
        int32 emptied; // a cell whose chain is emptied first, or -1
        int32 filled;  // a cell whose chain is filled first, or -1
    };
    // Each step changes one chain at most and then splits. Step 3 empties cell 5 in mode 2,
    // leaving 15 of 16 cells to draw; step 5 fills it again in mode 0, where it must stay idle.
    // Step 6 empties cell 0 in mode 3, so 63 cells draw, and step 7 brings it back for 64.
    const Step steps[] = {{3, -1, -1}, {0, -1, -1}, {2, 5, -1}, {2, -1, -1},
                          {0, -1, 5},  {3, 0, -1},  {3, -1, 0}};
    // Mirrors which chains have a subscriber, whether or not the current split shows their cell.
    std::set<int32> used;
    for (int32 cell = 0; cell < kCellCount; cell++)
        used.insert(cell);
    for (const Step& step : steps) {
        if (step.emptied >= 0) {
            ASSERT_TRUE(Host().RemoveSubscriber(step.emptied, 0));
            used.erase(step.emptied);
        }
        if (step.filled >= 0) {
            ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), step.filled, 0));
            used.insert(step.filled);
        }
        Split(step.mode);
        // The first frame follows the change at once; the second shows that the wake-ups are still
        // in balance after it.
        for (int frame = 0; frame < 2; frame++) {
            Recorder::Get().ClearCalls();
            ASSERT_EQ(Frame(), 0);
            std::set<int32> drawn;
            for (const RecordedCall& call : Recorder::Get().Calls(Slot::Direct)) {
                EXPECT_TRUE(drawn.insert(call.cell).second) << "cell " << call.cell << " drawn twice";
                EXPECT_EQ(call.thread, FFTVisualInspector::MiniThread(Engine(), call.cell));
            }
            std::set<int32> expected;
            for (int32 cell : used) {
                // A cell draws only if the split includes it and its chain is filled.
                if (cell < (1 << (2 * step.mode)))
                    expected.insert(cell);
            }
            EXPECT_EQ(drawn, expected) << "mode " << step.mode << ", frame " << frame;
        }
        // The threads with nothing to draw wait where no frame wakes them.
        for (int32 cell = 0; cell < kCellCount; cell++) {
            const bool inUse = cell < (1 << (2 * step.mode)) && used.count(cell);
            const sem_id start = FFTVisualInspector::CellStart(Engine(), cell);
            // Both directions are checked: an idle cell must have the idle semaphore as its start,
            // and a cell in use must have another one.
            EXPECT_EQ(start == FFTVisualInspector::IdleSem(Engine(), cell), !inUse) << "cell " << cell;
            const thread_id thread = FFTVisualInspector::MiniThread(Engine(), cell);
            // Polled, because a worker may still be on its way back to its semaphore when Frame
            // returns.
            EXPECT_TRUE(eventually([&] { return parked_on(thread, start); })) << "cell " << cell;
        }
    }
}

TEST_F(RenderTest, ASplitOutsideTheFourModesDrawsNoCell) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    // Taken through the cell formula, mode 4 would mean 256 cells, and for -1 and 99 the shift
    // itself has no meaning. The separate chain does not depend on the split and gets its frame
    // all the same.
    for (int32 mode : {4, -1, 99}) {
        Split(mode);
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        EXPECT_TRUE(Recorder::Get().Calls(Slot::Direct).empty()) << "mode " << mode;
        EXPECT_EQ(Recorder::Get().Calls(Slot::WindowFilter).size(), 1u);
    }
}

// What each frame of a turn-taking run answers and expects, in cell 0's chain
// of three: the answer of whoever draws, and (restart?, who draws) seen.
TEST_F(RenderTest, TheSubscribersOfACellTakeTurns) {
    // Position 99 lies past the end of the chain. The checks below go by the order that Chain
    // reports, not by the order of adding.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 99));
    const std::vector<void*> chain = Chain(0);
    struct Step {
        int32 answer;
        bool restart; // the head's restart comes first in this frame
        int drawer;   // index in the chain
    };
    // An answer takes effect in the next frame: 0 keeps the turn and B_TIMED_OUT passes it on. The
    // head passes in the second frame, so index 1 draws in the third. When index 2 passes in the
    // fifth, the turn wraps round and the sixth opens with the head's restart.
    const Step steps[] = {
        {0, true, 0},
        {B_TIMED_OUT, false, 0},
        {0, false, 1},
        {B_TIMED_OUT, false, 1},
        {B_TIMED_OUT, false, 2},
        {0, true, 0},
        {B_TIMED_OUT, false, 0},
        {B_TIMED_OUT, false, 1},
        {B_TIMED_OUT, false, 2},
        {B_TIMED_OUT, true, 0},
    };
    for (const Step& step : steps) {
        RecorderBehaviour behaviour;
        behaviour.direct = [&](const RecordedCall&) { return step.answer; };
        Recorder::Get().SetBehaviour(behaviour);
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        const auto calls = Recorder::Get().Calls();
        // A frame in which the subscriber passes still has a single direct: the successor does not
        // draw in its place until the next one.
        ASSERT_EQ(calls.size(), step.restart ? 2u : 1u);
        if (step.restart) {
            EXPECT_EQ(calls[0].slot, Slot::Restart);
            EXPECT_EQ(calls[0].data, chain[0]);
            // Cell 0's region begins at the first byte of the bitmap.
            EXPECT_EQ(calls[0].bits, FFTVisualInspector::Bitmap(Engine())->Bits());
        }
        EXPECT_EQ(calls.back().slot, Slot::Direct);
        EXPECT_EQ(calls.back().data, chain[step.drawer]);
    }
}

// In a chain of one the turn passes back to the same subscriber, so every frame opens a new round
// and both calls are seen each time.
TEST_F(RenderTest, ALoneSubscriberThatAlwaysPassesIsRestartedAndCalledEveryFrame) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    RecorderBehaviour behaviour;
    behaviour.direct = [](const RecordedCall&) { return int32(B_TIMED_OUT); };
    Recorder::Get().SetBehaviour(behaviour);
    for (int frame = 0; frame < 4; frame++) {
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        const auto calls = Recorder::Get().Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].slot, Slot::Restart);
        EXPECT_EQ(calls[1].slot, Slot::Direct);
    }
}

TEST_F(RenderTest, ACellSubscriberWithoutDirectKeepsTheTurnAndDrawsNothing) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-nodirect"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 1));
    for (int frame = 0; frame < 3; frame++) {
        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        const auto calls = Recorder::Get().Calls();
        // The first frame restarts the head, which then has no direct to call. A missing direct
        // counts as keeping the turn: if it counted as passing, rec-full would draw in the second
        // frame.
        ASSERT_EQ(calls.size(), frame == 0 ? 1u : 0u);
        if (frame == 0) {
            EXPECT_EQ(calls[0].slot, Slot::Restart);
        }
    }
    // Having no direct is not a failure either, so neither subscriber is removed.
    EXPECT_EQ(Host().GetSubscriberCount(0), 2);
}

TEST_F(RenderTest, AFailingCellSubscriberIsRemovedInItsFrame) {
    // Cell 5 is in use only from mode 2 upwards, which has 16 cells; mode 1 stops at cell 3.
    Split(3);
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 5, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 5, 1));
    const std::vector<void*> chain = Chain(5);
    NoticeCounter notices(Host());

    // Any answer but 0 and B_TIMED_OUT is a failure, so positive values are tried along with
    // negative ones.
    for (int32 failure : {-1, 1, INT32_MAX, int32(B_BAD_VALUE)}) {
        // Every round costs the chain one subscriber, so from the second round on it has to be
        // filled up to two again.
        if (Chain(5).size() < 2) {
            ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 5, 99));
            ASSERT_TRUE(notices.Settle()); // the add's own notice
        }
        // The survivor of one round is the head of the next and already has the turn, which is why
        // before[0] is the one that draws and fails.
        const std::vector<void*> before = Chain(5);
        RecorderBehaviour behaviour;
        // Only the head fails. Its successor answers 0, so it stays in the chain as the next
        // round's head.
        behaviour.direct = [&](const RecordedCall& call) { return call.data == before[0] ? failure : 0; };
        Recorder::Get().SetBehaviour(behaviour);
        Recorder::Get().ClearCalls();
        const int32 noticesBefore = notices.Count();
        ASSERT_EQ(Frame(), 0);
        const auto destroyed = Recorder::Get().Calls(Slot::Destroy);
        ASSERT_EQ(destroyed.size(), 1u) << "answer " << failure;
        EXPECT_EQ(destroyed[0].data, before[0]);
        // The removal runs on the cell's own worker, so the subscriber is gone from the chain by
        // the time Frame returns.
        EXPECT_EQ(destroyed[0].thread, FFTVisualInspector::MiniThread(Engine(), 5)) << "within the frame";
        EXPECT_EQ(Chain(5), std::vector<void*>(before.begin() + 1, before.end()));
        // The notice may arrive after the frame, so it is waited for; the chain itself is checked
        // at once.
        ASSERT_TRUE(eventually([&] { return notices.Count() == noticesBefore + 1; }));

        Recorder::Get().ClearCalls();
        ASSERT_EQ(Frame(), 0);
        const auto calls = Recorder::Get().Calls();
        // The successor inherits the turn in mid-round. A restart belongs to the start of a round,
        // so its direct is the only call.
        ASSERT_EQ(calls.size(), 1u) << "the successor draws, without a restart";
        EXPECT_EQ(calls[0].slot, Slot::Direct);
        EXPECT_EQ(calls[0].data, before[1]);
    }
}

TEST_F(RenderTest, TheSeparateChainDrawsEveryMemberAndDropsFailuresInTheSameFrame) {
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 99));
    const std::vector<void*> chain = Chain(-1);
    NoticeCounter notices(Host());
    RecorderBehaviour behaviour;
    // The second member fails and the third answers B_TIMED_OUT. This chain has no turns to pass,
    // so both answers lead to removal.
    behaviour.windowFilter = [&](const RecordedCall& call) {
        return call.data == chain[1] ? -1 : call.data == chain[2] ? int32(B_TIMED_OUT) : 0;
    };
    Recorder::Get().SetBehaviour(behaviour);
    ASSERT_EQ(Frame(), 0);
    std::vector<void*> order;
    for (const RecordedCall& call : Recorder::Get().Calls(Slot::WindowFilter)) {
        order.push_back(call.data);
        EXPECT_EQ(call.thread, FFTVisualInspector::IndependentThread(Engine()));
        EXPECT_EQ(call.threadName, "Separate Window Thread");
    }
    // All four are called in order, so taking out the second during the walk does not make it skip
    // the third.
    EXPECT_EQ(order, chain);
    EXPECT_EQ(Chain(-1), (std::vector<void*>{chain[0], chain[3]}));
    // Two members were removed, and each removal gives a notice of its own.
    ASSERT_TRUE(eventually([&] { return notices.Count() == 2; }));

    Recorder::Get().ClearCalls();
    ASSERT_EQ(Frame(), 0);
    order.clear();
    for (const RecordedCall& call : Recorder::Get().Calls(Slot::WindowFilter))
        order.push_back(call.data);
    EXPECT_EQ(order, (std::vector<void*>{chain[0], chain[3]}));
}

TEST_F(RenderTest, ASongChangeReachesOnlyTheDrawingSubscribers) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 0, 1));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 3, 0)); // a cell mode 0 leaves out
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-bare"), 7, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 0));
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), -1, 1));
    const std::vector<void*> cell0 = Chain(0), separate = Chain(-1);
    // Answers the instances that were told of the song, in the order they were told, and checks
    // the path each of them got.
    auto told = [&](const char* path) {
        Recorder::Get().ClearCalls();
        Host().FileChanged(path);
        std::vector<void*> who;
        for (const RecordedCall& call : Recorder::Get().Calls(Slot::FileChanged)) {
            EXPECT_EQ(call.path, path);
            who.push_back(call.data);
        }
        return who;
    };
    // A cell's subscriber becomes current by a frame, and none has been fed so far. Members of the
    // separate chain need no turn and are told from the start.
    EXPECT_EQ(told("/music/one.flac"), separate) << "no cell has a current subscriber yet";

    ASSERT_EQ(Frame(), 0);
    // The frame made cell 0's head current, so it is told first and the separate chain after it.
    // The second subscriber of cell 0 is waiting for its turn, and cells 3 and 7 lie outside mode
    // 0.
    EXPECT_EQ(told("/music/two.flac"), (std::vector<void*>{cell0[0], separate[0], separate[1]}));

    RecorderBehaviour behaviour;
    behaviour.direct = [](const RecordedCall&) { return int32(B_TIMED_OUT); };
    Recorder::Get().SetBehaviour(behaviour);
    ASSERT_EQ(Frame(), 0);
    // The head drew this frame and passed, so the turn is already with cell0[1], which is told
    // although it has not drawn yet.
    EXPECT_EQ(told("/music/three.flac"), (std::vector<void*>{cell0[1], separate[0], separate[1]}));
}

// Cell 1 is outside mode 0, no frame has been fed and the separate chain is empty. The whole
// record is checked, so a song change must not cause calls to other slots either.
TEST_F(RenderTest, NothingIsToldWithoutDrawingSubscribers) {
    ASSERT_TRUE(Host().AddSubscriber(Plugin("rec-full"), 1, 0));
    Recorder::Get().ClearCalls();
    Host().FileChanged("/music/one.flac");
    EXPECT_TRUE(Recorder::Get().Calls().empty());
}

} // namespace
