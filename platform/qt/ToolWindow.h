// Tool windows of the Qt window host (a game's toolbox): a small window that stays above its
// owner, shows in no taskbar, and has a caption of its own instead of the window manager's
// frame, so that no manager can give it maximise or close buttons. Dragging the caption
// proposes positions, which the window's procedure may change before the window moves.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QWindow;

namespace kivo::platform::qt {

class ToolCaption : public QWidget {
    Q_OBJECT

  public:
    // `drag` receives each position the window's top-left corner is dragged to; `place` tells
    // where the window is when the drag starts (the host knows it better than a Qt geometry a
    // late report of the window manager may have put back).
    ToolCaption(const QString& title, QWidget* window, std::function<void(QPoint)> drag,
                std::function<QPoint()> place);
    static int HeightFor(const QFont& font);
    void SetTitle(const QString& title);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString title_;
    std::function<void(QPoint)> drag_;
    std::function<QPoint()> place_;
    QPoint grab_;  // the pointer's offset from the window's corner while dragging
    bool dragging_ = false;
};

// Marks a window, before it is mapped, as one that no taskbar or pager lists (X11 only; the
// window manager keeps the mark while the window is shown).
void MarkSkipTaskbar(QWidget* window);

// States again that `window` belongs to `owner` (X11 only). A window manager reads the relation
// when it takes a window on: one shown before its owner, or whose owner's native window was
// made anew, would otherwise be stacked as a window of its own.
void RenewTransientFor(QWidget* window, QWidget* owner);

}  // namespace kivo::platform::qt
