#include <iostream>

#include "support/failure_trace.hpp"

int main() {
    return support::run_program("Nestseek", [] {
        std::cout << "Nestseek: the game window is not part of this build yet.\n";
        return 0;
    });
}
