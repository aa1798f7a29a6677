// Shared pieces of the game-window tests: the GUI side installed for the run, pumping the GUI
// event loop until something holds, a game table fed by the main thread's messages, and looks
// at a game's window, menu and picture.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameTable.h"
#include "app/Headless.h"
#include "game/Game.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostDriving.h"
#include "tests/support/TableRun.h"

namespace kivo::test {

// The latest frame shown in a window, as 0xRRGGBB pixels.
inline QImage LatestPicture(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    return sink ? sink->LatestFrame() : QImage();
}

inline std::uint64_t FramesShown(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    return sink ? sink->FrameCount() : 0;
}

// Posts a menu command to a game's window, as a click in its menu does.
inline void PostCommand(Game* game, int id) {
    PostCommand(game->Window, id);
}

// The visible top-level window with this title, if any.
inline QWidget* VisibleWindowTitled(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

// Opens the count dialog, sets "Choose value based on this system" and, without it, the number,
// and presses OK; waits for the dialog to close.
inline void ConfirmCountDialog(Game* game, bool calibrate, const QString& number = {}) {
    const QString caption = QStringLiteral("Set Number of Molecules ...");
    PostCommand(game, 40020);
    ASSERT_TRUE(PumpUntil([&] { return VisibleWindowTitled(caption) != nullptr; }));
    const platform::WindowHandle dialog = GuiHost().HandleOf(VisibleWindowTitled(caption));
    const auto control = [&](int id) {
        return GuiHost().WidgetOf(GuiHost().GetDlgItem(dialog, id));
    };
    auto* box = qobject_cast<QAbstractButton*>(control(1007));
    auto* edit = qobject_cast<QLineEdit*>(control(1006));
    auto* ok = qobject_cast<QAbstractButton*>(control(1008));
    ASSERT_TRUE(box && edit && ok);
    if (box->isChecked() != calibrate) QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_EQ(box->isChecked(), calibrate);
    if (!calibrate) {
        ASSERT_TRUE(PumpUntil([&] { return edit->isEnabled(); }));
        edit->setText(number);
    }
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return VisibleWindowTitled(caption) == nullptr; }));
}

namespace fs = std::filesystem;

// A temporary directory that is the current directory while it lives.
class CurrentDirectory {
  public:
    CurrentDirectory() {
        char pattern[] = "/tmp/kivo-cwd-XXXXXX";
        path_ = ::mkdtemp(pattern);
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~CurrentDirectory() {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
    fs::path previous_;
};

// Writes a game file with the given molecule count, made as a game thread makes a new game.
inline void WriteGameFile(const fs::path& path, std::uint32_t molecules) {
    // The runner's game needs the memory display; no game runs while it is installed here.
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    {
        HeadlessGame game;
        game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
        game.RunFrames(5);
        game.Save(path.string());
    }
    platform::InstallDisplay(&previous);
}

// Writes a game file whose molecules lie as a pool on the floor, each on a pixel of its own,
// row after row from the bottom.
inline void WritePoolGameFile(const fs::path& path, std::uint32_t molecules) {
    platform::MemoryDisplayDriver memory;
    platform::DisplayDriver& previous = platform::Display();
    platform::InstallDisplay(&memory);
    {
        HeadlessGame game;
        game.engine->SetMoleculeCount(molecules, KindChoice::Mixed);
        const std::uint32_t width = game.surface->Width, inner = width - 2;
        for (std::uint32_t i = 0; i < molecules; ++i) {
            game.engine->molecules[i].position =
                (game.surface->Height - 2 - i / inner) * width + 1 + i % inner;
            game.engine->molecules[i].under = 0;
        }
        game.Save(path.string());
    }
    platform::InstallDisplay(&previous);
}

}  // namespace kivo::test
