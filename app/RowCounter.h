// CRowCounter: counts the rows of a view on a thread and connection of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QObject>
#include <QString>

namespace rowdeck {

class CTableDoc;

// Runs one counting query at a time on a background thread, through a data
// source that the factory opens for it alone (the view's own data source
// serves the view and is not shared between threads), so moves never wait
// for a count. The result comes back on the window thread as a signal. A
// cancelled count is dropped: its result is never reported.
class CRowCounter : public QObject {
    Q_OBJECT

  public:
    using SourceFactory = std::function<std::unique_ptr<CTableDoc>()>;

    explicit CRowCounter(SourceFactory factory, QObject* pParent = nullptr);
    // Waits for a running query to end (its result is dropped).
    ~CRowCounter() override;

    // The counting query of a table and an optional filter (both SQL as the view keeps them).
    static std::string CountQuery(const std::string& strTable, const std::string& strWhere);

    // Starts counting strQuery's single value; false while a count runs.
    bool Start(const std::string& strQuery);
    // Drops the running count; Finished and Failed will not come for it.
    void Cancel();
    bool IsRunning() const { return m_bRunning; }

  signals:
    void Finished(qint64 nRows);
    void Failed(const QString& strMessage);

  private:
    void Count(const std::string& strQuery, unsigned nGeneration);
    void Report(unsigned nGeneration, const std::function<void()>& report);

    SourceFactory m_factory;
    std::thread m_thread;
    std::atomic<unsigned> m_nGeneration{0};
    bool m_bRunning = false;
};

}  // namespace rowdeck
