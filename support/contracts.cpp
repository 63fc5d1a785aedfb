/*
 * Turns a failed contract into a contract_violation: a fixed sentence for each kind, the routine
 * name cut out of the compiler's signature, and a message joining them, which what() returns.
 */
#include "support/contracts.hpp"

namespace support {

const char* nature_text(violation_kind kind) {
    switch (kind) {
        case violation_kind::precondition: return "Precondition violated.";
        case violation_kind::postcondition: return "Postcondition violated.";
        case violation_kind::invariant: return "Class invariant violated.";
        case violation_kind::check: return "Assertion violated.";
        case violation_kind::void_target: return "Feature call on void target.";
    }
    // Only for a value that no case names.
    return "Assertion violated.";
}

std::string routine_name(const code_location& where) {
    std::string full = where.function_name();
    // Drop the parameter list, then the return type and qualifiers before the name.
    auto paren = full.find('(');
    std::string head = full.substr(0, paren);
    int depth = 0;
    // Scans right to left, counting angle brackets so that a space inside template arguments is
    // not taken as the gap before the name; "void nestseek::CITY::add_place(int)" gives
    // "nestseek::CITY::add_place".
    for (std::size_t i = head.size(); i-- > 0;) {
        char c = head[i];
        if (c == '>') ++depth;
        else if (c == '<') --depth;
        else if (c == ' ' && depth == 0) return head.substr(i + 1);
    }
    // With no space at depth zero, as with a bare routine name, the head is returned whole.
    return head;
}

static std::string describe(violation_kind kind, const std::string& tag, const std::string& routine) {
    std::string text = nature_text(kind);
    if (!tag.empty()) text += " " + tag;
    if (!routine.empty()) text += " (in " + routine + ")";
    return text;
}

contract_violation::contract_violation(violation_kind kind, std::string tag, std::string routine)
    : std::logic_error(describe(kind, tag, routine)),
      kind_(kind),
      tag_(std::move(tag)),
      routine_(std::move(routine)) {}

void fail_contract(violation_kind kind, const char* tag, const code_location& where) {
    // A null tag becomes an empty one, so describe adds no tag text.
    throw contract_violation(kind, tag ? tag : "", routine_name(where));
}

}  // namespace support
