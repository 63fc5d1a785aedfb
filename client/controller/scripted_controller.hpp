// Test support: a controller whose game dialog is answered by the test. The
// dialog records what it showed, then chooses `next`, or is cancelled when
// `accept` is false.
#pragma once

#include "client/controller/main_controller.hpp"
#include "client/window/game_dialog.hpp"
#include "client/window/source_folder.hpp"
#include "game/game.hpp"

#include <QApplication>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nestseek_test {

struct choice {
    int mode = nestseek::GAME::demo_game;
    int seekers = 3;
    bool big = false;
};

// The little map again, without its main station, as `dir`/no_station.xml:
// it loads under the same city name, and a game refuses to start on it.
inline std::filesystem::path write_map_without_main_station(const std::filesystem::path& dir) {
    std::ifstream in(source_folder() + "/data/harbor_little_city.xml");
    std::string map((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = map.find("Hauptbahnhof"); at != std::string::npos; at = map.find("Hauptbahnhof"))
        map.replace(at, 12, "Zentrum");
    std::ofstream(dir / "no_station.xml") << map;
    return dir / "no_station.xml";
}

class scripted_controller_fixture : public ::testing::Test {
protected:
    scripted_controller_fixture() {
        using nestseek::GAME;
        c.set_pauses(0, 0);
        c.set_inform([this](const std::string& t) { shown.push_back(t); });
        c.set_dialog_runner([this](QDialog& d) {
            auto& g = dynamic_cast<nestseek::GAME_DIALOG&>(d);
            seen_mode = g.demo_mode()->isChecked() ? GAME::demo_game : g.seek_mode()->isChecked() ? GAME::seek_game : 0;
            seen_seekers = g.number_of_seekers()->value();
            seen_big = g.big_map()->isChecked();
            if (!accept) return static_cast<int>(QDialog::Rejected);
            QRadioButton* modes[] = {nullptr, g.seek_mode(), g.escape_mode(), g.versus_mode(), g.demo_mode()};
            modes[next.mode]->setChecked(true);
            g.number_of_seekers()->setValue(next.seekers);
            (next.big ? g.big_map() : g.little_map())->setChecked(true);
            return static_cast<int>(QDialog::Accepted);
        });
    }
    ~scripted_controller_fixture() override { c.close(); }

    // Runs the event loop until the game loop stops or the budget ends.
    void run_until_idle(int budget = 20000) {
        for (int i = 0; i < budget && c.idle_action_pending(); ++i) QApplication::processEvents();
    }

    nestseek::MAIN_CONTROLLER c;
    std::vector<std::string> shown;
    choice next;
    bool accept = true;
    int seen_mode = -1;
    int seen_seekers = -1;
    bool seen_big = false;
};

}  // namespace nestseek_test
