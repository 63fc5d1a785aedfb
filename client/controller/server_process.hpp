// Tests of the Versus mode: the nestlink_server program itself, started on
// a port of the system's choice and stopped by a signal.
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

namespace nestseek_test {

class server_process {
public:
    server_process() {
        char pattern[] = "/tmp/nestseek_versus_XXXXXX";
        dir_ = ::mkdtemp(pattern);
        const std::string out = (dir_ / "server.out").string();
        const std::string err = (dir_ / "server.err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> env_text{"NESTLINK_SERVER_PORT=0"};
        for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        std::string program = NESTLINK_SERVER_BINARY;
        char* argv[] = {program.data(), nullptr};
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
            return;
        }
        // Generous: only a broken server runs out.
        for (int i = 0; i < 2000 && port_ == 0; ++i) {
            std::smatch m;
            const std::string text = read(dir_ / "server.err");
            if (std::regex_search(text, m, std::regex("listening on port ([0-9]+)"))) {
                port_ = std::stoi(m[1]);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (port_ == 0) ADD_FAILURE() << "the server never said its port";
    }
    ~server_process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        std::filesystem::remove_all(dir_);
    }
    server_process(const server_process&) = delete;
    server_process& operator=(const server_process&) = delete;

    int port() const { return port_; }
    // Its exit status, 128 + the signal when a signal ended it.
    int stop(int a_signal) {
        ::kill(pid_, a_signal);
        return wait();
    }
    std::string console() const { return read(dir_ / "server.out"); }

private:
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace nestseek_test
