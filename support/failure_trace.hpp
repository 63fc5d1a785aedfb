// What happens to a failure that no routine handles: its trace goes to the
// console (stderr) and is appended to "exception_trace.log" in the working
// directory, and the program ends with status 1.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace support {

inline constexpr const char* trace_log_name = "exception_trace.log";

// The trace of one failure and of every failure nested in it (outermost
// first): the failed routine, the nature of the failure and its tag.
std::string failure_trace_text(const std::string& program, std::exception_ptr failure);

// Writes the trace to `console` and appends it to `log_file`.
void report_failure(const std::string& program, std::exception_ptr failure, std::ostream& console,
                    const std::filesystem::path& log_file = trace_log_name);

// Runs a program's body; a failure that escapes it is reported and gives 1.
// Also routes std::terminate (a failure thrown where nobody may catch it)
// to the same report.
int run_program(const std::string& program, const std::function<int()>& body);

}  // namespace support
