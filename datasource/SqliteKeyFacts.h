// DescribeSqliteKey: whether an SQLite schema keeps a sort key unique and not NULL, from its
// catalogue.
#pragma once

#include <sqlite3.h>

#include <string>

#include "datasource/TableDoc.h"

namespace rowdeck {

// The facts SQLite keeps of strKey when it is exactly one column of the table
// strTable ("T" or "schema.T", as SQL). Unique: the column is the table's
// INTEGER PRIMARY KEY (the rowid), or a unique index without a WHERE clause
// (a UNIQUE or PRIMARY KEY constraint's among them) has it as its only key
// column, under the column's own collation or one that calls more texts equal
// (NOCASE or RTRIM over BINARY). Not NULL: the column is declared NOT NULL
// (a primary key of a table without rowid is), or is the rowid. Every fact
// false for anything else or anything unsure: a view, a virtual table, an
// expression or COLLATE clause as the key, a table name that an attached
// database would resolve, a failed catalogue read. Prefix order: the connection
// has no collation but SQLite's own (BINARY, NOCASE, RTRIM), which every key,
// expression or column, then compares under.
KeyFacts DescribeSqliteKey(sqlite3* pDb, const std::string& strTable, const std::string& strKey);

}  // namespace rowdeck
