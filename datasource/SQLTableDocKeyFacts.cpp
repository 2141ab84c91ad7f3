// CSQLTableDoc's key facts through ODBC: SQLStatistics and SQLColumns, or the dialect's own
// queries.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/Error.h"
#include "datasource/OdbcCursor.h"
#include "datasource/SQLTableDoc.h"

namespace rowdeck {

namespace {

NameCase NameCaseOf(SQLUSMALLINT nCase) {
    switch (nCase) {
        case SQL_IC_UPPER:
            return NameCase::Upper;
        case SQL_IC_LOWER:
            return NameCase::Lower;
        case SQL_IC_MIXED:
            return NameCase::Mixed;
        default:
            return NameCase::Sensitive;
    }
}

}  // namespace

// How the DBMS folds names written plain and quoted; a driver that does not
// say keeps them as written.
OdbcNameRules OdbcCursor::NameRules() const {
    OdbcNameRules rules;
    for (auto [nInfo, pCase] : {std::pair{SQL_IDENTIFIER_CASE, &rules.plain},
                                std::pair{SQL_QUOTED_IDENTIFIER_CASE, &rules.quoted}}) {
        SQLUSMALLINT nCase = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(dbc, nInfo, &nCase, sizeof nCase, nullptr))) {
            *pCase = NameCaseOf(nCase);
        }
    }
    return rules;
}

// True when SQLGetInfo(nUsageInfo) says the DBMS takes that name part in queries.
bool OdbcCursor::UsesInDml(SQLUSMALLINT nUsageInfo, SQLUINTEGER nDmlBit) const {
    SQLUINTEGER nUsage = 0;
    return SQL_SUCCEEDED(SQLGetInfo(dbc, nUsageInfo, &nUsage, sizeof nUsage, nullptr)) &&
           (nUsage & nDmlBit) != 0;
}

// The table named by its parts ([catalog.][schema.]table) as the catalogue
// keeps it; an unqualified table in the current catalog and, on PostgreSQL,
// the current schema. nullopt where the parts name nothing the driver can be
// asked about.
std::optional<OdbcCursor::CatalogueTable> OdbcCursor::ResolveTable(
    const std::vector<NamePart>& table, const OdbcNameRules& rules) {
    const bool bSchemas = UsesInDml(SQL_SCHEMA_USAGE, SQL_SU_DML_STATEMENTS);
    const bool bCatalogs = UsesInDml(SQL_CATALOG_USAGE, SQL_CU_DML_STATEMENTS);
    if ((table.size() >= 2 && !bSchemas) || (table.size() == 3 && !bCatalogs) || table.size() > 3) {
        return std::nullopt;
    }
    CatalogueTable resolved;
    resolved.strCatalog = table.size() == 3 ? rules.CatalogueName(table[0]) : CurrentCatalog();
    resolved.strSchema =
        table.size() >= 2 ? rules.CatalogueName(table[table.size() - 2]) : CurrentSchema();
    resolved.strName = rules.CatalogueName(table.back());
    resolved.name = table.back();
    return resolved;
}

// SQLStatistics' unique indexes of the table.
std::vector<OdbcIndexColumn> OdbcCursor::ReadUniqueIndexes(const CatalogueTable& table) {
    std::string catalog = table.strCatalog;
    std::string schema = table.strSchema;
    std::string name = table.strName;
    CloseCursor();
    Check(SQLStatistics(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                        SQL_NTS, CatalogueArgument(name), SQL_NTS, SQL_INDEX_UNIQUE, SQL_QUICK));
    DescribeColumns();
    constexpr std::size_t kFilterColumn = 13;  // FILTER_CONDITION, the last one
    if (Rows().ColumnCount() < kFilterColumn) {
        throw DatabaseError("The index list has too few columns", "", "CSQLTableDoc");
    }
    std::vector<OdbcIndexColumn> rows;
    while (FetchRow()) {
        const COdbcRowBuffer& row = Rows();
        OdbcIndexColumn column;
        column.strCatalog = row.Value(0).ToText();
        column.strSchema = row.Value(1).ToText();
        column.strTable = row.Value(2).ToText();
        const Variant nonUnique = row.Value(3);
        column.bNonUnique = nonUnique.IsEmpty() || nonUnique.ToI4() != SQL_FALSE;
        column.strQualifier = row.Value(4).ToText();
        column.strIndex = row.Value(5).ToText();
        const Variant type = row.Value(6);
        column.nType = type.IsEmpty() ? SQL_TABLE_STAT : type.ToI4();
        const Variant ordinal = row.Value(7);
        column.nOrdinal = ordinal.IsEmpty() ? 0 : ordinal.ToI4();
        const Variant columnName = row.Value(8);
        column.bColumnNamed = !columnName.IsEmpty();
        column.strColumn = columnName.ToText();
        column.bFiltered = !row.Value(kFilterColumn - 1).IsEmpty();
        rows.push_back(std::move(column));
    }
    CloseCursor();
    return rows;
}

// True when SQLTables names exactly one base table ("TABLE") that the table's
// name stands for in its catalog and schema: a view's columns may say NOT
// NULL of values an outer join leaves NULL.
bool OdbcCursor::IsBaseTable(const CatalogueTable& table, const OdbcNameRules& rules) {
    std::string catalog = table.strCatalog;
    std::string schema = SearchPattern(table.strSchema);
    std::string pattern = SearchPattern(table.strName);
    std::string type = "TABLE";
    CloseCursor();
    Check(SQLTables(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                    SQL_NTS, CatalogueArgument(pattern), SQL_NTS, CatalogueArgument(type),
                    SQL_NTS));
    // TABLE_NAME is the third column of SQLTables' result.
    const std::vector<std::string> names = ReadCatalogueColumn(3);
    return std::count_if(names.begin(), names.end(), [&](const std::string& strCatalogued) {
               return rules.Names(table.name, strCatalogued);
           }) == 1;
}

// True when SQLColumns says of exactly one column that key names in the table
// that it takes no NULL (NULLABLE is SQL_NO_NULLS) and the table is a base
// table.
bool OdbcCursor::ReadsNotNull(const CatalogueTable& table, const NamePart& key,
                              const OdbcNameRules& rules) {
    std::string catalog = table.strCatalog;
    std::string schema = SearchPattern(table.strSchema);
    std::string tablePattern = SearchPattern(table.strName);
    std::string columnPattern = SearchPattern(rules.CatalogueName(key));
    CloseCursor();
    Check(SQLColumns(Statement(), CatalogueArgument(catalog), SQL_NTS, CatalogueArgument(schema),
                     SQL_NTS, CatalogueArgument(tablePattern), SQL_NTS,
                     CatalogueArgument(columnPattern), SQL_NTS));
    DescribeColumns();
    constexpr std::size_t kNullableColumn = 11;  // NULLABLE, from 1
    if (Rows().ColumnCount() < kNullableColumn) {
        throw DatabaseError("The column list has too few columns", "", "CSQLTableDoc");
    }
    int nNamed = 0;
    bool bNotNull = false;
    while (FetchRow()) {
        const COdbcRowBuffer& row = Rows();
        if (!rules.Names(table.name, row.Value(2).ToText()) ||
            !rules.Names(key, row.Value(3).ToText())) {
            continue;
        }
        ++nNamed;
        const Variant nullable = row.Value(kNullableColumn - 1);
        bNotNull = !nullable.IsEmpty() && nullable.ToI4() == SQL_NO_NULLS;
    }
    CloseCursor();
    return nNamed == 1 && bNotNull && IsBaseTable(table, rules);
}

KeyFacts CSQLTableDoc::DescribeKey(const std::string& strTable, const std::string& strKey) {
    const std::optional<std::vector<NamePart>> table = SplitQualifiedName(strTable);
    const std::optional<std::vector<NamePart>> key = SplitQualifiedName(strKey);
    if (!table || !key || key->size() != 1) {
        return {};
    }
    OdbcCursor& impl = *m_pImpl;
    const CQueryDialect::UniqueKeys source = impl.dialect.GetUniqueKeys();
    const std::optional<std::string> tableArgument =
        impl.dialect.UniqueIndexTable(strTable, *table);
    KeyFacts facts;
    // Each answer on its own: a driver without a catalogue function, or one that refuses the
    // name, leaves that fact not known.
    const auto ask = [&](const std::function<bool()>& question) {
        try {
            return question();
        } catch (const DatabaseError& error) {
            AfterFailure(error);
            return false;
        }
    };
    const auto answersRow = [&](const std::string& query) {
        return ask([&] {
            if (query.empty() || !tableArgument) {
                return false;
            }
            const QueryParameters parameters = {
                Variant::FromText(*tableArgument),
                Variant::FromText(impl.NameRules().CatalogueName(key->front()))};
            const bool bRow = OpenBoundQuery(query, parameters, 1);
            CloseQuery();
            return bRow;
        });
    };
    if (source == CQueryDialect::UniqueKeys::Statistics) {
        ask([&] {
            const OdbcNameRules rules = impl.NameRules();
            const std::optional<OdbcCursor::CatalogueTable> resolved =
                impl.ResolveTable(*table, rules);
            if (resolved) {
                const std::vector<OdbcIndexColumn> uniqueIndexes =
                    impl.ReadUniqueIndexes(*resolved);
                facts.bUnique = HasUniqueIndexOn(uniqueIndexes, key->front(), rules);
                facts.bNotNull = impl.ReadsNotNull(*resolved, key->front(), rules);
                // MySQL and MariaDB name the primary key's index PRIMARY;
                // other DBMSs' names do not tell.
                facts.bTableKeyed = std::any_of(
                    uniqueIndexes.begin(), uniqueIndexes.end(),
                    [](const OdbcIndexColumn& row) { return row.strIndex == "PRIMARY"; });
            }
            return true;
        });
    } else if (source == CQueryDialect::UniqueKeys::Query) {
        facts.bUnique = answersRow(impl.dialect.UniqueIndexQuery());
        facts.bNotNull = answersRow(impl.dialect.NotNullQuery());
        facts.bTableKeyed = ask([&] {
            const std::string strKeyed = impl.dialect.KeyedTableQuery();
            if (strKeyed.empty() || !tableArgument) {
                return false;
            }
            const bool bRow = OpenBoundQuery(strKeyed, {Variant::FromText(*tableArgument)}, 1);
            CloseQuery();
            return bRow;
        });
    }
    facts.bPrefixOrder = answersRow(impl.dialect.PrefixOrderQuery());
    facts.bMemberOrder = answersRow(impl.dialect.MemberOrderQuery());
    return facts;
}

}  // namespace rowdeck
