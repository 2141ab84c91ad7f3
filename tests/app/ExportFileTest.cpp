// CExportFile with a named temporary file, as file systems without unnamed ones get it: a signal
// in the middle removes it, in a real process that the signal ends.
#include <csignal>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/ExportFile.h"

namespace rowdeck::test {
namespace {

TEST(ExportFileDeathTest, ASignalRemovesTheNamedTemporaryFile) {
    QTemporaryDir folder;
    const QString strOutput = folder.filePath("out.csv");
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(nSignal));
        QFile old(strOutput);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old");
        old.close();
        EXPECT_EXIT(
            {
                CExportFile file(strOutput.toStdString(), "", false);
                file.Stream() << "a part of the export";
                file.Stream().flush();
                // The temporary file is there, under a name of its own, when the signal comes.
                if (QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() == 2) {
                    raise(nSignal);
                }
                std::_Exit(0);
            },
            ::testing::KilledBySignal(nSignal), "");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"out.csv"});
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "old");
        old.close();
    }
}

TEST(ExportFileTest, TheNamedTemporaryFileTakesTheNameOnCommit) {
    QTemporaryDir folder;
    const QString strOutput = folder.filePath("out.csv");
    {
        CExportFile file(strOutput.toStdString(), "", false);
        file.Stream() << "whole";
        file.Commit();
    }
    QFile written(strOutput);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "whole");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.csv"});
}

}  // namespace
}  // namespace rowdeck::test
