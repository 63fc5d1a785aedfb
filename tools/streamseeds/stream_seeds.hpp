// The stream reader fuzzer's seeds of more than one block, down to the
// byte: streams cut into small blocks, a text across two blocks, the
// longest message the reader takes and one a character longer, which
// passes the reader's limit of 1 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stream_seeds {

struct seed {
    std::string name;  // the file name in protocol/fuzz/corpus
    std::vector<std::uint8_t> bytes;
};

std::vector<seed> multi_block_seeds();

// The length of the longest text a message from "Nestseeker" can carry
// in a stream of at most stream_limit bytes.
std::size_t longest_text_within_limit();

}  // namespace stream_seeds
