// Always-on contracts: preconditions, postconditions, class invariants,
// checks and the void-target test. A broken contract throws
// contract_violation, which names its nature, its tag and the routine.
#pragma once

#include <stdexcept>
#include <string>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace support {

// Where a contract was stated. Compilers whose library lacks
// std::source_location (clang 14 with libstdc++ 12, used for fuzzing) get
// a stand-in that knows the bare routine name only.
#if defined(__cpp_lib_source_location)
using code_location = std::source_location;
#else
struct code_location {
    const char* function = "";
    static constexpr code_location current(const char* a_function = __builtin_FUNCTION()) noexcept {
        return code_location{a_function};
    }
    constexpr const char* function_name() const noexcept { return function; }
};
#endif

enum class violation_kind {
    precondition,
    postcondition,
    invariant,
    check,
    void_target,
};

// "Precondition violated." and its siblings.
const char* nature_text(violation_kind kind);

// "nestseek::CITY::add_place" out of a compiler's full signature.
std::string routine_name(const code_location& where);

class contract_violation : public std::logic_error {
public:
    contract_violation(violation_kind kind, std::string tag, std::string routine);

    violation_kind kind() const noexcept { return kind_; }
    const std::string& tag() const noexcept { return tag_; }
    const std::string& routine() const noexcept { return routine_; }
    const char* nature() const noexcept { return nature_text(kind_); }

private:
    violation_kind kind_;
    std::string tag_;
    std::string routine_;
};

[[noreturn]] void fail_contract(violation_kind kind, const char* tag, const code_location& where);

inline void require(bool holds, const char* tag,
                    const code_location& where = code_location::current()) {
    if (!holds) fail_contract(violation_kind::precondition, tag, where);
}

inline void ensure(bool holds, const char* tag,
                   const code_location& where = code_location::current()) {
    if (!holds) fail_contract(violation_kind::postcondition, tag, where);
}

inline void invariant(bool holds, const char* tag,
                      const code_location& where = code_location::current()) {
    if (!holds) fail_contract(violation_kind::invariant, tag, where);
}

// An untagged check reports an empty tag: "Assertion violated.".
inline void check(bool holds, const char* tag = "",
                  const code_location& where = code_location::current()) {
    if (!holds) fail_contract(violation_kind::check, tag, where);
}

// A call on a null reference: "Feature call on void target.".
template <class T>
T& attached(T* target, const char* tag = "",
            const code_location& where = code_location::current()) {
    if (target == nullptr) fail_contract(violation_kind::void_target, tag, where);
    return *target;
}

}  // namespace support
