/*
 * Tests the network layer at three levels. A NET player sits on one end of a socket pair while the
 * test holds the other; real loopback sockets exercise connect_to and accept_one; whole GAMEs
 * driven by scripted FAKE_KIT events run against a peer thread or a second process. The tests
 * check that each move is one transmission, that a move placing no stone changes nothing but the
 * drawing, that a departed peer ends in RETRIEVE_FAILURE or NETWORK_FAILURE, and that Esc or a
 * close ends any wait for the peer while clicks and digits during it are ignored. Ports come from
 * the system (port 0) and travel back through on_listening to a promise or a pipe.
 */
#include "connect/net.hpp"

#include "connect/fake_media.hpp"
#include "support/test_process.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <climits>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rowfall {
namespace {

using testing::FAKE_KIT;

// A digit key plays the column one below it: digit(1) is column 0 and digit(3) column 2, as the
// tests' expected fields show.
int digit(int n) { return key::digit_0 + n; }

// A finished local game (Esc at once) whose board receives the peer's moves,
// and a NET player on one end of a socket pair.
struct NET_FIXTURE : ::testing::Test {
    FAKE_KIT kit;
    std::unique_ptr<GAME> game;
    std::unique_ptr<NET> net;
    SOCKET_CONNECTION peer;
    void SetUp() override {
        // Esc is the only scripted key, so the GAME constructor returns at once and the tests then
        // drive NET by hand.
        kit.script.keys({key::escape});
        game = std::make_unique<GAME>(kit, GAME_SETTINGS{});
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // ends[0] belongs to NET and ends[1] to the test as the peer; each SOCKET_CONNECTION
        // closes its end on teardown.
        net = std::make_unique<NET>(*game, SOCKET_CONNECTION(ends[0]));
        peer = SOCKET_CONNECTION(ends[1]);
    }
    // Loops over read_some until size bytes have come or the stream ends; a shorter result means
    // the peer's side was closed.
    std::string read_from_peer(std::size_t size) {
        std::string bytes(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            const std::size_t got = peer.read_some(bytes.data() + done, size - done);
            if (got == 0) break;
            done += got;
        }
        bytes.resize(done);
        return bytes;
    }
};

TEST_F(NET_FIXTURE, SendsOneTransmissionPerMoveAndPlaysThePeersMoves) {
    net->send_move(MOVE(4));
    const std::string expected = move_stream::transmission(MOVE(4));
    EXPECT_EQ(read_from_peer(expected.size()), expected);

    // Two moves in one send: the first play may take only the first, which a stone count of 1
    // proves, and the second waits for the next play.
    peer.send_all(move_stream::transmission(MOVE(3)) + move_stream::transmission(MOVE(3)));
    net->play(nullptr);
    // Rows count from the top, so row 5 is the bottom: the first stone in column 3 lands there for
    // player 1, the next above it for player 2.
    EXPECT_EQ(game->board().cell(3, 5), 1);
    EXPECT_EQ(game->board().stein_counter(), 1);  // exactly one transmission read
    net->play(nullptr);
    EXPECT_EQ(game->board().cell(3, 4), 2);
}

TEST_F(NET_FIXTURE, APeersMoveThatPlacesNoStoneIsPlayedAndChangesNothing) {
    // Six stones fill column 0, whose six rows make it the full column of the cases below.
    for (int i = 0; i < 6; ++i) game->board().put_move(MOVE(0));
    const std::vector<int> before = game->board().field();
    const int player = game->board().aktueller_spieler();
    // A full column, columns beside the board and the extremes of the field.
    for (const int column : {0, 7, -1, 1000, INT_MIN, INT_MAX}) {
        // The log length before the move, compared afterwards to show that the play still redraws.
        const std::size_t lines = kit.log.lines.size();
        peer.send_all(move_stream::transmission(MOVE(column)));
        EXPECT_NO_THROW(net->play(nullptr)) << column;
        EXPECT_EQ(game->board().field(), before) << column;
        EXPECT_EQ(game->board().stein_counter(), 6) << column;
        EXPECT_EQ(game->board().aktueller_spieler(), player) << column;
        EXPECT_FALSE(game->board().game_over()) << column;
        // The board is drawn again all the same.
        EXPECT_GT(kit.log.lines.size(), lines) << column;
        EXPECT_EQ(kit.log.lines.back(), "flip") << column;
    }
    // The turn did not pass: the next stone is the other colour.
    peer.send_all(move_stream::transmission(MOVE(1)));
    net->play(nullptr);
    // 3 - player is the other of players 1 and 2.
    EXPECT_EQ(game->board().cell(1, 5), 3 - player);
    EXPECT_EQ(game->board().stein_counter(), 7);
}

TEST_F(NET_FIXTURE, APeerThatLeavesEndsTheWait) {
    // Ten bytes start a transmission before the close, so the first play fails in the middle; the
    // second finds the end before any byte and fails on the kind byte instead.
    peer.send_all(move_stream::transmission(MOVE(1)).substr(0, 10));
    // Assigning an empty connection closes the peer's end.
    peer = SOCKET_CONNECTION();
    try {
        net->play(nullptr);
        ADD_FAILURE();
    } catch (const RETRIEVE_FAILURE& failure) {
        EXPECT_STREQ(failure.what(), "Retrieve: connection closed in the middle of a transmission.");
    }
    try {
        net->play(nullptr);
        ADD_FAILURE();
    } catch (const RETRIEVE_FAILURE& failure) {
        EXPECT_STREQ(failure.what(), "Retrieve: unable to read type of storable.");
    }
}

TEST_F(NET_FIXTURE, SendingToADepartedPeerIsAFailureNotASignal) {
    peer = SOCKET_CONNECTION();
    // Up to 100 sends run, so the test does not rest on which send first meets the closed end;
    // that send must fail with NETWORK_FAILURE, which MSG_NOSIGNAL in send_all allows instead of a
    // signal.
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i) net->send_move(MOVE(1));
        },
        NETWORK_FAILURE);
}

TEST(NET_SOCKETS, TheListeningSocketClosesAfterItsOneConnection) {
    // The promise carries the port chosen in the server thread's on_listening to the client in
    // this thread.
    std::promise<std::uint16_t> listening;
    std::future<std::uint16_t> port = listening.get_future();
    std::thread server([&] {
        SOCKET_CONNECTION accepted = accept_one("127.0.0.1", 0, [&](std::uint16_t p) { listening.set_value(p); });
        EXPECT_GE(accepted.descriptor(), 0);
    });
    const std::uint16_t chosen = port.get();
    EXPECT_NE(chosen, 0);
    SOCKET_CONNECTION client = connect_to("127.0.0.1", chosen);
    // After the join accept_one has returned, so its listener is closed and a second connect is
    // refused.
    server.join();
    try {
        connect_to("127.0.0.1", chosen);
        ADD_FAILURE() << "a second connection was taken";
    } catch (const NETWORK_FAILURE& failure) {
        // connect_to ends its message with the strerror text, here that of ECONNREFUSED.
        EXPECT_NE(std::string(failure.what()).find("Connection refused"), std::string::npos) << failure.what();
    }
}

TEST(NET_SOCKETS, NobodyListeningIsAFailure) {
    // A port held by a bound socket that does not listen: connections are refused.
    SOCKET_CONNECTION holder(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 binds any free port, and getsockname reveals which; holder keeps the port bound until
    // the end of the test.
    ASSERT_EQ(::bind(holder.descriptor(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ASSERT_EQ(::getsockname(holder.descriptor(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::uint16_t port = ntohs(address.sin_port);
    EXPECT_THROW(connect_to("127.0.0.1", port), NETWORK_FAILURE);
}

TEST(NET_GAME, AfterAPeersMoveThatPlacesNoStoneTheLocalPlayerMovesAndBothBoardsAgree) {
    // The peer keeps its own board by the rules and answers the first local
    // move with a column beside the board.
    std::promise<std::uint16_t> listening;
    std::future<std::uint16_t> port = listening.get_future();
    FAKE_KIT peer_kit;
    std::string peer_failure;
    std::vector<int> peer_field;
    std::thread peer([&] {
        try {
            // The peer's own board by the same rules, so both fields can be compared at the end.
            BOARD board(peer_kit, GAME::columns, GAME::rows, GAME::stones_in_a_row);
            SOCKET_CONNECTION connection = connect_to("127.0.0.1", port.get());
            // Reads a local move and answers: first with column 9, beside the 7-column board,
            // which places nothing, then with column 1.
            for (const int answer : {9, 1}) {
                // read_move reads directly from the connection here, which blocks with no wait
                // between the reads.
                board.put_move(move_stream::read_move(connection));
                board.put_move(MOVE(answer));
                connection.send_all(move_stream::transmission(MOVE(answer)));
            }
            peer_field = board.field();
        } catch (const std::exception& failure) {
            peer_failure = failure.what();
        }
    });
    GAME_SETTINGS settings;
    settings.network_game = true;
    settings.network_server = true;
    settings.port = 0;
    settings.on_listening = [&](std::uint16_t p) { listening.set_value(p); };
    FAKE_KIT kit;
    // The local side presses 1 (column 0), then 2 (column 1) once the peer's answer has come,
    // idles and quits with Esc.
    kit.script.keys({digit(1)}).release_all().keys({digit(2)}).release_all().idle(3).keys({key::escape});
    std::vector<int> field;
    try {
        GAME game(kit, settings);
        field = game.board().field();
        EXPECT_EQ(game.board().cell(0, 5), 1);
        EXPECT_EQ(game.board().cell(1, 5), 2);  // the turn stayed with the local side
        EXPECT_EQ(game.board().cell(1, 4), 1);
        // Column 9 did not pass the turn, so the local stone in column 1 took colour 2 and the
        // peer's answer above it colour 1: three stones in all.
        EXPECT_EQ(game.board().stein_counter(), 3);
    } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
    }
    peer.join();
    EXPECT_EQ(peer_failure, "");
    // Both boards hold the same field after the same moves.
    EXPECT_EQ(field, peer_field);
}

// Both ends of a network game, each in a process of its own with its own
// scripted events. A child reports its final board and ends with its status.
struct END_OF_GAME {
    // Set by finish from the child's end; stays -1 until finish has run.
    int status = -1;
    std::string report;
};

// Forks a child that plays one GAME with the given settings and script and writes its report to
// report_fd: the field as digits, " over " or " open ", and the second-to-last log line. The
// parent returns at once with the child's pid. With a port_fd, on_listening writes the raw port
// there so the parent can start the client.
pid_t start_side(GAME_SETTINGS settings, testing::EVENT_SCRIPT script, int report_fd, int port_fd) {
    const pid_t pid = support::testing::fork_tied_child();
    if (pid != 0) return pid;
    int status = 0;
    std::string report;
    try {
        if (port_fd >= 0) {
            settings.on_listening = [port_fd](std::uint16_t port) {
                // Status 96 marks a port that could not be written; _exit ends the child without
                // running exit handlers or the test framework's teardown.
                if (::write(port_fd, &port, sizeof port) != sizeof port) ::_exit(96);
            };
        }
        FAKE_KIT kit;
        kit.script = std::move(script);
        kit.script.dry_limit = 1000;
        GAME game(kit, settings);
        for (const int cell : game.board().field()) report += static_cast<char>('0' + cell);
        report += game.board().game_over() ? " over " : " open ";
        report += kit.log.lines[kit.log.lines.size() - 2];
    } catch (const std::exception& failure) {
        report = failure.what();
        status = 1;
    }
    // Status 95 marks a report that could not be written; 1 marks an exception, whose text became
    // the report.
    if (::write(report_fd, report.data(), report.size()) < 0) status = 95;
    ::_exit(status);
}

// Waits for the child to end, then reads its report until end of file, which comes once every
// write end is closed; the parent closes its copy right after start_side for this.
END_OF_GAME finish(pid_t pid, int report_fd) {
    END_OF_GAME end;
    end.status = support::testing::wait_to_end(pid);
    char buffer[512];
    ssize_t got;
    while ((got = ::read(report_fd, buffer, sizeof buffer)) > 0) end.report.append(buffer, static_cast<std::size_t>(got));
    ::close(report_fd);
    return end;
}

TEST(NET_GAME, AServerAndAClientPlayToAWinAndBothEndNormally) {
    // Red (the server) fills column 1 with blue, then tries the full column
    // (no move), then wins with four in column 2; blue plays column 3.
    testing::EVENT_SCRIPT server_keys;
    // Server (player 1) and client alternate in column 0 until its six rows are full; the server's
    // fourth 1 then places nothing and the turn stays with it. Its four 2s against the client's
    // three 3s build four of player 1 in column 1, and the game is won.
    for (const int d : {1, 1, 1, 1, 2, 2, 2, 2}) server_keys.keys({digit(d)}).release_all();
    server_keys.idle(10).keys({key::escape});
    testing::EVENT_SCRIPT client_keys;
    for (const int d : {1, 1, 1, 3, 3, 3}) client_keys.keys({digit(d)}).release_all();
    client_keys.idle(10).keys({key::escape});

    GAME_SETTINGS server;
    server.network_game = true;
    server.network_server = true;
    server.port = 0;
    // One report pipe per side, and one pipe that brings the server's port to the parent before
    // the client starts.
    int server_report[2], client_report[2], port_pipe[2];
    ASSERT_EQ(::pipe(server_report), 0);
    ASSERT_EQ(::pipe(client_report), 0);
    ASSERT_EQ(::pipe(port_pipe), 0);
    const pid_t server_pid = start_side(server, server_keys, server_report[1], port_pipe[1]);
    ::close(server_report[1]);
    ::close(port_pipe[1]);
    std::uint16_t port = 0;
    ASSERT_EQ(::read(port_pipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(port_pipe[0]);

    GAME_SETTINGS client;
    client.network_game = true;
    client.network_server = false;
    client.port = port;
    const pid_t client_pid = start_side(client, client_keys, client_report[1], -1);
    ::close(client_report[1]);

    const END_OF_GAME server_end = finish(server_pid, server_report[0]);
    const END_OF_GAME client_end = finish(client_pid, client_report[0]);
    EXPECT_EQ(server_end.status, 0) << server_end.report;
    EXPECT_EQ(client_end.status, 0) << client_end.report;
    // Rows from the top; column 0 alternates from red at the bottom.
    const std::string board = "2000000"
                              "1000000"
                              "2100000"
                              "1120000"
                              "2120000"
                              "1120000"
                              "0";
    // Both sides must report the same board, the game over and the same final text line.
    const std::string expected = board + " over text Spieler 1 hat Gewonnen! 50 10";
    EXPECT_EQ(server_end.report, expected);
    EXPECT_EQ(client_end.report, expected);
}

// A listening socket of the test on a loopback port of the system's choice.
SOCKET_CONNECTION listening_socket(std::uint16_t& port) {
    SOCKET_CONNECTION listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener.descriptor(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.descriptor(), 1), 0);
    socklen_t size = sizeof address;
    EXPECT_EQ(::getsockname(listener.descriptor(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    port = ntohs(address.sin_port);
    return listener;
}

// Waits for `done` up to 10 s; when it does not come, runs `give_up` (a
// peer that leaves), so that a game which ignores its user fails instead
// of waiting for ever.
class WATCHDOG {
public:
    // The thread waits on done_'s future for up to 10 s; the destructor sets it, so a test that
    // ends in time only costs the join. Exceptions from give_up are swallowed, since one escaping
    // the thread would end the process.
    explicit WATCHDOG(std::function<void()> give_up)
        : thread_([this, give_up = std::move(give_up)] {
              if (done_.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
              try {
                  give_up();
              } catch (const std::exception&) {
              }
          }) {}
    ~WATCHDOG() {
        done_.set_value();
        thread_.join();
    }

private:
    // done_ is declared before thread_, so the promise is built before the thread starts waiting
    // on it; swapping the two would start the thread on an unconstructed promise.
    std::promise<void> done_;
    std::thread thread_;
};

TEST(NET_WAITS, TheCloseOrEscWhileWaitingForThePeerEndsTheGameAtOnce) {
    // Waits for the peer: to connect (nobody does), for its first move
    // (this side connected and begins by waiting) and for its answer to
    // this side's first move. The close is also what SIGINT and SIGTERM
    // become.
    enum class SITUATION { nobody_connects, first_move_awaited, answer_awaited };
    for (const SITUATION situation :
         {SITUATION::nobody_connects, SITUATION::first_move_awaited, SITUATION::answer_awaited}) {
        for (const bool by_esc : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(situation)) + (by_esc ? " by Esc" : " by the close"));
            FAKE_KIT kit;
            kit.script.dry_limit = 1000;
            // In answer_awaited the local side first plays digit 4, column 3, which the peer reads
            // at the end.
            if (situation == SITUATION::answer_awaited) kit.script.keys({digit(4)});
            if (by_esc) {
                kit.script.keys_while_waiting({key::escape});
            } else {
                kit.script.quit_while_waiting();
            }
            GAME_SETTINGS settings;
            settings.network_game = true;
            // Only first_move_awaited runs as client: it connects to the test's listener and, as
            // the client, begins by waiting for the peer's move.
            settings.network_server = situation != SITUATION::first_move_awaited;
            std::atomic<std::uint16_t> port{0};
            SOCKET_CONNECTION listener;
            SOCKET_CONNECTION peer;
            std::atomic<int> peer_descriptor{-1};
            if (situation == SITUATION::first_move_awaited) {
                std::uint16_t listening_port = 0;
                listener = listening_socket(listening_port);
                settings.port = listening_port;
            } else {
                settings.port = 0;
                // As server the port arrives here; in answer_awaited the test connects at once, so
                // the game gets its peer, plays its move and then waits for the answer.
                settings.on_listening = [&](std::uint16_t p) {
                    port = p;
                    if (situation == SITUATION::answer_awaited) {
                        peer = connect_to("127.0.0.1", p);
                        // Atomic because the watchdog thread reads it.
                        peer_descriptor = peer.descriptor();
                    }
                };
            }
            int stones = -1;
            {
                // If the game still waits after 10 s, the peer acts in each situation: it
                // connects, accepts and closes, or shuts the peer socket down. The game's wait
                // then ends and the test fails on its checks instead of hanging.
                WATCHDOG watchdog([&] {
                    if (situation == SITUATION::nobody_connects && port != 0) {
                        connect_to("127.0.0.1", port);
                    } else if (situation == SITUATION::first_move_awaited) {
                        ::close(::accept(listener.descriptor(), nullptr, nullptr));
                    } else if (peer_descriptor >= 0) {
                        ::shutdown(peer_descriptor, SHUT_RDWR);
                    }
                });
                try {
                    GAME game(kit, settings);
                    stones = game.board().stein_counter();
                } catch (const std::exception& failure) {
                    ADD_FAILURE() << failure.what();
                }
            }
            EXPECT_TRUE(kit.script.wait_rounds.empty()) << "the wait did not take the input";
            EXPECT_TRUE(kit.script.rounds.empty());
            EXPECT_EQ(kit.script.rounds_after_script, 0) << "a polling pass ran after the wait";
            // Only answer_awaited has a stone on the board, the local move in column 3.
            EXPECT_EQ(stones, situation == SITUATION::answer_awaited ? 1 : 0);
            // The peer finds the game gone.
            if (situation == SITUATION::nobody_connects) {
                EXPECT_NE(port, 0);
                // The listener went away with the game, so a new connect is refused.
                EXPECT_THROW(connect_to("127.0.0.1", port), NETWORK_FAILURE);
            } else if (situation == SITUATION::first_move_awaited) {
                // The game's connect was queued on the test's listener; accepting it now shows
                // that the game closed its end without sending a byte, since the read gives 0.
                pollfd waiting{listener.descriptor(), POLLIN, 0};
                ASSERT_EQ(::poll(&waiting, 1, 0), 1) << "no connection waits";
                SOCKET_CONNECTION accepted(::accept(listener.descriptor(), nullptr, nullptr));
                char byte;
                EXPECT_EQ(accepted.read_some(&byte, 1), 0u);
            } else {
                ASSERT_GE(peer.descriptor(), 0);
                try {
                    // The peer gets the local move in column 3, then the end of the stream.
                    EXPECT_EQ(move_stream::read_move(peer).x, 3);
                    char byte;
                    EXPECT_EQ(peer.read_some(&byte, 1), 0u);
                } catch (const std::exception& failure) {
                    ADD_FAILURE() << failure.what();
                }
            }
        }
    }
}

TEST(NET_WAITS, AClickOrADigitWhileWaitingForThePeerIsNoMoveAndTheWaitGoesOn) {
    FAKE_KIT kit;
    kit.script.dry_limit = 1000;
    // The local side plays column 0, then idles and quits with Esc.
    kit.script.keys({digit(1)}).release_all().idle(3).keys({key::escape});
    // Inside the board, column 5; the digit would be column 2.
    kit.script.click_while_waiting(260, 100).keys_while_waiting({digit(3)});
    std::promise<void> both_came;
    int taken = 0;
    // Counts the wait rounds; the second one means both the click and the digit reached the wait,
    // and it releases the peer's answer.
    kit.script.on_wait_round = [&] {
        if (++taken == 2) both_came.set_value();
    };
    SOCKET_CONNECTION peer;
    std::thread answer;
    std::string peer_failure;
    GAME_SETTINGS settings;
    settings.network_game = true;
    settings.network_server = true;
    settings.port = 0;
    settings.on_listening = [&](std::uint16_t p) {
        peer = connect_to("127.0.0.1", p);
        // Answers with column 5 once the click and the digit came (or after 10 s).
        answer = std::thread([&, came = both_came.get_future()] {
            try {
                const MOVE local = move_stream::read_move(peer);
                EXPECT_EQ(local.x, 0);
                came.wait_for(std::chrono::seconds(10));
                peer.send_all(move_stream::transmission(MOVE(5)));
            } catch (const std::exception& failure) {
                peer_failure = failure.what();
            }
        });
    };
    std::vector<int> field;
    try {
        GAME game(kit, settings);
        field = game.board().field();
    } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
    }
    // answer was only started if on_listening ran.
    if (answer.joinable()) answer.join();
    EXPECT_EQ(peer_failure, "");
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(kit.script.rounds.empty());
    std::vector<int> expected(static_cast<std::size_t>(GAME::columns * GAME::rows + 1), 0);
    expected[35] = 1;      // the local move, column 0
    expected[35 + 5] = 2;  // the peer's answer
    // Had the click placed a stone in column 5, the answer would sit one row higher; had the
    // digit, column 2 would hold a stone.
    EXPECT_EQ(field, expected);
}

}  // namespace
}  // namespace rowfall
