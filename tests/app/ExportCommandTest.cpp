// "rowdeck export": the real program run without a window system, its CSV on standard output or in
// a file, and its refusals.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/app/TestDatabase.h"
#include "tests/common/TdsListener.h"

namespace rowdeck::test {
namespace {

// Runs the built program as a child process on the test database and judges it by its exit code,
// its two output streams and the files it leaves. RunExport puts the command word and the database
// path first, adds the options of the test and collects the outcome in a Result. Success means
// exit code 0 with an empty error stream, while a refusal means 1 with a message there and an
// untouched output file. The initial -1 is neither of these, so an unfilled Result can't pass for
// one.
struct Result {
    int nExitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program with no display and no Qt platform, as a script on a server would run it.
void StartExport(QProcess& process, const QString& strDatabase, const QStringList& options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(ROWDECK_EXECUTABLE, QStringList{"export", strDatabase} + options);
}

Result RunExportOf(const QString& strDatabase, const QStringList& options) {
    QProcess process;
    StartExport(process, strDatabase, options);
    EXPECT_TRUE(process.waitForFinished(60000));
    return Result{process.exitCode(), process.readAllStandardOutput(),
                  process.readAllStandardError()};
}

Result RunExport(const QStringList& options) {
    return RunExportOf(QString::fromStdString(TestDatabase::Path()), options);
}

const QStringList kPeople = {"--table", "People", "--data-field", "ID", "--order-by", "ID"};

QByteArray Contents(const QString& strPath) {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

void WriteFile(const QString& strPath, const QByteArray& text) {
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

mode_t TypeOf(const QString& strPath) {
    struct stat info {};
    return lstat(strPath.toLocal8Bit().constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// The whole People table as the export writes it, from the export itself.
const QByteArray& PeopleCsv() {
    static const QByteArray csv = RunExport(kPeople).out;
    return csv;
}

// A copy of the test database in a folder of its own, which the export reads.
class ExportTargetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_strDatabase = m_folder.filePath("source.db");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(TestDatabase::Path()), m_strDatabase));
        m_database = Contents(m_strDatabase);
    }
    Result Export(const QString& strOutput) {
        return RunExportOf(m_strDatabase, kPeople + QStringList{"--output", strOutput});
    }
    QStringList Files() const {
        return QDir(m_folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
    QString m_strDatabase;
    QByteArray m_database;
};

TEST(ExportCommandTest, WritesTheViewToStandardOutput) {
    // The filter passes twelve rows: IDs 1 to 11 and 15. Code is text, so 10 and 11 come before 2,
    // and ID 15, whose code is x, follows the digits.
    const Result result =
        RunExport({"--table", "People", "--data-field", "ID", "--order-by", "Code", "--where",
                   "ID <= 11 OR ID = 15", "--columns", "ID,Code,Salary"});
    EXPECT_EQ(result.nExitCode, 0) << result.err.toStdString();
    // Salary is 10.5 times the ID and is written in its shortest form: ID 2 gives 21, not 21.0.
    EXPECT_EQ(result.out.toStdString(),
              "ID,Code,Salary\r\n1,1,10.5\r\n10,10,105\r\n11,11,115.5\r\n2,2,21\r\n3,3,31.5\r\n"
              "4,4,42\r\n5,5,52.5\r\n6,6,63\r\n7,7,73.5\r\n8,8,84\r\n9,9,94.5\r\n15,x,157.5\r\n");
    EXPECT_TRUE(result.err.isEmpty());
}

TEST(ExportCommandTest, WritesEveryRowAndEveryFieldToTheOutputFile) {
    QTemporaryDir folder;
    const QString strOutput = folder.filePath("people.csv");
    // This run gives options as --name=value and also as two arguments, so both spellings are
    // covered. Without --columns the file gets all four fields of the table.
    const Result result =
        RunExport({"--table=People", "--data-field=ID", "--order-by=ID", "--output", strOutput});
    ASSERT_EQ(result.nExitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    QFile file(strOutput);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting at the line feed leaves the CR on each line and an empty piece after the last one.
    // Checking the size first keeps the indexing below within the list.
    ASSERT_EQ(lines.size(), TestDatabase::kRows + 2);  // the heading, the rows, the empty end
    EXPECT_EQ(lines[0], "ID,Name,Code,Salary\r");
    EXPECT_EQ(lines[1], "1,Person 00001,1,10.5\r");
    // The heading has index 0, so a line's index equals the ID of its row. The last salary, 10.5 *
    // 10000, must appear as 105000 and not with an exponent.
    EXPECT_EQ(lines[TestDatabase::kRows], "10000,Person 10000,10000,105000\r");
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"people.csv"});
}

// --help and --version answer on standard output and exit with 0, wherever they stand.
TEST(ExportCommandTest, HelpAndVersionExitWithZero) {
    for (const QStringList& arguments :
         {QStringList{"export", "--help"}, QStringList{"export", "-h"},
          QStringList{"export", "x.db", "--table", "T", "--help"}}) {
        QProcess process;
        process.start(ROWDECK_EXECUTABLE, arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        const QString strOut = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(strOut.startsWith("usage: rowdeck export FILE")) << qPrintable(strOut);
        EXPECT_TRUE(strOut.contains("--data-field F        the integer column"))
            << qPrintable(strOut);
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
    }
    QProcess version;
    version.start(ROWDECK_EXECUTABLE, {"export", "--version"});
    ASSERT_TRUE(version.waitForFinished(20000));
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_EQ(version.readAllStandardOutput(), "Rowdeck 0.1.0\n");
}

// Every refusal ends with exit code 1 and a message; a file already under the output name stays
// as it was and nothing else is left in its folder.
TEST(ExportCommandTest, RefusalsExitWithOneAndLeaveTheOutputAlone) {
    const struct {
        QStringList options;
        const char* pszMessage;
    } cases[] = {
        {{"--data-field", "ID", "--order-by", "ID"}, "--table is required"},
        {{"--table", "People", "--order-by", "ID"}, "--data-field is required"},
        {{"--table", "People", "--data-field", "ID"}, "--order-by is required"},
        {{"--table", "People", "--data-field", "ID", "--order-by", "ID", "--colour", "red"},
         "unknown option --colour"},
        {{"--table", "NoSuchTable", "--data-field", "ID", "--order-by", "ID"},
         "there is no table NoSuchTable in the database"},
        {{"--table", "People", "--data-field", "Name", "--order-by", "ID"},
         "The data field Name must be an integer column that identifies a row"},
        {{"--table", "People", "--data-field", "ID", "--order-by", "ID", "--columns", "ID,Nope"},
         "Nope"},
        {{"--table", "People", "--data-field", "ID", "--order-by", "ID; DROP TABLE People"},
         "ORDER BY"},
        {{"--table", "People", "--data-field", "ID", "--order-by", "ID", "--columns", "ID,"},
         "empty column name"},
    };
    QTemporaryDir folder;
    const QString strOutput = folder.filePath("kept.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMessage);
        QFile kept(strOutput);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write("before");
        kept.close();
        const Result result = RunExport(c.options + QStringList{"--output", strOutput});
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_TRUE(result.err.startsWith("rowdeck export: ")) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(c.pszMessage)) << result.err.toStdString();
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "before");
        kept.close();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"kept.csv"});
    }
    const Result missingFolder =
        RunExport({"--table", "People", "--data-field", "ID", "--order-by", "ID", "--output",
                   folder.filePath("no/such/folder/out.csv")});
    EXPECT_EQ(missingFolder.nExitCode, 1);
    EXPECT_TRUE(missingFolder.err.contains("no/such/folder/out.csv"));
}

// The database being read is never written over, whatever name leads to it: the same file,
// a link, a second hard link, its journal or write-ahead log, there or not yet.
TEST_F(ExportTargetTest, NeverWritesOverTheDatabaseItReads) {
    ASSERT_EQ(symlink("source.db", m_folder.filePath("link.db").toLocal8Bit().constData()), 0);
    ASSERT_EQ(link(m_strDatabase.toLocal8Bit().constData(),
                   m_folder.filePath("hard.db").toLocal8Bit().constData()),
              0);
    WriteFile(m_folder.filePath("source.db-journal"), "journal");
    const QStringList before = Files();
    const QString targets[] = {
        m_strDatabase,
        m_folder.filePath("link.db"),
        m_folder.filePath("hard.db"),
        m_folder.path() + "/sub/../source.db",
        m_folder.filePath("source.db-journal"),
        m_folder.filePath("source.db-wal"),
        m_folder.filePath("source.db-shm"),
    };
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("sub"));
    for (const QString& strTarget : targets) {
        SCOPED_TRACE(strTarget.toStdString());
        const Result result = Export(strTarget);
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_TRUE(result.err.contains("it is the database being read")) << result.err.data();
        EXPECT_TRUE(result.err.contains(strTarget.toUtf8())) << result.err.data();
        EXPECT_EQ(Contents(m_strDatabase), m_database);
        EXPECT_EQ(Contents(m_folder.filePath("source.db-journal")), "journal");
        EXPECT_EQ(Files(), before + QStringList{"sub"});
    }
}

TEST_F(ExportTargetTest, ADirectoryIsAnErrorThatNamesIt) {
    const QString strFolder = m_folder.filePath("out");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("out"));
    const Result result = Export(strFolder);
    EXPECT_EQ(result.nExitCode, 1);
    EXPECT_TRUE(result.err.contains((strFolder + " is a directory").toUtf8())) << result.err.data();
    EXPECT_EQ(TypeOf(strFolder), S_IFDIR);
    EXPECT_TRUE(QDir(strFolder).isEmpty());
}

// A link stays a link: the file it points to (there or not yet, through a chain of links, in
// another folder) is replaced as a regular file would be.
TEST_F(ExportTargetTest, ALinkIsFollowedAndItsTargetReplaced) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("real"));
    WriteFile(m_folder.filePath("real/old.csv"), "old");
    const struct {
        const char* pszLink;
        const char* pszPointsTo;  // relative to the link's folder
        const char* pszWritten;   // what takes the CSV
    } cases[] = {
        {"to-old.csv", "real/old.csv", "real/old.csv"},
        {"to-new.csv", "real/new.csv", "real/new.csv"},
        {"chain.csv", "to-old.csv", "real/old.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszLink);
        ASSERT_EQ(symlink(c.pszPointsTo, m_folder.filePath(c.pszLink).toLocal8Bit().constData()),
                  0);
        WriteFile(m_folder.filePath("real/old.csv"), "old");
        const Result result = Export(m_folder.filePath(c.pszLink));
        ASSERT_EQ(result.nExitCode, 0) << result.err.data();
        EXPECT_EQ(TypeOf(m_folder.filePath(c.pszLink)), S_IFLNK);
        EXPECT_EQ(Contents(m_folder.filePath(c.pszWritten)), PeopleCsv());
    }
    EXPECT_EQ(QDir(m_folder.filePath("real")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"new.csv", "old.csv"}));
}

// A FIFO is written to, never replaced: its reader gets the whole CSV.
TEST_F(ExportTargetTest, AFifoIsWrittenToAndStaysAFifo) {
    const QString strFifo = m_folder.filePath("pipe");
    ASSERT_EQ(mkfifo(strFifo.toLocal8Bit().constData(), 0600), 0);
    std::string read;
    std::thread reader([&] {
        std::ifstream fifo(strFifo.toStdString(), std::ios::binary);
        std::ostringstream all;
        all << fifo.rdbuf();
        read = all.str();
    });
    const Result result = Export(strFifo);
    reader.join();
    EXPECT_EQ(result.nExitCode, 0) << result.err.data();
    EXPECT_EQ(QByteArray::fromStdString(read), PeopleCsv());
    EXPECT_EQ(TypeOf(strFifo), S_IFIFO);
}

// Device nodes of their own (the kernel's null and full devices) are written to in place; the
// full one's error is reported. Making device nodes needs root.
TEST_F(ExportTargetTest, ACharacterDeviceIsWrittenToAndStaysADevice) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mknod needs root";
    }
    const QString strNull = m_folder.filePath("null");
    const QString strFull = m_folder.filePath("full");
    ASSERT_EQ(mknod(strNull.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(mknod(strFull.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const Result toNull = Export(strNull);
    EXPECT_EQ(toNull.nExitCode, 0) << toNull.err.data();
    const Result toFull = Export(strFull);
    EXPECT_EQ(toFull.nExitCode, 1);
    EXPECT_TRUE(toFull.err.contains("No space left on device")) << toFull.err.data();
    for (const QString& strDevice : {strNull, strFull}) {
        EXPECT_EQ(TypeOf(strDevice), S_IFCHR);
    }
    EXPECT_EQ(Files(), (QStringList{"full", "null", "source.db"}));
}

// True when the process has a file in folder open with something written to it: the export is
// under way.
bool IsWritingInto(qint64 nPid, const QString& strFolder) {
    const std::filesystem::path fds = "/proc/" + std::to_string(nPid) + "/fd";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat info {};
        if (!error && target.rfind(strFolder.toStdString() + "/", 0) == 0 &&
            stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            return true;
        }
    }
    return false;
}

// Interrupted in the middle, the export leaves the old file as it was and no temporary file;
// where the file system has unnamed temporary files, not even SIGKILL leaves one.
TEST_F(ExportTargetTest, AnInterruptedExportLeavesNoTemporaryFile) {
    const QString strOutput = m_folder.filePath("out.csv");
    const int nUnnamed =
        open(m_folder.path().toLocal8Bit().constData(), O_TMPFILE | O_WRONLY, 0600);
    const bool bUnnamed = nUnnamed >= 0;
    if (bUnnamed) {
        close(nUnnamed);
    }
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(nSignal));
        if (nSignal == SIGKILL && !bUnnamed) {
            continue;
        }
        WriteFile(strOutput, "old");
        QProcess process;
        // Each row costs the DBMS a moment, so the export is still writing when the signal comes.
        StartExport(process, m_strDatabase,
                    {"--table", "People", "--data-field", "ID", "--order-by", "ID", "--where",
                     "length(randomblob(400000)) > 0", "--output", strOutput});
        ASSERT_TRUE(process.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!IsWritingInto(process.processId(), m_folder.path()) && waited.elapsed() < 20000 &&
               process.state() == QProcess::Running) {
            QThread::msleep(5);
        }
        ASSERT_EQ(process.state(), QProcess::Running) << "the export ended before the signal";
        kill(static_cast<pid_t>(process.processId()), nSignal);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), nSignal);
        EXPECT_EQ(Contents(strOutput), "old");
        EXPECT_EQ(Files(), (QStringList{"out.csv", "source.db"}));
    }
}

// A new SQLite file pszName in folder made by script; its path, or "" after a failure.
QString MakeDatabase(const QTemporaryDir& folder, const char* pszName, const std::string& script) {
    const std::string strPath = folder.filePath(pszName).toStdString();
    sqlite3* pDatabase = nullptr;
    const bool bMade =
        sqlite3_open(strPath.c_str(), &pDatabase) == SQLITE_OK &&
        sqlite3_exec(pDatabase, script.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(pDatabase);
    EXPECT_TRUE(bMade) << script.substr(0, 200);
    return bMade ? QString::fromStdString(strPath) : QString();
}

// --table, --data-field and --columns are names, whatever they hold: a table whose name has a
// blank and a character outside the BMP exports, and SQL given as a name is a name nobody has.
TEST(ExportNamesTest, NamesOnTheCommandLineAreNamesNotSql) {
    QTemporaryDir folder;
    const QString strDatabase =
        MakeDatabase(folder, "names.db",
                     "CREATE TABLE \"tab le\xF0\x9F\x98\x80\" (\"my id\" INTEGER PRIMARY KEY,"
                     " \"na\"\"me\" TEXT);"
                     "INSERT INTO \"tab le\xF0\x9F\x98\x80\" VALUES (2, 'b'), (1, 'a');"
                     "CREATE TABLE Sink (V TEXT); INSERT INTO Sink VALUES ('v');");
    const Result named =
        RunExportOf(strDatabase, {"--table", "tab le\xF0\x9F\x98\x80", "--data-field", "my id",
                                  "--order-by", "\"na\"\"me\"", "--columns", "na\"me,my id"});
    EXPECT_EQ(named.nExitCode, 0) << named.err.data();
    EXPECT_EQ(named.out, "\"na\"\"me\",my id\r\na,1\r\nb,2\r\n");
    const Result whole = RunExportOf(strDatabase, {"--table", "tab le\xF0\x9F\x98\x80",
                                                   "--data-field", "my id", "--order-by", "1"});
    EXPECT_EQ(whole.nExitCode, 0) << whole.err.data();
    EXPECT_EQ(whole.out, "my id,\"na\"\"me\"\r\n1,a\r\n2,b\r\n");

    const char* const kAttack = "; INSERT INTO Sink VALUES ('x'); SELECT 1";
    const QStringList attacks[] = {
        {"--table", QString("Sink") + kAttack, "--data-field", "rowid", "--columns", "V"},
        {"--table", "Sink", "--data-field", QString("rowid") + kAttack, "--columns", "V"},
        {"--table", "Sink", "--data-field", "rowid", "--columns", QString("V") + kAttack},
    };
    for (const QStringList& attack : attacks) {
        SCOPED_TRACE(attack.join(' ').toStdString());
        const Result result = RunExportOf(strDatabase, attack + QStringList{"--order-by", "1"});
        EXPECT_EQ(result.nExitCode, 1);
        EXPECT_TRUE(result.err.contains(kAttack))
            << "the name is told whole: " << result.err.data();
    }
}

// A table named as SQL ("Order Details" in quotes) and a view find their fields in the catalogue
// without --columns, as the plain name does.
TEST(ExportNamesTest, AQuotedNameAndAViewFindTheirFieldsInTheCatalogue) {
    QTemporaryDir folder;
    const QString strDatabase =
        MakeDatabase(folder, "views.db",
                     "CREATE TABLE \"Order Details\" (Id INTEGER PRIMARY KEY, Name TEXT);"
                     "INSERT INTO \"Order Details\" VALUES (2, 'b'), (1, 'a');"
                     "CREATE VIEW V AS SELECT Name, Id FROM \"Order Details\";");
    struct Case {
        const char* pTable;
        const char* pExpected;
    };
    const Case cases[] = {{"\"Order Details\"", "Id,Name\r\n1,a\r\n2,b\r\n"},
                          {"Order Details", "Id,Name\r\n1,a\r\n2,b\r\n"},
                          {"V", "Name,Id\r\na,1\r\nb,2\r\n"}};
    for (const Case& c : cases) {
        const Result result = RunExportOf(
            strDatabase, {"--table", c.pTable, "--data-field", "Id", "--order-by", "Id"});
        EXPECT_EQ(result.nExitCode, 0) << c.pTable << ": " << result.err.data();
        EXPECT_EQ(result.out, c.pExpected) << c.pTable;
    }
}

// A SQL Server address that takes the connection and never answers: the export gives up after
// its login time-out and says so, whatever the driver does.
TEST(ExportTimeoutTest, AServerThatNeverAnswersEndsTheExportAfterTheLoginTimeOut) {
    CTdsListener listener(CTdsListener::Mode::Silent);
    ASSERT_TRUE(listener.Bound());
    QProcess process;
    QElapsedTimer elapsed;
    elapsed.start();
    StartExport(
        process, "--odbc",
        {QString("DRIVER={SQL Server};Server=127.0.0.1;Port=%1;UID=sa;PWD=Never-Sent1")
             .arg(listener.Port()),
         "--table", "t", "--data-field", "id", "--order-by", "id", "--login-timeout", "1.5"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_GE(elapsed.elapsed(), 1500);
    EXPECT_LT(elapsed.elapsed(), 1500 + 5000);
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(err, "rowdeck export: The server did not answer within 1500 ms (login time-out)\n");
}

// A table of 2,000 columns, as many as SQLite puts in one result: the export reads only the
// columns it writes (with the data field and the sort key).
TEST(ExportNamesTest, AWideTableExportsTheColumnsAskedFor) {
    QTemporaryDir folder;
    std::string script = "CREATE TABLE W(Id INTEGER PRIMARY KEY";
    for (int i = 1; i < 2000; ++i) {
        script += ", c" + std::to_string(i) + " INTEGER DEFAULT " + std::to_string(i * 10);
    }
    script += "); INSERT INTO W(Id) VALUES (2), (1);";
    const Result result = RunExportOf(
        MakeDatabase(folder, "wide.db", script),
        {"--table", "W", "--data-field", "Id", "--order-by", "Id", "--columns", "Id,c1999"});
    EXPECT_EQ(result.nExitCode, 0) << result.err.data();
    EXPECT_EQ(result.out, "Id,c1999\r\n1,19990\r\n2,19990\r\n");
}

}  // namespace
}  // namespace rowdeck::test
