// CPagingQuery: one query of the table view as it runs and as a user reads it.
#pragma once

#include <string>

#include "datasource/TableDoc.h"

namespace rowdeck {

// strText is what the data source executes: every value stands as a marker
// "?" and travels in parameters, so the text depends only on the settings and
// the kind of query. strReadable is the same query with the values written as
// literals under the ORDER BY format; it serves error details and the log.
struct CPagingQuery {
    std::string strText;
    QueryParameters parameters;
    std::string strReadable;
};

}  // namespace rowdeck
