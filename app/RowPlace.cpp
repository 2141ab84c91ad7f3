// CRowPlace: the total and the rank of the first row, each counted once per settings and page.
#include "app/RowPlace.h"

#include <QLocale>

#include "app/WorkerTableDoc.h"
#include "core/Text.h"
#include "datasource/QueryDialect.h"
#include "datasource/QueryPlan.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"
#include "engine/SqlTextScan.h"

namespace rowdeck {

namespace {

// Count starts up to two background counts, one for the view's total and one for the rows before
// the first row on screen; their signals fill m_place, and Changed tells listeners to read it
// again. TotalView and RankView turn settings into text keys that decide whether a known number
// still holds. The total moves through m_totalState from a count to an estimate, or is left out.
// The static builders make SQL and parameters in pairs: values must stand in the order of the
// query's markers.
QString Number(std::int64_t n) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(n));
}

// Typed SQL in parentheses; the line feed ends a line comment it may end with.
std::string Enclosed(const std::string& strSql) {
    return "(" + strSql + "\n)";
}

// The data source that does the work, under the one that runs it on the worker.
CTableDoc& TargetOf(CTableDoc& document) {
    auto* pWorker = dynamic_cast<CWorkerTableDoc*>(&document);
    return pWorker != nullptr ? pWorker->GetTarget() : document;
}

// What follows ORDER BY to skip the rows a parameter counts and take the
// next one: LIMIT where the DBMS has it (SQLite, PostgreSQL, MySQL, MariaDB),
// the standard OFFSET ... FETCH elsewhere (SQL Server, Oracle, DB2).
std::string OffsetClause(CTableDoc& document) {
    // A source that is not a CSQLTableDoc takes the LIMIT form. Both forms hold one marker, the
    // offset, so JumpParameters fits either.
    if (auto* pOdbc = dynamic_cast<CSQLTableDoc*>(&TargetOf(document));
        pOdbc != nullptr && pOdbc->GetDialect().GetRowLimitStyle() != RowLimitStyle::LimitClause) {
        return " OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY";
    }
    return " LIMIT 1 OFFSET ?";
}

}  // namespace

CRowPlace::CRowPlace(const CRowCounter::SourceFactory& factory, std::string strEstimateQuery,
                     QObject* pParent)
    : QObject(pParent),
      m_totalCounter(factory),
      m_rankCounter(factory),
      m_strEstimateQuery(std::move(strEstimateQuery)) {
    connect(&m_totalCounter, &CRowCounter::Finished, this, &CRowPlace::OnTotalFinished);
    connect(&m_totalCounter, &CRowCounter::Failed, this, [this] { OnTotalMissed(); });
    connect(&m_totalCounter, &CRowCounter::TimedOut, this, &CRowPlace::OnTotalMissed);
    // The counter gives the rows before the first one, so 10 becomes rank 11. The rank is also
    // kept with its key, so Count can show the same page again without a query.
    connect(&m_rankCounter, &CRowCounter::Finished, this, [this](qint64 nBefore) {
        m_place.nFirst = nBefore + 1;
        m_strKnownRankView = m_strRankView;
        m_nKnownFirst = *m_place.nFirst;
        emit Changed();
    });
    const auto rankMissed = [this] { emit Changed(); };
    connect(&m_rankCounter, &CRowCounter::Failed, this, rankMissed);
    connect(&m_rankCounter, &CRowCounter::TimedOut, this, rankMissed);
}

// The sort order is left out, since it does not change how many rows there are: sorting anew keeps
// the total.
std::string CRowPlace::TotalView(const ViewSettings& settings) {
    return settings.strTable + '\n' + settings.strWhere + '\n' + settings.rowFilter.strReadable;
}

std::string CRowPlace::RankView(const Page& page) {
    // The page's size is left out, as the rank does not depend on how many rows follow the first.
    const ViewSettings& settings = page.settings;
    return TotalView(settings) + '\n' + settings.strDataField + '\n' + settings.strOrderBy + '\n' +
           std::to_string(page.nFirstData);
}

std::string CRowPlace::Signature(const Page& page) {
    return RankView(page) + '\n' + std::to_string(page.nRows);
}

// The last known rank and its key survive this call; only the rank on show and a running rank
// count are dropped.
void CRowPlace::Forget(const ViewSettings& settings) {
    m_rankCounter.Cancel();
    m_strRankView.clear();
    const bool bChanged = m_place.nFirst.has_value() || m_place.nRows != 0;
    m_place.nFirst.reset();
    m_place.nRows = 0;
    // A total left out for the same table and filter stays left out, so a slow count is not tried
    // again at every move.
    if (TotalView(settings) != m_strTotalView && m_totalState != TotalState::None) {
        m_totalCounter.Cancel();
        m_totalState = TotalState::None;
        m_strTotalView.clear();
        m_place.nTotal.reset();
        m_place.bApproximate = false;
        emit Changed();
        return;
    }
    if (bChanged) {
        emit Changed();
    }
}

void CRowPlace::Count(const Page& page) {
    Forget(page.settings);
    m_place.nRows = page.nRows;
    if (m_totalState == TotalState::None) {
        CountTotal(page.settings);
    }
    if (page.nRows > 0 && RankView(page) == m_strKnownRankView) {
        m_place.nFirst = m_nKnownFirst;
    } else if (page.nRows > 0) {
        // The query and its parameters must get the same flag, as it decides both the condition
        // and the number of markers.
        const bool bKeyNull = page.varFirstKey.IsEmpty();
        m_strRankView = RankView(page);
        m_rankCounter.Start(RankQuery(page.settings, bKeyNull),
                            RankParameters(page.settings, page.nFirstData, bKeyNull), m_limit);
    }
    emit Changed();
}

void CRowPlace::CountTotal(const ViewSettings& settings) {
    m_strTotalView = TotalView(settings);
    // The table and the filter flag are kept because OnTotalMissed gets no settings and needs both
    // to choose the estimate.
    m_strTable = settings.strTable;
    m_bFiltered = !settings.strWhere.empty() || !settings.rowFilter.IsEmpty();
    m_totalState = TotalState::Counting;
    m_totalCounter.Start(
        CRowCounter::CountQuery(settings.strTable, settings.strWhere, settings.rowFilter),
        settings.rowFilter.values, m_limit);
}

void CRowPlace::OnTotalFinished(qint64 nRows) {
    // This must read the state before the next line overwrites it: Estimating is the only sign
    // that the number is an estimate.
    m_place.bApproximate = m_totalState == TotalState::Estimating;
    m_totalState = TotalState::Known;
    m_place.nTotal = nRows;
    emit Changed();
}

// A count that failed or took too long: the estimate, where there is one.
void CRowPlace::OnTotalMissed() {
    // An estimate covers the whole table, so a filtered view gets none. A failed estimate arrives
    // here in state Estimating and falls through to LeftOut, so it is not asked for twice. The
    // estimate gets the full time limit anew.
    if (m_totalState == TotalState::Counting && !m_bFiltered && !m_strEstimateQuery.empty()) {
        m_totalState = TotalState::Estimating;
        m_totalCounter.Start(m_strEstimateQuery, {Variant::FromText(UnquoteIdentifier(m_strTable))},
                             m_limit);
        return;
    }
    m_totalState = TotalState::LeftOut;
    emit Changed();
}

void CRowPlace::Cancel() {
    if (m_totalState == TotalState::Counting || m_totalState == TotalState::Estimating) {
        m_totalCounter.Cancel();
        // LeftOut rather than None: None would make the next Count start the total again for the
        // same settings.
        m_totalState = TotalState::LeftOut;
    }
    m_rankCounter.Cancel();
    emit Changed();
}

bool CRowPlace::IsCounting() const {
    return m_totalCounter.IsRunning() || m_rankCounter.IsRunning();
}

QString CRowPlace::Text(const Place& place) {
    const QString strTotal =
        place.nTotal
            ? (place.bApproximate ? QStringLiteral("about ") : QString()) + Number(*place.nTotal)
            : QString();
    if (place.nRows == 0) {
        return place.nTotal && *place.nTotal == 0 ? QStringLiteral("No rows") : QString();
    }
    if (place.nFirst) {
        // The last rank is inclusive: first row 412,345 with 46 rows on screen ends at 412,390.
        const QString strRows =
            QStringLiteral("Rows %1–%2")
                .arg(Number(*place.nFirst), Number(*place.nFirst + place.nRows - 1));
        return place.nTotal ? strRows + QStringLiteral(" of ") + strTotal : strRows;
    }
    if (place.nTotal) {
        return strTotal + QStringLiteral(" rows");
    }
    return QString();
}

// Under DESC the browse order is the ascending one reversed: the rows before
// a row are those after it ascending, and the NULL keys come last.
std::string CRowPlace::RankQuery(const ViewSettings& settings, bool bKeyNull) {
    const SortClause sort = SplitSortDirection(settings.strOrderBy);
    const std::string strKey = Enclosed(sort.strExpression);
    const std::string& strData = settings.strDataField;
    const std::string strLess = sort.bDescending ? " > " : " < ";
    std::string strBefore;
    // Ascending, only NULL keys with a smaller data value come before a NULL key. Descending,
    // every row with a key comes before it too.
    if (bKeyNull) {
        strBefore = strKey + " IS NULL AND " + strData + strLess + "?";
        if (sort.bDescending) {
            strBefore = strKey + " IS NOT NULL OR (" + strBefore + ")";
        }
    } else {
        // The anchor stands twice in the condition and the data value is compared once more, which
        // makes the three markers RankParameters fills.
        const std::string strAnchorKey =
            "(SELECT " + strKey + " FROM " + settings.strTable + " WHERE " + strData + " = ?)";
        strBefore = strKey + strLess + strAnchorKey + " OR (" + strKey + " = " + strAnchorKey +
                    " AND " + strData + strLess + "?)";
        // A comparison with NULL is never true, so ascending must add the NULL keys by name;
        // descending they come last and rightly drop out. With keys NULL, 5, 5, 9 and data values
        // 1 to 4, row 3 has two rows before it ascending and one descending.
        if (!sort.bDescending) {
            strBefore = strKey + " IS NULL OR " + strBefore;
        }
    }
    const std::string strWhere = CRowCounter::WhereClause(settings.strWhere, settings.rowFilter);
    // The outer parentheses keep the ORs of the condition from reaching past the filter.
    return "SELECT COUNT(*) AS RowCount FROM " + settings.strTable + strWhere +
           (strWhere.empty() ? " WHERE (" : " AND (") + strBefore + ")";
}

std::string CRowPlace::JumpQuery(const ViewSettings& settings, CTableDoc& document) {
    const SortClause sort = SplitSortDirection(settings.strOrderBy);
    const std::string strKey = Enclosed(sort.strExpression);
    const std::string strDirection = sort.bDescending ? " DESC" : "";
    std::string strQuery = "SELECT " + settings.strDataField + ", " + strKey + " AS " + kJumpKey +
                           " FROM " + settings.strTable;
    strQuery += CRowCounter::WhereClause(settings.strWhere, settings.rowFilter);
    // DBMSs differ in where they sort NULL, so the CASE fixes it. The direction goes on all three
    // terms, making DESC the exact reverse, and the order must stay that of RankQuery or a jump
    // lands on another rank.
    return strQuery + " ORDER BY CASE WHEN " + strKey + " IS NULL THEN 0 ELSE 1 END" +
           strDirection + ", " + strKey + strDirection + ", " + settings.strDataField +
           strDirection + OffsetClause(document);
}

std::string CRowPlace::EstimateQuery(CTableDoc& document) {
    CTableDoc& target = TargetOf(document);
    if (dynamic_cast<CSQLiteTableDoc*>(&target) != nullptr) {
        // The stat text begins with the row count and CAST keeps only that leading number: "10000
        // 12 1" gives 10000. A table may have a row for each index, hence MAX.
        return "SELECT MAX(CAST(stat AS INTEGER)) AS RowCount FROM sqlite_stat1"
               " WHERE tbl = ? COLLATE NOCASE";
    }
    const auto* pOdbc = dynamic_cast<CSQLTableDoc*>(&target);
    switch (pOdbc != nullptr ? pOdbc->GetDialect().GetPlanDialect() : PlanDialect::None) {
        case PlanDialect::PostgreSql:
            // reltuples is -1 for a table never vacuumed or analysed.
            return "SELECT CAST(reltuples AS BIGINT) AS RowCount FROM pg_class"
                   " WHERE oid = to_regclass(quote_ident(?)) AND reltuples >= 0";
        case PlanDialect::MySql:
            return "SELECT TABLE_ROWS AS RowCount FROM information_schema.TABLES"
                   " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?";
        default:
            // An empty query makes OnTotalMissed leave the total out at once.
            return std::string();
    }
}

QueryParameters CRowPlace::RankParameters(const ViewSettings& settings, std::int64_t nData,
                                          bool bKeyNull) {
    QueryParameters parameters = settings.rowFilter.values;
    // With two filter values and a key that is not NULL, this gives five parameters, the filter's
    // first because its clause stands first in the query.
    parameters.insert(parameters.end(), bKeyNull ? 1 : 3, Variant::FromI8(nData));
    return parameters;
}

QueryParameters CRowPlace::JumpParameters(const ViewSettings& settings, std::int64_t nBefore) {
    QueryParameters parameters = settings.rowFilter.values;
    // The offset goes last, as its marker ends the query; 10 here reads the row of rank 11.
    parameters.push_back(Variant::FromI8(nBefore));
    return parameters;
}

}  // namespace rowdeck
