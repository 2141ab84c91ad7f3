// The error log writer: one five-line entry per message shown to the user.
#include "errors/ErrorLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace rowdeck {

namespace {

// The executable's file name without directory and extension.
std::string ExecutableBaseName() {
    std::array<char, 4096> path{};
    ssize_t nLength = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string name =
        nLength > 0 ? std::string(path.data(), static_cast<std::size_t>(nLength)) : "rowdeck";
    std::size_t nSlash = name.find_last_of('/');
    if (nSlash != std::string::npos) {
        name.erase(0, nSlash + 1);
    }
    std::size_t nDot = name.find_last_of('.');
    if (nDot != std::string::npos && nDot > 0) {
        name.erase(nDot);
    }
    return name;
}

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder() {
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] == '/') {
        return pszHome;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* pEntry = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &pEntry) == 0 &&
        pEntry != nullptr && pEntry->pw_dir != nullptr) {
        return pEntry->pw_dir;
    }
    return std::string();
}

// Makes every missing folder of strFolder, each with mode 0700 (an existing
// one keeps its mode). False, with the reason, when one cannot be made.
bool MakeFolders(const std::string& strFolder, std::string& strReason) {
    for (std::size_t nSlash = strFolder.find('/', 1);; nSlash = strFolder.find('/', nSlash + 1)) {
        const std::string strPart = strFolder.substr(0, nSlash);
        if (mkdir(strPart.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
            strReason = std::strerror(errno);
            return false;
        }
        if (nSlash == std::string::npos) {
            return true;
        }
    }
}

// Appends one line of the log and its CR LF. A line break inside the text is
// written as a line end of the file (CR LF) too, so every line of the log
// ends the same way; a CR LF already there stays as it is.
void AppendLine(std::string& entry, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            entry += '\r';
        }
        entry += text[i];
    }
    entry += "\r\n";
}

// The hook for a log that cannot be written; see SetLogFailureHandler.
LogFailureHandler& InstalledFailureHandler() {
    static LogFailureHandler handler;
    return handler;
}

// Writes all of text to nFd; false on the first failed write.
bool WriteAll(int nFd, const std::string& text) {
    std::size_t nDone = 0;
    while (nDone < text.size()) {
        const ssize_t nWritten = write(nFd, text.data() + nDone, text.size() - nDone);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten <= 0) {
            return false;
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

// Appends entry to the file. The log's folder may be shared or changed by
// others, so it is opened the safe way: a symbolic link in its place is not followed
// (it could point anywhere), a FIFO neither blocks the open (O_NONBLOCK) nor
// takes the entry, and a new log can be read by its owner alone.
bool AppendEntry(const std::string& fileName, const std::string& entry, std::string& strReason) {
    const int nFd =
        open(fileName.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
             S_IRUSR | S_IWUSR);
    if (nFd < 0) {
        strReason = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool bWritten = false;
    if (fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        strReason = "it is not a regular file";
    } else if (!WriteAll(nFd, entry)) {
        strReason = std::strerror(errno);
    } else {
        bWritten = true;
    }
    if (close(nFd) != 0 && bWritten) {
        strReason = std::strerror(errno);
        bWritten = false;
    }
    return bWritten;
}

}  // namespace

LogFailureHandler SetLogFailureHandler(LogFailureHandler handler) {
    return std::exchange(InstalledFailureHandler(), std::move(handler));
}

std::string ErrorLogFileName() {
    return ExecutableBaseName() + ".err";
}

std::string ErrorLogFolder() {
    // A relative $XDG_STATE_HOME is to be ignored, as the XDG base directory rules say.
    const char* pszState = std::getenv("XDG_STATE_HOME");
    const std::string strState = pszState != nullptr && pszState[0] == '/'
                                     ? std::string(pszState)
                                     : HomeFolder() + "/.local/state";
    return strState + "/rowdeck";
}

std::string ErrorLogPath() {
    return ErrorLogFolder() + "/" + ErrorLogFileName();
}

bool WriteLogEntry(const std::string& fileName, const std::tm& localTime,
                   const std::string& message1, const std::string& message2,
                   const std::string& message3) {
    char stamp[64];
    if (std::strftime(stamp, sizeof stamp, "%d/%m/%Y  %H:%M:%S", &localTime) == 0) {
        stamp[0] = '\0';
    }
    std::string entry;
    AppendLine(entry, stamp);
    AppendLine(entry, message1);
    AppendLine(entry, message2);
    AppendLine(entry, message3);
    AppendLine(entry, "");
    // One write of the whole entry, appended at the end even when another
    // process has the file open too.
    std::string strReason;
    if (AppendEntry(fileName, entry, strReason)) {
        return true;
    }
    if (const LogFailureHandler& handler = InstalledFailureHandler()) {
        handler("The error log " + fileName + " cannot be written: " + strReason);
    }
    return false;
}

bool WriteLog(const std::string& message1, const std::string& message2,
              const std::string& message3) {
    std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    std::string strReason;
    if (!MakeFolders(ErrorLogFolder(), strReason)) {
        if (const LogFailureHandler& handler = InstalledFailureHandler()) {
            handler("The error log " + ErrorLogPath() + " cannot be written: " + strReason);
        }
        return false;
    }
    return WriteLogEntry(ErrorLogPath(), localTime, message1, message2, message3);
}

}  // namespace rowdeck
