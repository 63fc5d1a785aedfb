// DISPLAYABLE: anything that can carry a displayer. The element owns its
// displayer; the displayer refers back to the element without owning it.
#pragma once

#include <memory>

namespace nestseek {

class DISPLAYER;

class DISPLAYABLE {
public:
    DISPLAYABLE() = default;
    DISPLAYABLE(const DISPLAYABLE&) = delete;
    DISPLAYABLE& operator=(const DISPLAYABLE&) = delete;
    virtual ~DISPLAYABLE();

    // The attached displayer; null until one is attached.
    DISPLAYER* displayer() const { return displayer_.get(); }
    // The same displayer, for whoever wants to share its ownership.
    const std::shared_ptr<DISPLAYER>& shared_displayer() const { return displayer_; }

    // Attaches d, which must already present this element.
    void set_displayer(std::shared_ptr<DISPLAYER> d);
    bool has_displayer() const { return displayer_ != nullptr; }

private:
    std::shared_ptr<DISPLAYER> displayer_;
};

}  // namespace nestseek
