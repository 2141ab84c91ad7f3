// QueryPlan: how a DBMS would read a query's rows, read from the plan its EXPLAIN gives.
#pragma once

#include <string>
#include <vector>

#include "datasource/TableDoc.h"

namespace rowdeck {

// Whose EXPLAIN a connection speaks, where its plan can be read.
enum class PlanDialect {
    None,        // a DBMS whose plan is not read: every answer is Unknown
    PostgreSql,  // EXPLAIN: one column of text lines, a node a line
    MySql,       // EXPLAIN: a row a table, its access type and Extra
    Sqlite,      // EXPLAIN QUERY PLAN: a row a step, its detail
};

// The text that asks for the plan of limitedQuery (its row limit written).
std::string ExplainText(PlanDialect dialect, const std::string& limitedQuery);

// The columns of the plan's rows that ReadPlan reads, in its order.
std::vector<std::string> PlanColumns(PlanDialect dialect);

// Search only for a plan that is one search of an index yielding the rows in
// the order asked (no sort, no scan of a whole table or index, no second
// table); Other for any other plan, or one not understood; Unknown for the
// dialect None. rows: PlanColumns of each row of the plan, NULL as "".
IndexUse ReadPlan(PlanDialect dialect, const std::vector<std::vector<std::string>>& rows);

}  // namespace rowdeck
