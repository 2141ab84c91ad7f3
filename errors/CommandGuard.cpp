// RunGuarded: cancels are silent; conversion errors, refused fragments and time-outs are
// reported and survived; everything else is fatal.
#include "errors/CommandGuard.h"

#include <exception>

#include "core/Error.h"
#include "errors/FatalError.h"
#include "errors/ReportError.h"

namespace rowdeck {

void RunGuarded(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        HandleCurrentException();
    }
}

void HandleCurrentException() {
    try {
        throw;
    } catch (const CancelledError&) {
        // The user stopped it; the page is as it was and there is nothing to say.
    } catch (const ConversionError& error) {
        // The operation that met the value has been abandoned with the page as it was.
        ReportError(error);
    } catch (const SqlFragmentError& error) {
        // Refused before it was sent: the view kept its settings and page.
        ReportError(error);
    } catch (const TimeoutError& error) {
        // Given up like a cancel, and said so.
        ReportError(error);
    } catch (const Error& error) {
        HandleFatalError(error);
    } catch (const std::exception& error) {
        HandleFatalError(Error(error.what(), "Unexpected error", "Rowdeck"));
    } catch (...) {
        HandleFatalError(Error("Unknown error", "Unexpected error", "Rowdeck"));
    }
}

}  // namespace rowdeck
