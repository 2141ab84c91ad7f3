// CChildProcess: a program the tests start (a database server or its set-up tool), run as an
// unprivileged account when the tests run as root.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace rowdeck::test {

// The account a child runs as: the ids to switch to, or none to keep the
// caller's own.
struct ChildAccount {
    std::optional<uid_t> uid;
    gid_t gid = 0;
};

// Owns one child process. The child's standard output and error go to a log
// file; its standard input is /dev/null. A child still running when its
// owner ends gets SIGKILL. Only the process that started the child touches
// it: a forked copy of the owner (a death test) leaves it alone.
class CChildProcess {
  public:
    CChildProcess() = default;
    ~CChildProcess();

    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts argv[0] (an absolute path) with argv as account, writing its
    // output to logPath. The child also gets nParentDeathSignal when the
    // thread that started it ends, so a test binary that dies leaves no
    // server behind. Throws std::runtime_error when it cannot be started.
    // environment adds NAME=value entries to (or replaces them in) the
    // caller's environment.
    void Start(const std::vector<std::string>& argv, const ChildAccount& account,
               const std::string& logPath, int nParentDeathSignal,
               const std::vector<std::string>& environment = {});

    // True while the child has not exited. Reaps it when it has.
    bool IsRunning();

    // Sends nSignal (when still running) and waits for the exit. Returns the
    // exit status as waitpid gives it.
    int Stop(int nSignal);

    // Waits for the child to end by itself; returns true when it exited with 0.
    bool WaitSucceeded();

  private:
    bool IsOwner() const;

    pid_t m_nPid = -1;
    pid_t m_nOwnerPid = -1;
    int m_nStatus = 0;
};

// Starts argv as account, waits for it and throws std::runtime_error with the
// end of its log when it does not exit with 0.
void RunToCompletion(const std::vector<std::string>& argv, const ChildAccount& account,
                     const std::string& logPath, const std::vector<std::string>& environment = {});

// The last nBytes of the file at path ("" when it cannot be read), for error
// messages.
std::string TailOfFile(const std::string& path, std::size_t nBytes = 2000);

}  // namespace rowdeck::test
