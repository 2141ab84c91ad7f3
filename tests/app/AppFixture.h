// AppFixture: the real main window over the People table of a real SQLite file, shown offscreen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <Qt>

#include "dialogs/TableSetup.h"

namespace rowdeck {
class CMainFrame;
class CReportListView;
class CRowdeckApp;
class CPageGrid;
class CSQLiteTableDoc;
}  // namespace rowdeck

namespace rowdeck::test {

class AppFixture : public ::testing::Test {
  protected:
    static constexpr int kRows = 10;  // rows that fit at the start

    AppFixture();
    ~AppFixture() override;
    void SetUp() override;
    // The window over the SQLite file strPath instead of the People table's.
    void SetUpOn(const std::string& strPath);
    void TearDown() override;

    // People by ID: ID (%d, 100 wide), Name (%s, 150), Code (%s, 80) and the given flags.
    static TableSetup PeopleSetup(std::uint32_t dwFlags = 0, bool bIteratorBar = true);
    void Open(const TableSetup& setup);

    // Makes the frame so high that exactly nRows rows fit in the list.
    void SetRowsThatFit(int nRows);
    // Makes the frame so high that the list's client area is nHeight pixels high.
    void SetListClientHeight(int nHeight);
    // Lets the event loop run until it has been idle at least once.
    static void RunIdle();
    // The key pressed in the list, as the keyboard would.
    void PressKey(int nQtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The item data of the rows shown, top to bottom.
    std::vector<int> Shown() const;
    int FirstShown() const;
    int LastShown() const;
    int Current() const;

    CRowdeckApp& App() const;
    CReportListView& List() const;
    CPageGrid& View() const;

    std::unique_ptr<CSQLiteTableDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
};

}  // namespace rowdeck::test
