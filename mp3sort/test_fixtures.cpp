/*
 * Builds the raw material for file-sorting tests: a temporary directory that is removed with its
 * contents when the object dies, helpers to write, read and create files and directories, and
 * byte-exact ID3v2.3 frames, ID3v2 headers, ID3v1 tags and tag-free filler from which fake MP3
 * files are put together. tree_of reads every regular file below a directory into (relative path,
 * contents) pairs sorted by path. summary_of turns those pairs into short printable lines, and
 * tree_summary chains the two.
 */
#include "mp3sort/test_fixtures.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tunesift_test {

namespace fs = std::filesystem;

temp_dir::temp_dir() {
    // mkdtemp fills in the six trailing X characters in place, so it needs a writable buffer
    // ending in XXXXXX; path_ takes the name after it has been filled in.
    std::string pattern = (fs::temp_directory_path() / "tunesift-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    // Gives the owner full rights back on the top directory first, so a test that took them away
    // still has its tree removed; errors are ignored so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write catches both a file that could not be opened and a short
    // write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // A file that cannot be opened yields an empty string, not an error.
    all << in.rdbuf();
    return all.str();
}

void make_directory(const std::string& path) { fs::create_directories(path); }

void make_sparse_file(const std::string& path, std::uint64_t size) {
    // Creates the file or truncates it to zero bytes; resize_file then extends it without writing
    // data, and the new length reads back as NULs.
    write_file(path, "");
    fs::resize_file(path, size);
}

std::string text_frame(const std::string& identifier, const std::string& text) {
    // The size counts the text plus the one encoding byte but not the flags, written big-endian as
    // a plain 32-bit number: for example, text "Abc" gives size 4, bytes 00 00 00 04.
    std::uint32_t size = static_cast<std::uint32_t>(text.size() + 1);
    std::string frame = identifier;
    frame += static_cast<char>((size >> 24) & 0xFF);
    frame += static_cast<char>((size >> 16) & 0xFF);
    frame += static_cast<char>((size >> 8) & 0xFF);
    frame += static_cast<char>(size & 0xFF);
    frame += std::string(2, '\0');  // flags
    frame += '\0';                  // encoding
    frame += text;
    return frame;
}

std::string id3v2_block(const std::vector<std::string>& frames, std::size_t length) {
    std::string body;
    for (const auto& f : frames) body += f;
    std::string block = "ID3";
    // Version 2.3.0, then a zero flags byte.
    block += '\x03';
    block += '\0';
    block += '\0';
    // The size field holds the block length minus the 10-byte header, as four 7-bit groups with
    // the most significant first. For example, length 300 gives 290 = 2*128 + 34, so the bytes are
    // 00 00 02 22; a length of 10 or less gives 0. Frames are never cut, so frames longer than
    // length - 10 make the block longer than `length`.
    std::size_t size = length > 10 ? length - 10 : 0;
    for (int shift = 21; shift >= 0; shift -= 7) block += static_cast<char>((size >> shift) & 0x7F);
    block += body;
    if (block.size() < length) block += std::string(length - block.size(), '\0');
    return block;
}

std::string id3v1_tag(const std::string& title, const std::string& artist) {
    // Each field is cut or NUL-padded to exactly n bytes, so the tag is always 3 + 30 + 30 + 30 +
    // 4 + 30 + 1 = 128 bytes.
    auto field = [](std::string s, std::size_t n) {
        s.resize(n, '\0');
        return s;
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field("Album", 30) + field("1999", 4) + field("", 30) +
           std::string(1, '\x11');
}

std::string filler(std::size_t length) {
    std::string out(length, '\0');
    // Bytes cycle through 0xE0 to 0xEF, all above ASCII, so neither "ID3" nor "TAG" can appear by
    // chance.
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char>(0xE0 + (i % 16));
    return out;
}

std::vector<std::pair<std::string, std::string>> tree_of(const std::string& directory) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_regular_file())
            files.emplace_back(fs::relative(entry.path(), directory).string(), read_file(entry.path().string()));
    }
    // Sorting by path makes the result independent of the order of directory iteration.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> summary_of(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : files)
        out.push_back(name + " (" + std::to_string(bytes.size()) + " bytes, #" +
                      std::to_string(std::hash<std::string>{}(bytes) % 100000) + ")");
    return out;
}

std::vector<std::string> tree_summary(const std::string& directory) { return summary_of(tree_of(directory)); }

}  // namespace tunesift_test
