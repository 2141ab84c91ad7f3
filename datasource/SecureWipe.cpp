// Overwrites a secret's bytes before the string lets its buffer go; keeps core dumps off.
#include "datasource/SecureWipe.h"

#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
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

// Deeper than the frames a driver manager and a driver use while they
// connect (psqlODBC builds the completed string on the stack).
constexpr std::size_t kStackScrubBytes = 256 * 1024;

// Freed memory overwritten while it lives, whatever way work ends.
class FreedMemoryPerturbed {
  public:
    FreedMemoryPerturbed() {
#ifdef __GLIBC__
        mallopt(M_PERTURB, 0x5A);
#endif
    }
    ~FreedMemoryPerturbed() {
#ifdef __GLIBC__
        mallopt(M_PERTURB, 0);
#endif
        WipeStackBelow();
    }
    FreedMemoryPerturbed(const FreedMemoryPerturbed&) = delete;
    FreedMemoryPerturbed& operator=(const FreedMemoryPerturbed&) = delete;
};

}  // namespace

// The frames of the calls that returned lie where this one's area is.
[[gnu::noinline]] void WipeStackBelow() noexcept {
    volatile char area[kStackScrubBytes];
    for (std::size_t i = 0; i < sizeof area; ++i) {
        area[i] = 0;
    }
}

void RunWipingFreedMemory(const std::function<void()>& work) {
    const FreedMemoryPerturbed perturbed;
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
