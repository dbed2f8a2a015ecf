// Destroying the engine while the host's audio thread keeps sending blocks:
// the frame in progress ends, no frame starts after the teardown, every
// instance is destroyed once, and nothing is left behind.

#include <thread>

#include "tests/engine/EngineTest.h"

namespace {

using TeardownTest = EngineTest;

TEST_F(TeardownTest, DestroyWhileBlocksArriveOnAnotherThread) {
    for (int round = 0; round < 4; round++) {
        Recorder::Get().Reset();
        EngineHost* host = new EngineHost;
        visual_ops_host* ops = host->Ops();
        FFTVisual* engine = host->Engine();
        // Every cell drawing, and the separate chain.
        BMessage split(kScreenMessage);
        split.AddInt32(VX_MINI_FIELD, 3);
        ASSERT_EQ(engine->PostMessage(&split), B_OK);
        for (int32 cell = 0; cell < kCellCount; cell += 3)
            ASSERT_TRUE(host->AddSubscriber(host->Plugin("rec-full"), cell, 0));
        ASSERT_TRUE(host->AddSubscriber(host->Plugin("rec-full"), -1, 0));
        ASSERT_TRUE(host->AddSubscriber(host->Plugin("rec-full"), -1, 0));

        // Some frames dwell in a plug-in so that the teardown meets one in progress.
        std::atomic<int32> drawn{0};
        RecorderBehaviour behaviour;
        behaviour.inDirect = [&](const RecordedCall& call) {
            if (call.cell == 0 && drawn.fetch_add(1) % 4 == round % 4)
                snooze(2000);
        };
        Recorder::Get().SetBehaviour(behaviour);

        // The host's audio thread: blocks until the engine refuses them. It
        // never learns of the destroy otherwise.
        std::atomic<int32> refused{0};
        std::thread audio([&] {
            const std::vector<int16> block = test_block(256, round);
            while (ops->filter(engine, const_cast<short*>(block.data()), int32(block.size()), nullptr) == 0) {
            }
            refused++;
        });
        ASSERT_TRUE(eventually([&] { return drawn.load() > 8; }));
        // Also a split and a song change on their way while the engine goes.
        ASSERT_EQ(engine->PostMessage(&split), B_OK);
        host->FileChanged("/music/last.flac");
        host->Destroy();
        const size_t callsAtDestroy = Recorder::Get().Calls().size();
        audio.join();
        delete host;

        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(Recorder::Get().Calls().size(), callsAtDestroy)
            << "nothing reached a plug-in after destroy";
        EXPECT_EQ(Recorder::Get().LiveInstances(), 0);
        EXPECT_EQ(Recorder::Get().Calls(Slot::Destroy).size(),
                  Recorder::Get().Calls(Slot::Instantiate).size());
        for (const RecordedCall& call : Recorder::Get().Calls())
            ASSERT_FALSE(call.afterDestroy) << slot_name(call.slot) << " after destroy";
    }
}

} // namespace
