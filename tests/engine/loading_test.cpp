// What the engine finds in "FFT Plugins" when it is made.

#include <fstream>
#include <set>

#include "platform/storage/Entry.h"
#include "tests/engine/EngineTest.h"

namespace {

using LoadingTest = EngineTest;

const std::vector<std::string> kRecordingIds = {"rec-full", "rec-nodirect", "rec-nowindowfilter", "rec-bare",
                                                "rec-null"};

struct Entry {
    enum Kind { Image, Text, Directory, Pipe } kind;
    std::string source; // the test image, or the text
    std::string name;   // in the folder
};

struct LoadCase {
    const char* what;
    std::vector<Entry> entries;
    int copiesOfRecording; // how many times the recording list is offered
    int imagesTried;
};

class LoadingCases : public LoadingTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingCases, OffersTheVisualDescriptorsOfEveryLoadableImage) {
    const LoadCase& c = GetParam();
    plugin_folder::Clear();
    for (const Entry& entry : c.entries) {
        if (entry.kind == Entry::Image)
            plugin_folder::Place(entry.source, entry.name);
        else if (entry.kind == Entry::Text)
            plugin_folder::PlaceText(entry.name, entry.source);
        else if (entry.kind == Entry::Directory)
            plugin_folder::PlaceDirectory(entry.name);
        else
            plugin_folder::PlacePipe(entry.name);
    }

    std::vector<std::string> expected;
    for (int i = 0; i < c.copiesOfRecording; i++)
        expected.insert(expected.end(), kRecordingIds.begin(), kRecordingIds.end());
    EXPECT_EQ(Host().PluginIds(), expected);
    EXPECT_EQ(Host().GetPluginCount(), int32(expected.size()));

    // Each copy is an image of its own with descriptors of its own.
    std::set<plugin_descriptor*> distinct;
    for (int32 i = 0; i < Host().GetPluginCount(); i++)
        distinct.insert(Host().GetPlugin(i));
    EXPECT_EQ(distinct.size(), expected.size());

    int tried = 0;
    for (const image_node* node = FFTVisualInspector::Images(Engine()); node; node = node->next)
        tried++;
    EXPECT_EQ(tried, c.imagesTried);
    EXPECT_TRUE(Recorder::Get().Calls().empty()) << "nothing is instantiated by loading";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LoadingCases,
    ::testing::Values(
        LoadCase{"empty", {}, 0, 0},
        LoadCase{"recording", {{Entry::Image, kRecordingImage, "recording"}}, 1, 1},
        LoadCase{"text", {{Entry::Text, "not an image\n", "notes.txt"}}, 0, 1},
        LoadCase{"no symbol", {{Entry::Image, "engine_test_nosymbol", "nosymbol"}}, 0, 1},
        LoadCase{"empty list", {{Entry::Image, "engine_test_emptylist", "emptylist"}}, 0, 1},
        LoadCase{"no list", {{Entry::Image, "engine_test_nulllist", "nulllist"}}, 0, 1},
        LoadCase{"subdirectory", {{Entry::Directory, "", "more"}}, 0, 1},
        LoadCase{
            "named pipe", {{Entry::Pipe, "", "pipe"}, {Entry::Image, kRecordingImage, "recording"}}, 1, 2},
        LoadCase{"twice",
                 {{Entry::Image, kRecordingImage, "first"}, {Entry::Image, kRecordingImage, "second"}},
                 2,
                 2},
        LoadCase{"mixed",
                 {{Entry::Image, kRecordingImage, "recording"},
                  {Entry::Text, "#!/bin/sh\n", "script"},
                  {Entry::Image, "engine_test_nosymbol", "nosymbol"},
                  {Entry::Directory, "", "sub"}},
                 1,
                 4}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (ch == ' ')
                ch = '_';
        }
        return name;
    });

TEST_F(LoadingTest, ASubdirectoryIsNotSearched) {
    plugin_folder::Clear();
    plugin_folder::PlaceDirectory("nested");
    plugin_folder::Place(kRecordingImage, "nested/recording");
    EXPECT_EQ(Host().GetPluginCount(), 0);
}

TEST_F(LoadingTest, AMissingFolderIsMadeBesideTheHostProgram) {
    plugin_folder::Remove();
    EXPECT_EQ(Host().GetPluginCount(), 0);
    BEntry folder(plugin_folder::Path().c_str());
    EXPECT_TRUE(folder.Exists());
    EXPECT_TRUE(folder.IsDirectory());
}

TEST_F(LoadingTest, AFileInThePlaceOfTheFolderYieldsNoPlugins) {
    plugin_folder::Remove();
    { std::ofstream(plugin_folder::Path()) << "in the way\n"; }
    EXPECT_EQ(Host().GetPluginCount(), 0);
    fHost.reset();
    plugin_folder::Remove();
}

} // namespace
