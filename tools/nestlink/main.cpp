// nestlink: speaks the Versus protocol from the command line.
//
//   nestlink encode [fields]            one stream on standard output
//   nestlink decode [FILE]              reads one stream (standard input
//                                       without FILE), prints its fields
//   nestlink send --port P [--host H] [fields] [--wait] [--timeout S]
//                                       connects, sends one message; with
//                                       --wait, prints every message that
//                                       comes until one has `over` set
// fields: --client-name TEXT --text TEXT --role ROLE (both texts) --over --my-turn
#include "protocol/message.hpp"
#include "protocol/printable.hpp"
#include "protocol/socket.hpp"
#include "protocol/socket_stream.hpp"
#include "protocol/stream_reader.hpp"
#include "protocol/stream_writer.hpp"
#include "support/failure_trace.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nestseek::MESSAGE;
namespace protocol = nestseek::protocol;

// Settings from the command line; each command reads only the fields it needs.
struct options {
    std::string command;
    std::string host = "localhost";
    // Stays -1 unless --port is given, so send can refuse it with its <= 0 check.
    int port = -1;
    std::string client_name;
    std::string text;
    bool over = false;
    bool my_turn = false;
    bool wait = false;
    int timeout_seconds = 60;
    // Only decode fills this, from the first argument that does not start with "--".
    std::string file;
};

const char* const usage =
    "usage: nestlink encode [fields]\n"
    "       nestlink decode [FILE]\n"
    "       nestlink send --port P [--host H] [fields] [--wait] [--timeout SECONDS]\n"
    "fields: --client-name TEXT --text TEXT --role ROLE --over --my-turn\n";

// Throws std::invalid_argument for a missing command, a flag without a value or an unknown
// argument; std::stoi throws for a bad --port or --timeout. main turns all of these into the usage
// text and exit 2.
options parse(int argc, char** argv) {
    if (argc < 2) throw std::invalid_argument("no command");
    options o;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument by advancing i, so the loop skips over the value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--client-name") o.client_name = value();
        else if (a == "--text") o.text = value();
        else if (a == "--role") o.client_name = o.text = value();
        else if (a == "--over") o.over = true;
        else if (a == "--my-turn") o.my_turn = true;
        else if (a == "--host") o.host = value();
        else if (a == "--port") o.port = std::stoi(value());
        else if (a == "--wait") o.wait = true;
        else if (a == "--timeout") o.timeout_seconds = std::stoi(value());
        else if (o.command == "decode" && o.file.empty() && a.rfind("--", 0) != 0) o.file = a;
        else throw std::invalid_argument("unknown argument " + a);
    }
    return o;
}

std::shared_ptr<MESSAGE> message_of(const options& o) {
    return nestseek::make_message(o.client_name, o.text, o.over, o.my_turn);
}

// A stream whose root is not a MESSAGE prints only its root class. Both texts are shown through
// printable with a limit of 200.
void print(const protocol::retrieved& r) {
    if (!r.message) {
        std::cout << "root: " << protocol::printable(r.root_class) << " (not a MESSAGE)\n" << std::flush;
        return;
    }
    const MESSAGE& m = *r.message;
    std::cout << "client_name: " << protocol::printable(nestseek::text_of(m.client_name()), 200) << '\n'
              << "text: " << protocol::printable(nestseek::text_of(m.text()), 200) << '\n'
              << "over: " << (m.over() ? "true" : "false") << '\n'
              << "my_turn: " << (m.my_turn() ? "true" : "false") << '\n'
              << std::flush;
}

int encode(const options& o) {
    const auto bytes = protocol::store(*message_of(o));
    std::cout.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    // Exit 1 when writing to standard output failed, for example into a closed pipe.
    return std::cout ? 0 : 1;
}

int decode(const options& o) {
    std::vector<std::uint8_t> bytes;
    std::istream* in = &std::cin;
    std::ifstream file;
    if (!o.file.empty()) {
        file.open(o.file, std::ios::binary);
        if (!file) throw std::runtime_error("cannot open " + o.file);
        in = &file;
    }
    // Never more than the largest stream we accept, and one byte to tell.
    std::vector<char> buffer(protocol::stream_limit + 1);
    in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // gcount gives the bytes actually read, which is fewer at end of file or after a failed read.
    bytes.assign(buffer.begin(), buffer.begin() + in->gcount());
    // Broken bytes are not handled here: whatever retrieve_bytes raises goes to run_program, and
    // the test sees exit 1 with the stream's error text.
    print(protocol::retrieve_bytes(bytes));
    return 0;
}

int send(const options& o) {
    if (o.port <= 0) throw std::invalid_argument("send needs --port");
    // Without this, writing to a peer that has closed would raise SIGPIPE and end the process
    // instead of giving an error.
    protocol::ignore_sigpipe();
    auto socket = protocol::tcp_socket::connect_to(o.host, o.port);
    protocol::independent_store(*message_of(o), socket);
    if (!o.wait) return 0;
    for (;;) {
        // Each wait restarts the timeout, so S limits the gap between messages and not the whole
        // session.
        if (!socket.wait_readable(std::chrono::seconds(o.timeout_seconds))) {
            std::cerr << "nestlink: no message with over within " << o.timeout_seconds << " s\n";
            return 2;
        }
        const auto r = protocol::retrieve_from(socket);
        print(r);
        // Only a decoded MESSAGE with over set ends the loop with 0; messages without over are
        // followed by a "--" separator.
        if (r.message && r.message->over()) return 0;
        std::cout << "--\n" << std::flush;
    }
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    try {
        o = parse(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "nestlink: " << e.what() << '\n' << usage;
        return 2;
    }
    // Parsing succeeded, so every command runs inside run_program under the program's name.
    return support::run_program("nestlink", [&] {
        if (o.command == "encode") return encode(o);
        if (o.command == "decode") return decode(o);
        if (o.command == "send") return send(o);
        // A misspelt command is found only here, after every argument has parsed.
        std::cerr << "nestlink: unknown command " << o.command << '\n' << usage;
        return 2;
    });
}
