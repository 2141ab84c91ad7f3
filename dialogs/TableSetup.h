// TableSetup: everything the Open Table dialog sets up and the Open command hands to the view.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/ColumnDescriptor.h"

namespace rowdeck {

// The Open Table dialog's results, in the order the view's Open takes them.
struct TableSetup {
    std::vector<ColumnDescriptor> columns;
    std::string strTable;
    std::string strDataField;
    std::string strOrderBy;
    std::string strOrderByFormat;
    std::string strHints;
    std::string strWhere;
    std::uint32_t dwFlags = 0;
    bool bIteratorBar = false;
};

}  // namespace rowdeck
