// Measuring directories and planning them onto CDs: directories larger
// than a CD are set aside, the rest go by best fit onto as few CDs as the
// growing count allows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tunesift {

inline constexpr double bytes_per_mib = 1048576.0;

class DIRECTORY_CLASS {
public:
    // Measures the directory.
    explicit DIRECTORY_CLASS(std::string path);
    // A directory whose size in MiB is already known (taken to a whole number).
    DIRECTORY_CLASS(std::string path, double size_mib);

    // Bytes of every regular file below the directory (links not followed);
    // an entry whose size cannot be had counts as -1.
    static std::int64_t directory_bytes(const std::string& path);
    // The same in MiB.
    static double directory_size(const std::string& path);

    const std::string& caption() const { return caption_; }
    const std::string& path() const { return path_; }
    double size() const { return size_; }
    std::string description() const;

private:
    std::string caption_;
    std::string path_;
    double size_ = 0.0;
};

using directory_ref = std::shared_ptr<DIRECTORY_CLASS>;

class DIRECTORY_COLLECTION {
public:
    // Removes the paths that are not existing directories, then measures
    // the others in order.
    void make_from_paths(std::vector<std::string>& paths);
    static void remove_missing_directories(std::vector<std::string>& paths);

    double total_size() const;
    // Moves the directories larger than the limit into the result.
    DIRECTORY_COLLECTION remove_oversized(double limit);
    // 1-based position of the fitting directory that leaves the least free
    // space (the first among equals), 0 when none fits; the cursor is left there.
    std::size_t best_fit_index(double free_space);
    std::size_t index() const { return index_; }

    void extend(directory_ref directory) { items_.push_back(std::move(directory)); }
    void remove_at(std::size_t position) { items_.erase(items_.begin() + static_cast<long>(position - 1)); }
    std::size_t count() const { return items_.size(); }
    bool is_empty() const { return items_.empty(); }
    const directory_ref& i_th(std::size_t position) const { return items_.at(position - 1); }
    const std::vector<directory_ref>& items() const { return items_; }

private:
    std::vector<directory_ref> items_;
    std::size_t index_ = 0;
};

class CD_CLASS {
public:
    explicit CD_CLASS(double capacity) : free_space_(capacity), medium_size_(capacity) {}

    static std::string caption() { return "CD"; }
    void add_directory(const directory_ref& directory);

    const DIRECTORY_COLLECTION& directory_collection() const { return directory_collection_; }
    double free_space() const { return free_space_; }
    double medium_size() const { return medium_size_; }

private:
    DIRECTORY_COLLECTION directory_collection_;
    double free_space_;
    double medium_size_;
};

class CD_COLLECTION {
public:
    void make_empty_cds(std::size_t n, double capacity);
    // Most directories first; equal counts keep their order.
    void sort_by_directory_count();

    void extend(std::unique_ptr<CD_CLASS> cd) { items_.push_back(std::move(cd)); }
    std::size_t count() const { return items_.size(); }
    bool is_empty() const { return items_.empty(); }
    CD_CLASS& i_th(std::size_t position) const { return *items_.at(position - 1); }
    std::vector<std::unique_ptr<CD_CLASS>>& items() { return items_; }
    const std::vector<std::unique_ptr<CD_CLASS>>& items() const { return items_; }

private:
    std::vector<std::unique_ptr<CD_CLASS>> items_;
};

// A chosen directory that is on no CD of the plan, and why.
struct set_aside_directory {
    enum class reason { larger_than_a_cd, not_found };
    std::string path;
    std::optional<double> size;  // MiB as measured; none when not found
    reason why;
};

class PATH_DISTRIBUTER {
public:
    // Measures the directories and sets aside those larger than a CD.
    PATH_DISTRIBUTER(std::vector<std::string> paths, double capacity);
    // The same for directories already measured.
    PATH_DISTRIBUTER(DIRECTORY_COLLECTION directories, double capacity);

    // The plan: the fewest CDs from total / capacity upward on which the
    // best-fit placement places every directory.
    const CD_COLLECTION& distribute();
    // One placement on n CDs; nothing when some directory is left over.
    std::unique_ptr<CD_COLLECTION> try_distribution(std::size_t n) const;

    const DIRECTORY_COLLECTION& directory_collection() const { return directory_collection_; }
    const DIRECTORY_COLLECTION& excluded_directories() const { return excluded_directories_; }
    // Chosen paths that were not existing directories, in choice order.
    const std::vector<std::string>& missing_paths() const { return missing_paths_; }
    // Everything chosen that no CD holds: the directories larger than a
    // CD, then the paths not found.
    std::vector<set_aside_directory> set_aside() const;
    const CD_COLLECTION* cd_collection() const { return cd_collection_.get(); }
    double medium_size() const { return medium_size_; }

private:
    DIRECTORY_COLLECTION directory_collection_;
    std::unique_ptr<CD_COLLECTION> cd_collection_;
    DIRECTORY_COLLECTION excluded_directories_;
    double medium_size_;
    std::vector<std::string> missing_paths_;
};

// The plan as its tree shows it: "CDs:", then "CD 1", "CD 2", ... each
// followed by its directories' descriptions; depth 0, 1 or 2.
struct plan_line {
    int depth;
    std::string text;
};
std::vector<plan_line> plan_lines(const CD_COLLECTION* plan);

// What the plan leaves out, shown after it: "Nicht verteilt:", then one
// line per directory with its size and reason; nothing when nothing was
// set aside.
inline const std::string set_aside_heading = "Nicht verteilt:";
std::string set_aside_text(const set_aside_directory& directory);
std::vector<plan_line> set_aside_lines(const std::vector<set_aside_directory>& directories);

}  // namespace tunesift
