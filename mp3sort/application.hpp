// Tunesift's root object: the guarded application with its main window.
#pragma once

#include <memory>

#include "mp3sort/main_window.hpp"
#include "support/guarded_application.hpp"

namespace tunesift {

class APPLICATION : public support::guarded_application {
public:
    APPLICATION(int& argc, char** argv);
    ~APPLICATION() override;

    // Shows the main window and runs the event loop until it is closed.
    int make_and_launch();
    void prepare();

    MAIN_WINDOW* first_window() const { return first_window_.get(); }

private:
    std::unique_ptr<MAIN_WINDOW> first_window_;
};

}  // namespace tunesift
