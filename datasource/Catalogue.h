// CCatalogue: the two catalogue questions, table names and field names, asked of a data source.
#pragma once

#include <string>
#include <vector>

#include "core/Variant.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

// Asks a data source for its user tables and for the fields of one table.
// A data source with a catalogue of its own answers through CTableDoc's
// ReadTableNames and ReadFieldNames (ODBC's SQLTables and SQLColumns for a
// DBMS other than SQL Server); otherwise the questions are these queries on
// SQL Server's system tables SysObjects and SysColumns, which CSQLiteTableDoc
// answers through the TEMP views of kSQLiteViews, defined here beside them.
class CCatalogue {
  public:
    // The user tables, ordered by name.
    static constexpr const char* kTablesQuery =
        "SELECT Name FROM SysObjects WHERE Type = 'U' AND SysStat & 0xf = 3 ORDER BY Name";
    // SQL Server's two system tables as views over SQLite's schema: user
    // tables get Type 'U' and SysStat 3, Id is the schema row's rowid;
    // SysColumns lists each table's columns in their declared order.
    static constexpr const char* kSQLiteViews =
        "CREATE TEMP VIEW SysObjects(Name, Type, SysStat, Id) AS"
        " SELECT name, 'U', 3, rowid FROM main.sqlite_schema"
        " WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"
        "CREATE TEMP VIEW SysColumns(Name, Id) AS"
        " SELECT info.name, schema.rowid FROM main.sqlite_schema AS schema,"
        " pragma_table_info(schema.name, 'main') AS info WHERE schema.type = 'table';";

    // The fields of strTable in catalogue order; the name is sent as an SQL
    // string literal, so any text is safe.
    static std::string FieldsQuery(const std::string& strTable);
    // The first row of strTable, for the types of its values; the name is
    // written between the data source's identifier quotes, a closing quote
    // inside it doubled.
    static std::string SampleRowQuery(const std::string& strTable,
                                      const IdentifierQuotes& quotes = {"\"", "\""});

    // dataSource must outlive the catalogue; no query may be open on it
    // while a question runs.
    explicit CCatalogue(CTableDoc& dataSource) : m_pDataSource(&dataSource) {}

    // The user tables' names, ordered by name. A failure of the data source
    // goes to its caller as the data source reports it (see CTableDoc).
    std::vector<std::string> TableNames() const;
    // strTable's field names in catalogue order; empty for an unknown table.
    std::vector<std::string> FieldNames(const std::string& strTable) const;
    // The values of fields in the first row of strTable, one per field:
    // empty variants when the table has no row or the data source refuses
    // the question (a type is a hint, never a reason to fail).
    std::vector<Variant> SampleRow(const std::string& strTable,
                                   const std::vector<std::string>& fields) const;

  private:
    // The values of column Name of the rows of strQuery, in the order they come.
    std::vector<std::string> ReadNames(const std::string& strQuery) const;

    CTableDoc* m_pDataSource;
};

}  // namespace rowdeck
