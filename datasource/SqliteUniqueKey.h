// IsSqliteKeyUnique: whether an SQLite schema keeps a sort key unique, read from its catalogue.
#pragma once

#include <sqlite3.h>

#include <string>

namespace rowdeck {

// True when strKey is exactly one column of the table strTable ("T" or
// "schema.T", as SQL) and SQLite keeps that column unique: it is the table's
// INTEGER PRIMARY KEY (the rowid), or a unique index without a WHERE clause
// (a UNIQUE or PRIMARY KEY constraint's among them) has it as its only key
// column, under the column's own collation or one that calls more texts equal
// (NOCASE or RTRIM over BINARY). False for anything else or anything unsure:
// a view, a virtual table, an expression or COLLATE clause as the key, a table
// name that an attached database would resolve, a failed catalogue read.
bool IsSqliteKeyUnique(sqlite3* pDb, const std::string& strTable, const std::string& strKey);

}  // namespace rowdeck
