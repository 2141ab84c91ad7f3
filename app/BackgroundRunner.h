// CBackgroundRunner: runs blocking work off the window thread, with the notice and its Cancel.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace rowdeck {

class CConnectingDlg;

// "30 s" for whole seconds, "250 ms" otherwise.
std::string DurationText(std::chrono::milliseconds duration);

// Work that blocks (a connect, a query, a fetch) runs on a worker thread
// while the window thread waits in a local event loop, so the window keeps
// painting. User input is held back until, after kNoticeDelay, the notice
// (CConnectingDlg) shows what runs, the seconds so far and Cancel; from then
// the notice is application-modal, so the other windows take no input.
// Each call returns only when its work is over, so to its caller it is a
// synchronous call. Calls do not nest.
class CBackgroundRunner {
  public:
    static constexpr std::chrono::milliseconds kNoticeDelay{300};

    struct Task {
        // What the notice says, e.g. "Connecting to SQL Server...".
        std::string strCaption;
        // Asks the work to stop; called on the window thread after Cancel or
        // the time-out, and again at every tick until the work has returned.
        // Empty: the work cannot be stopped (see RunAbandonable).
        std::function<void()> cancel;
        // 0: none. When it passes, the task ends with a TimeoutError.
        std::chrono::milliseconds timeout{0};
        // The description of that TimeoutError.
        std::string strTimeoutText;
    };

    CBackgroundRunner();
    ~CBackgroundRunner();
    CBackgroundRunner(const CBackgroundRunner&) = delete;
    CBackgroundRunner& operator=(const CBackgroundRunner&) = delete;

    // Runs work on the worker thread and waits for it. Its exception is
    // thrown here. After Cancel (CancelledError) or the time-out
    // (TimeoutError) task.cancel is called and the error is thrown once work
    // has returned, whatever work's own outcome.
    void Run(const Task& task, const std::function<void()>& work);

    // Runs work on a thread of its own. Cancel and the time-out return at
    // once (CancelledError, TimeoutError) and leave work to end in the
    // background: it must own everything it touches (capture by value), and
    // what it made is dropped with it.
    void RunAbandonable(const Task& task, std::function<void()> work);

    // True while a call waits; the window layer's idle work must not run then.
    bool IsBusy() const { return m_bBusy; }

    // While an activity lives, the calls made under it share one notice with
    // its caption, and its time counts from the first of them: a move that
    // runs several queries shows one notice and one clock. A call that comes
    // long after the one before (a dialog ran between them) starts anew.
    class CActivity {
      public:
        CActivity(CBackgroundRunner& runner, std::string strCaption);
        ~CActivity();
        CActivity(const CActivity&) = delete;
        CActivity& operator=(const CActivity&) = delete;

      private:
        CBackgroundRunner& m_runner;
    };

    // The notice on screen, or null.
    CConnectingDlg* GetNotice() const { return m_pNotice.get(); }

  private:
    struct Waiter;
    class CWorkerThread;

    void BeginCall();
    void Wait(Waiter& waiter, const Task& task, bool bAbandonable);
    void Tick(Waiter& waiter, const Task& task);
    void EndWait();

    std::unique_ptr<CWorkerThread> m_pWorker;
    std::unique_ptr<CConnectingDlg> m_pNotice;
    bool m_bBusy = false;
    bool m_bInActivity = false;
    bool m_bActivityCalled = false;
    std::string m_strActivityCaption;
    std::chrono::steady_clock::time_point m_activityStart;
    std::chrono::steady_clock::time_point m_lastCallEnd;
};

}  // namespace rowdeck
