/*
 * Holds the text-to-value rules for attributes and the shared base behaviour of element
 * processors. value_form checks and converts attribute text: integers and reals allow only spaces
 * around them, booleans allow any whitespace and letter case, and element text is normalised line
 * by line. NODE_PROCESSOR binds to an XML element through set_source, which runs initialize to
 * check mandatory attributes and collect allowed children. The inherited parse error state is
 * cleared by reset and make, and an error set on a processor is copied up the parent chain.
 */
#include "maploader/node_processor.hpp"

#include "support/contracts.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace nestseek {

namespace value_form {

namespace {

// Only a space counts as blank for numbers, so a tab or newline around "5" makes it no integer.
// Booleans and text trimming use is_white instead.
bool is_blank(char c) {
    return c == ' ';
}

bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trim_white(const std::string& s) {
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && is_white(s[first])) ++first;
    while (last > first && is_white(s[last - 1])) --last;
    return s.substr(first, last - first);
}

}  // namespace

// Accepts optional spaces, one sign, at least one digit, then spaces. For example, " -12 " is
// true, while "+", "1.0" and "1 2" are false. The length is unbounded; integer_value handles
// overflow.
bool is_integer(const std::string& a_value) {
    std::size_t i = 0;
    const std::size_t n = a_value.size();
    while (i < n && is_blank(a_value[i])) ++i;
    if (i < n && (a_value[i] == '+' || a_value[i] == '-')) ++i;
    const std::size_t digits_start = i;
    while (i < n && a_value[i] >= '0' && a_value[i] <= '9') ++i;
    if (i == digits_start) return false;
    while (i < n && is_blank(a_value[i])) ++i;
    return i == n;
}

bool is_real(const std::string& a_value) {
    // Every integer is also a real, so "5" passes without from_chars.
    if (is_integer(a_value)) return true;
    std::string s = a_value;
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && is_blank(s[first])) ++first;
    while (last > first && is_blank(s[last - 1])) --last;
    if (first < last && (s[first] == '+' || s[first] == '-')) ++first;
    // Digits or a decimal point must lead: no "inf", "nan" or hex forms.
    if (first == last || !(std::isdigit(static_cast<unsigned char>(s[first])) || s[first] == '.')) return false;
    double value = 0.0;
    const char* begin = s.data() + first;
    const char* end = s.data() + last;
    // Out-of-range text such as "1e999" still counts as real, because only invalid_argument is
    // refused. ptr must reach the end, so trailing text like "1.5x" fails.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return ptr == end && ec != std::errc::invalid_argument;
}

bool is_boolean(const std::string& a_value) {
    std::string s = trim_white(a_value);
    // The comparison is case-insensitive after trimming whitespace, so " TRUE\n" is a boolean.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s == "true" || s == "false";
}

std::int64_t integer_value(const std::string& a_value) {
    support::require(is_integer(a_value), "is_integer");
    // No bounds checks are needed here, because is_integer guarantees a digit follows the blanks
    // and sign.
    std::size_t i = 0;
    while (is_blank(a_value[i])) ++i;
    bool negative = false;
    if (a_value[i] == '+' || a_value[i] == '-') {
        negative = a_value[i] == '-';
        ++i;
    }
    std::int64_t result = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    for (; i < a_value.size() && a_value[i] >= '0' && a_value[i] <= '9'; ++i) {
        const int digit = a_value[i] - '0';
        // This stops before result * 10 + digit can pass INT64_MAX and saturates instead: any
        // magnitude above the limit returns INT64_MAX, or INT64_MIN when negative.
        // "-9223372036854775808" also lands on INT64_MIN this way, since its magnitude exceeds
        // INT64_MAX.
        if (result > (limit - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : limit;
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

double real_value(const std::string& a_value) {
    support::require(is_real(a_value), "is_double");
    std::string s = a_value;
    // Integer text gets a fractional part, so "5" is read as "5.0".
    if (is_integer(s)) s += ".0";
    std::size_t first = 0;
    std::size_t last = s.size();
    while (first < last && is_blank(s[first])) ++first;
    while (last > first && is_blank(s[last - 1])) --last;
    // "5 " + ".0" leaves the blank inside: drop blanks before the point.
    std::string compact;
    for (std::size_t i = first; i < last; ++i) {
        if (!is_blank(s[i])) compact += s[i];
    }
    std::size_t start = 0;
    bool negative = false;
    // The sign is stripped because from_chars refuses a leading '+'; it is reapplied to the
    // result.
    if (!compact.empty() && (compact[0] == '+' || compact[0] == '-')) {
        negative = compact[0] == '-';
        start = 1;
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(compact.data() + start, compact.data() + compact.size(), value);
    // Overflow such as "1e999" gives infinity, or minus infinity with a '-' sign.
    if (ec == std::errc::result_out_of_range) {
        value = std::numeric_limits<double>::infinity();
    }
    (void)ptr;
    return negative ? -value : value;
}

std::string normalised_text(const std::string& a_text) {
    std::string result;
    std::size_t start = 0;
    // The <= lets the segment after the last newline be visited. Each line is trimmed and blank
    // lines are dropped, so "  a \n\n b\n" becomes "a\nb".
    while (start <= a_text.size()) {
        std::size_t end = a_text.find('\n', start);
        if (end == std::string::npos) end = a_text.size();
        const std::string line = trim_white(a_text.substr(start, end - start));
        if (!line.empty()) {
            result += line;
            result += '\n';
        }
        start = end + 1;
    }
    while (!result.empty() && is_white(result.back())) result.pop_back();
    return result;
}

}  // namespace value_form

void NODE_PROCESSOR::make() {
    // make returns the processor to the reset state so it can be reused for another element.
    subnodes_.clear();
    reset();
    support::ensure(is_reset(), "reset");
}

const std::string& NODE_PROCESSOR::attribute(const std::string& a_name) const {
    support::require(has_source(), "has_source");
    support::require(!a_name.empty(), "name_not_empty");
    support::require(has_attribute(a_name), "has_attribute");
    return source_->attribute_value(a_name);
}

std::int64_t NODE_PROCESSOR::attribute_integer(const std::string& a_name) const {
    support::require(is_attribute_integer(a_name), "is_integer");
    return value_form::integer_value(attribute(a_name));
}

double NODE_PROCESSOR::attribute_double(const std::string& a_name) const {
    support::require(is_attribute_double(a_name), "is_double");
    return value_form::real_value(attribute(a_name));
}

bool NODE_PROCESSOR::attribute_boolean(const std::string& a_name) const {
    support::require(is_attribute_boolean(a_name), "is_boolean");
    // The text is normalised before the comparison, so surrounding whitespace and any letter case
    // are accepted.
    std::string s = value_form::normalised_text(attribute(a_name));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s == "true";
}

std::string NODE_PROCESSOR::text() const {
    support::require(has_source(), "has_source");
    support::require(has_text(), "has_text");
    return value_form::normalised_text(source_->text());
}

std::vector<std::string> NODE_PROCESSOR::allowed_subnode_types() const {
    const subnode_table& table = allowed_subnode_registry();
    auto found = table.find(name());
    // A processor name absent from the registry allows no children, so any child then sets
    // unknown_subnode in initialize.
    if (found == table.end()) return {};
    return found->second;
}

bool NODE_PROCESSOR::has_attribute(const std::string& a_name) const {
    support::require(has_source(), "has_source");
    support::require(!a_name.empty(), "name_not_empty");
    return source_->has_attribute(a_name);
}

bool NODE_PROCESSOR::is_attribute_integer(const std::string& a_name) const {
    return value_form::is_integer(attribute(a_name));
}

bool NODE_PROCESSOR::is_attribute_double(const std::string& a_name) const {
    return value_form::is_real(attribute(a_name));
}

bool NODE_PROCESSOR::is_attribute_boolean(const std::string& a_name) const {
    return value_form::is_boolean(attribute(a_name));
}

bool NODE_PROCESSOR::valid_source(const XML_ELEMENT* an_element) const {
    support::require(an_element != nullptr, "source_exists");
    std::string lowered = an_element->name();
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only the element's name is lowered, so "City" matches the processor named "city".
    return lowered == name();
}

bool NODE_PROCESSOR::has_text() const {
    return has_source() && source_->has_text();
}

bool NODE_PROCESSOR::is_reset() const {
    return !has_source() && !has_target() && !has_parent() && subnodes_.empty() && !has_error();
}

void NODE_PROCESSOR::set_source(const XML_ELEMENT* an_element) {
    support::require(an_element != nullptr, "an_element_exists");
    support::require(valid_source(an_element), "an_element_valid");
    source_ = an_element;
    // initialize reads source_, so the source must be assigned first; each rebinding rechecks
    // attributes and children.
    initialize();
    support::ensure(source_ == an_element, "source_set");
}

void NODE_PROCESSOR::set_target(CITY_ELEMENT* a_target) {
    target_ = a_target;
    support::ensure(target_ == a_target, "target_set");
}

void NODE_PROCESSOR::set_parent(NODE_PROCESSOR* a_parent) {
    parent_ = a_parent;
    support::ensure(parent_ == a_parent, "parent_set");
}

void NODE_PROCESSOR::reset() {
    source_ = nullptr;
    target_ = nullptr;
    parent_ = nullptr;
    subnodes_.clear();
    // Error code 0 clears the error state, and make_slots() passes no slots.
    PARSE_ERROR_CONSTANTS::set_error(0, make_slots());
    support::ensure(is_reset(), "reset");
}

void NODE_PROCESSOR::set_error(int a_code, slot_array a_slots) {
    PARSE_ERROR_CONSTANTS::set_error(a_code, a_slots);
    // Clearing stays here; an error travels up.
    if (a_code > 0 && parent_ != nullptr) parent_->set_error(a_code, std::move(a_slots));
}

void NODE_PROCESSOR::require_processable() const {
    support::require(has_source(), "has_source");
    support::require(has_subnodes(), "has_subnodes");
    support::require(!has_error(), "no_error");
}

void NODE_PROCESSOR::process_subnodes() {
    // Runs every child, with no filter and no per-child action.
    run_child_loop([] { return true; }, [](NODE_PROCESSOR&) {});
}

void NODE_PROCESSOR::initialize() {
    support::require(has_source(), "has_source");
    // Clearing first means a reused processor starts without the error of its previous element.
    PARSE_ERROR_CONSTANTS::set_error(0, make_slots());
    for (const std::string& a : mandatory_attributes()) {
        // Only the first problem is recorded: once one is found, later attributes and all children
        // are skipped. An attribute that is present but empty counts as missing.
        if (has_error()) break;
        if (!source_->has_attribute(a) || source_->attribute_value(a).empty()) {
            set_error(mandatory_attribute_missing, make_slots({a}));
        }
    }
    const std::vector<std::string> allowed = allowed_subnode_types();
    for (const XML_ELEMENT* child : source_->children()) {
        if (has_error()) break;
        // Child names are compared case-sensitively here, unlike in valid_source. Accepted
        // children keep their document order.
        if (std::find(allowed.begin(), allowed.end(), child->name()) != allowed.end()) {
            subnodes_.push_back(child);
        } else {
            // The error names the child and this element, and the loop stops at its next check.
            set_error(unknown_subnode, make_slots({child->name(), name()}));
        }
    }
}

void NODE_PROCESSOR::check_invariant() const {
    support::invariant(has_subnodes() == (subnode_count() > 0), "has_subnode_definition");
    support::invariant(has_text() == (has_source() && source_->has_text()), "has_text_definition");
    support::invariant(!has_source() || valid_source(source_), "source_valid");
    check_error_invariant();
}

}  // namespace nestseek
