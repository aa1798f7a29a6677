// Runs the dialog logic tests: the run's host, display driver and settings in memory installed
// for the whole run, and a private runtime directory and home.
#include "DialogTestSupport.h"

int main(int argc, char** argv) {
    return kivo::test::RunLogicTests(
        argc, argv, {"dialogs", 0, 0, [] {
                         kivo::test::SetMainThreadHandler({});
                         kivo::test::RegisterTestWindowClass(kivo::test::RunHost());
                     }});
}
