// Plain POSIX access to the file system on byte names: sorted listings,
// opening only regular files (a FIFO never blocks us), and the guarded
// copy the sorter writes with.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace tunesift {

// Names in a directory except "." and "..", in byte order.
std::vector<std::string> sorted_entry_names(const std::string& directory, std::error_code& error);

// stat (links followed): an existing directory / regular file.
bool is_existing_directory(const std::string& path);
bool is_regular_file(const std::string& path);

// Opens a regular file for reading without ever blocking; -1 with errno
// set (EINVAL for anything but a regular file).
int open_regular_for_reading(const std::string& path);

// An owned descriptor.
class file_descriptor {
public:
    file_descriptor() = default;
    explicit file_descriptor(int fd) : fd_(fd) {}
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    file_descriptor(file_descriptor&& other) noexcept : fd_(other.release()) {}
    file_descriptor& operator=(file_descriptor&& other) noexcept;
    ~file_descriptor();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Reads up to `count` bytes at `offset`; a short or failed read gives
// what was read.
std::string read_at(int fd, std::uint64_t offset, std::size_t count);

// Copies all of `from` into `to` (both open); false with errno set on failure.
bool copy_contents(int from, int to);

// Same bytes in both (both open for reading, positions from 0).
bool same_contents(int a, int b);

// A 64-bit digest of all bytes of an open file (read from position 0);
// equal files give equal digests, so only equal digests need a compare.
std::uint64_t contents_digest(int fd);

}  // namespace tunesift
