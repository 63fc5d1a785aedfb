// Test helpers of the server: a server running on an ephemeral port in a
// thread of its own; its clients are the protocol's test peers.
#pragma once

#include "protocol/test_peer.hpp"
#include "server/our_server.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace nestlink_test {

using namespace std::chrono_literals;
using nestseek::MESSAGE;
using nestseek::text_of;
namespace protocol = nestseek::protocol;

using nestseek::protocol::testing::patience;
using nestseek::protocol::testing::test_client;

class running_server {
public:
    explicit running_server(const std::function<void(nestlink::server_settings&)>& tweak = {}) {
        nestlink::server_settings s;
        s.port = 0;
        s.address = "127.0.0.1";
        // Long enough that every step of a test must come from a prompt
        // wake-up, never from the poll timing out.
        s.poll_timeout = 60s;
        s.stream_deadline = 300ms;
        s.send_deadline = 2s;
        s.console = [this](const std::string& line) { add(lines_, line); };
        s.diagnostics = [this](const std::string& line) { add(notes_, line); };
        if (tweak) tweak(s);
        server_ = std::make_unique<nestlink::OUR_SERVER>(s);
        port_ = server_->port();
        thread_ = std::thread([this] {
            try {
                server_->run();
            } catch (...) {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
        });
    }

    ~running_server() { stop(); }

    void stop() {
        if (!thread_.joinable()) return;
        server_->request_stop();
        thread_.join();
        EXPECT_EQ(failure_, nullptr) << "the server failed";
    }

    int port() const { return port_; }

    // Waits until the console holds `n` lines; all of them.
    std::vector<std::string> console(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, patience, [&] { return lines_.size() >= n; });
        return lines_;
    }
    std::size_t console_size() {
        std::lock_guard lock(mutex_);
        return lines_.size();
    }
    std::vector<std::string> notes() {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    bool wait_note(const std::string& part) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience, [&] {
            for (const auto& n : notes_)
                if (n.find(part) != std::string::npos) return true;
            return false;
        });
    }
    // After stop().
    nestlink::OUR_SERVER& server() { return *server_; }

private:
    void add(std::vector<std::string>& to, const std::string& line) {
        {
            std::lock_guard lock(mutex_);
            to.push_back(line);
        }
        changed_.notify_all();
    }

    std::unique_ptr<nestlink::OUR_SERVER> server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<std::string> notes_;
    std::exception_ptr failure_;
};

// Connects and registers; waits until the server has written its line.
inline std::unique_ptr<test_client> join(running_server& server, const std::string& role) {
    const std::size_t before = server.console_size();
    auto c = std::make_unique<test_client>(server.port());
    c->send(role, role);
    const auto lines = server.console(before + 1);
    EXPECT_GT(lines.size(), before);
    if (lines.size() > before) {
        EXPECT_EQ(lines[before], role + " connected");
    }
    return c;
}

// An agent and a seeker, registered and greeted.
struct players {
    std::unique_ptr<test_client> agent;
    std::unique_ptr<test_client> seeker;
};

inline players greeted_players(running_server& server) {
    players p{join(server, "Estate Agent"), join(server, "Nestseeker")};
    p.agent->expect("", "Halleluja");
    p.seeker->expect("", "Halleluja");
    return p;
}

inline std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace nestlink_test
