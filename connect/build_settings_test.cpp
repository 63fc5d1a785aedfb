#include "connect/game.hpp"

#include <gtest/gtest.h>

namespace rowfall {
namespace {

// Built with ROWFALL_NETWORK_GAME=1, ROWFALL_NETWORK_SERVER=1, host
// 192.0.2.7 and port 15123 (see CMakeLists.txt).
TEST(BUILD_SETTINGS, TheProgramPlaysWithTheSettingsItWasBuiltWith) {
    const GAME_SETTINGS settings = GAME_SETTINGS::standard();
    EXPECT_TRUE(settings.network_game);
    EXPECT_TRUE(settings.network_server);
    EXPECT_EQ(settings.host, "192.0.2.7");
    EXPECT_EQ(settings.port, 15123);
    EXPECT_FALSE(settings.on_listening);
}

}  // namespace
}  // namespace rowfall
