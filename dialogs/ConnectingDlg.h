// CConnectingDlg: the notice shown while a connection attempt or a query runs, with its Cancel.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace rowdeck {

// A frameless, application-modal notice, visible from construction to
// destruction: one line saying what runs ("Connecting to SQL Server..." by
// default), one with the seconds so far, and a Cancel button that calls the
// handler given to SetCancelHandler. The notice does not close itself: its
// owner destroys it when the work has ended. Escape does nothing.
class CConnectingDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CConnectingDlg(const std::string& strCaption = "Connecting to SQL Server...",
                            QWidget* pParent = nullptr);

    void SetCaption(const std::string& strCaption);
    // Shows "n s" (whole seconds) as the time so far.
    void SetElapsedSeconds(int nSeconds);
    void SetCancelHandler(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    // After Cancel: the button is disabled and says "Cancelling..." until the work ends.
    void ShowCancelling();

    void reject() override {}

  private:
    QLabel* m_pCaption = nullptr;
    QLabel* m_pElapsed = nullptr;
    QPushButton* m_pCancel = nullptr;
    std::function<void()> m_onCancel;
};

}  // namespace rowdeck
