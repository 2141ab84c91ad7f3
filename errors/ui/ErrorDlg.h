// CErrorDlg: the one dialog through which every message reaches the user, three lines and a log
// entry.
#pragma once

#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace rowdeck {

class Error;

// Shows three centred lines with OK and Details.... Constructing it appends
// the three texts to the error log; it is shown only by exec() (or open()),
// so the entry is always written before the dialog appears. Show() does both,
// the way every caller reports a message:
//
//     CErrorDlg::Show("", "Item not found", "");
//
// OK closes the dialog only while it has the keyboard focus; the dialog's
// default command with the focus elsewhere opens the details instead.
class CErrorDlg : public QDialog {
    Q_OBJECT

  public:
    // Stores the texts and writes the log entry; a null pointer counts as empty text.
    CErrorDlg(const char* pszMessage1, const char* pszMessage2, const char* pszMessage3,
              QWidget* pParent = nullptr);
    CErrorDlg(const std::string& strMessage1, const std::string& strMessage2,
              const std::string& strMessage3, QWidget* pParent = nullptr);

    // Logs the three texts, then shows them modally; returns when the dialog is closed.
    static void Show(const char* pszMessage1, const char* pszMessage2, const char* pszMessage3);
    static void Show(const std::string& strMessage1, const std::string& strMessage2,
                     const std::string& strMessage3);
    // An error's Description, ErrorMessage and Source as the three lines; its
    // SQL, when it has one, in the details.
    static void Show(const Error& error);

    const std::string& GetMessage1() const { return m_strMessage1; }
    const std::string& GetMessage2() const { return m_strMessage2; }
    const std::string& GetMessage3() const { return m_strMessage3; }
    // The SQL that ran, shown under the three texts in the details; empty for none.
    void SetSql(const std::string& strSql) { m_strSql = strSql; }
    const std::string& GetSql() const { return m_strSql; }

    // Appends the entry of this dialog's three texts to the error log. The
    // constructor calls it; a log that cannot be written changes nothing else.
    void WriteLog() const;

  protected:
    void showEvent(QShowEvent* pEvent) override;

  private:
    void BuildLayout();
    // OK, and the default command: closes while OK has the focus, else shows the details.
    void OnOK();
    // Shows the three texts in the details dialog, modally over this one.
    void OnDetails();

    QLabel* m_pMessage1 = nullptr;
    QLabel* m_pMessage2 = nullptr;
    QLabel* m_pMessage3 = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pDetails = nullptr;
    std::string m_strMessage1;
    std::string m_strMessage2;
    std::string m_strMessage3;
    std::string m_strSql;
};

}  // namespace rowdeck
