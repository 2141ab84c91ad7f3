// TableBuilder: one prepared INSERT in one transaction, then the indexes, into a file of its own.
#include "bench/TableBuilder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "bench/BenchTable.h"
#include "bench/SqliteHandles.h"

namespace rowdeck {

namespace {

// Odd multipliers that share no factor with 10: x -> (a x + b) mod N is then a
// permutation of 0..N-1 for every N = 10^k, so each key column is a shuffle of
// the rows that differs from the Id order and from the other columns.
constexpr std::uint64_t kMixUText = 2654435761u;
constexpr std::uint64_t kMixUNum = 2246822519u;
constexpr std::uint64_t kMixDText = 3266489917u;
constexpr std::uint64_t kMixDNum = 2166136261u;

std::int64_t Shuffle(std::int64_t x, std::uint64_t nMultiplier, std::uint64_t nOffset,
                     std::int64_t nRows) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(x) * nMultiplier + nOffset) %
                                     static_cast<std::uint64_t>(nRows));
}

// Six letters, the first upper case; spreading the rank over 26^6 makes the
// leading letters vary across the table whatever its size.
std::string LetterKey(std::int64_t nRank, std::int64_t nRows) {
    constexpr std::int64_t kSpace = 26LL * 26 * 26 * 26 * 26 * 26;
    std::int64_t nValue = nRank * (kSpace / nRows);
    std::string text(6, 'a');
    for (int i = 5; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('a' + nValue % 26);
        nValue /= 26;
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string GroupKey(std::int64_t nGroup) {
    char text[32];
    std::snprintf(text, sizeof text, "Group %05lld", static_cast<long long>(nGroup));
    return text;
}

void BindText(sqlite3_stmt* pStatement, int nParameter, const std::string& text) {
    sqlite3_bind_text(pStatement, nParameter, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void InsertRows(sqlite3* pDb, std::int64_t nRows) {
    SqliteStatement insert = PrepareSqlite(pDb,
                                           "INSERT INTO Bench(Id, UText, UNum, DText, DNum, "
                                           "Amount, Note) VALUES (?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* pInsert = insert.get();
    const std::int64_t nGroups =
        nRows / BenchTable::kRunLength > 0 ? nRows / BenchTable::kRunLength : 1;
    for (std::int64_t x = 0; x < nRows; ++x) {
        std::int64_t nUNum = Shuffle(x, kMixUNum, 777, nRows) + 1;
        sqlite3_bind_int64(pInsert, 1, x + 1);
        BindText(pInsert, 2, LetterKey(Shuffle(x, kMixUText, 12345, nRows), nRows));
        sqlite3_bind_int64(pInsert, 3, nUNum);
        BindText(pInsert, 4, GroupKey(Shuffle(x, kMixDText, 99, nRows) % nGroups));
        sqlite3_bind_int64(pInsert, 5, Shuffle(x, kMixDNum, 5, nRows) % nGroups);
        sqlite3_bind_double(pInsert, 6, static_cast<double>(nUNum) / 100.0 + 0.25);
        BindText(pInsert, 7, "Row " + std::to_string(x + 1) + " of the benchmark table");
        CheckSqlite(pDb, sqlite3_step(pInsert), "insert", SQLITE_DONE);
        sqlite3_reset(pInsert);
    }
}

}  // namespace

bool TableBuilder::IsBuilt(const std::string& strPath, std::int64_t nRows) {
    if (!std::filesystem::exists(strPath)) {
        return false;
    }
    try {
        SqliteConnection db = OpenSqlite(strPath, SQLITE_OPEN_READONLY);
        SqliteStatement check = PrepareSqlite(
            db.get(), "SELECT (SELECT user_version FROM pragma_user_version), max(Id) FROM Bench");
        if (sqlite3_step(check.get()) != SQLITE_ROW) {
            return false;
        }
        return sqlite3_column_int(check.get(), 0) == kLayoutVersion &&
               sqlite3_column_int64(check.get(), 1) == nRows;
    } catch (const std::exception&) {
        return false;  // not a database, or an older layout: build it again
    }
}

double TableBuilder::EnsureBuilt(const std::string& strCacheDir, std::int64_t nRows) {
    std::string strPath = BenchTable::FileName(strCacheDir, nRows);
    if (IsBuilt(strPath, nRows)) {
        return 0.0;
    }
    std::filesystem::create_directories(strCacheDir);
    std::cerr << "bench: building " << strPath << " (" << nRows << " rows) ..." << std::endl;
    auto start = std::chrono::steady_clock::now();
    Build(strPath, nRows);
    double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cerr << "bench: built " << strPath << " in " << dSeconds << " s" << std::endl;
    return dSeconds;
}

void TableBuilder::Build(const std::string& strPath, std::int64_t nRows) {
    std::string strTemporary = strPath + ".building";
    std::filesystem::remove(strTemporary);
    {
        SqliteConnection db = OpenSqlite(strTemporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3* pDb = db.get();
        // A scratch file: no journal and no syncing; a crash only loses the scratch file.
        ExecSqlite(pDb,
                   "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                   " PRAGMA cache_size = -262144; PRAGMA temp_store = FILE;");
        ExecSqlite(pDb,
                   "CREATE TABLE Bench(Id INTEGER PRIMARY KEY, UText TEXT NOT NULL,"
                   " UNum INTEGER NOT NULL, DText TEXT NOT NULL, DNum INTEGER NOT NULL,"
                   " Amount REAL NOT NULL, Note TEXT NOT NULL)");
        ExecSqlite(pDb, "BEGIN");
        InsertRows(pDb, nRows);
        ExecSqlite(pDb, "COMMIT");
        // Indexes after the rows: one sort each instead of random inserts into four B-trees.
        // The unique columns get unique indexes, as real tables with unique keys have them.
        ExecSqlite(pDb,
                   "CREATE UNIQUE INDEX ix_utext ON Bench(UText);"
                   " CREATE UNIQUE INDEX ix_unum ON Bench(UNum);"
                   " CREATE INDEX ix_dtext ON Bench(DText); CREATE INDEX ix_dnum ON Bench(DNum);");
        ExecSqlite(pDb, "PRAGMA user_version = " + std::to_string(kLayoutVersion));
    }
    std::filesystem::rename(strTemporary, strPath);
}

}  // namespace rowdeck
