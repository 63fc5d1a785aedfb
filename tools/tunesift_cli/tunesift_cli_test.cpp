/*
 * Runs the built tunesift_cli binary through a shell pipe and checks its standard output and exit
 * status for sorting, CD planning and usage errors. Each test builds its input tree in a fresh
 * temp_dir.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "mp3sort/test_fixtures.hpp"

namespace {

using namespace tunesift_test;

struct run_result {
    std::string out;
    int status;
};

run_result run(const std::string& arguments) {
    // The binary's path is wrapped in single quotes, and stderr is discarded so that only the
    // printed log is compared.
    std::string command = std::string("'") + TUNESIFT_CLI_PATH + "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    run_result result{{}, -1};
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    int status = ::pclose(pipe);
    // A status of -1 means popen failed or the child did not exit normally.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(TunesiftCli, SortsDirectoriesAndTheirSubDirectories) {
    temp_dir root;
    make_directory(root / "in/sub");
    make_directory(root / "out");
    write_file(root / "in/Artist - Title.mp3", "x");
    write_file(root / "in/sub/t.mp3", "y");
    auto r = run("sort '" + root / "out" + "' '" + root / "in" + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ARTIST= Artist\nTITLE=  Title\nID3-VERSION, 0 if none: 0\n" + root / "out" +
                         "/Unreconizable/t.mp3\n" + root / "out" + "/Artist/Artist - Title.mp3\nFinished!\n");
    EXPECT_EQ(read_file(root / "out/Artist/Artist - Title.mp3"), "x");
}

TEST(TunesiftCli, AFailedSortEndsWithStatusOne) {
    temp_dir root;
    make_directory(root / "in");
    write_file(root / "in/a.mp3", "x");
    // The output directory does not exist, so writing fails and the exit status is 1.
    auto r = run("sort '" + root / "absent" + "' '" + root / "in" + "'");
    EXPECT_EQ(r.status, 1);
}

TEST(TunesiftCli, PlansLeafDirectories) {
    temp_dir root;
    make_directory(root / "m/a");
    make_directory(root / "m/b/c");
    make_sparse_file(root / "m/a/f", 300ull << 20);
    make_sparse_file(root / "m/b/c/f", 500ull << 20);
    auto r = run("plan --leaves '" + root / "m" + "'");
    EXPECT_EQ(r.status, 0);
    // 500 + 300 MiB exceeds the 650 MiB CD, so each leaf gets its own CD.
    EXPECT_EQ(r.out, "CDs:\n  CD 1\n    c: " + root / "m/b/c" + ", size: 500\n  CD 2\n    a: " + root / "m/a" +
                         ", size: 300\n");
}

TEST(TunesiftCli, PlanListsWhatNoCdHolds) {
    temp_dir root;
    make_directory(root / "a");
    make_directory(root / "big");
    make_sparse_file(root / "a/f", 300ull << 20);
    make_sparse_file(root / "big/f", 700ull << 20);
    auto r = run("plan '" + root / "a" + "' '" + root / "big" + "' '" + root / "gone" + "'");
    EXPECT_EQ(r.status, 0);
    // 700 MiB is larger than any CD and is set aside, and the missing directory is listed as not
    // found, yet the exit status stays 0.
    EXPECT_EQ(r.out, "CDs:\n  CD 1\n    a: " + root / "a" + ", size: 300\nNicht verteilt:\n  big: " + root / "big" +
                         ", size: 700 MiB (Passt auf keine CD)\n  gone: " + root / "gone" + " (Nicht gefunden)\n");
}

TEST(TunesiftCli, UsageErrors) {
    // Status 2 comes from usage() for no job, an unknown job, and sort with fewer than two
    // arguments.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("shuffle").status, 2);
    EXPECT_EQ(run("sort only-one").status, 2);
}

}  // namespace
