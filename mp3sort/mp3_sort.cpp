#include "mp3sort/mp3_sort.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    if (component.empty()) return file_descriptor(::fcntl(output, F_DUPFD_CLOEXEC, 0));
    if (::mkdirat(output, component.c_str(), 0777) != 0 && errno != EEXIST) {
        error = errno;
        return {};
    }
    file_descriptor dir(::openat(output, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) error = errno == ELOOP ? ENOTDIR : errno;
    return dir;
}

enum class existing_kind { different, same };

// What stands at a taken name: the source itself or a byte-identical copy
// counts as the same.
existing_kind compare_existing(int directory, const std::string& name, int source) {
    file_descriptor other(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!other.valid()) return existing_kind::different;
    struct stat a {}, b {};
    if (::fstat(other.get(), &a) != 0 || ::fstat(source, &b) != 0 || !S_ISREG(a.st_mode)) return existing_kind::different;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return existing_kind::same;
    return same_contents(other.get(), source) ? existing_kind::same : existing_kind::different;
}

}  // namespace

MP3_SORT::MP3_SORT(std::vector<std::string> mp3_files, std::ostream& log, std::ostream& errors)
    : log_(&log), errors_(&errors) {
    set_mp3_files(std::move(mp3_files));
    sorted_.push_back(std::make_unique<MP3_DIRECTORY>(unrecognised_name));
    sorted_name_.push_back(filler);
}

bool MP3_SORT::has_mp3_ending(const std::string& path) {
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
            if (!probe.valid()) continue;
        }
        auto file = std::make_unique<MP3_FILE>(path, *log_);
        file->read_tags();
        if (!file->artist()) {
            sorted_.front()->extend(std::move(file));
            continue;
        }
        std::string& artist = *file->artist();
        clean_spaces(artist);
        remove_nul_characters(artist);
        std::string key = ascii_lower(artist);
        *log_ << "ARTIST= " << artist << '\n';
        *log_ << "TITLE= " << (file->title() ? *file->title() : std::string()) << '\n';
        *log_ << "ID3-VERSION, 0 if none: " << file->id3_version() << '\n';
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
    if (!save) return 0;
    int failures = 0;
    auto fail = [&](const std::string& what, int error) {
        ++failures;
        *errors_ << "Tunesift: " << what << ": " << reason(error) << '\n';
    };

    file_descriptor out(::open(output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.valid()) {
        fail("cannot open the output directory \"" + output + "\"", errno);
        *log_ << "Finished!\n";
        return failures;
    }

    for (const auto& group : sorted_) {
        std::string group_name = group->name();
        remove_nul_characters(group_name);
        clean_spaces(group_name);
        std::string component = safe_component(group_name);
        std::string directory_path = output + "/" + component;
        int error = 0;
        file_descriptor directory = open_group_directory(out.get(), component, error);
        if (!directory.valid()) {
            fail("cannot create the directory \"" + directory_path + "\" (" + std::to_string(group->count()) +
                     " files not copied)",
                 error);
            continue;
        }
        for (const auto& file : group->files()) {
            std::string name = file->target_file_name();
            remove_nul_characters(name);
            clean_spaces(name);
            name = safe_component(name);

            file_descriptor source(open_regular_for_reading(file->name()));
            if (!source.valid()) {
                fail("cannot read \"" + file->name() + "\"", errno);
                continue;
            }
            std::string written;
            bool done = false;
            bool failed = false;
            for (int k = 1; k <= max_numbered_names && !done; ++k) {
                std::string candidate = numbered_component(name, k);
                file_descriptor target(::openat(directory.get(), candidate.c_str(),
                                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
                if (!target.valid()) {
                    if (errno == EEXIST) {
                        if (compare_existing(directory.get(), candidate, source.get()) == existing_kind::same) {
                            written = candidate;  // already there, byte for byte
                            done = true;
                        }
                        continue;
                    }
                    fail("cannot copy \"" + file->name() + "\" to \"" + directory_path + "/" + candidate + "\"", errno);
                    failed = true;
                    break;
                }
                bool copied = ::lseek(source.get(), 0, SEEK_SET) == 0 && copy_contents(source.get(), target.get());
                int copy_error = errno;
                if (copied && ::close(target.release()) != 0) {
                    copied = false;
                    copy_error = errno;
                }
                if (!copied) {
                    ::unlinkat(directory.get(), candidate.c_str(), 0);
                    fail("cannot copy \"" + file->name() + "\" to \"" + directory_path + "/" + candidate + "\"",
                         copy_error);
                    failed = true;
                    break;
                }
                written = candidate;
                done = true;
            }
            if (done) {
                *log_ << directory_path << '/' << written << '\n';
            } else if (!failed) {
                fail("no free name for \"" + file->name() + "\" in \"" + directory_path + "\"", EEXIST);
            }
        }
    }
    *log_ << "Finished!\n";
    return failures;
}

std::string& MP3_SORT::clean_spaces(std::string& s) {
    std::size_t p = 0;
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
