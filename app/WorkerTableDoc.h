// CWorkerTableDoc: a data source whose queries and fetches run on the background runner.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QTimer>

#include "datasource/ForwardingTableDoc.h"

namespace rowdeck {

class CBackgroundRunner;

// Hands the opens, MoveNext, CloseQuery and the catalogue reads of the data source it wraps to
// the runner, so the window stays alive while they run; the others read what the last fetch
// brought, or the dialect, and run here. A query or fetch that
// outlasts the query time-out, or that the user cancels, is stopped with the data source's Cancel
// and ends in a TimeoutError or CancelledError. CloseQuery cannot be cancelled: it ends what the
// others began. Once no query has run for kIdleMoment, the data source's transaction ends
// (EndIdleTransaction), so that keys pressed in a burst share one and a view the user only
// looks at holds none.
class CWorkerTableDoc : public CForwardingTableDoc {
  public:
    static constexpr std::chrono::seconds kDefaultQueryTimeout{30};
    static constexpr std::chrono::milliseconds kIdleMoment{500};

    // runner must outlive the object.
    CWorkerTableDoc(CBackgroundRunner& runner, std::unique_ptr<CTableDoc> pTarget,
                    std::chrono::milliseconds queryTimeout = kDefaultQueryTimeout);

    // The data source that does the work; replaced after a reconnect.
    CTableDoc& GetTarget() const { return *m_pTarget; }
    void SetTarget(std::unique_ptr<CTableDoc> pTarget);
    std::unique_ptr<CTableDoc> ReleaseTarget();

    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override;
    void ReleasePreparedStatements() override;
    void EndIdleTransaction() override;
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override;
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override;

  protected:
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override;
    bool DoMoveNext() override;
    void DoClose() override;
    // The whole page in one task: the rows cross to the window thread once.
    int DoReadPage(const std::string& query, const QueryParameters* pParameters, int rowCount,
                   const std::vector<std::string>& fields, std::vector<Variant>& values) override;

  private:
    void RunQueryStep(const std::function<void()>& step);
    void OnIdleMoment();

    CBackgroundRunner& m_runner;
    std::unique_ptr<CTableDoc> m_pTarget;
    std::chrono::milliseconds m_queryTimeout;
    // Started again as each query step ends.
    QTimer m_idleTimer;
};

}  // namespace rowdeck
