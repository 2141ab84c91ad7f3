// Table > Export... and Table > Count Rows in the real main window: the file of the whole view, a
// cancelled export that leaves no file, and counts that run beside the moves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/MainFrame.h"
#include "app/TableCommands.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/PageGrid.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/TestDatabase.h"

namespace rowdeck::test {
namespace {

// Drives the export and count commands through the main frame and reads the outcome where a user
// would find it: the written file, the status-bar pane and the page of the list. File and error
// dialogs are modal, so a test queues its answer on a ModalDriver before it runs the command that
// shows them. A count with a source of its own may end after its command has returned, so tests
// that need its final text wait for it. Such a source is set before the table is opened.
class ExportCountTest : public AppFixture {
  protected:
    // A file that cannot be opened gives "(no file)", so a missing file and an empty one compare
    // differently. Without the Text flag the bytes come back unchanged, CRLF included.
    static QByteArray Contents(const QString& strPath) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
    void UseCountSource() {
        m_pFrame->SetRowCountSource(
            [] { return std::make_unique<CSQLiteTableDoc>(TestDatabase::Path()); });
    }
    // A hidden pane reads as empty, so a comparison with "" holds whether the pane is hidden or
    // has no text.
    QString CountText() const {
        return m_pFrame->GetCountPane()->isVisible() ? m_pFrame->GetCountPane()->text() : "";
    }
    QTemporaryDir m_folder;
};

TEST_F(ExportCountTest, ExportWritesTheWholeViewUnderItsFilterAndSort) {
    Open(PeopleSetup());
    View().SetFilter("ID <= 11 OR ID = 15");
    // Code is sorted as text: "10" and "11" come before "2", and the x of row 15 comes after the
    // digits. The twelve rows are more than one page of ten, so the visible page alone could not
    // fill the file.
    View().SetSort("Code", "%s", "");
    const QString strPath = m_folder.filePath("view.csv");
    ModalDriver driver;
    driver.Then([&](QWidget& dialog) {
        auto* pFiles = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(pFiles, nullptr);
        pFiles->selectFile(strPath);
        // QFileDialog makes accept protected; through QDialog it is public, and the virtual call
        // still reaches QFileDialog's version.
        static_cast<QDialog*>(pFiles)->accept();
    });
    m_pFrame->RunCommand(ID_TABLE_EXPORT);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(Contents(strPath).toStdString(),
              "ID,Name,Code\r\n1,Person 00001,1\r\n10,Person 00010,10\r\n11,Person 00011,11\r\n"
              "2,Person 00002,2\r\n3,Person 00003,3\r\n4,Person 00004,4\r\n5,Person 00005,5\r\n"
              "6,Person 00006,6\r\n7,Person 00007,7\r\n8,Person 00008,8\r\n9,Person 00009,9\r\n"
              "15,Person 00015,x\r\n");
    EXPECT_EQ(FirstShown(), View().GetListControl()->GetItemData(0)) << "the view stays";
}

TEST_F(ExportCountTest, CancelledExportLeavesNoFileAndKeepsAnOldOne) {
    Open(PeopleSetup());
    for (bool bOldFile : {false, true}) {
        SCOPED_TRACE(bOldFile ? "over an old file" : "new file");
        const QString strPath = m_folder.filePath("cancelled.csv");
        if (bOldFile) {
            QFile old(strPath);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        bool bCancelled = false;
        QTimer cancel;
        // ExportView blocks until the export ends, so the click has to come from a timer that
        // fires while the export lets events run. The timer repeats; bCancelled is set before the
        // click so that a later timeout does not click again.
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* pProgress = qobject_cast<QProgressDialog*>(pWidget);
                    pProgress != nullptr && pProgress->isVisible() && !bCancelled) {
                    bCancelled = true;
                    QTest::mouseClick(pProgress->findChild<QPushButton*>(), Qt::LeftButton);
                }
            }
        });
        cancel.start(0);
        EXPECT_FALSE(m_pFrame->GetCommands().ExportView(strPath.toStdString()));
        EXPECT_TRUE(bCancelled);
        EXPECT_EQ(Contents(strPath), bOldFile ? QByteArray("old") : QByteArray("(no file)"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // show.
        const QStringList left = QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, bOldFile ? QStringList{"cancelled.csv"} : QStringList());
    }
}

// A file that cannot be made is reported in the error dialog and the application goes on.
TEST_F(ExportCountTest, ExportToAFolderThatIsMissingIsReported) {
    Open(PeopleSetup());
    const QString strPath = m_folder.filePath("missing/out.csv");
    std::vector<std::string> lines;
    ModalDriver driver;
    driver.Then([&](QWidget& dialog) {
        lines = ErrorLines(dialog);
        qobject_cast<QDialog*>(&dialog)->accept();
    });
    EXPECT_FALSE(m_pFrame->GetCommands().ExportView(strPath.toStdString()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Cannot create a file in the folder of " + strPath.toStdString());
    EXPECT_EQ(lines[1], "No such file or directory");
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_EQ(FirstShown(), 1);
}

TEST_F(ExportCountTest, CountRowsRunsBesideTheMovesAndShowsInTheStatusBar) {
    UseCountSource();
    Open(PeopleSetup());
    m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
    // A fast count may already be done here, so either text is right.
    EXPECT_TRUE(CountText() == "Counting rows..." || CountText() == "10,000 rows");
    PressKey(Qt::Key_PageDown);  // moves go on while it counts
    PressKey(Qt::Key_PageDown);
    EXPECT_EQ(FirstShown(), 11);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountText() == "10,000 rows"; }, 10000))
        << CountText().toStdString();
    EXPECT_FALSE(m_pFrame->GetCancelCountButton()->isVisible());

    // Of the 10,000 rows 5,000 have an even ID, and ID 1 makes 5,001.
    View().SetFilter("ID % 2 = 0 OR ID = 1");
    m_pFrame->UpdateCommandUI();
    EXPECT_EQ(CountText(), "") << "a count of another filter goes";
    m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountText() == "5,001 rows"; }, 10000))
        << CountText().toStdString();
}

TEST_F(ExportCountTest, AFailedCountSaysSoInTheStatusBar) {
    // Only the count gets a path that cannot be opened; the view keeps its own document, so moves
    // must still work.
    m_pFrame->SetRowCountSource(
        [] { return std::make_unique<CSQLiteTableDoc>("/no/such/folder/none.db"); });
    Open(PeopleSetup());
    m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountText().startsWith("Count failed: "); }, 10000))
        << CountText().toStdString();
    EXPECT_FALSE(m_pFrame->GetCancelCountButton()->isVisible());
    PressKey(Qt::Key_Down);
    EXPECT_EQ(Current(), 1) << "the window goes on";
}

TEST_F(ExportCountTest, CancelledCountReportsNothing) {
    UseCountSource();
    Open(PeopleSetup());
    m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
    // The count may already have ended, which leaves no button to click; CancelCount must then
    // clear the pane just the same.
    if (m_pFrame->GetCancelCountButton()->isVisible()) {
        m_pFrame->GetCancelCountButton()->click();
    } else {
        m_pFrame->CancelCount();
    }
    EXPECT_EQ(CountText(), "");
    RunIdle();
    RunIdle();
    EXPECT_EQ(CountText(), "") << "the result of a cancelled count never shows";
}

TEST_F(ExportCountTest, WithoutASourceOfItsOwnTheCountUsesTheViewsDataSource) {
    Open(PeopleSetup());
    View().SetFilter("ID > 9990");
    m_pFrame->RunCommand(ID_TABLE_COUNTROWS);
    // No wait here: the count is done when RunCommand returns. IDs 9991 to 10000 are 10 rows.
    EXPECT_EQ(CountText(), "10 rows");
    EXPECT_EQ(FirstShown(), 9991);
}

}  // namespace
}  // namespace rowdeck::test
