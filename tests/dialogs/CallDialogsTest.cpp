// Tests of the run-time call dialogs against a real table view over a real SQLite database.
#include <sqlite3.h>

#include <memory>

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogTestSupport.h"
#include "datasource/SQLiteTableDoc.h"
#include "datasource/SqliteHandle.h"
#include "dialogs/IteratorBarDlg.h"
#include "dialogs/SeekItemDlg.h"
#include "dialogs/SetFilterDlg.h"
#include "dialogs/SetSortDlg.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"

namespace rowdeck::test {
namespace {

// An open view of a small Employees table, sorted by Id with "%d".
class CallDialogsTest : public ::testing::Test {
  protected:
    // A raw connection writes the table to a file first, then the document opens that file and the
    // view reads through the document. Each ASSERT ends SetUp at once, so a later step can count
    // on the ones before it.
    void SetUp() override {
        std::string strPath = m_dir.filePath("calls.db").toStdString();
        sqlite3* pRawDb = nullptr;
        const int nOpened = sqlite3_open(strPath.c_str(), &pRawDb);
        // The handle gets its owner before the result is checked: sqlite3_open usually hands back
        // a handle even when it fails, and the ASSERT below would return without closing it.
        const SqliteConnection pDb(pRawDb);
        ASSERT_EQ(nOpened, SQLITE_OK);
        int nResult = sqlite3_exec(pDb.get(),
                                   "CREATE TABLE Employees(Id INTEGER, Name TEXT, Salary REAL);"
                                   "INSERT INTO Employees VALUES (1, 'Ann', 1200.5), "
                                   "(2, 'Bob', 900), (3, 'Cy', 1500);"
                                   "CREATE INDEX EmployeesByName ON Employees(Name);",
                                   nullptr, nullptr, nullptr);
        ASSERT_EQ(nResult, SQLITE_OK);
        m_pDocument = std::make_unique<CSQLiteTableDoc>(strPath);
        m_pView = std::make_unique<CPageGrid>(&m_list, m_pDocument.get());
        ASSERT_TRUE(m_pView->AddColumn("Name", "%s", "Name", LVCFMT_LEFT, 100));
        ASSERT_TRUE(m_pView->Open("Employees", "Id", "Id", "%d", "", "", TBLV_GRIDLINES, false));
    }

    // Declaration order matters, because members are destroyed in reverse: the view goes before
    // the document and the list it was given by raw pointer, and the directory goes last, after
    // the document on its file is gone.
    QTemporaryDir m_dir;
    MemoryListControl m_list{10};
    std::unique_ptr<CSQLiteTableDoc> m_pDocument;
    std::unique_ptr<CPageGrid> m_pView;
};

// The ORDER BY format alone decides what the typed text becomes. "%s" keeps blanks and even an
// empty text as they are, "%x" still reads "10" as decimal ten, and "%c" gives an unsigned byte,
// for which 255 is the largest value. Width and precision do not change the kind: "%.2e" gives a
// double just as "%f" does.
TEST_F(CallDialogsTest, SeekItemConvertsByTheOrderByFormat) {
    struct Case {
        std::string strFormat;
        QString strTyped;
        Variant expected;
    } cases[] = {
        {"%s", "Bob", Variant::FromText("Bob")},   {"%s", "", Variant::FromText("")},
        {"%s", " 2 ", Variant::FromText(" 2 ")},   {"%d", "2", Variant::FromI4(2)},
        {"%x", "10", Variant::FromI4(10)},         {"%c", "255", Variant::FromUI1(255)},
        {"%f", "1200.5", Variant::FromR8(1200.5)}, {"%.2e", "-0.25", Variant::FromR8(-0.25)},
    };
    for (const Case& c : cases) {
        // The dialog is given nothing but the view, so the format of the case has to be set on the
        // view beforehand.
        ASSERT_TRUE(m_pView->SetSort("Id", c.strFormat, ""));
        CSeekItemDlg dialog(*m_pView);
        // Empty before Return, so the value compared at the end can only come from the conversion.
        EXPECT_TRUE(dialog.GetValue().IsEmpty());
        ShowAndActivate(&dialog);
        EXPECT_EQ(dialog.focusWidget(), Child<QLineEdit>(&dialog, "dataEdit"));
        TypeText(&dialog, c.strTyped);
        PressKey(&dialog, Qt::Key_Return);
        std::string strCase = c.strFormat + " \"" + c.strTyped.toStdString() + '"';
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << strCase;
        EXPECT_EQ(dialog.GetValue(), c.expected) << strCase;
    }
}

// A failed conversion is shown, logged once and ends the dialog as rejected, unlike the refusals
// of the sort and filter dialogs, which leave the dialog open. The overflow cases lie beyond their
// types: 99999999999 is more than the 2147483647 a 32-bit integer holds, and 256 is one more than
// a byte holds. An empty text is a mismatch under "%d", though "%s" accepts it.
TEST_F(CallDialogsTest, SeekItemRefusesTextThatDoesNotConvert) {
    struct Case {
        std::string strFormat;
        QString strTyped;
        std::string strDescription;
    } cases[] = {
        {"%d", "", "Type mismatch"},       {"%d", "Bob", "Type mismatch"},
        {"%d", "99999999999", "Overflow"}, {"%c", "256", "Overflow"},
        {"%f", "1,5x", "Type mismatch"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_pView->SetSort("Id", c.strFormat, ""));
        CSeekItemDlg dialog(*m_pView);
        ShowAndActivate(&dialog);
        TypeText(&dialog, c.strTyped);
        // Entries of earlier cases are still in the log, so the test counts them first and then
        // expects exactly one more, at the back.
        std::size_t nLogged = ReadLogEntries().size();
        ShownError shown;
        // Has to be set up before Return is pressed, because that key press raises the error and
        // the shown texts are read right after it.
        CloseNextError(&shown);
        PressKey(&dialog, Qt::Key_Return);
        std::string strCase = c.strFormat + " \"" + c.strTyped.toStdString() + '"';
        LogEntry expected{c.strDescription, "Error changing type of entered data:",
                          "ORDER BY clause format is " + c.strFormat};
        EXPECT_EQ((LogEntry{shown.strMessage1, shown.strMessage2, shown.strMessage3}), expected)
            << strCase;
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << strCase;
        EXPECT_FALSE(dialog.isVisible()) << strCase;
        std::vector<LogEntry> entries = ReadLogEntries();
        ASSERT_EQ(entries.size(), nLogged + 1) << strCase;
        EXPECT_EQ(entries.back(), expected) << strCase;
    }
}

// The labels are compared as one list, so their order counts as well as their wording, down to the
// double space after "See".
TEST_F(CallDialogsTest, SeekItemShowsItsWarning) {
    CSeekItemDlg dialog(*m_pView);
    EXPECT_EQ(dialog.windowTitle(), "CPageGrid::SeekItem function call");
    std::vector<std::string> texts;
    for (QLabel* pLabel : dialog.findChildren<QLabel*>()) {
        texts.push_back(pLabel->text().toStdString());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Warning!", "You can seek data in the column that was set as ORDER BY",
                         "clause only. See  documentation for CPageGrid::Open and",
                         "CPageGrid::SetSort.", "Data"}));
}

TEST_F(CallDialogsTest, SetSortIsPresetWithTheViewsSort) {
    // SQLite refuses a statement whose INDEXED BY names an index that does not exist, which is why
    // SetUp creates EmployeesByName.
    ASSERT_TRUE(m_pView->SetSort("Name", "%s", "INDEXED BY EmployeesByName"));
    CSetSortDlg dialog(*m_pView);
    EXPECT_EQ(dialog.windowTitle(), "CPageGrid::SetSort function call");
    ShowAndActivate(&dialog);
    auto* pOrderBy = Child<QLineEdit>(&dialog, "orderByEdit");
    EXPECT_EQ(dialog.focusWidget(), pOrderBy);
    EXPECT_EQ(pOrderBy->text(), "Name");
    EXPECT_EQ(Child<QLineEdit>(&dialog, "orderByFormatEdit")->text(), "%s");
    EXPECT_EQ(Child<QLineEdit>(&dialog, "hintsEdit")->text(), "INDEXED BY EmployeesByName");
    // Nothing is typed before Return, so the getters below must give back the preset texts
    // unchanged.
    PressKey(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetOrderBy(), "Name");
    EXPECT_EQ(dialog.GetOrderByFormat(), "%s");
    EXPECT_EQ(dialog.GetHints(), "INDEXED BY EmployeesByName");
}

// Starts from the fixture's sort, "Id" with "%d" and no hints. The texts come back untrimmed: the
// blank at the end of "%5d " must survive.
TEST_F(CallDialogsTest, SetSortHandsBackTheTextsAsTyped) {
    CSetSortDlg dialog(*m_pView);
    ShowAndActivate(&dialog);
    // End drops any selection and puts the cursor behind "Id"; without it the typed text could
    // replace the preset instead of extending it to "Id DESC".
    PressKey(&dialog, Qt::Key_End);
    TypeText(&dialog, " DESC");
    PressKey(&dialog, Qt::Key_Tab);
    // Selecting all makes the typing replace "%d" rather than add to it. The call does not move
    // the focus, so the typed text arrives here only because Tab did.
    Child<QLineEdit>(&dialog, "orderByFormatEdit")->selectAll();
    TypeText(&dialog, "%5d ");
    PressKey(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetOrderBy(), "Id DESC");
    EXPECT_EQ(dialog.GetOrderByFormat(), "%5d ");
    EXPECT_EQ(dialog.GetHints(), "");
}

// What SetSort would refuse without a word is refused by the dialog, saying why.
TEST_F(CallDialogsTest, SetSortSaysWhyItRefusesAnEmptyClauseOrABadFormat) {
    const struct {
        const char* pszField;
        QString strTyped;
        std::string strMessage;
    } cases[] = {
        {"orderByEdit", "  ",
         "Fill ORDER BY clause: the rows always need an order (the data field, for one)"},
        {"orderByFormatEdit", "",
         "Bad ORDER BY format: it must start with % and end with its conversion, such as %d, "
         "%.17g or %s"},
        {"orderByFormatEdit", "%5",
         "Bad ORDER BY format: it must start with % and end with its conversion, such as %d, "
         "%.17g or %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszField + (" \"" + c.strTyped.toStdString() + '"'));
        CSetSortDlg dialog(*m_pView);
        ShowAndActivate(&dialog);
        auto* pField = Child<QLineEdit>(&dialog, c.pszField);
        pField->setText(c.strTyped);
        ShownError shown;
        CloseNextError(&shown);
        Child<QPushButton>(&dialog, "okButton")->click();
        EXPECT_EQ(shown.strMessage2, c.strMessage);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), pField);
        dialog.reject();
    }
}

// The empty filter is a case of its own: it shows as an empty field and is accepted as it stands,
// so a view without a filter can go through the dialog unchanged.
TEST_F(CallDialogsTest, SetFilterIsPresetWithTheViewsFilter) {
    struct Case {
        std::string strFilter;
    } cases[] = {{""}, {"Salary > 1000"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_pView->SetFilter(c.strFilter));
        CSetFilterDlg dialog(*m_pView);
        EXPECT_EQ(dialog.windowTitle(), "CPageGrid::SetFilter function call");
        ShowAndActivate(&dialog);
        auto* pWhere = Child<QLineEdit>(&dialog, "whereEdit");
        EXPECT_EQ(dialog.focusWidget(), pWhere);
        EXPECT_EQ(pWhere->text().toStdString(), c.strFilter);
        PressKey(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetWhere(), c.strFilter);
    }
}

// Typed SQL that could end the query is refused by the dialog itself: the
// message names what was found, the dialog stays open with the focus on the
// field, and the text can be corrected and accepted.
TEST_F(CallDialogsTest, SetSortAndSetFilterRefuseSqlThatCouldEndTheQuery) {
    // The field name also picks the dialog: "whereEdit" belongs to the filter dialog, the other
    // two to the sort dialog. The second case has as many ")" as "(", but its ")" comes first and
    // would close a bracket opened around the clause, so comparing the two counts would not catch
    // it.
    struct Case {
        const char* pszField;
        QString strTyped;
        std::string strMessage;
    } cases[] = {
        {"whereEdit", "Id > 0 /*", "WHERE clause refused: it holds an unterminated comment (/*)"},
        {"whereEdit", "Id > 0) OR (Id > 0",
         "WHERE clause refused: it holds a \")\" without its \"(\""},
        {"orderByEdit", "Id; DROP TABLE Employees", "ORDER BY clause refused: it holds a \";\""},
        {"hintsEdit", "INDEXED BY EmployeesByName DELETE FROM Employees",
         "Optimizer hints refused: it holds the statement keyword \"DELETE\""},
    };
    for (const Case& c : cases) {
        const bool bFilter = std::string(c.pszField) == "whereEdit";
        std::unique_ptr<QDialog> pDialog;
        if (bFilter) {
            pDialog = std::make_unique<CSetFilterDlg>(*m_pView);
        } else {
            pDialog = std::make_unique<CSetSortDlg>(*m_pView);
        }
        ShowAndActivate(pDialog.get());
        auto* pField = Child<QLineEdit>(pDialog.get(), c.pszField);
        pField->setFocus();
        // Set by the program in one go, so the preset text is replaced whole and the check under
        // test is the one made on Return.
        pField->setText(c.strTyped);
        ShownError shown;
        CloseNextError(&shown);
        PressKey(pDialog.get(), Qt::Key_Return);
        EXPECT_TRUE(shown.bShown) << c.strMessage;
        // The refusal is the second of the three messages; the first and the third stay empty.
        EXPECT_EQ((LogEntry{shown.strMessage1, shown.strMessage2, shown.strMessage3}),
                  (LogEntry{"", c.strMessage, ""}));
        EXPECT_TRUE(pDialog->isVisible()) << c.strMessage;
        EXPECT_EQ(pDialog->focusWidget(), pField);
        // The hints field gets "Id" too. That is no index hint, but it holds nothing the dialog
        // refuses, and that is all this step needs.
        pField->setText(bFilter ? "Salary > 0" : "Id");
        PressKey(pDialog.get(), Qt::Key_Return);
        EXPECT_EQ(pDialog->result(), QDialog::Accepted) << c.strMessage;
    }
}

// With neither button checked the dialog can still be accepted and gives false, so the result
// tells whether "show" was checked and cannot tell "hide" from no choice at all.
TEST_F(CallDialogsTest, EnableIteratorBarGivesTrueOnlyWhenTrueIsChecked) {
    struct Case {
        const char* pszClick;  // nullptr: neither is checked
        bool bExpected;
    } cases[] = {{nullptr, false}, {"showRadio", true}, {"hideRadio", false}};
    for (const Case& c : cases) {
        CIteratorBarDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "CPageGrid::EnableIteratorBar function call");
        ShowAndActivate(&dialog);
        auto* pShow = Child<QRadioButton>(&dialog, "showRadio");
        // The button has the focus but must not be checked by it, or the case without a click
        // would give true.
        EXPECT_EQ(dialog.focusWidget(), pShow);
        EXPECT_FALSE(pShow->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(&dialog, "hideRadio")->isChecked());
        if (c.pszClick != nullptr) {
            QTest::mouseClick(Child<QRadioButton>(&dialog, c.pszClick), Qt::LeftButton);
        }
        PressKey(&dialog, Qt::Key_Return);
        const char* pszCase = c.pszClick != nullptr ? c.pszClick : "neither";
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << pszCase;
        EXPECT_EQ(dialog.GetIteratorBar(), c.bExpected) << pszCase;
    }
}

// Two Tabs go from OK to Cancel and back to OK, which shows that no radio button lies between
// them, even though the dialog opens with the focus on one.
TEST_F(CallDialogsTest, TheRadioButtonsAreNoTabStops) {
    CIteratorBarDlg dialog;
    ShowAndActivate(&dialog);
    auto* pOK = Child<QPushButton>(&dialog, "okButton");
    auto* pCancel = Child<QPushButton>(&dialog, "cancelButton");
    pOK->setFocus();
    PressKey(&dialog, Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), pCancel);
    PressKey(&dialog, Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), pOK);
}

TEST_F(CallDialogsTest, EscapeAndTheCloseBoxCancelEveryCallDialog) {
    // The same dialog object is shown twice, first left by Escape and then by closing it, so a
    // cancelled dialog must also be able to open again.
    auto check = [](QDialog* pDialog, const char* pszName) {
        for (bool bEscape : {true, false}) {
            ShowAndActivate(pDialog);
            if (bEscape) {
                PressKey(pDialog, Qt::Key_Escape);
            } else {
                pDialog->close();
            }
            EXPECT_EQ(pDialog->result(), QDialog::Rejected) << pszName << bEscape;
            EXPECT_FALSE(pDialog->isVisible()) << pszName << bEscape;
        }
    };
    CSeekItemDlg seek(*m_pView);
    check(&seek, "SeekItem");
    // Read after both ways out: cancelling leaves no value behind.
    EXPECT_TRUE(seek.GetValue().IsEmpty());
    CSetSortDlg sort(*m_pView);
    check(&sort, "SetSort");
    CSetFilterDlg filter(*m_pView);
    check(&filter, "SetFilter");
    CIteratorBarDlg bar;
    check(&bar, "EnableIteratorBar");
}

}  // namespace
}  // namespace rowdeck::test
