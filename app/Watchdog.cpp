// Watchdog: one waiting thread, a deadline and a generation count under one mutex.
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

void Watchdog::Arm(std::chrono::milliseconds timeout, std::function<void()> onExpiry) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + timeout;
        m_onExpiry = std::move(onExpiry);
        m_bArmed = true;
        ++m_nArmed;
    }
    m_changed.notify_all();
}

void Watchdog::Disarm() {
    {
        // An action under way ends first; what it armed is disarmed too.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_bRunning; });
        m_bArmed = false;
    }
    m_changed.notify_all();
}

void Watchdog::Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bEnding || m_bArmed; });
        if (m_bEnding) {
            return;
        }
        const std::uint64_t nArmed = m_nArmed;
        const bool bChanged = m_changed.wait_until(lock, m_deadline, [this, nArmed] {
            return m_bEnding || !m_bArmed || m_nArmed != nArmed;
        });
        if (bChanged) {
            continue;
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
