// The fault tests' common ground: a working directory, a real SQLite file, a view over it, the
// fatal path.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/Error.h"
#include "datasource/SQLiteTableDoc.h"
#include "datasource/SqliteHandle.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "errors/ErrorLog.h"
#include "errors/FatalError.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck {

// A connection of the test's own that may write, as another program would.
class CWriter {
  public:
    explicit CWriter(const std::string& path) {
        sqlite3* pDb = nullptr;
        const int nCode = sqlite3_open_v2(path.c_str(), &pDb,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        m_pDb.reset(pDb);
        if (nCode != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(pDb);
        }
    }

    void Exec(const std::string& sql) {
        char* pMessage = nullptr;
        int nCode = sqlite3_exec(m_pDb.get(), sql.c_str(), nullptr, nullptr, &pMessage);
        EXPECT_EQ(nCode, SQLITE_OK) << sql << ": " << (pMessage != nullptr ? pMessage : "");
        sqlite3_free(pMessage);
    }

  private:
    SqliteConnection m_pDb;
};

// SQL for T(Id INTEGER, Name TEXT, K) with rows 1..nRows: Id = i,
// Name = "Row" + i in three digits, K = i.
inline std::string NumberedTable(int nRows) {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
           std::to_string(nRows) + ") INSERT INTO T SELECT i, printf('Row%03d', i), i FROM s;";
}

inline std::vector<std::int32_t> Range(std::int32_t nFirst, std::int32_t nLast) {
    std::vector<std::int32_t> values;
    for (std::int32_t n = nFirst; n <= nLast; ++n) {
        values.push_back(n);
    }
    return values;
}

// The log entry of one error: time stamp, the three texts, an empty line.
inline std::string LogEntryPattern(const std::string& description, const std::string& message,
                                   const std::string& source) {
    return "[0-9]{2}/[0-9]{2}/[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n" + description + "\r\n" +
           message + "\r\n" + source + "\r\n\r\n";
}

// A view over a fresh SQLite file in a fresh working directory (where the
// error log goes). Page() is the item data of the page on screen.
class FaultTest : public ::testing::Test {
  public:
    static constexpr int kRowsPerPage = 10;

    // Makes the database with script (a new file each time) and opens T by Id
    // with ORDER BY strOrderBy under strFormat, showing columns Id and Name.
    void OpenTable(const std::string& script, const std::string& strOrderBy = "Id",
                   const std::string& strFormat = "%d") {
        m_pGrid.reset();
        m_pSource.reset();
        m_list.DeleteAllItems();
        while (m_list.GetColumnCount() > 0) {
            m_list.DeleteColumn(0);
        }
        m_strPath = (m_directory.Path() / "faults.db").string();
        std::filesystem::remove(m_strPath);
        {
            CWriter writer(m_strPath);
            writer.Exec(script);
        }
        m_pSource = std::make_unique<CSQLiteTableDoc>(m_strPath, m_busyTimeout);
        m_pGrid = std::make_unique<CPageGrid>(&m_list, m_pSource.get());
        m_pGrid->AddColumn("Id", "%d", "Id", LVCFMT_LEFT, 60);
        m_pGrid->AddColumn("Name", "%s", "Name", LVCFMT_LEFT, 100);
        ASSERT_TRUE(m_pGrid->Open("T", "Id", strOrderBy, strFormat, "", "", 0, false));
    }

    // Runs move as the application does and expects the fatal path: a
    // DatabaseError whose description matches strDescription, the page and
    // the file left as they were, then (in a child process) the report on
    // standard error, exit code 1 and the log entry.
    void ExpectFatal(const std::function<void()>& move, const std::string& strDescription) {
        const std::vector<std::int32_t> pageBefore = Page();
        const std::string bytesBefore = FileBytes();
        try {
            move();
            ADD_FAILURE() << "the move went on without an error";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(std::regex_search(error.Description(), std::regex(strDescription)))
                << error.Description();
            EXPECT_FALSE(error.ErrorMessage().empty());
            EXPECT_EQ(error.Source(), "SQLite");
        }
        EXPECT_EQ(Page(), pageBefore);
        EXPECT_EQ(FileBytes(), bytesBefore) << "the data source changed the file";

        EXPECT_EXIT(RunAsApplication(move), ::testing::ExitedWithCode(1),
                    "(" + strDescription + ")[^\n]*\n[^\n]+\nSQLite\n");
        EXPECT_TRUE(std::regex_search(
            LogText(), std::regex(LogEntryPattern("(" + strDescription + ").*", ".+", "SQLite"))))
            << LogText();
        EXPECT_EQ(FileBytes(), bytesBefore) << "the data source changed the file";
    }

    std::vector<std::int32_t> Page() const {
        std::vector<std::int32_t> page;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            page.push_back(m_list.GetItemData(i));
        }
        return page;
    }

    std::string FileBytes() const { return ReadFileBytes(m_strPath); }
    std::string LogText() const { return ReadFileBytes(ErrorLogPath()); }

    // What the application does with an error of the data source: report
    // it, log it and end with exit code 1.
    template <typename Action>
    static void RunAsApplication(Action action) {
        try {
            action();
        } catch (const DatabaseError& error) {
            HandleFatalError(error);
        }
        std::_Exit(0);
    }

  protected:
    CWorkingDirectory m_directory;
    std::string m_strPath;
    MemoryListControl m_list{kRowsPerPage};
    // The source's busy time-out; a lock test shortens it before OpenTable.
    std::chrono::milliseconds m_busyTimeout = CSQLiteTableDoc::kDefaultBusyTimeout;
    std::unique_ptr<CSQLiteTableDoc> m_pSource;
    std::unique_ptr<CPageGrid> m_pGrid;
};

}  // namespace rowdeck
