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

// parts as SQL Server's OBJECT_ID reads them, each in brackets so that a blank, a dot or a
// bracket in a name stays in it; the catalogue's names compare under the database's
// collation whether bracketed or not. The catalogue views see the current database only, so
// a name of three parts is not asked about.
std::string BracketedName(const std::vector<NamePart>& parts) {
    std::string name;
    for (const NamePart& part : parts) {
        name += name.empty() ? "[" : ".[";
        for (const char c : part.strName) {
            name += c == ']' ? "]]" : std::string(1, c);
        }
        name += ']';
    }
    return name;
}

}  // namespace

CQueryDialect CQueryDialect::ForDbms(const std::string& dbmsName,
                                     const std::string& identifierQuote) {
    const std::string name = ToLowerAscii(dbmsName);
    // A driver without identifier quotes reports a blank.
    std::string quote = IsBlankText(identifierQuote) ? std::string() : identifierQuote;
    if (Contains(name, kRowCountNames)) {
        CQueryDialect dialect(RowLimitStyle::RowCountPrefix, quote, Dbms::SqlServer);
        // Sybase's servers have none of Microsoft's catalogue views.
        if (name.find("microsoft") == std::string::npos) {
            dialect.m_uniqueKeys = UniqueKeys::None;
        }
        return dialect;
    }
    if (Contains(name, kLimitNames)) {
        const Dbms dbms = name.find("postgres") != std::string::npos ? Dbms::Postgres
                          : name.find("sqlite") != std::string::npos ? Dbms::Sqlite
                                                                     : Dbms::Other;
        return CQueryDialect(RowLimitStyle::LimitClause, quote, dbms, PlanDialectOf(name));
    }
    if (Contains(name, kFetchFirstNames)) {
        return CQueryDialect(RowLimitStyle::FetchFirstClause, quote);
    }
    return CQueryDialect(RowLimitStyle::StatementAttribute, quote);
}

std::string CQueryDialect::UniqueIndexQuery() const {
    switch (m_dbms) {
        case Dbms::Postgres:
            // to_regclass resolves the name as a query would (search path,
            // quotes); an index of one column holds no expression.
            return "SELECT 1 FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a"
                   " ON a.attrelid = i.indrelid AND a.attnum = i.indkey[0]"
                   " WHERE i.indrelid = to_regclass(?) AND i.indisunique AND i.indisvalid"
                   " AND i.indimmediate AND i.indnatts = 1 AND i.indpred IS NULL"
                   " AND i.indexprs IS NULL AND a.attname = ?"
                   " AND i.indcollation[0] = a.attcollation";
        case Dbms::Sqlite:
            // A unique index without WHERE whose only key column is the
            // column. The pragmas do not tell the column's collation, so an
            // index made with a COLLATE clause of its own is not trusted; the
            // rowid, which has no index, stays unknown here.
            return "SELECT 1 FROM pragma_index_list(?) AS l, pragma_index_xinfo(l.name) AS x"
                   " WHERE l.\"unique\" = 1 AND l.partial = 0 AND x.key = 1"
                   " AND NOT EXISTS (SELECT 1 FROM (SELECT name, sql FROM sqlite_schema"
                   " UNION ALL SELECT name, sql FROM sqlite_temp_schema) AS s"
                   " WHERE s.name = l.name AND instr(upper(s.sql), 'COLLATE') > 0)"
                   " GROUP BY l.name HAVING COUNT(*) = 1 AND MAX(x.name = ? COLLATE NOCASE) = 1";
        case Dbms::SqlServer:
            // A unique index or constraint (the primary key's among them) in force everywhere:
            // SQLStatistics also calls a filtered one unique. Included columns have no key
            // ordinal; a hypothetical index holds no rows.
            return "SELECT 1 FROM sys.indexes i JOIN sys.index_columns k"
                   " ON k.object_id = i.object_id AND k.index_id = i.index_id AND k.key_ordinal > 0"
                   " JOIN sys.columns c ON c.object_id = k.object_id AND c.column_id = k.column_id"
                   " WHERE i.object_id = OBJECT_ID(?) AND i.is_unique = 1 AND i.has_filter = 0"
                   " AND i.is_disabled = 0 AND i.is_hypothetical = 0 AND c.name = ?"
                   " AND NOT EXISTS (SELECT 1 FROM sys.index_columns o"
                   " WHERE o.object_id = i.object_id AND o.index_id = i.index_id"
                   " AND o.key_ordinal > 0 AND o.column_id <> k.column_id)";
        case Dbms::Other:
            break;
    }
    return "";
}

std::string CQueryDialect::KeyedTableQuery() const {
    // SQLite's rowid, unique without an index, is not seen here: there the
    // answer stays "cannot tell".
    switch (m_dbms) {
        case Dbms::Postgres:
            return "SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = to_regclass(?)"
                   " AND i.indisprimary";
        case Dbms::SqlServer:
            return "SELECT 1 FROM sys.indexes i WHERE i.object_id = OBJECT_ID(?)"
                   " AND i.is_primary_key = 1";
        case Dbms::Sqlite:
        case Dbms::Other:
            break;
    }
    return "";
}

std::string CQueryDialect::MemberOrderQuery() const {
    if (m_plan == PlanDialect::MySql) {
        return "SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
               " AND TABLE_NAME = ? AND COLUMN_NAME = ? AND DATA_TYPE IN ('enum', 'set')";
    }
    return "";
}

std::string CQueryDialect::NotNullQuery() const {
    switch (m_dbms) {
        case Dbms::Postgres:
            // Tables and partitioned tables: a view's columns never say. A
            // NOT NULL constraint added NOT VALID (PostgreSQL 18) sets
            // attnotnull while older rows may still hold NULL.
            return "SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c"
                   " ON c.oid = a.attrelid WHERE a.attrelid = to_regclass(?) AND a.attname = ?"
                   " AND a.attnotnull AND NOT a.attisdropped AND c.relkind IN ('r', 'p')"
                   " AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint n"
                   " WHERE n.conrelid = a.attrelid AND n.contype = 'n' AND NOT n.convalidated"
                   " AND a.attnum = ANY (n.conkey))";
        case Dbms::Sqlite:
            // A view's columns are never NOT NULL in the pragmas. An INTEGER
            // PRIMARY KEY of one column without an index of its own (DESC
            // makes one) is the rowid, which a NULL never stays in.
            return "SELECT 1 FROM (SELECT ? AS t, ? AS k) AS p, pragma_table_info(p.t) AS c"
                   " WHERE c.name = p.k COLLATE NOCASE AND (c.\"notnull\" = 1"
                   " OR (c.pk = 1 AND upper(c.type) = 'INTEGER'"
                   " AND NOT EXISTS (SELECT 1 FROM pragma_table_info(p.t) AS o WHERE o.pk > 1)"
                   " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(p.t) AS l"
                   " WHERE l.origin = 'pk')))";
        case Dbms::SqlServer:
            // sys.tables holds base tables only: a view's column may say NOT NULL where an
            // outer join or a later change of its table lets NULL through.
            return "SELECT 1 FROM sys.columns c JOIN sys.tables t ON t.object_id = c.object_id"
                   " WHERE c.object_id = OBJECT_ID(?) AND c.name = ? AND c.is_nullable = 0";
        case Dbms::Other:
            break;
    }
    return "";
}

std::string CQueryDialect::PrefixOrderQuery() const {
    if (m_plan == PlanDialect::MySql) {
        // In the current database; a name of two parts is not asked about.
        return "SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
               " AND TABLE_NAME = ? AND COLUMN_NAME = ? AND (RIGHT(COLLATION_NAME, 4) = '_bin'"
               " OR RIGHT(COLLATION_NAME, 11) = '_general_ci'"
               " OR RIGHT(COLLATION_NAME, 17) = '_general_nopad_ci')";
    }
    switch (m_dbms) {
        case Dbms::Postgres:
            // The default collation is the database's: libc's C or POSIX only where ICU is
            // not its provider (datlocprovider, PostgreSQL 15, is read so that older servers
            // without it answer too).
            return "SELECT 1 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_collation c"
                   " ON c.oid = a.attcollation JOIN pg_catalog.pg_database d"
                   " ON d.datname = current_database()"
                   " WHERE a.attrelid = to_regclass(?) AND a.attname = ? AND NOT a.attisdropped"
                   " AND CASE WHEN c.collprovider = 'd'"
                   " THEN COALESCE(to_jsonb(d) ->> 'datlocprovider', 'c') = 'c'"
                   " AND d.datcollate IN ('C', 'POSIX')"
                   " ELSE c.collprovider = 'c' AND c.collcollate IN ('C', 'POSIX') END";
        case Dbms::Sqlite:
            // Every key compares under one of SQLite's own collations when the connection
            // has no other (an extension the driver loaded could add one).
            return "SELECT 1 FROM (SELECT ? AS t, ? AS k) AS p WHERE NOT EXISTS (SELECT 1"
                   " FROM pragma_collation_list WHERE name NOT IN ('BINARY', 'NOCASE', 'RTRIM'))";
        case Dbms::SqlServer:
        case Dbms::Other:
            break;
    }
    return "";
}

std::optional<std::string> CQueryDialect::UniqueIndexTable(
    const std::string& strTyped, const std::vector<NamePart>& parts) const {
    if (m_dbms == Dbms::Postgres) {
        return std::string(TrimBlanks(strTyped));
    }
    if (m_dbms == Dbms::SqlServer && parts.size() <= 2) {
        return BracketedName(parts);
    }
    if ((m_dbms == Dbms::Sqlite || m_plan == PlanDialect::MySql) && parts.size() == 1) {
        return parts.front().strName;
    }
    return std::nullopt;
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
        // ranges an OR joins, as a text seek's. PostgreSQL gets every count
        // as a number: it keeps one plan of a prepared statement (see
        // COdbcConnection), which must know how few rows are wanted.
        case RowLimitStyle::LimitClause:
            if (m_dbms == Dbms::Postgres) {
                return LimitedText(query, rowCount);
            }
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

std::string CQueryDialect::FirstRowClause() const {
    switch (m_style) {
        case RowLimitStyle::LimitClause:
            return " LIMIT 1";
        case RowLimitStyle::FetchFirstClause:
            return " FETCH FIRST 1 ROWS ONLY";
        case RowLimitStyle::RowCountPrefix:
        case RowLimitStyle::StatementAttribute:
            break;
    }
    return "";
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
