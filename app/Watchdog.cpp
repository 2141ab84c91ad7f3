// Watchdog: one waiting thread and its deadline under one mutex.
#include "app/Watchdog.h"

#include <utility>

namespace rowdeck {

Watchdog::Watchdog() : m_thread([this] { Watch(); }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bEnding = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// A call armed row after row would wake the thread on every arm and cost two
// context switches a row: the thread is woken only when the new deadline
// comes before the one it sleeps until. Otherwise it wakes at that one,
// finds the deadline moved on and sleeps again.
void Watchdog::Arm(std::chrono::milliseconds timeout, std::function<void()> onExpiry) {
    bool bWake = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + timeout;
        m_onExpiry = std::move(onExpiry);
        m_bArmed = true;
        bWake = !m_bSleeping || m_deadline < m_sleepUntil;
    }
    if (bWake) {
        m_changed.notify_all();
    }
}

void Watchdog::Disarm() {
    // An action under way ends first; what it armed is disarmed too. A
    // thread asleep until a deadline is left to wake then and find nothing.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_bRunning; });
    m_bArmed = false;
}

void Watchdog::Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bEnding || m_bArmed; });
        if (m_bEnding) {
            return;
        }
        if (std::chrono::steady_clock::now() < m_deadline) {
            m_sleepUntil = m_deadline;
            m_bSleeping = true;
            m_changed.wait_until(lock, m_sleepUntil);
            m_bSleeping = false;
            continue;  // whatever woke it, the state is read again
        }
        // Expired: the action runs without the lock, so it may arm again.
        m_bArmed = false;
        m_bRunning = true;
        std::function<void()> onExpiry = std::move(m_onExpiry);
        lock.unlock();
        onExpiry();
        lock.lock();
        m_bRunning = false;
        m_changed.notify_all();
    }
}

}  // namespace rowdeck
