// ColumnFilter: what the filter row's boxes say, turned into one condition with bound values.
#pragma once

#include <string>
#include <vector>

#include "engine/BoundFilter.h"

namespace rowdeck {

// One box of the filter row: the column's field as SQL (quoted where it
// needs it), its heading for messages, whether it shows numbers, and the
// text typed into the box.
struct ColumnFilterBox {
    std::string strField;
    std::string strHeading;
    bool bNumeric = false;
    std::string strTyped;
};

// The boxes that are not empty, ANDed, each value a bound parameter:
//   numbers: "10" or "=10", ">10", ">=10", "<10", "<=10", "<>10" or "!=10",
//            "10..20" (both ends included), "10.." and "..20";
//   text:    "abc" contains abc, "^abc" starts with abc, "=abc" is abc;
//            LIKE with "!" as its escape, so % and _ match themselves.
// A number box that holds no number throws SqlFragmentError naming the
// column; nothing is sent then.
BoundFilter BuildColumnFilter(const std::vector<ColumnFilterBox>& boxes);

// Whether a column of that display format shows numbers ("%d", "%.2f", ...).
bool IsNumericFormat(const std::string& strFormat);

}  // namespace rowdeck
