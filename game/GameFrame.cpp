// A frame of the game, the window's fit and menu checks, and the once-a-second work.
#include <cstring>

#include "core/Error.h"
#include "game/Game.h"
#include "game/Names.h"
#include "platform/Clock.h"
#include "platform/Gdi.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;

// Carries out what a second or a frame of the calibration asks: a new molecule count, and at
// the end the notice goes and the window is made not topmost and enabled.
void ApplyCalibration(Game& game, const FrameRate::Outcome& outcome) {
    if (outcome.setCount) game.Engine->SetMoleculeCount(outcome.count, KindChoice::Mixed);
    if (!outcome.ended) return;
    auto& host = Host();
    host.SetWindowPos(game.Window, platform::HWND_NOTOPMOST, 0, 0, 0, 0,
                      platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
    host.EnableWindow(game.Window, true);
    if (game.CalibrationDialog) host.DestroyWindow(game.CalibrationDialog);
    game.CalibrationDialog = platform::kNoWindow;
}

}  // namespace

void Game::RunFrame() {
    Surface->Lock();
    Engine->Step();
    Surface->Unlock();
    const platform::Point origin = Host().ClientToScreen(Window, platform::Point{0, 0});
    platform::DrawingContext* dc = Host().GetWindowDc(Window);
    Surface->PausedHint = Paused;
    Surface->Present(dc, origin.x, origin.y, Scale);
    Host().ReleaseWindowDc(Window, dc);
}

void Game::RedrawFrame() {
    // Tools' paint was taken in under the molecules as they drew.
    Engine->RedrawMolecules();
    const platform::Point origin = Host().ClientToScreen(Window, platform::Point{0, 0});
    platform::DrawingContext* dc = Host().GetWindowDc(Window);
    Surface->PausedHint = Paused;
    Surface->Present(dc, origin.x, origin.y, Scale);
    Host().ReleaseWindowDc(Window, dc);
}

void Game::FitWindow() {
    auto& host = Host();
    const std::int32_t side = ToolboxDockSide;
    const std::int32_t offset = ToolboxDockOffset;
    const platform::Rect client{0, 0, static_cast<std::int32_t>(Surface->Width) * Scale,
                                static_cast<std::int32_t>(Surface->Height) * Scale};
    // In full screen the window covers the screen and the playfield is scaled to fit it:
    // resizing it would end full screen. The size follows when full screen is left.
    if (!Surface->FullScreen) {
        const bool withMenu = host.GetMenu(Window) != 0;
        const platform::Rect outer = host.AdjustWindowRect(Window, client, withMenu);
        host.SetWindowPos(Window, platform::HWND_TOP, 0, 0, outer.right - outer.left,
                          outer.bottom - outer.top,
                          platform::SWP_NOMOVE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    }
    host.SetWindowText(Window, WindowTitle(Name).c_str());
    // Whatever the docking rule did while the window changed is undone; a floating toolbox is
    // docked to the left again.
    ToolboxDockSide = side == 0 ? 1 : side;
    ToolboxDockOffset = offset;
    host.PostMessage(Window, platform::WM_MOVE, 0, 0);
}

void Game::ToggleFullScreen() {
    const bool on = !Surface->FullScreen;
    try {
        // A change of mode fits the window itself (the display-change message it sends), with
        // the frame and menu it has just been given back; fitting it again here, while the
        // window manager is still framing it, could size it by a frame not yet in place.
        Surface->SetFullScreen(on);
    } catch (const Error& error) {
        // Refused (another game holds full screen, or the mode cannot be had): nothing has
        // changed, the player is told and the game goes on.
        if (!on) throw;
        error.ShowMessage();
        FitWindow();
    }
}

void Game::UpdateMenuChecks() {
    struct Check {
        int id;
        bool on;
    };
    const Check checks[] = {
        {command::kPauseGame, Paused},
        {command::kDoubleSize, Scale == 2},
        {command::kLiquidDensities, Engine->Densities()},
        {command::kFilter, !Engine->FilterOpen()},
        {command::kGdiBlittingOnly, GdiOnly()},
    };
    for (const Check& check : checks) {
        const std::uint32_t flags =
            platform::MF_BYCOMMAND | (check.on ? platform::MF_CHECKED : platform::MF_UNCHECKED);
        if (Host().CheckMenuItem(Menu, check.id, flags) < 0)
            throw Error(kSource, __LINE__, nullptr);
    }
}

void Game::SecondTick() {
    platform::Clock& clock = platform::CurrentClock();
    const std::uint32_t now = clock.TimeGetTime();
    // The calibration's search measures frame by frame (a few comparisons when not calibrating).
    ApplyCalibration(*this, Rate.Frame(now, Engine->Count()));
    if (!TimeMark) {
        TimeMark = now;
        return;
    }
    if (now - *TimeMark < 1000) return;
    const std::int32_t frames = FrameCounter;
    FrameCounter = 0;

    const FrameRate::Outcome outcome = Rate.Second(frames, Engine->Count());
    if (outcome.showNotice && !CalibrationDialog) {
        // A notice that cannot be made is tried again the next second.
        auto& host = Host();
        CalibrationDialog = host.CreateDialogParam(resources::kCalibrationNotice, Window,
                                                   &Game::CalibrationNoticeProc, 0);
        if (CalibrationDialog) host.SetForegroundWindow(Window);
    }
    ApplyCalibration(*this, outcome);
    if (DebugMode.load(std::memory_order_relaxed)) {
        char text[64];
        FormatReadOut(text, sizeof text, Engine->Count(), outcome.fps);
        platform::DrawingContext* dc = Surface->GetDc();
        dc->SelectObject(platform::GetStockObject(platform::SYSTEM_FONT));
        dc->TextOutA(static_cast<std::int32_t>(Surface->Width) - 100, 10, text,
                     static_cast<int>(std::strlen(text)));
        Surface->ReleaseDc();
    }
    // The time spent here does not count towards the next second.
    TimeMark = clock.TimeGetTime();
}

}  // namespace kivo
