/*
 * Builds and changes STRING values. Each constructor and each set call gives the text a fresh area
 * holding its characters plus one zero byte. set swaps in a new area instead of writing into the
 * old one, so texts still sharing the old area keep their characters. twin copies the area and
 * keeps its capacity.
 */
#include "protocol/text.hpp"

#include "support/contracts.hpp"

#include <algorithm>

namespace nestseek {
namespace {

std::shared_ptr<CHARACTER_AREA> area_for(std::string_view s) {
    auto a = std::make_shared<CHARACTER_AREA>();
    a->items.reserve(s.size() + 1);
    a->items.assign(s.begin(), s.end());
    a->items.push_back('\0');
    return a;
}

}  // namespace

STRING::STRING() : area_(area_for({})), count_(0) {}

STRING::STRING(std::string_view s) : area_(area_for(s)), count_(static_cast<std::int32_t>(s.size())) {}

STRING::STRING(std::shared_ptr<CHARACTER_AREA> an_area, std::int32_t a_count)
    : area_(std::move(an_area)), count_(a_count) {
    support::require(area_ != nullptr, "area_exists");
    // The count may equal the capacity: an area of 4 items allows counts 0 to 4.
    support::require(a_count >= 0 && static_cast<std::size_t>(a_count) <= area_->items.size(),
                     "count_within_area");
}

std::string STRING::out() const {
    return std::string(area_->items.data(), static_cast<std::size_t>(count_));
}

bool STRING::same_characters(std::string_view s) const {
    return s.size() == static_cast<std::size_t>(count_) &&
           std::equal(s.begin(), s.end(), area_->items.begin());
}

void STRING::set(std::string_view s) {
    area_ = area_for(s);
    count_ = static_cast<std::int32_t>(s.size());
}

std::shared_ptr<STRING> STRING::twin() const {
    auto a = std::make_shared<CHARACTER_AREA>(*area_);
    return std::make_shared<STRING>(std::move(a), count_);
}

std::string text_of(const text_ref& t) { return t ? t->out() : std::string(); }

}  // namespace nestseek
