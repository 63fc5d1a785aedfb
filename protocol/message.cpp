#include "protocol/message.hpp"

namespace nestseek {

MESSAGE::MESSAGE() {
    auto shared_area = std::make_shared<CHARACTER_AREA>();
    shared_area->items.push_back('\0');
    client_name_ = std::make_shared<STRING>(shared_area, 0);
    text_ = std::make_shared<STRING>(shared_area, 0);
}

std::shared_ptr<MESSAGE> MESSAGE::deep_twin() const {
    auto copy = std::make_shared<MESSAGE>(*this);
    if (client_name_) copy->client_name_ = client_name_->twin();
    if (text_) {
        // One text object named twice stays one object in the copy.
        copy->text_ = (text_ == client_name_) ? copy->client_name_ : text_->twin();
    }
    return copy;
}

std::shared_ptr<MESSAGE> make_message(std::string_view client_name, std::string_view text, bool over,
                                      bool my_turn) {
    auto m = std::make_shared<MESSAGE>();
    m->set_client_name(make_text(client_name));
    m->set_text(make_text(text));
    m->set_over(over);
    m->set_my_turn(my_turn);
    return m;
}

}  // namespace nestseek
