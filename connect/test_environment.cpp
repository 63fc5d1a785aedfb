// Test binaries run headless even when started without CTest's environment.
#include <cstdlib>

namespace {

struct TEST_ENVIRONMENT_DEFAULTS {
    TEST_ENVIRONMENT_DEFAULTS() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    }
} defaults;

}  // namespace
