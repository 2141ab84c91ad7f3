// WaitCursor: the wait cursor shown through the view's hooks while a guard lives.
#pragma once

#include "engine/PageGridHooks.h"

namespace rowdeck {

// Shows the wait cursor for the lifetime of the guard, through the hooks.
class WaitCursor {
  public:
    explicit WaitCursor(const PageGridHooks& hooks) : m_hooks(hooks) {
        if (m_hooks.beginWaitCursor) {
            m_hooks.beginWaitCursor();
        }
    }
    ~WaitCursor() {
        if (m_hooks.endWaitCursor) {
            m_hooks.endWaitCursor();
        }
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    const PageGridHooks& m_hooks;
};

}  // namespace rowdeck
