// The fixture of the engine tests: a fresh record, a "FFT Plugins" folder
// holding the recording image, and one engine made on first use.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/app/Looper.h"
#include "tests/engine/EngineHost.h"
#include "tests/engine/recorder/Recorder.h"
#include "tests/support/Wait.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Destroys the engine and checks that no instance outlived it and that no
    // call reached an instance after its destroy.
    void TearDown() override;

    EngineHost& Host();
    FFTVisual* Engine() { return Host().Engine(); }
    plugin_descriptor* Plugin(const char* id) { return Host().Plugin(id); }

    // One block through filter, after every cell thread has parked again: a
    // thread still on its way back could lose its unit of the frame to a faster
    // one, which would then draw its own cell twice. The filter's result.
    int32 Frame(int32 count = 64);
    int32 Frame(const int16* samples, int32 count);
    int32 Frame(const std::vector<int16>& block) { return Frame(block.data(), int32(block.size())); }
    // Posts a message to the engine window and waits until it is handled.
    void Post(BMessage* message);
    // 'SCRN' with "Mini" = mode.
    void Split(int32 mode);

    // The instance pointers of a chain, head first.
    std::vector<void*> Chain(int32 chain);

    std::unique_ptr<EngineHost> fHost;
};

// A block of `count` values that is not all zero.
std::vector<int16> test_block(int32 count, int32 seed = 1);

// A looper with one handler that counts the change notices it receives,
// registered with an engine for as long as it exists.
class NoticeCounter {
public:
    explicit NoticeCounter(EngineHost& host);
    // Unregisters before the handler goes.
    ~NoticeCounter();
    NoticeCounter(const NoticeCounter&) = delete;
    NoticeCounter& operator=(const NoticeCounter&) = delete;

    BHandler* Handler() const { return fHandler; }
    int32 Count() const { return fHandler->notices; }
    // The number of destroy calls recorded when each notice arrived.
    std::vector<size_t> DestroysAtNotice();
    // Waits until every message posted to the looper so far has been handled.
    bool Settle();

private:
    struct Counting : BHandler {
        Counting() : BHandler("notice counter") {}
        void MessageReceived(BMessage* message) override;
        std::atomic<int32> notices{0};
        std::atomic<int32> settled{0};
        std::mutex lock;
        std::vector<size_t> destroysAtNotice;
    };
    EngineHost& fHost;
    BLooper* fLooper;
    Counting* fHandler;
};
