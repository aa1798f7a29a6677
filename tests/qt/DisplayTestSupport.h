// Shared pieces of the display tests: a window with a registered picture, a small host that
// maps screen positions through the picture, running "game" work on another thread, and
// comparing a grabbed picture with expected colours.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConsoleHost.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::test {

// A top-level window whose whole client area is a PictureWidget registered under a handle.
class PictureWindow {
  public:
    explicit PictureWindow(QSize clientSize, QPoint pos = QPoint(0, 0)) {
        static std::atomic<platform::WindowHandle> next{0x7100};
        handle_ = next.fetch_add(1);
        top_ = std::make_unique<QWidget>();
        top_->setWindowFlag(Qt::FramelessWindowHint);
        picture_ = new platform::qt::PictureWidget(top_.get());
        top_->setFixedSize(clientSize);
        picture_->setGeometry(0, 0, clientSize.width(), clientSize.height());
        top_->move(pos);
        top_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(top_.get()));
        platform::qt::RegisterPicture(handle_, picture_);
    }
    ~PictureWindow() { platform::qt::UnregisterPicture(handle_); }

    platform::WindowHandle Handle() const { return handle_; }
    platform::qt::PictureWidget* Picture() const { return picture_; }
    QWidget* Top() const { return top_.get(); }
    // The screen position of the client origin, as the game asks the host for it (the
    // playfield's top-left pixel, in full screen too).
    platform::Point ClientOrigin() const {
        QPoint p = picture_->mapToGlobal(picture_->MapFromClient(QPoint(0, 0)));
        return {p.x(), p.y()};
    }
    QImage Grab() const { return picture_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  private:
    platform::WindowHandle handle_;
    std::unique_ptr<QWidget> top_;
    platform::qt::PictureWidget* picture_;
};

// Answers the few host calls the surface makes, mapping screen to client through the picture
// registry, and records the messages sent to windows.
class PictureHost : public platform::ConsoleHost {
  public:
    platform::Point ScreenToClient(platform::WindowHandle window, platform::Point p) override {
        auto sink = platform::qt::SinkFor(window);
        if (!sink) return p;
        const QPoint c = sink->ScreenToClient(QPoint(p.x, p.y));
        return {c.x(), c.y()};
    }
    std::intptr_t SendMessage(platform::WindowHandle window, std::uint32_t id,
                              std::uintptr_t wParam, std::intptr_t lParam) override {
        std::lock_guard lock(mutex_);
        sent_.push_back({window, id, wParam, lParam});
        return 0;
    }
    struct Sent {
        platform::WindowHandle window;
        std::uint32_t id;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    std::vector<Sent> SentMessages() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

// Runs work on a thread of its own, as a game thread does, and waits for it WITHOUT serving
// the GUI thread's events: work that waited for the GUI thread would time out here.
inline ::testing::AssertionResult RunOnGameThread(
    const std::function<void()>& work, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        thread.detach();
        return ::testing::AssertionFailure() << "the game thread waited for the GUI thread";
    }
    thread.join();
    done.get();
    return ::testing::AssertionSuccess();
}

// The largest rectangle of logical's aspect inside a widget of the given size, centred.
inline QRect FitInside(QSize widget, QSize logical) {
    const double k = std::min(double(widget.width()) / logical.width(),
                              double(widget.height()) / logical.height());
    const int w = static_cast<int>(logical.width() * k + 1e-9);
    const int h = static_cast<int>(logical.height() * k + 1e-9);
    return QRect((widget.width() - w) / 2, (widget.height() - h) / 2, w, h);
}

// Serves the GUI thread's events for a while (posted updates, window state changes).
inline void ServeEvents(int ms = 50) {
    QTest::qWait(ms);
}

// Counts the pixels of shot inside (x0, y0, w × scale, h × scale) that differ from
// expected(sx, sy) for the source pixel they show; describes the first one in *first.
inline long CountMismatches(const QImage& shot, int x0, int y0, int w, int h, int scale,
                            const std::function<QRgb(int, int)>& expected, std::string* first) {
    long bad = 0;
    for (int y = 0; y < h * scale; ++y) {
        if (y0 + y >= shot.height()) return bad + long{w} * scale * (h * scale - y);
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y0 + y));
        for (int x = 0; x < w * scale; ++x) {
            const QRgb want = expected(x / scale, y / scale) | 0xFF000000u;
            const QRgb got = x0 + x < shot.width() ? row[x0 + x] : 0;
            if (got != want) {
                if (bad == 0 && first)
                    *first = "at (" + std::to_string(x0 + x) + "," + std::to_string(y0 + y) +
                             ") got " + std::to_string(got) + " want " + std::to_string(want);
                ++bad;
            }
        }
    }
    return bad;
}

}  // namespace kivo::test
