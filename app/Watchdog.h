// Watchdog: a thread that runs an action when an armed deadline passes before it is disarmed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace rowdeck {

// For calls that may block in a driver with no time-out of their own. Arm
// before the call, Disarm after it; when the deadline passes first,
// onExpiry runs on the watchdog's thread (once per Arm) while the call still
// blocks. The thread ends with the object.
class Watchdog {
  public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Replaces the deadline armed before, if any. onExpiry may arm again.
    void Arm(std::chrono::milliseconds timeout, std::function<void()> onExpiry);
    // Waits for an onExpiry that runs, then disarms; after it no onExpiry
    // runs until the next Arm. Not to be called from onExpiry.
    void Disarm();

  private:
    void Watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline{};
    std::function<void()> m_onExpiry;
    // The deadline the thread sleeps until while m_bSleeping.
    std::chrono::steady_clock::time_point m_sleepUntil{};
    bool m_bSleeping = false;
    bool m_bArmed = false;
    bool m_bRunning = false;  // onExpiry runs
    bool m_bEnding = false;
    std::thread m_thread;  // last: it starts once every member above exists
};

}  // namespace rowdeck
