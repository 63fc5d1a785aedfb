// CITY_ELEMENT: the common base of places, stations, lines and links: a
// displayable that knows the city it belongs to (a plain back reference,
// null until set) and may carry a description.
#pragma once

#include "model/displayable.hpp"

#include <optional>
#include <string>

namespace nestseek {

class CITY;

class CITY_ELEMENT : public DISPLAYABLE {
public:
    // Precondition "has_description".
    virtual std::string description() const;
    CITY* city() const { return city_; }
    virtual bool has_description() const;
    // std::nullopt removes the description.
    void set_description(std::optional<std::string> text);
    // Precondition "a_city_exists".
    void set_city(CITY* a_city);
    const std::optional<std::string>& internal_description() const { return internal_description_; }

protected:
    CITY_ELEMENT() = default;

private:
    CITY* city_ = nullptr;
    std::optional<std::string> internal_description_;
};

}  // namespace nestseek
