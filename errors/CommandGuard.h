// RunGuarded: where errors that end a command meet the user.
#pragma once

#include <functional>

namespace rowdeck {

// Runs command. A CancelledError (the user cancelled) ends it silently; a
// ConversionError (a value a format cannot convert), a SqlFragmentError
// (typed SQL refused before it was sent) and a TimeoutError are reported in
// the error dialog and the application goes on; any other DatabaseError and
// any other exception end the process after the report (exit code 1).
// Every entry from the event loop into the table view goes through here:
// commands, keys, iterator buttons and the idle pass.
void RunGuarded(const std::function<void()>& command);

// The same treatment for the exception being handled now; call it only
// inside a catch block. Returns when the error was survivable.
void HandleCurrentException();

}  // namespace rowdeck
