// Where a password comes from outside the login dialog: a file, the environment, the terminal.
#pragma once

#include <string>

namespace rowdeck {

// The environment variable the export takes a password from.
inline constexpr const char* kPasswordVariable = "ROWDECK_PASSWORD";

// The first line of the file at strPath, without its line end, into
// password. Throws Error naming the file when it cannot be read. The read
// buffer is wiped.
void ReadPasswordFile(const std::string& strPath, std::string& password);

// kPasswordVariable into password, then its text in the environment wiped
// and the variable removed, so neither /proc/PID/environ nor a child sees
// it. False (password untouched) when it is not set.
bool TakePasswordFromEnvironment(std::string& password);

// Asks for the password on the controlling terminal with strPrompt, the
// typed characters not echoed. False when the process has no terminal.
bool AskPasswordOnTerminal(const std::string& strPrompt, std::string& password);

// Overwrites, in place, every argument of argv that holds a connection
// string with a password ("--odbc=...;PWD=..." or the one after "--odbc"),
// so that process listings and /proc/PID/cmdline do not show it.
void BlankPasswordArguments(int argc, char** argv);

}  // namespace rowdeck
