// The relay that tests start listens on the loopback interface only and
// dies with the test that started it, however that test ends.
#include "support/test_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace t = support::testing;

// Where a listening TCP socket on `port` is bound, as the kernel lists it
// ("0100007F" is 127.0.0.1); empty when nothing listens there.
std::vector<std::string> listening_addresses(pid_t pid, int port) {
    std::vector<std::string> found;
    for (const char* table : {"tcp", "tcp6"}) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.find(':');
            if (state != "0A" || colon == std::string::npos) continue;  // 0A: listening
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port) found.push_back(local.substr(0, colon));
        }
    }
    return found;
}

// Gone: no such process, or one that has ended and waits to be reaped.
bool process_gone(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const auto paren = stat.rfind(')');
    return paren == std::string::npos || stat.substr(paren + 2, 1) == "Z";
}

TEST(relay_process, listens_on_the_loopback_interface_only) {
    t::relay_process relay(NESTLINK_SERVER_BINARY);
    ASSERT_NE(relay.port(), 0);
    EXPECT_EQ(listening_addresses(relay.pid(), relay.port()), std::vector<std::string>{"0100007F"});
    EXPECT_NE(relay.diagnostics().find("listening on port " + std::to_string(relay.port()) + " of 127.0.0.1"),
              std::string::npos)
        << relay.diagnostics();
}

// Run only as the holder below: starts a relay, says its pid, and waits to
// be killed.
TEST(relay_process, holder) {
    const char* report = std::getenv("RELAY_HOLDER_REPORT");
    if (report == nullptr) GTEST_SKIP() << "only run by kill_the_test_and_the_relay_goes_with_it";
    t::relay_process relay(NESTLINK_SERVER_BINARY);
    {
        std::ofstream out(std::string(report) + ".part");
        out << relay.pid() << '\n';
    }
    std::filesystem::rename(std::string(report) + ".part", report);
    std::this_thread::sleep_for(60s);
}

TEST(relay_process, kill_the_test_and_the_relay_goes_with_it) {
    t::scratch_dir dir;
    const auto report = dir.path() / "relay.pid";
    t::child holder;
    t::start(holder, {"/proc/self/exe", "--gtest_filter=relay_process.holder"}, dir.path(), "holder",
             {"RELAY_HOLDER_REPORT=" + report.string()});
    ASSERT_TRUE(holder.running());
    // The holder's start-up is the test binary's own: given time enough.
    const auto patience = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(report)) << t::read_file(holder.err);
    const pid_t relay = std::stoi(t::read_file(report));
    ASSERT_GT(relay, 0);
    ASSERT_FALSE(process_gone(relay));

    EXPECT_EQ(holder.stop(SIGKILL), 128 + SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    while (!process_gone(relay) && std::chrono::steady_clock::now() - killed < 2s) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(process_gone(relay)) << "the relay outlived its test";
    if (!process_gone(relay)) ::kill(relay, SIGKILL);
    RecordProperty("ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - killed)
                                               .count()));
}

}  // namespace
