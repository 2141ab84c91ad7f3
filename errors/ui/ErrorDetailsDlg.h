// CErrorDetailsDlg: the three texts of an error message in large read-only boxes.
#pragma once

#include <string>

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace rowdeck {

// Opened by the error dialog's Details...; the caller shows it with exec().
// OK, Enter, Escape and the close box close it. When strSql is not empty (the
// error came from a query), a fourth box under the three shows that SQL.
class CErrorDetailsDlg : public QDialog {
    Q_OBJECT

  public:
    CErrorDetailsDlg(const std::string& strMessage1, const std::string& strMessage2,
                     const std::string& strMessage3, QWidget* pParent = nullptr,
                     const std::string& strSql = std::string());

    const std::string& GetMessage1() const { return m_strMessage1; }
    const std::string& GetMessage2() const { return m_strMessage2; }
    const std::string& GetMessage3() const { return m_strMessage3; }
    const std::string& GetSql() const { return m_strSql; }

  private:
    // A label and a read-only box showing strText, added to pLayout.
    QPlainTextEdit* AddMessageBox(QVBoxLayout* pLayout, const char* pszLabel, const char* pszName,
                                  const std::string& strText);

    QPlainTextEdit* m_pMessage1 = nullptr;
    QPlainTextEdit* m_pMessage2 = nullptr;
    QPlainTextEdit* m_pMessage3 = nullptr;
    QPlainTextEdit* m_pSql = nullptr;
    QPushButton* m_pOK = nullptr;
    std::string m_strMessage1;
    std::string m_strMessage2;
    std::string m_strMessage3;
    std::string m_strSql;
};

}  // namespace rowdeck
