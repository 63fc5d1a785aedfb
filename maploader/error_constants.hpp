// Numbered errors with slot values. ERROR_CONSTANTS is the error state
// (code, slots, optional file name) and turns it into a message by filling
// the "$" markers of the code's text; PARSE_ERROR_CONSTANTS holds the map
// loader's codes and texts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nestseek {

// Slot values are shared: the array given to set_error is kept as is.
using slot_array = std::shared_ptr<std::vector<std::string>>;

slot_array make_slots(std::vector<std::string> values = {});

class ERROR_CONSTANTS {
public:
    virtual ~ERROR_CONSTANTS() = default;

    int error_code() const { return error_code_; }
    // When set, the base name of this file prefixes every message.
    const std::optional<std::string>& file_name() const { return file_name_; }
    const slot_array& slots() const { return slots_; }

    // full_message; precondition "has_error".
    virtual std::string error_description() const;
    virtual std::string error_text(int a_code) const = 0;
    virtual bool has_error() const { return error_code_ > 0; }

    bool is_complete(int a_code, const slot_array& a_slots) const;
    virtual void set_error(int a_code, slot_array a_slots);
    void reset_error();

    static char slot_character() { return '$'; }
    static int slot_count(const std::string& a_text);

    std::string full_message() const;

protected:
    ERROR_CONSTANTS() = default;
    ERROR_CONSTANTS(const ERROR_CONSTANTS&) = default;
    ERROR_CONSTANTS& operator=(const ERROR_CONSTANTS&) = default;

    void set_error_file_name(std::optional<std::string> a_name) { file_name_ = std::move(a_name); }
    void check_error_invariant() const;

private:
    std::optional<std::string> file_name_;
    slot_array slots_;
    int error_code_ = 0;
};

class PARSE_ERROR_CONSTANTS : public ERROR_CONSTANTS {
public:
    static constexpr int unknown_subnode = 1;
    static constexpr int mandatory_attribute_missing = 2;
    static constexpr int unknown_node_processor = 3;
    static constexpr int wrong_attribute_type = 4;
    static constexpr int wrong_property_value = 5;
    static constexpr int incorrect_property = 6;
    static constexpr int unknown_source = 7;
    static constexpr int unknown_destination = 8;
    static constexpr int unknown_line = 9;
    static constexpr int missing_line = 10;
    static constexpr int name_already_registered = 11;
    static constexpr int unacceptable_link = 12;
    static constexpr int invalid_option = 13;
    static constexpr int unknown_station = 14;
    static constexpr int unknown_route_type = 15;
    static constexpr int wrong_color_value = 16;
    static constexpr int file_not_readable = 17;
    static constexpr int invalid_file_name = 18;
    static constexpr int invalid_point = 19;
    static constexpr int invalid_parent_node = 20;
    static constexpr int invalid_attribute_value = 21;
    static constexpr int reserved_error_22 = 22;
    static constexpr int reserved_error_23 = 23;
    static constexpr int reserved_error_24 = 24;
    static constexpr int not_enough_points = 25;
    static constexpr int mandatory_subnode_missing = 26;

    // Precondition "a_code_strictly_positive"; "Unknown error" for codes
    // without a text of their own.
    std::string error_text(int a_code) const override;

protected:
    PARSE_ERROR_CONSTANTS() = default;
    PARSE_ERROR_CONSTANTS(const PARSE_ERROR_CONSTANTS&) = default;
    PARSE_ERROR_CONSTANTS& operator=(const PARSE_ERROR_CONSTANTS&) = default;
};

}  // namespace nestseek
