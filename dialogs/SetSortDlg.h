// CSetSortDlg: the arguments of CPageGrid::SetSort, preset with the view's current sort.
#pragma once

#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace rowdeck {

class CPageGrid;

// Refuses, with a message, an empty ORDER BY clause, a bad ORDER BY format,
// and an ORDER BY clause or hints that could end the query or start another
// one; SetSort decides the rest.
//
//     CSetSortDlg dialog(view);
//     if (dialog.exec() == QDialog::Accepted)
//         view.SetSort(dialog.GetOrderBy(), dialog.GetOrderByFormat(), dialog.GetHints());
class CSetSortDlg : public QDialog {
    Q_OBJECT

  public:
    // Fills the three fields from view.GetSort().
    explicit CSetSortDlg(const CPageGrid& view, QWidget* pParent = nullptr);

    // The fields' texts as typed; meaningful after exec() returned Accepted.
    const std::string& GetOrderBy() const { return m_strOrderBy; }
    const std::string& GetOrderByFormat() const { return m_strOrderByFormat; }
    const std::string& GetHints() const { return m_strHints; }

    void accept() override;

  private:
    // False, after saying why, when the clause is empty or the format fails
    // IsValidFormatSpec.
    bool AcceptRequired();

    std::string m_strOrderBy;
    std::string m_strOrderByFormat;
    std::string m_strHints;
    QLineEdit* m_pOrderBy = nullptr;
    QLineEdit* m_pOrderByFormat = nullptr;
    QLineEdit* m_pHints = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};

}  // namespace rowdeck
