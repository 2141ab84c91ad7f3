// "rowdeck export": the real program run without a window system, its CSV on standard output or in
// a file, and its refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/app/TestDatabase.h"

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

// Runs the program with no display and no Qt platform, as a script on a server would.
Result RunExport(const QStringList& options) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The last of these three matters when the tests themselves run under a chosen Qt platform:
    // the child would inherit it and hide a need for a display.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(ROWDECK_EXECUTABLE,
                  QStringList{"export", QString::fromStdString(TestDatabase::Path())} + options);
    // The limit is one minute, in milliseconds. EXPECT is used because an ASSERT can't return from
    // a function with a result. QProcess buffers the output meanwhile, so a long CSV doesn't block
    // the child on a full pipe.
    EXPECT_TRUE(process.waitForFinished(60000));
    return Result{process.exitCode(), process.readAllStandardOutput(),
                  process.readAllStandardError()};
}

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

// Every refusal ends with exit code 1 and a message; a file already under the output name stays
// as it was and nothing else is left in its folder.
TEST(ExportCommandTest, RefusalsExitWithOneAndLeaveTheOutputAlone) {
    // The first three cases each leave out one required option and keep the other two, so the
    // message must name the missing one. The others have all three and fail on a single bad value
    // or an unknown option. pszMessage is a part of the expected message, not the whole.
    const struct {
        QStringList options;
        const char* pszMessage;
    } cases[] = {
        {{"--data-field", "ID", "--order-by", "ID"}, "--table is required"},
        {{"--table", "People", "--order-by", "ID"}, "--data-field is required"},
        {{"--table", "People", "--data-field", "ID"}, "--order-by is required"},
        {{"--table", "People", "--data-field", "ID", "--order-by", "ID", "--colour", "red"},
         "unknown option --colour"},
        {{"--table", "NoSuchTable", "--data-field", "ID", "--order-by", "ID"}, "NoSuchTable"},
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
        // The file is written afresh for each case, so damage done by one can't carry over. It is
        // closed before the run, which puts the bytes on disk before the child could touch them.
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
    // The output folder doesn't exist here, so there is no old file to compare; only the exit code
    // and the path in the message are checked.
    const Result missingFolder =
        RunExport({"--table", "People", "--data-field", "ID", "--order-by", "ID", "--output",
                   folder.filePath("no/such/folder/out.csv")});
    EXPECT_EQ(missingFolder.nExitCode, 1);
    EXPECT_TRUE(missingFolder.err.contains("no/such/folder/out.csv"));
}

}  // namespace
}  // namespace rowdeck::test
