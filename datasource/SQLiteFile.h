// SQLiteFileFacts: what an SQLite file and the files beside it are, learnt before SQLite opens it.
#pragma once

#include <string>

namespace rowdeck {

// What decides how a database file is opened read-only.
struct SQLiteFileFacts {
    bool bWalMode = false;        // the header says write-ahead-log mode
    bool bWalExists = false;      // a "-wal" file lies beside it
    bool bShmExists = false;      // a "-shm" file lies beside it
    bool bJournalExists = false;  // a "-journal" file with something in it lies beside it
};

// Checks that path names a regular file (a link to one is followed) without
// opening anything else: a FIFO would block the open, a directory or a device
// is no database. Throws DatabaseError naming the file and what it is
// otherwise ("is a directory, not a database file"; a missing file: "No such
// file or directory"). Reads the first bytes of the file for its journal mode.
SQLiteFileFacts InspectSQLiteFile(const std::string& path);

// The URI that opens path read-only as immutable: SQLite then takes no lock,
// reads no journal or write-ahead log and creates no file beside it.
std::string ImmutableUri(const std::string& path);

}  // namespace rowdeck
