// CWindowSystemStart: a message handler for the few moments in which Qt connects to the display.
#include "app/WindowSystemStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QString>

namespace rowdeck {

namespace {

// Qt's message handler is a plain function, so the handler it replaced can
// only be kept where the function finds it; it is set and cleared by
// CWindowSystemStart alone.
QtMessageHandler& PreviousHandler() {
    static QtMessageHandler previous = nullptr;
    return previous;
}

const char* EnvironmentOr(const char* pszName, const char* pszDefault) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr && *pszValue != '\0' ? pszValue : pszDefault;
}

void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "rowdeck: no display was found (DISPLAY is %s, WAYLAND_DISPLAY is %s).\n"
                     "Start Rowdeck in a desktop session, or set QT_QPA_PLATFORM=offscreen to "
                     "run it without a window.\n",
                     EnvironmentOr("DISPLAY", "not set"),
                     EnvironmentOr("WAYLAND_DISPLAY", "not set"));
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The platform plugin's complaints about the display it could not reach.
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) {
        return;
    }
    if (QtMessageHandler previous = PreviousHandler()) {
        previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

}  // namespace

CWindowSystemStart::CWindowSystemStart()
    : m_previousHandler(qInstallMessageHandler(OnStartMessage)) {
    PreviousHandler() = m_previousHandler;
}

CWindowSystemStart::~CWindowSystemStart() {
    qInstallMessageHandler(m_previousHandler);
    PreviousHandler() = nullptr;
}

}  // namespace rowdeck
