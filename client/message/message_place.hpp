// MESSAGE_PLACE: a MESSAGE that also names a place of the city (attribute
// order client_name, text, place, over, my_turn). The client keeps one; it
// never goes on the wire.
#pragma once

#include "protocol/message.hpp"
#include "model/place.hpp"

namespace nestseek {

class MESSAGE_PLACE : public MESSAGE {
public:
    // make: as MESSAGE's; no place.
    MESSAGE_PLACE() = default;

    // The city owns its places: this is a reference only.
    PLACE* place() const { return place_; }
    void set_place(PLACE* p) { place_ = p; }

private:
    PLACE* place_ = nullptr;
};

}  // namespace nestseek
