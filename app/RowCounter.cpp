// CRowCounter: one std::thread per count, results posted back to the window thread.
#include "app/RowCounter.h"

#include <exception>

#include "core/Error.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

CRowCounter::CRowCounter(SourceFactory factory, QObject* pParent)
    : QObject(pParent), m_factory(std::move(factory)) {}

CRowCounter::~CRowCounter() {
    Cancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::string CRowCounter::CountQuery(const std::string& strTable, const std::string& strWhere) {
    std::string strQuery = "SELECT COUNT(*) AS RowCount FROM " + strTable;
    if (!strWhere.empty()) {
        strQuery += " WHERE (" + strWhere + "\n)";
    }
    return strQuery;
}

bool CRowCounter::Start(const std::string& strQuery) {
    if (m_bRunning) {
        return false;
    }
    if (m_thread.joinable()) {
        m_thread.join();  // the last count, already done
    }
    m_bRunning = true;
    const unsigned nGeneration = ++m_nGeneration;
    m_thread = std::thread([this, strQuery, nGeneration] { Count(strQuery, nGeneration); });
    return true;
}

void CRowCounter::Cancel() {
    ++m_nGeneration;
    m_bRunning = false;
}

// On the counting thread: nothing here touches a widget.
void CRowCounter::Count(const std::string& strQuery, unsigned nGeneration) {
    try {
        std::unique_ptr<CTableDoc> pSource = m_factory();
        pSource->OpenQuery(strQuery, 1, 0, 1, 1);
        const std::int64_t nRows = pSource->GetFieldValue("RowCount").ToI8();
        pSource->CloseQuery();
        Report(nGeneration, [this, nRows] { emit Finished(nRows); });
    } catch (const Error& error) {
        const QString strMessage = QString::fromStdString(error.Description());
        Report(nGeneration, [this, strMessage] { emit Failed(strMessage); });
    } catch (const std::exception& error) {
        const QString strMessage = QString::fromUtf8(error.what());
        Report(nGeneration, [this, strMessage] { emit Failed(strMessage); });
    }
}

// Posts report to the window thread, where it runs unless the count was
// cancelled (or another began) in the meantime.
void CRowCounter::Report(unsigned nGeneration, const std::function<void()>& report) {
    QMetaObject::invokeMethod(
        this,
        [this, nGeneration, report] {
            if (nGeneration != m_nGeneration) {
                return;
            }
            m_bRunning = false;
            report();
        },
        Qt::QueuedConnection);
}

}  // namespace rowdeck
