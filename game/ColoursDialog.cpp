// The molecule colours dialog: a modeless dialog of the game thread with a 160 × 160 swatch
// picture of its own, shown inside its picture frame. It reports OK with the two chosen palette
// indices, or Cancel, as the thread command command::kColoursDialogClosed; the game thread expands
// and saves the colours and destroys it (Game::ColoursDialogClosed).
#include <exception>
#include <memory>
#include <new>

#include "core/Error.h"
#include "core/SpecialColours.h"
#include "game/Dialogs.h"
#include "game/Game.h"
#include "platform/Gdi.h"
#include "resources/Ids.h"

namespace kivo {

std::uint8_t SwatchIndex(int i, int j, const SpecialIndices& specials) {
    if (i < 0 || i >= 15 || j < 0 || j >= 16) return 0;
    const int index = 10 + 16 * i + j;
    if (index > 245) return 0;
    for (const std::uint32_t special : specials)
        if (static_cast<std::uint32_t>(index) == special) return 0;
    return static_cast<std::uint8_t>(index);
}

void DrawSwatchGrid(PixelSurface& picture, const SpecialIndices& specials) {
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 16; ++j) {
            const std::uint8_t index = SwatchIndex(i, j, specials);
            if (index == 0) continue;
            for (std::uint32_t y = 10 * i + 11; y <= 10u * i + 18; ++y)
                for (std::uint32_t x = 10 * j + 1; x <= 10u * j + 8; ++x)
                    picture.SetPixelValue(y * kPictureSize + x, index);
        }
    }
}

void DrawSelectionStrip(PixelSurface& picture, std::uint8_t normalIndex, std::uint8_t lightIndex) {
    for (std::uint32_t y = 1; y <= 8; ++y) {
        for (std::uint32_t x = 1; x <= 78; ++x)
            picture.SetPixelValue(y * kPictureSize + x, normalIndex);
        for (std::uint32_t x = 81; x <= 158; ++x)
            picture.SetPixelValue(y * kPictureSize + x, lightIndex);
    }
}

namespace {

constexpr const char* kSource = "Game";

using platform::Host;
using platform::WindowHandle;
using namespace control::colours;

// What one open dialog holds, in its DWLP_USER slot from WM_INITDIALOG to WM_DESTROY.
struct ColoursDialogState {
    Game* game = nullptr;
    std::uint8_t NormalIndex = 0;
    std::uint8_t LightIndex = 0;
    std::unique_ptr<PixelSurface8> picture;
};

ColoursDialogState* StateOf(WindowHandle dialog) {
    return reinterpret_cast<ColoursDialogState*>(
        Host().GetWindowLongPtr(dialog, platform::DWLP_USER));
}

// The palette index a creation colour starts from. An 8-bit game maps it as its playfield does;
// a game loaded at 16 or 32 bits takes the nearest entry of the 8-bit palette instead of the low
// byte of a direct colour.
std::uint8_t StartIndex(Game& game, const PixelSurface& picture, platform::Colour colour) {
    if (game.Surface && game.Surface->Bpp == 8)
        return static_cast<std::uint8_t>(game.Surface->ColourToPixel(colour) & 0xFF);
    return static_cast<std::uint8_t>(
        platform::ColourToValue(colour, 8, picture.PaletteEntries.get()) & 0xFF);
}

// The palette indices of the six special colours: the engine's pixel values on an 8-bit
// playfield, the palette's nearest entries otherwise.
SpecialIndices SpecialIndicesFor(const Game& game, const PixelSurface& picture) {
    if (game.Engine && game.Surface && game.Surface->Bpp == 8) {
        const MelveEngine::SpecialPixels e = game.Engine->Specials();
        return {e.upPump, e.leftPump, e.rightPump, e.filter, e.lightFilter, e.normalFilter};
    }
    const platform::PaletteEntry* palette = picture.PaletteEntries.get();
    return {platform::ColourToValue(UpPumpCol, 8, palette),
            platform::ColourToValue(LeftPumpCol, 8, palette),
            platform::ColourToValue(RightPumpCol, 8, palette),
            platform::ColourToValue(FilterCol, 8, palette),
            platform::ColourToValue(LightFilterCol, 8, palette),
            platform::ColourToValue(NormalFilterCol, 8, palette)};
}

void PaintStrip(ColoursDialogState& state) {
    state.picture->Lock();
    DrawSelectionStrip(*state.picture, state.NormalIndex, state.LightIndex);
    state.picture->Unlock();
}

// The frame's window rectangle in screen coordinates.
platform::Rect FrameRect(WindowHandle dialog) {
    const WindowHandle frame = Host().GetDlgItem(dialog, kPictureFrame);
    if (frame == platform::kNoWindow) throw Error(kSource, __LINE__, nullptr);
    return Host().GetWindowRect(frame);
}

void InitColoursDialog(WindowHandle dialog, Game& game) {
    auto& host = Host();
    auto owned = std::make_unique<ColoursDialogState>();
    ColoursDialogState& state = *owned;
    state.game = &game;
    host.SetWindowLongPtr(dialog, platform::DWLP_USER,
                          reinterpret_cast<std::intptr_t>(owned.release()));

    if (!host.CheckDlgButton(dialog, kNormalRadio, platform::BST_CHECKED))
        throw Error(kSource, __LINE__, nullptr);
    try {
        state.picture = std::make_unique<PixelSurface8>(dialog, kPictureSize, kPictureSize);
    } catch (const std::bad_alloc&) {
        throw Error(kSource, __LINE__, "Not enough memory for the colour picture");
    }
    PixelSurface& picture = *state.picture;
    const SpecialIndices specials = SpecialIndicesFor(game, picture);
    picture.Lock();
    DrawSwatchGrid(picture, specials);
    picture.Unlock();
    state.NormalIndex = StartIndex(game, picture, game.Prefs.NormalMolCol);
    state.LightIndex = StartIndex(game, picture, game.Prefs.LightMolCol);
    // Paints the selection strip before the window is first painted.
    host.PostMessage(dialog, platform::WM_COMMAND, kNormalRadio, 0);
}

void Paint(WindowHandle dialog, ColoursDialogState* state) {
    auto& host = Host();
    const platform::Rect frame = FrameRect(dialog);
    platform::DrawingContext* dc = host.BeginPaint(dialog);
    // Inside the frame's one-pixel border.
    if (state && state->picture) state->picture->Present(dc, frame.left + 1, frame.top + 1, 1);
    host.EndPaint(dialog, dc);
}

// Shows the new choice: the frame is repainted and the strip redrawn.
void Refresh(WindowHandle dialog, ColoursDialogState& state, const platform::Rect& frame) {
    auto& host = Host();
    const platform::Point topLeft = host.ScreenToClient(dialog, {frame.left, frame.top});
    const platform::Point bottomRight = host.ScreenToClient(dialog, {frame.right, frame.bottom});
    const platform::Rect client{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    host.InvalidateRect(dialog, &client, false);
    PaintStrip(state);
}

// A click in the frame chooses the swatch under the cursor; black (gaps, background, empty
// places) and points outside the picture choose nothing.
bool PickSwatch(WindowHandle dialog, ColoursDialogState& state, const platform::Rect& frame) {
    auto& host = Host();
    const platform::Point cursor = host.GetCursorPos();
    const std::int64_t x = std::int64_t{cursor.x} - frame.left - 1;
    const std::int64_t y = std::int64_t{cursor.y} - frame.top - 1;
    if (x < 0 || y < 0 || x >= kPictureSize || y >= kPictureSize) return false;
    PixelSurface& picture = *state.picture;
    picture.Lock();
    const auto value = static_cast<std::uint8_t>(
        picture.GetPixelValue(static_cast<std::uint32_t>(y * kPictureSize + x)));
    picture.Unlock();
    if (value == 0) return false;
    if (host.IsDlgButtonChecked(dialog, kNormalRadio) == platform::BST_CHECKED)
        state.NormalIndex = value;
    if (host.IsDlgButtonChecked(dialog, kLightRadio) == platform::BST_CHECKED)
        state.LightIndex = value;
    return true;
}

void Report(std::intptr_t result) {
    Host().PostMessage(platform::kNoWindow, platform::WM_COMMAND, command::kColoursDialogClosed,
                       result);
}

std::intptr_t Command(WindowHandle dialog, ColoursDialogState* state, int id) {
    const platform::Rect frame = FrameRect(dialog);
    if (!state || !state->picture) {
        // Initialisation failed: the game ends with that error; only Cancel is answered.
        if (id == kCancel) Report(0);
        return id == kCancel ? 1 : 0;
    }
    switch (id) {
        case kOk:
        case platform::IDOK:
            Report(std::intptr_t{state->LightIndex} * 256 + state->NormalIndex);
            return 1;
        case kCancel:
            Report(0);
            return 1;
        case kNormalRadio:
        case kLightRadio:
            PaintStrip(*state);
            return 0;
        case kPictureFrame:
            if (!PickSwatch(dialog, *state, frame)) return 0;
            Refresh(dialog, *state, frame);
            return 0;
        case kDefaultButton:
            state->NormalIndex = kDefaultNormalIndex;
            state->LightIndex = kDefaultLightIndex;
            Refresh(dialog, *state, frame);
            return 0;
        default:
            return 0;
    }
}

std::intptr_t ColoursDialogMessage(WindowHandle dialog, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case platform::WM_INITDIALOG: {
            auto* game = reinterpret_cast<Game*>(lParam);
            if (!game) throw Error(kSource, __LINE__, "The colours dialog has no game");
            InitColoursDialog(dialog, *game);
            return 1;
        }
        case platform::WM_PAINT:
            Paint(dialog, StateOf(dialog));
            return 0;
        case platform::WM_COMMAND:
            return Command(dialog, StateOf(dialog), platform::LoWord(wParam));
        case platform::WM_DESTROY: {
            std::unique_ptr<ColoursDialogState> state(StateOf(dialog));
            Host().SetWindowLongPtr(dialog, platform::DWLP_USER, 0);
            return 0;  // the picture goes with the state
        }
        default:
            return 0;
    }
}

}  // namespace

std::intptr_t Game::ColoursDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam) {
    Game* game = nullptr;
    if (message == platform::WM_INITDIALOG) {
        game = reinterpret_cast<Game*>(lParam);
    } else if (ColoursDialogState* state = StateOf(dialog)) {
        game = state->game;
    }
    try {
        return ColoursDialogMessage(dialog, message, wParam, lParam);
    } catch (...) {
        // The host called us: the failure is carried to the game's loop, which raises it.
        return CarryCurrentError(game);
    }
}

}  // namespace kivo
