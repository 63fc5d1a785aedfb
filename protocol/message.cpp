/*
 * Builds MESSAGE values. The default constructor gives two distinct empty texts over one shared
 * area that holds only a NUL. deep_twin makes a copy whose texts and areas are new but shared in
 * the same pattern as in the original.
 */
#include "protocol/message.hpp"

#include <utility>
#include <vector>

namespace nestseek {

MESSAGE::MESSAGE() {
    auto shared_area = std::make_shared<CHARACTER_AREA>();
    // The area holds only the NUL, and both texts have count 0 over it.
    shared_area->items.push_back('\0');
    client_name_ = std::make_shared<STRING>(shared_area, 0);
    text_ = std::make_shared<STRING>(shared_area, 0);
}

MESSAGE::MESSAGE(text_ref a_client_name, text_ref a_text, bool an_over, bool a_my_turn)
    : client_name_(std::move(a_client_name)), text_(std::move(a_text)), over_(an_over), my_turn_(a_my_turn) {}

std::shared_ptr<MESSAGE> MESSAGE::deep_twin() const {
    // The copy has the original's shape: a text or an area met twice is
    // copied once and shared in the copy as in the original.
    std::vector<std::pair<const CHARACTER_AREA*, std::shared_ptr<CHARACTER_AREA>>> areas;
    // A void text stays void; otherwise the original's area is looked up in `areas`, copied on
    // first sight, and that copy is reused for any later text over the same area.
    const auto copy_of = [&](const text_ref& t) -> text_ref {
        if (!t) return nullptr;
        std::shared_ptr<CHARACTER_AREA> area;
        for (const auto& [original, copied] : areas)
            if (original == t->area().get()) area = copied;
        if (!area) {
            area = std::make_shared<CHARACTER_AREA>(*t->area());
            areas.emplace_back(t->area().get(), area);
        }
        // The new text keeps the original's count over the copied area.
        return std::make_shared<STRING>(std::move(area), t->count());
    };
    // The plain copy brings over the flags; both text pointers are then replaced.
    auto copy = std::make_shared<MESSAGE>(*this);
    copy->client_name_ = copy_of(client_name_);
    // When both fields are one text object, the copy also gets one shared new text instead of two
    // texts over one area.
    copy->text_ = (text_ == client_name_) ? copy->client_name_ : copy_of(text_);
    return copy;
}

std::shared_ptr<MESSAGE> make_message(std::string_view client_name, std::string_view text, bool over,
                                      bool my_turn) {
    return std::make_shared<MESSAGE>(make_text(client_name), make_text(text), over, my_turn);
}

}  // namespace nestseek
