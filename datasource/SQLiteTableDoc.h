// CSQLiteTableDoc: the embedded default data source, an SQLite file opened read-only.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "datasource/TableDoc.h"

namespace rowdeck {

// Runs query texts on one SQLite file, which it opens read-only and never
// writes. Answers the catalogue from its schema (tables and views), and
// creates the TEMP views of CCatalogue::kSQLiteViews for SQL written against
// SQL Server's system tables. Every SQLite failure raises DatabaseError
// with sqlite3_errmsg, sqlite3_errstr and "SQLite" as its three texts.
class CSQLiteTableDoc : public CTableDoc {
  public:
    // How long a query waits for a lock another connection holds before it
    // fails with "database is locked".
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    // Opens path read-only; throws DatabaseError, its description starting
    // with path, when it is missing, no regular file or not a database. A
    // file that a read-only open could not read, or could read only by
    // creating files beside it (a write-ahead-log file no one has open, a hot
    // journal, a log in a folder it cannot write), is opened as immutable
    // instead, and GetOpenNotice says so.
    explicit CSQLiteTableDoc(const std::string& path,
                             std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    ~CSQLiteTableDoc() override;

    CSQLiteTableDoc(const CSQLiteTableDoc&) = delete;
    CSQLiteTableDoc& operator=(const CSQLiteTableDoc&) = delete;

    // Finalizes the statements kept prepared.
    void ReleasePreparedStatements() override;
    // From SQLite's EXPLAIN QUERY PLAN: Search for a plan of one step that
    // searches a table or an index (no sort, no subquery, no second table).
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override;
    // From the table's pragmas (see DescribeSqliteKey).
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override;
    // The tables and views of the main schema, ordered by name, and the
    // columns of one of them (strTable as its name) in their declared order.
    bool ReadTableNames(std::vector<std::string>& names) override;
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override;
    bool HasOwnCatalogue() const override { return true; }
    // SQLite has no table hints of SQL Server's form: the Open Table dialog
    // starts with none.
    std::string GetDefaultHints() const override { return std::string(); }
    std::string FirstRowClause() const override { return " LIMIT 1"; }
    bool SortsNullsFirst() const override { return true; }

    // The statements kept prepared, at most kCachedStatements.
    std::size_t GetPreparedCount() const;
    static constexpr std::size_t kCachedStatements = 16;
    // sqlite3_interrupt, and a wait for another connection's lock ends.
    void Cancel() noexcept override;

    const std::string& GetPath() const { return m_strPath; }
    // Why the file was opened as immutable, for the user; empty when it was
    // opened as usual.
    const std::string& GetOpenNotice() const { return m_strOpenNotice; }

  protected:
    // Binds with sqlite3_bind_*: integers as 64-bit integers, floating values
    // as doubles, text and dates as UTF-8 text, bytes as blobs, exact numbers
    // as their text. Throws DatabaseError when the text's markers and the
    // values differ in number. A negative row count is no limit.
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override;
    bool DoMoveNext() override;
    // Keeps the statement prepared for the next query of the same text.
    void DoClose() override;
    Variant DoGetFieldValue(const std::string& fieldName) override;
    // Numbers are the result's own column numbers; a text or blob is copied
    // into value's storage.
    int DoGetFieldIndex(const std::string& fieldName) override;
    void DoReadFieldValue(int nField, Variant& value) override;

  private:
    struct Impl;
    // Opens strName read-only with nExtraFlags and prepares the connection;
    // the SQLite result code, the message kept for ThrowOpenError.
    int TryOpen(const std::string& strName, int nExtraFlags);
    int RememberOpenError(int nCode);
    void OpenOrThrow(const std::string& strName, int nExtraFlags);
    [[noreturn]] void ThrowOpenError(int nCode) const;

    std::string m_strPath;
    std::chrono::milliseconds m_busyTimeout;
    std::string m_strOpenNotice;
    std::string m_strOpenError;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace rowdeck
