// Move-only owners of SQLite's connection and statement handles, for every user of the C API.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace rowdeck {

struct SqliteConnectionCloser {
    // close_v2: a connection with statements still open is closed once they are finalized.
    void operator()(sqlite3* pDb) const noexcept { sqlite3_close_v2(pDb); }
};
struct SqliteStatementFinalizer {
    void operator()(sqlite3_stmt* pStatement) const noexcept { sqlite3_finalize(pStatement); }
};

// An open connection; null when the open failed before a handle existed.
using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
// A prepared statement; null for a text that holds no statement.
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

}  // namespace rowdeck
