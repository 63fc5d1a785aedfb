#include "server/our_server.hpp"
#include "support/failure_trace.hpp"

#include <cstdlib>
#include <string>

int main() {
    return support::run_program("nestlink_server", [] {
        nestlink::server_settings settings;
        // Tests run the program on a port of their own, on the loopback
        // interface only; users never set these.
        if (const char* port = std::getenv("NESTLINK_SERVER_PORT")) settings.port = std::stoi(port);
        if (const char* address = std::getenv("NESTLINK_SERVER_ADDRESS")) settings.address = address;
        nestlink::START_SERVER root(settings);
        const int signo = nestlink::stop_signal();
        return signo != 0 ? 128 + signo : 0;
    });
}
