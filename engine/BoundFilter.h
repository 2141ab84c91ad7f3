// BoundFilter: conditions built by the program whose values travel as bound parameters.
#pragma once

#include <string>

#include "datasource/TableDoc.h"

namespace rowdeck {

// A condition the view ANDs to its WHERE clause (the filter row's boxes):
// strMarked holds a "?" for each value, in the order of values; strReadable
// is the same condition with the values written as literals, for error
// details and logs only. Empty: no condition.
struct BoundFilter {
    std::string strMarked;
    std::string strReadable;
    QueryParameters values;

    bool IsEmpty() const { return strMarked.empty(); }
};

}  // namespace rowdeck
