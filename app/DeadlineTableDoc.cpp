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

template <typename Call>
auto DeadlineTableDoc::Timed(Call call) -> decltype(call()) {
    m_bExpired = false;
    m_watchdog.Arm(m_timeout, [this] {
        m_bExpired = true;
        Inner().Cancel();
        // A driver whose cancel does not reach the call: the process ends.
        m_watchdog.Arm(kCancelGrace, [this] { m_onStuck(m_strTimeoutText); });
    });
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

bool DeadlineTableDoc::DoMoveNext() {
    return Timed([&] { return CForwardingTableDoc::DoMoveNext(); });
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
