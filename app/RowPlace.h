// CRowPlace: where the page on screen stands in its view: the ranks of its rows and the total.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "app/RowCounter.h"
#include "core/Variant.h"
#include "engine/ViewSettings.h"

namespace rowdeck {

// Counts, on two connections of its own (one for the total, one for the
// rank of the first row), what the status bar says of the place: "Rows
// 412,345–412,390 of 1,000,000". Each count has a time limit; a count that
// passes it is left out rather than waited for. A total that cannot be
// counted in time comes from the DBMS's estimate where it has one and the
// view has no filter, and is then marked approximate. Nothing it shows is
// stale: Forget drops the rank at once, and a total of other settings too.
class CRowPlace : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{2000};
    // The data sources it opens (the factory is called this many times).
    static constexpr int kConnections = 2;

    // What is known of the place; a part that is not known is missing.
    struct Place {
        std::optional<std::int64_t> nFirst;  // the rank of the first row on screen, from 1
        int nRows = 0;                       // the rows on screen
        std::optional<std::int64_t> nTotal;  // the rows of the view
        bool bApproximate = false;           // nTotal is the DBMS's estimate
    };

    // What the view shows after a move.
    struct Page {
        ViewSettings settings;
        int nRows = 0;
        std::int64_t nFirstData = 0;  // the data value of the first row on screen
        Variant varFirstKey;          // its sort key; empty for NULL
    };

    // strEstimateQuery: SQL with one parameter, the table as the view names
    // it, that gives the DBMS's estimate of the table's rows as RowCount;
    // empty where the DBMS keeps none.
    CRowPlace(const CRowCounter::SourceFactory& factory, std::string strEstimateQuery,
              QObject* pParent = nullptr);

    // A move or a change of the view begins or ended: the rank goes, and the
    // total too unless it belongs to settings (table and filter).
    void Forget(const ViewSettings& settings);
    // Counts what is not known yet of page's place.
    void Count(const Page& page);
    // What tells one page from another: its settings, its first row and its size.
    static std::string Signature(const Page& page);
    // Stops both counts; what they would have found stays left out until
    // the settings change.
    void Cancel();
    bool IsCounting() const;
    const Place& Get() const { return m_place; }
    void SetTimeLimit(std::chrono::milliseconds limit) { m_limit = limit; }

    // The status bar's text of place: "Rows 11–20 of 10,000", "Rows 11–20",
    // "10,000 rows", "about" before an estimate; empty when nothing is known.
    static QString Text(const Place& place);

    // The query that counts the rows before the row (nData, its key NULL
    // when bKeyNull) in the browse order of settings: the rows with a NULL
    // key by data field, then the rest by key and data field. The row's key
    // is read on the server by its data field; its parameters are the filter
    // row's values, then nData, once with a NULL key, three times otherwise.
    static std::string RankQuery(const ViewSettings& settings, bool bKeyNull);
    static QueryParameters RankParameters(const ViewSettings& settings, std::int64_t nData,
                                          bool bKeyNull);
    // The query that reads the data value (as the data field's name) and the
    // sort key (as RowdeckKey) of the row with one parameter's number of rows
    // before it in the browse order of settings, in the dialect of document.
    // It limits itself to that one row: it runs without a row count.
    static std::string JumpQuery(const ViewSettings& settings, CTableDoc& document);
    static QueryParameters JumpParameters(const ViewSettings& settings, std::int64_t nBefore);
    // The estimate query of the constructor for the DBMS behind document:
    // SQLite's sqlite_stat1 (after ANALYZE), PostgreSQL's pg_class.reltuples
    // (kept by VACUUM and ANALYZE), MySQL's and MariaDB's TABLE_ROWS; empty
    // for the others. Each takes the table's name without its quotes.
    static std::string EstimateQuery(CTableDoc& document);
    static constexpr const char* kJumpKey = "RowdeckKey";

  signals:
    void Changed();

  private:
    enum class TotalState { None, Counting, Estimating, Known, LeftOut };

    // What a total belongs to: the table and the filter.
    static std::string TotalView(const ViewSettings& settings);
    // What a rank belongs to: every setting and the first row.
    static std::string RankView(const Page& page);
    void CountTotal(const ViewSettings& settings);
    void OnTotalFinished(qint64 nRows);
    void OnTotalMissed();

    CRowCounter m_totalCounter;
    CRowCounter m_rankCounter;
    std::string m_strEstimateQuery;
    std::chrono::milliseconds m_limit = kDefaultTimeLimit;
    Place m_place;
    TotalState m_totalState = TotalState::None;
    std::string m_strTotalView;  // the settings the total belongs to
    std::string m_strTable;      // the table whose rows the estimate is asked for
    bool m_bFiltered = false;
    std::string m_strRankView;       // the page whose rank is counted
    std::string m_strKnownRankView;  // the last page whose rank came, and its rank
    std::int64_t m_nKnownFirst = 0;
};

}  // namespace rowdeck
