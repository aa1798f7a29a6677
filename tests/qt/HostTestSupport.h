// Test support for the window host: a host per test, a game-like thread with its own loop, and
// waiting on the GUI thread while it keeps serving calls.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ProgramResources.h"
#include "platform/Messages.h"
#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt::test {

// Runs the GUI event loop until done() holds or ms pass; returns done().
inline bool SpinUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return done();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One call of a window or dialog procedure.
struct Call {
    WindowHandle window;
    std::uint32_t id;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    ThreadId thread;
};

// A thread with a message loop like the game's: dialogs first, then accelerators, then the
// window procedure. Work is handed to it with Run.
class GameThread {
  public:
    explicit GameThread(QtWindowHost& host) : host_(host) {
        thread_ = std::thread([this] { Loop(); });
        SpinUntil([&] { return id_.load() != kNoThread; });
    }
    ~GameThread() { Stop(); }

    void Stop() {
        if (!thread_.joinable()) return;
        PostThreadMessage(id_, WM_QUIT, 0, 0);
        // The thread may be inside a blocking host call: keep serving until it is done.
        SpinUntil([&] { return finished_.load(); }, 10000);
        thread_.join();
    }

    ThreadId Id() const { return id_; }

    // Runs f on the game thread and returns its result; the GUI keeps running meanwhile.
    template <class F>
    auto Run(F f) -> decltype(f()) {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        auto future = task->get_future();
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back([task] { (*task)(); });
        }
        PostThreadMessage(id_, kRunMsg, 0, 0);
        SpinUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            10000);
        return future.get();
    }
    // Starts f on the game thread without waiting for it.
    void Start(std::function<void()> f) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(f));
        }
        PostThreadMessage(id_, kRunMsg, 0, 0);
    }

    // Dialogs whose messages the loop routes first; the window whose accelerators it translates.
    void AddDialog(WindowHandle d) {
        std::lock_guard lock(mutex_);
        dialogs_.push_back(d);
    }
    void SetAccelerators(WindowHandle window, AcceleratorHandle table) {
        std::lock_guard lock(mutex_);
        accelWindow_ = window;
        accel_ = table;
    }

    // Every message the loop took, in order (thread messages included).
    std::vector<Message> Taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    // Waits (serving the GUI) until a taken message satisfies pred.
    bool WaitTaken(const std::function<bool(const Message&)>& pred, int ms = 5000) {
        return SpinUntil(
            [&] {
                for (const Message& m : Taken())
                    if (pred(m)) return true;
                return false;
            },
            ms);
    }
    void ClearTaken() {
        std::lock_guard lock(mutex_);
        taken_.clear();
    }

    static constexpr std::uint32_t kRunMsg = WM_USER + 500;

  private:
    void Loop() {
        MessageQueue& q = MessageQueue::Current();
        id_ = CurrentThreadId();
        Message m;
        while (q.Get(m)) {
            if (m.window == kNoWindow && m.id == kRunMsg) {
                std::vector<std::function<void()>> tasks;
                {
                    std::lock_guard lock(mutex_);
                    tasks.swap(tasks_);
                }
                for (auto& t : tasks) t();
                continue;
            }
            std::vector<WindowHandle> dialogs;
            WindowHandle accelWindow;
            AcceleratorHandle accel;
            {
                std::lock_guard lock(mutex_);
                taken_.push_back(m);
                dialogs = dialogs_;
                accelWindow = accelWindow_;
                accel = accel_;
            }
            if (m.window == kNoWindow) continue;
            bool done = false;
            for (WindowHandle d : dialogs)
                if (host_.IsWindow(d) && host_.IsDialogMessage(d, m)) {
                    done = true;
                    break;
                }
            if (!done && accel && host_.TranslateAccelerator(accelWindow, accel, m)) done = true;
            if (!done) host_.DispatchMessage(m);
        }
        finished_ = true;
    }

    QtWindowHost& host_;
    std::thread thread_;
    std::atomic<ThreadId> id_{kNoThread};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<Message> taken_;
    std::vector<WindowHandle> dialogs_;
    WindowHandle accelWindow_ = kNoWindow;
    AcceleratorHandle accel_ = 0;
};

// A host for one test, with a window class whose procedure records its calls.
class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<QtWindowHost>();
        host_->SetResources(ProgramResources());
        TheAutoAnswers().Clear();
        WindowHost::WindowClass cls;
        cls.name = "MainWndClass";
        cls.menuResource = 102;
        cls.proc = [this](WindowHandle w, std::uint32_t id, std::uintptr_t wp, std::intptr_t lp) {
            {
                std::lock_guard lock(callsMutex_);
                calls_.push_back({w, id, wp, lp, CurrentThreadId()});
            }
            return host_->DefWindowProc(w, id, wp, lp);
        };
        ASSERT_TRUE(host_->RegisterClass(cls));
    }
    void TearDown() override {
        TheAutoAnswers().Clear();
        host_.reset();
    }

    // A game window made on the given thread, shown.
    WindowHandle MakeWindow(GameThread& game, int clientW = 200, int clientH = 150) {
        return game.Run([&] {
            WindowHost::CreateParams p;
            p.className = "MainWndClass";
            p.title = "KivoGame0";
            p.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
            p.exStyle = WS_EX_ACCEPTFILES;
            p.width = 100;
            p.height = 100;
            const WindowHandle w = host_->CreateWindowEx(p);
            const Rect outer = host_->AdjustWindowRect(w, Rect{0, 0, clientW, clientH}, true);
            host_->SetWindowPos(w, kNoWindow, 0, 0, outer.right - outer.left,
                                outer.bottom - outer.top,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            host_->ShowWindow(w, SW_SHOWNORMAL);
            return w;
        });
    }

    std::vector<Call> Calls(std::uint32_t id) {
        std::lock_guard lock(callsMutex_);
        std::vector<Call> out;
        for (const Call& c : calls_)
            if (c.id == id) out.push_back(c);
        return out;
    }
    bool WaitCall(std::uint32_t id, std::size_t count = 1, int ms = 5000) {
        return SpinUntil([&] { return Calls(id).size() >= count; }, ms);
    }

    std::unique_ptr<QtWindowHost> host_;
    std::mutex callsMutex_;
    std::vector<Call> calls_;
};

}  // namespace kivo::platform::qt::test
