// The Rowfall binary itself, started in a temporary folder with the dummy
// video driver: its failure texts, its status and its end by the window's
// close (SDL turns SIGTERM into a quit event).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "support/test_process.hpp"
#include "support/test_paths.hpp"

extern char** environ;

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
    // Everything the child needs is made before the fork: it only makes
    // async-signal-safe calls up to exec.
    const std::string program = binary().string();
    const std::string directory = folder.string();
    const std::string driver_setting = "SDL_VIDEODRIVER=" + driver;
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) environment.push_back(*e);
    }
    environment.push_back(const_cast<char*>(driver_setting.c_str()));
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>("Rowfall"), nullptr};
    int pipe_ends[2];
    EXPECT_EQ(::pipe(pipe_ends), 0);
    const pid_t pid = support::testing::fork_tied_child();
    if (pid == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        if (::chdir(directory.c_str()) != 0) ::_exit(97);
        ::execve(program.c_str(), arguments, environment.data());
        ::_exit(98);
    }
    ::close(pipe_ends[1]);
    RUN_RESULT result;
    bool signalled = !close_window;
    for (int waited_ms = 0;; waited_ms += 5) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (!signalled && catches_sigterm(pid)) {
            ::kill(pid, SIGTERM);
            signalled = true;
        }
        if (waited_ms > 20000) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "the program did not end";
        }
        ::usleep(5000);
    }
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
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
