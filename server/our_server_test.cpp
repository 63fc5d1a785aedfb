#include "server/server_test_support.hpp"

#include "protocol/allocation_probe.hpp"
#include "protocol/stream_format.hpp"
#include "protocol/stream_test_support.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <map>
#include <sstream>

namespace nestlink_test {
namespace {

TEST(ServerTest, BothRolesRegisteredGiveHallelujaToBoth) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    EXPECT_EQ(server.console(2), (std::vector<std::string>{"Estate Agent connected", "Nestseeker connected"}));
}

TEST(ServerTest, AJoiningClientIsAcceptedWithoutWaitingForThePollTimeout) {
    // The listener is polled with the clients: with an hour's poll timeout
    // the second client is still accepted and registered at once.
    running_server server([](nestlink::server_settings& s) { s.poll_timeout = std::chrono::hours(1); });
    auto [agent, seeker] = greeted_players(server);
}

TEST(ServerTest, MovesGoOnlyToTheOtherRoleWithOverSet) {
    running_server server;
    auto agent = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    auto second_agent = join(server, "Estate Agent");
    agent->expect("", "Halleluja");
    agent->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    second_agent->expect("", "Halleluja");

    agent->send("Estate Agent", "move 7 \x80", false, true);
    seeker->expect("Estate Agent", "move 7 \\x80", true, true);
    // Neither agent got the agent's move: the next thing both see is the seeker's.
    seeker->send("Nestseeker", "");
    agent->expect("Nestseeker", "");
    second_agent->expect("Nestseeker", "");
    // The role a client registered decides where its words go, not the
    // name they carry: naming no role, or the other role, they still reach
    // the other role only.
    seeker->send("", "hello");
    seeker->send("Estate Agent", "again");
    agent->expect("", "hello");
    agent->expect("Estate Agent", "again");
    second_agent->expect("", "hello");
    second_agent->expect("Estate Agent", "again");
    agent->send("Nestseeker", "claims");
    seeker->expect("Nestseeker", "claims");
    second_agent->send("Estate Agent", "last");
    seeker->expect("Estate Agent", "last");
    // Neither agent heard the other's.
    seeker->send("Nestseeker", "end");
    agent->expect("Nestseeker", "end");
    second_agent->expect("Nestseeker", "end");
}

TEST(ServerTest, TheForwardedCopyKeepsTheOriginalsSharing) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    // Two empty texts over one area: four objects.
    const MESSAGE fresh;
    const auto sent = nestseek::protocol::store(fresh);
    ASSERT_EQ(sent[291 + 3], 4);
    agent->send(fresh);
    for (test_client* c : {seeker.get()}) {
        const auto m = c->receive();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->over());
        EXPECT_NE(m->client_name(), m->text());
        EXPECT_EQ(m->client_name()->area(), m->text()->area());
        // The same layout as what was sent: the object count sits at 291.
        const auto again = nestseek::protocol::store(*m);
        EXPECT_EQ(std::vector<std::uint8_t>(again.begin() + 291, again.begin() + 295),
                  std::vector<std::uint8_t>(sent.begin() + 291, sent.begin() + 295));
    }
}

// What a client sends and how it is laid out on the wire; whatever the
// layout, the copy that arrives is what our writer writes for the message
// with `over` set.
struct forward_case {
    const char* label;
    std::function<std::shared_ptr<MESSAGE>()> make;
    protocol::stream_layout layout;
};

void PrintTo(const forward_case& c, std::ostream* os) { *os << c.label; }

protocol::stream_layout other_layout() {
    protocol::stream_layout l;
    l.special = 11;
    l.boolean = 12;
    l.character = 13;
    l.integer = 14;
    l.string = 15;
    l.message = 16;
    l.system_type_count = 20;
    l.first_identity = 0x100;
    l.identity_step = 8;
    return l;
}

std::shared_ptr<MESSAGE> shared_area_move() {
    auto m = std::make_shared<MESSAGE>();
    m->set_client_name(nestseek::make_text("Estate Agent"));
    auto area = m->client_name()->area();
    m->set_text(std::make_shared<nestseek::STRING>(area, 6));  // "Estate", over the same area
    return m;
}

std::shared_ptr<MESSAGE> one_text_twice() {
    auto m = std::make_shared<MESSAGE>();
    m->set_client_name(nestseek::make_text("x"));
    m->set_text(m->client_name());
    return m;
}

class ServerForwardTest : public ::testing::TestWithParam<forward_case> {};

TEST_P(ServerForwardTest, TheCopyIsWhatTheWriterWritesForTheMessageWithOverSet) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    const auto m = GetParam().make();
    agent->send_bytes(protocol::store(*m, GetParam().layout));
    auto copy = m->deep_twin();
    copy->set_over(true);
    const auto expected = protocol::store(*copy);
    std::vector<std::uint8_t> arrived(expected.size());
    ASSERT_TRUE(seeker->socket().receive_exact(arrived.data(), arrived.size()));
    EXPECT_EQ(arrived, expected);
    // Nothing more came with it.
    agent->send("Estate Agent", "next");
    seeker->expect("Estate Agent", "next");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ServerForwardTest,
    ::testing::Values(
        forward_case{"Move", [] { return nestseek::make_message("Estate Agent", "move 7 \x80", false, true); }, {}},
        forward_case{"MoveInAnotherLayout",
                     [] { return nestseek::make_message("Estate Agent", "move 7 \x80", false, true); }, other_layout()},
        forward_case{"SharedArea", shared_area_move, {}},
        forward_case{"SharedAreaInAnotherLayout", shared_area_move, other_layout()},
        forward_case{"OneTextTwice", one_text_twice, {}},
        forward_case{"VoidText",
                     [] {
                         auto m = nestseek::make_message("Estate Agent", "");
                         m->set_text(nullptr);
                         return m;
                     },
                     {}},
        forward_case{"LongText", [] { return nestseek::make_message("Estate Agent", std::string(300000, 'l')); }, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServerTest, ATinyBlockStreamIsForwardedWhole) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    // Just under a mebibyte in some 140,000 blocks; one text named twice.
    agent->send_bytes(nestseek_test::tiny_block_stream(24000, "tiny"));
    agent->send("Estate Agent", "after");
    const auto m = seeker->receive();
    EXPECT_EQ(text_of(m->text()), "tiny");
    EXPECT_EQ(m->client_name(), m->text());
    EXPECT_TRUE(m->over());
    seeker->expect("Estate Agent", "after");
    // It went to the other role only, though it names neither.
    seeker->send("Nestseeker", "end");
    agent->expect("Nestseeker", "end");
    EXPECT_EQ(server.console_size(), 2u);
}

TEST(ServerTest, RoleTextsRegisterAndAreNeverForwarded) {
    running_server server;
    auto agent = join(server, "Estate Agent");
    auto other = std::make_unique<test_client>(server.port());
    // The text decides, whatever the client_name says.
    other->send("Estate Agent", "Nestseeker");
    EXPECT_EQ(server.console(2).back(), "Nestseeker connected");
    agent->expect("", "Halleluja");
    other->expect("", "Halleluja");
    // other is now a Nestseeker: an agent's move reaches it.
    agent->send("Estate Agent", "");
    other->expect("Estate Agent", "");
    // The seeker's move repeats its registration: Halleluja to both.
    other->send("Nestseeker", "Nestseeker");
    agent->expect("", "Halleluja");
    other->expect("", "Halleluja");
}

TEST(ServerTest, LeaveAndReconnect) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    seeker->leave();
    EXPECT_EQ(server.console(3).back(), "Client disconnected.");
    EXPECT_TRUE(seeker->closed_by_server());
    agent->expect("Nestseeker", "Gone");
    // The flags stay: a new seeker brings Halleluja at once.
    auto again = join(server, "Nestseeker");
    agent->expect("", "Halleluja");
    again->expect("", "Halleluja");
    agent->send("Estate Agent", "");
    again->expect("Estate Agent", "");
}

// What a client says before it registers reaches nobody, whatever it
// says or claims to be; it gets nothing, and its going tells nobody.
struct unheard_case {
    const char* label;
    std::function<void(test_client&)> say;
};

void PrintTo(const unheard_case& c, std::ostream* os) { *os << c.label; }

class ServerUnregisteredTest : public ::testing::TestWithParam<unheard_case> {};

TEST_P(ServerUnregisteredTest, AClientThatHasNotRegisteredIsHeardByNobody) {
    running_server server;
    auto agent = join(server, "Estate Agent");
    auto stranger = std::make_unique<test_client>(server.port());
    auto seeker = join(server, "Nestseeker");
    agent->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    agent->send("Estate Agent", "move");
    seeker->expect("Estate Agent", "move");
    GetParam().say(*stranger);
    stranger->leave();
    EXPECT_EQ(server.console(3).back(), "Client disconnected.");
    EXPECT_TRUE(server.wait_note("client 2: ignored a message before it registered"));
    // Nothing of it reached either player: the next message each gets is
    // the other's.
    seeker->send("Nestseeker", "next");
    agent->expect("Nestseeker", "next");
    agent->send("Estate Agent", "next");
    seeker->expect("Estate Agent", "next");
    // Nor did anything reach it.
    EXPECT_TRUE(stranger->closed_by_server());
}

INSTANTIATE_TEST_SUITE_P(
    Words, ServerUnregisteredTest,
    ::testing::Values(unheard_case{"NamingNoRole", [](test_client& c) { c.send("", "hi"); }},
                      unheard_case{"Down", [](test_client& c) { c.send("", "Down"); }},
                      unheard_case{"ClaimingTheAgent", [](test_client& c) { c.send("Estate Agent", "Move: 1 1 2 X"); }},
                      unheard_case{"ClaimingTheSeeker", [](test_client& c) { c.send("Nestseeker", "Leave: 1 0 exit Nestseeker"); }},
                      unheard_case{"InOurOwnLayoutAndAnother",
                                   [](test_client& c) {
                                       c.send_bytes(protocol::store(*nestseek::make_message("", "Down")));
                                       c.send_bytes(protocol::store(*nestseek::make_message("", "Gone"), other_layout()));
                                   }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServerTest, StreamsWhoseRootIsNoMessageAreIgnoredAndLoggedOncePerClient) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    test_client stranger(server.port());
    // A text alone: a STRING root.
    const nestseek_test::numbering n;
    protocol::block_writer w;
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(5);
    nestseek_test::put_basic_types(w, n);
    nestseek_test::put_type(w, "STRING", 0, n.string, {}, nestseek_test::string_attributes(n));
    w.put_i32(2);
    nestseek_test::put_area(w, 0x10, n.special, "Down");
    nestseek_test::put_string(w, 0x20, n.string, 4, 0x10);
    const auto one = w.finish();
    std::vector<std::uint8_t> many;
    for (int i = 0; i < 500; ++i) many.insert(many.end(), one.begin(), one.end());
    // A registered client and one that never registers (client 3).
    agent->send_bytes(many);
    stranger.send_bytes(many);
    stranger.leave();
    EXPECT_EQ(server.console(3).back(), "Client disconnected.");
    // Whatever the agent sent before is read once this has come.
    agent->send("Estate Agent", "still here");
    seeker->expect("Estate Agent", "still here");
    std::map<std::string, int> lines;
    for (const auto& note : server.notes()) {
        const auto at = note.find(": ignored a stream whose root is STRING");
        if (at != std::string::npos) ++lines[note.substr(0, at)];
    }
    EXPECT_EQ(lines, (std::map<std::string, int>{{"client 1", 1}, {"client 3", 1}}));
    EXPECT_EQ(server.console_size(), 3u);
}

TEST(ServerTest, WireTextInADiagnosticIsEscapedAndCut) {
    running_server server;
    auto agent = join(server, "Estate Agent");
    // The root's class is unknown: its name becomes the failure's text.
    const std::string evil = "EVIL\nClient disconnected.\x1B[2J" + std::string(5000, 'E');
    protocol::block_writer w;
    w.put_i16(8);
    w.put_i16(7);
    w.put_i16(1);
    nestseek_test::put_type(w, evil, 0, 1, {}, {});
    w.put_i32(1);
    w.put_identity(0x10);
    w.put_u32(1);
    w.put_i32(1);
    agent->send_bytes(w.finish());
    EXPECT_EQ(server.console(2).back(), "Client disconnected.");
    ASSERT_TRUE(server.wait_note("dropped"));
    for (const auto& note : server.notes()) {
        EXPECT_EQ(note.find('\n'), std::string::npos);
        EXPECT_EQ(note.find('\x1B'), std::string::npos);
        EXPECT_LT(note.size(), 300u);
        if (note.find("dropped") != std::string::npos) {
            EXPECT_NE(note.find("EVIL\\x0A"), std::string::npos) << note;
        }
    }
}

// A registered client that goes in some way, on its own or dropped for
// misbehaving, goes alone, and the other role is told.
struct fault_case {
    const char* label;
    std::function<void(test_client&)> act;
    const char* reason = nullptr;  // how the drop is logged, from its start
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.label; }

std::vector<std::uint8_t> golden_prefix(std::size_t n) {
    auto b = protocol::store(*nestseek::make_message("Nestseeker", "Nestseeker"));
    b.resize(n);
    return b;
}

class ServerFaultTest : public ::testing::TestWithParam<fault_case> {};

TEST_P(ServerFaultTest, DropsThatClientOnlyAndGoesOnRelaying) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    auto bad = join(server, "Nestseeker");  // registered, so it would get traffic
    agent->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    bad->expect("", "Halleluja");

    GetParam().act(*bad);
    EXPECT_EQ(server.console(4).back(), "Client disconnected.");
    // The other role hears of it at once; its own role does not.
    agent->expect("Nestseeker", "Gone");

    agent->send("Estate Agent", "after");
    seeker->expect("Estate Agent", "after");
    seeker->send("Nestseeker", "");
    agent->expect("Nestseeker", "");
    EXPECT_EQ(server.console_size(), 4u);
    if (GetParam().reason != nullptr) {
        EXPECT_TRUE(server.wait_note(std::string("client 3 dropped: ") + GetParam().reason));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServerFaultTest,
    ::testing::Values(
        fault_case{"LeftWithOver", [](test_client& c) { c.leave(); }},
        fault_case{"Garbage", [](test_client& c) { c.send_bytes({'G', 'E', 'T', ' ', '/'}); },
                   "retrieval error: invalid retrieve type"},
        fault_case{"ClosedWithoutOver", [](test_client& c) { c.close(); },
                   "runtime I/O error: Retrieve: unable to read type of storable."},
        fault_case{"Reset",
                   [](test_client& c) {
                       const linger reset{1, 0};
                       ::setsockopt(c.socket().descriptor(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                       c.close();
                   },
                   "socket error: recv: Connection reset"},
        fault_case{"ClosedInsideAStream",
                   [](test_client& c) {
                       c.send_bytes(golden_prefix(200));
                       c.close();
                   },
                   "I/O error"},
        fault_case{"HalfAStreamPastTheDeadline", [](test_client& c) { c.send_bytes(golden_prefix(300)); },
                   "stream left unfinished for 300 ms"},
        fault_case{"OnlyTheKindByte", [](test_client& c) { c.send_bytes({14}); }, "stream left unfinished for 300 ms"},
        fault_case{"HugeBlockLength", [](test_client& c) { c.send_bytes({14, 0x7F, 0xFF, 0xFF, 0xFF}); },
                   "retrieval error: Independent retrieve: invalid buffer size."},
        fault_case{"EmptyBlock", [](test_client& c) { c.send_bytes({14, 0, 0, 0, 0}); },
                   "retrieval error: Independent retrieve: invalid buffer size."},
        fault_case{"StreamOverOneMebibyte",
                   [](test_client& c) {
                       // Valid blocks of a text that never ends.
                       std::vector<std::uint8_t> b{14};
                       for (int i = 0; i < 5; ++i) {
                           b.insert(b.end(), {0x00, 0x04, 0x00, 0x00});
                           b.insert(b.end(), nestseek::protocol::block_capacity, 'x');
                       }
                       try {
                           c.send_bytes(b);
                       } catch (const std::exception&) {
                           // The server may close before it has all.
                       }
                   },
                   "retrieval error: Independent retrieve: stream over the limit of 1 MiB."},
        fault_case{"MessageOverOneMebibyte",
                   [](test_client& c) {
                       try {
                           c.send("Nestseeker", std::string(1500000, 'm'));
                       } catch (const std::exception&) {
                           // The server may close before it has all.
                       }
                   },
                   "retrieval error: Independent retrieve: stream over the limit of 1 MiB."},
        fault_case{"ItemCountBeyondTheLimit",
                   [](test_client& c) {
                       auto b = golden_prefix(438);
                       b[316 - 8] = 0x7F;  // the first area's item count
                       c.send_bytes(b);
                   },
                   "retrieval error: Independent retrieve: stream over the limit of 1 MiB."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServerTest, AClientThatReadsNothingIsDroppedNotWaitedFor) {
    running_server server([](nestlink::server_settings& s) {
        s.max_pending_output = 512 * 1024;
        s.send_deadline = 200ms;
    });
    auto agent = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    auto sleeper = join(server, "Nestseeker");
    const auto big = nestseek::make_message("Estate Agent", std::string(200000, 'm'));
    // The second greeting tells that the sleeper is registered.
    seeker->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    // Far more than the socket buffers hold: the sleeper's output piles up
    // and holds back the agent's messages until the sleeper, which takes
    // nothing at all, is dropped; the seeker gets every message.
    for (int i = 0; i < 80; ++i) {
        agent->send(*big);
        const auto m = seeker->receive();
        ASSERT_EQ(m->text()->count(), 200000);
    }
    EXPECT_TRUE(server.wait_note("took none of its output for 200 ms"));
    const auto lines = server.console(4);
    EXPECT_EQ(lines.back(), "Client disconnected.");
    EXPECT_EQ(server.console_size(), 4u) << "more than the sleeper was dropped";
    agent->send("Estate Agent", "still here");
    seeker->expect("Estate Agent", "still here");
}

// A Nestseeker with a small receive buffer from the start, so that the
// relay's output for it piles up soon and each read takes only a little;
// registered, its greeting not yet read.
protocol::tcp_socket small_window_seeker(running_server& server) {
    protocol::unique_fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int small = 16 * 1024;
    EXPECT_EQ(::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    protocol::tcp_socket reader(std::move(fd));
    protocol::independent_store(*nestseek::make_message("Nestseeker", "Nestseeker"), reader);
    return reader;
}

TEST(ServerTest, AReaderThatTakesALittleNowAndThenIsKeptAndDroppedOnlyOnceItTakesNothing) {
    // The shipped 10 s with a little taken every few seconds, scaled down:
    // far too little for the relay to write again in between, but some
    // each time. Its output stays under the cap, so the hold deadline,
    // far shorter here, does not touch it.
    constexpr auto deadline = 200ms;
    running_server server([&](nestlink::server_settings& s) {
        s.send_deadline = deadline;
        s.max_pending_output = 64 * 1024 * 1024;
        s.hold_deadline = deadline / 4;
    });
    auto agent = join(server, "Estate Agent");
    protocol::tcp_socket reader = small_window_seeker(server);
    agent->expect("", "Halleluja");
    EXPECT_EQ(text_of(protocol::retrieve_from(reader).message->text()), "Halleluja");
    // Far more than the system's buffers hold.
    std::thread flood([&] {
        try {
            const auto big = nestseek::make_message("Estate Agent", std::string(100000, 'm'));
            for (int i = 0; i < 60; ++i) agent->send(*big);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the agent could not send: " << e.what();
        }
    });
    // Two deadlines long, what has come (a little) every quarter deadline.
    std::vector<std::uint8_t> some(64 * 1024);
    std::size_t taken = 0;
    const auto until = std::chrono::steady_clock::now() + 2 * deadline;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(deadline / 4);
        const auto n = reader.receive_some(some);
        ASSERT_TRUE(n.has_value() && *n > 0);
        taken += *n;
    }
    EXPECT_LT(taken, 512 * 1024u) << "the reader took more than a little";
    for (const auto& note : server.notes()) EXPECT_EQ(note.find("dropped"), std::string::npos) << note;
    EXPECT_EQ(server.console_size(), 2u) << "the reader was dropped";
    // Taking nothing at all, it goes.
    EXPECT_TRUE(server.wait_note("took none of its output for 200 ms"));
    EXPECT_EQ(server.console(3).back(), "Client disconnected.");
    flood.join();
    agent->expect("Nestseeker", "Gone");
}

// A registered reader with more output waiting than the cap holds the
// reading of every registered client; taking a little now and then, or
// nothing, it keeps that up only for the hold deadline.
struct holder_case {
    const char* label;
    bool takes_some;
};

void PrintTo(const holder_case& c, std::ostream* os) { *os << c.label; }

class ServerHolderTest : public ::testing::TestWithParam<holder_case> {};

TEST_P(ServerHolderTest, AReaderOverTheCapIsDroppedOnceItHasHeldTheReadingForTheHoldDeadline) {
    // The shipped 10 s scaled down. The send deadline is so long that it
    // never drops the reader, and the relay looks at send queues only
    // every 15 s: only the hold deadline can end the hold in time.
    constexpr auto hold = 300ms;
    running_server server([&](nestlink::server_settings& s) {
        s.max_pending_output = 256 * 1024;
        s.hold_deadline = hold;
        s.send_deadline = 120s;
    });
    auto agent = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    protocol::tcp_socket reader = small_window_seeker(server);
    for (test_client* c : {agent.get(), seeker.get()}) {
        c->expect("", "Halleluja");
        c->expect("", "Halleluja");
    }
    EXPECT_EQ(text_of(protocol::retrieve_from(reader).message->text()), "Halleluja");
    std::atomic<bool> over{false};
    std::atomic<std::size_t> taken{0};
    std::thread slow([&] {
        std::vector<std::uint8_t> some(4 * 1024);
        while (!over && GetParam().takes_some) {
            std::this_thread::sleep_for(hold / 10);
            try {
                const auto n = reader.receive_now(some);
                if (n && *n == 0) break;
                if (n) taken += *n;
            } catch (const std::exception&) {
                break;  // dropped with output unsent
            }
        }
    });
    // Some 8 MB for the two seekers, then a word the honest seeker waits
    // for: more than the system lets the relay hand to a socket (4 MiB at
    // the most here), so the cap is passed however much the system takes.
    constexpr int count = 80;
    const auto start = std::chrono::steady_clock::now();
    std::thread flood([&] {
        try {
            const auto big = nestseek::make_message("Estate Agent", std::string(100000, 'm'));
            for (int i = 0; i < count; ++i) agent->send(*big);
            agent->send("Estate Agent", "after");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the agent could not send: " << e.what();
        }
    });
    for (int i = 0; i < count; ++i) ASSERT_EQ(seeker->receive()->text()->count(), 100000);
    seeker->expect("Estate Agent", "after");
    const auto waited = std::chrono::steady_clock::now() - start;
    flood.join();
    over = true;
    slow.join();
    EXPECT_GE(waited, hold);
    EXPECT_LT(waited, 5s) << "the reading was held far beyond the hold deadline";
    EXPECT_TRUE(server.wait_note("client 3 dropped: kept the reading of every registered client held for 300 ms"));
    EXPECT_EQ(server.console(4).back(), "Client disconnected.");
    agent->expect("Nestseeker", "Gone");
    if (GetParam().takes_some) {
        EXPECT_GT(taken, 0u) << "the reader took nothing while it held the reading";
    }
    // The honest pair goes on.
    seeker->send("Nestseeker", "on");
    agent->expect("Nestseeker", "on");
    EXPECT_EQ(server.console_size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Holders, ServerHolderTest,
                         ::testing::Values(holder_case{"TakingALittleNowAndThen", true},
                                           holder_case{"TakingNothing", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Connections that hold their slot without registering.
struct crowd_case {
    const char* label;
    int count;
    std::size_t sent;  // bytes of a registration each sends (0: silent)
};

void PrintTo(const crowd_case& c, std::ostream* os) { *os << c.label; }

class ServerCrowdTest : public ::testing::TestWithParam<crowd_case> {};

TEST_P(ServerCrowdTest, ANewcomerIsRegisteredPromptlyAndPlayersKeepTheirPlaces) {
    // Long deadlines: only making room can let the newcomer in.
    running_server server([](nestlink::server_settings& s) {
        s.register_deadline = 60s;
        s.stream_deadline = 60s;
    });
    auto seeker = join(server, "Nestseeker");
    // The crowd comes in groups no larger than the listen backlog, each
    // once the one before is in: no connection is lost and tried again
    // by the system a second later. The seeker was client 1.
    const int backlog = nestlink::server_settings{}.backlog;
    std::vector<std::unique_ptr<test_client>> crowd;
    for (int i = 0; i < GetParam().count; ++i) {
        crowd.push_back(std::make_unique<test_client>(server.port()));
        if (GetParam().sent > 0) crowd.back()->send_bytes(golden_prefix(GetParam().sent));
        if ((i + 1) % backlog == 0 || i + 1 == GetParam().count) {
            ASSERT_TRUE(server.wait_note("client " + std::to_string(i + 2) + " accepted"));
        }
    }
    const std::size_t before = server.console_size();
    const auto start = std::chrono::steady_clock::now();
    test_client newcomer(server.port());
    newcomer.send("Estate Agent", "Estate Agent");
    // Every line the server writes is checked: the newcomer's registration
    // comes after the departures of the crowd it displaced.
    bool registered = false;
    for (std::size_t n = before + 1; !registered && n < before + 100; ++n) {
        const auto lines = server.console(n);
        ASSERT_GE(lines.size(), n) << "the newcomer was never registered";
        registered = lines.back() == "Estate Agent connected";
        if (!registered) {
            EXPECT_EQ(lines.back(), "Client disconnected.");
        }
    }
    EXPECT_TRUE(registered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // The registered seeker kept its place.
    seeker->expect("", "Halleluja");
    newcomer.expect("", "Halleluja");
    newcomer.send("Estate Agent", "move");
    seeker->expect("Estate Agent", "move");
    server.stop();
    EXPECT_EQ(server.server().connection_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, ServerCrowdTest,
    ::testing::Values(crowd_case{"FifteenSilent", 15, 0}, crowd_case{"FourteenSilent", 14, 0},
                      crowd_case{"FortySilent", 40, 0}, crowd_case{"FifteenHalfSent", 15, 200},
                      crowd_case{"FortyWithOnlyTheKindByte", 40, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ServerTest, AClientThatDoesNotRegisterInTimeIsDropped) {
    running_server server([](nestlink::server_settings& s) { s.register_deadline = 200ms; });
    auto agent = join(server, "Estate Agent");
    test_client silent(server.port());
    EXPECT_TRUE(silent.closed_by_server());
    EXPECT_TRUE(server.wait_note("not registered within 200 ms"));
    EXPECT_EQ(server.console(2).back(), "Client disconnected.");
    // The registered agent stays however long it is quiet.
    auto seeker = join(server, "Nestseeker");
    agent->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
}

TEST(ServerTest, AFlooderIsHeldBackToTheSpeedOfASlowButSteadyReader) {
    running_server server([](nestlink::server_settings& s) { s.max_pending_output = 256 * 1024; });
    auto flooder = join(server, "Estate Agent");
    auto reader = join(server, "Nestseeker");
    flooder->expect("", "Halleluja");
    reader->expect("", "Halleluja");
    constexpr int count = 300;
    constexpr std::size_t size = 100 * 1000;
    const std::size_t memory_baseline = nestseek_test::live_allocated_bytes();
    std::thread flood([&] {
        try {
            for (int i = 0; i < count; ++i) {
                std::string text = std::to_string(i) + ":";
                text.resize(size, static_cast<char>('a' + i % 26));
                flooder->send("Estate Agent", text);
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the flooder could not send: " << e.what();
        }
    });
    std::size_t most = 0;
    for (int i = 0; i < count; ++i) {
        // Some 50 MB/s: far slower than the flood.
        std::this_thread::sleep_for(2ms);
        const auto m = reader->receive();
        const std::string text = text_of(m->text());
        if (text.size() != size || text.substr(0, text.find(':')) != std::to_string(i)) {
            ADD_FAILURE() << "message " << i << " lost or out of order: " << text.substr(0, 20);
            break;
        }
        EXPECT_EQ(text.back(), static_cast<char>('a' + i % 26));
        most = std::max(most, nestseek_test::live_allocated_bytes());
    }
    const std::size_t lines = server.console_size();
    server.stop();
    flood.join();
    EXPECT_EQ(lines, 2u) << "somebody was dropped";
    for (const auto& note : server.notes()) EXPECT_EQ(note.find("dropped"), std::string::npos) << note;
    // Unbounded, the reader's backlog would pass 20 MB; bounded, the server
    // holds some 256 KiB of output and a stream or two of input.
    EXPECT_LT(most, memory_baseline + 8 * 1024 * 1024);
}

TEST(ServerTest, StreamsHeldBackByASleeperAreNotDroppedAsUnfinished) {
    // Two agents send at once, so one has a stream half read when the
    // other's message fills the sleeper's output and the reading stops for
    // the send deadline, four times the stream deadline.
    running_server server([](nestlink::server_settings& s) {
        s.max_pending_output = 256 * 1024;
        s.stream_deadline = 150ms;
        s.send_deadline = 600ms;
    });
    auto first = join(server, "Estate Agent");
    auto second = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    auto sleeper = join(server, "Nestseeker");
    constexpr int count = 40;
    std::vector<std::thread> senders;
    for (test_client* agent : {first.get(), second.get()}) {
        const std::string name = agent == first.get() ? "first " : "second ";
        senders.emplace_back([agent, name] {
            try {
                for (int i = 0; i < count; ++i) {
                    std::string text = name + std::to_string(i) + " ";
                    text.resize(150000, 'x');
                    agent->send("Estate Agent", text);
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << name << "agent could not send: " << e.what();
            }
        });
    }
    seeker->expect("", "Halleluja");
    seeker->expect("", "Halleluja");
    std::map<std::string, int> next{{"first", 0}, {"second", 0}};
    for (int i = 0; i < 2 * count; ++i) {
        const std::string text = text_of(seeker->receive()->text());
        std::istringstream words(text);
        std::string who;
        int number = -1;
        words >> who >> number;
        if (!next.count(who)) {
            ADD_FAILURE() << "not a message of the agents: " << text.substr(0, 30);
            break;
        }
        EXPECT_EQ(number, next[who]++) << "lost or out of order";
    }
    // Whatever happened, the senders end (the server closes on a stop).
    server.stop();
    for (auto& t : senders) t.join();
    EXPECT_TRUE(server.wait_note("took none of its output"));
    // Four registrations and the sleeper's departure, nothing more.
    EXPECT_EQ(server.console(5).size(), 5u);
    for (const auto& note : server.notes()) EXPECT_EQ(note.find("unfinished"), std::string::npos) << note;
}

TEST(ServerTest, ANewcomerRegistersWhileASleeperHoldsTheReading) {
    // The sleeper would hold the reading for a minute.
    running_server server([](nestlink::server_settings& s) {
        s.max_pending_output = 64 * 1024;
        s.send_deadline = 60s;
    });
    auto flooder = join(server, "Estate Agent");
    auto sleeper = join(server, "Nestseeker");
    std::thread flood([&] {
        try {
            const auto big = nestseek::make_message("Estate Agent", std::string(200000, 'f'));
            for (int i = 0; i < 200; ++i) flooder->send(*big);
        } catch (const std::exception&) {
            // The server stopped.
        }
    });
    ASSERT_TRUE(server.wait_note("reading held"));
    // A second agent: the flood does not go to it.
    const auto start = std::chrono::steady_clock::now();
    auto newcomer = join(server, "Estate Agent");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    newcomer->expect("", "Halleluja");
    // A visitor's message is read and goes to nobody; the sleeper goes.
    test_client visitor(server.port());
    visitor.send("", "visit");
    ASSERT_TRUE(server.wait_note("ignored a message before it registered"));
    sleeper->close();
    newcomer->expect("Nestseeker", "Gone");
    // The next thing the newcomer hears is a further registration.
    auto third_agent = join(server, "Estate Agent");
    newcomer->expect("", "Halleluja");
    server.stop();
    flood.join();
}

TEST(ServerTest, ConnectionsBeyondTheCapAreToldFullAndClosedAtOnce) {
    running_server server([](nestlink::server_settings& s) { s.max_connections = 2; });
    auto agent = join(server, "Estate Agent");
    auto seeker = join(server, "Nestseeker");
    // A newcomer that says nothing, and one whose registration is in before
    // the relay looks at it: the word must reach both before the close.
    for (const bool registers : {false, true}) {
        SCOPED_TRACE(registers ? "registers at once" : "says nothing");
        test_client third(server.port());
        if (registers) third.send("Nestseeker", "Nestseeker");
        third.expect("", "Full", false);
        EXPECT_TRUE(third.closed_by_server());
    }
    EXPECT_TRUE(server.wait_note("refused a client"));
    agent->expect("", "Halleluja");
    agent->send("Estate Agent", "x");
    seeker->expect("", "Halleluja");
    seeker->expect("Estate Agent", "x");
}

TEST(ServerTest, StoppingTellsEveryClientDownEvenWhenOneTakesNothing) {
    // The sleeper is given the whole grace period to take its "Down".
    running_server server([](nestlink::server_settings& s) {
        s.max_pending_output = 64 * 1024 * 1024;
        s.send_deadline = 60s;
        s.down_grace = 200ms;
    });
    auto agent = join(server, "Estate Agent");
    auto sleeper = join(server, "Nestseeker");
    auto seeker = join(server, "Nestseeker");
    const auto big = nestseek::make_message("Estate Agent", std::string(200000, 'm'));
    for (int i = 0; i < 40; ++i) agent->send(*big);
    seeker->expect("", "Halleluja");  // it registered last: one only
    for (int i = 0; i < 40; ++i) seeker->receive();
    server.stop();
    agent->expect("", "Halleluja");
    agent->expect("", "Halleluja");
    agent->expect("", "Down", false);
    seeker->expect("", "Down", false);
    EXPECT_TRUE(agent->closed_by_server());
}

TEST(ServerTest, SoakReturnsToItsBaseline) {
    running_server server;
    auto [agent, seeker] = greeted_players(server);
    const std::size_t baseline = open_descriptors();
    std::size_t lines = server.console_size();
    const std::size_t memory_baseline = nestseek_test::live_allocated_bytes();

    for (int round = 0; round < 1500; ++round) {
        agent->send("Estate Agent", "a" + std::to_string(round));
        seeker->expect("Estate Agent", "a" + std::to_string(round));
        seeker->send("Nestseeker", "");
        agent->expect("Nestseeker", "");
        if (round % 10 == 0) {
            // A visitor that comes, says something nobody hears and goes,
            // and one that sends garbage.
            test_client visitor(server.port());
            visitor.send("", "visit");
            visitor.leave();
            lines += 1;
            test_client hostile(server.port());
            hostile.send_bytes({14, 0, 0, 0, 0});
            lines += 1;
            server.console(lines);
        }
    }
    EXPECT_EQ(server.console(lines).size(), lines);
    EXPECT_EQ(open_descriptors(), baseline);
    // What stays is the lines the fixture keeps (some 900 short strings,
    // about 60 KiB), nothing of the 3000 messages relayed (1.5 MiB at least).
    EXPECT_LT(nestseek_test::live_allocated_bytes(), memory_baseline + 256 * 1024);
    server.stop();
    EXPECT_EQ(server.server().connection_count(), 0u);
}

}  // namespace
}  // namespace nestlink_test
