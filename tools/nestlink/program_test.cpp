// The programs themselves: nestlink_server on a port of the system's
// choice, driven by the nestlink tool.
#include "protocol/stream_test_support.hpp"
#include "support/test_process.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace support::testing;

// Both paths are compiled in from the build definitions NESTLINK_SERVER_BINARY and
// NESTLINK_TOOL_BINARY.
const std::string server_binary = NESTLINK_SERVER_BINARY;
const std::string tool_binary = NESTLINK_TOOL_BINARY;

// Starts the server on a free port in `dir`; the port it bound, or an
// empty text when it never said.
std::string start_server(child& server, const std::filesystem::path& dir) {
    // start_relay gives 0 when no port was reported, and every test checks for the resulting empty
    // text.
    const int port = start_relay(server, server_binary, dir);
    return port == 0 ? "" : std::to_string(port);
}

TEST(NestlinkToolTest, EncodeWritesTheExampleAndDecodeReadsIt) {
    scratch_dir dir;
    child encode;
    // --role fills both texts, and the stream must match the golden example byte for byte.
    start(encode, {tool_binary, "encode", "--role", "Nestseeker"}, dir.path(), "encode");
    ASSERT_EQ(encode.wait(), 0);
    const std::string bytes = read_file(encode.out);
    const auto golden = nestseek_test::golden_stream();
    EXPECT_EQ(bytes, std::string(golden.begin(), golden.end()));

    child decode;
    start(decode, {tool_binary, "decode", encode.out.string()}, dir.path(), "decode");
    ASSERT_EQ(decode.wait(), 0);
    // Decoding the file just written shows the role in both fields and both flags false.
    EXPECT_EQ(read_file(decode.out), "client_name: Nestseeker\ntext: Nestseeker\nover: false\nmy_turn: false\n");
}

TEST(NestlinkToolTest, DecodeOfBrokenBytesFailsWithTheStreamsText) {
    scratch_dir dir;
    {
        std::ofstream f(dir.path() / "broken.bin", std::ios::binary);
        // A file holding the single byte 0x05 is not a stream that decode accepts.
        f << '\x05';
    }
    child decode;
    start(decode, {tool_binary, "decode", (dir.path() / "broken.bin").string()}, dir.path(), "decode");
    // Exit 1 and the stream's own error text on standard error, not the usage exit 2.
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
    // The agent registers first; waiting for its log line fixes that order before the seeker
    // connects.
    start(seeker, {tool_binary, "send", "--port", port, "--role", "Nestseeker", "--wait"}, dir.path(), "seeker");
    EXPECT_EQ(agent.wait(), 0);
    EXPECT_EQ(seeker.wait(), 0);
    // Both clients end with the same message: an empty client_name, "Halleluja", and over set.
    const std::string halleluja = "client_name: \ntext: Halleluja\nover: true\nmy_turn: false\n";
    EXPECT_EQ(read_file(agent.out), halleluja);
    EXPECT_EQ(read_file(seeker.out), halleluja);

    // A client that never registers waits; stopping the server tells it "Down".
    child watcher;
    // With --text alone the client_name stays empty, so this client never registers and keeps
    // waiting.
    start(watcher, {tool_binary, "send", "--port", port, "--text", "hello", "--wait"}, dir.path(), "watcher");
    // The third accepted client must show up before the server is stopped, so the signal reaches a
    // known state.
    ASSERT_TRUE(wait_for(server.err, "client 3 accepted"));
    ASSERT_TRUE(wait_for(server.out, "Client disconnected.\nClient disconnected.\n"));
    ::kill(server.pid, SIGTERM);
    // The server ends through the signal, seen as the shell-style code 128 plus the signal number.
    EXPECT_EQ(server.wait(), 128 + SIGTERM);
    // The exit status is not checked here, only what the watcher printed before the connection
    // ended.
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
    // Down has over false, so the tool keeps reading, and the closed connection makes that read
    // fail.
    EXPECT_EQ(watcher.wait(), 1);  // Down has no over; then the connection ends
    // The "--" separator follows Down because that message had no over.
    EXPECT_EQ(read_file(watcher.out), "client_name: \ntext: Down\nover: false\nmy_turn: false\n--\n");
    EXPECT_NE(read_file(watcher.err).find("Retrieve: unable to read type of storable."), std::string::npos);
}

}  // namespace
