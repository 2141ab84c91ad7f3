// The filter row under the headers: what is typed into its boxes filters as the same WHERE clause
// would, with the values bound, beside the typed WHERE clause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainFrame.h"
#include "app/TableCommands.h"
#include "engine/PageGrid.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"
#include "view/FilterRow.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

class FilterRowTest : public AppFixture {
  protected:
    // What the view shows of its rows: the first page, the last page and the count.
    struct Rows {
        std::vector<int> head;
        std::vector<int> tail;
        QString strCount;
        bool operator==(const Rows& other) const {
            return head == other.head && tail == other.tail && strCount == other.strCount;
        }
    };
    Rows Read() {
        Rows rows;
        PressKey(Qt::Key_Home);
        rows.head = Shown();
        PressKey(Qt::Key_End);
        rows.tail = Shown();
        PressKey(Qt::Key_Home);
        m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
        rows.strCount = m_pFrame->GetCountPane()->text();
        return rows;
    }
    // Types strText into the box of nColumn and presses Enter.
    void Type(int nColumn, const QString& strText) {
        QLineEdit* pBox = m_pFrame->GetFilterRow().GetBox(nColumn);
        ASSERT_NE(pBox, nullptr);
        pBox->setFocus();
        pBox->selectAll();
        QTest::keyClicks(pBox, strText);
        QTest::keyClick(pBox, Qt::Key_Return);
    }
};

TEST_F(FilterRowTest, TypedBoxesGiveTheRowsOfTheSameWhereClause) {
    const struct {
        const char* pszTypedWhere;  // in the view's own WHERE clause
        int nColumn;                // 0 ID, 1 Name, 2 Code, 3 Salary
        const char* pszBox;
        const char* pszSameWhere;
    } cases[] = {
        {"", 0, ">9990", "ID > 9990"},
        {"", 0, "100..105", "ID BETWEEN 100 AND 105"},
        {"", 0, "..3", "ID <= 3"},
        {"", 0, "<>1", "ID <> 1"},
        {"", 1, "^Person 0002", "Name LIKE 'Person 0002%'"},
        {"", 2, "99", "Code LIKE '%99%'"},
        {"", 2, "=x", "Code = 'x'"},
        // Typed text is a value, never SQL; LIKE's wildcards match themselves.
        {"", 2, "x' OR '1'='1", "Code LIKE '%x'' OR ''1''=''1%'"},
        {"", 2, "5%", "Code LIKE '%5!%%' ESCAPE '!'"},
        {"ID % 2 = 0 OR ID = 1", 0, "<=20", "(ID % 2 = 0 OR ID = 1) AND ID <= 20"},
        // A REAL shown as its exact text, right-aligned: a column of numbers.
        {"", 3, ">104990", "Salary > 104990"},
        {"", 3, "1050..1060.5", "Salary BETWEEN 1050 AND 1060.5"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.pszTypedWhere) + " / " + test.pszBox);
        TableSetup setup = PeopleSetup();
        setup.columns.push_back({"Salary", "%s", "Salary", LVCFMT_RIGHT, 90});
        setup.strWhere = test.pszSameWhere;
        Open(setup);
        const Rows expected = Read();
        m_pFrame->GetCommands().OnTableClose();
        m_pFrame->UpdateCommandUI();

        setup.strWhere = test.pszTypedWhere;
        Open(setup);
        Type(test.nColumn, test.pszBox);
        EXPECT_EQ(View().GetSettings().strWhere, test.pszTypedWhere) << "the typed clause stays";
        const Rows filtered = Read();
        EXPECT_TRUE(filtered == expected)
            << "first " << (filtered.head.empty() ? -1 : filtered.head.front()) << " count "
            << filtered.strCount.toStdString() << " against " << expected.strCount.toStdString();
        EXPECT_EQ(View().GetSettings().rowFilter.strMarked.find(test.pszBox), std::string::npos)
            << "the value is bound, not written into the SQL";
        m_pFrame->GetCommands().OnTableClose();
        m_pFrame->UpdateCommandUI();
    }
}

TEST_F(FilterRowTest, AnEmptiedBoxShowsEveryRowAgain) {
    Open(PeopleSetup());
    Type(0, ">9995");
    EXPECT_EQ(FirstShown(), 9996);
    QLineEdit* pBox = m_pFrame->GetFilterRow().GetBox(0);
    pBox->setFocus();
    QTest::keyClick(pBox, Qt::Key_Escape);
    EXPECT_EQ(pBox->text(), "");
    EXPECT_TRUE(View().GetSettings().rowFilter.IsEmpty());
    PressKey(Qt::Key_Home);
    EXPECT_EQ(FirstShown(), 1);
}

TEST_F(FilterRowTest, ANumberBoxWithoutANumberIsExplainedAndTheFilterStays) {
    Open(PeopleSetup());
    Type(0, ">9990");
    const std::vector<int> shown = Shown();
    std::vector<std::string> lines;
    ModalDriver driver;
    driver.Then([&](QWidget& dialog) {
        lines = ErrorLines(dialog);
        Accept()(dialog);
    });
    Type(0, "abc");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[0],
        "The filter of ID needs a number, such as 10, >10, <=10, <>10 or 10..20, not \"abc\"");
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(m_pFrame->GetFilterRow().GetBox(0)->text(), ">9990")
        << "the box says again what filters";
}

// The table opened again over the boxes as they were, as after a reconnect: their texts filter
// again; texts that no longer make a filter (ID is a number column now) are reported and the
// boxes emptied, so no box shows a filter that is not in force.
TEST_F(FilterRowTest, ReopenedUnderTheBoxesTheirTextsFilterAgainOrTheBoxesEmpty) {
    const struct {
        const char* pszFirstFormat;  // of ID when the box was typed
        int nFirstAlignment;
        const char* pszBox;
        bool bFilters;  // after the reopen with ID as a number
        int nFirstShown;
    } cases[] = {
        {"%d", LVCFMT_RIGHT, ">9995", true, 9996},
        {"%s", LVCFMT_LEFT, "9x", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszBox);
        TableSetup setup = PeopleSetup();
        setup.columns[0].strFormat = c.pszFirstFormat;
        setup.columns[0].nAlignment = c.nFirstAlignment;
        Open(setup);
        Type(0, c.pszBox);
        ASSERT_FALSE(View().GetSettings().rowFilter.IsEmpty());
        m_pFrame->GetCommands().OnTableClose();
        m_pFrame->GetCommands().OpenTable(PeopleSetup());
        ASSERT_TRUE(View().GetSettings().rowFilter.IsEmpty());
        ASSERT_EQ(m_pFrame->GetFilterRow().GetBox(0)->text(), c.pszBox);

        std::vector<std::string> lines;
        ModalDriver driver;
        if (!c.bFilters) {
            driver.Then([&](QWidget& dialog) {
                lines = ErrorLines(dialog);
                Accept()(dialog);
            });
        }
        m_pFrame->ReapplyFilterRow();
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(View().GetSettings().rowFilter.IsEmpty(), !c.bFilters);
        EXPECT_EQ(m_pFrame->GetFilterRow().GetBox(0)->text(), c.bFilters ? c.pszBox : "");
        EXPECT_EQ(lines.empty(), c.bFilters);
        PressKey(Qt::Key_Home);
        EXPECT_EQ(FirstShown(), c.nFirstShown);
        m_pFrame->GetCommands().OnTableClose();
        m_pFrame->UpdateCommandUI();
    }
}

TEST_F(FilterRowTest, ExportWritesTheRowsOfTheFilterRow) {
    Open(PeopleSetup());
    Type(0, "9997..");
    QTemporaryDir folder;
    const QString strPath = folder.filePath("rows.csv");
    ASSERT_TRUE(m_pFrame->GetCommands().ExportView(strPath.toStdString()));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "ID,Name,Code\r\n9997,Person 09997,9997\r\n9998,Person 09998,9998\r\n"
              "9999,Person 09999,9999\r\n10000,Person 10000,10000\r\n");
}

}  // namespace
}  // namespace rowdeck::test
