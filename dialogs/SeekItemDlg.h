// CSeekItemDlg: asks for the value that CPageGrid::SeekItem looks for.
#pragma once

#include <QDialog>

#include "core/Variant.h"

class QLineEdit;
class QPushButton;

namespace rowdeck {

class CPageGrid;

// OK converts the typed text to the type the view's ORDER BY format asks for
// (by its last character, see SeekValueType). A text that does not convert is
// reported with three lines and ends the dialog as Rejected, so no seek is made.
//
//     CSeekItemDlg dialog(view);
//     if (dialog.exec() == QDialog::Accepted) view.SeekItem(dialog.GetValue(), row);
class CSeekItemDlg : public QDialog {
    Q_OBJECT

  public:
    // Reads the view's sort with GetSort when OK is pressed; view must outlive the dialog.
    explicit CSeekItemDlg(const CPageGrid& view, QWidget* pParent = nullptr);

    // The value to seek; empty until OK, then text or the converted number.
    const Variant& GetValue() const { return m_varValue; }

    void accept() override;

  private:
    const CPageGrid& m_view;
    Variant m_varValue;
    QLineEdit* m_pData = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};

}  // namespace rowdeck
