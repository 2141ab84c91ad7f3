// DeadlineTableDoc: a data source whose every blocking call has a time-out, for the command line.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Watchdog.h"
#include "datasource/ForwardingTableDoc.h"

namespace rowdeck {

// Each call that waits for the DBMS (a query, a fetch, a catalogue
// question) may take timeout. When it takes longer, the inner source is
// cancelled (the driver's cancel, SQLite's interrupt) and the call fails
// with a TimeoutError (strTimeoutText). A call that the cancel does not end
// within kCancelGrace more runs onStuck on the watchdog's thread, which
// is to end the process. A fetch (MoveNext) is timed as every other call,
// but the watchdog is not armed for every row: each fetch notes when it
// began, and one watch armed for the query's fetches looks at the fetch
// under way when its deadline would come.
class DeadlineTableDoc : public CForwardingTableDoc {
  public:
    static constexpr std::chrono::seconds kCancelGrace{5};

    DeadlineTableDoc(CTableDoc& inner, std::chrono::milliseconds timeout,
                     std::function<void(const std::string&)> onStuck);

    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override;
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override;
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override;

    const std::string& TimeoutText() const { return m_strTimeoutText; }

  protected:
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override;
    bool DoMoveNext() override;

  private:
    template <typename Call>
    auto Timed(Call call) -> decltype(call());
    // The watch of the fetches, on the watchdog's thread: the fetch under
    // way past its deadline is cancelled, else the watch comes again at
    // the deadline of the one under way (or a time-out later).
    void WatchFetch();
    void Expire();
    void EndFetchWatch();

    std::chrono::milliseconds m_timeout;
    std::function<void(const std::string&)> m_onStuck;
    std::string m_strTimeoutText;
    std::atomic<bool> m_bExpired{false};  // set on the watchdog's thread
    // When the fetch under way began (steady clock, ns); 0 between fetches.
    std::atomic<std::int64_t> m_nFetchStart{0};
    bool m_bFetchWatched = false;  // the watchdog is armed with WatchFetch
    Watchdog m_watchdog;
};

}  // namespace rowdeck
