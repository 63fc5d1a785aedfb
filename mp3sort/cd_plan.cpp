/*
 * Measures directory trees, rounds their sizes to whole MiB and plans them onto CDs.
 * PATH_DISTRIBUTER splits the chosen paths into existing directories and missing ones, and sets
 * aside directories larger than a CD. distribute then calls try_distribution with a growing CD
 * count until every directory is placed. Each attempt works in rounds: every open CD takes its
 * best-fitting remaining directory, and a CD that can take none is closed. plan_lines and
 * set_aside_lines turn the result into depth-tagged text lines.
 */
#include "mp3sort/cd_plan.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>

#include "mp3sort/file_access.hpp"
#include "mp3sort/text_bytes.hpp"

namespace tunesift {

namespace {

// Returns the text after the last slash. A path ending in a slash gives an empty caption, and a
// path without a slash is returned whole.
std::string last_part(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// llround rounds halves away from zero, so 0.5 becomes 1, 649.5 becomes 650 and 650.49 becomes
// 650.
double whole_mib(double mib) { return static_cast<double>(std::llround(mib)); }

}  // namespace

DIRECTORY_CLASS::DIRECTORY_CLASS(std::string path)
    : caption_(last_part(path)), path_(std::move(path)), size_(whole_mib(directory_size(path_))) {}

DIRECTORY_CLASS::DIRECTORY_CLASS(std::string path, double size_mib)
    : caption_(last_part(path)), path_(std::move(path)), size_(whole_mib(size_mib)) {}

std::int64_t DIRECTORY_CLASS::directory_bytes(const std::string& path) {
    // An explicit stack of pending directories replaces recursion. The int64 total stays exact
    // beyond 4 GiB.
    std::int64_t total = 0;
    std::vector<std::string> pending{path};
    while (!pending.empty()) {
        std::string current = std::move(pending.back());
        pending.pop_back();
        DIR* dir = ::opendir(current.c_str());
        // A directory that cannot be opened adds nothing and is skipped.
        if (dir == nullptr) continue;
        // Entries are stat-ed relative to the open directory's descriptor, so only the entry name
        // is needed.
        int fd = ::dirfd(dir);
        while (dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            // When the file system reports the entry type, directories are queued without a stat
            // call. Entries of type DT_UNKNOWN go on to fstatat to learn their type.
            if (entry->d_type == DT_DIR) {
                pending.push_back(current + "/" + name);
                continue;
            }
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;  // links, pipes, devices
            struct stat st {};
            // AT_SYMLINK_NOFOLLOW stats a link itself, which is neither a regular file nor a
            // directory and so adds nothing. A failed stat subtracts one byte.
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                total -= 1;
            } else if (S_ISREG(st.st_mode)) {
                total += static_cast<std::int64_t>(st.st_size);
            } else if (S_ISDIR(st.st_mode)) {
                pending.push_back(current + "/" + name);
            }
        }
        ::closedir(dir);
    }
    return total;
}

double DIRECTORY_CLASS::directory_size(const std::string& path) {
    // For example, 1.5 MiB minus one byte gives just under 1.5, which whole_mib then rounds to 1.
    return static_cast<double>(directory_bytes(path)) / bytes_per_mib;
}

std::string DIRECTORY_CLASS::description() const {
    // The size is printed through format_size with no unit.
    return caption_ + ": " + path_ + ", size: " + format_size(size_);
}

void DIRECTORY_COLLECTION::remove_missing_directories(std::vector<std::string>& paths) {
    std::erase_if(paths, [](const std::string& p) { return !is_existing_directory(p); });
}

void DIRECTORY_COLLECTION::make_from_paths(std::vector<std::string>& paths) {
    // paths is changed in place, so the caller can see which paths survived. Duplicate paths both
    // stay and are measured twice.
    remove_missing_directories(paths);
    for (const std::string& p : paths) extend(std::make_shared<DIRECTORY_CLASS>(p));
}

double DIRECTORY_COLLECTION::total_size() const {
    double total = 0.0;
    // Sums the rounded sizes, so the total is a whole number of MiB.
    for (const auto& d : items_) total += d->size();
    return total;
}

// Splits the items into kept and oversized, preserving order in both. A size exactly equal to the
// limit stays. The cursor is reset to 0 because positions have changed.
DIRECTORY_COLLECTION DIRECTORY_COLLECTION::remove_oversized(double limit) {
    DIRECTORY_COLLECTION oversized;
    std::vector<directory_ref> kept;
    for (auto& d : items_) {
        if (d->size() > limit)
            oversized.extend(std::move(d));
        else
            kept.push_back(std::move(d));
    }
    items_ = std::move(kept);
    index_ = 0;
    return oversized;
}

// best is 1-based so that 0 can mean none. The best == 0 test takes the first fit at any leftover,
// and the strict < keeps the first among equals. For example, sizes 500, 300, 450 with 460 free:
// 500 does not fit, 300 leaves 160, 450 leaves 10, so the result is 3.
std::size_t DIRECTORY_COLLECTION::best_fit_index(double free_space) {
    std::size_t best = 0;
    double least = 0.0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        double left = free_space - items_[i]->size();
        if (left >= 0 && (best == 0 || left < least)) {
            best = i + 1;
            least = left;
        }
    }
    index_ = best;
    return best;
}

void CD_CLASS::add_directory(const directory_ref& directory) {
    directory_collection_.extend(directory);
    // No check is made here that the directory fits, so free_space can go negative.
    free_space_ -= directory->size();
}

void CD_COLLECTION::make_empty_cds(std::size_t n, double capacity) {
    for (std::size_t i = 0; i < n; ++i) items_.push_back(std::make_unique<CD_CLASS>(capacity));
}

void CD_COLLECTION::sort_by_directory_count() {
    // A stable sort keeps CDs with equally many directories in their current order, and that order
    // decides which CD is offered a directory first.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        return a->directory_collection().count() > b->directory_collection().count();
    });
}

PATH_DISTRIBUTER::PATH_DISTRIBUTER(std::vector<std::string> paths, double capacity) : medium_size_(capacity) {
    // make_from_paths filters a copy, so the original list is still there for finding the dropped
    // paths.
    std::vector<std::string> kept = paths;
    directory_collection_.make_from_paths(kept);
    // `kept` is `paths` without the ones that were dropped, in order.
    std::size_t k = 0;
    // A two-pointer walk works because kept is an ordered subsequence of paths, so each path
    // either matches the next kept entry or was dropped. With duplicates, paths a, x, a and kept
    // a, a: both a's match in turn and x is missing.
    for (auto& p : paths) {
        if (k < kept.size() && kept[k] == p)
            ++k;
        else
            missing_paths_.push_back(std::move(p));
    }
    // After this every remaining directory fits on an empty CD, which the placement depends on.
    excluded_directories_ = directory_collection_.remove_oversized(capacity);
}

PATH_DISTRIBUTER::PATH_DISTRIBUTER(DIRECTORY_COLLECTION directories, double capacity)
    : directory_collection_(std::move(directories)), medium_size_(capacity) {
    excluded_directories_ = directory_collection_.remove_oversized(capacity);
}

const CD_COLLECTION& PATH_DISTRIBUTER::distribute() {
    std::unique_ptr<CD_COLLECTION> plan;
    // With nothing to place, the plan is a single empty CD rather than none.
    if (directory_collection_.is_empty()) {
        plan = std::make_unique<CD_COLLECTION>();
        plan->make_empty_cds(1, medium_size_);
    } else {
        // This is the ceiling of total / capacity. For example, 1200 MiB on 650 MiB CDs gives q ≈
        // 1.85, so n = 2. A total of 0 gives n = 0; that attempt fails while directories are left,
        // so the search rises to 1.
        double q = directory_collection_.total_size() / medium_size_;
        std::size_t n = q == std::floor(q) ? static_cast<std::size_t>(q) : static_cast<std::size_t>(std::floor(q)) + 1;
        // No two directories over half a CD share one, so fewer CDs than
        // there are of them always fail: start there.
        std::size_t over_half = static_cast<std::size_t>(std::count_if(
            directory_collection_.items().begin(), directory_collection_.items().end(),
            [this](const directory_ref& d) { return d->size() > medium_size_ / 2; }));
        n = std::max(n, over_half);
        // n never starts above the directory count, because each size is at most a CD. With n
        // equal to the count, the first round gives each CD one directory, so the loop ends with a
        // plan.
        while (!plan && n <= directory_collection_.count()) {
            plan = try_distribution(n);
            if (!plan) ++n;
        }
    }
    cd_collection_ = std::move(plan);
    return *cd_collection_;
}

std::unique_ptr<CD_COLLECTION> PATH_DISTRIBUTER::try_distribution(std::size_t n) const {
    // The remaining directories by size, each size with its positions in
    // order: the best fit is the first of the largest size that fits.
    std::map<double, std::set<std::size_t>> remaining;
    const auto& all = directory_collection_.items();
    // Groups positions by size. The best fit for a free space is the entry just before
    // upper_bound, and the smallest position wins a tie, matching best_fit_index.
    for (std::size_t i = 0; i < all.size(); ++i) remaining[all[i]->size()].insert(i);
    std::size_t left = all.size();

    CD_COLLECTION open;
    open.make_empty_cds(n, medium_size_);
    auto closed = std::make_unique<CD_COLLECTION>();
    bool placed = true;
    // Trace for sizes 400, 300, 300, 200 on 2 CDs. Round 1: CD A takes 400 and CD B takes 300.
    // Round 2: A (250 free) takes 200 and B (350 free) takes the other 300. Round 3: both have 50
    // free and close.
    while (placed) {
        placed = false;
        // Each round re-sorts the open CDs, most directories first, before offering each its best
        // remaining fit.
        open.sort_by_directory_count();
        std::vector<std::unique_ptr<CD_CLASS>> still_open;
        for (auto& cd : open.items()) {
            auto fit = remaining.upper_bound(cd->free_space());
            // The CD closes when no size is at most its free space or nothing is left. Closed CDs
            // are listed in closing order.
            if (fit == remaining.begin() || left == 0) {
                closed->extend(std::move(cd));
                continue;
            }
            --fit;
            // Takes the smallest position of that size and drops the size entry once its set is
            // empty, so the begin() test stays meaningful.
            std::size_t position = *fit->second.begin();
            fit->second.erase(fit->second.begin());
            if (fit->second.empty()) remaining.erase(fit);
            --left;
            cd->add_directory(all[position]);
            placed = true;
            still_open.push_back(std::move(cd));
        }
        // Only CDs that took a directory this round stay open. A round in which none did closes
        // them all and ends the loop.
        open.items() = std::move(still_open);
    }
    // Directories still left mean n CDs were too few for this placement.
    if (left != 0) return nullptr;
    return closed;
}

std::vector<set_aside_directory> PATH_DISTRIBUTER::set_aside() const {
    std::vector<set_aside_directory> out;
    // Oversized directories come first, with their measured sizes. Missing paths follow, with no
    // size.
    for (const auto& d : excluded_directories_.items())
        out.push_back({d->path(), d->size(), set_aside_directory::reason::larger_than_a_cd});
    for (const auto& p : missing_paths_) out.push_back({p, std::nullopt, set_aside_directory::reason::not_found});
    return out;
}

std::string set_aside_text(const set_aside_directory& directory) {
    std::string text = last_part(directory.path) + ": " + directory.path;
    // The size is shown only when it was measured, with " MiB" appended here, unlike in
    // description.
    if (directory.size) text += ", size: " + format_size(*directory.size) + " MiB";
    switch (directory.why) {
        case set_aside_directory::reason::larger_than_a_cd: return text + " (Passt auf keine CD)";
        case set_aside_directory::reason::not_found: return text + " (Nicht gefunden)";
    }
    return text;
}

std::vector<plan_line> set_aside_lines(const std::vector<set_aside_directory>& directories) {
    std::vector<plan_line> lines;
    // No heading is produced when nothing was set aside.
    if (directories.empty()) return lines;
    lines.push_back({0, set_aside_heading});
    for (const auto& d : directories) lines.push_back({1, set_aside_text(d)});
    return lines;
}

std::vector<plan_line> plan_lines(const CD_COLLECTION* plan) {
    std::vector<plan_line> lines{{0, "CDs:"}};
    // A null plan still yields the "CDs:" heading.
    if (plan == nullptr) return lines;
    int number = 0;
    for (const auto& cd : plan->items()) {
        ++number;
        // CDs are numbered from 1 in list order, which for a computed plan is closing order.
        lines.push_back({1, CD_CLASS::caption() + " " + std::to_string(number)});
        for (const auto& d : cd->directory_collection().items()) lines.push_back({2, d->description()});
    }
    return lines;
}

}  // namespace tunesift
