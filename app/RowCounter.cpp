// CRowCounter: one counting thread, the latest count wins, results posted back to the window
// thread.
#include "app/RowCounter.h"

#include <exception>

#include <QTimer>

#include "core/Error.h"

namespace rowdeck {

namespace {

constexpr std::chrono::milliseconds kStopRetry{50};

}  // namespace

CRowCounter::CRowCounter(SourceFactory factory, QObject* pParent)
    : QObject(pParent), m_factory(std::move(factory)), m_thread([this] { Work(); }) {}

CRowCounter::~CRowCounter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_job.reset();
        if (m_nRunningGeneration != 0 && m_pSource) {
            m_pSource->Cancel();
        }
    }
    m_wake.notify_all();
    m_thread.join();
}

std::string CRowCounter::CountQuery(const std::string& strTable, const std::string& strWhere,
                                    const BoundFilter& rowFilter) {
    return "SELECT COUNT(*) AS RowCount FROM " + strTable + WhereClause(strWhere, rowFilter);
}

std::string CRowCounter::WhereClause(const std::string& strWhere, const BoundFilter& rowFilter) {
    std::string strClause;
    if (!strWhere.empty()) {
        // The line feed ends a line comment the typed clause may end with.
        strClause = " WHERE (" + strWhere + "\n)";
    }
    if (!rowFilter.IsEmpty()) {
        strClause += (strClause.empty() ? " WHERE (" : " AND (") + rowFilter.strMarked + ")";
    }
    return strClause;
}

void CRowCounter::Start(const std::string& strQuery, const QueryParameters& parameters,
                        std::chrono::milliseconds limit) {
    Cancel();
    const unsigned nGeneration = ++m_nGeneration;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_job = Job{strQuery, parameters, nGeneration};
    }
    m_wake.notify_all();
    m_bRunning = true;
    if (limit > std::chrono::milliseconds::zero()) {
        QTimer::singleShot(limit, this, [this, nGeneration] {
            if (nGeneration != m_nGeneration || !m_bRunning) {
                return;
            }
            ++m_nGeneration;  // its failure, once stopped, is not reported
            m_bRunning = false;
            StopUntilEnded(nGeneration);
            emit TimedOut();
        });
    }
}

void CRowCounter::Cancel() {
    const unsigned nGeneration = m_nGeneration++;
    m_bRunning = false;
    StopUntilEnded(nGeneration);
}

bool CRowCounter::StopRunning(unsigned nGeneration) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_job && m_job->nGeneration == nGeneration) {
        m_job.reset();
    }
    if (m_nRunningGeneration != nGeneration) {
        return false;
    }
    // Only the query of that count: Cancel may end whatever query runs.
    if (m_pSource) {
        m_pSource->Cancel();
    }
    return true;
}

// A cancel that comes while the counting thread still opens its source, or
// between its taking the job and the query's start, finds nothing to stop;
// so it is sent again until the thread has left that count.
void CRowCounter::StopUntilEnded(unsigned nGeneration) {
    if (StopRunning(nGeneration)) {
        QTimer::singleShot(kStopRetry, this, [this, nGeneration] { StopUntilEnded(nGeneration); });
    }
}

// The counting thread: waits for a job, runs it, and so on until stopped.
void CRowCounter::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStop || m_job.has_value(); });
            if (m_bStop) {
                break;
            }
            job = std::move(*m_job);
            m_job.reset();
            m_nRunningGeneration = job.nGeneration;
        }
        Count(job);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nRunningGeneration = 0;
    }
    std::unique_ptr<CTableDoc> pSource;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pSource = std::move(m_pSource);
    }
}

// On the counting thread: nothing here touches a widget.
void CRowCounter::Count(const Job& job) {
    try {
        CTableDoc* pSource = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pSource = m_pSource.get();
        }
        if (pSource == nullptr) {
            std::unique_ptr<CTableDoc> pOpened = m_factory();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pSource = std::move(pOpened);
            pSource = m_pSource.get();
        }
        pSource->OpenBoundQuery(job.strQuery, job.parameters, 1);
        const Variant value = pSource->GetFieldValue("RowCount");
        pSource->CloseQuery();
        // A count stands alone: a transaction kept open after it would hold
        // the table while the counter waits for the next.
        pSource->EndIdleTransaction();
        if (value.IsEmpty()) {
            throw DatabaseError("The count gave no number", "No count", "Rowdeck");
        }
        const std::int64_t nRows = value.ToI8();
        Report(job.nGeneration, [this, nRows] { emit Finished(nRows); });
    } catch (const Error& error) {
        const QString strMessage = QString::fromStdString(error.Description());
        Report(job.nGeneration, [this, strMessage] { emit Failed(strMessage); });
    } catch (const std::exception& error) {
        const QString strMessage = QString::fromUtf8(error.what());
        Report(job.nGeneration, [this, strMessage] { emit Failed(strMessage); });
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
