// STRING: a single-byte text (code page 1252) made of a character count and
// a character area whose capacity may exceed the count. Areas are shared
// between texts (the empty texts of a fresh MESSAGE share one); changing the
// characters of a text gives it a new area, so a shared area never changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nestseek {

// The character area ("SPECIAL" of characters): its items are its whole
// capacity, used or not.
struct CHARACTER_AREA {
    std::vector<char> items;
};

class STRING {
public:
    // An empty text with a new area of capacity 1 (one zero byte).
    STRING();
    // The characters of `s` followed by a zero byte.
    explicit STRING(std::string_view s);
    // A text over an existing area; `count` must not exceed its capacity.
    STRING(std::shared_ptr<CHARACTER_AREA> an_area, std::int32_t a_count);

    std::int32_t count() const { return count_; }
    const std::shared_ptr<CHARACTER_AREA>& area() const { return area_; }

    std::string out() const;
    // The characters, valid while the text keeps its area.
    std::string_view view() const { return {area_->items.data(), static_cast<std::size_t>(count_)}; }
    bool same_characters(std::string_view s) const;

    // New characters, in a new area of capacity count + 1.
    void set(std::string_view s);

    // A deep copy: the same characters and capacity in an area of its own.
    std::shared_ptr<STRING> twin() const;

private:
    std::shared_ptr<CHARACTER_AREA> area_;
    std::int32_t count_ = 0;
};

// A text value that may be void.
using text_ref = std::shared_ptr<STRING>;

inline text_ref make_text(std::string_view s) { return std::make_shared<STRING>(s); }

// The characters of a text that may be void ("" for void).
std::string text_of(const text_ref& t);

}  // namespace nestseek
