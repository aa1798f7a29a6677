// The message queues of game threads and thread posting.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Messages.h"
#include "resources/Ids.h"

namespace kivo::platform {
namespace {

TEST(MessageQueue, KeepsPostingOrderAndReportsQuitOnlyAfterEarlierMessages) {
    MessageQueue q(7);
    q.Post({kNoWindow, 1000, 1, 0});
    q.PostQuit(5);
    q.Post({kNoWindow, 1001, 2, 0});
    Message m;
    ASSERT_TRUE(q.Peek(m, false));
    EXPECT_EQ(m.id, 1000u);
    ASSERT_TRUE(q.Get(m));
    EXPECT_EQ(m.id, 1000u);
    ASSERT_TRUE(q.Get(m));
    EXPECT_EQ(m.id, 1001u);
    // Peeking at the quit request leaves it there; taking it ends the loop with its code.
    ASSERT_TRUE(q.Peek(m, false));
    EXPECT_EQ(m.id, WM_QUIT);
    EXPECT_FALSE(q.Get(m));
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(q.Peek(m, true));
}

TEST(MessageQueue, MouseMovesAtTheTailMergeButNotAcrossOtherMessages) {
    MessageQueue q(7);
    q.Post({1, WM_MOUSEMOVE, 1, 10});
    q.Post({1, WM_MOUSEMOVE, 1, 11});  // replaces the one before
    q.Post({1, WM_MOUSEMOVE, 0, 12});  // other key state: kept apart
    q.Post({1, WM_LBUTTONUP, 0, 12});
    q.Post({1, WM_MOUSEMOVE, 0, 13});
    q.Post({2, WM_MOUSEMOVE, 0, 14});  // another window
    std::vector<std::intptr_t> params;
    Message m;
    while (q.Peek(m, true)) params.push_back(m.lParam);
    EXPECT_EQ(params, (std::vector<std::intptr_t>{11, 12, 12, 13, 14}));
}

TEST(MessageQueue, WaitReturnsWhenAnotherThreadPosts) {
    MessageQueue q(7);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.Post({kNoWindow, 1234, 0, 0});
    });
    q.Wait();
    Message m;
    EXPECT_TRUE(q.Peek(m, true));
    EXPECT_EQ(m.id, 1234u);
    poster.join();
    EXPECT_FALSE(q.WaitFor(10));
}

TEST(MessageQueue, PostFrontPutsMessagesBackBeforeLaterOnes) {
    MessageQueue q(7);
    q.Post({kNoWindow, 3, 0, 0});
    q.PostFront({{kNoWindow, 1, 0, 0}, {kNoWindow, 2, 0, 0}});
    Message m;
    for (std::uint32_t id : {1u, 2u, 3u}) {
        ASSERT_TRUE(q.Peek(m, true));
        EXPECT_EQ(m.id, id);
    }
}

TEST(ThreadMessages, ThreadsGetDistinctIdsAndQueuesOnDemandThatEndWithThem) {
    const ThreadId self = CurrentThreadId();
    EXPECT_NE(self, kNoThread);
    EXPECT_EQ(self, CurrentThreadId());

    std::atomic<ThreadId> id{kNoThread};
    std::atomic<bool> checked{false}, queueMade{false}, release{false};
    std::atomic<std::uint32_t> got{0};
    std::thread game([&] {
        id = CurrentThreadId();
        while (!checked) std::this_thread::yield();
        MessageQueue& q = MessageQueue::Current();
        queueMade = true;
        Message m;
        if (q.Get(m)) got = m.id + static_cast<std::uint32_t>(m.wParam);
        while (!release) std::this_thread::yield();
    });
    while (id == kNoThread) std::this_thread::yield();
    EXPECT_NE(id.load(), self);
    // No queue yet: a post fails, as the main thread's retry loop expects.
    EXPECT_FALSE(PostThreadMessage(id, WM_COMMAND, command::kLoadGame, 0));
    checked = true;
    while (!queueMade) std::this_thread::yield();
    EXPECT_TRUE(PostThreadMessage(id, WM_COMMAND, command::kLoadGame, 0));
    while (got == 0) std::this_thread::yield();
    EXPECT_EQ(got.load(), WM_COMMAND + command::kLoadGame);
    release = true;
    game.join();
    EXPECT_FALSE(PostThreadMessage(id, WM_COMMAND, 1, 0));
    EXPECT_FALSE(PostThreadMessage(kNoThread, WM_COMMAND, 1, 0));
    EXPECT_EQ(MessageQueue::Find(id), nullptr);
}

TEST(ThreadMessages, APosterTakesTheMessagesOfItsThread) {
    const ThreadId fake = 0x7FFFFFF0;  // no real thread has this id
    EXPECT_FALSE(PostThreadMessage(fake, OpenGameMsg, 1, 0));
    std::vector<Message> seen;
    SetThreadPoster(fake, [&](const Message& m) { seen.push_back(m); });
    EXPECT_TRUE(PostThreadMessage(fake, OpenGameMsg, 1, 0));
    EXPECT_TRUE(PostToThread(fake, {42, WM_COMMAND, 5, 6}));
    SetThreadPoster(fake, nullptr);
    EXPECT_FALSE(PostThreadMessage(fake, GameEndedMsg, 0, 0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, OpenGameMsg);
    EXPECT_EQ(seen[0].window, kNoWindow);
    EXPECT_EQ(seen[1].window, 42u);
}

TEST(MessageParams, HalvesPackAndUnpackSigned) {
    const std::intptr_t l = MakeLParam(-3, 700);
    EXPECT_EQ(LoSigned(l), -3);
    EXPECT_EQ(HiSigned(l), 700);
    EXPECT_EQ(LoWord(static_cast<std::uintptr_t>(l)), 0xFFFD);
    EXPECT_EQ(HiWord(MakeWParam(command::kPauseGame, 1)), 1);
    EXPECT_EQ(LoWord(MakeWParam(command::kPauseGame, 1)), command::kPauseGame);
}

}  // namespace
}  // namespace kivo::platform
