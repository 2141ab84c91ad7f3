// RunChildProcess: runs a program with arguments and collects what it writes to its output.
#pragma once

#include <string>
#include <vector>

namespace rowdeck {

// Starts arguments[0] (a path, not looked up on PATH) with the arguments,
// without a shell, waits for it and returns its standard output. Throws
// std::runtime_error when it cannot be started or does not exit with 0.
std::string RunChildProcess(const std::vector<std::string>& arguments);

}  // namespace rowdeck
