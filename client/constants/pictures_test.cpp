// Every picture the client loads is in images/ and has its intended size.
#include "client/constants/main_window_constants.hpp"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include "support/test_paths.hpp"

namespace nestseek {
namespace {

// One expected picture: its file name without folder or extension, and the width and height in
// pixels it must have.
struct picture_case {
    std::string name;
    int size;
};

// Lets gtest show a failing case by its name rather than by the struct's raw bytes.
void PrintTo(const picture_case& c, std::ostream* os) { *os << c.name; }

class picture : public ::testing::TestWithParam<picture_case> {};

TEST_P(picture, loads_at_its_size_with_transparent_corners) {
    // Reads from the source tree's images folder, not from image_directory, so the result does not
    // depend on the working directory; only the extension comes from the constants.
    const std::string file = support::source_dir() + "/images/" + GetParam().name + MAIN_WINDOW_CONSTANTS::image_extension();
    QImage image(QString::fromStdString(file));
    ASSERT_FALSE(image.isNull()) << file;
    EXPECT_EQ(image.width(), GetParam().size);
    EXPECT_EQ(image.height(), GetParam().size);
    EXPECT_TRUE(image.hasAlphaChannel());
    // Icons, not filled squares: the corner pixel is see-through.
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
}

// Builds 25 cases: the agent, eight seekers, the six tool bar buttons each with its inactive
// variant, two cursors and two dialog pictures; spares 7 and 8 of button_images are not checked.
std::vector<picture_case> all_pictures() {
    std::vector<picture_case> cases{{"Agent", 32}};
    for (int i = 1; i <= 8; ++i) cases.push_back({"Seeker " + std::to_string(i), 32});
    for (int i = 1; i <= 6; ++i) {
        const std::string& b = MAIN_WINDOW_CONSTANTS::button_image(i);
        cases.push_back({b, 24});
        cases.push_back({b + MAIN_WINDOW_CONSTANTS::inactive_image_suffix, 24});
    }
    cases.push_back({MAIN_WINDOW_CONSTANTS::move_cursor_image, 32});
    cases.push_back({MAIN_WINDOW_CONSTANTS::information_cursor_image, 32});
    cases.push_back({MAIN_WINDOW_CONSTANTS::dialog_image, 48});
    cases.push_back({MAIN_WINDOW_CONSTANTS::about_dialog_image, 48});
    return cases;
}

// gtest names may hold only letters, digits and underscores, so spaces become underscores: "Seeker
// 3" runs as Seeker_3.
INSTANTIATE_TEST_SUITE_P(images, picture, ::testing::ValuesIn(all_pictures()), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n) {
        if (ch == ' ') ch = '_';
    }
    return n;
});

}  // namespace
}  // namespace nestseek
