// Round-trip latency and CPU per relayed message of nestlink_server against
// a minimal poll byte relay on the same four hops (agent, relay, seeker,
// relay, agent), with a direct loopback ping-pong for information; then the
// relay's CPU for one stream in tiny blocks against one as long in large
// blocks, and while idle. Each side answers in a thread of its own. The
// two relays run side by side and take turns in short batches, round after
// round, so a load that comes and goes on the machine falls on both alike;
// in each round both run on the same processor, another one each round.
// The goals hold for the median of the rounds.
//   build/bench/protocol/relay_latency [round_trips_per_round [rounds]] [--latency-only]
// --latency-only leaves out the block and idle figures (for a profile of
// the relaying alone). Exits 1 when a goal is missed: relay p50 within 1.15
// times the byte relay's and relay CPU per message within 1.3 times the
// byte relay's (medians of at least 5 rounds), relay CPU for the
// tiny-block stream within 2 times the other's. With BENCH_SHORT=1, a
// short run: fewer round trips, rounds and streams, goals not judged.
#include "bench/timing.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_test_support.hpp"
#include "protocol/stream_writer.hpp"
#include "server/our_server.hpp"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
namespace protocol = nestseek::protocol;

constexpr double latency_goal = 1.15;
constexpr double message_cpu_goal = 1.3;
constexpr double block_cpu_goal = 2.0;

struct figures {
    double p50_us;
    double p99_us;
};

figures summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

void expect_message(protocol::tcp_socket& s) {
    if (!protocol::retrieve_from(s).message) {
        std::fprintf(stderr, "relay_latency: no message\n");
        std::exit(1);
    }
}

double thread_cpu_seconds(std::thread& t) {
    clockid_t id;
    timespec ts{};
    if (::pthread_getcpuclockid(t.native_handle(), &id) != 0 || ::clock_gettime(id, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double process_cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

protocol::tcp_socket accept_from(protocol::tcp_listener& l) {
    for (;;) {
        if (auto s = l.accept_one()) return std::move(*s);
        pollfd p{l.descriptor(), POLLIN, 0};
        ::poll(&p, 1, 1000);
    }
}

// The floor for any relay: a plain poll loop that copies whatever comes
// from one socket to the other.
class byte_relay {
public:
    byte_relay() : listener_(protocol::tcp_listener::listen_on(0, 5, "127.0.0.1")) {}
    int port() const { return listener_.port(); }

    // Takes the two clients in the order they connect, then copies.
    void run() {
        std::array<protocol::tcp_socket, 2> side{accept_from(listener_), accept_from(listener_)};
        std::vector<std::uint8_t> buffer(64 * 1024);
        while (!stop_) {
            std::array<pollfd, 2> p{pollfd{side[0].descriptor(), POLLIN, 0}, pollfd{side[1].descriptor(), POLLIN, 0}};
            if (::poll(p.data(), p.size(), 100) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (p[i].revents == 0) continue;
                const auto n = side[i].receive_some(buffer);
                if (!n) continue;
                if (*n == 0) return;
                side[1 - i].send_all({buffer.data(), *n});
            }
        }
    }
    void stop() { stop_ = true; }

private:
    protocol::tcp_listener listener_;
    std::atomic<bool> stop_{false};
};

// An agent and a seeker joined through a relay; the seeker answers each
// move in a thread of its own, as the second computer would.
class pair_of_clients {
public:
    pair_of_clients(int port, bool register_roles, const std::vector<std::uint8_t>& agent_move,
                    const std::vector<std::uint8_t>& seeker_move)
        : agent_move_(agent_move), seeker_move_(seeker_move) {
        agent_ = protocol::tcp_socket::connect_to("127.0.0.1", port);
        if (register_roles)
            protocol::independent_store(*nestseek::make_message("Estate Agent", "Estate Agent"), agent_);
        seeker_ = protocol::tcp_socket::connect_to("127.0.0.1", port);
        if (register_roles) {
            protocol::independent_store(*nestseek::make_message("Nestseeker", "Nestseeker"), seeker_);
            expect_message(agent_);
            expect_message(seeker_);
        }
    }

    void batch(int rounds, std::vector<double>& us) {
        std::thread seeker_side([&] {
            for (int i = 0; i < rounds; ++i) {
                expect_message(seeker_);
                seeker_.send_all(seeker_move_);
            }
        });
        for (int i = 0; i < rounds; ++i) {
            const auto start = clock_type::now();
            agent_.send_all(agent_move_);
            expect_message(agent_);
            us.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
        }
        seeker_side.join();
    }

    void close() {
        agent_.close();
        seeker_.close();
    }

private:
    std::vector<std::uint8_t> agent_move_;
    std::vector<std::uint8_t> seeker_move_;
    protocol::tcp_socket agent_;
    protocol::tcp_socket seeker_;
};

std::size_t blocks_of(const std::vector<std::uint8_t>& stream) {
    std::size_t n = 0;
    for (std::size_t at = 1; at + 4 <= stream.size(); ++n) {
        const std::uint8_t* p = stream.data() + at;
        at += 4 + ((std::size_t{p[0]} << 24) | (std::size_t{p[1]} << 16) | (std::size_t{p[2]} << 8) | p[3]);
    }
    return n;
}

nestlink::server_settings quiet_settings() {
    nestlink::server_settings s;
    s.port = 0;
    s.address = "127.0.0.1";
    s.console = [](const std::string&) {};
    s.diagnostics = [](const std::string&) {};
    return s;
}

// The relay thread's CPU for `times` copies of `stream` sent by the agent,
// read once by the relay and written twice: to the seeker and to a second
// seeker.
double relay_cpu_for(const std::vector<std::uint8_t>& stream, int times) {
    nestlink::OUR_SERVER server(quiet_settings());
    std::thread relay([&] { server.run(); });
    ::pthread_setname_np(relay.native_handle(), blocks_of(stream) > 100 ? "tiny" : "large");
    auto agent = protocol::tcp_socket::connect_to("127.0.0.1", server.port());
    protocol::independent_store(*nestseek::make_message("Estate Agent", "Estate Agent"), agent);
    auto seeker = protocol::tcp_socket::connect_to("127.0.0.1", server.port());
    protocol::independent_store(*nestseek::make_message("Nestseeker", "Nestseeker"), seeker);
    expect_message(agent);
    expect_message(seeker);
    // Each registration that finds both roles brings "Halleluja" to every
    // registered client: once the second seeker hears it, it is registered.
    auto second_seeker = protocol::tcp_socket::connect_to("127.0.0.1", server.port());
    protocol::independent_store(*nestseek::make_message("Nestseeker", "Nestseeker"), second_seeker);
    for (protocol::tcp_socket* s : {&agent, &seeker, &second_seeker}) expect_message(*s);
    const double before = thread_cpu_seconds(relay);
    std::thread sender([&] {
        for (int i = 0; i < times; ++i) agent.send_all(stream);
    });
    std::thread second_reader([&] {
        for (int i = 0; i < times; ++i) expect_message(second_seeker);
    });
    for (int i = 0; i < times; ++i) expect_message(seeker);
    sender.join();
    second_reader.join();
    const double used = thread_cpu_seconds(relay) - before;
    server.request_stop();
    relay.join();
    return used;
}

// The processors this process may run on.
std::vector<int> usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

void run_on(std::thread& t, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::pthread_setaffinity_np(t.native_handle(), sizeof set, &set);
}

using bench::median;

// One round's figures: latencies in microseconds, CPU per relayed message
// in microseconds.
struct round_figures {
    figures relay;
    figures floor;
    figures direct;
    double relay_cpu_us;
    double floor_cpu_us;
};

}  // namespace

int main(int argc, char** argv) {
    int trips = bench::full_or_short(2000, 200);
    int rounds = bench::full_or_short(9, 3);
    bool latency_only = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--latency-only") {
            latency_only = true;
        } else {
            numbers.push_back(std::atoi(argv[i]));
        }
    }
    if (numbers.size() > 0) trips = std::max(200, numbers[0]);
    if (numbers.size() > 1) rounds = std::max(5, numbers[1]);
    constexpr int batches = 10;
    const int per_batch = trips / batches;
    protocol::ignore_sigpipe();
    const auto agent_bytes = protocol::store(*nestseek::make_message("Estate Agent", ""));
    const auto seeker_bytes = protocol::store(*nestseek::make_message("Nestseeker", "12"));

    nestlink::OUR_SERVER server(quiet_settings());
    std::thread relay([&] { server.run(); });
    ::pthread_setname_np(relay.native_handle(), "relay");
    pair_of_clients through_server(server.port(), true, agent_bytes, seeker_bytes);

    byte_relay floor;
    std::thread floor_thread([&] { floor.run(); });
    ::pthread_setname_np(floor_thread.native_handle(), "floor");
    pair_of_clients through_floor(floor.port(), false, agent_bytes, seeker_bytes);

    auto listener = protocol::tcp_listener::listen_on(0, 5, "127.0.0.1");
    // Direct: the agent's socket and the accepted one talk without a relay.
    auto a = protocol::tcp_socket::connect_to("127.0.0.1", listener.port());
    auto b = accept_from(listener);
    const auto direct_batch = [&](int n, std::vector<double>& us) {
        std::thread peer([&] {
            for (int j = 0; j < n; ++j) {
                expect_message(b);
                b.send_all(seeker_bytes);
            }
        });
        for (int j = 0; j < n; ++j) {
            const auto start = clock_type::now();
            a.send_all(agent_bytes);
            expect_message(a);
            us.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
        }
        peer.join();
    };

    // Warm up both, then take turns: within a round the two relays
    // alternate batch by batch, and which goes first alternates too.
    std::vector<double> warm;
    through_server.batch(200, warm);
    through_floor.batch(200, warm);
    std::vector<round_figures> results;
    const std::vector<int> cpus = usable_cpus();
    for (int round = 0; round < rounds; ++round) {
        // Both relays on one processor for the round, a different one each
        // round: how fast the processor it lands on happens to be is not
        // the relay's. They never run at once, so neither waits for the
        // other.
        if (!cpus.empty()) {
            const int cpu = cpus[static_cast<std::size_t>(round) % cpus.size()];
            run_on(relay, cpu);
            run_on(floor_thread, cpu);
        }
        std::vector<double> relay_us;
        std::vector<double> floor_us;
        std::vector<double> direct_us;
        const double relay_cpu_before = thread_cpu_seconds(relay);
        const double floor_cpu_before = thread_cpu_seconds(floor_thread);
        for (int i = 0; i < batches; ++i) {
            if (i % 2 == 0) {
                through_server.batch(per_batch, relay_us);
                through_floor.batch(per_batch, floor_us);
            } else {
                through_floor.batch(per_batch, floor_us);
                through_server.batch(per_batch, relay_us);
            }
            direct_batch(per_batch, direct_us);
        }
        const double relay_cpu = thread_cpu_seconds(relay) - relay_cpu_before;
        const double floor_cpu = thread_cpu_seconds(floor_thread) - floor_cpu_before;
        // Each round trip is two relayed messages.
        results.push_back({summarise(relay_us), summarise(floor_us), summarise(direct_us),
                           relay_cpu * 1e6 / (2.0 * static_cast<double>(relay_us.size())),
                           floor_cpu * 1e6 / (2.0 * static_cast<double>(floor_us.size()))});
    }

    std::printf("round trips:             %d per relay in each of %d rounds (streams of %zu and %zu bytes)\n",
                per_batch * batches, rounds, agent_bytes.size(), seeker_bytes.size());
    std::printf("round  p50 server  p50 byte relay  ratio   p99 server  p99 byte relay   CPU/msg server  "
                "CPU/msg byte relay  ratio   p50 direct\n");
    std::vector<double> p50_ratios;
    std::vector<double> cpu_ratios;
    std::vector<double> relay_p50s;
    std::vector<double> floor_p50s;
    std::vector<double> relay_cpus;
    std::vector<double> floor_cpus;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const round_figures& f = results[i];
        p50_ratios.push_back(f.relay.p50_us / f.floor.p50_us);
        cpu_ratios.push_back(f.relay_cpu_us / std::max(f.floor_cpu_us, 1e-6));
        relay_p50s.push_back(f.relay.p50_us);
        floor_p50s.push_back(f.floor.p50_us);
        relay_cpus.push_back(f.relay_cpu_us);
        floor_cpus.push_back(f.floor_cpu_us);
        std::printf("%5zu  %7.1f us  %11.1f us  %5.2f  %8.1f us  %11.1f us   %10.1f us  %14.1f us  %5.2f  %8.1f us\n",
                    i + 1, f.relay.p50_us, f.floor.p50_us, p50_ratios.back(), f.relay.p99_us, f.floor.p99_us,
                    f.relay_cpu_us, f.floor_cpu_us, cpu_ratios.back(), f.direct.p50_us);
    }
    const double p50_ratio = median(p50_ratios);
    const double cpu_ratio = median(cpu_ratios);
    std::printf("median p50:              server %.1f us, byte relay %.1f us; median ratio %.2f (goal: within %.2f)\n",
                median(relay_p50s), median(floor_p50s), p50_ratio, latency_goal);
    std::printf("median CPU per message:  server %.1f us, byte relay %.1f us; median ratio %.2f (goal: within %.2f)\n",
                median(relay_cpus), median(floor_cpus), cpu_ratio, message_cpu_goal);

    // Idle: both clients connected, nothing sent.
    floor.stop();
    floor_thread.join();
    through_floor.close();
    double idle_cpu = 0;
    if (!latency_only) {
        const double cpu_before = process_cpu_seconds();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        idle_cpu = process_cpu_seconds() - cpu_before;
    }
    server.request_stop();
    relay.join();

    bool met = true;
    if (p50_ratio > latency_goal) {
        std::printf("GOAL MISSED%s: relay p50 %.2f times the byte relay's\n", bench::not_judged(), p50_ratio);
        met = false;
    }
    if (cpu_ratio > message_cpu_goal) {
        std::printf("GOAL MISSED%s: relay CPU per message %.2f times the byte relay's\n", bench::not_judged(),
                    cpu_ratio);
        met = false;
    }
    if (latency_only) return bench::goals_status(met);
    std::printf("relay CPU while idle for 2 s:  %.3f s\n", idle_cpu);

    // One stream of just under a mebibyte in tiny blocks, and the same
    // message in large blocks; that one is far shorter without the block
    // lengths, so it is also sent with a spare area (read, then dropped)
    // that makes it as long.
    constexpr int padding = 24000;
    const auto tiny = nestseek_test::tiny_block_stream(padding, "tiny");
    const auto same = nestseek_test::tiny_block_stream(padding, "tiny", protocol::block_capacity);
    const auto with_spare = [&](std::size_t n) {
        return nestseek_test::tiny_block_stream(padding, "tiny", protocol::block_capacity, n);
    };
    const std::size_t header = with_spare(1).size() - same.size() - 1;
    const auto large = with_spare(tiny.size() - same.size() - header);
    // The least of some tries each, taken in turns: what a busy machine
    // adds is not the relay's.
    const int times = bench::full_or_short(20, 3);
    double tiny_cpu = 1e9;
    double large_cpu = 1e9;
    double same_cpu = 1e9;
    for (int i = 0; i < bench::full_or_short(7, 1); ++i) {
        tiny_cpu = std::min(tiny_cpu, relay_cpu_for(tiny, times));
        large_cpu = std::min(large_cpu, relay_cpu_for(large, times));
        same_cpu = std::min(same_cpu, relay_cpu_for(same, times));
    }
    const double block_ratio = tiny_cpu / std::max(large_cpu, 1e-6);
    std::printf("relay CPU for %d streams of %zu bytes: %zu blocks each %.3f s, %zu blocks each %.3f s, ratio %.2f "
                "(goal: within %.2f)\n",
                times, tiny.size(), blocks_of(tiny), tiny_cpu, blocks_of(large), large_cpu, block_ratio,
                block_cpu_goal);
    std::printf("  the same message without the spare area: %zu bytes in %zu blocks, %.3f s (information)\n", same.size(),
                blocks_of(same), same_cpu);
    if (block_ratio > block_cpu_goal) {
        std::printf("GOAL MISSED%s: tiny blocks cost %.2f times the CPU of large ones\n", bench::not_judged(),
                    block_ratio);
        met = false;
    }
    return bench::goals_status(met);
}
