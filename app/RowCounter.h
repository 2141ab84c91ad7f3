// CRowCounter: counts the rows of a view on a thread and connection of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QObject>
#include <QString>

#include "datasource/TableDoc.h"
#include "engine/BoundFilter.h"

namespace rowdeck {

// Runs one counting query at a time on a background thread, through a data
// source that the factory opens for it alone on the first count and that
// serves every count after it (the view's own data source serves the view
// and is not shared between threads), so moves never wait for a count. The
// query gives one value in a column named RowCount. The result comes back on
// the window thread as a signal. A cancelled count is stopped with the data
// source's Cancel and dropped: its result is never reported.
class CRowCounter : public QObject {
    Q_OBJECT

  public:
    using SourceFactory = std::function<std::unique_ptr<CTableDoc>()>;

    explicit CRowCounter(SourceFactory factory, QObject* pParent = nullptr);
    // Stops a running query and waits for the thread (its result is dropped).
    ~CRowCounter() override;

    // The counting query of a table and an optional filter (both SQL as the
    // view keeps them) with the filter row's conditions; their values are
    // its parameters.
    static std::string CountQuery(const std::string& strTable, const std::string& strWhere,
                                  const BoundFilter& rowFilter = BoundFilter());
    // " WHERE " and the filter and the filter row's conditions, ANDed; empty without either.
    static std::string WhereClause(const std::string& strWhere, const BoundFilter& rowFilter);

    // Starts counting strQuery's value with parameters bound to its markers,
    // after dropping a count that runs. A count that has not ended after
    // limit (zero: no limit) is stopped and reported by TimedOut.
    void Start(const std::string& strQuery, const QueryParameters& parameters = {},
               std::chrono::milliseconds limit = std::chrono::milliseconds::zero());
    // Drops the running count; Finished, Failed and TimedOut will not come for it.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }

  signals:
    void Finished(qint64 nRows);
    void Failed(const QString& strMessage);
    void TimedOut();

  private:
    struct Job {
        std::string strQuery;
        QueryParameters parameters;
        unsigned nGeneration = 0;
    };

    void Work();
    void Count(const Job& job);
    // Stops the query of the running job, if it is still that of nGeneration;
    // true while the counting thread has not left that job.
    bool StopRunning(unsigned nGeneration);
    // StopRunning, again and again on the window thread until it is false.
    void StopUntilEnded(unsigned nGeneration);
    void Report(unsigned nGeneration, const std::function<void()>& report);

    SourceFactory m_factory;
    std::atomic<unsigned> m_nGeneration{0};
    bool m_bRunning = false;  // window thread only

    std::mutex m_mutex;  // guards what follows, shared with the counting thread
    std::condition_variable m_wake;
    std::optional<Job> m_job;           // the count to run next
    unsigned m_nRunningGeneration = 0;  // the count whose query runs now; 0: none
    std::unique_ptr<CTableDoc> m_pSource;
    bool m_bStop = false;

    std::thread m_thread;  // last: it starts once everything above is made
};

}  // namespace rowdeck
