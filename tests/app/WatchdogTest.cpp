// Watchdog: a deadline armed over a later one still fires, one disarmed never does.
#include "app/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace rowdeck {
namespace {

using namespace std::chrono_literals;

// While the thread sleeps until a far deadline, an arm with a near one
// wakes it: the near one fires, the far one, replaced, does not.
TEST(WatchdogTest, AnEarlierDeadlineArmedOverALaterOneFires) {
    Watchdog watchdog;
    std::promise<int> fired;
    watchdog.Arm(1h, [&] { fired.set_value(1); });
    std::this_thread::sleep_for(20ms);  // the thread now sleeps until the far deadline
    watchdog.Arm(10ms, [&] { fired.set_value(2); });
    std::future<int> which = fired.get_future();
    ASSERT_EQ(which.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(which.get(), 2);
    watchdog.Disarm();
}

// Armed again and again with a later deadline (a call a row), then
// disarmed: nothing fires, and a later arm still does.
TEST(WatchdogTest, ALaterDeadlineArmedOverAnEarlierOneAndDisarmedNeverFires) {
    Watchdog watchdog;
    std::atomic<bool> bFired{false};
    for (int i = 0; i < 1000; ++i) {
        watchdog.Arm(50ms + std::chrono::milliseconds(i), [&] { bFired = true; });
        watchdog.Disarm();
    }
    std::this_thread::sleep_for(200ms);  // past every deadline armed
    watchdog.Disarm();
    EXPECT_FALSE(bFired);
    std::promise<void> fired;
    watchdog.Arm(10ms, [&] { fired.set_value(); });
    EXPECT_EQ(fired.get_future().wait_for(30s), std::future_status::ready);
}

}  // namespace
}  // namespace rowdeck
