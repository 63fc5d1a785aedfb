// The programs themselves: nestlink_server on a port of the system's
// choice, driven by the nestlink tool.
#include "protocol/stream_test_support.hpp"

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

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class scratch_dir {
public:
    scratch_dir() {
        char pattern[] = "/tmp/nestlink_test_XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~scratch_dir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A program started with its output in files.
struct child {
    pid_t pid = -1;
    fs::path out;
    fs::path err;

    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    ~child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
};

void start(child& c, const std::vector<std::string>& args, const fs::path& dir, const std::string& name,
           const std::vector<std::string>& extra_env = {}) {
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
    ASSERT_EQ(::posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
}

// Waits until `file` holds `part`; generous, only a broken program runs out.
bool wait_for(const fs::path& file, const std::string& part) {
    for (int i = 0; i < 2000; ++i) {
        if (read_file(file).find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

const std::string server_binary = NESTLINK_SERVER_BINARY;
const std::string tool_binary = NESTLINK_TOOL_BINARY;

// Starts the server on a free port in `dir`; the port it bound, or an
// empty text when it never said.
std::string start_server(child& server, const fs::path& dir) {
    start(server, {server_binary}, dir, "server", {"NESTLINK_SERVER_PORT=0"});
    if (!wait_for(server.err, "listening on port ")) return "";
    std::smatch m;
    const std::string err = read_file(server.err);
    if (!std::regex_search(err, m, std::regex("listening on port ([0-9]+)"))) return "";
    return m[1];
}

TEST(NestlinkToolTest, EncodeWritesTheExampleAndDecodeReadsIt) {
    scratch_dir dir;
    child encode;
    start(encode, {tool_binary, "encode", "--role", "Nestseeker"}, dir.path(), "encode");
    ASSERT_EQ(encode.wait(), 0);
    const std::string bytes = read_file(encode.out);
    const auto golden = nestseek_test::golden_stream();
    EXPECT_EQ(bytes, std::string(golden.begin(), golden.end()));

    child decode;
    start(decode, {tool_binary, "decode", encode.out.string()}, dir.path(), "decode");
    ASSERT_EQ(decode.wait(), 0);
    EXPECT_EQ(read_file(decode.out), "client_name: Nestseeker\ntext: Nestseeker\nover: false\nmy_turn: false\n");
}

TEST(NestlinkToolTest, DecodeOfBrokenBytesFailsWithTheStreamsText) {
    scratch_dir dir;
    {
        std::ofstream f(dir.path() / "broken.bin", std::ios::binary);
        f << '\x05';
    }
    child decode;
    start(decode, {tool_binary, "decode", (dir.path() / "broken.bin").string()}, dir.path(), "decode");
    EXPECT_EQ(decode.wait(), 1);
    EXPECT_NE(read_file(decode.err).find("invalid retrieve type"), std::string::npos);
}

TEST(NestlinkProgramTest, RelaysBetweenTwoClientsAndSaysDownOnSigterm) {
    scratch_dir dir;
    child server;
    const std::string port = start_server(server, dir.path());
    ASSERT_FALSE(port.empty());

    child agent;
    start(agent, {tool_binary, "send", "--port", port, "--role", "Estate Agent", "--wait"}, dir.path(), "agent");
    ASSERT_TRUE(wait_for(server.out, "Estate Agent connected\n"));
    child seeker;
    start(seeker, {tool_binary, "send", "--port", port, "--role", "Nestseeker", "--wait"}, dir.path(), "seeker");
    EXPECT_EQ(agent.wait(), 0);
    EXPECT_EQ(seeker.wait(), 0);
    const std::string halleluja = "client_name: \ntext: Halleluja\nover: true\nmy_turn: false\n";
    EXPECT_EQ(read_file(agent.out), halleluja);
    EXPECT_EQ(read_file(seeker.out), halleluja);

    // A client that never registers waits; stopping the server tells it "Down".
    child watcher;
    start(watcher, {tool_binary, "send", "--port", port, "--text", "hello", "--wait"}, dir.path(), "watcher");
    ASSERT_TRUE(wait_for(server.err, "client 3 accepted"));
    ASSERT_TRUE(wait_for(server.out, "Client disconnected.\nClient disconnected.\n"));
    ::kill(server.pid, SIGTERM);
    EXPECT_EQ(server.wait(), 128 + SIGTERM);
    watcher.wait();
    EXPECT_NE(read_file(watcher.out).find("text: Down\nover: false\n"), std::string::npos);
    EXPECT_EQ(read_file(server.out), "Estate Agent connected\nNestseeker connected\nClient disconnected.\nClient disconnected.\n");
}

TEST(NestlinkProgramTest, SigintTellsAWaitingClientDown) {
    scratch_dir dir;
    child server;
    const std::string port = start_server(server, dir.path());
    ASSERT_FALSE(port.empty());
    child watcher;
    start(watcher, {tool_binary, "send", "--port", port, "--role", "Nestseeker", "--wait"}, dir.path(), "watcher");
    ASSERT_TRUE(wait_for(server.out, "Nestseeker connected\n"));
    ::kill(server.pid, SIGINT);
    EXPECT_EQ(server.wait(), 128 + SIGINT);
    EXPECT_EQ(watcher.wait(), 1);  // Down has no over; then the connection ends
    EXPECT_EQ(read_file(watcher.out), "client_name: \ntext: Down\nover: false\nmy_turn: false\n--\n");
    EXPECT_NE(read_file(watcher.err).find("Retrieve: unable to read type of storable."), std::string::npos);
}

}  // namespace
