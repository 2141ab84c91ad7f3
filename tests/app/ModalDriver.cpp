// ModalDriver: polls for the top modal widget on fresh single-shot timers, so it keeps polling
// while a handler is itself inside a nested dialog.
#include "tests/app/ModalDriver.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "errors/ui/ErrorDlg.h"

namespace rowdeck::test {

namespace {
constexpr int kPollMilliseconds = 5;
}  // namespace

ModalDriver::ModalDriver() {
    QTimer::singleShot(kPollMilliseconds, this, [this] { Poll(); });
}

ModalDriver::~ModalDriver() {
    m_bStopped = true;
}

void ModalDriver::Then(Handler handler) {
    m_handlers.push_back(std::move(handler));
}

bool ModalDriver::IsKnown(QWidget* pDialog) const {
    for (const QPointer<QWidget>& pKnown : m_known) {
        if (pKnown == pDialog) {
            return true;
        }
    }
    return false;
}

void ModalDriver::Poll() {
    if (m_bStopped) {
        return;
    }
    // Scheduled first: the handler below may block in a nested dialog.
    QTimer::singleShot(kPollMilliseconds, this, [this] { Poll(); });
    // A dialog that closed may come again (the login dialog after a failed attempt).
    m_known.erase(std::remove_if(m_known.begin(), m_known.end(),
                                 [](const QPointer<QWidget>& p) { return !p || !p->isVisible(); }),
                  m_known.end());
    QWidget* pDialog = QApplication::activeModalWidget();
    // The notice of long work is no dialog to answer; tests reach it through the runner.
    if (pDialog == nullptr || !pDialog->isVisible() || IsKnown(pDialog) ||
        pDialog->objectName() == QLatin1String("workNotice")) {
        return;
    }
    m_known.emplace_back(pDialog);
    if (m_handlers.empty()) {
        ++m_nUnexpected;
        if (auto* p = qobject_cast<QDialog*>(pDialog)) {
            p->reject();
        }
        return;
    }
    Handler handler = std::move(m_handlers.front());
    m_handlers.pop_front();
    handler(*pDialog);
}

ModalDriver::Handler Accept() {
    return [](QWidget& dialog) { static_cast<QDialog&>(dialog).accept(); };
}

ModalDriver::Handler Reject() {
    return [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); };
}

void SetEdit(QWidget& dialog, const char* pszName, const QString& strText) {
    auto* pEdit = dialog.findChild<QLineEdit*>(pszName);
    if (pEdit == nullptr) {
        throw std::runtime_error(std::string("no edit named ") + pszName);
    }
    pEdit->setText(strText);
    pEdit->setModified(true);  // as typed by the user
}

std::vector<std::string> ErrorLines(QWidget& dialog) {
    auto* pError = dynamic_cast<CErrorDlg*>(&dialog);
    if (pError == nullptr) {
        return {std::string("(not an error dialog: ") + dialog.metaObject()->className() + ")"};
    }
    return {pError->GetMessage1(), pError->GetMessage2(), pError->GetMessage3()};
}

}  // namespace rowdeck::test
