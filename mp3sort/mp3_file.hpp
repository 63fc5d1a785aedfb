// One MP3 file of the collection: artist and title from its ID3v2 frames
// (first 800 bytes), its ID3v1 tag (last 401 bytes) or its name, and the
// name the sorter copies it under. Everything read is echoed to the log.
#pragma once

#include <iostream>
#include <optional>
#include <string>

namespace tunesift {

class MP3_FILE {
public:
    // The 74 frame identifiers of ID3v2.3.0, comma-joined.
    static const std::string& known_frames();

    explicit MP3_FILE(std::string file_name, std::ostream& log = std::cout);

    const std::string& name() const { return name_; }

    // Size in bytes, -1 when it cannot be had.
    long long size() const;

    // Reads the two tag windows once; sets artist, title and the flags.
    void read_tags();

    std::string target_file_name() const;
    std::string file_name_part() const;

    void read_artist_frame();
    void read_title_frame();
    void store_tag_text(const std::string& text, bool for_artist);
    void guess_from_file_name();

    const std::string& read_out_string() const { return read_out_string_; }
    const std::string& possible_tags() const { return possible_tags_; }
    const std::optional<std::string>& artist() const { return artist_; }
    const std::optional<std::string>& title() const { return title_; }
    std::optional<std::string>& artist() { return artist_; }
    std::optional<std::string>& title() { return title_; }
    bool has_id3() const { return has_id3_; }
    bool has_art() const { return has_art_; }
    bool has_tit() const { return has_tit_; }
    int id3_version() const { return id3_version_; }

private:
    std::string frame_text(const std::string& identifier) const;

    std::string name_;
    std::ostream* log_;
    std::string read_out_string_;
    std::string possible_tags_;
    std::optional<std::string> artist_;
    std::optional<std::string> title_;
    bool has_id3_ = false;
    bool has_art_ = false;
    bool has_tit_ = false;
    int id3_version_ = 0;
};

}  // namespace tunesift
