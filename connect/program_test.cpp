// The Rowfall binary itself, started in a temporary folder with the dummy
// video driver: its failure texts, its status and its end by the window's
// close (SDL turns SIGTERM into a quit event).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/test_process.hpp"
#include "support/test_paths.hpp"

namespace {

namespace fs = std::filesystem;

struct RUN_RESULT {
    std::string out;
    int status = -1;
};

fs::path binary() { return fs::path(support::binary_dir()) / "connect" / "Rowfall"; }
fs::path shipped_data() { return fs::path(support::source_dir()) / "connect" / "data"; }

bool catches_sigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1))) != 0;
    }
    return false;
}

// Runs the program in `folder`; with `close_window` it is sent SIGTERM once
// it listens for it. A program that does not end in 20 s is killed.
RUN_RESULT run(const fs::path& folder, const std::string& driver, bool close_window = false) {
    support::testing::child program;
    support::testing::start(program, {binary().string()}, folder, "rowfall", {"SDL_VIDEODRIVER=" + driver});
    RUN_RESULT result;
    if (!program.running()) return result;
    const pid_t pid = program.pid;
    bool signalled = !close_window;
    result.status = support::testing::wait_to_end(program, std::chrono::seconds(20), [&] {
        if (!signalled && catches_sigterm(pid)) {
            ::kill(pid, SIGTERM);
            signalled = true;
        }
    });
    result.out = support::testing::read_file(program.out);
    return result;
}

struct PROGRAM_FIXTURE : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::temp_directory_path() / ("rowfall_program_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
    }
    void TearDown() override { fs::remove_all(folder); }
    void ship(const std::string& name) { fs::copy_file(shipped_data() / name, folder / "data" / name); }
};

TEST_F(PROGRAM_FIXTURE, AMissingPictureOrFontSheetIsNamedAndEndsWithOne) {
    // The window loads the font sheet first, then the board its three pictures.
    const std::vector<std::string> order = {"arial256.gif", "stein1.jpg", "stein2.jpg", "leer.jpg"};
    for (const std::string& missing : order) {
        const RUN_RESULT result = run(folder, "dummy");
        EXPECT_EQ(result.status, 1) << missing;
        EXPECT_EQ(result.out, "Unable to create a surface from file:.\n./data/" + missing);
        EXPECT_FALSE(fs::exists(folder / "exception_trace.log"));
        ship(missing);
    }
}

TEST_F(PROGRAM_FIXTURE, AnUnusableVideoDriverFailsTheVideoSubsystem) {
    const RUN_RESULT result = run(folder, "no_such_driver");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Unable to init Pixmo's video subsystem\n");
}

TEST_F(PROGRAM_FIXTURE, ClosingTheWindowEndsWithZero) {
    for (const char* name : {"arial256.gif", "stein1.jpg", "stein2.jpg", "leer.jpg"}) ship(name);
    const RUN_RESULT result = run(folder, "dummy", true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
}

}  // namespace
