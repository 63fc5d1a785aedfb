/*
 * Low-level file helpers on POSIX calls cover sorted directory listings, stat checks, opening only
 * regular files, reads at an offset, copying between descriptors, comparing contents and a
 * contents digest. Reads and writes retry on EINTR. file_descriptor closes its descriptor when it
 * is replaced or destroyed.
 */
#include "mp3sort/file_access.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tunesift {

std::vector<std::string> sorted_entry_names(const std::string& directory, std::error_code& error) {
    // The error is cleared first, so it holds a value only when the directory could not be opened,
    // and the list is then empty.
    error.clear();
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        error = std::error_code(errno, std::generic_category());
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // Sorted by bytes, so the order does not depend on the order readdir returns.
    std::sort(names.begin(), names.end());
    return names;
}

bool is_existing_directory(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a directory counts as a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int open_regular_for_reading(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a pipe with no writer; the type check after opening
    // then rejects it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        // A non-regular file gives EINVAL; a failed fstat keeps its own errno, which is saved
        // before close can change it.
        int saved = stated ? EINVAL : errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

file_descriptor& file_descriptor::operator=(file_descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // Closes the current descriptor and takes over other's; self-assignment changes nothing.
        fd_ = other.release();
    }
    return *this;
}

file_descriptor::~file_descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

// Returns fewer than count bytes at end of file or on a read error; the string is cut to what was
// read.
std::string read_at(int fd, std::uint64_t offset, std::size_t count) {
    std::string out(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd, out.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return out;
}

namespace {

bool write_all(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        ssize_t put = ::write(fd, data, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write of zero bytes would loop forever, so it fails with EIO instead.
            if (put == 0) errno = EIO;
            return false;
        }
        data += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool copy_by_blocks(int from, int to) {
    std::vector<char> buffer(1 << 17);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!write_all(to, buffer.data(), static_cast<std::size_t>(got))) return false;
    }
}

}  // namespace

bool copy_contents(int from, int to) {
    // The kernel copies when it can; otherwise plain blocks.
    bool any = false;
    for (;;) {
        // Copies up to 1 GiB per call from the current file offsets; 0 means the source is at its
        // end.
        ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (moved > 0) {
            any = true;
            continue;
        }
        if (moved == 0) return true;
        if (errno == EINTR) continue;
        // Falls back to plain reads and writes only if nothing was copied yet, so no data is
        // written twice.
        if (!any && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return copy_by_blocks(from, to);
        return false;
    }
}

bool same_contents(int a, int b) {
    struct stat sa {}, sb {};
    // Different sizes fail early without reading.
    if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
    const std::size_t block = 1 << 16;
    std::uint64_t offset = 0;
    for (;;) {
        std::string left = read_at(a, offset, block);
        std::string right = read_at(b, offset, block);
        if (left != right) return false;
        // Both empty at the same offset means the end of both files, since equal sizes were
        // checked.
        if (left.empty()) return true;
        offset += left.size();
    }
}

// Combines std::hash of each block read with pread into a running digest and finally mixes in the
// byte count; a read error ends the digest at that point.
std::uint64_t contents_digest(int fd) {
    std::vector<char> buffer(1 << 16);
    std::uint64_t digest = 0xcbf29ce484222325ull;
    off_t offset = 0;
    for (;;) {
        ssize_t got = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        std::size_t block = std::hash<std::string_view>{}(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        digest = (digest ^ block) * 0x100000001b3ull;
        offset += got;
    }
    return digest ^ static_cast<std::uint64_t>(offset);
}

}  // namespace tunesift
