// The contract every CTableDoc keeps, as a value-parameterised suite over a factory.
//
// Include this header in one test file and instantiate it per data source:
//   INSTANTIATE_TEST_SUITE_P(Sources, TableDocSuite, ::testing::Values(TableDocFactory{...}));
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "datasource/Catalogue.h"
#include "datasource/SqliteHandle.h"
#include "datasource/TableDoc.h"
#include "tests/errors/WorkingDirectory.h"

namespace rowdeck {

// Opens a data source on the SQLite file at a path. bThrows: the source
// throws its failures as DatabaseError; otherwise it reports them and ends
// the process with exit code 1.
struct TableDocFactory {
    std::string strName;
    std::function<std::shared_ptr<CTableDoc>(const std::string& strPath)> open;
    bool bThrows = true;
};

inline std::ostream& operator<<(std::ostream& out, const TableDocFactory& factory) {
    return out << factory.strName;
}

class TableDocSuite : public ::testing::TestWithParam<TableDocFactory> {
  protected:
    void SetUp() override {
        m_strPath = (m_directory.Path() / "contract.db").string();
        sqlite3* pRaw = nullptr;
        ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &pRaw), SQLITE_OK);
        const SqliteConnection pDb(pRaw);
        ASSERT_EQ(sqlite3_exec(pDb.get(),
                               "CREATE TABLE People (Id INTEGER, Name TEXT, Note TEXT);"
                               "INSERT INTO People VALUES (1, 'Smith', 'first'), (2, NULL, NULL),"
                               " (3, 'Jones', 'third');"
                               "CREATE TABLE Big (n INTEGER);"
                               "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r"
                               " WHERE n < 1000) INSERT INTO Big SELECT n FROM r;"
                               "CREATE TABLE Empty (x INTEGER);"
                               "CREATE TABLE Kinds (Id INTEGER, Missing TEXT, Whole INTEGER,"
                               " Fraction REAL, Short TEXT, Long TEXT, Raw BLOB, Day DATE);"
                               "INSERT INTO Kinds VALUES"
                               " (1, NULL, -42, 2.5, 'abc', 'a text longer than fifteen bytes',"
                               "  x'00ff10', '2026-12-24'),"
                               " (2, NULL, 7, -0.125, '', 'x', x'', '2026-01-01'),"
                               " (3, NULL, 0, 1e300, 'short', 'another text, this time longer"
                               " than the two before it', x'aa', '1999-12-31');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        m_pDoc = GetParam().open(m_strPath);
        ASSERT_NE(m_pDoc, nullptr);
    }

    // The readers' order of calls, reading field from every row.
    std::vector<Variant> ReadColumn(const std::string& strQuery, int nRowCount,
                                    const std::string& strField) {
        std::vector<Variant> values;
        m_pDoc->OpenQuery(strQuery, nRowCount);
        while (!m_pDoc->IsEOF()) {
            values.push_back(m_pDoc->GetFieldValue(strField));
            m_pDoc->MoveNext();
        }
        m_pDoc->CloseQuery();
        return values;
    }

    // Runs call, which must fail the way this source fails: a DatabaseError
    // whose description matches strDescription, or that report and exit code 1.
    void ExpectFailure(const std::function<void()>& call, const std::string& strDescription) {
        if (GetParam().bThrows) {
            try {
                call();
                ADD_FAILURE() << "no failure";
            } catch (const DatabaseError& error) {
                EXPECT_THAT(error.Description(), ::testing::ContainsRegex(strDescription));
            }
            return;
        }
        EXPECT_EXIT(call(), ::testing::ExitedWithCode(1), strDescription);
    }

    CWorkingDirectory m_directory;  // the error log of a fatal failure goes here
    std::string m_strPath;
    std::shared_ptr<CTableDoc> m_pDoc;
};

TEST_P(TableDocSuite, AnEmptyResultStandsAtItsEnd) {
    for (const char* query : {"SELECT x FROM Empty", "SELECT n AS x FROM Big WHERE n > 1000"}) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(m_pDoc->OpenQuery(query, 0));
        EXPECT_TRUE(m_pDoc->IsBOF());
        EXPECT_TRUE(m_pDoc->IsEOF());
        EXPECT_TRUE(m_pDoc->GetFieldValue("x").IsEmpty());
        EXPECT_FALSE(m_pDoc->MoveNext());
        EXPECT_TRUE(m_pDoc->IsEOF());
        m_pDoc->CloseQuery();
    }
}

TEST_P(TableDocSuite, RowsInOrderThenTheEnd) {
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name FROM People ORDER BY Id", 0));
    EXPECT_FALSE(m_pDoc->IsBOF());
    for (std::int64_t nId = 1; nId <= 3; ++nId) {
        ASSERT_FALSE(m_pDoc->IsEOF()) << nId;
        EXPECT_EQ(m_pDoc->GetFieldValue("Id").ToI8(), nId);
        EXPECT_EQ(m_pDoc->MoveNext(), nId < 3) << nId;
    }
    EXPECT_TRUE(m_pDoc->IsEOF());
    EXPECT_FALSE(m_pDoc->IsBOF());
    EXPECT_TRUE(m_pDoc->GetFieldValue("Id").IsEmpty());
    EXPECT_FALSE(m_pDoc->MoveNext());  // at the end it stays there
    m_pDoc->CloseQuery();
    m_pDoc->CloseQuery();  // closing twice is harmless
    EXPECT_TRUE(m_pDoc->IsEOF());
    EXPECT_TRUE(m_pDoc->GetFieldValue("Id").IsEmpty());
}

TEST_P(TableDocSuite, FieldsByNameInAnyCaseAndOrderAndNullIsEmpty) {
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name AS Who, Note FROM People WHERE Id = 2", 0));
    EXPECT_TRUE(m_pDoc->GetFieldValue("Who").IsEmpty());
    EXPECT_EQ(m_pDoc->GetFieldValue("ID").ToI8(), 2);
    EXPECT_TRUE(m_pDoc->GetFieldValue("note").IsEmpty());
    EXPECT_EQ(m_pDoc->GetFieldValue("id").ToI8(), 2);
    m_pDoc->CloseQuery();
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Name AS Who FROM People WHERE Id = 1", 0));
    EXPECT_EQ(m_pDoc->GetFieldValue("wHO"), Variant::FromText("Smith"));
    EXPECT_EQ(m_pDoc->GetFieldValue("Who"), Variant::FromText("Smith"));
    m_pDoc->CloseQuery();
}

TEST_P(TableDocSuite, TheRowCountLimitsTheRowsRead) {
    const struct {
        int nRowCount;
        std::size_t nRows;
    } cases[] = {{1, 1}, {7, 7}, {1000, 1000}, {5000, 1000}, {0, 1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReadColumn("SELECT n FROM Big ORDER BY n", c.nRowCount, "n").size(), c.nRows)
            << c.nRowCount;
    }
}

TEST_P(TableDocSuite, OpenQueryClosesTheQueryBefore) {
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT n FROM Big ORDER BY n", 0));
    m_pDoc->MoveNext();
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Name FROM People ORDER BY Id", 0));
    EXPECT_EQ(m_pDoc->GetFieldValue("Name"), Variant::FromText("Smith"));
    m_pDoc->CloseQuery();
    EXPECT_EQ(ReadColumn("SELECT n FROM Big WHERE n <= 3 ORDER BY n", 0, "n").size(), 3u);
}

TEST_P(TableDocSuite, TheCatalogueListsTablesAndFields) {
    const CCatalogue catalogue(*m_pDoc);
    EXPECT_EQ(catalogue.TableNames(),
              (std::vector<std::string>{"Big", "Empty", "Kinds", "People"}));
    EXPECT_EQ(catalogue.FieldNames("People"), (std::vector<std::string>{"Id", "Name", "Note"}));
    EXPECT_TRUE(catalogue.FieldNames("NotATable").empty());
}

// Reads the engine's way: each column's number once on the first row, then
// every row into one Variant per column, which comes to hold the same value
// as GetFieldValue whatever it held before (another type, a longer text).
TEST_P(TableDocSuite, FieldsByNumberReadWhatTheNamesRead) {
    const struct {
        const char* pKind;
        const char* pName;  // asked in another case than the column's
    } cases[] = {
        {"NULL", "MISSING"},   {"integer", "whole"},
        {"real", "FRACTION"},  {"short text", "short"},
        {"long text", "LONG"}, {"blob", "raw"},
        {"date text", "day"},  {"computed alias", "sort by (long)"},
    };
    ASSERT_TRUE(m_pDoc->OpenQuery(
        "SELECT *, (Long) AS " + m_pDoc->QuoteAlias("Sort by (Long)") + " FROM Kinds ORDER BY Id",
        0));
    std::vector<int> numbers;
    std::vector<Variant> values;
    for (const auto& c : cases) {
        numbers.push_back(m_pDoc->GetFieldIndex(c.pName));
        values.push_back(Variant::FromText(std::string(40, 'z')));
    }
    for (int nRow = 1; !m_pDoc->IsEOF(); ++nRow, m_pDoc->MoveNext()) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].pKind) + ", row " + std::to_string(nRow));
            m_pDoc->ReadFieldValue(numbers[i], values[i]);
            EXPECT_EQ(values[i], m_pDoc->GetFieldValue(cases[i].pName));
            EXPECT_EQ(values[i].IsEmpty(), i == 0);
        }
    }
    // Past the last row every number reads as empty.
    m_pDoc->ReadFieldValue(numbers[1], values[1]);
    EXPECT_TRUE(values[1].IsEmpty());
    EXPECT_EQ(m_pDoc->GetFieldIndex("Whole"), -1);
    m_pDoc->CloseQuery();
    EXPECT_EQ(m_pDoc->GetFieldIndex("Whole"), -1);
}

// A number belongs to its query: the same names asked of another layout, or
// of the same layout again, read that query's columns.
TEST_P(TableDocSuite, FieldNumbersFollowEachQuerysColumns) {
    const struct {
        const char* pQuery;
        const char* pId;
        const char* pName;
    } cases[] = {
        {"SELECT Id, Name FROM People WHERE Id = 1", "1", "Smith"},
        {"SELECT Name, Id FROM People WHERE Id = 3", "3", "Jones"},
        {"SELECT Name, Id FROM People WHERE Id = 1", "1", "Smith"},
        {"SELECT Note AS Id, Name FROM People WHERE Id = 3", "third", "Jones"},
    };
    Variant id;
    Variant name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pQuery);
        ASSERT_TRUE(m_pDoc->OpenQuery(c.pQuery, 0));
        m_pDoc->ReadFieldValue(m_pDoc->GetFieldIndex("id"), id);
        m_pDoc->ReadFieldValue(m_pDoc->GetFieldIndex("name"), name);
        EXPECT_EQ(id.ToText(), c.pId);
        EXPECT_EQ(name.ToText(), c.pName);
        m_pDoc->CloseQuery();
    }
}

TEST_P(TableDocSuite, FieldsByNumberWithoutARowOrWithABadNumber) {
    EXPECT_FALSE(m_pDoc->OpenQuery("SELECT x FROM Empty", 0));
    EXPECT_EQ(m_pDoc->GetFieldIndex("x"), -1);
    Variant value = Variant::FromI8(5);
    m_pDoc->ReadFieldValue(0, value);
    EXPECT_TRUE(value.IsEmpty());
    m_pDoc->CloseQuery();

    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name FROM People ORDER BY Id", 0));
    ExpectFailure([this] { m_pDoc->GetFieldIndex("Nope"); }, "Nope");
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name FROM People ORDER BY Id", 0));
    ExpectFailure(
        [this] {
            Variant unread;
            m_pDoc->ReadFieldValue(-7, unread);
        },
        "No column number -7");
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name FROM People ORDER BY Id", 0));
    ExpectFailure(
        [this] {
            Variant unread;
            m_pDoc->ReadFieldValue(1000, unread);
        },
        "No column number 1000");
    // A source that survives its failures reads on from the next OpenQuery.
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id, Name FROM People ORDER BY Id", 0));
    const int nName = m_pDoc->GetFieldIndex("NAME");
    m_pDoc->ReadFieldValue(nName, value);
    EXPECT_EQ(value, Variant::FromText("Smith"));
    m_pDoc->CloseQuery();
}

TEST_P(TableDocSuite, FailuresAreDatabaseErrors) {
    ExpectFailure([this] { m_pDoc->OpenQuery("SELECT Nope FROM People", 0); },
                  "no such column: Nope");
    ExpectFailure([this] { m_pDoc->OpenQuery("SELEKT 1", 0); }, "syntax error");
    ASSERT_TRUE(m_pDoc->OpenQuery("SELECT Id FROM People", 0));
    ExpectFailure([this] { m_pDoc->GetFieldValue("Nope"); }, "Nope");
    // A source that survives its failures reads on from the next OpenQuery.
    EXPECT_EQ(ReadColumn("SELECT Id FROM People ORDER BY Id", 0, "Id").size(), 3u);
}

}  // namespace rowdeck
