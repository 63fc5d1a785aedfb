/*
 * Checks that a new MESSAGE_PLACE has no place, a non-null client name distinct from its empty
 * text and is not over, and that set_place and set_client_name keep what they were given.
 */
#include "client/message/message_place.hpp"

#include <gtest/gtest.h>

namespace nestseek {
namespace {

TEST(MessagePlaceTest, MakeIsMessagesMakeWithoutAPlace) {
    MESSAGE_PLACE m;
    EXPECT_EQ(m.place(), nullptr);
    ASSERT_NE(m.client_name(), nullptr);
    EXPECT_NE(m.client_name(), m.text());
    EXPECT_EQ(m.text()->count(), 0);
    EXPECT_FALSE(m.over());
}

TEST(MessagePlaceTest, SetPlaceKeepsThatPlace) {
    PLACE museum("Museum");
    MESSAGE_PLACE m;
    m.set_client_name(make_text("Nestseeker"));
    m.set_place(&museum);
    EXPECT_EQ(m.place(), &museum);
    EXPECT_EQ(text_of(m.client_name()), "Nestseeker");
}

}  // namespace
}  // namespace nestseek
