// The login dialog of the SQL Server connection.
#include "dialogs/LoginDlg.h"

#include <algorithm>

#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Text.h"
#include "dialogs/DialogParts.h"

namespace rowdeck {

CLoginDlg::CLoginDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle("Rowdeck");
    setModal(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    auto* pLayout = new QVBoxLayout(this);
    m_pServer = MakeEdit("serverEdit", this);
    AddLabelled(pLayout, "SQL Server", m_pServer);
    m_pLoginID = MakeEdit("loginIdEdit", this);
    AddLabelled(pLayout, "Login ID", m_pLoginID);
    m_pPassword = MakeEdit("passwordEdit", this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    AddLabelled(pLayout, "Password", m_pPassword);
    m_pDatabase = MakeEdit("databaseEdit", this);
    AddLabelled(pLayout, "Database", m_pDatabase);
    AddOkCancel(this, pLayout, m_pOK, m_pCancel);
    setMinimumWidth(192);
    setTabOrder(m_pServer, m_pLoginID);
    setTabOrder(m_pLoginID, m_pPassword);
    setTabOrder(m_pPassword, m_pDatabase);
    setTabOrder(m_pDatabase, m_pOK);
    setTabOrder(m_pOK, m_pCancel);
}

CLoginDlg::~CLoginDlg() {
    ClearPassword();
}

void CLoginDlg::ClearPassword() {
    std::fill(m_strPassword.begin(), m_strPassword.end(), '\0');
    m_strPassword.clear();
}

void CLoginDlg::showEvent(QShowEvent* pEvent) {
    if (!pEvent->spontaneous()) {
        m_pServer->setText(QString::fromStdString(m_strServer));
        m_pLoginID->setText(QString::fromStdString(m_strLoginID));
        m_pPassword->clear();
        m_pDatabase->setText(QString::fromStdString(m_strDatabase));
        m_pServer->setFocus();
    }
    QDialog::showEvent(pEvent);
}

void CLoginDlg::accept() {
    m_strServer = m_pServer->text().toStdString();
    TrimRight(m_strServer);
    m_strLoginID = m_pLoginID->text().toStdString();
    TrimRight(m_strLoginID);
    ClearPassword();
    m_strPassword = m_pPassword->text().toStdString();
    // The typed password lives on only in m_strPassword, until ClearPassword.
    m_pPassword->clear();
    m_strDatabase = m_pDatabase->text().toStdString();
    TrimRight(m_strDatabase);
    QDialog::accept();
}

void CLoginDlg::reject() {
    m_pPassword->clear();
    QDialog::reject();
}

}  // namespace rowdeck
