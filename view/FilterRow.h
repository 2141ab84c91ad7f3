// CFilterRow: a box per column under the list's header, in which the user types a filter.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QHeaderView;
class QLineEdit;

namespace rowdeck {

// One line edit per header section, kept under its section as columns are
// resized and scrolled sideways. What the boxes say is the owner's to turn
// into a filter: Enter in a box, or leaving a box whose text changed, calls
// the apply handler. Escape in a box empties it and applies too.
class CFilterRow : public QWidget {
  public:
    // header must outlive the row.
    CFilterRow(QHeaderView& header, QWidget* pParent);

    void SetApplyHandler(std::function<void()> apply) { m_apply = std::move(apply); }
    // One box per column; bNumeric picks the hint the empty box shows.
    void SetColumns(const std::vector<bool>& numeric);
    int GetColumnCount() const { return static_cast<int>(m_boxes.size()); }
    QLineEdit* GetBox(int nColumn) const;
    // The text of each box, trimmed, in column order.
    std::vector<std::string> GetTexts() const;
    // Puts back texts (the ones the filter in force was made of).
    void SetTexts(const std::vector<std::string>& texts);

    QSize sizeHint() const override;

  protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

  private:
    // Places every box under its section.
    void Place();
    void Apply();

    QHeaderView& m_header;
    std::vector<QLineEdit*> m_boxes;
    std::function<void()> m_apply;
    bool m_bApplying = false;
    int m_nBoxHeight;
};

}  // namespace rowdeck
