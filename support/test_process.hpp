// Test support: programs started as separate processes, their standard
// output and error in files of a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support::testing {

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class scratch_dir {
public:
    explicit scratch_dir(const std::string& a_prefix = "suite_test") {
        std::string pattern = "/tmp/" + a_prefix + "_XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~scratch_dir() { std::filesystem::remove_all(path_); }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A program started with its output in files; killed if still running at
// the end.
struct child {
    pid_t pid = -1;
    std::filesystem::path out;
    std::filesystem::path err;

    // Whether a started program has not been waited for yet.
    bool running() const { return pid > 0; }
    // Its exit status, 128 + the signal when a signal ended it; -1 when no
    // program runs (never started, or waited for already): a pid of -1
    // would wait for any child.
    int wait() {
        if (!running()) return -1;
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, 0);
        pid = -1;
        if (waited <= 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Signals the program and waits for it; -1 when none runs (kill(-1)
    // would signal every process the caller may signal).
    int stop(int a_signal) {
        if (!running()) return -1;
        ::kill(pid, a_signal);
        return wait();
    }
    child() = default;
    child(const child&) = delete;
    child& operator=(const child&) = delete;
    ~child() { stop(SIGKILL); }
};

// Starts args[0] with `args` in `dir`, its output in dir/name.out and
// dir/name.err, the environment extended by `extra_env`.
inline void start(child& c, const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::string& name, const std::vector<std::string>& extra_env = {}) {
    c.out = dir / (name + ".out");
    c.err = dir / (name + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> arg_text(args);
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = ::posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        c.pid = -1;
        ADD_FAILURE() << "cannot start " << args[0];
    }
}

// Waits until `file` holds `part`; generous, only a broken program runs out.
inline bool wait_for(const std::filesystem::path& file, const std::string& part) {
    for (int i = 0; i < 2000; ++i) {
        if (read_file(file).find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Starts nestlink_server (`binary`) on a port of the system's choice in
// `dir`; the port it bound, or 0 when it never said.
inline int start_relay(child& server, const std::string& binary, const std::filesystem::path& dir) {
    start(server, {binary}, dir, "server", {"NESTLINK_SERVER_PORT=0"});
    if (server.pid <= 0 || !wait_for(server.err, "listening on port ")) return 0;
    std::smatch m;
    const std::string err = read_file(server.err);
    if (!std::regex_search(err, m, std::regex("listening on port ([0-9]+)"))) return 0;
    return std::stoi(m[1]);
}

// The relay program (`binary`) running on a port of the system's choice
// in a scratch folder of its own, stopped at the end.
class relay_process {
public:
    explicit relay_process(const std::string& a_binary) {
        port_ = start_relay(server_, a_binary, dir_.path());
        if (port_ == 0) ADD_FAILURE() << "the relay never said its port";
    }

    int port() const { return port_; }
    // Its exit status, 128 + the signal when a signal ended it.
    int stop(int a_signal) { return server_.stop(a_signal); }
    // What it wrote on standard output and standard error so far.
    std::string console() const { return read_file(server_.out); }
    std::string diagnostics() const { return read_file(server_.err); }

private:
    scratch_dir dir_{"suite_relay"};
    child server_;
    int port_ = 0;
};

}  // namespace support::testing
