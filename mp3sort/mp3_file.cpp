/*
 * Finds an artist and title for one file and builds the name it is copied under. read_tags looks
 * only at the first 800 and last 401 bytes. It takes TPE1 and TIT2 frame text from the first
 * window when that window holds "ID3". It falls back to the "TAG" record of the last window only
 * when neither identifier was seen. It then fills a still missing value from an "artist - title"
 * file name. All tag text passes through store_tag_text, which logs each trimming round before
 * keeping a value, and target_file_name joins the two values or reuses the file's own name.
 */
#include "mp3sort/mp3_file.hpp"

#include <sys/stat.h>

#include "mp3sort/file_access.hpp"
#include "mp3sort/text_bytes.hpp"

namespace tunesift {

namespace {

constexpr long header_window = 800;
constexpr long trailer_window = 401;

bool inside(unsigned char c, unsigned low, unsigned high) { return c >= low && c <= high; }

}  // namespace

// The list is built once, on the first call. Its commas matter: frame_text searches it for any
// four characters, so a window spanning a comma, such as "N,TP", also counts as an identifier.
const std::string& MP3_FILE::known_frames() {
    static const std::string frames =
        "AENC,APIC,COMM,COMR,ENCR,EQUA,ETCO,GEOB,GRID,IPLS,LINK,MCDI,MLLT,OWNE,PRIV,PCNT,POPM,POSS,RBUF,"
        "RVAD,RVRB,SYLT,SYTC,TALB,TBPM,TCOM,TCON,TCOP,TDAT,TDLY,TENC,TEXT,TFLT,TIME,TIT1,TIT2,TIT3,TKEY,"
        "TLAN,TLEN,TMED,TOAL,TOFN,TOLY,TOPE,TORY,TOWN,TPE1,TPE2,TPE3,TPE4,TPOS,TPUB,TRCK,TRDA,TRSN,TRSO,"
        "TSIZ,TSRC,TSSE,TYER,TXXX,UFID,USER,USLT,WCOM,WCOP,WOAF,WOAR,WOAS,WORS,WPAY,WPUB,WXXX";
    return frames;
}

MP3_FILE::MP3_FILE(std::string file_name, std::ostream& log)
    : name_(std::move(file_name)), log_(&log), possible_tags_(known_frames()) {}

long long MP3_FILE::size() const {
    struct stat st {};
    if (::stat(name_.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

void MP3_FILE::read_tags() {
    // Only the two windows are read, each only when the file is long enough.
    std::string header;
    std::string trailer;
    file_descriptor file(open_regular_for_reading(name_));
    if (file.valid()) {
        struct stat st {};
        long long n = ::fstat(file.get(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
        if (n >= header_window) {
            header = read_at(file.get(), 0, header_window);
            if (static_cast<long>(header.size()) != header_window) header.clear();
        }
        if (n >= trailer_window) {
            trailer = read_at(file.get(), static_cast<std::uint64_t>(n - trailer_window), trailer_window);
            if (static_cast<long>(trailer.size()) != trailer_window) trailer.clear();
        }
    }

    // "ID3" may sit anywhere in the first 800 bytes, not only at offset 0. Once it is seen the
    // version is 2, even when no frame text is kept.
    if (contains(header, "ID3")) {
        read_out_string_ = header;
        has_art_ = contains(header, "TPE1");
        has_tit_ = contains(header, "TIT2");
        has_id3_ = true;
        id3_version_ = 2;
        if (has_art_) read_artist_frame();
        if (has_tit_) read_title_frame();
    }

    // ID3v1 is read only when no TPE1 or TIT2 identifier turned up at all, even if their text
    // stored nothing.
    if (!has_art_ && !has_tit_ && contains(trailer, "TAG")) {
        long g = position_of(trailer, "TAG");
        has_art_ = true;
        has_id3_ = true;
        // Positions count from 1 and include both ends. With "TAG" at g, the title field is the 30
        // bytes g+3..g+32 and the artist field is g+33..g+62.
        std::string title_text = substring(trailer, g + 3, g + 32);
        std::string artist_text = substring(trailer, g + 33, g + 62);
        id3_version_ = 1;
        store_tag_text(title_text, false);
        store_tag_text(artist_text, true);
    }

    if (!artist_ || !title_) guess_from_file_name();
}

// The text starts right after the identifier, at b+4, so it still holds the frame's size, flag and
// encoding bytes. It runs until the four bytes at b+i+3 form a listed identifier, and it stops
// just before that window. With "TPE1TALB" the first window is "TALB", which gives substring(b+4,
// b+3), an empty text. If no window matches before they run off the end, the whole rest is
// returned.
std::string MP3_FILE::frame_text(const std::string& identifier) const {
    const std::string& s = read_out_string_;
    long length = static_cast<long>(s.size());
    long b = position_of(s, identifier);
    for (long i = 1;; ++i) {
        std::string window = substring(s, b + i + 3, b + i + 6);
        if (window.size() == 4 && contains(possible_tags_, window)) return substring(s, b + 4, b + i + 2);
        if (window.empty()) return substring(s, b + 4, length);
    }
}

void MP3_FILE::read_artist_frame() { store_tag_text(frame_text("TPE1"), true); }

void MP3_FILE::read_title_frame() { store_tag_text(frame_text("TIT2"), false); }

void MP3_FILE::store_tag_text(const std::string& text, bool for_artist) {
    // Each leading character outside 33..122 is dropped by one more round,
    // and every round logs its text; the empty lines close them at the end.
    std::string_view x = text;
    int rounds = 0;
    for (;;) {
        ++rounds;
        log_->write(x.data(), static_cast<std::streamsize>(x.size()));
        *log_ << '\n' << (for_artist ? "True" : "False") << '\n' << id3_version_ << '\n';
        if (x.empty()) break;
        if (!inside(static_cast<unsigned char>(x[0]), 33, 122)) {
            x.remove_prefix(1);
            continue;
        }
        std::size_t end = x.size();
        // The value ends at the first byte outside 32..122, and that byte is kept: "Hi there{more"
        // gives "Hi there{", and "Song" followed by NULs gives "Song\0". Since 32 is allowed only
        // after the first byte, a value may end with a space but never start with one.
        for (std::size_t p = 1; p < x.size(); ++p) {
            if (!inside(static_cast<unsigned char>(x[p]), 32, 122)) {
                end = p + 1;
                break;
            }
        }
        // The conversion runs after the cut, so a byte such as 0xF6 first ends the value and then
        // becomes two UTF-8 bytes.
        std::string value = cp1252_to_utf8(x.substr(0, end));
        (for_artist ? artist_ : title_) = std::move(value);
        break;
    }
    for (int i = 0; i < rounds; ++i) *log_ << '\n';
}

void MP3_FILE::guess_from_file_name() {
    std::string q = file_name_part();
    long d = position_of(q, "-");
    if (d == 0) return;
    long length = static_cast<long>(q.size());
    // Take "Artist - Title.mp3": the first dash is at position 8. q[8] and q[6] (0-based) are the
    // spaces around it, so the artist is positions 1..7, "Artist ", and the title is 9..14, "
    // Title", with ".mp3" dropped. Only the first dash is checked.
    if (d - 1 < 1 || d + 1 > length || q[static_cast<std::size_t>(d)] != ' ' || q[static_cast<std::size_t>(d - 2)] != ' ')
        return;
    if (!title_) title_ = substring(q, d + 1, length - 4);
    if (!artist_) artist_ = substring(q, 1, d - 1);
}

std::string MP3_FILE::file_name_part() const {
    // From the last character down to the second; a "/" in last place is passed over.
    for (std::size_t p = name_.size(); p >= 2; --p) {
        if (name_[p - 1] == '/' && p != name_.size()) return name_.substr(p);
    }
    return name_;
}

std::string MP3_FILE::target_file_name() const {
    // Both values must be present, even empty: two empty strings give " - .mp3".
    if (artist_ && title_) return *artist_ + " - " + *title_ + ".mp3";
    return file_name_part();
}

}  // namespace tunesift
