// The error log: every message shown to the user is appended to <executable>.err in the user's
// state folder.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace rowdeck {

// The log file's name: the executable's base name (no directory, no extension)
// followed by ".err".
std::string ErrorLogFileName();

// The folder of the log: "rowdeck" in the user's state folder, which is
// $XDG_STATE_HOME when that is an absolute path, else ~/.local/state.
std::string ErrorLogFolder();

// ErrorLogFolder() + "/" + ErrorLogFileName(), where WriteLog writes.
std::string ErrorLogPath();

// Told, with a sentence that names the file and the reason, each time an
// entry cannot be written.
using LogFailureHandler = std::function<void(const std::string& strMessage)>;

// Installs handler for every later failed entry and returns the one it
// replaces; none is installed at first. Set on the user-interface thread.
LogFailureHandler SetLogFailureHandler(LogFailureHandler handler);

// Appends one five-line entry (time stamp "%d/%m/%Y  %H:%M:%S", the three
// messages, an empty line), each line ended by CR LF, to ErrorLogPath(). The
// folders that are missing are made with mode 0700 and the file with mode 0600; a symbolic link, a
// FIFO or anything else that is not a regular file in its place is not written. Returns false,
// after telling the LogFailureHandler, when the file could not be written; the caller goes on
// either way.
bool WriteLog(const std::string& message1, const std::string& message2,
              const std::string& message3);

// The same with a given local time and file name (tests use a fixed clock).
bool WriteLogEntry(const std::string& fileName, const std::tm& localTime,
                   const std::string& message1, const std::string& message2,
                   const std::string& message3);

}  // namespace rowdeck
