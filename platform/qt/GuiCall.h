// Calls from any thread onto the GUI thread. Posted calls run later, in the order they were
// posted; blocking calls wait for the GUI thread's answer (or run at once on the GUI thread
// itself). The GUI thread never waits for another thread. Once the GUI side has shut down,
// waiting calls return a default value instead of hanging.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace kivo::platform::qt {

// The object that runs posted calls; made on the GUI thread by StartGuiCalls.
void StartGuiCalls();
// Abandons every waiting call and refuses new ones (they return defaults).
void StopGuiCalls();
bool OnGuiThread();
// Queues f on the GUI thread; false (and f dropped) when the GUI side is not running.
bool PostToGui(std::function<void()> f);
// Whether calls that the calling thread posted have yet to run (or were dropped unrun). While
// none is pending, what the GUI thread publishes for other threads already reflects them.
bool PostedCallsPending();
// Runs the GUI event loop until done() holds (GUI thread only).
void PumpGuiUntil(const std::function<bool()>& done);

namespace detail {
// One call waited for by one thread.
class Waiter {
  public:
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
    }
    bool Done() {
        std::lock_guard lock(mutex_);
        return done_;
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return done_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};
void Register(const std::shared_ptr<Waiter>& waiter);
void Unregister(const std::shared_ptr<Waiter>& waiter);
}  // namespace detail

// Runs start on the GUI thread with a reply function and waits until reply is called (from the
// GUI thread, at once or later, e.g. when a box closes). On the GUI thread the event loop runs
// while it waits. Returns R{} if the GUI side stops first.
template <class R>
R AwaitOnGui(std::function<void(std::function<void(R)> reply)> start) {
    struct State {
        std::mutex mutex;
        std::optional<R> value;
    };
    auto state = std::make_shared<State>();
    auto waiter = std::make_shared<detail::Waiter>();
    auto reply = [state, waiter](R value) {
        {
            std::lock_guard lock(state->mutex);
            if (state->value) return;  // answered once only
            state->value = std::move(value);
        }
        waiter->Finish();
    };
    if (OnGuiThread()) {
        start(reply);
        PumpGuiUntil([&] { return waiter->Done(); });
    } else {
        detail::Register(waiter);
        if (PostToGui([start = std::move(start), reply] { start(reply); })) waiter->Wait();
        detail::Unregister(waiter);
    }
    std::lock_guard lock(state->mutex);
    return state->value ? std::move(*state->value) : R{};
}

// Runs f on the GUI thread and returns its result.
template <class F>
auto CallOnGui(F f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (OnGuiThread()) return f();
    if constexpr (std::is_void_v<R>) {
        AwaitOnGui<bool>([f = std::move(f)](std::function<void(bool)> reply) mutable {
            f();
            reply(true);
        });
    } else {
        return AwaitOnGui<R>(
            [f = std::move(f)](std::function<void(R)> reply) mutable { reply(f()); });
    }
}

}  // namespace kivo::platform::qt
