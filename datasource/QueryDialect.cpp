// CQueryDialect: the DBMS names each row-limit style belongs to, and the texts each writes.
#include "datasource/QueryDialect.h"

#include <cstdio>

#include "core/Text.h"

namespace rowdeck {

namespace {

bool Contains(const std::string& lowerName, const char* const* ppKnown) {
    for (; *ppKnown != nullptr; ++ppKnown) {
        if (lowerName.find(*ppKnown) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Lower-case parts of SQL_DBMS_NAME. Microsoft reports "Microsoft SQL
// Server"; Sybase "SQL Server" (old servers), "Adaptive Server Enterprise"
// or a name with "Sybase".
constexpr const char* kRowCountNames[] = {"sql server", "sybase", "adaptive server", nullptr};
constexpr const char* kLimitNames[] = {"postgresql", "mysql",     "mariadb", "sqlite",
                                       "cockroach",  "vertica",   "duckdb",  "clickhouse",
                                       "snowflake",  "greenplum", nullptr};
constexpr const char* kFetchFirstNames[] = {"oracle", "db2", "derby", "firebird", "h2", nullptr};

bool StartsWithSelect(const std::string& query) {
    std::string_view text = TrimBlanks(query);
    return text.size() > 6 && EqualsIgnoringCase(text.substr(0, 6), "select") &&
           (IsBlank(text[6]) || text[6] == '*' || text[6] == '(');
}

// The DBMS of a lower-case SQL_DBMS_NAME whose EXPLAIN a plan is read from.
PlanDialect PlanDialectOf(const std::string& lowerName) {
    if (lowerName.find("postgres") != std::string::npos) {
        return PlanDialect::PostgreSql;
    }
    if (lowerName.find("mysql") != std::string::npos ||
        lowerName.find("mariadb") != std::string::npos) {
        return PlanDialect::MySql;
    }
    return lowerName.find("sqlite") != std::string::npos ? PlanDialect::Sqlite : PlanDialect::None;
}

}  // namespace

CQueryDialect CQueryDialect::ForDbms(const std::string& dbmsName,
                                     const std::string& identifierQuote) {
    const std::string name = ToLowerAscii(dbmsName);
    // A driver without identifier quotes reports a blank.
    std::string quote = IsBlankText(identifierQuote) ? std::string() : identifierQuote;
    if (Contains(name, kRowCountNames)) {
        return CQueryDialect(RowLimitStyle::RowCountPrefix, quote);
    }
    if (Contains(name, kLimitNames)) {
        const bool bPostgres = name.find("postgres") != std::string::npos;
        return CQueryDialect(RowLimitStyle::LimitClause, quote, bPostgres, PlanDialectOf(name));
    }
    if (Contains(name, kFetchFirstNames)) {
        return CQueryDialect(RowLimitStyle::FetchFirstClause, quote);
    }
    return CQueryDialect(RowLimitStyle::StatementAttribute, quote);
}

std::string CQueryDialect::LimitedText(const std::string& query, int rowCount) const {
    switch (m_style) {
        case RowLimitStyle::RowCountPrefix:
            return BuildRowCountText(rowCount, query);
        case RowLimitStyle::LimitClause:
            if (rowCount > 0 && StartsWithSelect(query)) {
                return query + " LIMIT " + std::to_string(rowCount);
            }
            return query;
        case RowLimitStyle::FetchFirstClause:
            if (rowCount > 0 && StartsWithSelect(query)) {
                return query + " FETCH FIRST " + std::to_string(rowCount) + " ROWS ONLY";
            }
            return query;
        case RowLimitStyle::StatementAttribute:
            break;
    }
    return query;
}

std::string CQueryDialect::BoundLimitedText(const std::string& query, int rowCount,
                                            CountParameter& count) const {
    count = CountParameter::None;
    switch (m_style) {
        case RowLimitStyle::RowCountPrefix:
            count = CountParameter::First;
            return "SET ROWCOUNT ?\n\r" + query;
        // One row is asked for in the text itself: a planner that cannot see
        // the limit (SQLite's) scans an index in order rather than seek the
        // ranges an OR joins, as a text seek's.
        case RowLimitStyle::LimitClause:
            if (rowCount > 0 && StartsWithSelect(query)) {
                count = rowCount == 1 ? CountParameter::None : CountParameter::Last;
                return query + (rowCount == 1 ? " LIMIT 1" : " LIMIT ?");
            }
            return query;
        case RowLimitStyle::FetchFirstClause:
            if (rowCount > 0 && StartsWithSelect(query)) {
                count = rowCount == 1 ? CountParameter::None : CountParameter::Last;
                return query +
                       (rowCount == 1 ? " FETCH FIRST 1 ROWS ONLY" : " FETCH FIRST ? ROWS ONLY");
            }
            return query;
        case RowLimitStyle::StatementAttribute:
            break;
    }
    return query;
}

std::string CQueryDialect::QuoteAlias(const std::string& alias) const {
    if (IsSqlServer() || m_strQuote.empty()) {
        return QuoteSqlLiteral(alias);
    }
    std::string quoted = m_strQuote;
    std::size_t nStart = 0;
    for (std::size_t nFound; (nFound = alias.find(m_strQuote, nStart)) != std::string::npos;
         nStart = nFound + m_strQuote.size()) {
        quoted.append(alias, nStart, nFound + m_strQuote.size() - nStart);
        quoted += m_strQuote;
    }
    quoted.append(alias, nStart, std::string::npos);
    return quoted + m_strQuote;
}

std::string CQueryDialect::DefaultHints() const {
    return IsSqlServer() ? "(INDEX = )" : "";
}

std::string CQueryDialect::BuildRowCountText(int rowCount, const std::string& query) {
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "SET ROWCOUNT %d\n\r", rowCount);
    return prefix + query;
}

bool CQueryDialect::IsRowCountDbms(const std::string& dbmsName) {
    return Contains(ToLowerAscii(dbmsName), kRowCountNames);
}

}  // namespace rowdeck
