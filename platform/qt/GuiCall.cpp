#include "platform/qt/GuiCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <set>

namespace kivo::platform::qt {
namespace {

struct Calls {
    std::mutex mutex;
    QPointer<QObject> context;
    bool stopped = false;
    std::set<std::shared_ptr<detail::Waiter>> waiting;
};

Calls& TheCalls() {
    static Calls* calls = new Calls;  // used by threads that may outlive static destruction
    return *calls;
}

}  // namespace

void StartGuiCalls() {
    Calls& c = TheCalls();
    std::lock_guard lock(c.mutex);
    if (!c.context) c.context = new QObject(QCoreApplication::instance());
    c.stopped = false;
}

void StopGuiCalls() {
    Calls& c = TheCalls();
    std::set<std::shared_ptr<detail::Waiter>> waiting;
    QPointer<QObject> context;
    {
        std::lock_guard lock(c.mutex);
        c.stopped = true;
        waiting.swap(c.waiting);
        context = c.context;
    }
    for (const auto& w : waiting) w->Finish();
    // Calls still queued refer to a host that is going away: they never run.
    if (context && OnGuiThread()) QCoreApplication::removePostedEvents(context, QEvent::MetaCall);
}

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
// The calling thread's posted calls that have not run; shared with the calls themselves, which
// may run after the thread has ended.
const std::shared_ptr<std::atomic<long>>& PendingOfThisThread() {
    thread_local const auto pending = std::make_shared<std::atomic<long>>(0);
    return pending;
}
}  // namespace

bool PostToGui(std::function<void()> f) {
    Calls& c = TheCalls();
    std::lock_guard lock(c.mutex);
    if (c.stopped || !c.context) return false;
    std::shared_ptr<std::atomic<long>> pending = PendingOfThisThread();
    pending->fetch_add(1, std::memory_order_relaxed);
    auto call = [f = std::move(f), pending] {
        struct Done {
            std::atomic<long>& count;
            ~Done() { count.fetch_sub(1, std::memory_order_release); }
        } done{*pending};
        f();
    };
    if (QMetaObject::invokeMethod(c.context.data(), std::move(call), Qt::QueuedConnection))
        return true;
    pending->fetch_sub(1, std::memory_order_relaxed);
    return false;
}

bool PostedCallsPending() {
    return PendingOfThisThread()->load(std::memory_order_acquire) != 0;
}

void PumpGuiUntil(const std::function<bool()>& done) {
    // The timer wakes the wait now and then, in case done() turns true without an event.
    QTimer wake;
    wake.start(20);
    while (!done()) {
        // Posted calls first, explicitly: inside a handler of a posted event the event loop
        // would leave later posted events for the outer loop.
        QCoreApplication::sendPostedEvents();
        if (done()) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

namespace detail {
void Register(const std::shared_ptr<Waiter>& waiter) {
    Calls& c = TheCalls();
    bool stopped;
    {
        std::lock_guard lock(c.mutex);
        stopped = c.stopped;
        if (!stopped) c.waiting.insert(waiter);
    }
    if (stopped) waiter->Finish();
}
void Unregister(const std::shared_ptr<Waiter>& waiter) {
    Calls& c = TheCalls();
    std::lock_guard lock(c.mutex);
    c.waiting.erase(waiter);
}
}  // namespace detail

}  // namespace kivo::platform::qt
