// CTableRow: one row of the browsed table as the engine carries it between the query and the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Variant.h"

namespace rowdeck {

// A value type: copies carry all members.
struct CTableRow {
    // The row's data field as a 64-bit integer (0 for SQL NULL); it identifies
    // the row on screen and becomes the list item's data.
    std::int64_t nData = 0;
    // The row's value of the computed sort column, exactly as the data source
    // returned it (empty for SQL NULL).
    Variant varKey;
    // One formatted cell text per display column, in column order.
    std::vector<std::string> listTexts;
    // Per display column, whether its value was SQL NULL.
    std::vector<bool> nullCells;
};

}  // namespace rowdeck
