/*
 * Reads directories with opendir and readdir. sub_directory_names lists a directory's real
 * sub-directories in byte order, skipping links and virtual file systems. directories_below
 * recurses over that listing to give whole subtrees. files_of_directories lists direct
 * non-directory entries through sorted_entry_names.
 */
#include "mp3sort/directory_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <algorithm>
#include <cstring>

#include "mp3sort/file_access.hpp"

namespace tunesift {

bool is_virtual_file_system(const std::string& path) {
    // These paths are caught by name before statfs, so they are left out even when statfs would
    // not flag them.
    if (path == "/dev" || path == "/dev/" || path == "/proc" || path == "/proc/" || path == "/sys" || path == "/sys/")
        return true;
    struct statfs info {};
    // A path that cannot be examined counts as not virtual.
    if (::statfs(path.c_str(), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case PSTOREFS_MAGIC:
        case BPF_FS_MAGIC:
        case EFIVARFS_MAGIC:
        case BINFMTFS_MAGIC:
        case HUGETLBFS_MAGIC:
        case NSFS_MAGIC:
        case AUTOFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

std::vector<std::string> sub_directory_names(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return names;
    // The prefix ends in one "/", added only when missing, so "/" plus "proc" gives "/proc" and
    // "/music" plus "rock" gives "/music/rock".
    std::string prefix = directory.empty() || directory.back() != '/' ? directory + "/" : directory;
    while (dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        bool is_dir = entry->d_type == DT_DIR;
        // A link reports DT_LNK, not DT_DIR, so it is skipped. When the file system gives
        // DT_UNKNOWN, fstatat without following links decides.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            is_dir = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (!is_dir || is_virtual_file_system(prefix + name)) continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    // std::string compares bytes, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    return names;
}

std::string node_path_of(const std::string& directory) {
    if (!directory.empty() && directory.back() == '/') return directory;
    return directory + "/";
}

namespace {

void collect(const std::string& node_path, bool leaves_only, std::vector<std::string>& out) {
    std::vector<std::string> children = sub_directory_names(node_path);
    // The parent is pushed before its children, and with leaves_only a directory is kept only if
    // it has no sub-directories. For a/ holding x/deep and y this gives a/, a/x/, a/x/deep/, a/y/,
    // or with leaves_only just a/x/deep/ and a/y/.
    if (!leaves_only || children.empty()) out.push_back(node_path);
    for (const auto& child : children) collect(node_path + child + "/", leaves_only, out);
}

}  // namespace

std::vector<std::string> directories_below(const std::string& node_path, bool leaves_only) {
    std::vector<std::string> out;
    collect(node_path, leaves_only, out);
    return out;
}

std::vector<std::string> files_of_directories(std::vector<std::string>& directories) {
    std::vector<std::string> files;
    for (std::string& path : directories) {
        // The path is changed in place, so the caller sees the trailing slash.
        if (path.empty() || path.back() != '/') path += "/";
        std::error_code error;
        // A directory that cannot be opened yields no names and contributes nothing.
        for (const auto& name : sorted_entry_names(path, error)) {
            // is_existing_directory follows links, so a link to a directory is left out, while
            // pipes and other non-directories are listed.
            if (!is_existing_directory(path + name)) files.push_back(path + name);
        }
    }
    return files;
}

}  // namespace tunesift
