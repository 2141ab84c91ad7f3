// DescribeSqliteKey: the table, its key column and its unique indexes from SQLite's pragmas.
#include "datasource/SqliteKeyFacts.h"

#include <functional>
#include <optional>
#include <vector>

#include "core/Text.h"
#include "datasource/SqliteHandle.h"

namespace rowdeck {

namespace {

// Runs sql with texts bound to ?1, ?2 ... and hands each row to onRow; false
// when it cannot be prepared or fails while it runs.
bool ForEachRow(sqlite3* pDb, const std::string& sql, const std::vector<std::string>& texts,
                const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* pRaw = nullptr;
    if (sqlite3_prepare_v2(pDb, sql.c_str(), static_cast<int>(sql.size()), &pRaw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(pRaw);
        return false;
    }
    const SqliteStatement statement(pRaw);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (sqlite3_bind_text(pRaw, static_cast<int>(i + 1), texts[i].c_str(),
                              static_cast<int>(texts[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            return false;
        }
    }
    int nCode = SQLITE_OK;
    while ((nCode = sqlite3_step(pRaw)) == SQLITE_ROW) {
        onRow(pRaw);
    }
    return nCode == SQLITE_DONE;
}

std::string ColumnText(sqlite3_stmt* pStatement, int nColumn) {
    const auto* pText = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, nColumn));
    return pText != nullptr ? pText : "";
}

// The kind of the object named strTable in strSchema ("table", "view", and
// "virtual" for a virtual table); empty when it has none or cannot be read.
std::string ObjectKind(sqlite3* pDb, const std::string& strSchema, const std::string& strTable) {
    std::string strKind;
    const bool bRead = ForEachRow(
        pDb,
        "SELECT type, sql FROM " + QuoteIdentifier(strSchema, "\"", "\"") +
            ".sqlite_schema WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
        {strTable}, [&](sqlite3_stmt* pRow) {
            const std::string strSql = ColumnText(pRow, 1);
            strKind =
                strSql.size() >= 14 && EqualsIgnoringCase(strSql.substr(0, 14), "CREATE VIRTUAL")
                    ? "virtual"
                    : ColumnText(pRow, 0);
        });
    return bRead ? strKind : std::string();
}

// The schema an unqualified table name resolves to: TEMP before MAIN. An
// attached database, searched after both, is left unresolved.
std::optional<std::string> ResolveSchema(sqlite3* pDb, const std::vector<NamePart>& table) {
    if (table.size() == 2) {
        return table.front().strName;
    }
    for (const char* pSchema : {"temp", "main"}) {
        if (!ObjectKind(pDb, pSchema, table.back().strName).empty()) {
            return std::string(pSchema);
        }
    }
    return std::nullopt;
}

// What the catalogue says of the key column.
struct KeyColumn {
    int nColumn = -1;            // its cid
    std::string strType;         // as declared
    int nPrimaryKeyColumns = 0;  // of the table's primary key
    bool bInPrimaryKey = false;
    bool bNotNull = false;  // declared NOT NULL
    std::string strCollation;
};

std::optional<KeyColumn> ReadKeyColumn(sqlite3* pDb, const std::string& strSchema,
                                       const std::string& strTable, const std::string& strColumn) {
    KeyColumn column;
    const bool bRead =
        ForEachRow(pDb, "SELECT cid, name, type, pk, \"notnull\" FROM pragma_table_xinfo(?1, ?2)",
                   {strTable, strSchema}, [&](sqlite3_stmt* pRow) {
                       const int nPrimaryKey = sqlite3_column_int(pRow, 3);
                       column.nPrimaryKeyColumns += nPrimaryKey > 0 ? 1 : 0;
                       if (EqualsIgnoringCase(ColumnText(pRow, 1), strColumn)) {
                           column.nColumn = sqlite3_column_int(pRow, 0);
                           column.strType = ColumnText(pRow, 2);
                           column.bInPrimaryKey = nPrimaryKey > 0;
                           column.bNotNull = sqlite3_column_int(pRow, 4) != 0;
                       }
                   });
    const char* pCollation = nullptr;
    if (!bRead || column.nColumn < 0 ||
        sqlite3_table_column_metadata(pDb, strSchema.c_str(), strTable.c_str(), strColumn.c_str(),
                                      nullptr, &pCollation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    column.strCollation = pCollation != nullptr ? pCollation : "BINARY";
    return column;
}

// True when an index of strCollation keeps keys unique that the column's own
// collation compares: the same one, or one that calls more texts equal.
bool CoversCollation(const std::string& strIndex, const std::string& strColumn) {
    return EqualsIgnoringCase(strIndex, strColumn) ||
           (EqualsIgnoringCase(strColumn, "BINARY") &&
            (EqualsIgnoringCase(strIndex, "NOCASE") || EqualsIgnoringCase(strIndex, "RTRIM")));
}

// True when the unique index strIndex has the column as its only key column,
// under a collation that covers the column's.
bool IndexKeepsUnique(sqlite3* pDb, const std::string& strSchema, const std::string& strIndex,
                      const KeyColumn& column) {
    int nKeyColumns = 0;
    bool bMatches = false;
    const bool bRead =
        ForEachRow(pDb, "SELECT cid, coll FROM pragma_index_xinfo(?1, ?2) WHERE key = 1",
                   {strIndex, strSchema}, [&](sqlite3_stmt* pRow) {
                       ++nKeyColumns;
                       bMatches = sqlite3_column_int(pRow, 0) == column.nColumn &&
                                  CoversCollation(ColumnText(pRow, 1), column.strCollation);
                   });
    return bRead && nKeyColumns == 1 && bMatches;
}

// True when one of the table's unique indexes (by name) keeps the column unique.
bool IndexesKeepUnique(sqlite3* pDb, const std::string& strSchema,
                       const std::vector<std::string>& uniqueIndexes, const KeyColumn& column) {
    for (const std::string& strIndex : uniqueIndexes) {
        if (IndexKeepsUnique(pDb, strSchema, strIndex, column)) {
            return true;
        }
    }
    return false;
}

// True when the connection knows no collation but SQLite's own, each of which
// orders by code point (NOCASE after folding ASCII letters, RTRIM after
// dropping trailing blanks).
bool HasOnlyOwnCollations(sqlite3* pDb) {
    bool bOthers = false;
    const bool bRead = ForEachRow(pDb,
                                  "SELECT 1 FROM pragma_collation_list"
                                  " WHERE name NOT IN ('BINARY', 'NOCASE', 'RTRIM')",
                                  {}, [&](sqlite3_stmt*) { bOthers = true; });
    return bRead && !bOthers;
}

// True when strKey is one of the rowid's names (rowid, _rowid_, oid) that no
// column of strTable takes for itself, and strTable has a rowid: it is no
// WITHOUT ROWID table. The caller has found no column named strKey.
bool NamesTheRowid(sqlite3* pDb, const std::string& strSchema, const std::string& strTable,
                   const std::string& strKey) {
    if (!EqualsIgnoringCase(strKey, "rowid") && !EqualsIgnoringCase(strKey, "_rowid_") &&
        !EqualsIgnoringCase(strKey, "oid")) {
        return false;
    }
    bool bWithoutRowid = true;
    const bool bRead = ForEachRow(pDb,
                                  "SELECT wr FROM pragma_table_list(?1)"
                                  " WHERE type = 'table' AND schema = ?2",
                                  {strTable, strSchema}, [&](sqlite3_stmt* pRow) {
                                      bWithoutRowid = sqlite3_column_int(pRow, 0) != 0;
                                  });
    return bRead && !bWithoutRowid;
}

// The rowid is unique and never NULL.
KeyFacts RowidFacts() {
    KeyFacts facts;
    facts.bUnique = true;
    facts.bNotNull = true;
    return facts;
}

KeyFacts DescribeKeyColumn(sqlite3* pDb, const std::string& strTable, const std::string& strKey) {
    const std::optional<std::vector<NamePart>> table = SplitQualifiedName(strTable);
    const std::optional<std::vector<NamePart>> key = SplitQualifiedName(strKey);
    if (!table || table->size() > 2 || !key || key->size() != 1) {
        return {};
    }
    const std::optional<std::string> schema = ResolveSchema(pDb, *table);
    const std::string& strName = table->back().strName;
    if (!schema || ObjectKind(pDb, *schema, strName) != "table") {
        return {};
    }
    const std::optional<KeyColumn> column =
        ReadKeyColumn(pDb, *schema, strName, key->front().strName);
    if (!column) {
        return NamesTheRowid(pDb, *schema, strName, key->front().strName) ? RowidFacts()
                                                                          : KeyFacts{};
    }
    std::vector<std::string> uniqueIndexes;
    bool bPrimaryKeyIndex = false;
    if (!ForEachRow(pDb,
                    "SELECT name, origin FROM pragma_index_list(?1, ?2)"
                    " WHERE \"unique\" = 1 AND partial = 0",
                    {strName, *schema}, [&](sqlite3_stmt* pRow) {
                        uniqueIndexes.push_back(ColumnText(pRow, 0));
                        bPrimaryKeyIndex = bPrimaryKeyIndex || ColumnText(pRow, 1) == "pk";
                    })) {
        return {};
    }
    // An INTEGER PRIMARY KEY of a rowid table is the rowid itself, with no
    // index of its own: unique, and never NULL (a NULL stored there becomes a
    // new rowid).
    KeyFacts facts;
    facts.bTableKeyed = column->nPrimaryKeyColumns > 0;
    if (column->bInPrimaryKey && column->nPrimaryKeyColumns == 1 && !bPrimaryKeyIndex &&
        EqualsIgnoringCase(column->strType, "INTEGER")) {
        facts.bUnique = true;
        facts.bNotNull = true;
        return facts;
    }
    facts.bUnique = IndexesKeepUnique(pDb, *schema, uniqueIndexes, *column);
    facts.bNotNull = column->bNotNull;
    return facts;
}

}  // namespace

KeyFacts DescribeSqliteKey(sqlite3* pDb, const std::string& strTable, const std::string& strKey) {
    KeyFacts facts = DescribeKeyColumn(pDb, strTable, strKey);
    facts.bPrefixOrder = HasOnlyOwnCollations(pDb);
    return facts;
}

}  // namespace rowdeck
