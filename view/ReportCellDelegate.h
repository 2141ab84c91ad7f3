// CReportCellDelegate: paints the report list's cells from the texts its model keeps laid out.
#pragma once

#include <QStyledItemDelegate>

namespace rowdeck {

class CReportListModel;

// Paints a cell as the style paints an item view's text cell (the panel with the
// selection, the text inside the style's margins, the focus frame), but takes the text
// already laid out from the model, so a repaint shapes no text and asks the model for no
// roles. NULL cells are dimmed and italic.
class CReportCellDelegate : public QStyledItemDelegate {
  public:
    CReportCellDelegate(const CReportListModel& model, QObject* pParent);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The room a cell of nColumnWidth pixels leaves for its text.
    static int TextRoom(const QWidget* pWidget, int nColumnWidth);

  private:
    static int TextMargin(const QWidget* pWidget);

    const CReportListModel& m_model;
};

}  // namespace rowdeck
