// CQueryDialect: what differs from one DBMS to the next in the texts an ODBC data source runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Text.h"
#include "datasource/QueryPlan.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

// How a query is kept to its row count.
enum class RowLimitStyle {
    RowCountPrefix,      // "SET ROWCOUNT n" in front of the text (SQL Server, Sybase)
    LimitClause,         // " LIMIT n" after it (PostgreSQL, MySQL, MariaDB, SQLite ...)
    FetchFirstClause,    // " FETCH FIRST n ROWS ONLY" after it (Oracle, DB2, Derby ...)
    StatementAttribute,  // only SQL_ATTR_MAX_ROWS, for a DBMS this table does not know
};

// The dialect of one connection, chosen from the DBMS name the driver reports
// (SQL_DBMS_NAME) and the driver's identifier quote (SQL_IDENTIFIER_QUOTE_CHAR).
// SQL Server keeps the texts it always had: SET ROWCOUNT, aliases as string
// literals, its system tables for the catalogue and its table hints.
class CQueryDialect {
  public:
    static CQueryDialect ForDbms(const std::string& dbmsName, const std::string& identifierQuote);

    // SQL Server or Sybase, whose drivers speak TDS.
    bool IsSqlServer() const { return m_style == RowLimitStyle::RowCountPrefix; }
    RowLimitStyle GetRowLimitStyle() const { return m_style; }

    // True where each statement of a transaction reads what was committed
    // before it began (SQL Server, and PostgreSQL, whose view session keeps
    // READ COMMITTED): one transaction can serve many of the view's queries.
    bool ReadsCommittedPerStatement() const {
        return m_dbms == Dbms::SqlServer || m_dbms == Dbms::Postgres;
    }

    // The text that runs query with at most rowCount rows (0: no limit). The
    // clause styles write the limit only after a query that begins with SELECT
    // (any other text runs as given; the data source still reads no more than
    // rowCount rows).
    std::string LimitedText(const std::string& query, int rowCount) const;

    // Where BoundLimitedText puts the row count among the parameters.
    enum class CountParameter { None, First, Last };
    // As LimitedText, with the row count as a parameter marker instead of a
    // number, so that the text is the same for every row count (a limit of
    // one row stays the number 1, so that the planner sees it); count says
    // where the caller binds the count (none: it is not in the text).
    std::string BoundLimitedText(const std::string& query, int rowCount,
                                 CountParameter& count) const;

    // The clause that keeps a SELECT inside another statement to its first row (" LIMIT 1",
    // " FETCH FIRST 1 ROWS ONLY"); empty where the limit is no clause after the SELECT.
    std::string FirstRowClause() const;

    // alias as the name of a result column: a string literal on SQL Server (and
    // where the driver has no identifier quote), else in the identifier quotes
    // with an inner quote doubled.
    std::string QuoteAlias(const std::string& alias) const;

    // The hints the Open Table dialog offers to start from: SQL Server's
    // "(INDEX = )" template, empty where the DBMS has no table hints.
    std::string DefaultHints() const;

    // SQL that gives the current schema, for a DBMS whose catalogue has
    // schemas but no ODBC question for the current one (PostgreSQL); empty
    // otherwise.
    std::string CurrentSchemaQuery() const {
        return m_bCurrentSchemaQuery ? "SELECT current_schema()" : "";
    }

    // The form of the keyset condition the planner turns into one range of
    // an index on (K, F): PostgreSQL's row value, MariaDB's and MySQL's
    // condition spelt out (a row value they filter over the whole index);
    // the others keep the two queries of a run.
    KeysetCondition GetKeysetCondition() const {
        return m_dbms == Dbms::Postgres       ? KeysetCondition::RowValue
               : m_plan == PlanDialect::MySql ? KeysetCondition::SpeltOut
                                              : KeysetCondition::Runs;
    }

    // True when an ascending ORDER BY puts NULL before every value (SQL
    // Server, MySQL, MariaDB, SQLite through its driver).
    bool SortsNullsFirst() const {
        return IsSqlServer() || m_plan == PlanDialect::MySql || m_plan == PlanDialect::Sqlite;
    }

    // Whose EXPLAIN the DBMS speaks: PostgreSQL, MySQL and MariaDB, SQLite;
    // None for every other DBMS.
    PlanDialect GetPlanDialect() const { return m_plan; }

    // Where the data source learns whether a sort key column is unique.
    enum class UniqueKeys {
        None,        // nowhere it can trust (Sybase: SQLStatistics calls filtered indexes unique)
        Statistics,  // ODBC's SQLStatistics
        Query,       // UniqueIndexQuery: SQLStatistics leaves out what matters
    };
    UniqueKeys GetUniqueKeys() const { return m_uniqueKeys; }
    // SQL with two parameters, the table as typed and the column as the
    // catalogue keeps it, that gives a row when an index of the DBMS keeps
    // exactly that column unique: PostgreSQL's pg_index (a partial or
    // expression index, another collation than the column's, an index not
    // yet valid: SQLStatistics calls them unique), SQLite's pragmas (partial
    // indexes), Microsoft SQL Server's sys.indexes (filtered indexes). Empty for the others.
    std::string UniqueIndexQuery() const;
    // SQL with the same two parameters that gives a row when the column of
    // the base table is declared NOT NULL: pg_attribute's attnotnull (not
    // under a constraint added NOT VALID), SQLite's pragmas (NOT NULL, or the INTEGER PRIMARY KEY
    // that is the rowid), SQL Server's sys.columns of a table in sys.tables. Empty for the others.
    std::string NotNullQuery() const;
    // SQL with the table argument alone that gives a row when the table has a
    // primary key: PostgreSQL's pg_index, SQL Server's sys.indexes. Empty for the others (MySQL and
    // MariaDB tell it through SQLStatistics).
    std::string KeyedTableQuery() const;
    // SQL with the same two parameters as UniqueIndexQuery that gives a row
    // when the column is an ENUM or a SET (KeyFacts::bMemberOrder): MySQL's
    // and MariaDB's information_schema. Empty for the others.
    std::string MemberOrderQuery() const;
    // SQL with the same two parameters that gives a row when the column compares in prefix
    // order (KeyFacts::bPrefixOrder): PostgreSQL's C and POSIX collations (the
    // database's default where it is one of them under libc), MariaDB's and MySQL's binary
    // collations and their simple case-blind _general_ci ones, SQLite with no collation but its
    // own on the connection. Empty for the others, which are never in prefix order.
    std::string PrefixOrderQuery() const;
    // The table argument of UniqueIndexQuery, NotNullQuery and PrefixOrderQuery for the table
    // strTyped, whose parts are parts: the typed text on PostgreSQL, the name of a one-part
    // name on SQLite, MariaDB and MySQL, the bracketed parts of a name of one or two parts on
    // SQL Server; nullopt where the query cannot take it.
    std::optional<std::string> UniqueIndexTable(const std::string& strTyped,
                                                const std::vector<NamePart>& parts) const;

    // The identifier quote of the driver; empty when it has none.
    const std::string& IdentifierQuote() const { return m_strQuote; }

    // "SET ROWCOUNT %d\n\r" with rowCount, then query: the words, a line feed,
    // a carriage return and the query, nothing between.
    static std::string BuildRowCountText(int rowCount, const std::string& query);

    // True for the names SQL Server and Sybase servers report as SQL_DBMS_NAME.
    static bool IsRowCountDbms(const std::string& dbmsName);

  private:
    enum class Dbms { SqlServer, Postgres, Sqlite, Other };
    CQueryDialect(RowLimitStyle style, std::string quote, Dbms dbms = Dbms::Other,
                  PlanDialect plan = PlanDialect::None)
        : m_style(style),
          m_strQuote(std::move(quote)),
          m_bCurrentSchemaQuery(dbms == Dbms::Postgres),
          m_plan(plan),
          m_dbms(dbms),
          m_uniqueKeys(dbms == Dbms::Other ? UniqueKeys::Statistics : UniqueKeys::Query) {}

    RowLimitStyle m_style;
    std::string m_strQuote;
    bool m_bCurrentSchemaQuery;
    PlanDialect m_plan;
    Dbms m_dbms;
    UniqueKeys m_uniqueKeys;
};

}  // namespace rowdeck
