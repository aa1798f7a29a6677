// The Qt side of the process: the QApplication, the window host installed for the process, and
// the main thread's message loop, which is the Qt event loop.
#pragma once

#include <functional>
#include <memory>

#include "platform/Messages.h"

class QApplication;
class QScreen;
class QTimer;

namespace kivo::platform::qt {

class QtWindowHost;

// The display-change message as the screen gives it: wParam the bits per pixel, lParam the width
// in the low and the height in the high 16 bits (of the screen's size in device-independent
// pixels, as the display driver reports the display mode).
Message DisplayChangeMessage(const QScreen* screen);

// Turns Qt's screen changes (a screen added or removed, a new primary screen, a screen's
// geometry or refresh rate changed) into the display-change message, posted to every window and
// dialog of the host, as a change of the display mode reaches every top-level window. The
// signals of one change come in a burst: they give one message, a moment after the last of
// them. GUI thread.
class ScreenChanges {
  public:
    explicit ScreenChanges(QtWindowHost& host);
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // Posts the message for the primary screen now; the number of windows it went to.
    int PostNow();

  private:
    void Watch(QScreen* screen);
    void Changed();

    QtWindowHost& host_;
    std::unique_ptr<QTimer> timer_;
};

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
    // returned. An exception thrown by handler, or by a window procedure of the main thread
    // run from the loop, ends the loop and leaves Run.
    int Run(std::function<void(const Message&)> handler);

  private:
    std::unique_ptr<QApplication> ownApp_;
    std::unique_ptr<QtWindowHost> host_;
    std::unique_ptr<ScreenChanges> screens_;
};

}  // namespace kivo::platform::qt
