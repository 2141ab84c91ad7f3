// QueryPlan: the plans of PostgreSQL, MySQL and MariaDB, and SQLite, each read by an allow-list.
#include "datasource/QueryPlan.h"

#include <string_view>

#include "core/Text.h"

namespace rowdeck {

namespace {

bool StartsWith(std::string_view text, std::string_view beginning) {
    return text.substr(0, beginning.size()) == beginning;
}

// "Limit" at the top, then one scan of an index bounded by an index
// condition ("Index Cond"), with at most a filter on what it finds: a sort
// node (Sort, Incremental Sort) or any other node or detail is Other.
IndexUse ReadPostgresPlan(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string_view> nodes;
    bool bIndexCondition = false;
    for (const std::vector<std::string>& row : rows) {
        std::string_view line = TrimBlanks(row.front());
        if (nodes.empty() || StartsWith(line, "->")) {
            nodes.push_back(StartsWith(line, "->") ? TrimBlanks(line.substr(2)) : line);
        } else if (StartsWith(line, "Index Cond:")) {
            bIndexCondition = true;
        } else if (!StartsWith(line, "Filter:")) {
            return IndexUse::Other;
        }
    }
    if (!nodes.empty() && (nodes.front() == "Limit" || StartsWith(nodes.front(), "Limit "))) {
        nodes.erase(nodes.begin());
    }
    if (nodes.size() != 1 || !bIndexCondition) {
        return IndexUse::Other;
    }
    for (const char* pScan : {"Index Scan using ", "Index Only Scan using ",
                              "Index Scan Backward using ", "Index Only Scan Backward using "}) {
        if (StartsWith(nodes.front(), pScan)) {
            return IndexUse::Search;
        }
    }
    return IndexUse::Other;
}

// One table read by a search of an index (range, ref, eq_ref, const) whose
// Extra says nothing but that it filters or reads the index alone: "Using
// filesort", "Using temporary", "Using MRR" (rows out of index order) and
// every note not listed are Other.
IndexUse ReadMySqlPlan(const std::vector<std::vector<std::string>>& rows) {
    if (rows.size() != 1) {
        return IndexUse::Other;
    }
    const std::string& type = rows.front()[0];
    const std::string& key = rows.front()[1];
    const std::string& extra = rows.front()[2];
    if ((type != "range" && type != "ref" && type != "eq_ref" && type != "const") || key.empty() ||
        key == "NULL") {
        return IndexUse::Other;
    }
    std::string_view notes = extra;
    while (!notes.empty()) {
        const std::size_t nEnd = notes.find(';');
        const std::string_view note = TrimBlanks(notes.substr(0, nEnd));
        if (!note.empty() && note != "Using where" && note != "Using index" &&
            note != "Using index condition") {
            return IndexUse::Other;
        }
        notes = nEnd == std::string_view::npos ? std::string_view() : notes.substr(nEnd + 1);
    }
    return IndexUse::Search;
}

// One step, and it searches ("SEARCH T USING INDEX ..."): a scan, a temporary
// b-tree for the order or a second step is Other.
IndexUse ReadSqlitePlan(const std::vector<std::vector<std::string>>& rows) {
    return rows.size() == 1 && StartsWith(rows.front().front(), "SEARCH ") ? IndexUse::Search
                                                                           : IndexUse::Other;
}

}  // namespace

std::string ExplainText(PlanDialect dialect, const std::string& limitedQuery) {
    return (dialect == PlanDialect::Sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + limitedQuery;
}

std::vector<std::string> PlanColumns(PlanDialect dialect) {
    switch (dialect) {
        case PlanDialect::PostgreSql:
            return {"QUERY PLAN"};
        case PlanDialect::MySql:
            return {"type", "key", "Extra"};
        case PlanDialect::Sqlite:
            return {"detail"};
        case PlanDialect::None:
            break;
    }
    return {};
}

IndexUse ReadPlan(PlanDialect dialect, const std::vector<std::vector<std::string>>& rows) {
    if (dialect == PlanDialect::None) {
        return IndexUse::Unknown;
    }
    if (rows.empty()) {
        return IndexUse::Other;
    }
    for (const std::vector<std::string>& row : rows) {
        if (row.size() != PlanColumns(dialect).size()) {
            return IndexUse::Other;
        }
    }
    switch (dialect) {
        case PlanDialect::PostgreSql:
            return ReadPostgresPlan(rows);
        case PlanDialect::MySql:
            return ReadMySqlPlan(rows);
        case PlanDialect::Sqlite:
            return ReadSqlitePlan(rows);
        case PlanDialect::None:
            break;
    }
    return IndexUse::Unknown;
}

}  // namespace rowdeck
