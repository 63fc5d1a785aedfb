#include <iostream>

#include "support/failure_trace.hpp"

int main() {
    return support::run_program("Nestseek", [] {
        std::cout << "Nestseek: the game window is not part of this build yet.\n"
                     "Meanwhile build/tools/playgame/playgame plays a game on a map and\n"
                     "build/tools/render/nestseek_render draws a map into a picture.\n";
        return 0;
    });
}
