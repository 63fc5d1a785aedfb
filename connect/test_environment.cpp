// Test binaries run headless even when started without CTest's environment:
// the dummy video driver and the tree's folders unless already set.
#include <cstdlib>

namespace {

struct TEST_ENVIRONMENT_DEFAULTS {
    TEST_ENVIRONMENT_DEFAULTS() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SUITE_SOURCE_DIR", ROWFALL_SOURCE_DIR, 0);
        ::setenv("SUITE_BINARY_DIR", ROWFALL_BINARY_DIR, 0);
    }
} defaults;

}  // namespace
