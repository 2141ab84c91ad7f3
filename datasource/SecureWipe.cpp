// Overwrites a secret's bytes before the string lets its buffer go; keeps core dumps off.
#include "datasource/SecureWipe.h"

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace rowdeck {

void SecureWipe(void* pBytes, std::size_t nSize) noexcept {
    // Through a volatile pointer, so the stores are not removed as dead.
    volatile char* pByte = static_cast<char*>(pBytes);
    for (std::size_t i = 0; i < nSize; ++i) {
        pByte[i] = '\0';
    }
}

void SecureWipe(std::string& secret) noexcept {
    if (!secret.empty()) {
        SecureWipe(&secret[0], secret.size());
    }
    secret.clear();
}

namespace {

// Deeper than the frames a driver manager and a driver use while they connect.
constexpr std::size_t kStackScrubBytes = 256 * 1024;

// The stack wiped when the scope ends, however work ends.
class StackWipe {
  public:
    StackWipe() = default;
    ~StackWipe() { WipeStackBelow(); }
    StackWipe(const StackWipe&) = delete;
    StackWipe& operator=(const StackWipe&) = delete;
};

}  // namespace

// The frames of the calls that returned lie where this one's area is.
[[gnu::noinline]] void WipeStackBelow() noexcept {
    volatile char area[kStackScrubBytes];
    for (std::size_t i = 0; i < sizeof area; ++i) {
        area[i] = 0;
    }
}

void RunWipingItsStack(const std::function<void()>& work) {
    const StackWipe wipe;
    work();
}

void DisableCoreDumps() noexcept {
#ifdef __linux__
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace rowdeck
