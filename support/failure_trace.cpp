/*
 * Reports failures that escape a program: the trace covers an exception and each one nested in it,
 * outermost first, one block between rule lines each; it goes to the console and, with a
 * timestamp, to a log. run_program catches what its body throws and installs a terminate handler
 * that reports the same way, naming the program through g_program.
 */
#include "support/failure_trace.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <typeinfo>

#include "support/contracts.hpp"

namespace support {
namespace {

const char* const rule = "-------------------------------------------------------------------------------\n";

void describe_one(std::ostringstream& out, const std::exception& e) {
    // Contract violations list routine, nature and tag, with placeholders for empty ones; any
    // other std::exception gives its implementation-defined type name and its message.
    if (auto* v = dynamic_cast<const contract_violation*>(&e)) {
        out << "Routine: " << (v->routine().empty() ? "(unknown)" : v->routine()) << "\n";
        out << "Nature:  " << v->nature() << "\n";
        out << "Tag:     " << (v->tag().empty() ? "(none)" : v->tag()) << "\n";
    } else {
        out << "Nature:  " << "Exception raised (" << typeid(e).name() << ").\n";
        out << "Message: " << e.what() << "\n";
    }
}

void describe_chain(std::ostringstream& out, std::exception_ptr failure) {
    while (failure) {
        out << rule;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            describe_one(out, e);
            // Cleared first, so the loop ends unless rethrow_if_nested finds a nested exception to
            // continue with.
            failure = nullptr;
            try {
                std::rethrow_if_nested(e);
            } catch (...) {
                failure = std::current_exception();
            }
        } catch (...) {
            // A thrown value not derived from std::exception carries no nested chain here, so the
            // walk stops.
            out << "Nature:  Exception raised (unknown kind).\n";
            failure = nullptr;
        }
    }
    out << rule;
}

std::string timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string g_program = "program";

[[noreturn]] void on_terminate() {
    // Non-null when termination follows an exception, such as one leaving a noexcept function;
    // otherwise only a one-line note is written.
    if (auto failure = std::current_exception()) {
        report_failure(g_program, failure, std::cerr);
    } else {
        std::cerr << g_program << ": terminated without a failure to report\n";
    }
    // A terminate handler must not return; _Exit ends at once with status 1, without running exit
    // handlers.
    std::_Exit(1);
}

}  // namespace

std::string failure_trace_text(const std::string& program, std::exception_ptr failure) {
    std::ostringstream out;
    out << program << ": unhandled failure, the program ends.\n";
    describe_chain(out, failure);
    return out.str();
}

void report_failure(const std::string& program, std::exception_ptr failure, std::ostream& console,
                    const std::filesystem::path& log_file) {
    const std::string text = failure_trace_text(program, failure);
    console << text << std::flush;
    std::ofstream log(log_file, std::ios::app);
    // If the log cannot be opened, the trace has still reached the console, which gets a note as
    // well.
    if (log) {
        log << "[" << timestamp() << "] " << text;
    } else {
        console << program << ": could not append to " << log_file.string() << "\n" << std::flush;
    }
}

int run_program(const std::string& program, const std::function<int()>& body) {
    g_program = program;
    std::set_terminate(on_terminate);
    try {
        return body();
    } catch (...) {
        report_failure(program, std::current_exception(), std::cerr);
        return 1;
    }
}

}  // namespace support
