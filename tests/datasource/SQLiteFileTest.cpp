// CSQLiteTableDoc on the files a user may name: special files and links, write-ahead-log files
// and hot journals, each made by the test; the folder is byte-identical afterwards.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "core/Error.h"
#include "datasource/SQLiteTableDoc.h"

namespace rowdeck {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A connection of the test's own that may write, as another program would.
class Writer {
  public:
    explicit Writer(const fs::path& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_pDb), SQLITE_OK);
    }
    ~Writer() { sqlite3_close(m_pDb); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    void Exec(const char* pszSql) {
        char* pError = nullptr;
        EXPECT_EQ(sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, &pError), SQLITE_OK)
            << pszSql << ": " << (pError != nullptr ? pError : "");
        sqlite3_free(pError);
    }

  private:
    sqlite3* m_pDb = nullptr;
};

constexpr const char* kTable =
    "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT);"
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 500)"
    " INSERT INTO T SELECT i, printf('Row%03d', i) FROM s;";

class SQLiteFileTest : public ::testing::Test {
  protected:
    SQLiteFileTest() {
        char name[] = "/tmp/rowdeck-files-XXXXXX";
        EXPECT_NE(mkdtemp(name), nullptr);
        m_folder = name;
    }
    ~SQLiteFileTest() override { fs::remove_all(m_folder); }

    // Every entry of the folder: its name and, for a regular file, its bytes.
    std::map<std::string, std::string> Snapshot(const char* pszSkip = "") const {
        std::map<std::string, std::string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
            const std::string strName = entry.path().filename().string();
            const bool bRegular = entry.is_regular_file() && !entry.is_symlink();
            entries[strName] = bRegular && strName != pszSkip ? ReadBytes(entry.path()) : "";
        }
        return entries;
    }

    // The number of rows of T, read through the data source.
    static int CountRows(CSQLiteTableDoc& document) {
        document.OpenQuery("SELECT COUNT(*) AS n FROM T", 0);
        const int nRows = static_cast<int>(document.GetFieldValue("n").ToI4());
        document.CloseQuery();
        return nRows;
    }

    fs::path m_folder;
};

TEST_F(SQLiteFileTest, OnlyRegularFilesAreOpenedAndTheMessageNamesTheFile) {
    const fs::path database = m_folder / "real.db";
    Writer(database).Exec(kTable);
    const struct {
        const char* pszName;
        std::function<void(const fs::path&)> make;
        const char* pszSaid;
    } cases[] = {
        {"fifo", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         ": is a FIFO (named pipe), not a database file"},
        {"folder", [](const fs::path& path) { fs::create_directory(path); },
         ": is a directory, not a database file"},
        {"device", [](const fs::path& path) { fs::create_symlink("/dev/null", path); },
         ": is a character device, not a database file"},
        {"link-to-fifo",
         [this](const fs::path& path) {
             ASSERT_EQ(mkfifo((m_folder / "target").c_str(), 0600), 0);
             fs::create_symlink(m_folder / "target", path);
         },
         ": is a FIFO (named pipe), not a database file"},
        {"dangling", [](const fs::path& path) { fs::create_symlink("/nonexistent/x.db", path); },
         ": No such file or directory"},
        {"text",
         [](const fs::path& path) {
             std::ofstream(path) << "plain text, long enough to look like a header page......\n";
         },
         ": file is not a database"},
    };
    for (const auto& c : cases) {
        const fs::path path = m_folder / c.pszName;
        c.make(path);
        const auto before = Snapshot();
        try {
            CSQLiteTableDoc document(path.string());
            ADD_FAILURE() << c.pszName << " was opened";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.Description(), path.string() + c.pszSaid);
            EXPECT_EQ(error.Source(), "SQLite");
        }
        EXPECT_EQ(Snapshot(), before) << c.pszName;
    }
    // A link to a database is followed.
    fs::create_symlink(database, m_folder / "link.db");
    const auto before = Snapshot();
    {
        CSQLiteTableDoc document((m_folder / "link.db").string());
        EXPECT_EQ(CountRows(document), 500);
    }
    EXPECT_EQ(Snapshot(), before);
}

// A write-ahead-log file that no program has open: read alone, with no
// "-wal" or "-shm" made beside it, and the status notice says so.
TEST_F(SQLiteFileTest, AClosedWalFileIsReadWithoutFilesBesideIt) {
    const fs::path database = m_folder / "wal.db";
    {
        Writer writer(database);
        writer.Exec("PRAGMA journal_mode = WAL;");
        writer.Exec(kTable);
    }
    const auto before = Snapshot();
    ASSERT_EQ(before.size(), 1u) << "the writer left its log behind";
    {
        CSQLiteTableDoc document(database.string());
        EXPECT_EQ(CountRows(document), 500);
        EXPECT_NE(document.GetOpenNotice().find("immutable"), std::string::npos);
        EXPECT_EQ(Snapshot(), before) << "files made beside the database";
    }
    EXPECT_EQ(Snapshot(), before);
}

// A program has the file open and rows in its log: they are read, and the
// database and its log stay as they were (the shared-memory index is the
// readers' to update).
TEST_F(SQLiteFileTest, ALiveWalFileIsReadWithItsLog) {
    const fs::path database = m_folder / "live.db";
    Writer writer(database);
    writer.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    writer.Exec(kTable);
    writer.Exec("DELETE FROM T WHERE Id > 400;");
    const auto before = Snapshot("live.db-shm");
    {
        CSQLiteTableDoc document(database.string());
        EXPECT_EQ(CountRows(document), 400);
        EXPECT_EQ(document.GetOpenNotice(), "");
    }
    EXPECT_EQ(Snapshot("live.db-shm"), before);
}

// A write that stopped half done left a hot journal, which a read-only open
// cannot roll back: the file is read as it stands and the notice says so.
TEST_F(SQLiteFileTest, AHotJournalIsNotRolledBackButTheFileIsRead) {
    const fs::path original = m_folder / "original.db";
    const fs::path database = m_folder / "hot.db";
    {
        Writer writer(original);
        writer.Exec(kTable);
        writer.Exec("UPDATE T SET Name = Name || zeroblob(200);");
        // A cache too small for the change spills pages into the file, so
        // the journal is synced first and counts as hot.
        writer.Exec("PRAGMA cache_size = 1; BEGIN; UPDATE T SET Name = 'changed';");
        // The pair as a crash would leave it: the journal and the file.
        fs::copy_file(original, database);
        fs::copy_file(fs::path(original.string() + "-journal"),
                      fs::path(database.string() + "-journal"));
        writer.Exec("ROLLBACK;");
    }
    fs::remove(original);
    const auto before = Snapshot();
    ASSERT_EQ(before.count("hot.db-journal"), 1u);
    {
        CSQLiteTableDoc document(database.string());
        EXPECT_EQ(CountRows(document), 500);
        EXPECT_NE(document.GetOpenNotice().find("hot journal"), std::string::npos);
    }
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace rowdeck
