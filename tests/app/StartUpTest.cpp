// Start-up and end: the Open Table dialog over the shown window, the command line, and the fatal
// path of a data-source error (report, log entry, exit code 1).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainFrame.h"
#include "app/RowdeckApp.h"
#include "app/TableCommands.h"
#include "engine/PageGrid.h"
#include "errors/ErrorLog.h"
#include "errors/ui/ErrorDlg.h"
#include "res/StringTable.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ModalDriver.h"
#include "tests/app/TestDatabase.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

// Checks how the application starts and ends, in three ways. Most tests call InitInstance and
// ExitInstance on the one application object of the test process, with the dialogs answered by
// handlers queued on a ModalDriver beforehand. The command-line tests start the real executable
// under a chosen environment and judge its exit code and output. The fatal path ends the process,
// so it runs in a death test's child, whose standard error and log entry are what the parent can
// look at.
CRowdeckApp& App() {
    return *static_cast<CRowdeckApp*>(QCoreApplication::instance());
}

void Click(QWidget& dialog, const char* pszButton) {
    auto* pButton = dialog.findChild<QPushButton*>(pszButton);
    ASSERT_NE(pButton, nullptr) << pszButton;
    pButton->click();
}

// Needs exactly one entry with this very text, so a field whose name merely contains "ID" cannot
// be picked by mistake.
void Choose(QWidget& dialog, const char* pszList, const QString& strText) {
    auto* pList = dialog.findChild<QListWidget*>(pszList);
    ASSERT_NE(pList, nullptr) << pszList;
    const QList<QListWidgetItem*> items = pList->findItems(strText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << qPrintable(strText);
    pList->setCurrentItem(items.front());
}

// The Column Format dialog that Add opens: the cell format, then OK.
ModalDriver::Handler ColumnFormat(const char* pszFormat) {
    // The pointer is copied, not the text, so the format must outlive the handler, as a string
    // literal does.
    return [pszFormat](QWidget& dialog) {
        SetEdit(dialog, "fieldFormatEdit", pszFormat);
        Accept()(dialog);
    };
}

// Fills the Open Table dialog as a user would: People, data field ID,
// columns ID and Name, ORDER BY ID with "%d", no hints; then OK.
void FillOpenTable(QWidget& dialog) {
    Choose(dialog, "tablesList", "People");
    // Fills the list of fields for the chosen table. Each later button acts on the field selected
    // at that moment, so every Choose has to come before its clicks.
    Click(dialog, "selectTableButton");
    Choose(dialog, "fieldsList", "ID");
    Click(dialog, "dataFieldButton");
    Click(dialog, "addColumnButton");  // the first Column Format dialog
    Choose(dialog, "fieldsList", "Name");
    Click(dialog, "addColumnButton");  // the second
    SetEdit(dialog, "orderByEdit", "ID");
    SetEdit(dialog, "orderByFormatEdit", "%d");
    SetEdit(dialog, "hintsEdit", "");
    Click(dialog, "okButton");
    // A dialog that stays open after OK would keep its modal loop, and the test, waiting; it is
    // closed and the failure recorded.
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the Open Table dialog refused its values";
        static_cast<QDialog&>(dialog).reject();
    }
}

TEST(StartUpTest, OpenTableDialogComesOverTheShownWindow) {
    bool bFrameShown = false;
    bool bReady = false;
    ModalDriver driver;
    // The window is looked at from inside the handler, the one moment when it and the dialog are
    // both up. The flags carry the result out to the checks after InitInstance.
    driver.Then([&](QWidget& dialog) {
        CMainFrame* pFrame = App().GetMainFrame();
        // The null test comes first, so a frame that does not exist yet makes the flag false and
        // does not crash. The list must still be empty, because no table has been chosen.
        bFrameShown = pFrame != nullptr && pFrame->isVisible() && pFrame->GetList().isVisible() &&
                      pFrame->GetList().GetItemCount() == 0;
        bReady = pFrame != nullptr && pFrame->GetMessagePane()->isVisible() &&
                 pFrame->GetMessagePane()->text() == "Ready";
        FillOpenTable(dialog);
    });
    driver.Then(ColumnFormat("%d"));
    driver.Then(ColumnFormat("%s"));
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(CommandLine{TestDatabase::Path()}, &nExitCode));
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(bFrameShown);
    EXPECT_TRUE(bReady);

    CMainFrame& frame = *App().GetMainFrame();
    EXPECT_EQ(App().GetView(), &frame.GetView());
    ASSERT_TRUE(frame.GetView().IsOpen());
    CReportListView& list = frame.GetList();
    ASSERT_GT(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetItemData(0), 1);
    EXPECT_EQ(list.GetItemText(0, 1), "Person 00001");
    // The search starts before the first row and wants both flags on the same row, so 0 means that
    // the first row is selected and has the focus.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 0);
    // The list holds one page of rows and not the whole table, so its length is the number of rows
    // that fit in the window.
    EXPECT_EQ(list.GetItemCount(), list.GetCountPerPage());
    EXPECT_EQ(frame.windowTitle(), "People - Rowdeck");
    frame.RunCommand(ID_TABLE_CLOSE);
    // With no table open the title falls back to the name of the database file.
    EXPECT_EQ(frame.windowTitle(), "people.db - Rowdeck");
    // Destroys the main window, so the references to the frame and the list taken above must not
    // be used after it.
    App().ExitInstance();
    EXPECT_EQ(App().GetMainFrame(), nullptr);
    EXPECT_EQ(App().GetView(), nullptr);
}

TEST(StartUpTest, CancelledOpenTableLeavesAnEmptyWindow) {
    ModalDriver driver;
    driver.Then(Reject());
    int nExitCode = -1;
    // Cancelling this dialog is not the end of the run: InitInstance still gives true and the
    // window stays. Cancelling the login dialog, by contrast, ends the start.
    ASSERT_TRUE(App().InitInstance(CommandLine{TestDatabase::Path()}, &nExitCode));
    CMainFrame& frame = *App().GetMainFrame();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(frame.GetView().IsOpen());
    EXPECT_EQ(frame.GetList().GetColumnCount(), 0);
    EXPECT_TRUE(frame.GetAction(ID_TABLE_OPEN)->isEnabled());
    App().ExitInstance();
}

// Table > Export... refuses the database the window reads, and its journal, by any name; the
// file stays as it was and the window goes on.
TEST(StartUpTest, ExportNeverWritesOverTheOpenDatabase) {
    QTemporaryDir folder;
    const QString strDatabase = folder.filePath("open.db");
    // Works on a copy, so that a failing guard would overwrite that and not the database the other
    // tests read.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestDatabase::Path()), strDatabase));
    // A symbolic link gives the same file a second name, which comparing the paths as text would
    // not notice.
    ASSERT_TRUE(QFile::link(strDatabase, folder.filePath("link.db")));
    QFile database(strDatabase);
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray before = database.readAll();
    database.close();
    ModalDriver driver;
    driver.Then(Reject());
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(CommandLine{strDatabase.toStdString()}, &nExitCode));
    CMainFrame& frame = *App().GetMainFrame();
    TableSetup setup;
    setup.columns = {{"ID", "%d", "ID", LVCFMT_RIGHT, 100}};
    setup.strTable = "People";
    setup.strDataField = "ID";
    setup.strOrderBy = "ID";
    setup.strOrderByFormat = "%d";
    frame.GetCommands().OpenTable(setup);
    ASSERT_TRUE(frame.GetView().IsOpen());
    // Three ways to the database: its own path, the link, and the name of its write-ahead log. No
    // such log exists at this point, so the last must be refused by its name.
    for (const QString& strTarget :
         {strDatabase, folder.filePath("link.db"), folder.filePath("open.db-wal")}) {
        SCOPED_TRACE(strTarget.toStdString());
        std::vector<std::string> lines;
        driver.Then([&](QWidget& dialog) {
            lines = ErrorLines(dialog);
            qobject_cast<QDialog*>(&dialog)->accept();
        });
        // The error dialog appears and is answered inside this call, so its lines are there to
        // check as soon as it returns.
        EXPECT_FALSE(frame.GetCommands().ExportView(strTarget.toStdString()));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Will not write over " + strTarget.toStdString() +
                                ": it is the database being read, or its journal");
        ASSERT_TRUE(database.open(QIODevice::ReadOnly));
        EXPECT_EQ(database.readAll(), before);
        database.close();
        // The folder must hold the same two names as before: no log file made by the refused
        // export and no temporary file left over, hidden ones included.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{"link.db", "open.db"}));
    }
    EXPECT_TRUE(frame.GetView().IsOpen());
    App().ExitInstance();
}

// A write-ahead-log file that no program has open is read as immutable, and
// the status bar says so; a log that cannot be written is told there once.
TEST(StartUpTest, TheStatusBarTellsHowTheFileWasOpenedAndThatTheLogFails) {
    QTemporaryDir folder;
    const std::string strPath = folder.filePath("wal.db").toStdString();
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(strPath.c_str(), &pDb), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(pDb, "PRAGMA journal_mode = WAL; CREATE TABLE T(Id INTEGER);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closing the last connection moves the log into the database and deletes it. The file is
        // still marked for write-ahead logging, but has no log beside it, which is the state this
        // test needs.
        sqlite3_close(pDb);
    }
    ModalDriver driver;
    driver.Then(Reject());
    int nExitCode = -1;
    ASSERT_TRUE(App().InitInstance(CommandLine{strPath}, &nExitCode));
    QLabel* pNotice = App().GetMainFrame()->GetNoticePane();
    EXPECT_TRUE(pNotice->isVisible());
    EXPECT_TRUE(pNotice->text().startsWith("Opened as an immutable file"))
        << qPrintable(pNotice->text());
    // Opening a file in this mode the ordinary way would create the log next to it; reading it as
    // immutable must leave the folder alone.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(strPath + "-wal")));

    // A directory in the log's place: two reports, one notice.
    const QString strLog = QString::fromStdString(ErrorLogPath());
    const QString strKept = strLog + ".kept";
    // The rename fails when there is no log yet, and the result tells the clean-up whether there
    // is one to put back.
    const bool bHadLog = QFile::rename(strLog, strKept);
    // A directory cannot be opened for writing, whatever rights the user has, so each attempt to
    // log fails with the same reason.
    ASSERT_TRUE(QDir().mkpath(strLog));
    for (int i = 0; i < 2; ++i) {
        driver.Then(Accept());
        CErrorDlg::Show("", "Item not found", "");
    }
    // The real log is put back before the checks, so that their outcome does not matter to the
    // tests that follow.
    QDir().rmdir(strLog);
    if (bHadLog) {
        QFile::rename(strKept, strLog);
    }
    EXPECT_EQ(pNotice->text().count("cannot be written"), 1) << qPrintable(pNotice->text());
    EXPECT_TRUE(pNotice->text().contains(strLog + " cannot be written: Is a directory"))
        << qPrintable(pNotice->text());
    App().ExitInstance();
}

// Started without a file, the login dialog comes first; Cancel ends the run
// with exit code 0 before any window exists.
TEST(StartUpTest, CancelledLoginEndsWithExitCodeZero) {
    ModalDriver driver;
    bool bNoWindow = false;
    driver.Then([&bNoWindow](QWidget& dialog) {
        // The class is compared by the name in its meta-object, which includes the namespace.
        EXPECT_STREQ(dialog.metaObject()->className(), "rowdeck::CLoginDlg");
        bNoWindow = App().GetMainFrame() == nullptr;
        Reject()(dialog);
    });
    int nExitCode = -1;
    EXPECT_FALSE(App().InitInstance(CommandLine{}, &nExitCode));
    // The code starts at -1, so 0 shows that InitInstance set it and did not just leave it alone.
    EXPECT_EQ(nExitCode, 0);
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_TRUE(bNoWindow);
    EXPECT_EQ(App().GetMainFrame(), nullptr);
}

// The idle pass before the view exists does nothing.
TEST(StartUpTest, IdleWithoutAView) {
    // This relies on the tests before it having ended their runs with ExitInstance, after which
    // there is no view.
    EXPECT_EQ(App().GetView(), nullptr);
    EXPECT_FALSE(App().OnIdle(0));
}

// What a finished run of the executable leaves: its exit code, and standard output and standard
// error merged in one text.
struct ProcessRun {
    int nExitCode;
    QString strOutput;
};

// The rowdeck executable with arguments, without any window system: Qt's
// xcb platform and no display.
ProcessRun RunRowdeck(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With xcb demanded and no display to connect to, creating the GUI application would abort. A
    // run that still succeeds has answered its options before that step.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ROWDECK_EXECUTABLE, arguments);
    EXPECT_TRUE(process.waitForFinished(20000));
    return ProcessRun{process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

TEST(CommandLineTest, VersionAndHelpNeedNoWindowSystem) {
    const ProcessRun version = RunRowdeck({"--version"});
    EXPECT_EQ(version.nExitCode, 0);
    // The whole output is compared, so even one warning from the toolkit on standard error would
    // fail the test.
    EXPECT_EQ(version.strOutput, "Rowdeck 0.1.0\n");
    const ProcessRun help = RunRowdeck({"--help"});
    EXPECT_EQ(help.nExitCode, 0);
    EXPECT_TRUE(help.strOutput.contains("Usage: ")) << qPrintable(help.strOutput);
    EXPECT_TRUE(help.strOutput.contains("[FILE]")) << qPrintable(help.strOutput);
}

// Run offscreen, so that only the command line can end these.
ProcessRun RunRowdeckOffscreen(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ROWDECK_EXECUTABLE, arguments);
    // An argument that was wrongly accepted would open a window and run on. Such a run is killed
    // after 20 seconds and given -1, which matches no exit code the tests expect.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return ProcessRun{-1, "did not end"};
    }
    return ProcessRun{process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

TEST(CommandLineTest, BadArgumentsEndWithAnError) {
    const ProcessRun unknown = RunRowdeckOffscreen({"--no-such-option"});
    EXPECT_EQ(unknown.nExitCode, 1);
    EXPECT_TRUE(unknown.strOutput.contains("no-such-option")) << qPrintable(unknown.strOutput);
    const ProcessRun twoFiles = RunRowdeckOffscreen({"a.db", "b.db"});
    EXPECT_EQ(twoFiles.nExitCode, 1);
    EXPECT_TRUE(twoFiles.strOutput.contains("at most one file")) << qPrintable(twoFiles.strOutput);
    // 0 and -3 are numbers but not positive, and "soon" is no number at all; the message must be
    // the same for them. A file is named as well, so that the time-out is the one thing wrong.
    for (const char* pszTimeout : {"0", "-3", "soon", ""}) {
        const ProcessRun timeout = RunRowdeckOffscreen({"--query-timeout", pszTimeout, "a.db"});
        EXPECT_EQ(timeout.nExitCode, 1) << pszTimeout;
        EXPECT_TRUE(timeout.strOutput.contains("positive number of seconds"))
            << pszTimeout << ": " << qPrintable(timeout.strOutput);
    }
}

// Without a display the start says so in plain words and ends with exit code 1
// (not the toolkit's abort); an unreachable display is no display either.
TEST(CommandLineTest, NoDisplayIsSaidPlainly) {
    for (const char* pszDisplay : {"", ":4711"}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test run may itself have chosen a platform such as offscreen. Inherited, it would
        // let the program start without a display, so it is removed.
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("DISPLAY");
        if (*pszDisplay != '\0') {
            environment.insert("DISPLAY", pszDisplay);
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ROWDECK_EXECUTABLE, {"any.db"});
        ASSERT_TRUE(process.waitForFinished(20000));
        const QString strOutput = QString::fromLocal8Bit(process.readAll());
        // An abort inside the toolkit ends the process by a signal, which Qt reports as CrashExit.
        // The exit code means something only after a normal exit, so this is checked first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << qPrintable(strOutput);
        EXPECT_EQ(process.exitCode(), 1) << qPrintable(strOutput);
        EXPECT_TRUE(strOutput.startsWith("rowdeck: no display was found")) << qPrintable(strOutput);
        EXPECT_FALSE(strOutput.contains("platform plugin")) << qPrintable(strOutput);
    }
}

// The last entry of the error log in the working folder: its three lines.
std::vector<std::string> LastLogEntry() {
    std::ifstream log(ErrorLogPath(), std::ios::binary);
    std::vector<std::string> lines;
    std::string strLine;
    while (std::getline(log, strLine)) {
        // The stream is read in binary, so the carriage returns of CR LF line ends are still there
        // and are taken off here.
        if (!strLine.empty() && strLine.back() == '\r') {
            strLine.pop_back();
        }
        lines.push_back(strLine);
    }
    // Takes the three lines before the last one. From five lines numbered 0 to 4 it returns 1, 2
    // and 3. A shorter log, or one that cannot be opened, gives an empty result, which the
    // caller's size check catches.
    return lines.size() < 5 ? std::vector<std::string>()
                            : std::vector<std::string>(lines.end() - 4, lines.end() - 1);
}

// The handler that writes the error dialog's lines to standard error (for the
// death test's parent to match) and closes it.
ModalDriver::Handler TellAndCloseError() {
    // A death test matches its pattern against the child's standard error, and variables set in
    // the child never reach the parent, so the lines are printed there.
    return [](QWidget& dialog) {
        const std::vector<std::string> lines = ErrorLines(dialog);
        std::fprintf(stderr, "error dialog: %s | %s | %s\n", lines.at(0).c_str(),
                     lines.at(1).c_str(), lines.at(2).c_str());
        Accept()(dialog);
    };
}

TEST(FatalStartUpTest, MissingFileEndsTheProcess) {
    // Set before the child process starts, so that it inherits the variable, and removed
    // afterwards so that later tests do not see it.
    qputenv("ROWDECK_TEST_FOLDER", QDir::currentPath().toLocal8Bit());
    // The statement runs in a child process, so the driver and its handler have to be made inside
    // it. The test passes if the child ends by itself with code 1 and has printed the line; an
    // InitInstance that simply returned would fail it.
    EXPECT_EXIT(
        {
            ModalDriver driver;
            driver.Then(TellAndCloseError());
            int nExitCode = 0;
            App().InitInstance(CommandLine{QDir::currentPath().toStdString() + "/missing.db"},
                               &nExitCode);
        },
        ::testing::ExitedWithCode(1), "error dialog: .* \\| .* \\| SQLite");
    qunsetenv("ROWDECK_TEST_FOLDER");
    // The log is a file, so the entry the child wrote before ending can be read here. Its third
    // line must name the same source as the dialog did.
    const std::vector<std::string> entry = LastLogEntry();
    ASSERT_EQ(entry.size(), 3u);
    EXPECT_EQ(entry[2], "SQLite");
}

}  // namespace
}  // namespace rowdeck::test
