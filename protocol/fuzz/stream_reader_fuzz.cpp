// libFuzzer entry for the stream reader.
#include "protocol/fuzz/reader_exercise.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!nestseek_fuzz::exercise_reader(data, size)) __builtin_trap();
    return 0;
}
