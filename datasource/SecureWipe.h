// Wiping secrets (the password) out of memory once they are no longer needed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace rowdeck {

// Overwrites every byte of secret's buffer with zeros in a way the compiler
// cannot leave out, then empties it.
void SecureWipe(std::string& secret) noexcept;

// The same for nSize bytes at pBytes.
void SecureWipe(void* pBytes, std::size_t nSize) noexcept;

// Runs work (a login), then zeroes the stack below the caller, where the
// frames of work, of the driver manager and of the driver lay (psqlODBC
// builds the completed connection string on the stack, with the password).
void RunWipingItsStack(const std::function<void()>& work);

// Zeroes the stack below the caller's frame (the frames of calls that
// returned, which may have held a password).
void WipeStackBelow() noexcept;

// No core dump of this process from now on, and no other process of the
// same user may read its memory: called before a password enters it. It
// stays so for the rest of the run, because a driver may keep its own copy
// for as long as the connection is open.
void DisableCoreDumps() noexcept;

}  // namespace rowdeck
