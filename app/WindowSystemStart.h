// CWindowSystemStart: turns the toolkit's abort when no display can be reached into a plain
// message.
#pragma once

#include <QtGlobal>

namespace rowdeck {

// Lives around the construction of the application object. When the window
// system cannot be reached (no display, or one that does not answer), Qt
// reports it as a fatal message and aborts; while this object lives, that
// message becomes "no display was found" on standard error and the process
// ends with exit code 1. The toolkit's own warnings of that attempt are not
// shown; every other message goes on to the handler that was installed.
class CWindowSystemStart {
  public:
    CWindowSystemStart();
    ~CWindowSystemStart();

    CWindowSystemStart(const CWindowSystemStart&) = delete;
    CWindowSystemStart& operator=(const CWindowSystemStart&) = delete;

  private:
    QtMessageHandler m_previousHandler;
};

}  // namespace rowdeck
