// Tests of COdbcRowBuffer on the real SQLite3 ODBC driver, under each set of SQLGetData rules a
// driver may report, with narrow and wide text.
#include "datasource/OdbcRowBuffer.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "datasource/OdbcHandle.h"
#include "datasource/SqliteHandle.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck {
namespace {

// héllo 中 😀: two, three and four bytes of UTF-8, cut by no buffer edge.
const std::string kScript = "h\xC3\xA9llo \xE4\xB8\xAD \xF0\x9F\x98\x80";

// A text of about nBytes bytes that ends in the script.
std::string TextOf(std::size_t nBytes, char cFill) {
    return std::string(nBytes, cFill) + kScript;
}

struct Row {
    std::int64_t nId;
    Variant text;   // TEXT: the driver reports a long type
    Variant bytes;  // BLOB: reported with a size its values exceed
    Variant number;
};

// Lengths around the first bound buffer (1 KB), the largest one (64 KB) and
// far past it; long before short, so a grown buffer serves short values again.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    const std::size_t lengths[] = {5, 1023, 1024, 1025, 70000, 3, 65530, 200000, 0};
    std::int64_t nId = 1;
    for (std::size_t nLength : lengths) {
        std::vector<std::uint8_t> bytes(nLength + 1);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + nLength);
        }
        rows.push_back(Row{nId, Variant::FromText(TextOf(nLength, 'a' + nId % 26)),
                           Variant::FromBytes(bytes), Variant::FromI8(nId * 1000003)});
        ++nId;
    }
    rows.push_back(Row{nId, Variant(), Variant(), Variant()});
    return rows;
}

constexpr SQLUINTEGER kEveryExtension = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;

struct SupportCase {
    const char* pName;
    SQLUINTEGER nExtensions;
    bool bNarrowText;
    bool bBindLongValues;
};

class OdbcRowBufferTest : public ::testing::TestWithParam<SupportCase> {
  protected:
    void SetUp() override {
        m_strDatabase = (m_directory.Path() / "rows.db").string();
        WriteRows();
        std::string connectionString = "DRIVER={SQLite3}";
        AppendConnectionAttribute(connectionString, "Database", m_strDatabase);
        m_connection.Open(connectionString);
        SQLHANDLE statement = SQL_NULL_HANDLE;
        auto dbc = static_cast<SQLHDBC>(m_connection.GetNativeHandle());
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement)));
        m_statement.Reset(statement);
    }

    // The rows go in with the SQLite library itself, bound as values.
    void WriteRows() {
        sqlite3* pRawDb = nullptr;
        ASSERT_EQ(sqlite3_open(m_strDatabase.c_str(), &pRawDb), SQLITE_OK);
        const SqliteConnection pDb(pRawDb);
        ASSERT_EQ(sqlite3_exec(pDb.get(),
                               "PRAGMA synchronous = OFF;"
                               "CREATE TABLE Cells (Id INTEGER, t TEXT, b BLOB, n INTEGER)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* pRawInsert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(pDb.get(), "INSERT INTO Cells VALUES (?, ?, ?, ?)", -1,
                                     &pRawInsert, nullptr),
                  SQLITE_OK);
        const SqliteStatement pInsert(pRawInsert);
        for (const Row& row : Rows()) {
            sqlite3_bind_int64(pInsert.get(), 1, row.nId);
            if (row.text.IsEmpty()) {
                sqlite3_bind_null(pInsert.get(), 2);
                sqlite3_bind_null(pInsert.get(), 3);
                sqlite3_bind_null(pInsert.get(), 4);
            } else {
                const std::string& text = row.text.GetText();
                const auto& bytes = row.bytes.GetBytes();
                sqlite3_bind_text(pInsert.get(), 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_blob(pInsert.get(), 3, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT);
                sqlite3_bind_int64(pInsert.get(), 4, row.number.GetI8());
            }
            ASSERT_EQ(sqlite3_step(pInsert.get()), SQLITE_DONE);
            sqlite3_reset(pInsert.get());
        }
    }

    SQLHSTMT Statement() const { return m_statement.Get(); }

    void Run(const std::string& query) {
        ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
            Statement(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(query.c_str())), SQL_NTS)));
    }

    void Close() { SQLFreeStmt(Statement(), SQL_CLOSE); }

    OdbcFetchSupport Support() const {
        OdbcFetchSupport support;
        support.nGetDataExtensions = GetParam().nExtensions;
        support.bNarrowText = GetParam().bNarrowText;
        support.bBindLongValues = GetParam().bBindLongValues;
        return support;
    }

    CWorkingDirectory m_directory;
    std::string m_strDatabase;
    COdbcConnection m_connection;
    COdbcStatementHandle m_statement;
};

// Every value comes back exact whatever was bound: texts and bytes past each
// buffer edge, after longer and shorter ones, and NULLs; the columns are read
// in an order that puts a long column between bound ones.
TEST_P(OdbcRowBufferTest, EveryValueComesBackExactUnderTheDriversRules) {
    COdbcRowBuffer buffer(Support());
    const std::vector<Row> expected = Rows();
    for (const char* pOrder : {"ORDER BY Id", "ORDER BY Id DESC"}) {
        SCOPED_TRACE(pOrder);
        Run(std::string("SELECT Id, t, b, n FROM Cells ") + pOrder);
        buffer.Describe(Statement());
        ASSERT_EQ(buffer.ColumnCount(), 4u);
        EXPECT_EQ(buffer.ColumnName(1), "t");
        std::size_t nRows = 0;
        while (buffer.Fetch(Statement())) {
            const Variant id = buffer.Value(0);
            ASSERT_EQ(id.GetType(), VariantType::I4);
            const Row& row = expected.at(static_cast<std::size_t>(id.GetI4() - 1));
            EXPECT_EQ(buffer.Value(1), row.text) << "row " << row.nId;
            EXPECT_EQ(buffer.Value(2), row.bytes) << "row " << row.nId;
            EXPECT_EQ(buffer.Value(3),
                      row.number.IsEmpty()
                          ? Variant()
                          : Variant::FromI4(static_cast<std::int32_t>(row.number.GetI8())))
                << "row " << row.nId;
            // Asked again, a value stays the same.
            EXPECT_EQ(buffer.Value(1), row.text) << "row " << row.nId;
            ++nRows;
        }
        EXPECT_EQ(nRows, expected.size());
        Close();
    }
}

// Executed again with the same columns, the bindings stay; a result with
// other columns replaces them, on the same handle.
TEST_P(OdbcRowBufferTest, AnotherResultOnTheSameHandleGetsItsOwnColumns) {
    COdbcRowBuffer buffer(Support());
    for (int i = 0; i < 2; ++i) {
        Run("SELECT n, t FROM Cells WHERE Id = 2");
        buffer.Describe(Statement());
        ASSERT_TRUE(buffer.Fetch(Statement()));
        EXPECT_EQ(buffer.Value(0), Variant::FromI4(2000006));
        EXPECT_EQ(buffer.Value(1), Rows()[1].text);
        EXPECT_FALSE(buffer.Fetch(Statement()));
        Close();
    }
    Run("SELECT b, Id * 2 AS twice FROM Cells WHERE Id = 1");
    buffer.Describe(Statement());
    ASSERT_EQ(buffer.ColumnCount(), 2u);
    EXPECT_EQ(buffer.ColumnName(1), "twice");
    ASSERT_TRUE(buffer.Fetch(Statement()));
    EXPECT_EQ(buffer.Value(0), Rows()[0].bytes);
    EXPECT_EQ(buffer.Value(1).ToI8(), 2);
    Close();
}

// The bindings follow the rules: without SQL_GD_BOUND no text or bytes
// column is bound, a long text only where long values may be; without
// SQL_GD_ANY_COLUMN nothing after the first unbound column is.
TEST_P(OdbcRowBufferTest, OnlyWhatTheDriversRulesAllowIsBound) {
    COdbcRowBuffer buffer(Support());
    Run("SELECT Id, t, n FROM Cells");
    buffer.Describe(Statement());
    const SupportCase& rules = GetParam();
    const bool bTextBound = (rules.nExtensions & SQL_GD_BOUND) != 0 && rules.bBindLongValues;
    const std::size_t nExpected = bTextBound                                     ? 3
                                  : (rules.nExtensions & SQL_GD_ANY_COLUMN) != 0 ? 2
                                                                                 : 1;
    EXPECT_EQ(buffer.BoundCount(), nExpected);
    Close();
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OdbcRowBufferTest,
    ::testing::Values(SupportCase{"EveryExtensionNarrow", kEveryExtension, true, true},
                      SupportCase{"EveryExtensionWide", kEveryExtension, false, true},
                      SupportCase{"LongValuesUnbound", kEveryExtension, false, false},
                      SupportCase{"BoundOnly", SQL_GD_BOUND, true, true},
                      SupportCase{"AnyColumnOnly", SQL_GD_ANY_COLUMN, false, false},
                      SupportCase{"None", 0, true, false}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return info.param.pName; });

}  // namespace
}  // namespace rowdeck
