// Fault tests on the embedded SQLite source: the file or the table changing under an open table.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/faults/FaultFixture.h"

namespace rowdeck {
namespace {

using SQLiteFaultTest = FaultTest;

TEST_F(SQLiteFaultTest, FileDeletedWhileOpenKeepsPaging) {
    OpenTable(NumberedTable(100));
    ASSERT_EQ(Page(), Range(1, 10));
    ASSERT_TRUE(std::filesystem::remove(m_strPath));
    // The open file stays readable until it is closed, and nothing makes it again.
    m_pGrid->MoveNextPage();
    m_pGrid->MoveNextPage();
    EXPECT_EQ(Page(), Range(11, 20));
    m_pGrid->MoveTail();
    EXPECT_EQ(Page(), Range(91, 100));
    EXPECT_FALSE(std::filesystem::exists(m_strPath));
}

TEST_F(SQLiteFaultTest, FileOverwrittenWithGarbageIsFatal) {
    OpenTable(NumberedTable(100));
    std::string garbage(FileBytes().size(), '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    std::ofstream(m_strPath, std::ios::binary | std::ios::trunc) << garbage;
    ExpectFatal([this] { m_pGrid->MoveTail(); }, "file is not a database");
}

TEST_F(SQLiteFaultTest, FileTruncatedIsFatal) {
    struct Case {
        const char* name;
        std::uintmax_t nKeep;  // bytes left; 0 for half of the file
    } cases[] = {{"to nothing", 1}, {"to its first page", 4096}, {"to half", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTable(NumberedTable(5000));
        std::uintmax_t nSize = std::filesystem::file_size(m_strPath);
        std::filesystem::resize_file(m_strPath, c.nKeep != 0 ? c.nKeep : nSize / 2);
        ExpectFatal([this] { m_pGrid->MoveTail(); },
                    "no such table: T|database disk image is malformed|file is not a database");
    }
}

TEST_F(SQLiteFaultTest, WriterHoldingAnExclusiveLockTimesOut) {
    // The wait itself is SQLite's; a short one proves the same behaviour.
    m_busyTimeout = std::chrono::milliseconds(100);
    OpenTable(NumberedTable(100));
    CWriter writer(m_strPath);
    writer.Exec("BEGIN EXCLUSIVE; UPDATE T SET Name = 'changed' WHERE Id = 50;");
    m_pGrid->MoveNextPage();  // only makes the last row current
    const auto start = std::chrono::steady_clock::now();
    // The source waits out its busy time-out, then gives up with a clear
    // error; the bound is far above the time-out, it only rules out a hang.
    ExpectFatal([this] { m_pGrid->MoveNextPage(); }, "database is locked");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    const std::string bytes = FileBytes();
    writer.Exec("ROLLBACK;");
    EXPECT_EQ(FileBytes(), bytes);
    m_pGrid->MoveNextPage();
    EXPECT_EQ(Page(), Range(11, 20));
}

TEST_F(SQLiteFaultTest, TableDroppedBetweenMovesIsFatal) {
    OpenTable(NumberedTable(100));
    CWriter(m_strPath).Exec("DROP TABLE T;");
    ExpectFatal([this] { m_pGrid->MoveTail(); }, "no such table: T");
}

TEST_F(SQLiteFaultTest, ColumnRenamedBetweenMovesIsFatal) {
    struct Case {
        const char* rename;
        const char* description;
    } cases[] = {
        {"ALTER TABLE T RENAME COLUMN Name TO Title;", "no such column: Name"},
        {"ALTER TABLE T RENAME COLUMN K TO SortKey;", "no such column: K"},
        {"ALTER TABLE T RENAME COLUMN Id TO RowId;", "no such column: Id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rename);
        OpenTable(NumberedTable(100), "K");
        CWriter(m_strPath).Exec(c.rename);
        ExpectFatal([this] { m_pGrid->MoveTail(); }, c.description);
    }
}

TEST_F(SQLiteFaultTest, TableMadeAgainWithColumnsInAnotherOrderReadsByName) {
    OpenTable(NumberedTable(100));
    CWriter(m_strPath).Exec(
        "DROP TABLE T; CREATE TABLE T(K, Name TEXT, Id INTEGER PRIMARY KEY);"
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 100)"
        " INSERT INTO T SELECT 1000 + i, printf('Row%03d', i), i FROM s;");
    m_pGrid->MoveTail();
    EXPECT_EQ(Page(), Range(91, 100));
    EXPECT_EQ(m_list.GetItemText(0, 0), "91");
    EXPECT_EQ(m_list.GetItemText(0, 1), "Row091");
}

// T with sort keys of every SQLite storage class, in SQLite's order of
// classes: rows 1-20 integers, 21-25 reals, 26-30 texts, 31-35 blobs, 36-40 NULL.
std::string MixedKeys() {
    return "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT, K);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 40)"
           " INSERT INTO T SELECT i, printf('Row%03d', i), CASE"
           " WHEN i <= 20 THEN i WHEN i <= 25 THEN i + 0.5 WHEN i <= 30 THEN printf('k%d', i)"
           " WHEN i <= 35 THEN CAST(printf('b%d', i) AS BLOB) END FROM s;";
}

// Keys of every storage class travel as parameters of their own class, so
// under any ORDER BY format the pages walk through SQLite's order of classes
// (NULL first, then numbers, texts, blobs) both ways and every row comes once.
TEST_F(SQLiteFaultTest, MixedSortKeysWalkInSQLitesOrderUnderAnyFormat) {
    for (const char* pFormat : {"%d", "%s", "%.1f"}) {
        SCOPED_TRACE(pFormat);
        OpenTable(MixedKeys(), "K", pFormat);
        const std::string bytes = FileBytes();
        std::vector<std::int32_t> seen = Page();
        for (int nPage = 0; nPage < 3; ++nPage) {
            m_pGrid->SetCurrentItem(9);
            m_pGrid->MoveNextPage();
            const std::vector<std::int32_t> page = Page();
            seen.insert(seen.end(), page.begin(), page.end());
        }
        std::vector<std::int32_t> expected = Range(36, 40);  // NULL keys first
        const std::vector<std::int32_t> rest = Range(1, 35);
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, expected);
        m_pGrid->MoveTail();
        EXPECT_EQ(Page(), Range(26, 35));
        m_pGrid->SetCurrentItem(0);
        m_pGrid->MovePrevPage();
        EXPECT_EQ(Page(), Range(16, 25));
        m_pGrid->MovePrevItem();
        m_pGrid->MovePrevItem();
        EXPECT_EQ(Page(), Range(14, 23));
        EXPECT_EQ(FileBytes(), bytes);
    }
}

TEST_F(SQLiteFaultTest, RowsDeletedUnderThePageMovesGoOnFromTheirKeys) {
    OpenTable(NumberedTable(100));
    m_pGrid->MoveNextPage();
    m_pGrid->MoveNextPage();
    ASSERT_EQ(Page(), Range(11, 20));
    CWriter(m_strPath).Exec("DELETE FROM T WHERE Id BETWEEN 15 AND 25;");
    const std::string bytes = FileBytes();

    m_pGrid->MoveNextPage();  // from the deleted row 20
    EXPECT_EQ(Page(), Range(26, 35));
    EXPECT_EQ(m_pGrid->GetCurrentItem(), 9);

    CWriter(m_strPath).Exec("DELETE FROM T WHERE Id BETWEEN 26 AND 35;");
    const std::string bytesAfterSecondDelete = FileBytes();
    m_pGrid->MovePrevPage();  // makes the top row current
    m_pGrid->MovePrevPage();  // from the deleted row 26
    EXPECT_EQ(Page(), Range(5, 14));
    EXPECT_EQ(m_pGrid->GetCurrentItem(), 0);

    m_pGrid->SetCurrentItem(9);
    m_pGrid->MoveNextItem();  // from row 14, over the gap
    std::vector<std::int32_t> expected = Range(6, 14);
    expected.push_back(36);
    EXPECT_EQ(Page(), expected);

    // A deleted row cannot be shown again; nothing on screen changes.
    EXPECT_FALSE(m_pGrid->GotoItem(Variant::FromI8(20), 20));
    EXPECT_EQ(Page(), expected);
    EXPECT_NE(bytes, bytesAfterSecondDelete);
    EXPECT_EQ(FileBytes(), bytesAfterSecondDelete);
}

}  // namespace
}  // namespace rowdeck
