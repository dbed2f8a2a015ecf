// Instances come and go while the host feeds blocks without pause: added to and
// removed from cells and the separate chain, their windows closed, the split
// changed, songs changed, and at last the engine destroyed in the middle of it.
#include <atomic>
#include <random>
#include <thread>

#include "platform/app/Message.h"
#include "tests/plugins/shell/e2e/engine_fixture.h"

namespace plugins_in_engine {
namespace {

TEST_F(PluginsInEngine, InstancesComeAndGoWhileFramesRun) {
    EngineHost& host = Host();
    ASSERT_TRUE(host.AddSubscriber(Bivane(), 0, 0));
    std::atomic<bool> stop{false};
    std::atomic<int32> frames{0}, failures{0};
    // The feeder holds the engine and its table as the player does; after the
    // destroy the engine answers -1.
    std::thread feeder([&, engine = Engine(), ops = host.Ops()] {
        std::vector<int16> loud = NoiseBlock(512, 20000, 1), quiet = NoiseBlock(512, 800, 2);
        for (int32 i = 0; !stop.load(); i++) {
            std::vector<int16>& block = i % 2 ? quiet : loud;
            if (ops->filter(engine, block.data(), int32(block.size()), nullptr) != 0)
                failures++;
            frames++;
        }
    });
    // Whatever happens below, the feeder ends before the test does.
    struct Join {
        std::atomic<bool>& stop;
        std::thread& feeder;
        ~Join() {
            stop.store(true);
            feeder.join();
        }
    } join{stop, feeder};
    auto framesPassed = [&](int32 n) {
        const int32 target = frames.load() + n;
        return eventually([&] { return frames.load() >= target; });
    };

    std::mt19937 random(11);
    int closed = 0;
    for (int round = 0; round < 40; round++) {
        plugin_descriptor* plugin = random() % 2 ? Bivane() : Flarion();
        const int32 chain = random() % 3 == 0 ? -1 : int32(random() % 16);
        EXPECT_TRUE(host.AddSubscriber(plugin, chain, random() % 3));
        if (round % 3 == 0 && host.GetSubscriberCount(chain) > 1) {
            EXPECT_TRUE(host.RemoveSubscriber(chain, random() % uint32(host.GetSubscriberCount(chain))));
        }
        if (round % 5 == 0) {
            // The frontmost plug-in window is closed, if there is one; the lock
            // keeps it alive until the request is posted.
            BWindow* window = fAutomation->FindWindow("VivodaDidid");
            if (window && BLooper::LockLooper(window)) {
                window->PostMessage(B_QUIT_REQUESTED);
                window->Unlock();
                closed++;
            }
        }
        if (round % 7 == 0) {
            BMessage split(kScreenMessage);
            split.AddInt32(VX_MINI_FIELD, int32(random() % 4));
            Engine()->PostMessage(&split);
        }
        if (round % 4 == 0)
            host.FileChanged("/music/next.ogg");
        ASSERT_TRUE(framesPassed(2)) << "frames stopped in round " << round;
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(closed, 0) << "some windows were closed while frames ran";

    // The teardown destroys every instance left while blocks still arrive.
    host.Destroy();
    ASSERT_TRUE(framesPassed(2)) << "blocks after the destroy are refused, not stuck";
}

} // namespace
} // namespace plugins_in_engine
