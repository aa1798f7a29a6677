// Messages and per-thread message queues.
//
// Every game thread has a queue of its own, made the first time the thread asks for it. Any
// thread may post into it; only its own thread takes messages out. The main thread has no queue
// of this kind: a poster installed for it (the Qt backend's) hands each message to its event
// loop instead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Types.h"

namespace kivo::platform {

// A thread as the message layer knows it; never 0.
using ThreadId = std::uint32_t;
inline constexpr ThreadId kNoThread = 0;

// Message ids beyond those in Types.h.
inline constexpr std::uint32_t WM_SETTEXT = 0x000C;
inline constexpr std::uint32_t WM_GETTEXT = 0x000D;
inline constexpr std::uint32_t WM_GETTEXTLENGTH = 0x000E;
inline constexpr std::uint32_t WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_INITMENU = 0x0116;
// A submenu is about to show: wParam the menu, lParam its position in the menu it opens from.
inline constexpr std::uint32_t WM_INITMENUPOPUP = 0x0117;
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t BM_GETCHECK = 0x00F0;
inline constexpr std::uint32_t BM_SETCHECK = 0x00F1;

// Thread messages to the main thread.
inline constexpr std::uint32_t OpenGameMsg = WM_USER + 8;   // 1032
inline constexpr std::uint32_t GameEndedMsg = WM_USER + 9;  // 1033

struct Message {
    WindowHandle window = kNoWindow;  // kNoWindow: a thread message
    std::uint32_t id = WM_NULL;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

constexpr std::uint16_t LoWord(std::uintptr_t v) {
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
constexpr std::uint16_t HiWord(std::uintptr_t v) {
    return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}
constexpr std::uintptr_t MakeWParam(std::uint32_t lo, std::uint32_t hi) {
    return static_cast<std::uintptr_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
// Two 16-bit halves, each taken as the low 16 bits of a (possibly negative) number.
constexpr std::intptr_t MakeLParam(std::int32_t lo, std::int32_t hi) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                                      ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
// The signed 16-bit halves of an lParam made by MakeLParam.
constexpr std::int16_t LoSigned(std::intptr_t v) {
    return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(v)));
}
constexpr std::int16_t HiSigned(std::intptr_t v) {
    return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(v)));
}

// The calling thread's id, given out on first use and kept for the thread's life.
ThreadId CurrentThreadId();

class MessageQueue {
  public:
    explicit MessageQueue(ThreadId thread) : thread_(thread) {}
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, made on first use; it goes away when the thread ends.
    static MessageQueue& Current();
    // The queue of a thread, or null when it has none (not yet made, or the thread has ended).
    static std::shared_ptr<MessageQueue> Find(ThreadId thread);

    ThreadId Thread() const { return thread_; }

    // Appends a message; any thread. A mouse move replaces a mouse move at the tail for the
    // same window and key state, so a fast pointer cannot flood a game that takes one message
    // per frame.
    void Post(const Message& message);
    // Asks the loop to end with code: Get and Peek report WM_QUIT (wParam = code) once every
    // message posted before has been taken.
    void PostQuit(int code);
    // Puts messages back at the head of the queue, in the order given (a nested loop returns
    // what it did not handle).
    void PostFront(const std::vector<Message>& messages);

    // The next message without waiting; false when there is none. With remove it is taken.
    bool Peek(Message& message, bool remove);
    // Waits until a message (or the quit request) is there, without taking it.
    void Wait();
    // As Wait, at most ms milliseconds; true when something is there.
    bool WaitFor(std::uint32_t ms);
    // Takes the next message, waiting for one. False when it is WM_QUIT.
    bool Get(Message& message);

    std::size_t Size() const;

  private:
    bool TakeLocked(Message& message, bool remove);

    const ThreadId thread_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Message> messages_;
    std::optional<int> quit_;
};

// Posts a thread message (no window) to a thread; false when the thread has no queue (yet).
bool PostThreadMessage(ThreadId thread, std::uint32_t id, std::uintptr_t wParam,
                       std::intptr_t lParam);
// Posts a whole message (window included) to a thread; false when it has no queue.
bool PostToThread(ThreadId thread, const Message& message);

// A thread whose messages are taken by another loop (the main thread's event loop). While a
// poster is installed, posts to that thread go to it instead of to a queue. The poster is
// called on the posting thread and must not block. An empty poster removes it.
using ThreadPoster = std::function<void(const Message&)>;
void SetThreadPoster(ThreadId thread, ThreadPoster poster);
bool HasThreadPoster(ThreadId thread);

}  // namespace kivo::platform
