// Reads a password from a file, the environment or the terminal into one buffer, wiping the rest.
#include "app/PasswordSource.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/SecureWipe.h"

namespace rowdeck {

namespace {

constexpr std::size_t kMaxPassword = 4096;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// A signal handler reaches nothing but static storage, so the terminal whose
// echo a signal must give back lives here while the prompt waits. Only
// CEchoGuard sets it.
int g_nPromptTerminal = -1;
termios g_echoingTerminal{};

extern "C" void RestoreEchoAndEnd(int nSignal) {
    if (g_nPromptTerminal >= 0) {
        tcsetattr(g_nPromptTerminal, TCSANOW, &g_echoingTerminal);
    }
    // SA_RESETHAND gave the signal its default action back: it ends the process as it would have.
    raise(nSignal);
}

// While it lives, a signal that ends the process first gives the terminal
// its settings back (echo on); when it ends, so do the settings and the
// handlers it replaced. A signal ignored before stays ignored.
class CEchoGuard {
  public:
    CEchoGuard(int nTerminal, const termios& echoing) : m_nTerminal(nTerminal), m_echoing(echoing) {
        g_echoingTerminal = echoing;
        g_nPromptTerminal = nTerminal;
        struct sigaction action {};
        action.sa_handler = RestoreEchoAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], nullptr, &m_previous[i]);
            if (m_previous[i].sa_handler != SIG_IGN) {
                sigaction(kEndingSignals[i], &action, nullptr);
            }
        }
    }
    ~CEchoGuard() {
        tcsetattr(m_nTerminal, TCSAFLUSH, &m_echoing);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
        g_nPromptTerminal = -1;
    }
    CEchoGuard(const CEchoGuard&) = delete;
    CEchoGuard& operator=(const CEchoGuard&) = delete;

  private:
    int m_nTerminal;
    termios m_echoing;
    struct sigaction m_previous[std::size(kEndingSignals)]{};
};

// Owns a file descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int nFile) : m_nFile(nFile) {}
    ~FileDescriptor() {
        if (m_nFile >= 0) {
            close(m_nFile);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_nFile; }

  private:
    int m_nFile;
};

// Reads from nFile up to the first line end, the end of input or
// kMaxPassword bytes into password, through a buffer that is wiped.
// False when a read failed.
bool ReadLine(int nFile, std::string& password) {
    std::array<char, kMaxPassword> buffer{};
    std::size_t nLength = 0;
    bool bRead = true;
    while (nLength < buffer.size()) {
        const ssize_t nGot = read(nFile, &buffer[nLength], 1);
        if (nGot < 0 && errno == EINTR) {
            continue;
        }
        if (nGot < 0) {
            bRead = false;
        }
        if (nGot <= 0 || buffer[nLength] == '\n') {
            break;
        }
        ++nLength;
    }
    if (nLength > 0 && buffer[nLength - 1] == '\r') {
        --nLength;
    }
    SecureWipe(password);
    password.reserve(nLength);
    password.assign(buffer.data(), nLength);
    SecureWipe(buffer.data(), buffer.size());
    return bRead;
}

}  // namespace

void ReadPasswordFile(const std::string& strPath, std::string& password) {
    const FileDescriptor file(open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0 || !ReadLine(file.Get(), password)) {
        throw Error("Cannot read the password file " + strPath, std::strerror(errno), "Export");
    }
}

bool TakePasswordFromEnvironment(std::string& password) {
    char* pszValue = std::getenv(kPasswordVariable);
    if (pszValue == nullptr) {
        return false;
    }
    const std::size_t nLength = std::strlen(pszValue);
    SecureWipe(password);
    password.reserve(nLength);
    password.assign(pszValue, nLength);
    SecureWipe(pszValue, nLength);
    unsetenv(kPasswordVariable);
    return true;
}

bool AskPasswordOnTerminal(const std::string& strPrompt, std::string& password) {
    const FileDescriptor terminal(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    termios saved{};
    if (terminal.Get() < 0 || tcgetattr(terminal.Get(), &saved) != 0) {
        return false;
    }
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_lflag |= ECHONL;
    bool bRead = false;
    {
        const CEchoGuard guard(terminal.Get(), saved);
        tcsetattr(terminal.Get(), TCSAFLUSH, &silent);
        const ssize_t nWritten = write(terminal.Get(), strPrompt.data(), strPrompt.size());
        (void)nWritten;
        bRead = ReadLine(terminal.Get(), password);
    }
    return bRead;
}

void BlankPasswordArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string attributes;
        std::string loginId;
        std::string password;
        const bool bPassword = SplitLoginAttributes(argument, attributes, loginId, password);
        SecureWipe(password);
        SecureWipe(argument);
        SecureWipe(attributes);
        if (bPassword) {
            std::memset(argv[i], '*', std::strlen(argv[i]));
        }
    }
}

}  // namespace rowdeck
