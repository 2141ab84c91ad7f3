// CBackgroundRunner: the worker thread, the local wait loop and the notice's clock.
#include "app/BackgroundRunner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "core/Error.h"
#include "dialogs/ConnectingDlg.h"

namespace rowdeck {

namespace {

using Clock = std::chrono::steady_clock;

// Fast work is waited for without an event loop at all.
constexpr std::chrono::milliseconds kQuickWait{15};
constexpr std::chrono::milliseconds kTick{100};

}  // namespace

std::string DurationText(std::chrono::milliseconds duration) {
    const long long nMs = duration.count();
    return nMs % 1000 == 0 ? std::to_string(nMs / 1000) + " s" : std::to_string(nMs) + " ms";
}

// What the waiting window thread and the thread doing the work share.
struct CBackgroundRunner::Waiter {
    std::mutex mutex;
    std::condition_variable finished;
    bool bDone = false;
    std::exception_ptr error;
    // Posts an empty event to the window thread, so its wait loop looks again.
    QObject* pWakeTarget = nullptr;

    void Finish(std::exception_ptr workError) {
        std::lock_guard<std::mutex> lock(mutex);
        error = std::move(workError);
        bDone = true;
        finished.notify_all();
        if (pWakeTarget != nullptr) {
            QMetaObject::invokeMethod(
                pWakeTarget, [] {}, Qt::QueuedConnection);
        }
    }
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        return finished.wait_for(lock, timeout, [this] { return bDone; });
    }
    bool IsDone() {
        std::lock_guard<std::mutex> lock(mutex);
        return bDone;
    }
    // Stops the wake-ups; the target is about to go.
    void Detach() {
        std::lock_guard<std::mutex> lock(mutex);
        pWakeTarget = nullptr;
    }

    // The state of the wait, touched only by the window thread.
    Clock::time_point callStart = Clock::now();
    bool bCancelled = false;
    bool bTimedOut = false;
    // Cancel counts only for work that can be stopped or left behind.
    bool bCancellable = false;
};

// One thread that runs the posted jobs one after another.
class CBackgroundRunner::CWorkerThread {
  public:
    CWorkerThread() : m_thread([this] { Loop(); }) {}
    ~CWorkerThread() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

  private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
                if (m_jobs.empty()) {
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_bStopping = false;
    std::thread m_thread;
};

CBackgroundRunner::CBackgroundRunner() : m_pWorker(std::make_unique<CWorkerThread>()) {}

CBackgroundRunner::~CBackgroundRunner() = default;

void CBackgroundRunner::BeginCall() {
    const Clock::time_point now = Clock::now();
    // A call long after the last one (a dialog ran between them) starts the
    // activity's clock again.
    if (m_bInActivity && (!m_bActivityCalled || now - m_lastCallEnd > kTick)) {
        m_bActivityCalled = true;
        m_activityStart = now;
        EndWait();
    }
}

void CBackgroundRunner::Run(const Task& task, const std::function<void()>& work) {
    BeginCall();
    auto pWaiter = std::make_shared<Waiter>();
    m_pWorker->Post([pWaiter, &work] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        pWaiter->Finish(error);
    });
    Wait(*pWaiter, task, false);
}

void CBackgroundRunner::RunAbandonable(const Task& task, std::function<void()> work) {
    BeginCall();
    auto pWaiter = std::make_shared<Waiter>();
    std::thread([pWaiter, work = std::move(work)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // What the work made goes now, on this thread, also when nobody waits.
        work = nullptr;
        pWaiter->Finish(error);
    }).detach();
    Wait(*pWaiter, task, true);
}

void CBackgroundRunner::Wait(Waiter& waiter, const Task& task, bool bAbandonable) {
    waiter.bCancellable = bAbandonable || static_cast<bool>(task.cancel);
    if (!waiter.WaitFor(kQuickWait)) {
        m_bBusy = true;
        QObject wakeTarget;
        {
            std::lock_guard<std::mutex> lock(waiter.mutex);
            waiter.pWakeTarget = &wakeTarget;
        }
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { Tick(waiter, task); });
        ticker.start(kTick);
        Tick(waiter, task);
        for (;;) {
            const bool bGivenUp = bAbandonable && (waiter.bCancelled || waiter.bTimedOut);
            if (bGivenUp || waiter.IsDone()) {
                break;
            }
            // Until the notice shows, input waits; from then the notice is
            // modal and the other windows take none.
            QCoreApplication::processEvents(m_pNotice ? QEventLoop::WaitForMoreEvents
                                                      : QEventLoop::WaitForMoreEvents |
                                                            QEventLoop::ExcludeUserInputEvents);
        }
        waiter.Detach();
        if (m_pNotice) {
            // The notice may outlive this call (an activity); its Cancel must not reach back.
            m_pNotice->SetCancelHandler({});
        }
        m_bBusy = false;
    }
    m_lastCallEnd = Clock::now();
    if (!m_bInActivity) {
        EndWait();
    }
    if (waiter.bCancelled) {
        throw CancelledError();
    }
    if (waiter.bTimedOut) {
        throw TimeoutError(task.strTimeoutText,
                           "SQLSTATE HYT00, time-out after " + DurationText(task.timeout),
                           "Rowdeck");
    }
    if (waiter.error) {
        std::rethrow_exception(waiter.error);
    }
}

void CBackgroundRunner::Tick(Waiter& waiter, const Task& task) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point shownSince = m_bInActivity ? m_activityStart : waiter.callStart;
    if (!m_pNotice && now - shownSince >= kNoticeDelay) {
        m_pNotice = std::make_unique<CConnectingDlg>(m_bInActivity ? m_strActivityCaption
                                                                   : task.strCaption);
    }
    if (m_pNotice) {
        m_pNotice->SetElapsedSeconds(static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(now - shownSince).count()));
        m_pNotice->SetCancelHandler([&waiter, &task] {
            waiter.bCancelled = waiter.bCancellable;
            if (task.cancel) {
                task.cancel();
            }
        });
    }
    if (task.timeout.count() > 0 && !waiter.bCancelled && now - waiter.callStart >= task.timeout) {
        waiter.bTimedOut = true;
    }
    // Repeated: a driver may miss a cancel that comes between two of its steps.
    if ((waiter.bCancelled || waiter.bTimedOut) && task.cancel) {
        task.cancel();
    }
}

void CBackgroundRunner::EndWait() {
    m_pNotice.reset();
}

CBackgroundRunner::CActivity::CActivity(CBackgroundRunner& runner, std::string strCaption)
    : m_runner(runner) {
    runner.m_bInActivity = true;
    runner.m_bActivityCalled = false;
    runner.m_strActivityCaption = std::move(strCaption);
}

CBackgroundRunner::CActivity::~CActivity() {
    m_runner.m_bInActivity = false;
    m_runner.EndWait();
}

}  // namespace rowdeck
