#include "platform/Messages.h"

#include <atomic>
#include <chrono>
#include <unordered_map>

namespace kivo::platform {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::weak_ptr<MessageQueue>> queues;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadPoster>> posters;
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // outlives every thread's queue holder
    return *registry;
}

// Owns the calling thread's queue and takes it out of the registry when the thread ends.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder() {
        if (!queue) return;
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        r.queues.erase(queue->Thread());
    }
};

thread_local QueueHolder tQueue;

std::shared_ptr<ThreadPoster> PosterFor(ThreadId thread) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.posters.find(thread);
    return it == r.posters.end() ? nullptr : it->second;
}

}  // namespace

ThreadId CurrentThreadId() {
    static std::atomic<ThreadId> next{1};
    thread_local ThreadId id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

MessageQueue& MessageQueue::Current() {
    if (!tQueue.queue) {
        auto queue = std::make_shared<MessageQueue>(CurrentThreadId());
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        r.queues[queue->Thread()] = queue;
        tQueue.queue = std::move(queue);
    }
    return *tQueue.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::Find(ThreadId thread) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.queues.find(thread);
    return it == r.queues.end() ? nullptr : it->second.lock();
}

void MessageQueue::Post(const Message& message) {
    {
        std::lock_guard lock(mutex_);
        if (message.id == WM_MOUSEMOVE && !messages_.empty()) {
            Message& last = messages_.back();
            if (last.id == WM_MOUSEMOVE && last.window == message.window &&
                last.wParam == message.wParam) {
                last = message;
                return;  // the waiter was woken by the message replaced
            }
        }
        messages_.push_back(message);
    }
    cv_.notify_all();
}

void MessageQueue::PostQuit(int code) {
    {
        std::lock_guard lock(mutex_);
        quit_ = code;
    }
    cv_.notify_all();
}

void MessageQueue::PostFront(const std::vector<Message>& messages) {
    if (messages.empty()) return;
    {
        std::lock_guard lock(mutex_);
        messages_.insert(messages_.begin(), messages.begin(), messages.end());
    }
    cv_.notify_all();
}

bool MessageQueue::TakeLocked(Message& message, bool remove) {
    if (!messages_.empty()) {
        message = messages_.front();
        if (remove) messages_.pop_front();
        return true;
    }
    if (quit_) {
        message = Message{kNoWindow, WM_QUIT, static_cast<std::uintptr_t>(*quit_), 0};
        if (remove) quit_.reset();
        return true;
    }
    return false;
}

bool MessageQueue::Peek(Message& message, bool remove) {
    std::lock_guard lock(mutex_);
    return TakeLocked(message, remove);
}

void MessageQueue::Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !messages_.empty() || quit_.has_value(); });
}

bool MessageQueue::WaitFor(std::uint32_t ms) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms),
                        [&] { return !messages_.empty() || quit_.has_value(); });
}

bool MessageQueue::Get(Message& message) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return !messages_.empty() || quit_.has_value(); });
    TakeLocked(message, true);
    return message.id != WM_QUIT;
}

std::size_t MessageQueue::Size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

bool PostToThread(ThreadId thread, const Message& message) {
    if (thread == kNoThread) return false;
    if (auto poster = PosterFor(thread)) {
        (*poster)(message);
        return true;
    }
    auto queue = MessageQueue::Find(thread);
    if (!queue) return false;
    queue->Post(message);
    return true;
}

bool PostThreadMessage(ThreadId thread, std::uint32_t id, std::uintptr_t wParam,
                       std::intptr_t lParam) {
    return PostToThread(thread, Message{kNoWindow, id, wParam, lParam});
}

void SetThreadPoster(ThreadId thread, ThreadPoster poster) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    if (poster)
        r.posters[thread] = std::make_shared<ThreadPoster>(std::move(poster));
    else
        r.posters.erase(thread);
}

bool HasThreadPoster(ThreadId thread) {
    return PosterFor(thread) != nullptr;
}

}  // namespace kivo::platform
