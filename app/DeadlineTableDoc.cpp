// DeadlineTableDoc: every waiting call under the watchdog; a cancel, then the end of the process.
#include "app/DeadlineTableDoc.h"

#include <utility>

#include "app/BackgroundRunner.h"
#include "core/Error.h"

namespace rowdeck {

DeadlineTableDoc::DeadlineTableDoc(CTableDoc& inner, std::chrono::milliseconds timeout,
                                   std::function<void(const std::string&)> onStuck)
    : CForwardingTableDoc(inner),
      m_timeout(timeout),
      m_onStuck(std::move(onStuck)),
      m_strTimeoutText("The query did not finish within " + DurationText(timeout) +
                       " and was stopped") {}

namespace {

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void DeadlineTableDoc::Expire() {
    m_bExpired = true;
    Inner().Cancel();
    // A driver whose cancel does not reach the call: the process ends.
    m_watchdog.Arm(kCancelGrace, [this] { m_onStuck(m_strTimeoutText); });
}

template <typename Call>
auto DeadlineTableDoc::Timed(Call call) -> decltype(call()) {
    if (m_bFetchWatched) {
        // The watch of the fetches ends first: one under way would arm
        // itself again over this call's deadline.
        EndFetchWatch();
    }
    m_bExpired = false;
    m_watchdog.Arm(m_timeout, [this] { Expire(); });
    try {
        auto result = call();
        m_watchdog.Disarm();
        if (m_bExpired) {
            throw TimeoutError(m_strTimeoutText, "", "Rowdeck");
        }
        return result;
    } catch (const TimeoutError&) {
        throw;
    } catch (const DatabaseError& error) {
        m_watchdog.Disarm();
        if (m_bExpired) {
            // The cancel's own error says less than the time-out does.
            throw TimeoutError(m_strTimeoutText, error.Description(), error.Source());
        }
        throw;
    } catch (...) {
        m_watchdog.Disarm();
        throw;
    }
}

bool DeadlineTableDoc::DoOpen(const std::string& query, const QueryParameters* pParameters,
                              int rowCount) {
    return Timed([&] { return CForwardingTableDoc::DoOpen(query, pParameters, rowCount); });
}

void DeadlineTableDoc::WatchFetch() {
    const std::int64_t nStart = m_nFetchStart.load();
    const std::int64_t nTimeout =
        std::chrono::duration_cast<std::chrono::nanoseconds>(m_timeout).count();
    const std::int64_t nLeft = nStart == 0 ? nTimeout : nStart + nTimeout - SteadyNanoseconds();
    if (nLeft <= 0) {
        Expire();
        return;
    }
    // Rounded up: a watch that came a little early comes once more.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::nanoseconds(nLeft));
    m_watchdog.Arm(left, [this] { WatchFetch(); });
}

void DeadlineTableDoc::EndFetchWatch() {
    m_watchdog.Disarm();
    m_bFetchWatched = false;
}

// A fetch a row: only the first of a query's fetches arms the watchdog.
bool DeadlineTableDoc::DoMoveNext() {
    if (!m_bFetchWatched) {
        m_bExpired = false;
        m_bFetchWatched = true;
        m_watchdog.Arm(m_timeout, [this] { WatchFetch(); });
    }
    m_nFetchStart = SteadyNanoseconds();
    bool bRow = false;
    try {
        bRow = CForwardingTableDoc::DoMoveNext();
    } catch (const DatabaseError& error) {
        m_nFetchStart = 0;
        if (m_bExpired) {
            EndFetchWatch();
            // The cancel's own error says less than the time-out does.
            throw TimeoutError(m_strTimeoutText, error.Description(), error.Source());
        }
        throw;
    } catch (...) {
        m_nFetchStart = 0;
        if (m_bExpired) {
            EndFetchWatch();  // else the armed end of the process would follow
        }
        throw;
    }
    m_nFetchStart = 0;
    if (m_bExpired) {
        EndFetchWatch();
        throw TimeoutError(m_strTimeoutText, "", "Rowdeck");
    }
    if (!bRow) {
        EndFetchWatch();  // the result is over: nothing is left to watch
    }
    return bRow;
}

bool DeadlineTableDoc::ReadTableNames(std::vector<std::string>& names) {
    return Timed([&] { return CForwardingTableDoc::ReadTableNames(names); });
}

bool DeadlineTableDoc::ReadFieldNames(const std::string& strTable,
                                      std::vector<std::string>& names) {
    return Timed([&] { return CForwardingTableDoc::ReadFieldNames(strTable, names); });
}

KeyFacts DeadlineTableDoc::DescribeKey(const std::string& strTable, const std::string& strKey) {
    return Timed([&] { return CForwardingTableDoc::DescribeKey(strTable, strKey); });
}

IndexUse DeadlineTableDoc::ExplainIndexUse(const std::string& query,
                                           const QueryParameters& parameters, int rowCount) {
    return Timed([&] { return CForwardingTableDoc::ExplainIndexUse(query, parameters, rowCount); });
}

}  // namespace rowdeck
