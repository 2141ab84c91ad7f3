// Grabs the main window on the sample database into a PNG (the README's picture). Runs only when
// ROWDECK_SCREENSHOT names the output file and ROWDECK_SAMPLE_DB the database, for example
// ROWDECK_SAMPLE_DB=build/sample.db ROWDECK_SCREENSHOT=docs/screenshot.png
// build/tests/app/app_tests --gtest_filter=ScreenshotTest.*
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/MainFrame.h"
#include "app/TableCommands.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/PageGrid.h"
#include "view/ReportListView.h"

namespace rowdeck::test {
namespace {

void Settle() {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(ScreenshotTest, MainWindowOnTheSampleDatabase) {
    const QString strOutput = qEnvironmentVariable("ROWDECK_SCREENSHOT");
    const QString strDatabase = qEnvironmentVariable("ROWDECK_SAMPLE_DB");
    if (strOutput.isEmpty() || strDatabase.isEmpty()) {
        GTEST_SKIP() << "set ROWDECK_SCREENSHOT and ROWDECK_SAMPLE_DB to make the picture";
    }
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    CSQLiteTableDoc document(strDatabase.toStdString());
    CMainFrame frame(document, "sample.db");
    const std::string strPath = strDatabase.toStdString();
    frame.SetRowCountSource([strPath] { return std::make_unique<CSQLiteTableDoc>(strPath); });
    frame.resize(860, 440);
    frame.show();
    TableSetup setup;
    setup.columns = {{"EmployeeID", "%d", "Employee ID", LVCFMT_RIGHT, 90},
                     {"LastName", "%s", "Last Name", LVCFMT_LEFT, 120},
                     {"FirstName", "%s", "First Name", LVCFMT_LEFT, 100},
                     {"MiddleName", "%s", "M.", LVCFMT_CENTER, 50},
                     {"Department", "%s", "Department", LVCFMT_LEFT, 130},
                     {"Salary", "%s", "Salary", LVCFMT_RIGHT, 90},
                     {"HireDate", "%s", "Hired", LVCFMT_LEFT, 90},
                     {"Phone", "%s", "Phone", LVCFMT_LEFT, 130},
                     {"ManagerID", "%d", "Manager", LVCFMT_RIGHT, 80}};
    setup.strTable = "Employees";
    setup.strDataField = "EmployeeID";
    setup.strOrderBy = "EmployeeID";
    setup.strOrderByFormat = "%d";
    setup.dwFlags = 0x10;
    setup.bIteratorBar = true;
    frame.GetCommands().OpenTable(setup);
    frame.UpdateCommandUI();
    Settle();
    // Sorted by a click on the Last Name header, then into the run of O'Brien rows.
    CReportListView& list = frame.GetList();
    QHeaderView* pHeader = list.header();
    QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(pHeader->sectionViewportPosition(1) + 20, pHeader->height() / 2));
    Settle();
    CPageGrid& view = frame.GetView();
    ASSERT_TRUE(view.GotoItem(Variant::FromText("O'Brien"), 19));
    for (int i = 0; i < 4; ++i) {
        view.MovePrevItem();
    }
    // Scrolled sideways to the columns with NULLs, and the current row copied.
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    frame.activateWindow();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    frame.UpdateCommandUI();
    Settle();
    // The place in the status bar, counted beside the view.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame.GetPlacePane()->text().contains(QStringLiteral(" of ")); }, 30000))
        << frame.GetPlacePane()->text().toStdString();
    Settle();
    ASSERT_TRUE(frame.grab().save(strOutput, "PNG"));
}

}  // namespace
}  // namespace rowdeck::test
