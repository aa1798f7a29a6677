// What a window model shows: the small interface between the window host's model (records,
// routing, the dialog manager, menus) and a backend that makes them visible. The model calls it
// after its records changed, without holding its lock; the view keeps whatever it shows (widgets,
// pictures) keyed by handle and tells the model what the user did through the model's input calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/WindowHost.h"
#include "platform/host/DialogUnits.h"
#include "platform/host/Templates.h"

namespace kivo::platform::host {

// What a view's frame adds around a window's client area: its borders and caption, and the menu
// bar's height (for a given client width).
struct FrameMetrics {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t menuBar = 0;
};

class HostView {
  public:
    virtual ~HostView() = default;

    // ---- Top-level windows and dialogs ----
    // A window (with its menu bar) or dialog (with its controls) now exists as a record; frame is
    // its outer rectangle.
    virtual void Created(WindowHandle /*window*/, Rect /*frame*/) {}
    virtual void Destroyed(WindowHandle /*window*/) {}
    virtual void Shown(WindowHandle /*window*/, int /*command*/) {}
    // Placed by the program: moved to frame's top-left corner, or resized to its outer size
    // (a view without frames of its own takes both as they are).
    virtual void Moved(WindowHandle /*window*/, Rect /*frame*/) {}
    virtual void Resized(WindowHandle window, Rect frame) { Moved(window, frame); }
    // Whether the view reports where windows are (WindowModel::UserFrameChanged), as a desktop
    // does, also after the program's own placements; else the model reports its placements.
    virtual bool ReportsFrames() const { return false; }
    virtual void Retitled(WindowHandle /*window*/, const std::string& /*title*/) {}
    // Style, extended style or the stays-on-top state changed.
    virtual void StyleChanged(WindowHandle /*window*/) {}
    virtual void Raised(WindowHandle /*window*/, bool /*activate*/) {}
    virtual void Focused(WindowHandle /*windowOrControl*/) {}
    virtual void EnabledChanged(WindowHandle /*windowOrControl*/, bool /*enabled*/) {}
    virtual void ToolTipChanged(WindowHandle /*windowOrControl*/, const std::string& /*text*/) {}

    // ---- Menus ----
    // The window's menu bar now shows menu (0: none).
    virtual void MenuBarChanged(WindowHandle /*window*/, MenuHandle /*menu*/) {}
    // A menu's items, checks or grey states changed.
    virtual void MenuChanged(MenuHandle /*menu*/) {}
    // The popup is shown at a screen point for window, placed by the TPM_ alignment flags; a
    // chosen item reaches window.
    virtual void PopupShown(MenuHandle /*menu*/, Point /*at*/, WindowHandle /*window*/,
                            std::uint32_t /*flags*/) {}

    // ---- Controls ----
    // The program changed a control's text or check state.
    virtual void ControlChanged(WindowHandle /*control*/) {}

    // ---- Questions (only those no answer given in advance took) ----
    virtual int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                           std::uint32_t style) = 0;
    // The chosen path, empty for a cancel.
    virtual std::string FileDialog(const FileDialogRequest& request, bool save) = 0;
    virtual bool ShellOpen(WindowHandle owner, const std::string& target) = 0;

    // ---- Drawing and the screen ----
    virtual DrawingContext* WindowDc(WindowHandle window) = 0;
    virtual void ReleaseWindowDc(WindowHandle window, DrawingContext* dc) = 0;
    // The pixels of a dialog unit for a template's font.
    virtual DialogBaseUnits BaseUnits(const DialogTemplate& dialog) = 0;
    // The screen (SM_CXSCREEN ...) metrics.
    virtual int SystemMetric(int index) = 0;
    // The work area (the screen less the desktop's panels) of the screen at a point, else of the
    // first screen; empty when there is no screen.
    virtual Rect WorkArea(std::optional<Point> at) = 0;
    // The frame around a window's client now, with the menu bar's height for a client of that
    // width when withMenu holds (a view without frames: none).
    virtual FrameMetrics FrameOf(WindowHandle /*window*/, std::int32_t /*clientWidth*/,
                                 bool /*withMenu*/) {
        return {};
    }
    virtual void CursorChanged(CursorHandle /*cursor*/) {}
};

}  // namespace kivo::platform::host
