/*
 * Constructs the guarded application under the name Tunesift. Launching creates and shows the main
 * window, then runs the event loop and returns its result.
 */
#include "mp3sort/application.hpp"

namespace tunesift {

APPLICATION::APPLICATION(int& argc, char** argv) : support::guarded_application(argc, argv, "Tunesift") {}

APPLICATION::~APPLICATION() = default;

void APPLICATION::prepare() {
    first_window_ = std::make_unique<MAIN_WINDOW>();
    first_window_->show();
}

int APPLICATION::make_and_launch() {
    prepare();
    return exec();
}

}  // namespace tunesift
