// The Qt side of the process: the QApplication, the window host installed for the process, and
// the main thread's message loop, which is the Qt event loop.
#pragma once

#include <functional>
#include <memory>

#include "platform/Messages.h"

class QApplication;

namespace kivo::platform::qt {

class QtWindowHost;

class Application {
  public:
    // Makes the QApplication (unless one exists) and installs the window host. Main thread.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    QtWindowHost& Host();
    ThreadId MainThread() const;

    // Runs the event loop. Every thread message posted to the main thread reaches handler on
    // this thread, in order; the quit message (WM_QUIT) ends the loop and its wParam is
    // returned. An exception thrown by handler ends the loop and leaves Run.
    int Run(std::function<void(const Message&)> handler);

  private:
    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QtWindowHost> host_;
};

}  // namespace kivo::platform::qt
