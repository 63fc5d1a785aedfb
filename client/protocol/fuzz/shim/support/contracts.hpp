// Stand-in for support/contracts.hpp in the fuzzer build only: clang 14
// with libstdc++ 12 has no std::source_location. Same calls, same failure
// (an exception), without the routine's name.
#pragma once

#include <stdexcept>
#include <string>

namespace support {

class contract_violation : public std::logic_error {
public:
    explicit contract_violation(const char* tag) : std::logic_error(tag) {}
};

inline void require(bool holds, const char* tag) {
    if (!holds) throw contract_violation(tag);
}
inline void ensure(bool holds, const char* tag) {
    if (!holds) throw contract_violation(tag);
}
inline void invariant(bool holds, const char* tag) {
    if (!holds) throw contract_violation(tag);
}
inline void check(bool holds, const char* tag = "") {
    if (!holds) throw contract_violation(tag);
}

}  // namespace support
