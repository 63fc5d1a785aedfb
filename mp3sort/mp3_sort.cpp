/*
 * Groups files by artist and copies each group into its own directory under an output directory.
 * sort reads each file's tags, cleans the artist, and uses its lowered form as a key in
 * sorted_name_, which runs in parallel with sorted_. Index 0 is the group for files without an
 * artist. write_sorted opens the output directory once and makes or opens each group directory
 * relative to it. It then copies each file with an exclusive create, trying numbered names and
 * skipping bytes already present. Failures are counted, written to the error stream and kept in
 * unwritten_.
 */
#include "mp3sort/mp3_sort.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

#include "mp3sort/file_access.hpp"
#include "mp3sort/text_bytes.hpp"

namespace tunesift {

namespace {

// How many " (k)" names are tried before a copy is given up.
constexpr int max_numbered_names = 10000;

std::string reason(int error) { return std::strerror(error); }

// The directory of one group, opened without following a link in its place.
file_descriptor open_group_directory(int output, const std::string& component, int& error) {
    // An empty component, left when the cleaned group name is empty, means the output directory
    // itself. The group gets a duplicate of its descriptor, so it owns a descriptor of its own.
    if (component.empty()) return file_descriptor(::fcntl(output, F_DUPFD_CLOEXEC, 0));
    if (::mkdirat(output, component.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    file_descriptor dir(::openat(output, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // O_NOFOLLOW makes a symbolic link at the group name fail with ELOOP. That is reported as
    // ENOTDIR, like a plain file in the way.
    if (!dir.valid()) error = errno == ELOOP ? ENOTDIR : errno;
    return dir;
}

// A name below the directory, with one "/" between them.
std::string below(const std::string& directory, const std::string& name) {
    // Keeps logged paths free of "//" when the output is "/" or ends in a slash.
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The names " (k)" handed out for one target name in one run, so that the
// next copy starts at the first number not yet looked at.
class numbered_names {
public:
    struct taken {
        std::string name;
        std::int64_t size;  // -1 for anything but a regular file
        std::optional<std::uint64_t> digest;
    };

    // A later file with the same target starts past the numbers already found taken or created,
    // instead of trying them again from 1.
    int next = 1;

    void add(std::string name, std::int64_t size, std::optional<std::uint64_t> digest) {
        by_size_[size].push_back(taken_.size());
        taken_.push_back({std::move(name), size, digest});
    }

    // The first taken name (lowest k) that holds the bytes of `source`.
    std::optional<std::string> holding(int directory, int source, std::int64_t size,
                                       std::optional<std::uint64_t>& source_digest) {
        auto same_size = by_size_.find(size);
        // A source of unknown size, or one with no taken name of equal size, needs no digest at
        // all.
        if (size < 0 || same_size == by_size_.end()) return std::nullopt;
        // The source digest is computed at most once and kept in the caller's optional, which the
        // copy loop later records with the new name.
        if (!source_digest) source_digest = contents_digest(source);
        for (std::size_t index : same_size->second) {
            taken& t = taken_[index];
            // Digests of taken names are computed on first need and cached. Many same-size names
            // then cost one digest each, not one byte comparison per source.
            if (!t.digest) t.digest = digest_of(directory, t.name);
            if (*t.digest != *source_digest) continue;
            if (holds_same_bytes(directory, t.name, source)) return t.name;
        }
        return std::nullopt;
    }

    // Whether the name holds the source itself or a byte-identical copy.
    static bool holds_same_bytes(int directory, const std::string& name, int source) {
        file_descriptor other(
            ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!other.valid()) return false;
        struct stat a {}, b {};
        if (::fstat(other.get(), &a) != 0 || ::fstat(source, &b) != 0 || !S_ISREG(a.st_mode)) return false;
        // The same device and inode mean the name is the source itself, as when output and input
        // are one directory; no bytes are compared.
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
        return same_contents(other.get(), source);
    }

private:
    static std::uint64_t digest_of(int directory, const std::string& name) {
        file_descriptor file(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // Only a filter: a match is always compared byte for byte.
        return file.valid() ? contents_digest(file.get()) : 0;
    }

    std::vector<taken> taken_;
    std::map<std::int64_t, std::vector<std::size_t>> by_size_;
};

std::int64_t regular_size(int directory, const std::string& name) {
    struct stat st {};
    // Links are not followed. Anything but a regular file gets -1, which holding never matches.
    if (::fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace

MP3_SORT::MP3_SORT(std::vector<std::string> mp3_files, std::ostream& log, std::ostream& errors)
    : log_(&log), errors_(&errors) {
    set_mp3_files(std::move(mp3_files));
    // Index 0 is the group for files without an artist. Its key stays "FILLER"; the tests show an
    // artist "Filler" still getting its own group under "filler".
    sorted_.push_back(std::make_unique<MP3_DIRECTORY>(unrecognised_name));
    sorted_name_.push_back(filler);
}

bool MP3_SORT::has_mp3_ending(const std::string& path) {
    // Only the last three characters count, so "amp3" is taken and "a.Mp3" is not.
    if (path.size() < 3) return false;
    std::string_view last = std::string_view(path).substr(path.size() - 3);
    return last == "mp3" || last == "MP3";
}

void MP3_SORT::sort() {
    for (const std::string& path : mp3_files_) {
        if (!has_mp3_ending(path)) continue;
        {
            // Taken only when it is a regular file we can open.
            file_descriptor probe(open_regular_for_reading(path));
            // The probe is closed before MP3_FILE opens the path again. Pipes, directories and
            // missing paths are skipped without a log line.
            if (!probe.valid()) continue;
        }
        auto file = std::make_unique<MP3_FILE>(path, *log_);
        file->read_tags();
        if (!file->artist()) {
            sorted_.front()->extend(std::move(file));
            continue;
        }
        // The artist is cleaned in place, so target_file_name later uses the cleaned spelling. The
        // title is logged as stored.
        std::string& artist = *file->artist();
        clean_spaces(artist);
        remove_nul_characters(artist);
        std::string key = ascii_lower(artist);
        *log_ << "ARTIST= " << artist << '\n';
        *log_ << "TITLE= " << (file->title() ? *file->title() : std::string()) << '\n';
        *log_ << "ID3-VERSION, 0 if none: " << file->id3_version() << '\n';
        // Linear search over the keys. A group keeps the spelling of the first artist seen for its
        // key.
        auto found = std::find(sorted_name_.begin(), sorted_name_.end(), key);
        if (found != sorted_name_.end()) {
            sorted_[static_cast<std::size_t>(found - sorted_name_.begin())]->extend(std::move(file));
        } else {
            auto group = std::make_unique<MP3_DIRECTORY>(artist);
            group->extend(std::move(file));
            sorted_.push_back(std::move(group));
            sorted_name_.push_back(std::move(key));
        }
    }
}

int MP3_SORT::write_sorted(const std::string& output, bool save) {
    unwritten_.clear();
    // unwritten_ is cleared even when nothing is saved, so it always describes the latest call.
    if (!save) return 0;
    int failures = 0;
    auto fail = [&](const std::string& what, int error) {
        ++failures;
        *errors_ << "Tunesift: " << what << ": " << reason(error) << '\n';
    };
    auto not_written = [&](const MP3_FILE& file, std::string target, int error) {
        unwritten_.push_back({file.name(), std::move(target), error});
    };
    auto destination_name = [](const MP3_FILE& file) {
        std::string name = file.target_file_name();
        remove_nul_characters(name);
        clean_spaces(name);
        return safe_component(name);
    };
    auto directory_of = [&](const std::string& component) {
        return component.empty() ? output : below(output, component);
    };
    auto component_of = [](const MP3_DIRECTORY& group) {
        std::string group_name = group.name();
        remove_nul_characters(group_name);
        clean_spaces(group_name);
        return safe_component(group_name);
    };

    file_descriptor out(::open(output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.valid()) {
        int error = errno;
        fail("cannot open the output directory \"" + output + "\"", error);
        // Every grouped file is listed with the same error, but together they count as one
        // failure.
        for (const auto& group : sorted_)
            for (const auto& file : group->files())
                not_written(*file, below(directory_of(component_of(*group)), destination_name(*file)), error);
        *log_ << "Finished!\n";
        return failures;
    }

    // Per group directory and target name: the numbers handed out so far.
    std::unordered_map<std::string, numbered_names> names;
    for (const auto& group : sorted_) {
        std::string component = component_of(*group);
        std::string directory_path = directory_of(component);
        int error = 0;
        file_descriptor directory = open_group_directory(out.get(), component, error);
        if (!directory.valid()) {
            fail("cannot create the directory \"" + directory_path + "\" (" + std::to_string(group->count()) +
                     " files not copied)",
                 error);
            for (const auto& file : group->files())
                not_written(*file, below(directory_path, destination_name(*file)), error);
            continue;
        }
        for (const auto& file : group->files()) {
            std::string name = destination_name(*file);
            file_descriptor source(open_regular_for_reading(file->name()));
            if (!source.valid()) {
                int read_error = errno;
                fail("cannot read \"" + file->name() + "\"", read_error);
                not_written(*file, below(directory_path, name), read_error);
                continue;
            }
            struct stat source_stat {};
            std::int64_t size = ::fstat(source.get(), &source_stat) == 0 ? source_stat.st_size : -1;
            std::optional<std::uint64_t> digest;
            numbered_names& numbers = names[component + '/' + name];

            // First asks whether a name handed out or found taken earlier in this call already
            // holds these bytes.
            std::optional<std::string> written = numbers.holding(directory.get(), source.get(), size, digest);
            bool failed = false;
            for (int k = numbers.next; k <= max_numbered_names && !written && !failed; ++k) {
                std::string candidate = numbered_component(name, k);
                file_descriptor target(::openat(directory.get(), candidate.c_str(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
                if (!target.valid()) {
                    if (errno == EEXIST) {
                        numbers.next = k + 1;
                        // The taken name is recorded with its own size and no digest, so later
                        // files with the same target can match it through holding.
                        numbers.add(candidate, regular_size(directory.get(), candidate), std::nullopt);
                        if (numbered_names::holds_same_bytes(directory.get(), candidate, source.get()))
                            written = candidate;  // already there, byte for byte
                        continue;
                    }
                    int open_error = errno;
                    fail("cannot copy \"" + file->name() + "\" to \"" + below(directory_path, candidate) + "\"",
                         open_error);
                    not_written(*file, below(directory_path, candidate), open_error);
                    failed = true;
                    break;
                }
                // The digest may have read the source to its end, so it is rewound before copying.
                bool copied = ::lseek(source.get(), 0, SEEK_SET) == 0 && copy_contents(source.get(), target.get());
                int copy_error = errno;
                // release lets close's own error count as a failed copy, and target no longer
                // closes the descriptor again.
                if (copied && ::close(target.release()) != 0) {
                    copied = false;
                    copy_error = errno;
                }
                if (!copied) {
                    ::unlinkat(directory.get(), candidate.c_str(), 0);
                    fail("cannot copy \"" + file->name() + "\" to \"" + below(directory_path, candidate) + "\"",
                         copy_error);
                    not_written(*file, below(directory_path, candidate), copy_error);
                    failed = true;
                    break;
                }
                numbers.next = k + 1;
                numbers.add(candidate, size, digest);
                written = candidate;
            }
            if (written) {
                *log_ << below(directory_path, *written) << '\n';
            } else if (!failed) {
                // Every number up to 10000 was taken by other bytes.
                fail("no free name for \"" + file->name() + "\" in \"" + directory_path + "\"", EEXIST);
                not_written(*file, below(directory_path, name), EEXIST);
            }
        }
    }
    *log_ << "Finished!\n";
    return failures;
}

std::string& MP3_SORT::clean_spaces(std::string& s) {
    std::size_t p = 0;
    // p stays put after an erase, so a run of spaces collapses one at a time. "a    b" becomes "a
    // b", "a .mp3" becomes "a.mp3" and " " becomes "". Of two leading spaces, only the first is
    // removed.
    while (p < s.size()) {
        bool space = s[p] == ' ';
        if (space && p + 1 == s.size()) {
            s.erase(p, 1);
        } else if (space && (s[p + 1] == ' ' || s[p + 1] == '.')) {
            s.erase(p, 1);
        } else {
            ++p;
        }
    }
    return s;
}

std::string& MP3_SORT::remove_nul_characters(std::string& s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

}  // namespace tunesift
