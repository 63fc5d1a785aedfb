// Where a test finds the tree: CTest hands every test SUITE_SOURCE_DIR and
// SUITE_BINARY_DIR; a test binary started by hand falls back to the
// folders it was built from (suite_add_test compiles them in).
#pragma once

#include <cstdlib>
#include <string>

namespace support {

inline std::string source_dir() {
    const char* dir = std::getenv("SUITE_SOURCE_DIR");
    return dir != nullptr ? dir : SUITE_SOURCE_FALLBACK;
}

inline std::string binary_dir() {
    const char* dir = std::getenv("SUITE_BINARY_DIR");
    return dir != nullptr ? dir : SUITE_BINARY_FALLBACK;
}

}  // namespace support
