/*
 * Gives each engine test an empty call record and a fresh plug-in folder, makes the engine on
 * demand and checks the record once it is gone. Frames enter through the host's Filter after the
 * cell threads have parked; messages go through the engine window's own queue. NoticeCounter
 * receives on a looper thread of its own, so the test reads its results through atomics or under a
 * lock.
 */
#include "tests/engine/EngineTest.h"

#include "platform/automation/Automation.h"
#include "platform/interface/Window.h"

void EngineTest::SetUp() {
    Recorder::Get().Reset();
    plugin_folder::Clear();
    plugin_folder::Place(kRecordingImage, "recorder");
}

void EngineTest::TearDown() {
    // The engine goes first: its teardown makes the last destroy calls, which the checks below
    // need in the record.
    fHost.reset();
    for (const RecordedCall& call : Recorder::Get().Calls())
        EXPECT_FALSE(call.afterDestroy)
            << slot_name(call.slot) << " reached instance " << call.instance << " after its destroy";
    EXPECT_EQ(Recorder::Get().LiveInstances(), 0) << "instances outlived the engine";
    Recorder::Get().Reset();
}

EngineHost& EngineTest::Host() {
    if (!fHost)
        fHost = std::make_unique<EngineHost>();
    return *fHost;
}

int32 EngineTest::Frame(int32 count) {
    return Frame(test_block(count));
}

int32 EngineTest::Frame(const int16* samples, int32 count) {
    FFTVisual* engine = Engine();
    EXPECT_TRUE(eventually([&] {
        for (int32 cell = 0; cell < kCellCount; cell++) {
            if (!parked_on(FFTVisualInspector::MiniThread(engine, cell),
                           FFTVisualInspector::CellStart(engine, cell)))
                return false;
        }
        return true;
    })) << "the cell threads did not park";
    // Let the server settle first, so that the frame is copied into the
    // window's final place (a direct-window change still in progress would
    // also hold the frame up). A test that keeps a window busy on purpose
    // only waits out the bound.
    Automation().WaitForIdle();
    return Host().Filter(samples, count);
}

void EngineTest::Post(BMessage* message) {
    ASSERT_EQ(Engine()->PostMessage(message), B_OK);
    // Queued until handled, so the window is idle only once it has been.
    ASSERT_TRUE(eventually([&] { return Engine()->IsIdle(); }));
}

void EngineTest::Split(int32 mode) {
    BMessage message(kScreenMessage);
    message.AddInt32(VX_MINI_FIELD, mode);
    Post(&message);
}

std::vector<void*> EngineTest::Chain(int32 chain) {
    const subscriber_list* node =
        chain < 0 ? FFTVisualInspector::Independent(Engine()) : FFTVisualInspector::Cell(Engine(), chain);
    std::vector<void*> chainData;
    for (; node; node = node->next)
        chainData.push_back(node->data);
    return chainData;
}

std::vector<int16> test_block(int32 count, int32 seed) {
    // A negative count gives an empty block instead of a huge size.
    std::vector<int16> block(count > 0 ? count : 0);
    // A linear congruential sequence, wrapping modulo 2^32: the same seed gives the same block on
    // every run.
    uint32 state = uint32(seed) * 2654435761u + 1;
    for (int16& value : block) {
        state = state * 1664525u + 1013904223u;
        // Takes the high half, because the low bits of such a sequence repeat after short periods.
        value = int16(state >> 16);
    }
    return block;
}

NoticeCounter::NoticeCounter(EngineHost& host)
    : fHost(host), fLooper(new BLooper("notice counter")), fHandler(new Counting) {
    fLooper->Lock();
    fLooper->AddHandler(fHandler);
    fLooper->Unlock();
    fLooper->Run();
    // Registered last, when the handler has a running looper to receive its notices.
    fHost.PseudoAddHandler(fHandler);
}

NoticeCounter::~NoticeCounter() {
    if (fHost.Engine())
        fHost.PseudoRemoveHandler(fHandler);
    // Quit ends the looper's thread, so no message can be in the handler when it is deleted.
    if (fLooper->Lock())
        fLooper->Quit();
    delete fHandler;
}

void NoticeCounter::Counting::MessageReceived(BMessage* message) {
    if (message->what == kChangeNotice) {
        {
            std::lock_guard guard(lock);
            // Stored before the count goes up, so a test that has seen notice n also finds entry
            // n.
            destroysAtNotice.push_back(Recorder::Get().Calls(Slot::Destroy).size());
        }
        notices++;
    } else if (message->what == make_type_code('S', 'E', 'T', 'L')) {
        settled++;
    }
}

std::vector<size_t> NoticeCounter::DestroysAtNotice() {
    std::lock_guard guard(fHandler->lock);
    return fHandler->destroysAtNotice;
}

bool NoticeCounter::Settle() {
    // Read before posting: afterwards the message might already be counted and the wait would
    // never see a rise.
    const int32 before = fHandler->settled;
    BMessage settle(make_type_code('S', 'E', 'T', 'L'));
    if (fLooper->PostMessage(&settle, fHandler) != B_OK)
        return false;
    return eventually([&] { return fHandler->settled > before; });
}
