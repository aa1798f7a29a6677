// The Qt display driver. The primary surface is the window's picture: a Blt from a backing
// surface converts the pixels on the calling (game) thread into a 32-bit frame and hands it to
// the PictureWidget of the clipper's window. "Vertical blank" follows the screen's refresh rate
// on a steady clock; full-screen display modes are emulated by a full-screen window whose
// picture scales the playfield to fit. Backing surfaces are SystemMemorySurface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/DisplayDriver.h"

class QObject;

namespace kivo::platform::qt {

namespace detail {
struct DisplayState;
}

class QtDisplayDriver final : public DisplayDriver {
  public:
    // Reads the screen's refresh rate and size on the GUI thread (at once when constructed
    // there, else posted) and again whenever they change. Needs a QGuiApplication for that;
    // without one it keeps 60 Hz and a 1024 × 768 screen.
    QtDisplayDriver();
    ~QtDisplayDriver() override;
    QtDisplayDriver(const QtDisplayDriver&) = delete;
    QtDisplayDriver& operator=(const QtDisplayDriver&) = delete;

    HRESULT DirectDrawCreate(std::unique_ptr<DisplayObject>* object) override;
    // The screen's depth: the picture is always 32 bits per pixel.
    int DisplayBitsPerPixel() override { return 32; }

    // The refresh rate in use (Hz) and its period.
    double RefreshRate() const;
    std::chrono::nanoseconds RefreshPeriod() const;
    // Waits until the next vertical blank: the next multiple of the refresh period after a fixed
    // origin on the steady clock, so that consecutive waits stay in phase.
    void WaitForNextBlank() const;

  private:
    std::shared_ptr<detail::DisplayState> state_;
    QObject* watcher_ = nullptr;  // lives on the GUI thread
};

}  // namespace kivo::platform::qt
