// CSQLiteTableDoc: runs the engine's and the dialogs' query texts on a read-only SQLite file.
#include "datasource/SQLiteTableDoc.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Error.h"
#include "core/Text.h"
#include "datasource/Catalogue.h"
#include "datasource/QueryPlan.h"
#include "datasource/SQLiteFile.h"
#include "datasource/SqliteHandle.h"
#include "datasource/SqliteKeyFacts.h"
#include "datasource/SqliteStatementCache.h"

namespace rowdeck {

namespace {

constexpr const char* kSource = "SQLite";

// Why a file was opened as immutable, for the status bar.
constexpr const char* kImmutableNotice =
    "Opened as an immutable file: changes made to it while Rowdeck runs are not shown";
constexpr const char* kHotJournalNotice =
    "Opened as an immutable file: an unfinished write (hot journal) is not rolled back, so its "
    "pages may show that write half done";
constexpr const char* kUnreadLogNotice =
    "Opened as an immutable file: its write-ahead log cannot be read here, so its latest "
    "changes are not shown";

[[noreturn]] void ThrowError(sqlite3* pDb, int nCode) {
    std::string message = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(nCode);
    throw DatabaseError(message, sqlite3_errstr(nCode), kSource);
}

bool IsOnlyBlanksAndSemicolons(const char* text) {
    for (; *text != '\0'; ++text) {
        if (!IsBlank(*text) && *text != ';') {
            return false;
        }
    }
    return true;
}

// Prepares the first statement of text; pTail receives what follows it.
SqliteStatement PrepareFirst(sqlite3* pDb, const std::string& text, int& nCode,
                             const char*& pTail) {
    sqlite3_stmt* pStatement = nullptr;
    pTail = nullptr;
    nCode =
        sqlite3_prepare_v2(pDb, text.c_str(), static_cast<int>(text.size()), &pStatement, &pTail);
    return SqliteStatement(pStatement);
}

// The parameter that carries the row limit of PrepareWithLimit.
constexpr const char* kLimitParameter = ":rowdeck_row_limit";

// query with " LIMIT " + kLimitParameter appended, prepared; the limit is
// bound as that parameter, so the text stays the same for every row count. With the limit
// in the statement, SQLite keeps only the first rows of a sort that no index
// provides, instead of sorting every matching row before returning one. Null
// when that text is not exactly one statement (the query has a LIMIT of its
// own, is no SELECT, ends in ';' ...) or is an EXPLAIN, whose listing the
// clause would change; the caller then runs the query as given.
// A query for one row says "LIMIT 1" instead: a limit it cannot see makes
// SQLite's planner scan an index in order rather than seek the ranges that an
// OR joins (a text seek's), sorting the few rows they hold.
std::string LimitedText(const std::string& query, int rowCount) {
    return query + " LIMIT " + (rowCount == 1 ? "1" : kLimitParameter);
}

SqliteStatement PrepareWithLimit(sqlite3* pDb, const std::string& query, int rowCount) {
    int nCode = SQLITE_OK;
    const char* pTail = nullptr;
    // pTail points into the text, so the text must outlive the checks below.
    const std::string limited = LimitedText(query, rowCount);
    SqliteStatement statement = PrepareFirst(pDb, limited, nCode, pTail);
    if (nCode != SQLITE_OK || !statement ||
        (pTail != nullptr && !IsOnlyBlanksAndSemicolons(pTail)) ||
        sqlite3_stmt_isexplain(statement.get()) != 0) {
        return nullptr;
    }
    return statement;
}

// query prepared as given; throws DatabaseError when it does not prepare or
// is not exactly one statement (blanks and semicolons may follow it).
SqliteStatement PrepareAsGiven(sqlite3* pDb, const std::string& query) {
    int nCode = SQLITE_OK;
    const char* pTail = nullptr;
    SqliteStatement statement = PrepareFirst(pDb, query, nCode, pTail);
    if (nCode != SQLITE_OK) {
        ThrowError(pDb, nCode);
    }
    if (!statement) {
        throw DatabaseError("The query text holds no SQL statement", sqlite3_errstr(SQLITE_MISUSE),
                            kSource);
    }
    if (pTail != nullptr && !IsOnlyBlanksAndSemicolons(pTail)) {
        throw DatabaseError("The query text holds more than one SQL statement",
                            sqlite3_errstr(SQLITE_MISUSE), kSource);
    }
    return statement;
}

// True when a column's declared type names a date or a time (DATE, TIME,
// DATETIME, TIMESTAMP ...): SQLite keeps such values as text.
bool IsDateType(const char* pDeclaredType) {
    if (pDeclaredType == nullptr) {
        return false;
    }
    const std::string_view type = pDeclaredType;
    for (const std::string_view word : {"date", "time"}) {
        for (std::size_t i = 0; i + word.size() <= type.size(); ++i) {
            if (EqualsIgnoringCase(type.substr(i, word.size()), word)) {
                return true;
            }
        }
    }
    return false;
}

// The text of a date or time column as a date when it reads back as exactly
// the same text: a bound date is written as that text again, so the server
// compares it with the stored value unchanged. Any other text stays text.
void TextToDate(Variant& value) {
    DateTime date;
    if (Variant::ParseDateText(value.GetText(), date)) {
        Variant dateValue = Variant::FromDate(date);
        if (dateValue.ToText() == value.GetText()) {
            value = dateValue;
        }
    }
}

// Column nColumn of the current row into value, its storage kept where the
// type stays. bDateColumn: the column's declared type names a date or a time
// (IsDateType).
void ReadColumn(sqlite3_stmt* pStatement, int nColumn, bool bDateColumn, Variant& value) {
    switch (sqlite3_column_type(pStatement, nColumn)) {
        case SQLITE_INTEGER:
            value.AssignI8(sqlite3_column_int64(pStatement, nColumn));
            return;
        case SQLITE_FLOAT:
            value.AssignR8(sqlite3_column_double(pStatement, nColumn));
            return;
        case SQLITE_TEXT: {
            // The text first, then its length in that encoding, as SQLite asks.
            const auto* pText =
                reinterpret_cast<const char*>(sqlite3_column_text(pStatement, nColumn));
            const auto nBytes = static_cast<std::size_t>(sqlite3_column_bytes(pStatement, nColumn));
            value.AssignText(pText != nullptr ? std::string_view(pText, nBytes)
                                              : std::string_view());
            if (bDateColumn) {
                TextToDate(value);
            }
            return;
        }
        case SQLITE_BLOB: {
            const auto* pBytes =
                static_cast<const std::uint8_t*>(sqlite3_column_blob(pStatement, nColumn));
            const auto nBytes = static_cast<std::size_t>(sqlite3_column_bytes(pStatement, nColumn));
            value.AssignBytes(pBytes, pBytes != nullptr ? nBytes : 0);
            return;
        }
        default:
            value = Variant();  // SQL NULL
            return;
    }
}

// Binds value to parameter nIndex (from 1) with the SQLite type of its
// variant type. Exact numbers go as their text, which SQLite compares with a
// numeric column by the column's affinity; dates as the text they were read from.
int BindValue(sqlite3_stmt* pStatement, int nIndex, const Variant& value) {
    switch (value.GetType()) {
        case VariantType::Empty:
            return sqlite3_bind_null(pStatement, nIndex);
        case VariantType::Bool:
        case VariantType::UI1:
        case VariantType::I2:
        case VariantType::I4:
        case VariantType::I8:
            return sqlite3_bind_int64(pStatement, nIndex, value.ToI8());
        case VariantType::R4:
        case VariantType::R8:
            return sqlite3_bind_double(pStatement, nIndex, value.ToR8());
        case VariantType::Bytes: {
            const std::vector<std::uint8_t>& bytes = value.GetBytes();
            // SQLite binds a blob without a data pointer as NULL: x'' is a
            // zero blob of no bytes.
            if (bytes.empty()) {
                return sqlite3_bind_zeroblob(pStatement, nIndex, 0);
            }
            return sqlite3_bind_blob64(pStatement, nIndex, bytes.data(), bytes.size(),
                                       SQLITE_TRANSIENT);
        }
        case VariantType::Text: {
            const std::string& text = value.GetText();
            return sqlite3_bind_text64(pStatement, nIndex, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        case VariantType::Currency:
        case VariantType::Decimal:
        case VariantType::Date: {
            const std::string text = value.ToText();
            return sqlite3_bind_text64(pStatement, nIndex, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    return SQLITE_MISUSE;
}

}  // namespace

struct CSQLiteTableDoc::Impl {
    SqliteConnection pDb;
    // Statements run before, kept prepared; emptied before the connection closes.
    CSqliteStatementCache prepared{kCachedStatements};
    SqliteStatement pStatement;
    std::string strStatementKey;           // what the open statement is kept under when it closes
    std::vector<std::string> columnNames;  // of the open query; storage kept for the next
    std::vector<bool> dateColumns;         // declared as a date or time, read once per query
    bool bOnRow = false;
    // Callers ask for the same names in the same order on every row (and on
    // the first row of every query): the names asked so far, with their
    // columns, are matched exactly, in turn, before any search.
    struct Lookup {
        std::string strName;
        int nColumn;
    };
    std::vector<Lookup> lookups;
    std::size_t nNextLookup = 0;  // the entry the next call is expected to ask for
    // Set by Cancel from any thread; the busy handler gives up when it sees it.
    std::atomic<bool> bCancelled{false};
    std::chrono::milliseconds busyTimeout{kDefaultBusyTimeout};
    std::chrono::steady_clock::time_point busySince;

    // SQLite's busy handler: waits for another connection's lock in short
    // steps, up to busyTimeout, and stops at once when the query is
    // cancelled (sqlite3_interrupt does not end a busy wait).
    static int OnBusy(void* pContext, int nCount) {
        auto& impl = *static_cast<Impl*>(pContext);
        const auto now = std::chrono::steady_clock::now();
        if (nCount == 0) {
            impl.busySince = now;
        }
        if (impl.bCancelled || now - impl.busySince >= impl.busyTimeout) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 1;
    }

    // The index of the column called name (any case), or -1.
    int FindColumn(const std::string& name) {
        if (nNextLookup < lookups.size() && lookups[nNextLookup].strName == name) {
            return lookups[nNextLookup++].nColumn;
        }
        const int nColumn = SearchColumn(name);
        lookups.resize(nNextLookup);
        lookups.push_back(Lookup{name, nColumn});
        ++nNextLookup;
        return nColumn;
    }
    // The first column called name (any case), or -1.
    int SearchColumn(const std::string& name) const {
        for (std::size_t i = 0; i < columnNames.size(); ++i) {
            if (EqualsIgnoringCase(columnNames[i], name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // nColumn, found for name; an unknown name (-1) is a failure.
    static int ColumnOrThrow(int nColumn, const std::string& name) {
        if (nColumn < 0) {
            throw DatabaseError("No column named \"" + name + "\" in the result",
                                sqlite3_errstr(SQLITE_ERROR), kSource);
        }
        return nColumn;
    }

    // Steps to the next row.
    void Step() {
        int nCode = sqlite3_step(pStatement.get());
        if (nCode == SQLITE_ROW) {
            bOnRow = true;
            nNextLookup = 0;
        } else if (nCode == SQLITE_DONE) {
            bOnRow = false;
        } else {
            bOnRow = false;
            ThrowError(pDb.get(), nCode);
        }
    }
};

CSQLiteTableDoc::CSQLiteTableDoc(const std::string& path, std::chrono::milliseconds busyTimeout)
    : m_strPath(path), m_busyTimeout(busyTimeout), m_pImpl(std::make_unique<Impl>()) {
    const SQLiteFileFacts facts = InspectSQLiteFile(path);
    if (facts.bWalMode && !facts.bWalExists && !facts.bShmExists) {
        // No connection has the file open and its log holds nothing, yet a
        // read-only open would create "-wal" and "-shm" beside it (and fail
        // in a folder it cannot write): read the file alone.
        m_strOpenNotice = kImmutableNotice;
        OpenOrThrow(ImmutableUri(path), SQLITE_OPEN_URI);
        return;
    }
    const int nCode = TryOpen(path, 0);
    if (nCode == SQLITE_OK) {
        return;
    }
    // A hot journal needs a rollback and a write-ahead log its index; a
    // read-only connection may be unable to do either.
    const int nPrimary = nCode & 0xFF;
    if (nPrimary == SQLITE_READONLY || nPrimary == SQLITE_CANTOPEN) {
        m_strOpenNotice = facts.bJournalExists ? kHotJournalNotice
                          : facts.bWalMode     ? kUnreadLogNotice
                                               : kImmutableNotice;
        OpenOrThrow(ImmutableUri(path), SQLITE_OPEN_URI);
        return;
    }
    ThrowOpenError(nCode);
}

int CSQLiteTableDoc::TryOpen(const std::string& strName, int nExtraFlags) {
    m_pImpl->pDb.reset();
    sqlite3* pDb = nullptr;
    // NOMUTEX: a document is used by one thread at a time (the window layer
    // hands each call to its worker and waits for it), so the connection's
    // own mutex around every sqlite3_column_* call is pure cost. Cancel's
    // sqlite3_interrupt is safe from any thread without it.
    int nCode = sqlite3_open_v2(strName.c_str(), &pDb,
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | nExtraFlags, nullptr);
    m_pImpl->pDb.reset(pDb);
    if (nCode != SQLITE_OK) {
        return RememberOpenError(nCode);
    }
    sqlite3_extended_result_codes(pDb, 1);
    m_pImpl->busyTimeout = m_busyTimeout;
    sqlite3_busy_handler(pDb, &Impl::OnBusy, m_pImpl.get());
    // Reading the schema here makes a file that is not a database fail now, not later.
    nCode = sqlite3_exec(pDb, CCatalogue::kSQLiteViews, nullptr, nullptr, nullptr);
    if (nCode != SQLITE_OK) {
        return RememberOpenError(nCode);
    }
    // Nothing but reading from here on, the TEMP schema included.
    nCode = sqlite3_exec(pDb, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    if (nCode != SQLITE_OK) {
        return RememberOpenError(nCode);
    }
    return SQLITE_OK;
}

int CSQLiteTableDoc::RememberOpenError(int nCode) {
    sqlite3* pDb = m_pImpl->pDb.get();
    m_strOpenError = pDb != nullptr ? sqlite3_errmsg(pDb) : sqlite3_errstr(nCode);
    m_pImpl->pDb.reset();
    return nCode;
}

void CSQLiteTableDoc::OpenOrThrow(const std::string& strName, int nExtraFlags) {
    const int nCode = TryOpen(strName, nExtraFlags);
    if (nCode != SQLITE_OK) {
        ThrowOpenError(nCode);
    }
}

void CSQLiteTableDoc::ThrowOpenError(int nCode) const {
    throw DatabaseError(m_strPath + ": " + m_strOpenError, sqlite3_errstr(nCode), kSource);
}

CSQLiteTableDoc::~CSQLiteTableDoc() = default;

bool CSQLiteTableDoc::DoOpen(const std::string& query, const QueryParameters* pParameters,
                             int rowCount) {
    // A statement a failed open left behind goes back to the cache first.
    DoClose();
    static const QueryParameters kNone;
    const QueryParameters& parameters = pParameters != nullptr ? *pParameters : kNone;
    m_pImpl->bCancelled = false;
    sqlite3* pDb = m_pImpl->pDb.get();
    // A query with a row limit is prepared with the limit appended.
    std::string strKey = (rowCount == 1  ? "one row:"
                          : rowCount > 0 ? "limited:"
                                         : "as given:") +
                         query;
    SqliteStatement statement = m_pImpl->prepared.Take(strKey);
    if (!statement && rowCount > 0) {
        statement = PrepareWithLimit(pDb, query, rowCount);
    }
    if (!statement) {
        statement = PrepareAsGiven(pDb, query);
    }
    sqlite3_stmt* pStatement = statement.get();
    // Zero when the limit did not make it into the statement (a line comment
    // at the end of the query swallows it); the steps keep the limit then.
    const int nLimitIndex = sqlite3_bind_parameter_index(pStatement, kLimitParameter);
    const int nMarkers = sqlite3_bind_parameter_count(pStatement) - (nLimitIndex > 0 ? 1 : 0);
    if (nMarkers != static_cast<int>(parameters.size())) {
        throw DatabaseError("The query text has " + std::to_string(nMarkers) +
                                " parameter markers for " + std::to_string(parameters.size()) +
                                " values",
                            sqlite3_errstr(SQLITE_RANGE), kSource);
    }
    for (int i = 0; i < nMarkers; ++i) {
        const int nCode = BindValue(pStatement, i + 1, parameters[static_cast<std::size_t>(i)]);
        if (nCode != SQLITE_OK) {
            ThrowError(pDb, nCode);
        }
    }
    if (nLimitIndex > 0) {
        const int nCode = sqlite3_bind_int(pStatement, nLimitIndex, rowCount);
        if (nCode != SQLITE_OK) {
            ThrowError(pDb, nCode);
        }
    }
    m_pImpl->pStatement = std::move(statement);
    m_pImpl->strStatementKey = std::move(strKey);
    m_pImpl->Step();
    // The names are read after the first step: when another connection changed
    // the schema, that step prepares the statement again, columns and all.
    // The names asked before stay matched while the columns are named as
    // before: the paging queries of one view all return the same columns.
    const auto nColumns = static_cast<std::size_t>(sqlite3_column_count(pStatement));
    bool bSameNames = nColumns == m_pImpl->columnNames.size();
    m_pImpl->columnNames.resize(nColumns);
    m_pImpl->dateColumns.resize(nColumns);
    for (std::size_t i = 0; i < nColumns; ++i) {
        const char* pName = sqlite3_column_name(pStatement, static_cast<int>(i));
        const std::string_view name = pName != nullptr ? pName : "";
        if (m_pImpl->columnNames[i] != name) {
            m_pImpl->columnNames[i].assign(name);
            bSameNames = false;
        }
        m_pImpl->dateColumns[i] =
            IsDateType(sqlite3_column_decltype(pStatement, static_cast<int>(i)));
    }
    if (!bSameNames) {
        m_pImpl->lookups.clear();
    }
    m_pImpl->nNextLookup = 0;
    return m_pImpl->bOnRow;
}

void CSQLiteTableDoc::DoClose() {
    if (m_pImpl->pStatement) {
        m_pImpl->prepared.Keep(std::move(m_pImpl->strStatementKey), std::move(m_pImpl->pStatement));
    }
    m_pImpl->bOnRow = false;
}

Variant CSQLiteTableDoc::DoGetFieldValue(const std::string& fieldName) {
    Variant value;
    DoReadFieldValue(m_pImpl->ColumnOrThrow(m_pImpl->FindColumn(fieldName), fieldName), value);
    return value;
}

int CSQLiteTableDoc::DoGetFieldIndex(const std::string& fieldName) {
    return m_pImpl->ColumnOrThrow(m_pImpl->FindColumn(fieldName), fieldName);
}

void CSQLiteTableDoc::DoReadFieldValue(int nField, Variant& value) {
    Impl& impl = *m_pImpl;
    if (nField < 0 || nField >= static_cast<int>(impl.dateColumns.size())) {
        ThrowUnknownFieldIndex(nField, kSource);
    }
    ReadColumn(impl.pStatement.get(), nField, impl.dateColumns[static_cast<std::size_t>(nField)],
               value);
}

void CSQLiteTableDoc::ReleasePreparedStatements() {
    m_pImpl->prepared.Clear();
}

std::size_t CSQLiteTableDoc::GetPreparedCount() const {
    return m_pImpl->prepared.GetSize();
}

// The plan of the text OpenBoundQuery would prepare (the limit appended),
// its values bound: they can change the plan. A text whose plan cannot be
// read so is Unknown; a plan of one step that searches is Search.
IndexUse CSQLiteTableDoc::ExplainIndexUse(const std::string& query,
                                          const QueryParameters& parameters, int rowCount) {
    sqlite3* pDb = m_pImpl->pDb.get();
    const std::string text =
        "EXPLAIN QUERY PLAN " + (rowCount > 0 ? LimitedText(query, rowCount) : query);
    int nCode = SQLITE_OK;
    const char* pTail = nullptr;
    SqliteStatement statement = PrepareFirst(pDb, text, nCode, pTail);
    if (nCode != SQLITE_OK || !statement ||
        (pTail != nullptr && !IsOnlyBlanksAndSemicolons(pTail))) {
        return IndexUse::Unknown;
    }
    sqlite3_stmt* pStatement = statement.get();
    const int nLimitIndex = sqlite3_bind_parameter_index(pStatement, kLimitParameter);
    const int nMarkers = sqlite3_bind_parameter_count(pStatement) - (nLimitIndex > 0 ? 1 : 0);
    if (nMarkers != static_cast<int>(parameters.size())) {
        return IndexUse::Unknown;
    }
    for (int i = 0; i < nMarkers; ++i) {
        if (BindValue(pStatement, i + 1, parameters[static_cast<std::size_t>(i)]) != SQLITE_OK) {
            return IndexUse::Unknown;
        }
    }
    if (nLimitIndex > 0 && sqlite3_bind_int(pStatement, nLimitIndex, rowCount) != SQLITE_OK) {
        return IndexUse::Unknown;
    }
    std::vector<std::vector<std::string>> steps;
    while ((nCode = sqlite3_step(pStatement)) == SQLITE_ROW) {
        const auto* pDetail = reinterpret_cast<const char*>(sqlite3_column_text(pStatement, 3));
        steps.push_back({pDetail != nullptr ? pDetail : ""});
    }
    if (nCode != SQLITE_DONE) {
        return IndexUse::Unknown;
    }
    return ReadPlan(PlanDialect::Sqlite, steps);
}

KeyFacts CSQLiteTableDoc::DescribeKey(const std::string& strTable, const std::string& strKey) {
    return DescribeSqliteKey(m_pImpl->pDb.get(), strTable, strKey);
}

namespace {

// The first column of every row of the open query, as text.
std::vector<std::string> ReadFirstColumn(CTableDoc& doc) {
    std::vector<std::string> values;
    while (!doc.IsEOF()) {
        values.push_back(doc.GetFieldValue("name").ToText());
        doc.MoveNext();
    }
    doc.CloseQuery();
    return values;
}

}  // namespace

bool CSQLiteTableDoc::ReadTableNames(std::vector<std::string>& names) {
    OpenQuery(
        "SELECT name FROM main.sqlite_schema WHERE type IN ('table', 'view')"
        " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
        0);
    names = ReadFirstColumn(*this);
    return true;
}

bool CSQLiteTableDoc::ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) {
    OpenBoundQuery("SELECT name FROM pragma_table_info(?, 'main') ORDER BY cid",
                   {Variant::FromText(strTable)}, 0);
    names = ReadFirstColumn(*this);
    return true;
}

void CSQLiteTableDoc::Cancel() noexcept {
    m_pImpl->bCancelled = true;
    sqlite3_interrupt(m_pImpl->pDb.get());
}

bool CSQLiteTableDoc::DoMoveNext() {
    m_pImpl->Step();
    return m_pImpl->bOnRow;
}

}  // namespace rowdeck
