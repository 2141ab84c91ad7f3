// Table names as an SQLite file's catalogue lists them: the Open Table dialog, the one-step open
// and the command line's table write each in one form, remember its set-up under that form, and
// open it as it was left.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainFrame.h"
#include "app/TableCommands.h"
#include "app/TableMemory.h"
#include "datasource/SqliteHandle.h"
#include "engine/PageGrid.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"

namespace rowdeck::test {
namespace {

// Two tables whose names read as SQL for another one: "a.b" (table b of a
// schema a) and "[x]" (SQLite's brackets: table x). Tables b and x are those
// others, with fields of their own. Notes holds a.b's rows under a plain name.
constexpr const char* kTablesSql =
    "CREATE TABLE \"a.b\" (Id INTEGER PRIMARY KEY, Note TEXT, Amount REAL);"
    "INSERT INTO \"a.b\" VALUES (1, NULL, NULL), (2, 'beta', 2.5), (3, 'alpha', 0.125);"
    "CREATE TABLE \"[x]\" (Id INTEGER PRIMARY KEY, Note TEXT, Amount REAL);"
    "INSERT INTO \"[x]\" SELECT * FROM \"a.b\";"
    "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Note TEXT, Amount REAL);"
    "INSERT INTO Notes SELECT * FROM \"a.b\";"
    "CREATE TABLE b (Other INTEGER PRIMARY KEY);"
    "CREATE TABLE x (Other INTEGER PRIMARY KEY);"
    "INSERT INTO x VALUES (7);";

class CatalogueNameTest : public AppFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        const std::string strPath = m_folder.filePath("names.db").toStdString();
        sqlite3* pRaw = nullptr;
        ASSERT_EQ(sqlite3_open(strPath.c_str(), &pRaw), SQLITE_OK);
        const SqliteConnection pDatabase(pRaw);
        ASSERT_EQ(sqlite3_exec(pDatabase.get(), kTablesSql, nullptr, nullptr, nullptr), SQLITE_OK);
        SetUpOn(strPath);
        m_pMemory = std::make_unique<CTableMemory>(CTableMemory::FileDatabase(strPath));
        m_pFrame->GetCommands().SetTableMemory(
            std::make_unique<CTableMemory>(CTableMemory::FileDatabase(strPath)));
    }

    // Table > Open..., then handle in the dialog; no other dialog may come.
    void InOpenTable(const ModalDriver::Handler& handle) {
        ModalDriver driver;
        driver.Then(handle);
        m_pFrame->RunCommand(ID_TABLE_OPEN);
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(driver.Unexpected(), 0);
        QCoreApplication::processEvents();
    }

    // The command line's --table strTable; no dialog may come.
    void OpenNamed(const std::string& strTable, const std::string& strOrderBy = "") {
        ModalDriver driver;
        m_pFrame->GetCommands().OpenNamedTable(strTable, strOrderBy, "");
        EXPECT_EQ(driver.Unexpected(), 0) << strTable;
        m_pFrame->UpdateCommandUI();
    }

    void Close() {
        m_pFrame->RunCommand(ID_TABLE_CLOSE);
        ASSERT_FALSE(View().IsOpen());
    }

    std::vector<std::string> ViewFields() const {
        std::vector<std::string> fields;
        for (const ColumnEntry& column : View().GetColumns()) {
            fields.push_back(column.strField);
        }
        return fields;
    }

    // A set-up of strTable (a.b's columns) with the given columns, sorted by Note.
    static TableSetup NoteSetup(const std::string& strTable,
                                const std::vector<std::string>& fields) {
        TableSetup setup;
        for (const std::string& strField : fields) {
            setup.columns.push_back({strField, "%s", strField, LVCFMT_LEFT, 60});
        }
        setup.strTable = strTable;
        setup.strDataField = "Id";
        setup.strOrderBy = "Note";
        setup.strOrderByFormat = "%s";
        setup.strWhere = "Id > 1";
        setup.dwFlags = TBLV_GRIDLINES;
        setup.bIteratorBar = true;
        return setup;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<CTableMemory> m_pMemory;
};

QListWidget& ListIn(QWidget& dialog, const char* pszList) {
    auto* pList = dialog.findChild<QListWidget*>(pszList);
    if (pList == nullptr) {
        throw std::runtime_error(std::string("no list named ") + pszList);
    }
    return *pList;
}

// Selects strTable in the dialog's Tables list and presses Select Table.
void SelectTable(QWidget& dialog, const QString& strTable) {
    QListWidget& tables = ListIn(dialog, "tablesList");
    const QList<QListWidgetItem*> found = tables.findItems(strTable, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << strTable.toStdString();
    tables.setCurrentItem(found.front());
    dialog.findChild<QPushButton*>("selectTableButton")->click();
}

std::vector<std::string> Entries(QWidget& dialog, const char* pszList) {
    QListWidget& list = ListIn(dialog, pszList);
    std::vector<std::string> entries;
    for (int i = 0; i < list.count(); ++i) {
        entries.push_back(list.item(i)->text().toStdString());
    }
    return entries;
}

TEST_F(CatalogueNameTest, ANameThatReadsAsSqlIsOneNameInTheDialogTheCommandLineAndTheMemory) {
    const struct {
        const char* pszListed;
        const char* pszSql;
    } cases[] = {{"a.b", "\"a.b\""}, {"[x]", "\"[x]\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszListed);
        std::vector<std::string> fields;
        InOpenTable([&](QWidget& dialog) {
            SelectTable(dialog, c.pszListed);
            fields = Entries(dialog, "fieldsList");
            QTest::keyClick(&ListIn(dialog, "tablesList"), Qt::Key_Return);  // the one-step open
        });
        EXPECT_EQ(fields, (std::vector<std::string>{"Id", "Note", "Amount"}));
        ASSERT_TRUE(View().IsOpen());
        EXPECT_EQ(View().GetSettings().strTable, c.pszSql);
        EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
        // Narrower, so the set-up that comes back is told from the default one.
        m_pFrame->RunCommand(ID_TABLE_CLOSE);
        TableSetup remembered = *m_pMemory->Recall(c.pszSql);
        remembered.columns.pop_back();
        m_pMemory->Remember(remembered);

        OpenNamed(c.pszListed);
        ASSERT_TRUE(View().IsOpen());
        EXPECT_EQ(View().GetSettings().strTable, c.pszSql);
        EXPECT_EQ(ViewFields(), (std::vector<std::string>{"Id", "Note"})) << "as remembered";
        EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
        Close();
        EXPECT_FALSE(m_pMemory->Recall(c.pszListed)) << "one key for the table";
    }
}

// A set-up kept under the form in which the dialog once wrote such a name
// (the name itself, read as SQL) is found and moved to the name's present form.
TEST_F(CatalogueNameTest, ASetUpKeptUnderTheFormerFormOfTheNameIsFoundAndMoved) {
    m_pMemory->Remember(NoteSetup("a.b", {"Note", "Id"}));
    OpenNamed("a.b");
    ASSERT_TRUE(View().IsOpen());
    EXPECT_EQ(View().GetSettings().strTable, "\"a.b\"");
    EXPECT_EQ(ViewFields(), (std::vector<std::string>{"Note", "Id"}));
    EXPECT_EQ(Shown(), (std::vector<int>{3, 2})) << "alpha, beta; Id > 1";
    EXPECT_FALSE(m_pMemory->Recall("a.b"));
    const std::optional<TableSetup> moved = m_pMemory->Recall("\"a.b\"");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->strWhere, "Id > 1");
}

// The command line's table and the dialog's Select Table leave out the same
// remembered columns: those whose field the table no longer has.
TEST_F(CatalogueNameTest, RememberedColumnsOfGoneFieldsAreLeftOutAsTheDialogLeavesThemOut) {
    const struct {
        std::vector<std::string> remembered;
        std::vector<std::string> shown;    // by the command line's table
        std::vector<std::string> offered;  // by Select Table
    } cases[] = {
        {{"Id", "Gone", "Note"}, {"Id", "Note"}, {"Id", "Note"}},
        {{"Amount", "Gone"}, {"Amount"}, {"Amount"}},
        // Nothing left of the set-up: the table opens as it does the first time.
        {{"Gone"}, {"Id", "Note", "Amount"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remembered.size());
        m_pMemory->Remember(NoteSetup("Notes", c.remembered));
        OpenNamed("Notes");
        ASSERT_TRUE(View().IsOpen());
        EXPECT_EQ(ViewFields(), c.shown);
        Close();
        m_pMemory->Remember(NoteSetup("Notes", c.remembered));
        std::vector<std::string> offered;
        InOpenTable([&](QWidget& dialog) {
            SelectTable(dialog, "Notes");
            offered = Entries(dialog, "columnsList");
            static_cast<QDialog&>(dialog).reject();
        });
        EXPECT_EQ(offered, c.offered);
    }
}

// --order-by a field whose first row holds NULL: the format comes from the
// field's first value that is not NULL.
TEST_F(CatalogueNameTest, AnOrderByFieldWithNullInTheFirstRowGetsTheFormatOfItsValues) {
    const struct {
        const char* pszOrderBy;
        const char* pszFormat;
        std::vector<int> shown;  // the NULL first
    } cases[] = {
        {"Note", "%s", {1, 3, 2}},
        {"note", "%s", {1, 3, 2}},
        {"Amount", "%.17g", {1, 3, 2}},
        {"Id", "%lld", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOrderBy);
        OpenNamed("Notes", c.pszOrderBy);
        ASSERT_TRUE(View().IsOpen());
        std::string strOrderBy;
        std::string strFormat;
        std::string strHints;
        View().GetSort(strOrderBy, strFormat, strHints);
        EXPECT_EQ(strFormat, c.pszFormat);
        EXPECT_EQ(Shown(), c.shown);
        Close();
    }
}

}  // namespace
}  // namespace rowdeck::test
