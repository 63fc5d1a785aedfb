/*
 * Checks the directory walk on a temporary tree built by sample_tree. The tests cover sort order
 * and link skipping, parent-first and leaf-only subtrees, file listing with the slash added in
 * place, and the absence of /proc, /sys and /dev.
 */
#include "mp3sort/directory_walk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "mp3sort/test_fixtures.hpp"

namespace tunesift {
namespace {

using namespace tunesift_test;
namespace fs = std::filesystem;

// root/a/{x/{deep}, y}, root/b (empty), root/link -> root/a, a file and a pipe.
struct sample_tree {
    temp_dir root;
    sample_tree() {
        make_directory(root / "a/x/deep");
        make_directory(root / "a/y");
        make_directory(root / "b");
        // The link points at a, so a listing that followed links would show "link" beside "a" and
        // "b".
        fs::create_directory_symlink(root / "a", root / "link");
        write_file(root / "a/song.mp3", "s");
        write_file(root / "a/z.txt", "t");
        ::mkfifo((root / "a/pipe").c_str(), 0600);
    }
};

TEST(DirectoryWalk, SubDirectoriesSortedWithoutLinks) {
    sample_tree t;
    EXPECT_EQ(sub_directory_names(t.root.path()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sub_directory_names(t.root / "a"), (std::vector<std::string>{"x", "y"}));
    // A directory that cannot be opened gives an empty list rather than an error.
    EXPECT_TRUE(sub_directory_names(t.root / "missing").empty());
}

TEST(DirectoryWalk, DirectoriesBelowParentFirstAndLeaves) {
    sample_tree t;
    std::string a = t.root / "a/";
    EXPECT_EQ(directories_below(a, false), (std::vector<std::string>{a, a + "x/", a + "x/deep/", a + "y/"}));
    // Leaf-only drops a and a/x because they have sub-directories.
    EXPECT_EQ(directories_below(a, true), (std::vector<std::string>{a + "x/deep/", a + "y/"}));
    std::string b = t.root / "b/";
    // An empty directory is its own only leaf.
    EXPECT_EQ(directories_below(b, true), (std::vector<std::string>{b}));
}

TEST(DirectoryWalk, FilesDirectlyInsideEachDirectory) {
    sample_tree t;
    // a is listed twice, once without its trailing slash, so its files appear twice and the slash
    // fixing is checked.
    std::vector<std::string> dirs{t.root / "a", t.root / "b/", t.root / "a"};
    auto files = files_of_directories(dirs);
    std::string a = t.root / "a/";
    // The pipe counts as a file because only directories are filtered, and names come in byte
    // order.
    EXPECT_EQ(files, (std::vector<std::string>{a + "pipe", a + "song.mp3", a + "z.txt", a + "pipe", a + "song.mp3",
                                               a + "z.txt"}));
    EXPECT_EQ(dirs[0], a);  // the "/" is added in place
}

TEST(DirectoryWalk, VirtualFileSystemsAreLeftOut) {
    EXPECT_TRUE(is_virtual_file_system("/proc"));
    EXPECT_TRUE(is_virtual_file_system("/sys"));
    EXPECT_TRUE(is_virtual_file_system("/dev"));
    // Whatever the machine mounts, none of these three names may appear in the listing of /.
    auto top = sub_directory_names("/");
    for (const char* hidden : {"proc", "sys", "dev"})
        EXPECT_EQ(std::find(top.begin(), top.end(), hidden), top.end()) << hidden;
    // The temporary directory is expected to lie on an ordinary file system.
    EXPECT_FALSE(is_virtual_file_system(fs::temp_directory_path().string()));
}

}  // namespace
}  // namespace tunesift
