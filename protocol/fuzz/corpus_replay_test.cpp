// Replays the fuzzer's committed corpus through the same exercise.
#include "protocol/fuzz/reader_exercise.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include "support/test_paths.hpp"

namespace {

TEST(FuzzCorpusTest, EveryCorpusFileIsReadOrRefusedCleanly) {
    // The corpus is read from the source tree.
    const std::filesystem::path dir = std::filesystem::path(support::source_dir()) / "protocol/fuzz/corpus";
    int files = 0;
    int messages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(nestseek_fuzz::exercise_reader(bytes.data(), bytes.size())) << entry.path();
        try {
            // A broken stream may throw here; that only means no message is counted, since
            // exercise_reader has already decided pass or fail.
            if (nestseek::protocol::retrieve_bytes(bytes).message) ++messages;
        } catch (const std::exception&) {
        }
        ++files;
    }
    // These minimums keep an empty or misplaced corpus directory from passing silently.
    EXPECT_GE(files, 8);
    EXPECT_GE(messages, 4);  // the seeds hold valid streams as well as broken ones
}

}  // namespace
