// What the Qt host shows of its windows, for logic tests run on it: the latest frame of a
// window's picture, the visible top-level widgets by title, the pointer's clip.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "platform/qt/QtWindowHost.h"
#include "platform/qt/WindowPicture.h"
#include "tests/support/HostLooks.h"
#include "tests/support/HostRun.h"

namespace kivo::test {
namespace {

platform::qt::QtWindowHost& Qt() {
    return static_cast<platform::qt::QtWindowHost&>(RunHost());
}

}  // namespace

Picture LatestPicture(platform::WindowHandle window) {
    Picture picture;
    auto sink = platform::qt::SinkFor(window);
    if (!sink) return picture;
    const QImage image = sink->LatestFrame().convertToFormat(QImage::Format_RGB32);
    picture.w = image.width();
    picture.h = image.height();
    picture.pixels.reserve(static_cast<std::size_t>(picture.w) * picture.h);
    for (int y = 0; y < picture.h; ++y)
        for (int x = 0; x < picture.w; ++x) picture.pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return picture;
}

std::uint64_t FramesShown(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    return sink ? sink->FrameCount() : 0;
}

bool WindowShown(platform::WindowHandle window) {
    QWidget* w = Qt().WidgetOf(window);
    return w && w->isVisible();
}

platform::WindowHandle VisibleWindowTitled(const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == wanted) return Qt().HandleOf(w);
    return platform::kNoWindow;
}

int VisibleWindowsTitled(const std::string& title) {
    const QString wanted = QString::fromStdString(title);
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle() == wanted ? 1 : 0;
    return n;
}

std::optional<platform::Rect> CursorClip() {
    return Qt().CursorClip();
}

platform::Rect HintArea(platform::WindowHandle window) {
    auto sink = platform::qt::SinkFor(window);
    const QImage frame = sink ? sink->LatestFrame() : QImage();
    if (!sink || frame.isNull() || sink->Hint().empty()) return {};
    const QRect box = platform::qt::HintBox(frame.size(), 1, sink->Hint());
    return {box.left(), box.top(), box.right() + 1, box.bottom() + 1};
}

// The player acts on what the screen shows: the GUI side first carries out what game threads
// asked of it (a control enabled, a text set) before the widget is touched.
QWidget* ShownControl(platform::WindowHandle dialog, int control) {
    HostCatchUp();
    return Qt().WidgetOf(control ? Qt().GetDlgItem(dialog, control) : dialog);
}

bool ClickControl(platform::WindowHandle dialog, int control) {
    QWidget* w = ShownControl(dialog, control);
    if (!w) return false;
    QTest::mouseClick(w, Qt::LeftButton);
    return true;
}

bool TypeInto(platform::WindowHandle dialog, int control, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(ShownControl(dialog, control));
    if (!edit) return false;
    edit->setText(QString::fromStdString(text));
    return true;
}

bool PressKeyIn(platform::WindowHandle dialog, int control, std::uint32_t vk) {
    QWidget* w = ShownControl(dialog, control);
    if (!w) return false;
    Qt::Key key = Qt::Key_unknown;
    switch (vk) {
        case platform::VK_RETURN:
            key = Qt::Key_Return;
            break;
        case platform::VK_ESCAPE:
            key = Qt::Key_Escape;
            break;
        case platform::VK_SPACE:
            key = Qt::Key_Space;
            break;
        default:
            if (platform::VirtualKeyToChar(vk)) key = static_cast<Qt::Key>(vk);
    }
    if (key == Qt::Key_unknown) return false;
    if (control) w->setFocus();
    QTest::keyClick(w, key);
    return true;
}

bool ClickControlAt(platform::WindowHandle dialog, int control, platform::Point at) {
    QWidget* w = ShownControl(dialog, control);
    if (!w) return false;
    const QPoint local(at.x, at.y);
    QCursor::setPos(w->mapToGlobal(local));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, local);
    return true;
}

platform::Point ControlSize(platform::WindowHandle dialog, int control) {
    QWidget* w = Qt().WidgetOf(Qt().GetDlgItem(dialog, control));
    return w ? platform::Point{w->width(), w->height()} : platform::Point{};
}

bool CloseByPlayer(platform::WindowHandle window) {
    QWidget* w = Qt().WidgetOf(window);
    if (!w) return false;
    w->close();
    return true;
}

std::string ToolTipOf(platform::WindowHandle window) {
    QWidget* w = Qt().WidgetOf(window);
    return w ? w->toolTip().toStdString() : std::string();
}

bool MenuShown(platform::MenuHandle menu) {
    QMenu* m = Qt().QtMenuOf(menu);
    return m && m->isVisible();
}

void DismissMenu(platform::MenuHandle menu) {
    if (QMenu* m = Qt().QtMenuOf(menu)) m->hide();
}

bool DropFiles(platform::WindowHandle window, const std::vector<std::string>& paths) {
    QWidget* w = Qt().WidgetOf(window);
    if (!w) return false;
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path));
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
    return true;
}

void OnceShown(const std::string& title, std::function<void(platform::WindowHandle)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
        const platform::WindowHandle window = VisibleWindowTitled(title);
        if (!window) return;
        timer->stop();
        timer->deleteLater();
        act(window);
    });
    timer->start(20);
}

}  // namespace kivo::test
