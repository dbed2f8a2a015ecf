/*
 * Gives each engine test an application object, the built plug-in images and its own engine. The
 * environment at the top sets up the application and the plug-in folder once for the whole
 * program, while the fixture makes the automation per test and the engine on first use. A test
 * sends blocks through Frame and reads the results from the subscriber lists, the windows or a
 * screenshot. The functions at the end make input blocks and compute the spectrum to expect from
 * them.
 */
#include "tests/plugins/shell/e2e/engine_fixture.h"

#include <cmath>
#include <filesystem>

#include "engine/frame_transform.h"
#include "platform/app/Application.h"
#include "platform/server/AppServer.h"

namespace plugins_in_engine {

namespace {

// The test program plays the host player: one application object, whose file is
// where the engine looks for "FFT Plugins", and the real images in that folder.
class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        new BApplication("application/x-vnd.vortaxis-plugin-engine-tests");
        plugin_folder::Clear();
        plugin_folder::Place("bivane", "bivane");
        plugin_folder::Place("flarion", "flarion");
    }
    void TearDown() override {
        plugin_folder::Remove();
        delete be_app;
        // Every engine and window is gone: no window server runs on into the
        // program's exit.
        EXPECT_EQ(app_server_stop(), B_OK);
    }
};

// Registered during static initialization, so before the tests run. googletest takes ownership and
// deletes the object, so nothing here may.
const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

} // namespace

rgb_color Shot::At(int32 x, int32 y) const {
    // Rows follow each other without padding: at width 640 the pixel (2, 1) starts at (640 + 2) *
    // 3 = 1926. x and y must lie inside the picture.
    const uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return make_color(p[0], p[1], p[2]);
}

void PluginsInEngine::SetUp() {
    fAutomation = std::make_unique<Automation>();
}

void PluginsInEngine::TearDown() {
    // The engine ends before the automation, and both before the configure call, whose failure is
    // taken to mean that a window is still open.
    fHost.reset();
    fAutomation.reset();
    EXPECT_EQ(app_server_configure(server_config_from_environment()), B_OK) << "a window outlived the engine";
}

EngineHost& PluginsInEngine::Host() {
    if (!fHost)
        fHost = std::make_unique<EngineHost>();
    return *fHost;
}

int32 PluginsInEngine::Frame(const std::vector<int16>& block) {
    FFTVisual* engine = Engine();
    // EXPECT, because ASSERT cannot leave a function that returns a value. After a timeout the
    // block is still sent, with the test already marked as failed.
    EXPECT_TRUE(eventually([&] {
        for (int32 cell = 0; cell < kCellCount; cell++)
            if (!parked_on(FFTVisualInspector::MiniThread(engine, cell),
                           FFTVisualInspector::CellStart(engine, cell)))
                return false;
        return true;
    })) << "the cell threads did not park";
    return Host().Filter(block);
}

void PluginsInEngine::Split(int32 mode) {
    BMessage message(kScreenMessage);
    message.AddInt32(VX_MINI_FIELD, mode);
    ASSERT_EQ(Engine()->PostMessage(&message), B_OK);
    // Posting only queues the message, so the mode is read once the engine is idle again.
    ASSERT_TRUE(eventually([&] { return Engine()->IsIdle(); }));
    ASSERT_EQ(FFTVisualInspector::MiniMode(Engine()), mode);
}

PluginWindow* PluginsInEngine::Instance(int32 chain, int32 position) {
    const subscriber_list* node =
        chain < 0 ? FFTVisualInspector::Independent(Engine()) : FFTVisualInspector::Cell(Engine(), chain);
    for (int32 i = 0; i < position && node; i++)
        node = node->next;
    return node ? static_cast<PluginWindow*>(node->data) : nullptr;
}

PluginWindow* PluginsInEngine::Current(int32 cell) {
    const subscriber_list* node = FFTVisualInspector::Cursor(Engine(), cell);
    return node ? static_cast<PluginWindow*>(node->data) : nullptr;
}

Shot PluginsInEngine::Screen() {
    Shot shot;
    EXPECT_EQ(fAutomation->WaitForIdle(), B_OK);
    EXPECT_EQ(fAutomation->ReadScreen(&shot.rgb, &shot.width, &shot.height), B_OK);
    return shot;
}

void PluginsInEngine::SaveScreen(const std::string& name) {
    app_info info;
    ASSERT_EQ(be_app->GetAppInfo(&info), B_OK);
    const std::filesystem::path folder = std::filesystem::path(info.ref.path).parent_path() / "shots";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(fAutomation->Screenshot((folder / (name + ".png")).c_str()), B_OK);
}

std::vector<int16> SpectrumOf(const std::vector<int16>& block) {
    const int32 count = int32(block.size());
    std::vector<float> left(size_t(SpectrumPairCount(count))), right(left.size());
    TransformSpectrum(block.data(), count, left.data(), right.data());
    std::vector<int16> frame(block.size());
    FillSpectrumFrame(left.data(), right.data(), count, frame.data());
    return frame;
}

std::vector<int16> ToneBlock(int32 count, int32 period, int16 amplitude) {
    std::vector<int16> block(static_cast<size_t>(count));
    for (int32 k = 0; k < count / 2; k++) {
        block[size_t(k) * 2] = int16(std::lround(amplitude * std::sin(2 * M_PI * k / period)));
        // With period 16 and amplitude 9000, pairs 0 to 7 hold 9000 and pairs 8 to 15 hold -9000.
        // The period must be at least 2, or period / 2 becomes a zero divisor.
        block[size_t(k) * 2 + 1] = int16((k / (period / 2)) % 2 ? -amplitude : amplitude);
    }
    return block;
}

std::vector<int16> NoiseBlock(int32 count, int16 amplitude, uint32 seed) {
    std::vector<int16> block(static_cast<size_t>(count));
    uint32 state = seed * 2654435761u + 1;
    for (int16& value : block) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits are taken because the low bits of such a generator repeat after a few
        // steps. For amplitude 800 the remainder by 1601 is 0 to 1600, shifted to -800 to 800.
        value = int16(int32(state >> 16) % (2 * amplitude + 1) - amplitude);
    }
    return block;
}

} // namespace plugins_in_engine
