// Rowfall: two-player connect four. Runs from the folder that holds data/.
#include "connect/game.hpp"
#include "connect/sdl_media.hpp"
#include "support/failure_trace.hpp"

#include <iostream>

int main() {
    return support::run_program("Rowfall", [] {
        try {
            rowfall::SDL_KIT kit;
            rowfall::ROWFALL program(kit);
            return 0;
        } catch (const rowfall::MEDIA_FAILURE& failure) {
            std::cout << failure.what() << std::flush;
            return 1;
        }
    });
}
