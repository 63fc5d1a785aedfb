/*
 * Catches any failure escaping event delivery, reports it under the program name and ends the
 * process with status 1.
 */
#include "support/guarded_application.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "support/failure_trace.hpp"

namespace support {

guarded_application::guarded_application(int& argc, char** argv, std::string program)
    : QApplication(argc, argv), program_(std::move(program)) {}

bool guarded_application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_failure(program_, std::current_exception(), std::cerr);
        std::cout.flush();
        // Flushes every C stream by hand, since _Exit skips flushing.
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

}  // namespace support
