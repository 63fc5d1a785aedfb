/*
 * Tests the object stream over loopback TCP and in memory: retrieve_from on real sockets,
 * stream_assembler fed in pieces of many sizes, stream_parser on an input that trickles, and the
 * poller and socket calls beneath them. Each socket test builds its own loopback_pair, so no test
 * shares a socket with another. The assembler and parser tests need no network. Several tests cut
 * one stream at many piece sizes and check both the result and that every byte is read once, with
 * none read past the stream.
 */
#include "protocol/allocation_probe.hpp"
#include "protocol/connection.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_errors.hpp"
#include "protocol/stream_test_support.hpp"
#include "protocol/stream_writer.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <thread>

namespace nestseek::protocol {
namespace {

using bytes = std::vector<std::uint8_t>;

// A connected pair over loopback TCP.
struct loopback_pair {
    // Members start in declaration order: a listener on any free port, then a client connecting to
    // it, then the accepted server side.
    tcp_listener listener = tcp_listener::listen_on(0, 5, "127.0.0.1");
    tcp_socket client = tcp_socket::connect_to("127.0.0.1", listener.port());
    tcp_socket server = accept();

    tcp_socket accept() {
        // accept_one may give nothing yet, so it is tried 100 times 10 ms apart, about a second in
        // all, before the pair gives up.
        for (int i = 0; i < 100; ++i) {
            if (auto s = listener.accept_one()) return std::move(*s);
            ::poll(nullptr, 0, 10);
        }
        throw std::runtime_error("no client accepted");
    }
};

TEST(SocketStreamTest, RetrieveReadsExactlyOneStreamAndRestoresTheMode) {
    loopback_pair p;
    // Two streams lie back to back in the socket, the second with over set.
    independent_store(*make_message("Estate Agent", "first"), p.client);
    independent_store(*make_message("Estate Agent", "second", true), p.client);
    // Non-blocking here: retrieve_from waits by poll and must leave the mode as it found it.
    p.server.set_blocking(false);
    const retrieved first = retrieve_from(p.server);
    EXPECT_FALSE(p.server.is_blocking());
    ASSERT_NE(first.message, nullptr);
    EXPECT_EQ(text_of(first.message->text()), "first");
    const retrieved second = retrieve_from(p.server);
    ASSERT_NE(second.message, nullptr);
    EXPECT_EQ(text_of(second.message->text()), "second");
    EXPECT_TRUE(second.message->over());
    // Nothing of a third stream was taken: the socket is empty now.
    std::uint8_t b;
    // A receive that finds nothing gives no value here, so retrieve_from took exactly the two
    // streams' bytes.
    EXPECT_FALSE(p.server.receive_some({&b, 1}).has_value());
}

TEST(SocketStreamTest, RetrieveWaitsForAStreamThatComesInPieces) {
    loopback_pair p;
    // About 900 KB, far more than one 16 KiB look, followed by a second stream in the same
    // sending.
    bytes both = nestseek_test::tiny_block_stream(24000, "tiny");
    const bytes next = store(*make_message("Nestseeker", "next"));
    both.insert(both.end(), next.begin(), next.end());
    std::thread sender([&] {
        // Odd pieces, so that blocks and values are cut anywhere.
        for (std::size_t at = 0; at < both.size(); at += 99991) {
            // Pieces of 99991 bytes, 2 ms apart, so the reader keeps running out of bytes in the
            // middle of a block.
            p.client.send_all(std::span<const std::uint8_t>(both).subspan(at, std::min<std::size_t>(99991, both.size() - at)));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Blocking first gets the tiny stream, then non-blocking gets the next one; either way the
    // mode is left as it was set.
    for (bool blocking : {true, false}) {
        p.server.set_blocking(blocking);
        const retrieved r = retrieve_from(p.server);
        EXPECT_EQ(p.server.is_blocking(), blocking);
        ASSERT_NE(r.message, nullptr);
        EXPECT_EQ(text_of(r.message->text()), blocking ? "tiny" : "next");
    }
    // Joined after both retrieves, which together need every byte the thread sends.
    sender.join();
}

TEST(SocketStreamTest, PeerClosingBeforeSendingFailsWithTheKindText) {
    loopback_pair p;
    // Closing before sending makes the peek find end of input; load_kind's read then fails and
    // text_no_kind results.
    p.client.close();
    try {
        retrieve_from(p.server);
        ADD_FAILURE() << "no failure";
    } catch (const runtime_io_error& e) {
        EXPECT_STREQ(e.what(), text_no_kind);
    }
}

TEST(SocketStreamTest, SendingToADepartedPeerFailsWithoutSigpipe) {
    // SIGPIPE keeps its default action here: only MSG_NOSIGNAL keeps us alive.
    loopback_pair p;
    p.server.close();
    // 100,000 characters per message, so the sends fill the socket buffers quickly.
    const auto m = make_message("", std::string(100000, 'x'));
    // Early sends can land in local buffers before the peer's reset comes back, so up to 50 are
    // tried; the failure arrives as io_error with the socket_error nested in it.
    EXPECT_THROW(
        {
            for (int i = 0; i < 50; ++i) independent_store(*m, p.client);
        },
        io_error);
}

TEST(StreamAssemblerTest, ByteByByteGivesOneMessageAtTheLastByte) {
    const bytes g = nestseek_test::golden_stream();
    stream_assembler a;
    // Every byte but the last: take returns nothing each time and resumes where it stopped,
    // without reading any byte twice.
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
        a.feed({&g[i], 1});
        ASSERT_FALSE(a.take().has_value()) << "after byte " << i;
    }
    a.feed({&g.back(), 1});
    const auto r = a.take();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text_of(r->message->client_name()), "Nestseeker");
    // The whole stream was read, so nothing stays buffered.
    EXPECT_TRUE(a.empty());
}

TEST(StreamAssemblerTest, StreamsArrivingTogetherAreTakenOneByOne) {
    bytes both = store(*make_message("Nestseeker", "one"));
    // A text of twice block_capacity characters cannot sit in one block, so this stream spans
    // several blocks.
    const bytes long_one = store(*make_message("Nestseeker", std::string(block_capacity * 2, 'y')));
    both.insert(both.end(), long_one.begin(), long_one.end());
    both.push_back(14);  // the start of a third
    stream_assembler a;
    a.feed(both);
    auto first = a.take();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(text_of(first->message->text()), "one");
    // Bytes remain after the first stream, so a take may give another stream without more input.
    EXPECT_TRUE(a.may_have_stream());
    auto second = a.take();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->message->text()->count(), static_cast<std::int32_t>(block_capacity * 2));
    // The lone kind byte is too short for the 5-byte block header, so take gives nothing and
    // leaves the byte buffered.
    EXPECT_FALSE(a.take().has_value());
    EXPECT_EQ(a.buffered(), 1u);
}

TEST(StreamAssemblerTest, OurOwnLayoutComesAsItsBytesAndAnyOtherAsAMessage) {
    // Stored with my_turn set, as the checks below expect.
    const bytes ours = store(*make_message("Estate Agent", "move", false, true));
    const bytes other = nestseek_test::tiny_block_stream(1, "other");
    stream_assembler a;
    // Received in pieces straight into the assembler's room.
    bytes all = ours;
    all.insert(all.end(), other.begin(), other.end());
    all.insert(all.end(), ours.begin(), ours.end());
    for (std::size_t at = 0; at < all.size(); at += 100) {
        const std::size_t n = std::min<std::size_t>(100, all.size() - at);
        // space offers more room than is filled; commit adds only the n bytes copied.
        const auto room = a.space(4096);
        std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(at), n, room.begin());
        a.commit(n);
    }
    // take_stored gives our own layout as its bytes alone: no message, and root_class MESSAGE.
    const auto first = a.take_stored();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->message, nullptr);
    EXPECT_EQ(first->root_class, "MESSAGE");
    ASSERT_TRUE(first->stored.has_value());
    EXPECT_EQ(bytes(first->stored->bytes.begin(), first->stored->bytes.end()), ours);
    EXPECT_EQ(first->stored->text, "move");
    EXPECT_TRUE(first->stored->my_turn);
    const auto second = a.take_stored();
    ASSERT_TRUE(second.has_value());
    // Another layout goes through the general reader, so it comes as a message without stored
    // bytes.
    EXPECT_FALSE(second->stored.has_value());
    ASSERT_NE(second->message, nullptr);
    EXPECT_EQ(text_of(second->message->text()), "other");
    // A plain take of our own layout gives the message and still keeps its stored bytes.
    const auto third = a.take();
    ASSERT_TRUE(third.has_value());
    ASSERT_NE(third->message, nullptr);
    EXPECT_EQ(text_of(third->message->text()), "move");
    EXPECT_TRUE(third->stored.has_value());
    EXPECT_TRUE(a.empty());
}

// Bytes that come in steps of `step`; counts what the reader takes.
class trickle_input : public byte_input {
public:
    // all_ is held by reference, so the bytes must outlive the input.
    explicit trickle_input(const bytes& all) : all_(all) {}
    // A read beyond what is shown fails without throwing, so the parser suspends until show adds
    // more.
    bool read(std::uint8_t* out, std::size_t n) override {
        if (shown_ - pos_ < n) return false;
        std::copy_n(all_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out);
        pos_ += n;
        // Counts every byte handed out through read.
        read_ += n;
        return true;
    }
    bool has(std::size_t n) const override { return shown_ - pos_ >= n; }
    // Shows up to `more` further bytes and never goes past the end.
    void show(std::size_t more) { shown_ = std::min(all_.size(), shown_ + more); }
    bool all_shown() const { return shown_ == all_.size(); }
    std::size_t bytes_read() const { return read_; }

private:
    const bytes& all_;
    std::size_t shown_ = 0;
    std::size_t pos_ = 0;
    std::size_t read_ = 0;
};

TEST(StreamParserTest, ReadsEveryByteOnceHoweverTheBytesCome) {
    // Some 140,000 blocks of a few bytes each, just under the stream limit.
    const bytes tiny = nestseek_test::tiny_block_stream(24000, "tiny");
    // Over 900,000 bytes but under stream_limit, so the size checks pass.
    ASSERT_GT(tiny.size(), 900000u);
    ASSERT_LT(tiny.size(), stream_limit);
    // Steps of 1, 3, 64 and 65536 bytes, and the whole stream at once.
    for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{65536}, tiny.size()}) {
        trickle_input in(tiny);
        stream_parser parser(in);
        std::optional<retrieved> r;
        // Shows one more step and resumes, until the stream is complete or everything has been
        // shown.
        while (!r && !in.all_shown()) {
            in.show(step);
            r = parser.resume();
        }
        ASSERT_TRUE(r.has_value()) << "step " << step;
        ASSERT_NE(r->message, nullptr);
        EXPECT_EQ(text_of(r->message->text()), "tiny");
        EXPECT_EQ(r->message->client_name(), r->message->text());
        // Nothing read twice, nothing past the stream.
        EXPECT_EQ(in.bytes_read(), tiny.size()) << "step " << step;
    }
}

TEST(StreamAssemblerTest, ATinyBlockStreamComesTogetherInAnyPieces) {
    const bytes tiny = nestseek_test::tiny_block_stream(24000, "tiny");
    const bytes next = store(*make_message("Nestseeker", "next"));
    // Pieces of 1, 7 and 4096 bytes, and both streams in a single feed.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, tiny.size() + next.size()}) {
        bytes both = tiny;
        both.insert(both.end(), next.begin(), next.end());
        stream_assembler a;
        std::vector<std::string> texts;
        // Every feed is followed by takes until none is left, so a piece that ends one stream and
        // begins the next gives the first at once.
        for (std::size_t at = 0; at < both.size(); at += piece) {
            a.feed(std::span<const std::uint8_t>(both).subspan(at, std::min(piece, both.size() - at)));
            while (auto r = a.take()) texts.push_back(text_of(r->message->text()));
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"tiny", "next"})) << "pieces of " << piece;
        EXPECT_TRUE(a.empty());
    }
    // The same tiny stream read in one pass from a complete buffer.
    EXPECT_EQ(text_of(retrieve_bytes(tiny).message->text()), "tiny");
}

TEST(StreamAssemblerTest, StreamsBackToBackNeedRoomForAboutTwoOfThemAtMost) {
    // Each stream is read while the start of the next is in already.
    const bytes one = nestseek_test::tiny_block_stream(5000, "tiny");
    bytes all;
    constexpr int count = 8;
    for (int i = 0; i < count; ++i) all.insert(all.end(), one.begin(), one.end());
    stream_assembler a;
    int taken = 0;
    // From here on the largest single allocation is recorded.
    nestseek_test::arm_allocation_probe();
    for (std::size_t at = 0; at < all.size(); at += 64 * 1024) {
        // 64 KiB are received into the assembler's room at a time, each followed by every take it
        // allows.
        const std::size_t n = std::min<std::size_t>(64 * 1024, all.size() - at);
        const auto room = a.space(n);
        std::copy_n(all.begin() + static_cast<std::ptrdiff_t>(at), n, room.begin());
        a.commit(n);
        while (a.take_stored()) ++taken;
    }
    EXPECT_EQ(taken, count);
    // The buffer grows by at most doubling, and its unread part moves to the front once the read
    // part is the larger, which keeps its largest size under four streams' worth.
    EXPECT_LT(nestseek_test::largest_allocation_since_armed(), 4 * one.size());
}

TEST(StreamAssemblerTest, AMovedAssemblerGoesOnWithItsStream) {
    const bytes g = nestseek_test::golden_stream();
    stream_assembler a;
    // 300 bytes leave the parser suspended inside the stream.
    a.feed({g.data(), 300});
    EXPECT_FALSE(a.take().has_value());
    // Moving rebinds the growing input to b, so the suspended reading goes on in b's buffer.
    stream_assembler b(std::move(a));
    b.feed({g.data() + 300, g.size() - 300});
    const auto r = b.take();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(text_of(r->message->text()), "Nestseeker");
    EXPECT_TRUE(b.empty());
}

TEST(StreamAssemblerTest, AFailureStaysAFailure) {
    stream_assembler a;
    // Kind 14 followed by a block length of 0.
    const bytes bad{14, 0, 0, 0, 0};
    a.feed(bad);
    // A zero length is no block of our own layout, so the general reader gets it and fails with an
    // invalid buffer size.
    EXPECT_THROW(a.take(), retrieval_error);
    // The parser stays in place after the failure, and its reader throws the same error again.
    EXPECT_THROW(a.take(), retrieval_error);
}

TEST(StreamAssemblerTest, FailsAsSoonAsTheBytesCannotBeAStream) {
    stream_assembler a;
    // 3 is neither 14 nor 12 nor a named flavour, so the first byte already fails as an invalid
    // kind.
    const std::uint8_t wrong_kind = 3;
    a.feed({&wrong_kind, 1});
    EXPECT_THROW(a.take(), retrieval_error);

    stream_assembler b;
    const bytes empty_block{14, 0, 0, 0, 0};
    b.feed(empty_block);
    EXPECT_THROW(b.take(), retrieval_error);
}

TEST(StreamAssemblerTest, EndOfInputNamesWhatWasMissing) {
    stream_assembler nothing;
    try {
        // fail_at_end never returns, so the catch always runs.
        nothing.fail_at_end();
    } catch (const runtime_io_error& e) {
        EXPECT_STREQ(e.what(), text_no_kind);
    }
    stream_assembler half;
    const bytes g = nestseek_test::golden_stream();
    // 200 bytes: a stream begun but not finished.
    half.feed({g.data(), 200});
    EXPECT_FALSE(half.take().has_value());
    // A cut stream fails with io_error, the stream's error for input that ends inside it.
    EXPECT_THROW(half.fail_at_end(), io_error);
}

// Counts its runs and ignores the descriptor it is given.
struct counting_command : POLL_COMMAND {
    int runs = 0;
    void execute(int) override { ++runs; }
};

TEST(PollerTest, RunsTheCommandsOfReadableSocketsOnly) {
    loopback_pair p;
    loopback_pair q;
    counting_command on_p;
    counting_command on_q;
    POLLER poller;
    poller.put_read_command(p.server.descriptor(), &on_p);
    poller.put_read_command(q.server.descriptor(), &on_q);
    // Nothing is readable, so a zero timeout returns at once with no command run.
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(0)), 0);
    const std::uint8_t b = 1;
    p.client.send_all({&b, 1});
    // The number returned counts the commands run: here only p's.
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(5000)), 1);
    EXPECT_EQ(on_p.runs, 1);
    EXPECT_EQ(on_q.runs, 0);
    // Once p is removed, its unread byte no longer counts.
    poller.remove(p.server.descriptor());
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(0)), 0);
    // Only q stays registered.
    EXPECT_EQ(poller.size(), 1u);
}

TEST(PollerTest, ReadAndWriteCommandsOfOneSocketRunForWhatIsReadyOnly) {
    loopback_pair p;
    counting_command on_read;
    counting_command on_write;
    POLLER poller;
    const int fd = p.server.descriptor();
    // One descriptor with both a read and a write command.
    poller.put_read_command(fd, &on_read);
    poller.put_write_command(fd, &on_write);
    // Room to write, nothing to read.
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(5000)), 1);
    EXPECT_EQ(on_read.runs, 0);
    EXPECT_EQ(on_write.runs, 1);
    // Without its write command the socket is still watched for reading.
    poller.remove(fd, &on_write);
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(0)), 0);
    const std::uint8_t b = 1;
    p.client.send_all({&b, 1});
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(5000)), 1);
    EXPECT_EQ(on_read.runs, 1);
    EXPECT_EQ(on_write.runs, 1);
    // Put back, the write command runs again.
    poller.put_write_command(fd, &on_write);
    // The byte is still unread, so the read command runs again along with the write command,
    // giving 2.
    EXPECT_EQ(poller.execute(std::chrono::milliseconds(5000)), 2);
    EXPECT_EQ(on_write.runs, 2);
}

TEST(PollerTest, ANumberClosedAndTakenAgainIsWatchedAfresh) {
    // Whether or not a poll comes between the removal and the new command.
    for (const bool poll_between : {false, true}) {
        SCOPED_TRACE(poll_between ? "a poll between" : "no poll between");
        loopback_pair first;
        loopback_pair second;
        counting_command on_first;
        counting_command on_second;
        POLLER poller;
        const int fd = first.server.descriptor();
        poller.put_read_command(fd, &on_first);
        EXPECT_EQ(poller.execute(std::chrono::milliseconds(0)), 0);
        // The poller forgets the number; without a poll between, both the removal and the new
        // command come before the next poll.
        poller.remove(fd);
        if (poll_between) {
            EXPECT_EQ(poller.execute(std::chrono::milliseconds(0)), 0);
        }
        // The number now names the second socket.
        ASSERT_EQ(::dup2(second.server.descriptor(), fd), fd);
        // The same number now names a different socket, so its registration must start fresh.
        poller.put_read_command(fd, &on_second);
        const std::uint8_t b = 1;
        first.client.send_all({&b, 1});
        second.client.send_all({&b, 1});
        // Both clients send, but only the socket that the number now names is watched.
        EXPECT_EQ(poller.execute(std::chrono::milliseconds(5000)), 1);
        EXPECT_EQ(on_first.runs, 0);
        EXPECT_EQ(on_second.runs, 1);
        poller.remove(fd);
    }
}

TEST(SocketTest, ConnectingWhereNobodyListensFails) {
    int port;
    {
        // A listener made and then closed, leaving a port on which nobody listens.
        auto l = tcp_listener::listen_on(0, 5, "127.0.0.1");
        port = l.port();
    }
    EXPECT_THROW(tcp_socket::connect_to("127.0.0.1", port), socket_error);
    // A host text that is no host name: the look-up fails on this machine,
    // without a query to a name server.
    EXPECT_THROW(tcp_socket::connect_to("no such host", port), socket_error);
    // 65536 and above is past the highest port.
    EXPECT_THROW(tcp_listener::listen_on(65536 + port, 5, "127.0.0.1"), socket_error);
}

TEST(SocketTest, ConnectingWithPatienceGivesUpOnAnAddressThatDoesNotAnswer) {
    // A listener that accepts nobody: once its queue is full, further
    // handshakes go unanswered.
    auto l = tcp_listener::listen_on(0, 0, "127.0.0.1");
    // Queued connections are kept open, so the listener's queue stays full.
    std::vector<tcp_socket> queued;
    bool timed_out = false;
    for (int i = 0; i < 8 && !timed_out; ++i) {
        try {
            // Each attempt waits 300 ms; the first attempt that times out ends the loop.
            queued.push_back(tcp_socket::connect_to("127.0.0.1", l.port(), std::chrono::milliseconds(300)));
        } catch (const socket_error& e) {
            // The failure's text names the timeout.
            EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
            timed_out = true;
        }
    }
    EXPECT_TRUE(timed_out);
    // A connection that is taken comes back blocking, like one made without patience.
    ASSERT_FALSE(queued.empty());
    EXPECT_TRUE(queued.front().is_blocking());
}

}  // namespace
}  // namespace nestseek::protocol
