// CLoginDlg: asks for the login of the SQL Server connection, or of any ODBC data source.
#pragma once

#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rowdeck {

// One object serves every attempt of the login loop, so the server, login ID
// and database typed last are shown again; the password field always starts
// empty. OK removes trailing white space from all but the password; empty
// fields are accepted. The check box "ODBC connection string" turns the
// server and database fields off and the connection string field on (a DSN
// or a DSN-less string); a login ID or password typed into the string is
// taken out of it on OK into the fields that are still empty, so the string
// shown again never holds the password.
//
//     CLoginDlg login;
//     while (true) {
//         if (login.exec() != QDialog::Accepted) return 0;
//         ... connect with login.GetServer(), GetLoginID(), GetPassword(), GetDatabase() ...
//         login.ClearPassword();
//     }
class CLoginDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CLoginDlg(QWidget* pParent = nullptr);
    ~CLoginDlg() override;

    const std::string& GetServer() const { return m_strServer; }
    const std::string& GetLoginID() const { return m_strLoginID; }
    const std::string& GetDatabase() const { return m_strDatabase; }
    const std::string& GetPassword() const { return m_strPassword; }
    bool IsOdbc() const { return m_bOdbc; }
    // The connection string without login ID and password.
    const std::string& GetConnectionString() const { return m_strConnectionString; }
    // Starts the next showing on an ODBC connection string (without its
    // password) and a login ID, as the command line gives them.
    void SetOdbc(const std::string& strConnectionString, const std::string& strLoginID);
    // The values the next showing starts from (a login dialog made anew, for
    // a reconnect, shows what was typed before).
    void SetValues(const std::string& strServer, const std::string& strLoginID,
                   const std::string& strDatabase);
    // Overwrites and forgets the password once the attempt no longer needs it.
    void ClearPassword();

    void accept() override;
    // Cancel, Escape and the close box; the typed password is dropped as well.
    void reject() override;

  protected:
    // Every showing starts from the values kept, with an empty password field.
    void showEvent(QShowEvent* pEvent) override;

  private:
    void UpdateMode();
    void TakeConnectionString();

    bool m_bOdbc = false;
    std::string m_strConnectionString;
    std::string m_strServer;
    std::string m_strLoginID;
    std::string m_strDatabase;
    std::string m_strPassword;
    QLineEdit* m_pServer = nullptr;
    QLabel* m_pServerHint = nullptr;
    QLineEdit* m_pLoginID = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QLineEdit* m_pDatabase = nullptr;
    QCheckBox* m_pOdbc = nullptr;
    QLineEdit* m_pConnectionString = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;
};

}  // namespace rowdeck
