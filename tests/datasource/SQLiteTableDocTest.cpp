// Tests of CSQLiteTableDoc against real SQLite files made by the tests.
#include "datasource/SQLiteTableDoc.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/Error.h"
#include "datasource/Catalogue.h"
#include "datasource/SqliteHandle.h"

namespace rowdeck {
namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A temporary database file, written with sqlite3 before the data source opens it.
class SQLiteTableDocTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/rowdeck-sqlite-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        m_strPath = name;
        Execute(
            "CREATE TABLE Employees (EmployeeID INTEGER PRIMARY KEY, Name TEXT, Salary REAL, Photo "
            "BLOB, Dept TEXT);"
            "INSERT INTO Employees VALUES (1, 'Smith', 52000.5, x'00ff', 'Sales');"
            "INSERT INTO Employees VALUES (2, NULL, NULL, NULL, NULL);"
            "CREATE TABLE \"O'Brien\" (b TEXT, a INTEGER, c REAL);"
            "CREATE TABLE Big (n INTEGER);"
            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 1000)"
            " INSERT INTO Big SELECT n FROM r;"
            "CREATE TABLE Empty (x INTEGER);"
            "CREATE VIEW NotATable AS SELECT 1;"
            "CREATE INDEX IX_Name ON Employees(Name);");
        m_strBytes = ReadBytes(m_strPath);
    }

    void TearDown() override {
        m_pDoc.reset();
        EXPECT_EQ(ReadBytes(m_strPath), m_strBytes) << "the data source changed the file";
        unlink(m_strPath.c_str());
    }

    void Execute(const char* sql) {
        sqlite3* pRawDb = nullptr;
        const int nOpened = sqlite3_open(m_strPath.c_str(), &pRawDb);
        const SqliteConnection pDb(pRawDb);
        ASSERT_EQ(nOpened, SQLITE_OK);
        char* pError = nullptr;
        EXPECT_EQ(sqlite3_exec(pDb.get(), sql, nullptr, nullptr, &pError), SQLITE_OK)
            << (pError ? pError : "");
        sqlite3_free(pError);
    }

    CSQLiteTableDoc& Doc() {
        if (!m_pDoc) {
            m_pDoc = std::make_unique<CSQLiteTableDoc>(m_strPath);
        }
        return *m_pDoc;
    }

    // Every value of one column of a query, read the way the callers read.
    std::vector<std::string> Column(const std::string& query, const std::string& field,
                                    int rowCount = 0) {
        std::vector<std::string> values;
        Doc().OpenQuery(query, rowCount);
        while (!Doc().IsEOF()) {
            values.push_back(Doc().GetFieldValue(field).ToText());
            Doc().MoveNext();
        }
        Doc().CloseQuery();
        return values;
    }

    std::string m_strPath;
    std::string m_strBytes;
    std::unique_ptr<CSQLiteTableDoc> m_pDoc;
};

TEST_F(SQLiteTableDocTest, CatalogueListsTablesAndViewsAndTheirColumns) {
    const CCatalogue catalogue(Doc());
    EXPECT_EQ(catalogue.TableNames(),
              (std::vector<std::string>{"Big", "Employees", "Empty", "NotATable", "O'Brien"}));
    EXPECT_EQ(catalogue.FieldNames("Employees"),
              (std::vector<std::string>{"EmployeeID", "Name", "Salary", "Photo", "Dept"}));
    EXPECT_EQ(catalogue.FieldNames("O'Brien"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(catalogue.FieldNames("").empty());
    EXPECT_EQ(catalogue.FieldNames("NotATable"), (std::vector<std::string>{"1"}));
    // SQL for a name is looked up by the name inside its quotes.
    EXPECT_EQ(catalogue.FieldNames("\"O'Brien\""), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(catalogue.FieldNames("main.Employees").size(), 5u);
}

// The first row's values tell the fields' types; a table without rows, or one the data source
// refuses, tells nothing and fails nothing.
TEST_F(SQLiteTableDocTest, CatalogueSampleRowGivesTheFirstRowsValues) {
    const CCatalogue catalogue(Doc());
    const std::vector<Variant> values = catalogue.SampleRow("Employees", {"EmployeeID", "Name"});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].GetType(), VariantType::I8);
    EXPECT_EQ(values[1].GetType(), VariantType::Text);
    for (const char* pszTable : {"Empty", "NotATable", "x\" OR 1"}) {
        const std::vector<Variant> none = catalogue.SampleRow(pszTable, {"ID", "Name"});
        ASSERT_EQ(none.size(), 2u) << pszTable;
        EXPECT_TRUE(none[0].IsEmpty() && none[1].IsEmpty()) << pszTable;
    }
    EXPECT_EQ(CCatalogue::SampleRowQuery("a\"b"), "SELECT * FROM \"a\"\"b\"");
    EXPECT_EQ(CCatalogue::SampleRowQuery("a]b[", {"[", "]"}), "SELECT * FROM [a]]b[]");
    EXPECT_EQ(CCatalogue::SampleRowQuery("a`b", {"`", "`"}), "SELECT * FROM `a``b`");
    EXPECT_EQ(catalogue.TableNames().size(), 5u) << "the data source still answers";
}

TEST_F(SQLiteTableDocTest, EmptyResult) {
    EXPECT_FALSE(Doc().OpenQuery("SELECT * FROM Empty", 0));
    EXPECT_TRUE(Doc().IsEOF());
    EXPECT_TRUE(Doc().IsBOF());
    EXPECT_TRUE(Doc().GetFieldValue("x").IsEmpty());
    EXPECT_FALSE(Doc().MoveNext());
    Doc().CloseQuery();
    Doc().CloseQuery();
}

TEST_F(SQLiteTableDocTest, ValuesKeepTheirTypesAndNullIsEmpty) {
    ASSERT_TRUE(Doc().OpenQuery("SELECT * FROM Employees ORDER BY EmployeeID", 0));
    EXPECT_FALSE(Doc().IsBOF());
    EXPECT_FALSE(Doc().IsEOF());
    EXPECT_EQ(Doc().GetFieldValue("EmployeeID"), Variant::FromI8(1));
    EXPECT_EQ(Doc().GetFieldValue("name"), Variant::FromText("Smith"))
        << "names are case-insensitive";
    EXPECT_EQ(Doc().GetFieldValue("SALARY"), Variant::FromR8(52000.5));
    EXPECT_EQ(Doc().GetFieldValue("Photo"), Variant::FromBytes({0x00, 0xff}));
    EXPECT_EQ(Doc().GetFieldValue("Name"), Doc().GetFieldValue("Name"))
        << "a column can be read twice";
    EXPECT_TRUE(Doc().MoveNext());
    for (const char* field : {"Name", "Salary", "Photo", "Dept"}) {
        EXPECT_TRUE(Doc().GetFieldValue(field).IsEmpty()) << field;
    }
    EXPECT_FALSE(Doc().MoveNext());
    EXPECT_TRUE(Doc().IsEOF());
    EXPECT_TRUE(Doc().GetFieldValue("Name").IsEmpty()) << "after the last row";
    Doc().CloseQuery();
}

// Names are found in any case and any order; of two columns with one name the first wins.
TEST_F(SQLiteTableDocTest, ColumnsAreFoundByNameInAnyOrder) {
    ASSERT_TRUE(Doc().OpenQuery("SELECT 1 AS a, 2 AS ab, 3 AS b, 4 AS A, 5 AS c, 6 AS b", 0));
    const std::pair<const char*, std::int64_t> reads[] = {
        {"a", 1}, {"ab", 2}, {"b", 3}, {"c", 5}, {"AB", 2}, {"A", 1},
        {"b", 3}, {"a", 1},  {"c", 5}, {"B", 3}, {"Ab", 2}, {"C", 5},
    };
    for (const auto& [pName, nValue] : reads) {
        EXPECT_EQ(Doc().GetFieldValue(pName), Variant::FromI8(nValue)) << pName;
    }
    Doc().CloseQuery();
    ASSERT_TRUE(Doc().OpenQuery("SELECT 1 AS x, 2 AS y, 3 AS z", 0));
    for (const auto& [pName, nValue] : {std::pair<const char*, std::int64_t>{"x", 1},
                                        {"Y", 2},
                                        {"z", 3},
                                        {"X", 1},
                                        {"z", 3},
                                        {"y", 2}}) {
        EXPECT_EQ(Doc().GetFieldValue(pName), Variant::FromI8(nValue)) << pName;
    }
    EXPECT_THROW(Doc().GetFieldValue("xy"), DatabaseError);
    EXPECT_THROW(Doc().GetFieldValue(""), DatabaseError);
    Doc().CloseQuery();
}

TEST_F(SQLiteTableDocTest, RowLimitStopsStepping) {
    EXPECT_EQ(Column("SELECT n FROM Big ORDER BY n", "n", 3),
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column("SELECT n FROM Big", "n", 0).size(), 1000u);
    EXPECT_EQ(Column("SELECT n FROM Big", "n", -4).size(), 1000u) << "a negative limit is no limit";
}

TEST_F(SQLiteTableDocTest, ComputedSortColumnIsFoundByItsAlias) {
    EXPECT_EQ(Column("SELECT *, (Name) AS 'Sort by (Name)' FROM Employees INDEXED BY IX_Name"
                     " WHERE (Name) >= '' AND EmployeeID > 0 ORDER BY (Name) ASC, EmployeeID ASC",
                     "Sort by (Name)"),
              (std::vector<std::string>{"Smith"}));
}

// The description, error message and source of the DatabaseError that run raises.
template <typename Run>
std::vector<std::string> ErrorTexts(Run run) {
    try {
        run();
    } catch (const DatabaseError& error) {
        return {error.Description(), error.ErrorMessage(), error.Source()};
    }
    return {};
}

TEST_F(SQLiteTableDocTest, FailuresRaiseTheDatabaseError) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("SELECT * FROM Nowhere", 0); }),
              (Texts{"no such table: Nowhere", "SQL logic error", "SQLite"}));
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("SELECT FROM", 0); }),
              (Texts{"near \"FROM\": syntax error", "SQL logic error", "SQLite"}));
    EXPECT_EQ(ErrorTexts([&] {
                  Doc().OpenQuery("SELECT * FROM Employees", 0);
                  Doc().GetFieldValue("Nope");
              }),
              (Texts{"No column named \"Nope\" in the result", "SQL logic error", "SQLite"}));
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("DELETE FROM Employees", 0); }).at(1),
              "attempt to write a readonly database");
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("SELECT 1; DELETE FROM Employees", 0); }).at(0),
              "The query text holds more than one SQL statement");
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("  ", 0); }).at(0),
              "The query text holds no SQL statement");
    // The document still works after each failure.
    EXPECT_EQ(Column("SELECT Name FROM Employees WHERE EmployeeID = 1", "Name"), (Texts{"Smith"}));
}

// The limit is also written into the SQL where the text takes it; texts that
// do not (their own LIMIT, a trailing ';', no SELECT) run as given, and every
// one still gives at most rowCount rows, the right ones.
TEST_F(SQLiteTableDocTest, RowLimitWithTextsThatDoAndDoNotTakeALimitClause) {
    using Texts = std::vector<std::string>;
    struct Case {
        const char* pQuery;
        const char* pField;
        int nRowCount;
        Texts expected;
    };
    const Case cases[] = {
        // No index on n: the first rows of a full sort.
        {"SELECT n FROM Big ORDER BY n DESC", "n", 3, {"1000", "999", "998"}},
        {"SELECT n FROM Big ORDER BY n % 7, n", "n", 3, {"7", "14", "21"}},
        {"SELECT n FROM Big ORDER BY n LIMIT 2", "n", 5, {"1", "2"}},
        {"SELECT n FROM Big ORDER BY n LIMIT 10 OFFSET 500", "n", 3, {"501", "502", "503"}},
        {"SELECT n FROM Big ORDER BY n DESC;", "n", 2, {"1000", "999"}},
        {"SELECT n FROM Big ORDER BY n -- the first ones", "n", 2, {"1", "2"}},
        {"SELECT n FROM Big WHERE n < 3 UNION SELECT 0 ORDER BY 1", "n", 2, {"0", "1"}},
        {"VALUES (3), (1), (2)", "column1", 2, {"3", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pQuery);
        EXPECT_EQ(Column(c.pQuery, c.pField, c.nRowCount), c.expected);
    }
    Doc().OpenQuery("PRAGMA table_info(Employees)", 2);
    EXPECT_EQ(Doc().GetFieldValue("name"), Variant::FromText("EmployeeID"));
    Doc().CloseQuery();
    // An EXPLAIN lists the statement as given, not one with the limit added.
    EXPECT_EQ(Column("EXPLAIN QUERY PLAN SELECT n FROM Big ORDER BY n", "detail", 5),
              (Texts{"SCAN Big", "USE TEMP B-TREE FOR ORDER BY"}));
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("SELECT 1; SELECT 2", 3); }).at(0),
              "The query text holds more than one SQL statement");
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenQuery("SELECT * FROM Big LIMIT", 3); }),
              (Texts{"incomplete input", "SQL logic error", "SQLite"}));
}

TEST(SQLiteTableDocOpenTest, MissingAndNonDatabaseFilesRaiseTheDatabaseError) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(ErrorTexts([] { CSQLiteTableDoc("/nonexistent/dir/none.db"); }),
              (Texts{"/nonexistent/dir/none.db: No such file or directory",
                     "unable to open database file", "SQLite"}));
    char name[] = "/tmp/rowdeck-text-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const char text[] = "This is a text file, long enough to look like it has a header page.\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    EXPECT_EQ(ErrorTexts([&] { CSQLiteTableDoc doc(name); }),
              (Texts{std::string(name) + ": file is not a database", "file is not a database",
                     "SQLite"}));
    EXPECT_EQ(ReadBytes(name), std::string(text, sizeof text - 1));
    unlink(name);
}

// A text run again reuses its prepared statement with the new values and
// sees what another connection changed in between, its schema included; the
// statements kept are few and go when the view asks.
TEST_F(SQLiteTableDocTest, AStatementRunAgainIsKeptPrepared) {
    const std::string query = "SELECT * FROM Big WHERE n > ? ORDER BY n";
    auto rowsAbove = [&](std::int64_t nAbove, int nRows, const char* pField) {
        std::vector<std::string> values;
        Doc().OpenBoundQuery(query, {Variant::FromI8(nAbove)}, nRows);
        while (!Doc().IsEOF()) {
            values.push_back(Doc().GetFieldValue(pField).ToText());
            Doc().MoveNext();
        }
        Doc().CloseQuery();
        return values;
    };
    EXPECT_EQ(rowsAbove(10, 2, "n"), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(rowsAbove(500, 3, "n"), (std::vector<std::string>{"501", "502", "503"}));
    EXPECT_EQ(Doc().GetPreparedCount(), 1u);

    Execute("ALTER TABLE Big ADD COLUMN m INTEGER DEFAULT 7; DELETE FROM Big WHERE n = 501;");
    m_strBytes = ReadBytes(m_strPath);
    EXPECT_EQ(rowsAbove(500, 1, "n"), (std::vector<std::string>{"502"}));
    EXPECT_EQ(rowsAbove(500, 1, "m"), (std::vector<std::string>{"7"}));

    for (std::size_t i = 0; i < CSQLiteTableDoc::kCachedStatements + 3; ++i) {
        Column("SELECT n FROM Big WHERE n = " + std::to_string(i), "n");
    }
    EXPECT_EQ(Doc().GetPreparedCount(), CSQLiteTableDoc::kCachedStatements);
    Doc().ReleasePreparedStatements();
    EXPECT_EQ(Doc().GetPreparedCount(), 0u);
    EXPECT_EQ(rowsAbove(998, 5, "n"), (std::vector<std::string>{"999", "1000"}));
}

// A key is unique only where SQLite itself keeps exactly that column unique,
// under a collation that covers the one its comparisons use; anything else,
// an expression, a view, a filter, a key of two columns, is not known so. It
// is not NULL only where the column is declared NOT NULL or is the rowid.
TEST_F(SQLiteTableDocTest, DescribeKeyReadsTheUniqueIndexesAndNotNullOfTheColumn) {
    Execute(
        "CREATE TABLE U (Id INTEGER PRIMARY KEY, A TEXT UNIQUE, B TEXT, C TEXT COLLATE NOCASE,"
        " D INTEGER NOT NULL, E TEXT, F TEXT COLLATE NOCASE, G TEXT, \"Odd Name\" TEXT UNIQUE,"
        " UNIQUE (B, D));"
        "CREATE UNIQUE INDEX ixC ON U(C);"
        "CREATE UNIQUE INDEX ixD ON U(D) WHERE D > 0;"
        "CREATE INDEX ixE ON U(E);"
        "CREATE UNIQUE INDEX ixLowerE ON U(lower(E));"
        "CREATE UNIQUE INDEX ixF ON U(F COLLATE BINARY);"
        "CREATE UNIQUE INDEX ixG ON U(G COLLATE NOCASE);"
        "CREATE TABLE W (K TEXT PRIMARY KEY, V INTEGER) WITHOUT ROWID;"
        "CREATE TABLE P (a INTEGER, b INTEGER, PRIMARY KEY (a, b));"
        "CREATE TABLE R (Id INT PRIMARY KEY, X TEXT);"
        "CREATE TABLE S (Id INTEGER PRIMARY KEY DESC, X TEXT);"
        "CREATE VIEW UV AS SELECT * FROM U;");
    m_strBytes = ReadBytes(m_strPath);
    struct Case {
        const char* pTable;
        const char* pKey;
        bool bUnique;
        bool bNotNull;
    };
    const Case cases[] = {
        {"U", "A", true, false},
        {"U", "a", true, false},
        {"u", "\"A\"", true, false},
        {"U", "[A]", true, false},
        {"main.U", "A", true, false},
        {"\"main\".\"U\"", " A ", true, false},
        {"U", "Id", true, true},  // the rowid
        {"U", "C", true, false},  // a NOCASE column under its own collation
        {"U", "G", true, false},  // NOCASE calls more texts equal than the column's BINARY
        {"U", "\"Odd Name\"", true, false},
        {"W", "K", true, true},    // the primary key of a table without rowid
        {"R", "Id", true, false},  // INT PRIMARY KEY: no rowid, a unique index
        {"U", "A COLLATE NOCASE", false, false},
        {"U", "A || ''", false, false},
        {"U", "(A)", false, false},
        {"U", "U.A", false, false},
        {"U", "B", false, false},  // the first of a unique pair
        {"U", "D", false, true},   // NOT NULL, a unique index with a WHERE clause
        {"U", "E", false, false},  // an index that is not unique, and one on an expression
        {"U", "F", false, false},  // BINARY lets 'a' and 'A' both stand under a NOCASE column
        {"U", "Nope", false, false},
        {"P", "a", false, false},
        {"UV", "A", false, false},
        {"U AS x", "A", false, false},
        {"nowhere.U", "A", false, false},
        {"Nowhere", "A", false, false},
        {"NotATable", "A", false, false},
        {"U", "d", false, true},
        {"U", "D COLLATE BINARY", false, false},
        {"U", "D + 0", false, false},
        {"S", "Id", true, false},  // DESC: no rowid, a unique index that takes NULL
        {"UV", "D", false, false},
        {"UV", "Id", false, false},
        {"Nowhere", "D", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pTable) + " by " + c.pKey);
        const KeyFacts facts = Doc().DescribeKey(c.pTable, c.pKey);
        EXPECT_EQ(facts.bUnique, c.bUnique);
        EXPECT_EQ(facts.bNotNull, c.bNotNull);
    }
}

// The plan of a text as OpenBoundQuery would run it, its limit and values
// included: one search of an index in the order asked, or anything else; a
// text that does not prepare so is Unknown, and nothing is run or left open.
TEST_F(SQLiteTableDocTest, ExplainIndexUseReadsThePlan) {
    struct Case {
        const char* pQuery;
        QueryParameters parameters;
        int nRowCount;
        IndexUse expected;
    };
    const Variant name = Variant::FromText("S");
    const Variant after = Variant::FromText("T");
    const Case cases[] = {
        {"SELECT * FROM Employees WHERE Name >= ? AND Name < ? ORDER BY Name, EmployeeID",
         {name, after},
         1,
         IndexUse::Search},
        {"SELECT * FROM Employees INDEXED BY IX_Name WHERE Name >= ? ORDER BY Name",
         {name},
         40,
         IndexUse::Search},
        {"SELECT * FROM Employees NOT INDEXED WHERE Name >= ? AND Name < ? ORDER BY Name",
         {name, after},
         1,
         IndexUse::Other},
        {"SELECT * FROM Employees WHERE Dept >= ? ORDER BY Dept", {name}, 1, IndexUse::Other},
        {"SELECT * FROM Employees WHERE Name >= ? ORDER BY Salary", {name}, 1, IndexUse::Other},
        // Markers and values that differ in number, a text that takes no
        // limit clause, a text that does not prepare.
        {"SELECT * FROM Employees WHERE Name >= ?", {}, 1, IndexUse::Unknown},
        {"SELECT * FROM Employees LIMIT 3", {}, 1, IndexUse::Unknown},
        {"SELECT * FROM Nowhere", {}, 1, IndexUse::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pQuery);
        EXPECT_EQ(Doc().ExplainIndexUse(c.pQuery, c.parameters, c.nRowCount), c.expected);
        EXPECT_TRUE(Doc().IsEOF());
    }
    EXPECT_EQ(Column("SELECT Name FROM Employees WHERE EmployeeID = 1", "Name"),
              (std::vector<std::string>{"Smith"}));
}

}  // namespace
}  // namespace rowdeck

namespace rowdeck {
namespace {

// Each variant type binds as the SQLite class of its kind, and the value comes
// back unchanged.
TEST_F(SQLiteTableDocTest, ParametersBindWithTheirOwnTypes) {
    DateTime stamp{2024, 3, 1, 10, 0, 0, 200000000};
    struct Case {
        Variant value;
        const char* pType;
        Variant expected;
    };
    const Case cases[] = {
        {Variant(), "null", Variant()},
        {Variant::FromBool(true), "integer", Variant::FromI8(1)},
        {Variant::FromI4(-7), "integer", Variant::FromI8(-7)},
        {Variant::FromI8(INT64_MIN), "integer", Variant::FromI8(INT64_MIN)},
        {Variant::FromR8(1.0000000000000002), "real", Variant::FromR8(1.0000000000000002)},
        {Variant::FromR8(-HUGE_VAL), "real", Variant::FromR8(-HUGE_VAL)},
        {Variant::FromText("a\\b'c"), "text", Variant::FromText("a\\b'c")},
        {Variant::FromDecimal("-52000.50"), "text", Variant::FromText("-52000.50")},
        {Variant::FromDate(stamp), "text", Variant::FromText("2024-03-01 10:00:00.200")},
        {Variant::FromBytes({0, 255}), "blob", Variant::FromBytes({0, 255})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToText());
        ASSERT_TRUE(Doc().OpenBoundQuery("SELECT ?1 AS v, typeof(?1) AS t", {c.value}, 1));
        EXPECT_EQ(Doc().GetFieldValue("v"), c.expected);
        EXPECT_EQ(Doc().GetFieldValue("t"), Variant::FromText(c.pType));
        Doc().CloseQuery();
    }
    // The row limit is a parameter of its own after the query's.
    EXPECT_EQ(Column("SELECT n FROM Big WHERE n > 990 ORDER BY n", "n", 2),
              (std::vector<std::string>{"991", "992"}));
    ASSERT_TRUE(Doc().OpenBoundQuery("SELECT n FROM Big WHERE n > ? ORDER BY n",
                                     {Variant::FromI4(998)}, 5));
    EXPECT_EQ(Doc().GetFieldValue("n"), Variant::FromI8(999));
    Doc().CloseQuery();
    EXPECT_EQ(ErrorTexts([&] { Doc().OpenBoundQuery("SELECT ? AS v", {}, 1); }).at(0),
              "The query text has 1 parameter markers for 0 values");
}

// Text in a date or time column reads as a date when it reads back as the
// same text (so a bound date finds it again); any other text stays text.
TEST_F(SQLiteTableDocTest, DateTextReadsAsADateWhenItRoundTrips) {
    Execute(
        "CREATE TABLE Stamps (Id INTEGER, At DATETIME, Note TEXT);"
        "INSERT INTO Stamps VALUES (1, '2024-03-01 10:00:00.200', '2024-03-01'),"
        " (2, '2024-03-01', NULL), (3, '10:00:00.5', NULL), (4, '10:00:00.500', NULL),"
        " (5, '2024-02-30', NULL), (6, '2024-03-01T10:00:00', NULL), (7, 'soon', NULL);");
    m_strBytes = ReadBytes(m_strPath);
    std::vector<Variant> values;
    Doc().OpenQuery("SELECT At, Note FROM Stamps ORDER BY Id", 0);
    EXPECT_EQ(Doc().GetFieldValue("Note"), Variant::FromText("2024-03-01"));  // not a date column
    while (!Doc().IsEOF()) {
        values.push_back(Doc().GetFieldValue("At"));
        Doc().MoveNext();
    }
    Doc().CloseQuery();
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0], Variant::FromDate(DateTime{2024, 3, 1, 10, 0, 0, 200000000}));
    EXPECT_EQ(values[1], Variant::FromDate(DateTime{2024, 3, 1, 0, 0, 0, 0}));
    EXPECT_EQ(values[2], Variant::FromText("10:00:00.5"));
    EXPECT_EQ(values[3], Variant::FromDate(DateTime{1899, 12, 30, 10, 0, 0, 500000000}));
    EXPECT_EQ(values[3].ToText(), "10:00:00.500");
    for (std::size_t i : {4u, 5u, 6u}) {
        EXPECT_EQ(values[i].GetType(), VariantType::Text);
    }
    for (const Variant& value : values) {
        SCOPED_TRACE(value.ToText());
        ASSERT_TRUE(Doc().OpenBoundQuery("SELECT Id FROM Stamps WHERE At = ?", {value}, 1));
        Doc().CloseQuery();
    }
}

// A text read by number lands in the storage the Variant already has when it
// fits, so a page of rows read into the same buffers allocates nothing.
TEST_F(SQLiteTableDocTest, ATextReadByNumberKeepsTheStorageItFits) {
    Execute(
        "CREATE TABLE Notes (Id INTEGER, Body);"
        "INSERT INTO Notes VALUES (1, 'the longest text of the three, by far'),"
        " (2, 'a shorter text than that'), (3, 7), (4, 'after a number, text again');");
    m_strBytes = ReadBytes(m_strPath);
    ASSERT_TRUE(Doc().OpenQuery("SELECT Id, Body FROM Notes ORDER BY Id", 0));
    const int nBody = Doc().GetFieldIndex("body");
    Variant value;
    Doc().ReadFieldValue(nBody, value);
    const char* pStorage = value.GetText().data();
    Doc().MoveNext();
    Doc().ReadFieldValue(nBody, value);
    EXPECT_EQ(value, Variant::FromText("a shorter text than that"));
    EXPECT_EQ(value.GetText().data(), pStorage);
    Doc().MoveNext();
    Doc().ReadFieldValue(nBody, value);
    EXPECT_EQ(value, Variant::FromI8(7));
    Doc().MoveNext();
    Doc().ReadFieldValue(nBody, value);
    EXPECT_EQ(value, Variant::FromText("after a number, text again"));
    Doc().CloseQuery();
}

}  // namespace
}  // namespace rowdeck
