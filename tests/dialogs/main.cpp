// Runs the dialog tests: offscreen, the Qt window host and display driver installed for the
// whole run, settings in memory, and a private runtime directory and home.
#include "DialogTestSupport.h"

int main(int argc, char** argv) {
    return kivo::test::RunGuiTests(
        argc, argv, {"dialogs", 0, 0, [](auto& host) {
                         host.SetThreadMessageHandler([](const kivo::platform::Message&) {});
                         kivo::test::RegisterTestWindowClass(host);
                     }});
}
