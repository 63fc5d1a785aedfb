// Test helpers: a temporary directory and byte-built MP3 files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tunesift_test {

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
void make_directory(const std::string& path);
// A file of that apparent size that takes no blocks.
void make_sparse_file(const std::string& path, std::uint64_t size);

// One ID3v2.3 text frame: identifier, four size bytes, two flag bytes,
// the encoding byte 0 and the text.
std::string text_frame(const std::string& identifier, const std::string& text);
// An ID3v2.3 header with the given frames, padded with NULs to `length`.
std::string id3v2_block(const std::vector<std::string>& frames, std::size_t length);
// A 128-byte ID3v1 tag.
std::string id3v1_tag(const std::string& title, const std::string& artist);
// Audio-like filler without any tag letters.
std::string filler(std::size_t length);

// Regular files below a directory, as relative path -> contents.
std::vector<std::pair<std::string, std::string>> tree_of(const std::string& directory);
// The same as "path (N bytes, #hash)" lines, short enough to print.
std::vector<std::string> tree_summary(const std::string& directory);
std::vector<std::string> summary_of(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace tunesift_test
