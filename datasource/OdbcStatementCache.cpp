// COdbcStatementCache: a short list searched from its oldest end; a view runs a handful of texts.
#include "datasource/OdbcStatementCache.h"

#include <sqlext.h>

#include <algorithm>
#include <climits>

#include "core/Error.h"
#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcText.h"

namespace rowdeck {

// Hands out one prepared statement per query text and keeps the list in order of use, oldest
// first. A hit compares the text alone, so dbc, bWideText and support matter only when an entry is
// made. The returned reference holds until the next call, which may shift, erase or reallocate the
// entries.
COdbcStatementCache::Entry& COdbcStatementCache::Use(SQLHDBC dbc, const std::string& text,
                                                     bool bWideText,
                                                     const OdbcFetchSupport& support) {
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->strText == text) {
            // Moved to the end: the most recently used.
            std::rotate(entry, entry + 1, m_entries.end());
            return m_entries.back();
        }
    }
    // Keeps the unit count passed to the driver below within SQLINTEGER.
    if (text.size() > INT_MAX / 4) {
        throw DatabaseError("The query text is too long", "", "");
    }
    SQLHANDLE handle = SQL_NULL_HANDLE;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle), SQL_HANDLE_DBC, dbc);
    // Owns the handle from here on, so a failed prepare frees it when CheckOdbc throws.
    COdbcStatementHandle owner(handle);
    SQLRETURN nReturn;
    if (bWideText) {
        std::vector<SQLWCHAR> wide = ToSqlWide(text);
        nReturn = SQLPrepareW(handle, wide.data(), static_cast<SQLINTEGER>(wide.size()));
    } else {
        nReturn = SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                             static_cast<SQLINTEGER>(text.size()));
    }
    CheckOdbc(nReturn, SQL_HANDLE_STMT, handle);
    // Makes room only after the prepare succeeded, so a refused text costs no kept entry.
    if (m_entries.size() >= m_nCapacity) {
        m_entries.erase(m_entries.begin());
    }
    m_entries.push_back(
        Entry{text, std::make_unique<COdbcRowBuffer>(support), {}, std::move(owner)});
    return m_entries.back();
}

}  // namespace rowdeck
