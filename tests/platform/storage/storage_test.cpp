#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

namespace {

// A scratch directory holding a file, a subdirectory and links to both.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vx_storage_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fRoot = pattern;
        ASSERT_EQ(mkdir(At("sub").c_str(), 0755), 0);
        FILE* file = std::fopen(At("file").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
        ASSERT_EQ(symlink("sub", At("link to sub").c_str()), 0);
        ASSERT_EQ(symlink(At("file").c_str(), At("link to file").c_str()), 0);
    }
    void TearDown() override { std::filesystem::remove_all(fRoot); }
    std::string At(const std::string& leaf) const { return fRoot + "/" + leaf; }

    std::string fRoot;
};

TEST_F(StorageTest, EntryPathsAreAbsoluteAndNormalised) {
    struct Case {
        std::string given;
        std::string expected;
    } cases[] = {
        {fRoot + "/sub/../file", fRoot + "/file"},
        {fRoot + "//sub/./", fRoot + "/sub"},
        {fRoot + "/not yet there", fRoot + "/not yet there"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        BEntry entry(c.given.c_str());
        ASSERT_EQ(entry.InitCheck(), B_OK) << c.given;
        BPath path;
        ASSERT_EQ(entry.GetPath(&path), B_OK);
        EXPECT_EQ(std::string(path.Path()), c.expected) << c.given;
    }
    // Relative paths are taken from the working directory.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(fRoot.c_str()), 0);
    BEntry relative("sub/x/..");
    entry_ref ref;
    EXPECT_EQ(relative.GetRef(&ref), B_OK);
    EXPECT_EQ(ref.path, fRoot + "/sub");
    ASSERT_EQ(chdir(cwd), 0);
    // The directory that would hold the entry must exist.
    EXPECT_EQ(BEntry(At("missing/leaf").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry(At("file/leaf").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST_F(StorageTest, EntryKindsWithAndWithoutTraversal) {
    struct Case {
        const char* leaf;
        bool traverse;
        bool isDir, isFile, isLink;
        const char* name;
    } cases[] = {
        {"sub", false, true, false, false, "sub"},
        {"file", false, false, true, false, "file"},
        {"link to sub", false, false, false, true, "link to sub"},
        {"link to sub", true, true, false, false, "sub"},
        {"link to file", true, false, true, false, "file"},
    };
    for (const Case& c : cases) {
        BEntry entry(At(c.leaf).c_str(), c.traverse);
        ASSERT_EQ(entry.InitCheck(), B_OK) << c.leaf;
        EXPECT_TRUE(entry.Exists()) << c.leaf;
        EXPECT_EQ(entry.IsDirectory(), c.isDir) << c.leaf;
        EXPECT_EQ(entry.IsFile(), c.isFile) << c.leaf;
        EXPECT_EQ(entry.IsSymLink(), c.isLink) << c.leaf;
        EXPECT_STREQ(entry.Name(), c.name) << c.leaf;
        char name[B_FILE_NAME_LENGTH];
        EXPECT_EQ(entry.GetName(name), B_OK);
        EXPECT_STREQ(name, c.name);
    }
    ASSERT_EQ(symlink("loop", At("loop").c_str()), 0);
    EXPECT_EQ(BEntry(At("loop").c_str(), true).InitCheck(), B_LINK_LIMIT);
    EXPECT_TRUE(BEntry(At("loop").c_str()).IsSymLink());
}

TEST_F(StorageTest, ParentsUpToTheRoot) {
    BEntry entry(At("sub").c_str());
    BEntry parent;
    ASSERT_EQ(entry.GetParent(&parent), B_OK);
    BPath path(&parent);
    EXPECT_EQ(std::string(path.Path()), fRoot);
    BDirectory dir;
    ASSERT_EQ(entry.GetParent(&dir), B_OK);
    EXPECT_EQ(std::string(dir.Path()), fRoot);
    EXPECT_TRUE(dir.Contains("sub"));
    EXPECT_FALSE(dir.Contains("absent"));
    EXPECT_FALSE(dir.Contains("../"));

    BEntry root("/");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry().GetParent(&parent), B_NO_INIT);
}

// Links are listed as themselves; "." and ".." are not listed.
TEST_F(StorageTest, DirectoryListsEntriesWithoutTraversingLinks) {
    BDirectory dir(fRoot.c_str());
    ASSERT_EQ(dir.InitCheck(), B_OK);
    EXPECT_EQ(dir.CountEntries(), 4);
    for (int pass = 0; pass < 2; pass++) {
        std::set<std::string> names;
        int links = 0;
        BEntry entry;
        while (dir.GetNextEntry(&entry) == B_OK) {
            names.insert(entry.Name());
            links += entry.IsSymLink();
            BPath path(&entry);
            EXPECT_EQ(std::string(path.Path()), At(entry.Name()));
        }
        EXPECT_EQ(names, (std::set<std::string>{"file", "sub", "link to sub", "link to file"}));
        EXPECT_EQ(links, 2);
        EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
        EXPECT_EQ(dir.CountEntries(), 4); // counting does not disturb the listing
        ASSERT_EQ(dir.Rewind(), B_OK);
    }
}

TEST_F(StorageTest, CreateDirectory) {
    BDirectory dir(fRoot.c_str());
    BDirectory created;
    ASSERT_EQ(dir.CreateDirectory("FFT Plugins", &created), B_OK);
    EXPECT_EQ(created.InitCheck(), B_OK);
    EXPECT_EQ(std::string(created.Path()), At("FFT Plugins"));
    EXPECT_EQ(created.CountEntries(), 0);
    EXPECT_TRUE(BEntry(At("FFT Plugins").c_str()).IsDirectory());
    EXPECT_EQ(dir.CreateDirectory("FFT Plugins", nullptr), B_FILE_EXISTS);
    EXPECT_EQ(dir.CreateDirectory("file", nullptr), B_FILE_EXISTS);
    EXPECT_EQ(dir.CreateDirectory(At("absolute").c_str(), nullptr), B_OK);
    EXPECT_EQ(dir.CreateDirectory("missing/deeper", nullptr), B_ENTRY_NOT_FOUND);
    BDirectory sub(&dir, "sub");
    EXPECT_EQ(std::string(sub.Path()), At("sub"));
}

TEST_F(StorageTest, DirectorySetToFailures) {
    struct Case {
        std::string path;
        status_t expected;
    } cases[] = {
        {At("absent"), B_ENTRY_NOT_FOUND},
        {At("file"), B_NOT_A_DIRECTORY},
        {"", B_BAD_VALUE},
    };
    for (const Case& c : cases) {
        BDirectory dir(c.path.c_str());
        EXPECT_EQ(dir.InitCheck(), c.expected) << c.path;
        BEntry entry;
        EXPECT_NE(dir.GetNextEntry(&entry), B_OK);
        EXPECT_EQ(dir.CountEntries(), 0);
    }
    // A link to a directory opens the directory.
    EXPECT_EQ(BDirectory(At("link to sub").c_str()).InitCheck(), B_OK);
}

TEST(PathTest, NormalisesAppendsAndSplits) {
    BPath path("/usr//lib/", "x/../vortaxis");
    ASSERT_EQ(path.InitCheck(), B_OK);
    EXPECT_STREQ(path.Path(), "/usr/lib/vortaxis");
    EXPECT_STREQ(path.Leaf(), "vortaxis");
    EXPECT_EQ(path.Append("FFT Plugins/bivane"), B_OK);
    EXPECT_STREQ(path.Path(), "/usr/lib/vortaxis/FFT Plugins/bivane");
    EXPECT_EQ(path.Append("/absolute"), B_BAD_VALUE);
    BPath parent;
    ASSERT_EQ(path.GetParent(&parent), B_OK);
    EXPECT_STREQ(parent.Path(), "/usr/lib/vortaxis/FFT Plugins");
    BPath root("/");
    EXPECT_STREQ(root.Leaf(), "");
    EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);

    BPath empty;
    EXPECT_EQ(empty.InitCheck(), B_NO_INIT);
    EXPECT_EQ(empty.Path(), nullptr);
    EXPECT_EQ(BPath("/a", "/b").InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(BPath(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);
}

} // namespace
