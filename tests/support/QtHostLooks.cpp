// What the Qt host shows of its windows, for logic tests run on it: the latest frame of a
// window's picture, the visible top-level widgets by title, the pointer's clip.
#include <QApplication>
#include <QImage>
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

}  // namespace kivo::test
