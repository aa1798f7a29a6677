// Shared pieces of the game-window tests: the GUI side installed for the run, pumping the GUI
// event loop, a running game in its real window with real Qt input sent to its widgets, looks
// at its picture, toolbox and menus, and a reference playfield for what the tools paint.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GameTable.h"
#include "game/Game.h"
#include "platform/Messages.h"
#include "platform/WindowHost.h"
#include "platform/memory/MemoryDisplay.h"
#include "platform/memory/MemorySettings.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"
#include "resources/Ids.h"
#include "surface/PixelSurface.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/HostDriving.h"
#include "tests/support/ScratchPlayfield.h"
#include "tests/support/TableGame.h"
#include "tests/support/TableRun.h"
#include "tools/ToolDriver.h"

namespace kivo::test {

inline QAction* ActionWithText(QMenu* menu, const QString& prefix) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(prefix)) return a;
    return nullptr;
}

// One running game in its window, driven through its widgets.
class WindowGame : public TableGame<WindowGame> {
  public:
    WindowGame() {
        EXPECT_TRUE(PumpUntil([this] {
            platform::qt::PictureWidget* p = Picture();
            return p && p->isVisible() && FramesShown() > 0 && ClientSize() == QSize(640, 480);
        }));
        // Away from the screen's left edge, where the toolbox fits beside the window.
        TopWidget()->move(400, 100);
        EXPECT_TRUE(PumpUntil([this] {
            const platform::Point origin = GuiHost().ClientToScreen(game->Window, {0, 0});
            return ToolboxWidget()->frameGeometry().right() + 1 == origin.x && origin.x >= 400;
        }));
        EXPECT_TRUE(GuiCatchUp());
    }
    platform::qt::PictureWidget* Picture() const {
        return game ? platform::qt::PictureFor(game->Window) : nullptr;
    }
    QWidget* TopWidget() const { return GuiHost().WidgetOf(game->Window); }
    QWidget* ToolboxWidget() const { return GuiHost().WidgetOf(game->Toolbox); }
    QWidget* Control(int id) const {
        return GuiHost().WidgetOf(GuiHost().GetDlgItem(game->Toolbox, id));
    }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(Control(id)); }
    QLineEdit* SizeBox() const {
        return qobject_cast<QLineEdit*>(Control(control::toolbox::kSizeBox));
    }
    QString SizeText() const { return SizeBox() ? SizeBox()->text() : QString(); }

    QSize ClientSize() const {
        const platform::Rect r = GuiHost().GetClientRect(game->Window);
        return QSize(r.right - r.left, r.bottom - r.top);
    }
    QImage Image() const {
        auto sink = platform::qt::SinkFor(game->Window);
        return sink ? sink->LatestFrame() : QImage();
    }
    std::uint64_t FramesShown() const {
        auto sink = platform::qt::SinkFor(game->Window);
        return sink ? sink->FrameCount() : 0;
    }

    // Real mouse events on the playfield's widget, at client positions.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = Picture();
        const QPoint local = Picture()->MapFromClient(at);
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, mods);
        QCoreApplication::sendEvent(w, &e);
    }
    // A mouse event at a position of the playfield's widget itself (bars included).
    void MouseAtWidget(QEvent::Type type, QPoint local, Qt::MouseButton button,
                       Qt::MouseButtons held) {
        QWidget* w = Picture();
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // A press at the first point, moves through the others and the release at the last.
    // Each event is handled before the next is sent: the queue folds a move into a move still
    // waiting, as it does for a fast pointer.
    void Drag(const std::vector<QPoint>& points, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, points.front(), button, button, mods);
        EXPECT_TRUE(Reached(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i) {
            Mouse(QEvent::MouseMove, points[i], Qt::NoButton, button, mods);
            EXPECT_TRUE(Reached(points[i]));
        }
        Mouse(QEvent::MouseButtonRelease, points.back(), button, Qt::NoButton, mods);
    }
    void Key(QEvent::Type type, int key, bool repeat = false,
             Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
        QWidget* target = to ? to : Picture();
        if (!target) return;  // the window has gone (a command may close the game at once)
        QKeyEvent e(type, key, mods, QString(), repeat);
        QCoreApplication::sendEvent(target, &e);
    }
    void Tap(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
        Key(QEvent::KeyPress, key, false, mods, to);
        Key(QEvent::KeyRelease, key, false, mods, to);
    }
    // A click on a toolbox button, as the player's.
    void Click(int id) {
        QAbstractButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }

    // The pointer moved without a button to a client position (TableGame::Settle).
    void MoveTo(int x, int y) {
        Mouse(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton);
    }

    // The menu bar's popup at index (0 File, 1 Edit ... 4 Help).
    // The menu bar's popup `index`, waiting while the bar is still being (re)built, as after
    // full screen gives it back.
    QMenu* Popup(int index) const {
        QMenuBar* bar = nullptr;
        const auto ready = [&] {
            bar = GuiHost().QtMenuBarOf(game->Window);
            return bar && bar->actions().size() > index;
        };
        if (!PumpUntil(ready)) return nullptr;
        return bar->actions()[index]->menu();
    }
    // Opens the popup as the player does, chooses the item (in the submenu when given) and
    // closes it.
    void Choose(int popup, const QString& item, const QString& subItem = QString()) {
        QMenu* menu = Popup(popup);
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(0, 0));
        QAction* a = ActionWithText(menu, item);
        ASSERT_NE(a, nullptr) << item.toStdString();
        if (!subItem.isEmpty()) a = ActionWithText(a->menu(), subItem);
        ASSERT_NE(a, nullptr) << subItem.toStdString();
        a->trigger();
        menu->hide();
    }
};

}  // namespace kivo::test
