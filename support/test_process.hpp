// Test support: programs started as separate processes, their standard
// output and error in files of a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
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

// fork(), and in the child: SIGKILL once the thread that forked dies, or
// _exit(99) at once when the parent died before that was asked for. The
// child goes on only with async-signal-safe calls up to exec or _exit,
// unless the parent runs no other thread.
inline pid_t fork_tied_child() {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(99);
    }
    return pid;
}

// Waits for a child process to end, looking every 5 ms and calling
// `each_look` at each look while it runs. One still running after `limit`
// is killed, and the test fails. Its exit status, 128 + the signal when a
// signal ended it.
inline int wait_to_end(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(20),
                       const std::function<void()>& each_look = {}) {
    const auto until = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    for (;;) {
        int status = 0;
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (waited < 0) return -1;
        if (!killed && std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            killed = true;
            ADD_FAILURE() << "process " << pid << " did not end within " << limit.count() << " ms";
        }
        if (!killed && each_look) each_look();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

inline int wait_to_end(child& c, std::chrono::milliseconds limit = std::chrono::seconds(20),
                       const std::function<void()>& each_look = {}) {
    if (!c.running()) return -1;
    const int status = wait_to_end(c.pid, limit, each_look);
    c.pid = -1;
    return status;
}

// Whether a process has ended: no such process, or one that waits to be
// reaped.
inline bool process_gone(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const auto paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z';
}

// Starts args[0] with `args` in `dir`, its output in dir/name.out and
// dir/name.err, the environment extended by `extra_env`. The program is
// killed when the thread that started it ends, however the test ends
// (a crash, a kill by ctest at its timeout), so nothing outlives a test.
inline void start(child& c, const std::vector<std::string>& args, const std::filesystem::path& dir,
                  const std::string& name, const std::vector<std::string>& extra_env = {}) {
    c.out = dir / (name + ".out");
    c.err = dir / (name + ".err");
    // Everything the child needs is made before the fork: between fork and
    // exec it makes only calls that are safe there.
    std::vector<std::string> env_text(extra_env);
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> arg_text(args);
    std::vector<char*> argv;
    for (auto& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = c.out.string();
    const std::string err = c.err.string();
    const std::string where = dir.string();
    // The child says through this pipe why it could not start; exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot start " << args[0] << ": no pipe";
        return;
    }
    const pid_t pid = fork_tied_child();
    if (pid == 0) {
        ::close(report[0]);
        int failed = 0;
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(where.c_str()) != 0) {
            failed = errno;
        } else {
            // Only standard output and error stay open on the files.
            if (o > 2) ::close(o);
            if (e > 2) ::close(e);
            ::execve(argv[0], argv.data(), env.data());
            failed = errno;
        }
        [[maybe_unused]] const auto n = ::write(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        ADD_FAILURE() << "cannot start " << args[0] << ": no fork";
        return;
    }
    int failed = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failed, sizeof failed);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    c.pid = pid;
    if (got > 0) {
        c.wait();
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(failed);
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

// A loopback port that nobody listens on just now.
inline int free_loopback_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Starts nestlink_server (`binary`) on a free loopback port in `dir`; the
// port it listens on, or 0 when it never did. A port taken by someone else
// between the choice and the relay's bind is tried again with another.
inline int start_relay(child& server, const std::string& binary, const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int port = free_loopback_port();
        if (port == 0) return 0;
        start(server, {binary}, dir, "server",
              {"NESTLINK_SERVER_PORT=" + std::to_string(port), "NESTLINK_SERVER_ADDRESS=127.0.0.1"});
        if (server.pid <= 0) return 0;
        // Generous, as wait_for: only a broken program runs out.
        for (int i = 0; i < 2000; ++i) {
            if (read_file(server.err).find("listening on port " + std::to_string(port)) != std::string::npos)
                return port;
            int status = 0;
            if (::waitpid(server.pid, &status, WNOHANG) == server.pid) {
                server.pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (server.running()) return 0;
    }
    return 0;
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
    pid_t pid() const { return server_.pid; }
    // The scratch folder it runs in.
    const std::filesystem::path& folder() const { return dir_.path(); }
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
