#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <set>

#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt {

namespace {

// Long enough to gather the signals of one change, short against the display's settling.
constexpr int kBurstMs = 100;

}  // namespace

Message DisplayChangeMessage(const QScreen* screen) {
    Message m{kNoWindow, WM_DISPLAYCHANGE, 0, 0};
    if (!screen) return m;
    const QSize size = screen->size();
    const auto width = static_cast<std::uint32_t>(std::clamp(size.width(), 0, 0xFFFF));
    const auto height = static_cast<std::uint32_t>(std::clamp(size.height(), 0, 0xFFFF));
    m.wParam = static_cast<std::uintptr_t>(std::max(screen->depth(), 0));
    m.lParam = static_cast<std::intptr_t>(width | height << 16);
    return m;
}

ScreenChanges::ScreenChanges(QtWindowHost& host) : host_(host), timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setInterval(kBurstMs);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { PostNow(); });
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    // The connections go with the timer, so none outlives this object.
    QObject::connect(app, &QGuiApplication::screenAdded, timer_.get(), [this](QScreen* screen) {
        Watch(screen);
        Changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, timer_.get(), [this] { Changed(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, timer_.get(),
                     [this] { Changed(); });
    for (QScreen* screen : QGuiApplication::screens()) Watch(screen);
}

ScreenChanges::~ScreenChanges() = default;

void ScreenChanges::Watch(QScreen* screen) {
    if (!screen) return;
    QObject::connect(screen, &QScreen::geometryChanged, timer_.get(), [this] { Changed(); });
    QObject::connect(screen, &QScreen::refreshRateChanged, timer_.get(), [this] { Changed(); });
}

void ScreenChanges::Changed() {
    timer_->start();  // restarted by every signal of the burst
}

int ScreenChanges::PostNow() {
    const Message m = DisplayChangeMessage(QGuiApplication::primaryScreen());
    std::set<WindowHandle> done;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const WindowHandle window = host_.HandleOf(widget);
        // Only the host's own windows and dialogs (not a box or file dialog over one).
        if (window == kNoWindow || host_.WidgetOf(window) != widget || done.count(window)) continue;
        if (host_.PostMessage(window, m.id, m.wParam, m.lParam)) done.insert(window);
    }
    return static_cast<int>(done.size());
}

Application::Application(int& argc, char** argv) {
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(argc, argv);
    host_ = std::make_unique<QtWindowHost>();
    InstallHost(host_.get());
    screens_ = std::make_unique<ScreenChanges>(*host_);
}

QtWindowHost& Application::Host() {
    return *host_;
}

ThreadId Application::MainThread() const {
    return host_->MainThread();
}

Application::~Application() {
    screens_.reset();
    InstallHost(nullptr);
    host_.reset();
}

int Application::Run(std::function<void(const Message&)> handler) {
    return host_->RunMainLoop(std::move(handler));
}

}  // namespace kivo::platform::qt
