// Groups MP3 files by artist (case ignored, "Unreconizable" first) and
// copies each group into a directory of its own under an output
// directory. The copy never leaves the output directory, never
// overwrites and never reports a failure as done.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "mp3sort/mp3_file.hpp"

namespace tunesift {

class MP3_DIRECTORY {
public:
    explicit MP3_DIRECTORY(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }

    void extend(std::unique_ptr<MP3_FILE> file) { files_.push_back(std::move(file)); }
    std::size_t count() const { return files_.size(); }
    const MP3_FILE& item(std::size_t i) const { return *files_.at(i); }
    const std::vector<std::unique_ptr<MP3_FILE>>& files() const { return files_; }

private:
    std::vector<std::unique_ptr<MP3_FILE>> files_;
    std::string name_;
};

// A grouped file that the last writing run could not put in place.
struct unwritten_file {
    std::string source;
    std::string target;  // the path it was meant for
    int error;           // errno of the failure
};

class MP3_SORT {
public:
    static inline const std::string unrecognised_name = "Unreconizable";
    static inline const std::string filler = "FILLER";

    explicit MP3_SORT(std::vector<std::string> mp3_files, std::ostream& log = std::cout,
                      std::ostream& errors = std::cerr);

    void set_mp3_files(std::vector<std::string> mp3_files) { mp3_files_ = std::move(mp3_files); }

    // Reads the tags of every MP3 file and fills the groups.
    void sort();

    // When save is set: creates the group directories below `output` (no
    // trailing "/") and copies every grouped file. A name already taken by
    // other bytes gets " (2)", " (3)" and so on; a file already there byte
    // for byte is not copied again. Failures go to the error stream with
    // their reason and to `unwritten`; gives the number of failures.
    int write_sorted(const std::string& output, bool save);

    // The files of the last writing run that were not written, in order.
    const std::vector<unwritten_file>& unwritten() const { return unwritten_; }

    static std::string& clean_spaces(std::string& s);
    static std::string& remove_nul_characters(std::string& s);

    // Whether a path is taken at all: last three characters "mp3" or "MP3".
    static bool has_mp3_ending(const std::string& path);

    const std::vector<std::string>& mp3_files() const { return mp3_files_; }
    const std::vector<std::unique_ptr<MP3_DIRECTORY>>& sorted() const { return sorted_; }
    const std::vector<std::string>& sorted_name() const { return sorted_name_; }

private:
    std::vector<std::string> mp3_files_;
    std::vector<std::unique_ptr<MP3_DIRECTORY>> sorted_;
    std::vector<std::string> sorted_name_;
    std::vector<unwritten_file> unwritten_;
    std::ostream* log_;
    std::ostream* errors_;
};

}  // namespace tunesift
