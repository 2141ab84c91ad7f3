// ViewSettings: the settings of a table view that every one of its queries reads.
#pragma once

#include <string>

namespace rowdeck {

// The table, the data field, the sort and its key format, the hints and the
// filter, as the view's Open takes them (SQL texts, written as given).
struct ViewSettings {
    std::string strTable;
    std::string strDataField;
    std::string strOrderBy;
    std::string strOrderByFormat;
    std::string strHints;
    std::string strWhere;
};

}  // namespace rowdeck
