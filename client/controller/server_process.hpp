// Tests of the Versus mode: the nestlink_server program itself, started on
// a port of the system's choice and stopped by a signal.
#pragma once

#include "support/test_process.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nestseek_test {

class server_process {
public:
    server_process() {
        port_ = support::testing::start_relay(server_, NESTLINK_SERVER_BINARY, dir_.path());
        if (port_ == 0) ADD_FAILURE() << "the server never said its port";
    }

    int port() const { return port_; }
    // Its exit status, 128 + the signal when a signal ended it.
    int stop(int a_signal) { return server_.stop(a_signal); }
    std::string console() const { return support::testing::read_file(server_.out); }

private:
    support::testing::scratch_dir dir_{"nestseek_versus"};
    support::testing::child server_;
    int port_ = 0;
};

}  // namespace nestseek_test
