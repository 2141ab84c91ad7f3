// CCatalogue: the two catalogue questions, table names and field names, asked of a data source.
#pragma once

#include <string>
#include <vector>

#include "core/Variant.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

// Asks a data source for its user tables and views and for the fields of
// one of them. A data source with a catalogue of its own answers through
// CTableDoc's ReadTableNames and ReadFieldNames (CSQLiteTableDoc; ODBC's
// SQLTables and SQLColumns for a DBMS other than SQL Server), with the names
// as the DBMS spells them; otherwise (SQL Server) the questions are these
// queries on its system tables SysObjects and SysColumns, whose names come
// back as SQL: schema-qualified where the schema is not the login's default
// one, in brackets where a part is not a plain identifier.
class CCatalogue {
  public:
    // The tables and views of every schema the login may see, by schema and name.
    static constexpr const char* kTablesQuery =
        "SELECT SCHEMA_NAME(Uid) AS SchemaName, Name, SCHEMA_NAME() AS DefaultSchema"
        " FROM SysObjects WHERE Type IN ('U', 'V') AND OBJECTPROPERTY(Id, 'IsMSShipped') = 0"
        " ORDER BY SchemaName, Name";
    // SQL Server's two system tables as views over SQLite's schema, for SQL
    // typed against them: tables get Type 'U' and SysStat 3, views 'V' and 2,
    // Id is the schema row's rowid; SysColumns lists each one's columns in
    // their declared order (ColId).
    static constexpr const char* kSQLiteViews =
        "CREATE TEMP VIEW SysObjects(Name, Type, SysStat, Id) AS"
        " SELECT name, CASE type WHEN 'view' THEN 'V' ELSE 'U' END,"
        " CASE type WHEN 'view' THEN 2 ELSE 3 END, rowid FROM main.sqlite_schema"
        " WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"
        "CREATE TEMP VIEW SysColumns(Name, Id, ColId) AS"
        " SELECT info.name, schema.rowid, info.cid + 1 FROM main.sqlite_schema AS schema,"
        " pragma_table_info(schema.name, 'main') AS info"
        " WHERE schema.type IN ('table', 'view');";

    // The fields of strTable (SQL, or a name: see AsSqlName) in column order;
    // the name is sent as a string literal to OBJECT_ID, so any text is safe.
    static std::string FieldsQuery(const std::string& strTable);
    // The first row of strTable (see AsSqlName), for the types of its values.
    static std::string SampleRowQuery(const std::string& strTable,
                                      const IdentifierQuotes& quotes = {"\"", "\""});

    // text as SQL for a table: text itself when it reads as a name of
    // parts joined by '.', each plain or quoted ("T", "[Order Details]",
    // "sales.Orders"); any other text is one name, written between quotes
    // with a closing quote inside doubled.
    static std::string AsSqlName(const std::string& text, const IdentifierQuotes& quotes);
    // The table's own name in text: the last part, unquoted, when text reads
    // as a name of parts; otherwise text as it stands.
    static std::string UnqualifiedName(const std::string& text);

    // strTable, a name TableNames gave, as SQL on the data source, the one
    // form every query, set-up and remembered set-up writes it in: a source
    // with a catalogue of its own lists bare names, which go in its
    // identifier quotes unless plain ("a.b" is one name there); the
    // catalogue queries list SQL already ("sales.Orders", "[Order Items]").
    std::string SqlName(const std::string& strTable) const;

    // dataSource must outlive the catalogue; no query may be open on it
    // while a question runs.
    explicit CCatalogue(CTableDoc& dataSource) : m_pDataSource(&dataSource) {}

    // The tables' and views' names, ordered by name (on SQL Server those of
    // the default schema first, then the others by schema). A failure of the
    // data source goes to its caller as the data source reports it (see
    // CTableDoc).
    std::vector<std::string> TableNames() const;
    // strTable's field names in column order; empty for an unknown table.
    // strTable is a name TableNames gave, or SQL for one typed by the user
    // (a quoted name is looked up by the name inside the quotes): the listed
    // name is asked for first, so a bare name is never read as SQL.
    std::vector<std::string> FieldNames(const std::string& strTable) const;
    // The values of fields in the first row of strTable (a name TableNames
    // gave), one per field:
    // empty variants when the table has no row or the data source refuses
    // the question (a type is a hint, never a reason to fail).
    std::vector<Variant> SampleRow(const std::string& strTable,
                                   const std::vector<std::string>& fields) const;

    // The first value of strField (a field FieldNames gave) in strTable (a
    // name TableNames gave) that is not NULL: the type of a field whose
    // first row holds NULL. Empty when no row has one or the data source
    // refuses the question; a lost connection goes to the caller.
    Variant FirstValue(const std::string& strTable, const std::string& strField) const;

  private:
    // The values of column Name of the rows of strQuery, in the order they come.
    std::vector<std::string> ReadNames(const std::string& strQuery) const;
    // The values of fields in the first row of strQuery: empty variants when
    // it has no row or the data source refuses it (a hint, never a reason
    // to fail); a lost connection goes to the caller.
    std::vector<Variant> ReadFirstRow(const std::string& strQuery,
                                      const std::vector<std::string>& fields) const;
    // The rows of kTablesQuery as SQL names.
    std::vector<std::string> ReadSqlServerTables() const;

    CTableDoc* m_pDataSource;
};

}  // namespace rowdeck
