/*
 * Tests MESSAGE construction, setters that keep the given object, the copying and sharing of
 * deep_twin, the copied role and waiting flag of CONNECTION, and the escaping and cutting of
 * printable.
 */
#include "protocol/connection.hpp"
#include "protocol/message.hpp"
#include "protocol/stream_writer.hpp"
#include "support/contract_expect.hpp"

#include <gtest/gtest.h>

namespace nestseek {
namespace {

TEST(MessageTest, MakeGivesTwoDistinctEmptyTextsSharingOneArea) {
    MESSAGE m;
    ASSERT_NE(m.client_name(), nullptr);
    ASSERT_NE(m.text(), nullptr);
    EXPECT_NE(m.client_name(), m.text());
    EXPECT_EQ(m.client_name()->count(), 0);
    // Both texts point to the same area object.
    EXPECT_EQ(m.client_name()->area(), m.text()->area());
    // The area holds only its terminating NUL.
    EXPECT_EQ(m.text()->area()->items.size(), 1u);
    EXPECT_FALSE(m.over());
    EXPECT_FALSE(m.my_turn());
}

TEST(MessageTest, SettersKeepTheGivenTextObject) {
    MESSAGE m;
    auto t = make_text("Estate Agent");
    m.set_text(t);
    t->set("changed");
    // The message holds the very object `t`, so the change shows through.
    EXPECT_EQ(text_of(m.text()), "changed");
    m.set_client_name(nullptr);
    EXPECT_EQ(m.client_name(), nullptr);
    // Changing one empty text leaves the other, which shared its area, empty.
    MESSAGE fresh;
    fresh.client_name()->set("Nestseeker");
    EXPECT_EQ(text_of(fresh.text()), "");
}

TEST(MessageTest, DeepTwinCopiesTheTexts) {
    auto m = make_message("Estate Agent", "move", false, true);
    auto copy = m->deep_twin();
    EXPECT_NE(copy->text(), m->text());
    EXPECT_NE(copy->text()->area(), m->text()->area());
    EXPECT_EQ(text_of(copy->text()), "move");
    EXPECT_EQ(text_of(copy->client_name()), "Estate Agent");
    EXPECT_TRUE(copy->my_turn());
    m->text()->set("other");
    // A change to the original after the copy does not reach the copy.
    EXPECT_EQ(text_of(copy->text()), "move");
}

TEST(MessageTest, DeepTwinKeepsTheOriginalsSharing) {
    // A fresh message: two texts over one area.
    MESSAGE fresh;
    auto copy = fresh.deep_twin();
    EXPECT_NE(copy->client_name(), copy->text());
    EXPECT_EQ(copy->client_name()->area(), copy->text()->area());
    EXPECT_NE(copy->text()->area(), fresh.text()->area());
    // The copy also stores to the same bytes as the original.
    EXPECT_EQ(protocol::store(*copy), protocol::store(fresh));

    // One text named twice stays one text; separate areas stay separate.
    auto same = make_message("", "");
    // Makes both fields the same text object.
    same->set_text(same->client_name());
    auto twin = same->deep_twin();
    EXPECT_EQ(twin->client_name(), twin->text());
    auto apart = make_message("Nestseeker", "Nestseeker");
    auto apart_twin = apart->deep_twin();
    // Equal contents in separate areas are not merged into one area.
    EXPECT_NE(apart_twin->client_name()->area(), apart_twin->text()->area());
    EXPECT_EQ(protocol::store(*apart_twin), protocol::store(*apart));

    // Void texts stay void.
    MESSAGE empty;
    empty.set_client_name(nullptr);
    EXPECT_EQ(empty.deep_twin()->client_name(), nullptr);
    // Only the client name was made void; the text stays.
    EXPECT_NE(empty.deep_twin()->text(), nullptr);
}

TEST(ConnectionTest, KeepsACopyOfTheRoleAndTracksWaiting) {
    // A null medium is enough here, since nothing in this test touches the socket.
    CONNECTION c(nullptr);
    EXPECT_EQ(c.client_name(), nullptr);
    EXPECT_FALSE(c.is_waiting());
    c.initialize();
    EXPECT_FALSE(c.is_waiting());
    // Any argument marks the connection waiting; initialize clears the flag.
    c.execute(12345);
    EXPECT_TRUE(c.is_waiting());
    c.initialize();
    EXPECT_FALSE(c.is_waiting());

    auto role = make_text("Nestseeker");
    c.set_client_name(role);
    role->set("Estate Agent");
    EXPECT_EQ(text_of(c.client_name()), "Nestseeker");
    // A void name breaks the precondition "s_exists".
    support::testing::expect_precondition([&] { c.set_client_name(nullptr); }, "s_exists");
}

}  // namespace
}  // namespace nestseek

#include "protocol/printable.hpp"

namespace nestseek::protocol {
namespace {

TEST(PrintableTest, EscapesControlAndHighBytesAndCuts) {
    EXPECT_EQ(printable("Nestseeker"), "Nestseeker");
    // Newline, ESC and 0xFF become \x escapes, while the literal backslash is left as it is.
    EXPECT_EQ(printable(std::string("a\nb\x1B\xFF\\", 6)), "a\\x0Ab\\x1B\\xFF\\");
    EXPECT_EQ(printable(printable("a\nb")), printable("a\nb"));
    // The text is cut to the given 10 characters and "..." is appended.
    EXPECT_EQ(printable(std::string(500, 'x'), 10), "xxxxxxxxxx...");
}

}  // namespace
}  // namespace nestseek::protocol
