// Nestseek: the pursuit game on a city map. Started from the folder that
// holds images/ and data/.
#include "client/controller/main_controller.hpp"
#include "support/failure_trace.hpp"
#include "support/guarded_application.hpp"

int main(int argc, char** argv) {
    return support::run_program("Nestseek", [&] {
        support::guarded_application application(argc, argv, "Nestseek");
        nestseek::START root;
        return application.exec();
    });
}
