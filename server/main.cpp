#include "protocol/printable.hpp"
#include "server/our_server.hpp"
#include "support/failure_trace.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A whole number from 1 to 65535, without sign, spaces or anything after.
std::optional<int> port_number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < 1 || value > 65535) return std::nullopt;
    return value;
}

bool numeric_address(const char* text) {
    in6_addr parsed{};
    return ::inet_pton(AF_INET, text, &parsed) == 1 || ::inet_pton(AF_INET6, text, &parsed) == 1;
}

// A setting the program cannot use ends it with one line and status 1.
int refuse(const char* setting, const char* rule, std::string_view value) {
    std::cerr << "nestlink_server: " << setting << " must be " << rule << ", not \""
              << nestseek::protocol::printable(value) << "\"\n";
    return 1;
}

}  // namespace

int main() {
    return support::run_program("nestlink_server", [] {
        nestlink::server_settings settings;
        // Tests run the program on a port of their own, on the loopback
        // interface only; users never set these.
        if (const char* port = std::getenv("NESTLINK_SERVER_PORT")) {
            const auto number = port_number(port);
            if (!number) return refuse("NESTLINK_SERVER_PORT", "a whole number from 1 to 65535", port);
            settings.port = *number;
        }
        if (const char* address = std::getenv("NESTLINK_SERVER_ADDRESS")) {
            // Empty: every interface, as without the setting.
            if (*address != '\0' && !numeric_address(address))
                return refuse("NESTLINK_SERVER_ADDRESS", "a numeric address such as 127.0.0.1 or ::1", address);
            settings.address = address;
        }
        nestlink::START_SERVER root(settings);
        const int signo = nestlink::stop_signal();
        return signo != 0 ? 128 + signo : 0;
    });
}
