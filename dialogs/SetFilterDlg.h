// CSetFilterDlg: the argument of CPageGrid::SetFilter, preset with the view's current filter.
#pragma once

#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace rowdeck {

class CPageGrid;

// Refuses, with a message, a clause that could end the query or start
// another one; an empty clause removes the filter.
//
//     CSetFilterDlg dialog(view);
//     if (dialog.exec() == QDialog::Accepted) view.SetFilter(dialog.GetWhere());
class CSetFilterDlg : public QDialog {
    Q_OBJECT

  public:
    // Fills the field from view.GetFilter().
    explicit CSetFilterDlg(const CPageGrid& view, QWidget* pParent = nullptr);

    // The field's text as typed; meaningful after exec() returned Accepted.
    const std::string& GetWhere() const { return m_strWhere; }

    void accept() override;

  private:
    std::string m_strWhere;
    QLineEdit* m_pWhere = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};

}  // namespace rowdeck
