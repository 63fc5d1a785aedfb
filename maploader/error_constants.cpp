/*
 * Keeps an error as a code, a shared slot array and an optional file name, and renders it by
 * walking the code's text and replacing each "$" with the next slot value. set_error checks that
 * the slots cover every marker before storing them, so full_message never runs out of values.
 * error_description is the public entry and requires an error first. PARSE_ERROR_CONSTANTS
 * supplies the texts by code, and contract checks guard the entries and exits.
 */
#include "maploader/error_constants.hpp"

#include "support/contracts.hpp"

#include <array>
#include <filesystem>
#include <string_view>

namespace nestseek {

namespace {

// Strips spaces, tabs, carriage returns and newlines from both ends, so "  name \t" becomes
// "name". An empty or all-blank string gives an empty result.
std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

}  // namespace

// Wraps the values in a new shared vector. With no arguments it gives an empty array that is still
// non-null.
slot_array make_slots(std::vector<std::string> values) {
    return std::make_shared<std::vector<std::string>>(std::move(values));
}

std::string ERROR_CONSTANTS::error_description() const {
    support::require(has_error(), "has_error");
    std::string result = full_message();
    support::ensure(!result.empty(), "result_not_empty");
    return result;
}

// Code 0 means no error and accepts only an empty array. Any other code needs at least as many
// slots as its text has markers; extra slots are allowed and ignored, e.g. code 3 with {"tower",
// "places"} uses only "tower".
bool ERROR_CONSTANTS::is_complete(int a_code, const slot_array& a_slots) const {
    support::require(a_code >= 0, "code_positive");
    support::require(a_slots != nullptr, "array_exists");
    if (a_code == 0) return a_slots->empty();
    return static_cast<int>(a_slots->size()) >= slot_count(error_text(a_code));
}

// Stores the caller's array itself rather than a copy, so later changes to that vector show in the
// message. Code 0 with empty slots is accepted and leaves has_error false with a non-null array,
// unlike reset_error.
void ERROR_CONSTANTS::set_error(int a_code, slot_array a_slots) {
    support::require(a_code >= 0, "error_code_positive");
    support::require(a_slots != nullptr, "array_exists");
    support::require(is_complete(a_code, a_slots), "complete");
    const auto* given = a_slots.get();
    error_code_ = a_code;
    slots_ = std::move(a_slots);
    support::ensure(error_code_ == a_code, "error_code_set");
    support::ensure(slots_.get() == given, "slots_set");
}

// Clears both the code and the slots, so slots() is null afterwards.
void ERROR_CONSTANTS::reset_error() {
    error_code_ = 0;
    slots_.reset();
    support::ensure(error_code_ == 0, "no_error");
    support::ensure(slots_ == nullptr, "no_slots");
}

// Counts every "$" in the text, e.g. "a $ b $ c" gives 2.
int ERROR_CONSTANTS::slot_count(const std::string& a_text) {
    int count = 0;
    for (char c : a_text) {
        if (c == slot_character()) ++count;
    }
    return count;
}

// Walks the text, not the result, so a "$" inside a slot value is copied as is and never read as a
// marker. The file prefix is added last and uses only the base name: "/maps/data/harbor.xml" gives
// "harbor.xml: ".
std::string ERROR_CONSTANTS::full_message() const {
    support::require(error_code_ > 0, "has_error");
    const std::string text = error_text(error_code_);
    std::string result;
    std::size_t next_slot = 0;
    for (char c : text) {
        if (c == slot_character()) {
            result += trimmed(slots_->at(next_slot));
            ++next_slot;
        } else {
            result += c;
        }
    }
    if (file_name_) result = std::filesystem::path(*file_name_).filename().string() + ": " + result;
    support::ensure(!result.empty(), "result_not_empty");
    support::ensure(static_cast<int>(next_slot) == slot_count(text), "no_unfilled_slots");
    return result;
}

// For subclasses to call. A positive code must also be reported by has_error, which they may
// override, and must come with a non-null, complete slot array.
void ERROR_CONSTANTS::check_error_invariant() const {
    support::invariant(error_code_ >= 0, "error_code_positive");
    support::invariant(error_code_ < 1 || has_error(), "error_constraint");
    support::invariant(error_code_ < 1 || (slots_ != nullptr && is_complete(error_code_, slots_)), "slot_constraint");
}

// Code n reads entry n-1. Codes 22 to 24 share the generic text, and any code above 26 also gets
// "Unknown error" instead of reading past the array.
std::string PARSE_ERROR_CONSTANTS::error_text(int a_code) const {
    support::require(a_code > 0, "a_code_strictly_positive");
    static constexpr std::array<std::string_view, 26> texts = {
        "Unknown subnode <$>",
        "Mandatory attribute <$> missing",
        "Unknown node processor '$'",
        "Wrong attribute type <$>",
        "Wrong property value '$'",
        "Incorrect property <$>",
        "Unknown source '$'",
        "Unknown destination '$'",
        "Unknown line '$'",
        "Missing line",
        "Name '$' is already registered",
        "Unacceptable link: Line: '$', src: '$', dest: '$'",
        "Invalid option '$'",
        "Unknown station '$'",
        "Unknown route type '$'",
        "Wrong color value ($)",
        "File '$' cannot be read",
        "Invalid file name '$'",
        "No or invalid point",
        "Invalid parent node <$>",
        "Invalid attribute value '$'",
        "Unknown error",
        "Unknown error",
        "Unknown error",
        "Not enough points defined for link",
        "Mandatory subnode <$> missing",
    };
    std::string result = a_code <= static_cast<int>(texts.size()) ? std::string(texts[a_code - 1]) : "Unknown error";
    support::ensure(!result.empty(), "result_not_empty");
    return result;
}

}  // namespace nestseek
