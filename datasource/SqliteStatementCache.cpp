// CSqliteStatementCache: a short list searched from its newest end; a view runs a handful of texts.
#include "datasource/SqliteStatementCache.h"

namespace rowdeck {

SqliteStatement CSqliteStatementCache::Take(const std::string& strKey) {
    for (auto entry = m_idle.rbegin(); entry != m_idle.rend(); ++entry) {
        if (entry->strKey == strKey) {
            SqliteStatement statement = std::move(entry->statement);
            m_idle.erase(std::next(entry).base());
            return statement;
        }
    }
    return nullptr;
}

void CSqliteStatementCache::Keep(std::string strKey, SqliteStatement statement) {
    if (!statement || m_nCapacity == 0) {
        return;
    }
    // A statement that failed reports its error again here; it has been reported.
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
    if (m_idle.size() >= m_nCapacity) {
        m_idle.erase(m_idle.begin());
    }
    m_idle.push_back(Entry{std::move(strKey), std::move(statement)});
}

}  // namespace rowdeck
