// Fuzzes the typed-SQL check against SQLite's own parser: a fragment the check lets through,
// written into a query as the engine writes it, is one read-only statement with nothing after it.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/SqlFragment.h"
#include "core/Text.h"
#include "fuzz/FuzzSupport.h"

namespace {

// One in-memory database with the table the queries name, made once.
sqlite3* Database() {
    static sqlite3* pDb = [] {
        sqlite3* pNew = nullptr;
        sqlite3_open(":memory:", &pNew);
        sqlite3_exec(pNew, "CREATE TABLE T(Id INTEGER, Name TEXT); CREATE INDEX ix ON T(Id);",
                     nullptr, nullptr, nullptr);
        return pNew;
    }();
    return pDb;
}

// Prepares text; a text SQLite rejects is fine, one it accepts must be a
// single read-only statement.
void CheckOneStatement(const std::string& text, const std::string& strFragment) {
    sqlite3_stmt* pStatement = nullptr;
    const char* pTail = nullptr;
    const int nCode = sqlite3_prepare_v2(Database(), text.c_str(), static_cast<int>(text.size()),
                                         &pStatement, &pTail);
    if (nCode == SQLITE_OK && pStatement != nullptr) {
        rowdeck::fuzz::Check(sqlite3_stmt_readonly(pStatement) != 0,
                             "a fragment that passed made a statement that writes", strFragment);
        rowdeck::fuzz::Check(pTail != nullptr && rowdeck::IsBlankText(pTail),
                             "a fragment that passed left a second statement", strFragment);
    }
    sqlite3_finalize(pStatement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string strFragment(reinterpret_cast<const char*>(pData), nSize);
    const std::string strFault = rowdeck::FindSqlFragmentFault(strFragment);
    if (!strFault.empty()) {
        rowdeck::fuzz::Check(rowdeck::CheckSqlFragment(strFragment, "WHERE clause") ==
                                 "WHERE clause refused: it holds " + strFault,
                             "the refusal does not name the fault", strFragment);
        return 0;
    }
    // As the WHERE clause, the ORDER BY clause and the hints are written.
    CheckOneStatement("SELECT *, (Id) AS 'k' FROM T WHERE Id > 0 AND " + strFragment +
                          "\n ORDER BY (Id) ASC, Id ASC LIMIT 1",
                      strFragment);
    CheckOneStatement("SELECT *, (" + strFragment + ") AS 'k' FROM T WHERE Id > 0 ORDER BY (" +
                          strFragment + ") ASC, Id ASC LIMIT 1",
                      strFragment);
    CheckOneStatement("SELECT *, (Id) AS 'k' FROM T " + strFragment +
                          "\n WHERE Id > 0 ORDER BY (Id) ASC, Id ASC LIMIT 1",
                      strFragment);
    return 0;
}
