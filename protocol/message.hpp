// MESSAGE: the one record that Nestseek and nestlink_server exchange. Its
// attribute order (client_name, text, over, my_turn) is its order on the
// wire. The setters keep the very text object they are given.
#pragma once

#include "protocol/text.hpp"

#include <memory>

namespace nestseek {

class MESSAGE {
public:
    // make: two new empty texts sharing one area; over and my_turn False.
    MESSAGE();
    // A message over the given texts (kept, not copied) with the given flags.
    MESSAGE(text_ref a_client_name, text_ref a_text, bool an_over, bool a_my_turn);
    virtual ~MESSAGE() = default;
    MESSAGE(const MESSAGE&) = default;
    MESSAGE& operator=(const MESSAGE&) = default;

    const text_ref& client_name() const { return client_name_; }
    const text_ref& text() const { return text_; }
    bool over() const { return over_; }
    bool my_turn() const { return my_turn_; }

    void set_client_name(text_ref s) { client_name_ = std::move(s); }
    void set_text(text_ref s) { text_ = std::move(s); }
    void set_over(bool b) { over_ = b; }
    void set_my_turn(bool b) { my_turn_ = b; }

    // A copy whose texts and areas are copies too, shared where the
    // original's are (the server's forwarded copy).
    std::shared_ptr<MESSAGE> deep_twin() const;

private:
    text_ref client_name_;
    text_ref text_;
    bool over_ = false;
    bool my_turn_ = false;
};

// A message with the given texts (new text objects) and flags.
std::shared_ptr<MESSAGE> make_message(std::string_view client_name, std::string_view text,
                                      bool over = false, bool my_turn = false);

}  // namespace nestseek
