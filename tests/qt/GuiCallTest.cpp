// Calls onto the GUI thread: order, direct calls on the GUI thread, and no hang at shutdown.
#include "HostTestSupport.h"
#include "platform/qt/GuiCall.h"

namespace kivo::platform::qt::test {
namespace {

TEST(GuiCall, PostedAndWaitingCallsRunInTheOrderTheyWereMade) {
    StartGuiCalls();
    std::vector<int> order;  // GUI thread only
    std::atomic<int> last{0};
    std::thread caller([&] {
        PostToGui([&] { order.push_back(1); });
        PostToGui([&] { order.push_back(2); });
        last = CallOnGui([&] {
            order.push_back(3);
            return static_cast<int>(order.size());
        });
    });
    ASSERT_TRUE(SpinUntil([&] { return last != 0; }));
    caller.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(last.load(), 3);
    // On the GUI thread itself the call runs at once.
    EXPECT_EQ(CallOnGui([] { return 7; }), 7);
}

TEST(GuiCall, AWaitingCallReturnsADefaultWhenTheGuiSideStops) {
    StartGuiCalls();
    std::atomic<bool> returned{false};
    std::atomic<int> value{-1};
    std::thread caller([&] {
        value = CallOnGui([] { return 5; });  // the GUI thread does not get to it
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    StopGuiCalls();
    caller.join();
    EXPECT_EQ(value.load(), 0);
    EXPECT_FALSE(PostToGui([] {}));
    StartGuiCalls();
    EXPECT_TRUE(PostToGui([] {}));
}

}  // namespace
}  // namespace kivo::platform::qt::test
