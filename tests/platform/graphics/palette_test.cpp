/*
 * Checks the fixed colour palette and the lookup that turns an RGB colour into a palette index.
 * The entries are checked for opacity and distinctness, and looked-up colours are measured by
 * their straight-line distance in RGB. A full search through the palette serves as the reference
 * for the faster lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/graphics/Palette.h"

namespace {

// Channels widen to int before subtraction, so negative differences are kept. Alpha is left out.
double distance(rgb_color a, rgb_color b) {
    double dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

double best_distance(rgb_color c) {
    // Larger than any possible distance, as black and white are only about 442 apart.
    double best = 1e9;
    for (int i = 0; i < B_PALETTE_SIZE; i++)
        best = std::min(best, distance(system_palette()[i], c));
    return best;
}

} // namespace

// Runs first so that, in a fresh process, the lookup table is built while
// several threads race for it.
TEST(Palette, FirstLookupsFromManyThreadsAgree) {
    std::vector<std::thread> threads;
    // Each thread writes its own element, and the values are compared after all have joined.
    std::vector<int> results(8, -1);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&results, t] { results[t] = palette_index_for_color(200, 100, 50); });
    for (auto& thread : threads)
        thread.join();
    for (int result : results)
        EXPECT_EQ(result, results[0]);
}

TEST(Palette, EntriesAreOpaqueAndDistinctWithBlackFirst) {
    const rgb_color* palette = system_palette();
    EXPECT_EQ(palette[0], make_color(0, 0, 0));
    std::set<uint32> seen;
    for (int i = 0; i < B_PALETTE_SIZE; i++) {
        EXPECT_EQ(palette[i].alpha, 255) << i;
        // Packs the three channels into one key, so the size of the set counts distinct colours.
        seen.insert((uint32(palette[i].red) << 16) | (palette[i].green << 8) | palette[i].blue);
    }
    EXPECT_EQ(seen.size(), size_t(B_PALETTE_SIZE));
}

TEST(Palette, BlackAndWhiteMapToThemselves) {
    EXPECT_EQ(palette_index_for_color(0, 0, 0), 0);
    // White is compared by colour because its index is not fixed, while black must be index 0.
    EXPECT_EQ(system_palette()[palette_index_for_color(255, 255, 255)], make_color(255, 255, 255));
}

TEST(Palette, PrimariesAndGreysFindTheirOwnKind) {
    struct Case {
        rgb_color in;
    } cases[] = {{make_color(255, 0, 0)},   {make_color(0, 255, 0)},     {make_color(0, 0, 255)},
                 {make_color(255, 255, 0)}, {make_color(216, 216, 216)}, {make_color(96, 96, 96)}};
    for (const Case& c : cases) {
        rgb_color out = system_palette()[palette_index_for_color(c.in.red, c.in.green, c.in.blue)];
        // A grey may be off by 4 in each channel, a distance of about 6.9, but not by 5, which
        // gives 8.7.
        EXPECT_LE(distance(out, c.in), 8.0)
            << int(c.in.red) << "," << int(c.in.green) << "," << int(c.in.blue);
    }
}

// The five-bit lookup may miss the true nearest entry, but never by more than
// the quantisation allows, and the palette leaves no colour far from an entry.
TEST(Palette, LookupIsNearlyTheNearestEntryEverywhere) {
    // A fixed seed repeats the same colours on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> channel(0, 255);
    // Colours sharing a five-bit cell differ by at most 7 per channel, a distance of about 12.1.
    // That error can enter twice, once for the colour and once for its best entry, hence about
    // 24.2.
    const double quantisation = 2 * 7 * std::sqrt(3.0);
    double worst = 0;
    for (int i = 0; i < 4000; i++) {
        rgb_color c = make_color(uint8(channel(random)), uint8(channel(random)), uint8(channel(random)));
        double got = distance(system_palette()[palette_index_for_color(c.red, c.green, c.blue)], c);
        EXPECT_LE(got, best_distance(c) + quantisation);
        worst = std::max(worst, got);
    }
    EXPECT_LT(worst, 60.0);
}
