// CWorkerTableDoc: a data source whose queries and fetches run on the background runner.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "datasource/TableDoc.h"

namespace rowdeck {

class CBackgroundRunner;

// Hands OpenQuery, OpenBoundQuery, MoveNext, CloseQuery and the catalogue reads of the data
// source it wraps to the runner, so the window stays alive while they run;
// the others read what the last fetch brought, or the dialect, and run here. A query or fetch that
// outlasts the query time-out, or that the user cancels, is stopped with the data source's Cancel
// and ends in a TimeoutError or CancelledError. CloseQuery cannot be cancelled: it ends what the
// others began.
class CWorkerTableDoc : public CTableDoc {
  public:
    static constexpr std::chrono::seconds kDefaultQueryTimeout{30};

    // runner must outlive the object.
    CWorkerTableDoc(CBackgroundRunner& runner, std::unique_ptr<CTableDoc> pTarget,
                    std::chrono::milliseconds queryTimeout = kDefaultQueryTimeout);

    // The data source that does the work; replaced after a reconnect.
    CTableDoc& GetTarget() const { return *m_pTarget; }
    void SetTarget(std::unique_ptr<CTableDoc> pTarget) { m_pTarget = std::move(pTarget); }
    std::unique_ptr<CTableDoc> ReleaseTarget() { return std::move(m_pTarget); }
    std::chrono::milliseconds GetQueryTimeout() const { return m_queryTimeout; }

    bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                   int cacheSize) override;
    bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters, int rowCount,
                        int cursorType, int lockType, int cacheSize) override;
    void CloseQuery() override;
    Variant GetFieldValue(const std::string& fieldName) override;
    int GetFieldIndex(const std::string& fieldName) override;
    void ReadFieldValue(int nField, Variant& value) override;
    int IsBOF() override;
    int IsEOF() override;
    int MoveNext() override;
    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override;
    std::string QuoteAlias(const std::string& alias) const override;
    std::string GetDefaultHints() const override;
    IdentifierQuotes GetIdentifierQuotes() const override;
    void ReleasePreparedStatements() override;
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override;
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override;
    void Cancel() noexcept override;

  private:
    void RunQueryStep(const std::function<void()>& step);

    CBackgroundRunner& m_runner;
    std::unique_ptr<CTableDoc> m_pTarget;
    std::chrono::milliseconds m_queryTimeout;
};

}  // namespace rowdeck
