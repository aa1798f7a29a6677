#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <exception>

#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt {

Application::Application(int& argc, char** argv) {
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(argc, argv);
    host_ = std::make_unique<QtWindowHost>();
    InstallHost(host_.get());
}

QtWindowHost& Application::Host() {
    return *host_;
}

ThreadId Application::MainThread() const {
    return host_->MainThread();
}

Application::~Application() {
    InstallHost(nullptr);
    host_.reset();
}

int Application::Run(std::function<void(const Message&)> handler) {
    QEventLoop loop;
    int code = 0;
    bool quit = false;
    std::exception_ptr error;
    host_->SetThreadMessageHandler([&](const Message& m) {
        if (m.id == WM_QUIT) {
            code = static_cast<int>(m.wParam);
            quit = true;
            // Later messages wait in the host for the next Run.
            host_->SetThreadMessageHandler(nullptr);
            loop.exit(0);
            return;
        }
        try {
            handler(m);
        } catch (...) {
            error = std::current_exception();
            quit = true;
            loop.exit(0);
        }
    });
    if (!quit) loop.exec();
    host_->SetThreadMessageHandler(nullptr);
    if (error) std::rethrow_exception(error);
    return code;
}

}  // namespace kivo::platform::qt
