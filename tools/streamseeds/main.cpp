// make_stream_seeds FOLDER: writes the stream reader fuzzer's seeds of more
// than one block into FOLDER (the committed ones live in
// protocol/fuzz/corpus).
#include "tools/streamseeds/stream_seeds.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stream_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    for (const auto& s : stream_seeds::multi_block_seeds()) {
        std::ofstream out(folder / s.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (folder / s.name).c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", s.name.c_str(), s.bytes.size());
    }
    return 0;
}
