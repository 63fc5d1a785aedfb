// Tunesift: sorts MP3 files into artist directories and plans directories
// onto CDs. Takes no arguments; the progress log goes to standard output.
#include "mp3sort/application.hpp"
#include "support/failure_trace.hpp"

int main(int argc, char** argv) {
    return support::run_program("Tunesift", [&] {
        tunesift::APPLICATION application(argc, argv);
        return application.make_and_launch();
    });
}
