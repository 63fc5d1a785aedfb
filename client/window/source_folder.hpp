// Client tests run in the source tree's top folder, where the program is
// started from (images/ and data/ are there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "support/test_paths.hpp"

namespace nestseek_test {

inline std::string source_folder() { return support::source_dir(); }

class in_source_folder : public ::testing::Environment {
public:
    void SetUp() override { std::filesystem::current_path(source_folder()); }
};

inline ::testing::Environment* const source_folder_environment =
    ::testing::AddGlobalTestEnvironment(new in_source_folder);

}  // namespace nestseek_test
