// For the relay tests: a process that starts a relay as a test would,
// writes the relay's pid and scratch folder to the file named by its
// second argument, and waits to be killed.
#include "support/test_process.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    support::testing::relay_process relay(argv[1]);
    if (relay.port() == 0) return 1;
    const std::string report = argv[2];
    {
        std::ofstream out(report + ".part");
        out << relay.pid() << '\n' << relay.folder().string() << '\n';
    }
    std::filesystem::rename(report + ".part", report);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
