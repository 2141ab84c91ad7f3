// TableSetup: everything the Open Table dialog sets up and the Open command hands to the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/ColumnDescriptor.h"
#include "engine/ViewSettings.h"

namespace rowdeck {

// The Open Table dialog's results: the view's settings, its columns and display options.
struct TableSetup : ViewSettings {
    std::vector<ColumnDescriptor> columns;
    std::uint32_t dwFlags = 0;
    bool bIteratorBar = false;
};

}  // namespace rowdeck
