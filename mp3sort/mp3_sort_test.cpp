/*
 * Runs MP3_SORT end to end on files in temporary directories. It covers the name helpers, grouping
 * by artist, the exact log, and byte-for-byte copies. It also covers the rules of write_sorted:
 * where files may land, never overwriting, numbering taken names, skipping copies already present
 * and listing every failure. Most tests use sort_into, which sorts and writes in one call.
 * Failures are built from the file system itself: a plain file or link where a directory belongs,
 * a removed source, a missing output, or a lowered file size limit.
 */
#include "mp3sort/mp3_sort.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mp3sort/test_fixtures.hpp"

namespace tunesift {
namespace {

using namespace tunesift_test;
using namespace std::string_literals;
namespace fs = std::filesystem;

std::string v2_file(const std::string& artist, const std::string& title, const std::string& body = filler(300)) {
    // A 900-byte tag block with both frames, then the body. Another body gives other bytes under
    // the same artist and title.
    return id3v2_block({text_frame("TPE1", artist), text_frame("TIT2", title)}, 900) + body;
}

TEST(Mp3Sort, CleanSpacesTable) {
    struct row {
        std::string in, out;
    } rows[] = {{"a  b", "a b"}, {"a    b", "a b"}, {"ab ", "ab"},  {"ab   ", "ab"}, {"  ab", " ab"},
                {"a .mp3", "a.mp3"}, {"a  .b", "a.b"}, {"", ""},    {" ", ""},      {"a b", "a b"}};
    // "  ab" keeps one leading space because a space is removed only before another space or a
    // '.', or at the very end.
    for (auto r : rows) EXPECT_EQ(MP3_SORT::clean_spaces(r.in), r.out);
    std::string with_nuls = "\0a\0b\0"s;
    EXPECT_EQ(MP3_SORT::remove_nul_characters(with_nuls), "ab");
}

TEST(Mp3Sort, OnlyMp3AndMP3EndingsAreTaken) {
    struct row {
        const char* path;
        bool taken;
    } rows[] = {{"a.mp3", true}, {"a.MP3", true}, {"amp3", true}, {"track.Mp3", false}, {"a.mP3", false},
                {"mp", false},   {"a.ogg", false}};
    for (const auto& r : rows) EXPECT_EQ(MP3_SORT::has_mp3_ending(r.path), r.taken) << r.path;
}

TEST(Mp3Sort, GroupsByArtistWithoutRegardToCase) {
    temp_dir dir;
    write_file(dir / "1.mp3", v2_file("ABBA", "Waterloo"));
    write_file(dir / "2.mp3", v2_file("Queen", "Innuendo"));
    write_file(dir / "3.mp3", v2_file("abba", "SOS"));
    write_file(dir / "4.mp3", filler(50));                    // nothing found
    write_file(dir / "5.Mp3", v2_file("Queen", "Skipped"));  // wrong ending
    write_file(dir / "6.mp3", v2_file("Filler", "Own group"));
    std::ostringstream log, errors;
    // "missing.mp3" and the directory path never reach a group: the first fails the open probe and
    // the second has no mp3 ending.
    MP3_SORT sorter({dir / "1.mp3", dir / "2.mp3", dir / "3.mp3", dir / "4.mp3", dir / "5.Mp3", dir / "6.mp3",
                     dir / "missing.mp3", dir.path()},
                    log, errors);
    sorter.sort();
    const auto& groups = sorter.sorted();
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0]->name(), "Unreconizable");
    EXPECT_EQ(groups[1]->name(), "ABBA");
    EXPECT_EQ(groups[2]->name(), "Queen");
    EXPECT_EQ(groups[3]->name(), "Filler");
    // "abba" joins the group named by the first spelling in input order, "ABBA", and "Filler" gets
    // a group of its own.
    EXPECT_EQ(sorter.sorted_name(), (std::vector<std::string>{"FILLER", "abba", "queen", "filler"}));
    ASSERT_EQ(groups[0]->count(), 1u);
    EXPECT_EQ(groups[0]->item(0).name(), dir / "4.mp3");
    ASSERT_EQ(groups[1]->count(), 2u);
    EXPECT_EQ(groups[1]->item(1).name(), dir / "3.mp3");
    EXPECT_EQ(errors.str(), "");
}

TEST(Mp3Sort, ExactLogOfASmallRun) {
    temp_dir in, out;
    write_file(in / "Artist - Title.mp3", "");
    write_file(in / "b.mp3", filler(500) + id3v1_tag("Song", "Band"));
    write_file(in / "c.mp3", "");
    std::ostringstream log, errors;
    MP3_SORT sorter({in / "Artist - Title.mp3", in / "b.mp3", in / "c.mp3"}, log, errors);
    sorter.sort();
    EXPECT_EQ(sorter.write_sorted(out.path(), true), 0);
    std::string song = "Song" + std::string(26, '\0'), band = "Band" + std::string(26, '\0');
    // The empty "Artist - Title.mp3" logs no tag rounds. Its guessed title " Title" gives two
    // spaces after "TITLE=", because only the artist is cleaned. b.mp3 logs its two ID3v1 rounds
    // before its ARTIST line and keeps the NUL after "Song". Copies follow group order,
    // Unreconizable first. The target "Artist -  Title.mp3" cleans to "Artist - Title.mp3", and
    // the NUL of "Song\0" is removed.
    std::string expected = "ARTIST= Artist\nTITLE=  Title\nID3-VERSION, 0 if none: 0\n" + song + "\nFalse\n1\n\n" +
                           band + "\nTrue\n1\n\nARTIST= Band\nTITLE= Song\0\nID3-VERSION, 0 if none: 1\n"s +
                           out.path() + "/Unreconizable/c.mp3\n" + out.path() + "/Artist/Artist - Title.mp3\n" +
                           out.path() + "/Band/Band - Song.mp3\nFinished!\n";
    EXPECT_EQ(log.str(), expected);
    EXPECT_EQ(errors.str(), "");
}

TEST(Mp3Sort, CopiesTheTreeByteForByte) {
    temp_dir in, out;
    std::string a = v2_file("Queen", "Innuendo", filler(5000));
    // "queen" joins the "Queen" group, but its target name keeps its own spelling.
    std::string b = v2_file("queen", "Bicycle", filler(70000));
    std::string c = filler(10);
    write_file(in / "a.mp3", a);
    write_file(in / "b.MP3", b);
    write_file(in / "c.mp3", c);
    write_file(in / "notes.txt", "not music");
    std::ostringstream log, errors;
    MP3_SORT sorter({in / "a.mp3", in / "b.MP3", in / "c.mp3", in / "notes.txt"}, log, errors);
    sorter.sort();
    // Nothing is written without save.
    EXPECT_EQ(sorter.write_sorted(out.path(), false), 0);
    EXPECT_TRUE(fs::is_empty(out.path()));
    // b.MP3 is copied, notes.txt is skipped, and the untagged c.mp3 keeps its own name in
    // Unreconizable.
    EXPECT_EQ(sorter.write_sorted(out.path(), true), 0);
    std::vector<std::pair<std::string, std::string>> expected{
        {"Queen/Queen - Innuendo.mp3", a}, {"Queen/queen - Bicycle.mp3", b}, {"Unreconizable/c.mp3", c}};
    EXPECT_EQ(tree_summary(out.path()), summary_of(expected));
    EXPECT_EQ(errors.str(), "");
}

TEST(Mp3Sort, EmptyInputStillMakesUnreconizable) {
    temp_dir out;
    std::ostringstream log, errors;
    MP3_SORT sorter({}, log, errors);
    sorter.sort();
    sorter.write_sorted(out.path(), true);
    // The unrecognised group exists from the constructor on, so its directory is made even with no
    // input.
    EXPECT_TRUE(fs::is_directory(out / "Unreconizable"));
    EXPECT_EQ(log.str(), "Finished!\n");
}

// Runs a sort of the given files into `out` and returns the error text.
std::string sort_into(const std::vector<std::string>& files, const std::string& out, std::string* log_text = nullptr,
                      int* failures = nullptr) {
    std::ostringstream log, errors;
    MP3_SORT sorter(files, log, errors);
    sorter.sort();
    int failed = sorter.write_sorted(out, true);
    if (log_text) *log_text = log.str();
    if (failures) *failures = failed;
    return errors.str();
}

TEST(Mp3Sort, TagTextNeverLeavesTheOutputDirectory) {
    struct row {
        std::string artist, title, expected_path;
    } rows[] = {
        {"AC/DC", "Thunder", "AC_DC/AC_DC - Thunder.mp3"},
        {"../../x", "y", ".._.._x/.._.._x - y.mp3"},
        {"..", "up", "__/.. - up.mp3"},
        {"Band", "../../../etc/passwd", "Band/Band -.._.._.._etc_passwd.mp3"},
    };
    // safe_component keeps each cleaned name to one path component. The rows show "/" becoming "_"
    // and a whole ".." becoming "__". In the last row clean_spaces first drops the space before
    // "../".
    for (const auto& r : rows) {
        SCOPED_TRACE(r.artist + " / " + r.title);
        temp_dir root;
        make_directory(root / "in");
        make_directory(root / "out/deeper");
        write_file(root / "in/x.mp3", v2_file(r.artist, r.title));
        // The output is two levels below root, so a climb of "../.." would land in root or out,
        // where the checks below look.
        std::string errors = sort_into({root / "in/x.mp3"}, root / "out/deeper");
        EXPECT_EQ(errors, "");
        EXPECT_TRUE(fs::is_regular_file(root / ("out/deeper/" + r.expected_path)));
        // Nothing besides the input and the output tree.
        std::vector<std::string> top;
        for (const auto& e : fs::directory_iterator(root.path())) top.push_back(e.path().filename().string());
        std::sort(top.begin(), top.end());
        EXPECT_EQ(top, (std::vector<std::string>{"in", "out"}));
        std::vector<std::string> out_top;
        for (const auto& e : fs::directory_iterator(root / "out")) out_top.push_back(e.path().filename().string());
        EXPECT_EQ(out_top, (std::vector<std::string>{"deeper"}));
    }
}

TEST(Mp3Sort, OverlongNamesAreCutToOneComponent) {
    temp_dir in, out;
    // A long name from the file itself: no tag, no dash.
    std::string name = std::string(250, 'n') + ".mp3";
    write_file(in / name, filler(20));
    std::string errors = sort_into({in / name}, out.path());
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_regular_file(out / ("Unreconizable/" + name)));

    temp_dir in2, out2;
    std::string long_title(200, 'L');
    std::string artist(100, 'A');
    // "A…A - L…L.mp3" would be 307 bytes, so it has to be cut. The test only asks that it stays
    // within 255 and keeps ".mp3".
    write_file(in2 / "x.mp3", v2_file(artist, long_title));
    errors = sort_into({in2 / "x.mp3"}, out2.path());
    EXPECT_EQ(errors, "");
    auto files = tree_of(out2.path());
    ASSERT_EQ(files.size(), 1u);
    std::string leaf = fs::path(files[0].first).filename().string();
    EXPECT_LE(leaf.size(), 255u);
    EXPECT_EQ(leaf.substr(leaf.size() - 4), ".mp3");
}

TEST(Mp3Sort, NothingIsOverwritten) {
    temp_dir in, out;
    write_file(in / "1.mp3", v2_file("Band", "Same", filler(100)));
    write_file(in / "2.mp3", v2_file("Band", "Same", filler(200)));  // different bytes, same name
    write_file(in / "3.mp3", v2_file("Band", "Same", filler(100)));  // identical to 1
    make_directory(out / "Band");
    write_file(out / "Band/Band - Same.mp3", "older file");
    std::string log;
    // "Band - Same.mp3" holds other bytes, so 1.mp3 takes (2). 2.mp3 has another size, so holding
    // finds nothing and the loop starts at next, 3. 3.mp3 matches (2) by size, digest and bytes
    // and is not copied.
    std::string errors = sort_into({in / "1.mp3", in / "2.mp3", in / "3.mp3"}, out.path(), &log);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(out / "Band/Band - Same.mp3"), "older file");
    EXPECT_EQ(read_file(out / "Band/Band - Same (2).mp3"), read_file(in / "1.mp3"));
    EXPECT_EQ(read_file(out / "Band/Band - Same (3).mp3"), read_file(in / "2.mp3"));
    EXPECT_FALSE(fs::exists(out / "Band/Band - Same (4).mp3"));
    EXPECT_NE(log.find(out / "Band/Band - Same (3).mp3\n"), std::string::npos);

    // A second run copies nothing new.
    errors = sort_into({in / "1.mp3", in / "2.mp3", in / "3.mp3"}, out.path());
    EXPECT_EQ(errors, "");
    EXPECT_EQ(tree_of(out.path()).size(), 3u);
}

// Untagged rips that all carry the same name, each in a folder of its own.
std::string same_name_rip(const temp_dir& in, int folder, const std::string& bytes) {
    std::string dir = in / ("cd" + std::to_string(folder));
    make_directory(dir);
    write_file(dir + "/Track 01.mp3", bytes);
    return dir + "/Track 01.mp3";
}

// Same size, different bytes: digits never spell a tag.
std::string numbered_body(int n) {
    std::string body = filler(300);
    std::string digits = std::to_string(1000000 + n);
    body.replace(0, digits.size(), digits);
    return body;
}

TEST(Mp3Sort, SameNamesAreNumberedAfterWhatIsAlreadyThere) {
    temp_dir in, out;
    std::string a = numbered_body(1), b = filler(77), c = numbered_body(2), old1 = "older one",
                old3 = numbered_body(3);
    make_directory(out / "Unreconizable");
    write_file(out / "Unreconizable/Track 01.mp3", old1);
    write_file(out / "Unreconizable/Track 01 (3).mp3", old3);  // (2) is free
    struct row {
        std::string bytes, lands_at;
    } rows[] = {
        {a, "Track 01 (2).mp3"},    // first free number
        {b, "Track 01 (4).mp3"},    // (3) is taken by other bytes
        {a, "Track 01 (2).mp3"},    // identical to an earlier copy: not copied again
        {old3, "Track 01 (3).mp3"}, // identical to what was there
        {c, "Track 01 (5).mp3"},    // same size as a, other bytes
        {b, "Track 01 (4).mp3"},
        {old1, "Track 01.mp3"},
    };
    std::vector<std::string> files;
    std::string expected_log;
    int folder = 0;
    for (const auto& r : rows) {
        // Each file sits in its own folder under the same name, so all share one target name.
        files.push_back(same_name_rip(in, ++folder, r.bytes));
        expected_log += out / ("Unreconizable/" + r.lands_at) + "\n";
    }
    std::string log;
    // a finds "Track 01.mp3" taken by "older one" and lands at (2). b, 77 bytes, starts at next,
    // 3, finds old3 there and lands at (4). The later a, old3, b and old1 are each found through
    // holding by size, digest and bytes. c has a's size but another digest, so it takes (5).
    EXPECT_EQ(sort_into(files, out.path(), &log), "");
    EXPECT_EQ(log, expected_log + "Finished!\n");
    std::vector<std::pair<std::string, std::string>> expected{
        {"Unreconizable/Track 01 (2).mp3", a}, {"Unreconizable/Track 01 (3).mp3", old3},
        {"Unreconizable/Track 01 (4).mp3", b}, {"Unreconizable/Track 01 (5).mp3", c},
        {"Unreconizable/Track 01.mp3", old1}};
    EXPECT_EQ(tree_summary(out.path()), summary_of(expected));
}

TEST(Mp3Sort, ManySameNamesOfOneSizeGetEveryNumberOnce) {
    temp_dir in, out;
    constexpr int count = 300;
    std::vector<std::string> files;
    // All 300 bodies have one size, so every match goes through the digests.
    for (int i = 0; i < count; ++i) files.push_back(same_name_rip(in, i, numbered_body(i)));
    EXPECT_EQ(sort_into(files, out.path()), "");
    auto written = tree_of(out.path());
    ASSERT_EQ(written.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string name = i == 0 ? "Track 01.mp3" : "Track 01 (" + std::to_string(i + 1) + ").mp3";
        EXPECT_EQ(read_file(out / ("Unreconizable/" + name)), numbered_body(i)) << name;
    }
    // Again, in the opposite order: every file is found where it is.
    std::reverse(files.begin(), files.end());
    std::string log;
    EXPECT_EQ(sort_into(files, out.path(), &log), "");
    EXPECT_EQ(tree_of(out.path()).size(), static_cast<std::size_t>(count));
    // The reversed call's first file, body 299, meets names 1 to 299 as taken by other bytes and
    // records each, then finds itself at (300). Every later file is found among the recorded
    // names.
    EXPECT_EQ(log.substr(0, log.find('\n')), out / ("Unreconizable/Track 01 (" + std::to_string(count) + ").mp3"));
}

TEST(Mp3Sort, LoggedPathsHaveSingleSlashes) {
    struct row {
        const char* what;
        std::string output_suffix;  // appended to the output folder
        std::string file_name;
        bool tagged;                // tagged "Band" / "Tune"
        std::string expected;       // below the output folder
    } rows[] = {
        {"plain output", "", "x.mp3", true, "/Band/Band - Tune.mp3"},
        {"output ending in a slash, as \"/\" does", "/", "x.mp3", true, "/Band/Band - Tune.mp3"},
        {"untagged into an output ending in a slash", "/", "tune.mp3", false, "/Unreconizable/tune.mp3"},
        {"artist empty after cleaning: the output folder itself", "", " - Tune.mp3", false, "/ - Tune.mp3"},
        {"the same with a slash", "/", " - Tune.mp3", false, "/ - Tune.mp3"},
    };
    // The last two rows have no tag. The guessed artist " " cleans to "", so the group is the
    // output directory itself. The target " -  Tune.mp3" cleans to " - Tune.mp3".
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        temp_dir in, out;
        std::string file = in / r.file_name;
        write_file(file, r.tagged ? v2_file("Band", "Tune") : filler(20));
        std::string log;
        EXPECT_EQ(sort_into({file}, out.path() + r.output_suffix, &log), "");
        std::string line = out.path() + r.expected + "\n";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        // below adds no second slash when the output already ends in one.
        EXPECT_EQ(log.find("//"), std::string::npos) << log;
        EXPECT_TRUE(fs::is_regular_file(out.path() + r.expected));
    }
}

TEST(Mp3Sort, FilesNotWrittenAreListed) {
    temp_dir root;
    make_directory(root / "in");
    make_directory(root / "out");
    write_file(root / "in/a.mp3", v2_file("Blocked", "One"));
    write_file(root / "in/b.mp3", v2_file("Blocked", "Two"));
    write_file(root / "in/c.mp3", v2_file("Fine", "Three"));
    write_file(root / "in/d.mp3", v2_file("Fine", "Four"));
    // A plain file named like a group directory makes that group fail with ENOTDIR.
    write_file(root / "out/Blocked", "a plain file in the way");
    std::ostringstream log, errors;
    MP3_SORT sorter({root / "in/a.mp3", root / "in/b.mp3", root / "in/c.mp3", root / "in/d.mp3"}, log, errors);
    sorter.sort();
    fs::remove(root / "in/d.mp3");  // gone between looking and saving
    // Two failures: one for the Blocked group as a whole and one for d.mp3, which was grouped but
    // fails to open with ENOENT.
    EXPECT_EQ(sorter.write_sorted(root / "out", true), 2);
    struct expected_row {
        std::string source, target;
        int error;
    } expected[] = {
        {root / "in/a.mp3", root / "out/Blocked/Blocked - One.mp3", ENOTDIR},
        {root / "in/b.mp3", root / "out/Blocked/Blocked - Two.mp3", ENOTDIR},
        {root / "in/d.mp3", root / "out/Fine/Fine - Four.mp3", ENOENT},
    };
    ASSERT_EQ(sorter.unwritten().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sorter.unwritten()[i].source, expected[i].source);
        EXPECT_EQ(sorter.unwritten()[i].target, expected[i].target);
        EXPECT_EQ(sorter.unwritten()[i].error, expected[i].error) << i;
    }
    EXPECT_TRUE(fs::is_regular_file(root / "out/Fine/Fine - Three.mp3"));

    // A run where all went well lists nothing, also after one that failed.
    fs::remove(root / "out/Blocked");
    MP3_SORT again({root / "in/a.mp3", root / "in/c.mp3"}, log, errors);
    again.sort();
    EXPECT_EQ(again.write_sorted(root / "out", true), 0);
    EXPECT_TRUE(again.unwritten().empty());

    // No output folder: every file is listed.
    MP3_SORT nowhere({root / "in/a.mp3", root / "in/c.mp3"}, log, errors);
    nowhere.sort();
    // The output cannot be opened, so every file is listed with ENOENT and the path it was meant
    // for.
    nowhere.write_sorted(root / "absent", true);
    ASSERT_EQ(nowhere.unwritten().size(), 2u);
    EXPECT_EQ(nowhere.unwritten()[1].target, root / "absent/Fine/Fine - Three.mp3");
    EXPECT_EQ(nowhere.unwritten()[1].error, ENOENT);
}

TEST(Mp3Sort, ALinkAtTheTargetNameIsNeverFollowed) {
    temp_dir root;
    make_directory(root / "in");
    make_directory(root / "out/Band");
    make_directory(root / "elsewhere");
    write_file(root / "in/1.mp3", v2_file("Band", "Same"));
    // The exclusive create reports the link as taken, and holds_same_bytes cannot open it. The
    // file goes to (2) and the link's target is never created.
    fs::create_symlink(root / "elsewhere/victim", root / "out/Band/Band - Same.mp3");  // dangling
    std::string errors = sort_into({root / "in/1.mp3"}, root / "out");
    EXPECT_EQ(errors, "");
    EXPECT_FALSE(fs::exists(root / "elsewhere/victim"));
    EXPECT_TRUE(fs::is_symlink(root / "out/Band/Band - Same.mp3"));
    EXPECT_EQ(read_file(root / "out/Band/Band - Same (2).mp3"), read_file(root / "in/1.mp3"));
}

TEST(Mp3Sort, OutputEqualToInputNeverTruncatesASource) {
    temp_dir dir;
    // No tag: artist " " cleans to "", so the group is the directory itself
    // and the target name is the source's own name.
    std::string own = dir / " - Song.mp3";
    std::string bytes = filler(4000);
    write_file(own, bytes);
    write_file(dir / "t.mp3", v2_file("Band", "Tune"));
    // The target is the source's own path. The exclusive create fails, and the same inode marks it
    // as already there, so it is never opened for writing.
    std::string errors = sort_into({own, dir / "t.mp3"}, dir.path());
    EXPECT_EQ(errors, "");
    EXPECT_EQ(read_file(own), bytes);
    EXPECT_EQ(read_file(dir / "Band/Band - Tune.mp3"), read_file(dir / "t.mp3"));
}

TEST(Mp3Sort, AGroupDirectoryThatCannotBeMadeIsReported) {
    temp_dir root;
    make_directory(root / "in");
    make_directory(root / "out");
    make_directory(root / "elsewhere");
    write_file(root / "in/a.mp3", v2_file("Blocked", "One"));
    write_file(root / "in/b.mp3", v2_file("Linked", "Two"));
    write_file(root / "in/c.mp3", v2_file("Fine", "Three"));
    write_file(root / "out/Blocked", "a plain file in the way");
    // A link to a directory in place of a group directory is refused, so nothing lands in
    // "elsewhere".
    fs::create_directory_symlink(root / "elsewhere", root / "out/Linked");
    std::string log;
    int failures = 0;
    std::string errors = sort_into({root / "in/a.mp3", root / "in/b.mp3", root / "in/c.mp3"}, root / "out", &log,
                                   &failures);
    // One failure per refused group; the Fine group is still copied.
    EXPECT_EQ(failures, 2);
    EXPECT_NE(errors.find(root / "out/Blocked"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Not a directory"), std::string::npos) << errors;
    EXPECT_NE(errors.find(root / "out/Linked"), std::string::npos) << errors;
    EXPECT_EQ(log.find("Blocked/"), std::string::npos);
    EXPECT_EQ(log.find("Linked/"), std::string::npos);
    EXPECT_NE(log.find(root / "out/Fine/Fine - Three.mp3\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_EQ(read_file(root / "out/Blocked"), "a plain file in the way");
}

TEST(Mp3Sort, AMissingOutputDirectoryIsReported) {
    temp_dir root;
    write_file(root / "a.mp3", v2_file("Band", "One"));
    int failures = 0;
    std::string log;
    std::string errors = sort_into({root / "a.mp3"}, root / "absent", &log, &failures);
    EXPECT_GE(failures, 1);
    EXPECT_NE(errors.find("No such file or directory"), std::string::npos) << errors;
    // Not even a group path is logged, and the output is not created.
    EXPECT_EQ(log.find(root / "absent/"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "absent"));
}

TEST(Mp3Sort, AFailedCopyLeavesNoPartialFile) {
    temp_dir in, out;
    write_file(in / "big.mp3", v2_file("Band", "Big", filler(200000)));
    write_file(in / "small.mp3", v2_file("Band", "Small", filler(100)));
    std::ostringstream log, errors;
    MP3_SORT sorter({in / "big.mp3", in / "small.mp3"}, log, errors);
    sorter.sort();
    // Writes past 64 KiB fail for this process while the limit holds.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    low.rlim_cur = 65536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    // The 200900-byte copy fails past 64 KiB and its partial file is removed. The small file in
    // the same group is still copied.
    int failures = sorter.write_sorted(out.path(), true);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(failures, 1);
    EXPECT_NE(errors.str().find("cannot copy"), std::string::npos) << errors.str();
    EXPECT_FALSE(fs::exists(out / "Band/Band - Big.mp3"));
    EXPECT_EQ(log.str().find("Band - Big.mp3"), std::string::npos);
    EXPECT_EQ(read_file(out / "Band/Band - Small.mp3"), read_file(in / "small.mp3"));
}

TEST(Mp3Sort, OnlyRegularFilesAreTaken) {
    temp_dir in, out;
    ASSERT_EQ(::mkfifo((in / "pipe.mp3").c_str(), 0600), 0);
    make_directory(in / "folder.mp3");
    write_file(in / "real.mp3", filler(10));
    fs::create_symlink(in / "real.mp3", in / "link.mp3");
    std::string log;
    // The pipe and the directory fail the regular-file probe. The link leads to a regular file and
    // is copied under its own name.
    std::string errors = sort_into({in / "pipe.mp3", in / "folder.mp3", in / "real.mp3", in / "link.mp3"},
                                   out.path(), &log);
    EXPECT_EQ(errors, "");
    std::vector<std::pair<std::string, std::string>> expected{{"Unreconizable/link.mp3", filler(10)},
                                                              {"Unreconizable/real.mp3", filler(10)}};
    EXPECT_EQ(tree_summary(out.path()), summary_of(expected));
}

TEST(Mp3Sort, NulAndDoubleSpacesAreCleanedFromNamesOnly) {
    temp_dir in, out;
    // The ID3v1 title keeps both spaces when read; they collapse only in the target name.
    write_file(in / "x.mp3", filler(500) + id3v1_tag("Two  Spaces", "Band"));
    std::string errors = sort_into({in / "x.mp3"}, out.path());
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_regular_file(out / "Band/Band - Two Spaces.mp3"));

    // The output directory's own path keeps its spaces.
    temp_dir root;
    make_directory(root / "my  out .dir");
    std::string log;
    // Only group and file components are cleaned. The output path, with its double space and " .",
    // is used as given.
    errors = sort_into({in / "x.mp3"}, root / "my  out .dir", &log);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(fs::is_regular_file(root / "my  out .dir/Band/Band - Two Spaces.mp3"));
    EXPECT_NE(log.find(root / "my  out .dir/Band/Band - Two Spaces.mp3\n"), std::string::npos);
}

}  // namespace
}  // namespace tunesift
