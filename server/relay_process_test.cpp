// The relay that tests start listens on the loopback interface only and
// dies with the test that started it, however that test ends.
#include "support/test_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(relay_process, listens_on_the_loopback_interface_only) {
    t::relay_process relay(NESTLINK_SERVER_BINARY);
    ASSERT_NE(relay.port(), 0);
    EXPECT_EQ(listening_addresses(relay.pid(), relay.port()), std::vector<std::string>{"0100007F"});
    EXPECT_NE(relay.diagnostics().find("listening on port " + std::to_string(relay.port()) + " of 127.0.0.1"),
              std::string::npos)
        << relay.diagnostics();
}

TEST(relay_process, kill_the_test_and_the_relay_goes_with_it) {
    t::scratch_dir dir;
    const auto report = dir.path() / "relay.pid";
    t::child holder;
    // A test process holding a relay, as the tests here hold theirs.
    t::start(holder, {RELAY_HOLDER_BINARY, NESTLINK_SERVER_BINARY, report.string()}, dir.path(), "holder");
    ASSERT_TRUE(holder.running());
    const auto patience = std::chrono::steady_clock::now() + 60s;
    while (!std::filesystem::exists(report) && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(report)) << t::read_file(holder.err);
    std::istringstream said(t::read_file(report));
    pid_t relay = 0;
    std::string folder;
    said >> relay >> folder;
    ASSERT_GT(relay, 0);
    ASSERT_FALSE(t::process_gone(relay));

    EXPECT_EQ(holder.stop(SIGKILL), 128 + SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    while (!t::process_gone(relay) && std::chrono::steady_clock::now() - killed < 2s) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(t::process_gone(relay)) << "the relay outlived its test";
    if (!t::process_gone(relay)) ::kill(relay, SIGKILL);
    // The holder had no time to clear up after itself.
    if (folder.rfind("/tmp/suite_relay_", 0) == 0) std::filesystem::remove_all(folder);
    RecordProperty("ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - killed)
                                               .count()));
}

// A setting the relay cannot use: the value as the relay shows it.
struct bad_setting {
    std::string setting;
    std::string value;
    std::string shown;
};

void PrintTo(const bad_setting& c, std::ostream* os) { *os << c.setting << "=\"" << c.shown << '"'; }

class relay_bad_setting : public ::testing::TestWithParam<bad_setting> {};

TEST_P(relay_bad_setting, ends_with_one_line_naming_the_setting_and_its_value_and_status_1) {
    const auto& c = GetParam();
    t::scratch_dir dir;
    t::child relay;
    // Only the setting under test is bad; a relay that took it anyway
    // would listen on the loopback interface only.
    std::vector<std::string> env{"NESTLINK_SERVER_PORT=" + std::to_string(t::free_loopback_port()),
                                 "NESTLINK_SERVER_ADDRESS=127.0.0.1"};
    for (auto& e : env)
        if (e.rfind(c.setting + "=", 0) == 0) e = c.setting + "=" + c.value;
    t::start(relay, {NESTLINK_SERVER_BINARY}, dir.path(), "relay", env);
    EXPECT_EQ(t::wait_to_end(relay, 10s), 1);
    const std::string err = t::read_file(relay.err);
    EXPECT_EQ(err.find("listening"), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "not one line: " << err;
    EXPECT_NE(err.find(c.setting + " must be "), std::string::npos) << err;
    EXPECT_NE(err.find("not \"" + c.shown + "\"\n"), std::string::npos) << err;
    EXPECT_EQ(t::read_file(relay.out), "");
    // An expected condition, not a failure with its trace.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "exception_trace.log"));
}

std::vector<bad_setting> bad_settings() {
    std::vector<bad_setting> rows;
    for (const char* port : {"27087x", "abc", "70000", "0", "-1", "", " 6000", "6000 ", "+6000", "65536", "99999999999"})
        rows.push_back({"NESTLINK_SERVER_PORT", port, port});
    rows.push_back({"NESTLINK_SERVER_PORT", "6000\n7000", "6000\\x0A7000"});
    rows.push_back({"NESTLINK_SERVER_PORT", std::string(500, '7'), std::string(120, '7') + "..."});
    rows.push_back({"NESTLINK_SERVER_ADDRESS", "nonsense", "nonsense"});
    rows.push_back({"NESTLINK_SERVER_ADDRESS", "localhost", "localhost"});
    rows.push_back({"NESTLINK_SERVER_ADDRESS", "127.0.0.1 ", "127.0.0.1 "});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(settings, relay_bad_setting, ::testing::ValuesIn(bad_settings()));

}  // namespace
