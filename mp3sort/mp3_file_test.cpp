/*
 * Checks MP3_FILE against files written into temporary directories. A table gives byte layouts
 * with the artist, title and ID3 version each must yield. Other tests fix the exact log of
 * store_tag_text, how a path splits into its last component and copy name, and that a named pipe
 * does not stall read_tags. Each table case gets a fresh directory and log.
 */
#include "mp3sort/mp3_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <sstream>

#include "mp3sort/test_fixtures.hpp"

namespace tunesift {
namespace {

using namespace tunesift_test;
using opt = std::optional<std::string>;
using namespace std::string_literals;

TEST(Mp3File, KnownFramesAreTheDeclaredSeventyFour) {
    const std::string& frames = MP3_FILE::known_frames();
    // 74 identifiers are 73 commas plus one.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), ',') + 1, 74);
    // These pairs pin the list's own order, which is not strictly alphabetical.
    EXPECT_LT(frames.find("PRIV"), frames.find("PCNT"));
    EXPECT_LT(frames.find("TYER"), frames.find("TXXX"));
    EXPECT_EQ(frames.substr(0, 4), "AENC");
    EXPECT_EQ(frames.substr(frames.size() - 4), "WXXX");
}

struct tag_case {
    const char* what;
    std::string file_name;
    std::string bytes;
    opt artist;
    opt title;
    int version;
};

std::vector<tag_case> tag_cases() {
    std::string v2_full = id3v2_block({text_frame("TPE1", "ABBA"), text_frame("TIT2", "Waterloo")}, 1000);
    std::string v1_body = filler(600);
    std::string title30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    // 352 filler bytes, "TAG", "Short" and 41 NULs make 401 bytes, so the whole file is the
    // trailer. The title field is "Short" and 25 NULs. The artist field lies partly past the end
    // and leaves only NULs, if anything, so nothing is stored.
    std::string near_end = filler(352) + "TAG" + "Short" + std::string(41, '\0');  // 401 bytes, artist past the end

    // Expected titles keep the byte that ended them, hence "Waterloo\0". The 799 and 800 cases sit
    // on either side of the header window. 273 filler bytes plus the 128-byte ID3v1 tag make
    // exactly the 401-byte trailer. Guessed values keep the space next to the dash ("Guess "), and
    // "Jay-Z - Song.mp3" fails because its first dash has no spaces around it.
    return {
        {"both v2 frames; title runs into the padding", "x.mp3", v2_full, "ABBA", "Waterloo\0"s, 2},
        {"ID3 not at offset 0", "x.mp3", filler(100) + v2_full, "ABBA", "Waterloo\0"s, 2},
        {"799 bytes are never read as ID3v2", "x.mp3",
         id3v2_block({text_frame("TPE1", "ABBA")}, 799), std::nullopt, std::nullopt, 0},
        {"exactly 800 bytes are", "x.mp3", id3v2_block({text_frame("TPE1", "ABBA")}, 800), "ABBA\0"s, std::nullopt, 2},
        {"TIT2 only: artist guessed from the name", "Guess - Other.mp3",
         id3v2_block({text_frame("TIT2", "Only")}, 900), "Guess ", "Only\0"s, 2},
        {"TPE1 wins over an ID3v1 tag", "x.mp3",
         id3v2_block({text_frame("TPE1", "Front")}, 900) + filler(200) + id3v1_tag("Back", "Tail"), "Front\0"s,
         std::nullopt, 2},
        {"size byte inside 33..122 starts the value", "x.mp3",
         id3v2_block({"TPE1\x00\x00\x00\x41\x00\x00\x00Whatever"s}, 900), "A\0"s, std::nullopt, 2},
        {"a window across a comma ends the frame", "x.mp3",
         id3v2_block({text_frame("TPE1", "RUN,TPX")}, 900), "RU", std::nullopt, 2},
        {"next frame right after the identifier: empty text", "x.mp3",
         id3v2_block({"TPE1TALB\x00\x00\x00\x03\x00\x00\x00Al"s}, 900), std::nullopt, std::nullopt, 2},
        {"ID3 without frames falls through to ID3v1", "x.mp3",
         id3v2_block({}, 850) + id3v1_tag("Song", "Band"), "Band\0"s, "Song\0"s, 1},
        {"ID3v1 with a full 30-character title", "x.mp3", v1_body + id3v1_tag(title30, "Queen"), "Queen\0"s,
         title30, 1},
        {"ID3v1 artist past the 401-byte window stores nothing", "x.mp3", near_end, std::nullopt, "Short\0"s, 1},
        {"shorter than 401 bytes: no ID3v1", "x.mp3", filler(100) + id3v1_tag("Song", "Band"), std::nullopt,
         std::nullopt, 0},
        {"exactly 401 bytes: ID3v1 read", "x.mp3", filler(273) + id3v1_tag("Song", "Band"), "Band\0"s, "Song\0"s,
         1},
        {"code page 1252 becomes UTF-8 after the cut", "x.mp3", v1_body + id3v1_tag("Ok", "Mot\xF6rhead"),
         "Mot\xC3\xB6", "Ok\0"s, 1},
        {"empty file: name only", "Artist - Title.mp3", "", "Artist ", " Title", 0},
        {"no dash", "Title.mp3", "", std::nullopt, std::nullopt, 0},
        {"first dash inside a word", "Jay-Z - Song.mp3", "", std::nullopt, std::nullopt, 0},
        {"dash first", "-Title.mp3", "", std::nullopt, std::nullopt, 0},
        {"dash last", "Name -", "", std::nullopt, std::nullopt, 0},
        {"title of one space", "A - .mp3", "", "A ", " ", 0},
        {"title part empty", "A - x", "", "A ", "", 0},
    };
}

TEST(Mp3File, TagReadingTable) {
    for (const auto& c : tag_cases()) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        std::string path = dir / c.file_name;
        write_file(path, c.bytes);
        std::ostringstream log;
        MP3_FILE file(path, log);
        file.read_tags();
        // Comparing the optionals checks presence as well as value, so nullopt and "" differ.
        EXPECT_EQ(file.artist(), c.artist);
        EXPECT_EQ(file.title(), c.title);
        EXPECT_EQ(file.id3_version(), c.version);
        EXPECT_EQ(file.has_id3(), c.version != 0);
    }
}

TEST(Mp3File, StoreLogsEveryRoundThenTheEmptyLines) {
    std::ostringstream log;
    MP3_FILE file("/nowhere/x.mp3", log);
    // Three rounds: the NUL and the 0x05 are each dropped, then "Abc" is stored. The logged
    // version is 0 because nothing was read.
    file.store_tag_text("\0\x05" "Abc"s, true);
    EXPECT_EQ(log.str(), "\0\x05" "Abc\nTrue\n0\n\x05" "Abc\nTrue\n0\nAbc\nTrue\n0\n\n\n\n"s);
    EXPECT_EQ(file.artist(), "Abc");
    EXPECT_EQ(file.title(), std::nullopt);
}

TEST(Mp3File, TextOutsideTheRangeStoresNothing) {
    std::ostringstream log;
    MP3_FILE file("x.mp3", log);
    // Every byte is outside 33..122, so all are dropped one per round and the empty rest stores
    // nothing.
    file.store_tag_text("\x01\x7F\xFF", false);
    EXPECT_EQ(file.title(), std::nullopt);
    file.store_tag_text("", false);
    EXPECT_EQ(file.title(), std::nullopt);
}

TEST(Mp3File, ValueEndsWithTheFirstCharacterOutside32To122) {
    std::ostringstream log;
    MP3_FILE file("x.mp3", log);
    // '{' is 123, the first byte outside the range, and it stays as the last character.
    file.store_tag_text("Hi there{more", true);
    EXPECT_EQ(file.artist(), "Hi there{");
    file.store_tag_text("Q", false);
    EXPECT_EQ(file.title(), "Q");
}

TEST(Mp3File, FileNamePartAndTargetName) {
    struct row {
        std::string name, part;
    } rows[] = {{"/a/b/c.mp3", "c.mp3"}, {"c.mp3", "c.mp3"}, {"a/b/", "b/"}, {"a\\b.mp3", "a\\b.mp3"},
                {"/c.mp3", "/c.mp3"},   {"dir/", "dir/"}};
    // A trailing "/" is skipped, and a slash in first place is never looked at, so "/c.mp3" and
    // "dir/" come back whole.
    for (const auto& r : rows) EXPECT_EQ(MP3_FILE(r.name).file_name_part(), r.part) << r.name;

    std::ostringstream log;
    MP3_FILE file("/in/Title.mp3", log);
    EXPECT_EQ(file.target_file_name(), "Title.mp3");
    // An artist alone, even an empty one, is not enough; both values are needed, and no spaces are
    // cleaned here.
    file.artist() = "";
    EXPECT_EQ(file.target_file_name(), "Title.mp3");
    file.title() = "";
    EXPECT_EQ(file.target_file_name(), " - .mp3");
    file.artist() = "A";
    file.title() = "B";
    EXPECT_EQ(file.target_file_name(), "A - B.mp3");
}

TEST(Mp3File, LogOfAnId3v1File) {
    temp_dir dir;
    std::string path = dir / "t.mp3";
    write_file(path, filler(500) + id3v1_tag("Song", "Band"));
    std::ostringstream log;
    MP3_FILE file(path, log);
    file.read_tags();
    // Each ID3v1 field is 30 bytes. "S" and "B" are in range, so there is one round and one empty
    // line each, title before artist.
    std::string title_field = "Song" + std::string(26, '\0');
    std::string artist_field = "Band" + std::string(26, '\0');
    EXPECT_EQ(log.str(), title_field + "\nFalse\n1\n\n" + artist_field + "\nTrue\n1\n\n");
}

TEST(Mp3File, LogOfAnId3v2ArtistFrame) {
    temp_dir dir;
    std::string path = dir / "t.mp3";
    write_file(path, id3v2_block({text_frame("TPE1", "ABBA"), text_frame("COMM", "x")}, 900));
    std::ostringstream log;
    MP3_FILE file(path, log);
    file.read_tags();
    // Seven rounds drop the size, flag and encoding bytes one by one; the
    // eighth stores ABBA; then one empty line per round.
    std::string text = "\0\0\0\x05\0\0\0ABBA"s;
    std::string expected;
    for (std::size_t drop = 0; drop <= 7; ++drop) expected += text.substr(drop) + "\nTrue\n2\n";
    expected += std::string(8, '\n');
    EXPECT_EQ(log.str(), expected);
    EXPECT_EQ(file.artist(), "ABBA");
}

TEST(Mp3File, AFifoIsNotWaitedOn) {
    temp_dir dir;
    std::string path = dir / "x.mp3";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::ostringstream log;
    MP3_FILE file(path, log);
    // Opening a FIFO for reading would normally wait for a writer; version 0 shows that neither
    // window was read.
    file.read_tags();  // must return at once
    EXPECT_EQ(file.id3_version(), 0);
}

}  // namespace
}  // namespace tunesift
