// CSQLTableDoc's catalogue through ODBC: SQLTables and SQLColumns in the current catalog and
// schema.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>

#include "core/Error.h"
#include "datasource/OdbcCursor.h"
#include "datasource/SQLTableDoc.h"

namespace rowdeck {

// SQL_ATTR_CURRENT_CATALOG: the database the connection works in.
std::string OdbcCursor::CurrentCatalog() const {
    std::vector<SQLCHAR> name(256);
    SQLINTEGER nLength = 0;
    for (;;) {
        SQLRETURN nReturn = SQLGetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, name.data(),
                                              static_cast<SQLINTEGER>(name.size()), &nLength);
        if (!SQL_SUCCEEDED(nReturn) || nLength < 0) {
            return "";  // a driver without catalogs
        }
        if (static_cast<std::size_t>(nLength) < name.size()) {
            return std::string(name.begin(), name.begin() + nLength);
        }
        name.resize(static_cast<std::size_t>(nLength) + 1);
    }
}

// ODBC has no question for the current schema; PostgreSQL answers it in SQL.
// Empty: every schema of the catalog (MariaDB and MySQL have none).
std::string OdbcCursor::CurrentSchema() {
    const std::string query = dialect.CurrentSchemaQuery();
    if (query.empty()) {
        return "";
    }
    Execute(query);
    std::string schema;
    if (SkipColumnlessResults()) {
        DescribeColumns();
        if (FetchRow() && Rows().ColumnCount() > 0) {
            const Variant value = Rows().Value(0);
            schema = value.ToText();
        }
    }
    CloseCursor();
    return schema;
}

// name as a catalogue search pattern that matches only itself: '_' and '%'
// (and the escape itself) behind the driver's search-pattern escape.
std::string OdbcCursor::SearchPattern(const std::string& name) const {
    SQLCHAR escape[8] = {};
    SQLSMALLINT nLength = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof escape, &nLength)) ||
        escape[0] == '\0') {
        return name;
    }
    const char cEscape = static_cast<char>(escape[0]);
    std::string pattern;
    for (char c : name) {
        if (c == '_' || c == '%' || c == cEscape) {
            pattern += cEscape;
        }
        pattern += c;
    }
    return pattern;
}

// Reads column nColumn (1-based) of every row of the catalogue result now on
// the statement, then closes it.
std::vector<std::string> OdbcCursor::ReadCatalogueColumn(std::size_t nColumn) {
    std::vector<std::string> values;
    DescribeColumns();
    if (nColumn == 0 || nColumn > Rows().ColumnCount()) {
        throw DatabaseError("The catalogue result has too few columns", "", "CSQLTableDoc");
    }
    while (FetchRow()) {
        const Variant value = Rows().Value(nColumn - 1);
        values.push_back(value.ToText());
    }
    CloseCursor();
    return values;
}

bool CSQLTableDoc::HasOwnCatalogue() const {
    return !m_pImpl->dialect.IsSqlServer();
}

bool CSQLTableDoc::ReadTableNames(std::vector<std::string>& names) {
    OdbcCursor& impl = *m_pImpl;
    if (!HasOwnCatalogue()) {
        return false;
    }
    // TABLE_NAME is the third column of SQLTables' result.
    names = ReadCatalogueColumn(3, [&impl] {
        std::string catalog = impl.CurrentCatalog();
        std::string schema = impl.SearchPattern(impl.CurrentSchema());
        std::string allTables = "%";
        std::string types = "TABLE,VIEW";
        impl.Check(SQLTables(impl.Statement(), OdbcCursor::CatalogueArgument(catalog), SQL_NTS,
                             OdbcCursor::CatalogueArgument(schema), SQL_NTS,
                             OdbcCursor::CatalogueArgument(allTables), SQL_NTS,
                             OdbcCursor::CatalogueArgument(types), SQL_NTS));
    });
    std::sort(names.begin(), names.end());
    return true;
}

bool CSQLTableDoc::ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) {
    OdbcCursor& impl = *m_pImpl;
    if (!HasOwnCatalogue()) {
        return false;
    }
    names.clear();
    if (strTable.empty()) {
        return true;
    }
    // COLUMN_NAME is the fourth column; the rows come in ORDINAL_POSITION order.
    names = ReadCatalogueColumn(4, [&impl, &strTable] {
        std::string catalog = impl.CurrentCatalog();
        std::string schema = impl.SearchPattern(impl.CurrentSchema());
        std::string table = impl.SearchPattern(strTable);
        std::string allColumns = "%";
        impl.Check(SQLColumns(impl.Statement(), OdbcCursor::CatalogueArgument(catalog), SQL_NTS,
                              OdbcCursor::CatalogueArgument(schema), SQL_NTS,
                              OdbcCursor::CatalogueArgument(table), SQL_NTS,
                              OdbcCursor::CatalogueArgument(allColumns), SQL_NTS));
    });
    return true;
}

std::vector<std::string> CSQLTableDoc::ReadCatalogueColumn(int nColumn,
                                                           const std::function<void()>& call) {
    try {
        CloseQuery();
        call();
        return m_pImpl->ReadCatalogueColumn(nColumn);
    } catch (const DatabaseError& error) {
        AfterFailure(error);
        throw;
    }
}

}  // namespace rowdeck
