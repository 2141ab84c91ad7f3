// Runs the application tests inside the real CRowdeckApp, offscreen, in a scratch working folder
// that is also the state folder, where the error log is written, and the config folder, where the
// remembered tables are kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "app/RowdeckApp.h"

namespace {

// Every test starts without remembered tables, also when one process runs them all.
class ForgetTables : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*test*/) override {
        QSettings(QSettings::IniFormat, QSettings::UserScope, "rowdeck", "tables").clear();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // A death test runs again in a fresh process, which starts its own application.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    rowdeck::CRowdeckApp app(argc, argv);
    // A death test's process is sent to its parent's folder, where the parent reads the log.
    QTemporaryDir folder;
    const QString strFolder = qEnvironmentVariable("ROWDECK_TEST_FOLDER");
    QDir::setCurrent(strFolder.isEmpty() ? folder.path() : strFolder);
    // The error log goes to the state folder and the settings to the config
    // folder: both in the same scratch folder, for this process and the
    // programs it starts.
    qputenv("XDG_STATE_HOME", QDir::currentPath().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (QDir::currentPath() + "/config").toLocal8Bit());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir::currentPath() + "/config");
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetTables);
    return RUN_ALL_TESTS();
}
