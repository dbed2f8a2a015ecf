// vxcheck run as its users run it: the shipped plug-ins pass every check, and
// each image broken on purpose fails the one check its fault belongs to, with
// the reason, and makes the exit status non-zero.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    std::vector<std::string> lines;

    std::vector<std::string> Lines(const char* verdict) const {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.rfind(verdict, 0) == 0)
                found.push_back(line);
        }
        return found;
    }
    std::string Text() const {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

std::string BinDir() {
    const char* bin = std::getenv("VX_BIN_DIR");
    return bin ? bin : "bin";
}

std::string Broken(const char* name) {
    return std::string(VX_BROKEN_DIR) + "/" + name;
}

// Runs vxcheck with `arguments`, from `folder` when one is given.
Outcome RunVxcheck(const std::string& arguments, const std::string& folder = "") {
    Outcome run;
    // Appended piece by piece: GCC 12 at -O3 takes `"'" + string` for an
    // overlapping copy (-Wrestrict, a false positive).
    std::string command;
    if (!folder.empty()) {
        command += "cd '";
        command += folder;
        command += "' && ";
    }
    command += "'";
    command += BinDir();
    command += "/vxcheck' ";
    command += arguments;
    command += " 2>/dev/null";
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return run;
    char buffer[2048];
    while (fgets(buffer, sizeof(buffer), output)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        run.lines.push_back(line);
    }
    const int status = pclose(output);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(Vxcheck, TheShippedPluginsPassEveryCheck) {
    const std::string bivane = BinDir() + "/FFT Plugins/bivane";
    const std::string flarion = BinDir() + "/FFT Plugins/flarion";
    const Outcome run = RunVxcheck(Quoted(bivane) + " " + Quoted(flarion));
    EXPECT_EQ(run.status, 0) << run.Text();
    EXPECT_TRUE(run.Lines("FAIL").empty()) << run.Text();
    // Every kind of check ran for both, not only the first few.
    for (const std::string& image : {bivane, flarion}) {
        for (const char* check : {"descriptor 0 strings", "table", "instantiate and destroy", "cells",
                                  "separate windows", "destroy after frames", "unload"}) {
            bool seen = false;
            for (const std::string& line : run.Lines("PASS"))
                seen |= line.find(image + ":") != std::string::npos && line.find(check) != std::string::npos;
            EXPECT_TRUE(seen) << image << " has no passed check '" << check << "'\n" << run.Text();
        }
    }
}

// Each broken image against the check that must catch it. Extra options make
// the slow cases quick (a hang needs a short budget to be seen soon).
struct BrokenCase {
    const char* image;
    const char* options;
    const char* check;  // in the FAIL line
    const char* reason; // in the FAIL line
};

const BrokenCase kBrokenCases[] = {
    {"bad_magic", "", "descriptor 0 words", "magic is 0x64657378, not 'desc'"},
    {"no_flag", "", "descriptor 0 flag", "lack the visual bit"},
    {"null_direct", "", "table", "direct is null"},
    {"writes_past", "", "cells", "wrote 1 byte past the end of the cell's region"},
    {"writes_frame", "", "cells", "wrote inside the frame, which is read only"},
    {"hangs", "--budget 300", "cells", "direct did not return within 300 ms"},
    {"unknown_answer", "", "cells", "direct answered 1, which is none of 0, B_TIMED_OUT and -1"},
    {"crashes", "", "cells", "crashed with SEGV in direct"},
    {"leaks", "--cycles 50", "instantiate and destroy", "does not give back"},
    {"thread_left", "--cycles 20", "instantiate and destroy", "threads still run"},
    {"unended_credit", "", "descriptor 0 strings", "about_text does not end its last line"},
};

class BrokenImage : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenImage, FailsForItsOwnReason) {
    const BrokenCase& c = GetParam();
    const Outcome run = RunVxcheck(std::string(c.options) + " " + Quoted(Broken(c.image)));
    EXPECT_EQ(run.status, 1) << run.Text();
    const std::vector<std::string> failures = run.Lines("FAIL");
    ASSERT_FALSE(failures.empty()) << run.Text();
    const std::string& first = failures.front();
    EXPECT_NE(first.find(c.check), std::string::npos) << "first failure is not in '" << c.check << "'\n"
                                                      << run.Text();
    EXPECT_NE(first.find(c.reason), std::string::npos) << "first failure does not say '" << c.reason << "'\n"
                                                       << run.Text();
}

INSTANTIATE_TEST_SUITE_P(Images, BrokenImage, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.image); });

// The plain image the broken ones are made from passes: each failure above
// comes from its one fault.
TEST(Vxcheck, ThePlainImagePassesAndACrashingOneDoesNotStopTheNext) {
    const Outcome run = RunVxcheck(Quoted(Broken("crashes")) + " " + Quoted(Broken("plain")));
    EXPECT_EQ(run.status, 1) << run.Text();
    for (const std::string& line : run.Lines("FAIL"))
        EXPECT_NE(line.find(Broken("crashes") + ":"), std::string::npos) << line;
    int plainPasses = 0;
    for (const std::string& line : run.Lines("PASS"))
        plainPasses += line.find(Broken("plain") + ":") != std::string::npos;
    EXPECT_GE(plainPasses, 12) << run.Text();
    EXPECT_NE(run.Text().find("vxcheck: 1 of 2 images pass"), std::string::npos) << run.Text();
}

TEST(Vxcheck, WhatIsNoImageIsReportedAndABadCommandLineIsRefused) {
    const Outcome missing = RunVxcheck("/nonexistent/image");
    EXPECT_EQ(missing.status, 1);
    ASSERT_EQ(missing.Lines("FAIL").size(), 1u) << missing.Text();
    EXPECT_NE(missing.Lines("FAIL")[0].find("file: cannot be found"), std::string::npos) << missing.Text();

    const Outcome folder = RunVxcheck(Quoted(BinDir()));
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.Text().find("file: is not a regular file"), std::string::npos) << folder.Text();

    const Outcome notAnImage = RunVxcheck(Quoted(std::string(VX_BROKEN_DIR) + "/../CTestTestfile.cmake"));
    EXPECT_EQ(notAnImage.status, 1);
    EXPECT_NE(notAnImage.Text().find("load: refused: not a whole shared object"), std::string::npos)
        << notAnImage.Text();

    EXPECT_EQ(RunVxcheck("").status, 2);
    EXPECT_EQ(RunVxcheck("--budget 0 x").status, 2);
    EXPECT_EQ(RunVxcheck("--frobnicate x").status, 2);
}

// What vxcheck checks is the file named: a bare name is the file in the
// current folder (never a library found along the library path), and an
// image whose constructors end the process fails instead of passing.
TEST(Vxcheck, ChecksExactlyTheFileNamedAndFailsAnImageThatExitsWhileLoading) {
    const Outcome bare = RunVxcheck("plain", VX_BROKEN_DIR);
    EXPECT_EQ(bare.status, 0) << bare.Text();
    EXPECT_NE(bare.Text().find("vxcheck: 1 of 1 image pass"), std::string::npos) << bare.Text();

    const Outcome system = RunVxcheck("libm.so.6", VX_BROKEN_DIR);
    EXPECT_EQ(system.status, 1) << system.Text();
    EXPECT_NE(system.Text().find("file: cannot be found"), std::string::npos) << system.Text();

    const Outcome exits = RunVxcheck(Quoted(Broken("exits_on_load")));
    EXPECT_EQ(exits.status, 1) << exits.Text();
    EXPECT_NE(exits.Text().find("load: refused: its constructors or destructors call exit()"),
              std::string::npos)
        << exits.Text();
}

} // namespace
