// ViewSettings: the settings of a table view that every one of its queries reads.
#pragma once

#include <string>

#include "engine/BoundFilter.h"

namespace rowdeck {

// The table, the data field, the sort and its key format, the hints and the
// filter, as the view's Open takes them (SQL texts, written as given), and
// the filter row's conditions.
struct ViewSettings {
    std::string strTable;
    std::string strDataField;
    std::string strOrderBy;
    std::string strOrderByFormat;
    std::string strHints;
    std::string strWhere;
    // The filter row's conditions, ANDed to the WHERE clause with bound values.
    BoundFilter rowFilter{};
};

}  // namespace rowdeck
