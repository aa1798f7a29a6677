// What the memory window host adds to the model, as a windowing system would: a window shown,
// moved or resized is asked to paint itself, and the frames presented into each window are
// counted at its current size; its picture is read whole under one lock.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <utility>

#include "platform/Gdi.h"
#include "platform/memory/MemoryWindowHost.h"

namespace kivo::platform {
namespace {

constexpr int kVisibleDialog = 510, kHiddenDialog = 511;
const DialogTemplate kVisible{
    kVisibleDialog, "Shown", 40, 20, kDlgVisible | kDlgCaption, "", 8, {}};
const DialogTemplate kHidden{kHiddenDialog, "Hidden", 40, 20, kDlgCaption, "", 8, {}};

ResourceTables Tables() {
    ResourceTables t;
    t.dialog = [](int id) -> const DialogTemplate* {
        return id == kVisibleDialog ? &kVisible : id == kHiddenDialog ? &kHidden : nullptr;
    };
    return t;
}

class MemoryWindowHostTest : public ::testing::Test {
  protected:
    MemoryWindowHostTest() : host(Tables(), 800, 600) {}

    WindowHandle MakeWindow() {
        WindowHost::WindowClass cls;
        cls.name = "painted";
        cls.proc = [this](WindowHandle w, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
            if (id == WM_PAINT) ++paints[w];
            return host.DefWindowProc(w, id, wp, lp);
        };
        host.RegisterClass(cls);
        return host.CreateWindowEx(
            {.className = "painted", .title = "Main", .x = 10, .y = 20, .width = 64, .height = 32});
    }
    DialogProc CountingPaints() {
        return [this](WindowHandle d, std::uint32_t id, std::uintptr_t, std::intptr_t) {
            if (id == WM_PAINT) ++paints[d];
            return std::intptr_t{id == WM_INITDIALOG};
        };
    }
    // The WM_PAINT messages a window got while what is waiting on this thread was delivered.
    int PaintsAfterServing(WindowHandle window) {
        paints.clear();
        host.ServeUntil([] { return false; }, 20);
        return paints[window];
    }
    // One frame: the window's drawing context taken, copied into, and released.
    void PresentFrame(WindowHandle window, RasterContext& source) {
        DrawingContext* dc = host.GetWindowDc(window);
        ASSERT_NE(dc, nullptr);
        EXPECT_TRUE(dc->BitBlt(0, 0, source.Width(), source.Height(), &source, 0, 0, SRCCOPY));
        host.ReleaseWindowDc(window, dc);
    }

    MemoryWindowHost host;
    std::map<WindowHandle, int> paints;
};

TEST_F(MemoryWindowHostTest, AWindowShownMovedOrResizedIsAskedToPaintAgain) {
    const WindowHandle w = MakeWindow();
    struct Case {
        const char* name;
        std::function<void()> act;
        int paints;
    };
    const Case cases[] = {
        {"a hidden window moves", [&] { host.MoveWindow(w, 5, 5); }, 0},
        {"shown", [&] { host.ShowWindow(w, SW_SHOW); }, 1},
        {"shown again", [&] { host.ShowWindow(w, SW_SHOWNORMAL); }, 1},
        {"moved", [&] { host.MoveWindow(w, 30, 40); }, 1},
        {"resized", [&] { host.SetWindowPos(w, kNoWindow, 0, 0, 80, 40, SWP_NOMOVE); }, 1},
        {"raised", [&] { host.SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
         1},
        {"moved twice before it paints",
         [&] {
             host.MoveWindow(w, 1, 1);
             host.MoveWindow(w, 2, 2);
         },
         1},
        {"hidden", [&] { host.ShowWindow(w, SW_HIDE); }, 0},
        {"a hidden window resized",
         [&] { host.SetWindowPos(w, kNoWindow, 0, 0, 64, 32, SWP_NOMOVE); }, 0},
    };
    host.ServeUntil([] { return false; }, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(PaintsAfterServing(w), c.paints);
    }

    // A modeless dialog made visible paints at once; one made hidden waits to be shown.
    const WindowHandle shown = host.CreateDialogParam(kVisibleDialog, w, CountingPaints(), 0);
    const WindowHandle hidden = host.CreateDialogParam(kHiddenDialog, w, CountingPaints(), 0);
    ASSERT_NE(shown, kNoWindow);
    ASSERT_NE(hidden, kNoWindow);
    paints.clear();
    host.ServeUntil([] { return false; }, 20);
    EXPECT_EQ(paints[shown], 1);
    EXPECT_EQ(paints[hidden], 0);
}

TEST_F(MemoryWindowHostTest, FramesAreCountedAtTheWindowsSizeAndItsPictureIsReadWhole) {
    const WindowHandle w = MakeWindow();
    std::array<std::uint8_t, 2 * 2> pixels{1, 2, 2, 1};
    std::array<PaletteEntry, 256> palette{};
    palette[1] = {255, 0, 0, 0};
    palette[2] = {0, 0, 255, 0};
    RasterContext source(pixels.data(), 2, 2, 8, palette.data());

    EXPECT_EQ(host.FramesShown(w), 0u);
    const MemoryPicture blank = host.PictureOf(w);
    EXPECT_EQ(blank.frames, 0u);
    EXPECT_EQ(blank.width, 64);
    EXPECT_EQ(blank.height, 32);
    EXPECT_EQ(blank.pixels.size(), 64u * 32u);

    for (int i = 0; i < 3; ++i) PresentFrame(w, source);
    EXPECT_EQ(host.FramesShown(w), 3u);
    const MemoryPicture shot = host.PictureOf(w);
    EXPECT_EQ(shot.frames, 3u);
    ASSERT_EQ(shot.pixels.size(), 64u * 32u);
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{63, 31}})
        EXPECT_EQ(shot.pixels[static_cast<std::size_t>(y * 64 + x)], host.PixelAt(w, x, y))
            << x << "," << y;
    EXPECT_EQ(shot.pixels[0], MakeColour(255, 0, 0));
    EXPECT_EQ(shot.pixels[1], MakeColour(0, 0, 255));

    // A move keeps the count; a new size starts a new picture with none.
    host.MoveWindow(w, 100, 100);
    EXPECT_EQ(host.FramesShown(w), 3u);
    host.SetWindowPos(w, kNoWindow, 0, 0, 128, 64, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(host.FramesShown(w), 0u);
    const MemoryPicture bigger = host.PictureOf(w);
    EXPECT_EQ(bigger.width, 128);
    EXPECT_EQ(bigger.height, 64);
    EXPECT_EQ(bigger.pixels[0], Colour{0});
    PresentFrame(w, source);
    EXPECT_EQ(host.FramesShown(w), 1u);

    // A window that is gone has no picture.
    host.DestroyWindow(w);
    EXPECT_EQ(host.FramesShown(w), 0u);
    EXPECT_TRUE(host.PictureOf(w).pixels.empty());
    EXPECT_EQ(host.PictureOf(w).width, 0);
}

}  // namespace
}  // namespace kivo::platform
