// The render's progress as the terminal and a log see it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/render/render_progress.h"

namespace {

// What a RenderProgress writes into a memory file.
class Written {
public:
    Written() : fFile(open_memstream(&fText, &fSize)) {}
    ~Written() {
        std::fclose(fFile);
        free(fText);
    }
    std::FILE* File() { return fFile; }
    std::string Text() {
        std::fflush(fFile);
        return std::string(fText, fSize);
    }

private:
    char* fText = nullptr;
    size_t fSize = 0;
    std::FILE* fFile;
};

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

TEST(RenderProgressTest, ALogGetsOneLinePerTenthEachOnceHoweverTheUpdatesFall) {
    Written out;
    vxplay::RenderProgress progress(20, false, out.File());
    // Uneven steps, a step over several tenths, repeats, and the end twice.
    for (double done : {0.0, 0.5, 1.9, 2.0, 2.0, 7.3, 7.4, 15.0, 20.0, 20.0})
        progress.Update(done);
    progress.Finish(20);
    std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 10u) << text;
    for (int tenth = 1; tenth <= 10; tenth++)
        EXPECT_EQ(Count(text, "rendered " + std::to_string(tenth * 10) + "% "), 1u) << text;
    EXPECT_NE(text.find("rendered 100% (0:20 of 0:20)"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

TEST(RenderProgressTest, ATerminalGetsABarRedrawnInPlaceThatEndsFullOnItsOwnLine) {
    Written out;
    vxplay::RenderProgress progress(90, true, out.File());
    progress.Update(0);
    progress.Update(45);
    progress.Finish(90);
    std::string text = out.Text();
    EXPECT_EQ(Count(text, "\n"), 1u) << text;
    EXPECT_EQ(text.back(), '\n');
    std::string last = text.substr(text.rfind('\r'));
    EXPECT_NE(last.find("[" + std::string(30, '#') + "] 100% 1:30 / 1:30"), std::string::npos) << last;
    EXPECT_NE(text.find("0:00 / 1:30"), std::string::npos) << text;
}

TEST(RenderProgressTest, WithoutATotalTheLogCountsTenSecondStretches) {
    Written out;
    vxplay::RenderProgress progress(0, false, out.File());
    for (double done : {3.0, 9.9, 10.0, 25.0})
        progress.Update(done);
    std::string text = out.Text();
    EXPECT_EQ(text, "vxplay: rendered 0:10\nvxplay: rendered 0:20\n");
}

} // namespace
