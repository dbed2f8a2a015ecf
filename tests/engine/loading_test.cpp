// What the engine finds in "FFT Plugins" when it is made.

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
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

using plugin_folder::Folder;

// The folder of the image a descriptor lives in.
std::string FolderOf(const plugin_descriptor* descriptor) {
    Dl_info info{};
    if (!dladdr(descriptor, &info) || !info.dli_fname)
        return "";
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

TEST_F(LoadingTest, TheUsersFolderFollowsTheProgramsAndAnEqualNameAppearsTwice) {
    plugin_folder::Clear();
    plugin_folder::Place(kRecordingImage, "recording");
    plugin_folder::PlaceText("notes.txt", "not an image\n");
    plugin_folder::Clear(Folder::User);
    plugin_folder::Place("engine_test_nosymbol", "nosymbol", Folder::User);
    plugin_folder::Place(kRecordingImage, "recording", Folder::User);

    std::vector<std::string> expected = kRecordingIds;
    expected.insert(expected.end(), kRecordingIds.begin(), kRecordingIds.end());
    ASSERT_EQ(Host().PluginIds(), expected);
    const size_t half = kRecordingIds.size();
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(FolderOf(Host().GetPlugin(int32(i))),
                  plugin_folder::Path(i < half ? Folder::Program : Folder::User))
            << "descriptor " << i;
    }
    int tried = 0;
    for (const image_node* node = FFTVisualInspector::Images(Engine()); node; node = node->next)
        tried++;
    EXPECT_EQ(tried, 4) << "every entry of both folders is tried once";
    plugin_folder::Remove(Folder::User);
}

TEST_F(LoadingTest, AMissingUsersFolderIsNotMade) {
    const std::filesystem::path vortaxis =
        std::filesystem::path(plugin_folder::Path(Folder::User)).parent_path();
    std::filesystem::remove_all(vortaxis);
    EXPECT_EQ(Host().PluginIds(), kRecordingIds);
    EXPECT_FALSE(std::filesystem::exists(vortaxis));
}

// Sets an environment variable (or unsets it) for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : fName(name) {
        if (const char* old = getenv(name))
            fOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (fOld)
            setenv(fName, fOld->c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    std::optional<std::string> fOld;
};

TEST_F(LoadingTest, TheProgramsFolderReachedAsTheUsersIsLoadedOnce) {
    // $XDG_DATA_HOME/vortaxis leads to the program's folder, so both names
    // are one folder.
    const std::filesystem::path data =
        std::filesystem::path(plugin_folder::Path(Folder::User)).parent_path().parent_path() / "same";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    std::filesystem::create_directory_symlink(std::filesystem::path(plugin_folder::Path()).parent_path(),
                                              data / "vortaxis");
    {
        ScopedVariable dataVariable("XDG_DATA_HOME", data.string());
        EXPECT_EQ(Host().PluginIds(), kRecordingIds);
        fHost.reset();
    }
    std::filesystem::remove_all(data);
}

struct DataHomeCase {
    const char* what;
    std::optional<std::string> value; // of XDG_DATA_HOME
};

class DataHomeCases : public LoadingTest, public ::testing::WithParamInterface<DataHomeCase> {};

// Where XDG_DATA_HOME is no usable absolute folder, the user's folder is the
// one under ~/.local/share.
TEST_P(DataHomeCases, FallBackToTheHomeFolder) {
    const std::filesystem::path home =
        std::filesystem::path(plugin_folder::Path(Folder::User)).parent_path().parent_path() / "home";
    const std::filesystem::path folder = home / ".local/share/vortaxis/FFT Plugins";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(VX_TEST_PLUGIN_DIR) / kRecordingImage,
                               folder / "recording");
    // A relative value names this folder from where the test runs.
    std::filesystem::create_directories("relative/vortaxis/FFT Plugins");
    std::filesystem::copy_file(std::filesystem::path(VX_TEST_PLUGIN_DIR) / kRecordingImage,
                               "relative/vortaxis/FFT Plugins/recording",
                               std::filesystem::copy_options::overwrite_existing);

    {
        ScopedVariable homeVariable("HOME", home.string());
        ScopedVariable dataVariable("XDG_DATA_HOME", GetParam().value);
        ASSERT_EQ(Host().GetPluginCount(), int32(2 * kRecordingIds.size()));
        EXPECT_EQ(FolderOf(Host().GetPlugin(int32(kRecordingIds.size()))), folder.string());
        fHost.reset();
    }
    std::filesystem::remove_all(home);
    std::filesystem::remove_all("relative");
}

INSTANTIATE_TEST_SUITE_P(Environment, DataHomeCases,
                         ::testing::Values(DataHomeCase{"unset", std::nullopt}, DataHomeCase{"empty", ""},
                                           DataHomeCase{"relative", "relative"}),
                         [](const ::testing::TestParamInfo<DataHomeCase>& info) { return info.param.what; });

} // namespace
