/*
 * Checks the text helpers against table rows and fixed byte strings: the empty results of
 * substring, the code page 1252 mapping, path component cleanup, shortening at character
 * boundaries, numbering marks and size formatting.
 */
#include "mp3sort/text_bytes.hpp"

#include <gtest/gtest.h>

namespace tunesift {
namespace {

TEST(Substring, NeverClipped) {
    struct row {
        long a, b;
        const char* expected;
    } rows[] = {{1, 3, "abc"}, {2, 2, "b"}, {3, 5, "cde"}, {0, 2, ""}, {3, 2, ""}, {4, 6, ""}, {6, 6, ""}, {1, 5, "abcde"}};
    for (const auto& r : rows) EXPECT_EQ(substring("abcde", r.a, r.b), r.expected) << r.a << ".." << r.b;
}

TEST(Cp1252, BecomesUtf8) {
    EXPECT_EQ(cp1252_to_utf8("Mot\xF6rhead"), "Mot\xC3\xB6rhead");
    EXPECT_EQ(cp1252_to_utf8("\x80"), "\xE2\x82\xAC");           // euro sign
    EXPECT_EQ(cp1252_to_utf8("\x9F"), "\xC5\xB8");               // Y with diaeresis
    EXPECT_EQ(cp1252_to_utf8("\x81"), "\xC2\x81");               // unassigned: the C1 code
    // The length constructor keeps the embedded NUL, which passes through as one byte.
    EXPECT_EQ(cp1252_to_utf8(std::string("A\0B", 3)), std::string("A\0B", 3));
}

TEST(SafeComponent, OneComponentThatStaysInside) {
    struct row {
        std::string in, out;
    } rows[] = {
        {"AC/DC", "AC_DC"},
        {"../../x", ".._.._x"},
        {".", "_"},
        {"..", "__"},
        {"...", "..."},
        {"/", "_"},
        {"", ""},
        {"Plain - Name.mp3", "Plain - Name.mp3"},
    };
    for (const auto& r : rows) EXPECT_EQ(safe_component(r.in), r.out) << r.in;
}

TEST(SafeComponent, LongNamesKeepTheirEndingAndWholeCharacters) {
    std::string long_mp3 = std::string(300, 'a') + ".mp3";
    std::string cut = safe_component(long_mp3);
    // 304 bytes in: 251 a's are kept, followed by ".mp3".
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(251), ".mp3");

    // Two-byte characters: never cut in half.
    std::string umlauts;
    // 200 two-byte characters make 400 bytes. The stem limit of 251 falls inside a character, so
    // the cut steps back to 250 bytes, giving 254 in total; hence the LE check and the even-length
    // check.
    for (int i = 0; i < 200; ++i) umlauts += "\xC3\xB6";
    std::string cut_umlauts = safe_component(umlauts + ".mp3");
    EXPECT_LE(cut_umlauts.size(), 255u);
    EXPECT_EQ(cut_umlauts.substr(cut_umlauts.size() - 4), ".mp3");
    EXPECT_EQ((cut_umlauts.size() - 4) % 2, 0u);

    // With no ".mp3" ending, the whole name is cut straight to 255 bytes.
    EXPECT_EQ(safe_component(std::string(400, 'b')).size(), 255u);
}

TEST(NumberedComponent, MarkBeforeTheEnding) {
    EXPECT_EQ(numbered_component("A - B.mp3", 1), "A - B.mp3");
    EXPECT_EQ(numbered_component("A - B.mp3", 2), "A - B (2).mp3");
    // The ending keeps its own case, because the lowering is only used for the comparison.
    EXPECT_EQ(numbered_component("track.MP3", 3), "track (3).MP3");
    EXPECT_EQ(numbered_component("noext", 2), "noext (2)");
    std::string full = safe_component(std::string(300, 'a') + ".mp3");
    // `full` is 255 bytes, and the mark " (12)" leaves 246 a's.
    std::string second = numbered_component(full, 12);
    EXPECT_EQ(second.size(), 255u);
    EXPECT_EQ(second.substr(second.size() - 9), " (12).mp3");
}

TEST(FormatSize, PlainDigitsAndNoNegativeZero) {
    EXPECT_EQ(format_size(123.0), "123");
    EXPECT_EQ(format_size(0.0), "0");
    // Negative zero prints as plain "0".
    EXPECT_EQ(format_size(-0.0), "0");
    EXPECT_EQ(format_size(650.0), "650");
}

}  // namespace
}  // namespace tunesift
