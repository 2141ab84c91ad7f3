// The error reporting hook and its headless default (log entry plus standard error).
#include "errors/ReportError.h"

#include <cstdio>
#include <utility>

#include "core/Error.h"
#include "errors/ErrorLog.h"

namespace rowdeck {

namespace {

// The hook itself: the window layer sets it once at start-up, on the one
// user-interface thread, before any error can be reported.
ErrorReporter& InstalledReporter() {
    static ErrorReporter reporter;
    return reporter;
}

void ReportWithoutWindow(const Error& error) {
    WriteLog(error.Description(), error.ErrorMessage(), error.Source());
    std::fprintf(stderr, "%s\n%s\n%s\n", error.Description().c_str(), error.ErrorMessage().c_str(),
                 error.Source().c_str());
    std::fflush(stderr);
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter reporter) {
    return std::exchange(InstalledReporter(), std::move(reporter));
}

void ReportError(const Error& error) noexcept {
    try {
        if (InstalledReporter()) {
            InstalledReporter()(error);
        } else {
            ReportWithoutWindow(error);
        }
    } catch (...) {
        // Reporting must never be the reason the caller's next step (the
        // login prompt again, or the end of the process) does not happen.
    }
}

}  // namespace rowdeck
