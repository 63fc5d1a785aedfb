// Walking the directories the user chooses from: sub-directories in byte
// order, links to directories never followed, virtual file systems
// (/proc, /sys, /dev and the like) left out.
#pragma once

#include <string>
#include <vector>

namespace tunesift {

// Whether the path lies on a kernel's virtual file system.
bool is_virtual_file_system(const std::string& path);

// Names of the real sub-directories of a directory, sorted; links and
// virtual file systems are left out.
std::vector<std::string> sub_directory_names(const std::string& directory);

// The node path of a directory: the path with one trailing "/".
std::string node_path_of(const std::string& directory);

// The directory and every directory below it as node paths, parent before
// children; with leaves_only, only those without sub-directories.
std::vector<std::string> directories_below(const std::string& node_path, bool leaves_only);

// Entries directly inside each directory that are not directories
// themselves, path + name in listing order; a "/" is added to a path
// that lacks it.
std::vector<std::string> files_of_directories(std::vector<std::string>& directories);

}  // namespace tunesift
