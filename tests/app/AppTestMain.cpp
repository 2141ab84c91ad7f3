// Runs the application tests inside the real CRowdeckApp, offscreen, in a scratch working folder
// that is also the state folder, where the error log is written.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/RowdeckApp.h"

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
    // The error log goes to the state folder: the same scratch folder.
    qputenv("XDG_STATE_HOME", QDir::currentPath().toLocal8Bit());
    return RUN_ALL_TESTS();
}
