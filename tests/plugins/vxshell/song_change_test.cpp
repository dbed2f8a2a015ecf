// A song change reaches the visual through the shell: Loudness, loaded from
// "FFT Plugins" as the engine loads it, shows after a change the integrated
// loudness of the new song alone, as an instance that heard only that song.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "loudness/loudness_view.h"
#include "platform/interface/View.h"
#include "tests/plugins/shell/loaded_image.h"

namespace {

using shell_test::LoadedImage;

constexpr int32_t kWidth = 160, kHeight = 120, kBlock = 1024;

// `seconds` of a 1 kHz stereo sine at `dbfs`, in blocks of kBlock frames.
std::vector<std::vector<short>> Song(double dbfs, double seconds) {
    const double amplitude = 32768.0 * std::pow(10.0, dbfs / 20.0);
    std::vector<std::vector<short>> blocks;
    const int64_t frames = std::llround(seconds * 44100.0);
    for (int64_t start = 0; start < frames; start += kBlock) {
        std::vector<short> block(2 * kBlock);
        for (int32_t i = 0; i < kBlock; i++) {
            const double v = amplitude * std::sin(2.0 * M_PI * 1000.0 * double(start + i) / 44100.0);
            block[size_t(2 * i)] = block[size_t(2 * i + 1)] = short(std::lround(v));
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// One Loudness instance in a 160 x 120 cell.
class Instance {
public:
    explicit Instance(const LoadedImage& image) : fImage(image), fMade(image.Instantiate()) {
        fOk = fMade.ops != nullptr &&
              fMade.ops->screen_modified(fMade.data, BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, 0, 0) ==
                  B_OK;
    }
    ~Instance() {
        if (fMade.ops)
            fImage.Destroy(fMade);
    }
    bool Ok() const { return fOk; }
    void Play(const std::vector<std::vector<short>>& song) {
        std::vector<short> frame(2 * kBlock, 0);
        for (const auto& block : song)
            ASSERT_EQ(fMade.ops->direct(fMade.data, fPixels.data(), block.data(), frame.data(), 2 * kBlock,
                                        nullptr),
                      B_OK);
    }
    void NewSong() {
        char path[] = "next.flac";
        fMade.ops->file_changed(fMade.data, path);
    }
    // The integrated loudness meter's pixels in the last picture.
    std::vector<uint32_t> IntegratedMeter() const {
        const loudness::Box box = loudness::MakeLayout(kWidth, kHeight).meters[2];
        std::vector<uint32_t> out;
        for (int32_t y = box.top; y <= box.bottom; y++)
            for (int32_t x = box.left; x <= box.right; x++)
                out.push_back(fPixels[size_t(y) * kWidth + size_t(x)]);
        return out;
    }

private:
    const LoadedImage& fImage;
    LoadedImage::Made fMade;
    bool fOk = false;
    std::vector<uint32_t> fPixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0);
};

TEST(SongChange, LoudnessShowsTheIntegratedLoudnessOfTheNewSongAlone) {
    LoadedImage image("loudness");
    ASSERT_GE(image.Image(), 0) << shell_test::PluginPath("loudness");
    const auto loud = Song(-14, 12), quiet = Song(-30, 12);
    Instance changed(image), unchanged(image), fresh(image);
    ASSERT_TRUE(changed.Ok() && unchanged.Ok() && fresh.Ok());
    changed.Play(loud);
    changed.NewSong();
    changed.Play(quiet);
    unchanged.Play(loud);
    unchanged.Play(quiet);
    fresh.NewSong();
    fresh.Play(quiet);
    ASSERT_FALSE(fresh.IntegratedMeter().empty());
    EXPECT_EQ(changed.IntegratedMeter(), fresh.IntegratedMeter());
    // Without the change both songs count: the meter stands higher.
    EXPECT_NE(unchanged.IntegratedMeter(), fresh.IntegratedMeter());
}

} // namespace
