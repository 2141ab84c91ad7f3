// The checked open, prepare and exec of the SQLite handles the benchmark opens itself (the
// engine's go through CSQLiteTableDoc).
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "datasource/SqliteHandle.h"

namespace rowdeck {

// Throws std::runtime_error with the connection's message when nCode is not
// one of the two accepted codes; the benchmark stops on any SQLite failure.
inline void CheckSqlite(sqlite3* pDb, int nCode, const std::string& strWhat,
                        int nAccepted = SQLITE_OK, int nAlsoAccepted = SQLITE_OK) {
    if (nCode != nAccepted && nCode != nAlsoAccepted) {
        std::string message = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(nCode);
        throw std::runtime_error(strWhat + ": " + message);
    }
}

// Opens path with flags; throws on failure.
inline SqliteConnection OpenSqlite(const std::string& path, int nFlags) {
    sqlite3* pDb = nullptr;
    int nCode = sqlite3_open_v2(path.c_str(), &pDb, nFlags, nullptr);
    SqliteConnection connection(pDb);
    CheckSqlite(pDb, nCode, "open " + path);
    return connection;
}

// Prepares one statement (kept for reuse); throws on failure.
inline SqliteStatement PrepareSqlite(sqlite3* pDb, const std::string& sql) {
    sqlite3_stmt* pStatement = nullptr;
    int nCode = sqlite3_prepare_v3(pDb, sql.c_str(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &pStatement, nullptr);
    SqliteStatement statement(pStatement);
    CheckSqlite(pDb, nCode, "prepare " + sql);
    return statement;
}

// Runs one or more statements that return no rows; throws on failure.
inline void ExecSqlite(sqlite3* pDb, const std::string& sql) {
    CheckSqlite(pDb, sqlite3_exec(pDb, sql.c_str(), nullptr, nullptr, nullptr), sql);
}

}  // namespace rowdeck
