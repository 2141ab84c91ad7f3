// MoveBench: the measuring protocol of each move; moves are timed in pairs that undo each other.
#include "bench/MoveBench.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "bench/Sampler.h"

namespace rowdeck {

namespace {

constexpr int kPage = EngineSession::kPageRows;

void Expect(bool bCondition, const std::string& strWhat) {
    if (!bCondition) {
        throw std::runtime_error("unexpected page after " + strWhat);
    }
}

MoveFigure Figure(const std::string& strMove, const std::string& strDepth, const Sampler& engine,
                  const Sampler& raw, int nQueries) {
    MoveFigure figure;
    figure.nQueries = nQueries;
    figure.strMove = strMove;
    figure.strDepth = strDepth;
    figure.dEngineUs = engine.MedianMicros();
    figure.dRawUs = raw.MedianMicros();
    figure.nEngineSamples = engine.GetSampleCount();
    figure.nRawSamples = raw.GetSampleCount();
    return figure;
}

// The same sort key with its index: the order is the same, reading it is cheap.
SortKeySetup IndexedVariant(const SortKeySetup& key) {
    for (const SortKeySetup& candidate : BenchTable::SortKeys()) {
        if (candidate.strOrderBy == key.strOrderBy && candidate.bIndexed) {
            return candidate;
        }
    }
    return key;
}

// Moves and queries are timed in turns: two moves that undo each other, and
// each engine move with the raw query of the same rows, so that both sides of
// a ratio meet the same state of the machine (a busy neighbour, a core's
// clock), not medians taken a second apart. The turns stop when every sampler
// has samples and one of them has used its budget (the others, if they are
// much slower, need not run again just to give the fast one more samples).
template <typename... Samplers>
bool WantsAnotherTurn(const Samplers&... samplers) {
    return (!samplers.HasSamples() || ...) || (samplers.Wants() && ...);
}

template <typename Operation>
Sampler TimeAlone(double dBudget, Operation&& operation) {
    Sampler sampler(dBudget);
    while (sampler.Wants()) {
        sampler.Time(operation);
    }
    return sampler;
}

template <typename FirstOperation, typename SecondOperation>
std::pair<Sampler, Sampler> TimeInTurns(double dBudget, FirstOperation&& first,
                                        SecondOperation&& second) {
    std::pair<Sampler, Sampler> samplers{Sampler(dBudget), Sampler(dBudget)};
    while (WantsAnotherTurn(samplers.first, samplers.second)) {
        samplers.first.Time(first);
        samplers.second.Time(second);
    }
    return samplers;
}

}  // namespace

MoveBench::MoveBench(const std::string& strPath, std::int64_t nRows, const SortKeySetup& key,
                     Options options)
    : m_strPath(strPath),
      m_nRows(nRows),
      m_key(key),
      m_options(std::move(options)),
      m_raw(strPath, key),
      m_places(strPath, IndexedVariant(key)) {}

EngineSession& MoveBench::Session() {
    if (!m_pSession) {
        m_pSession = std::make_unique<EngineSession>(m_strPath, m_key, m_options.source);
    }
    return *m_pSession;
}

const std::vector<std::string>& MoveBench::AllDepths() {
    static const std::vector<std::string> depths = {"start", "middle", "end", "cliff"};
    return depths;
}

// The rank of the row with the largest Id (the last row inserted), kept far
// enough from both ends for a page on either side of it.
std::int64_t MoveBench::CliffRank() {
    const std::int64_t nRank = m_places.RankOf(m_places.PlaceOfData(m_nRows));
    return std::clamp<std::int64_t>(nRank, 2 * kPage, m_nRows - 2 * kPage - 1);
}

bool MoveBench::Wanted(const std::vector<std::string>& labels, const std::string& strLabel) const {
    return std::find(labels.begin(), labels.end(), strLabel) != labels.end();
}

MoveBench::Depth MoveBench::MakeDepth(const std::string& strLabel) {
    Depth depth;
    depth.strLabel = strLabel;
    depth.nRank = strLabel == "start"    ? 100
                  : strLabel == "middle" ? m_nRows / 2
                  : strLabel == "end"    ? m_nRows - 100
                                         : CliffRank();
    const std::vector<RowPlace> window = m_places.PlacesFrom(depth.nRank - kPage + 1, 2 * kPage);
    depth.top = window[0];
    depth.shiftedTop = window[1];
    depth.bottom = window[kPage - 1];
    depth.below = window[kPage];
    depth.nextBottom = window[2 * kPage - 1];
    return depth;
}

MoveFigures MoveBench::Run() {
    MoveFigures figures;
    figures.nRows = m_nRows;
    figures.key = m_key;
    figures.strKeysetPlan = m_raw.DescribeKeysetPlan();
    figures.strSkipReason = m_options.strSkipReason;
    figures.source = m_options.source;
    MeasureEnds(figures);
    for (const std::string& strLabel : AllDepths()) {
        if (!Wanted(m_options.depths, strLabel) && !Wanted(m_options.offsetDepths, strLabel)) {
            for (const char* pMove : {"GotoItem", "MoveNextPage", "MovePrevPage", "MoveNextItem",
                                      "MovePrevItem", "SeekItem", "Refresh"}) {
                Skip(pMove, strLabel, figures);
            }
            continue;
        }
        MeasureAtDepth(MakeDepth(strLabel), figures);
    }
    return figures;
}

void MoveBench::Skip(const std::string& strMove, const std::string& strDepth,
                     MoveFigures& figures) {
    MoveFigure figure;
    figure.strMove = strMove;
    figure.strDepth = strDepth;
    figure.bMeasured = false;
    figures.moves.push_back(figure);
}

void MoveBench::MeasureEnds(MoveFigures& figures) {
    if (!m_options.bEngine || !m_options.bEnds) {
        Skip("MoveHead", "start", figures);
        Skip("MoveTail", "end", figures);
        return;
    }
    const double dBudget = m_options.dBudgetSeconds;
    EngineSession& session = Session();
    CPageGrid& grid = session.Grid();
    session.TakeQueryCount();
    grid.MoveHead();
    const int nHeadQueries = session.TakeQueryCount();
    const auto [head, rawHead] = TimeInTurns(
        dBudget, [&] { grid.MoveHead(); }, [&] { m_raw.Head(kPage); });
    Expect(session.FirstData() == m_places.Head(1).last.nData, "MoveHead");
    session.TakeQueryCount();
    grid.MoveTail();
    const int nTailQueries = session.TakeQueryCount();
    const auto [tail, rawTail] = TimeInTurns(
        dBudget, [&] { grid.MoveTail(); }, [&] { m_raw.Tail(kPage); });
    Expect(session.LastData() == m_places.Tail(1).last.nData, "MoveTail");
    figures.moves.push_back(Figure("MoveHead", "start", head, rawHead, nHeadQueries));
    figures.moves.push_back(Figure("MoveTail", "end", tail, rawTail, nTailQueries));
}

void MoveBench::MeasureAtDepth(const Depth& depth, MoveFigures& figures) {
    const bool bEngine = m_options.bEngine && Wanted(m_options.depths, depth.strLabel);
    // GotoItem comes first: it also shows the page the other moves start from.
    if (bEngine && m_options.bPageMoves) {
        MeasureGoto(depth, figures);
        MeasurePageMoves(depth, figures);
    } else {
        Skip("GotoItem", depth.strLabel, figures);
        Skip("MoveNextPage", depth.strLabel, figures);
        Skip("MovePrevPage", depth.strLabel, figures);
    }
    if (bEngine && m_options.bItemMoves) {
        if (!m_options.bPageMoves) {
            Session().ShowPageEndingAt(depth.bottom);
        }
        MeasureItemMoves(depth, figures);
        MeasureRefresh(depth, figures);
        MeasureSeek(depth, figures);
    } else {
        Skip("MoveNextItem", depth.strLabel, figures);
        Skip("MovePrevItem", depth.strLabel, figures);
        Skip("Refresh", depth.strLabel, figures);
        Skip("SeekItem", depth.strLabel, figures);
    }
    if (Wanted(m_options.offsetDepths, depth.strLabel)) {
        MeasureOffset(depth, figures);
    }
}

// GotoItem of the row at rank p: the page p - 39 .. p, that row current.
void MoveBench::MeasureGoto(const Depth& depth, MoveFigures& figures) {
    const double dBudget = m_options.dBudgetSeconds;
    const RowPlace& target = depth.bottom;
    EngineSession& session = Session();
    const std::int32_t nData = static_cast<std::int32_t>(target.nData);
    session.TakeQueryCount();
    session.Grid().GotoItem(target.varKey, nData);
    const int nQueries = session.TakeQueryCount();
    // The raw query: rows up to and including the target, nearest first; Id
    // is an integer, so (k, d + 1) is the place just after it.
    const RowPlace justAfter{target.varKey, target.nData + 1};
    const auto [engine, raw] = TimeInTurns(
        dBudget, [&] { session.Grid().GotoItem(target.varKey, nData); },
        [&] { m_raw.Before(justAfter, kPage); });
    Expect(session.FirstData() == depth.top.nData && session.LastData() == target.nData,
           "GotoItem at " + depth.strLabel);
    figures.moves.push_back(Figure("GotoItem", depth.strLabel, engine, raw, nQueries));
}

// A forward move pressed on the last row and the backward move pressed on the
// first row right after it, again and again, so that both always start from
// the same place; what each should show once, and the raw queries of the
// same rows.
struct MoveBench::MovePair {
    const char* pNextName;
    void (CPageGrid::*next)();
    std::int64_t nFirstAfterNext;
    std::int64_t nLastAfterNext;
    const char* pPrevName;
    void (CPageGrid::*prev)();
    int nRawRows;
    RowPlace rawNextFrom;
    RowPlace rawPrevFrom;
};

void MoveBench::MeasureMovePair(const Depth& depth, const MovePair& pair, MoveFigures& figures) {
    const double dBudget = m_options.dBudgetSeconds;
    EngineSession& session = Session();
    CPageGrid& grid = session.Grid();
    Sampler next(dBudget);
    Sampler prev(dBudget);
    Sampler rawNext(dBudget);
    Sampler rawPrev(dBudget);
    bool bChecked = false;
    int nNextQueries = -1;
    int nPrevQueries = -1;
    session.TakeQueryCount();
    while (WantsAnotherTurn(next, prev, rawNext, rawPrev)) {
        session.SelectLast();
        next.Time([&] { (grid.*pair.next)(); });
        rawNext.Time([&] { m_raw.After(pair.rawNextFrom, pair.nRawRows); });
        if (!bChecked) {
            nNextQueries = session.TakeQueryCount();
            Expect(session.FirstData() == pair.nFirstAfterNext &&
                       session.LastData() == pair.nLastAfterNext,
                   std::string(pair.pNextName) + " at " + depth.strLabel);
        }
        session.SelectFirst();
        prev.Time([&] { (grid.*pair.prev)(); });
        rawPrev.Time([&] { m_raw.Before(pair.rawPrevFrom, pair.nRawRows); });
        if (!bChecked) {
            nPrevQueries = session.TakeQueryCount();
            Expect(
                session.FirstData() == depth.top.nData && session.LastData() == depth.bottom.nData,
                std::string(pair.pPrevName) + " at " + depth.strLabel);
            bChecked = true;
        }
    }
    figures.moves.push_back(Figure(pair.pNextName, depth.strLabel, next, rawNext, nNextQueries));
    figures.moves.push_back(Figure(pair.pPrevName, depth.strLabel, prev, rawPrev, nPrevQueries));
}

// Page Down from the page that ends at rank p, then Page Up back to it.
void MoveBench::MeasurePageMoves(const Depth& depth, MoveFigures& figures) {
    MeasureMovePair(
        depth,
        {"MoveNextPage", &CPageGrid::MoveNextPage, depth.below.nData, depth.nextBottom.nData,
         "MovePrevPage", &CPageGrid::MovePrevPage, kPage, depth.bottom, depth.below},
        figures);
}

// Down arrow on the last row (one row scrolls in at the bottom), then Up arrow
// on the first row (it scrolls back out).
void MoveBench::MeasureItemMoves(const Depth& depth, MoveFigures& figures) {
    MeasureMovePair(
        depth,
        {"MoveNextItem", &CPageGrid::MoveNextItem, depth.shiftedTop.nData, depth.below.nData,
         "MovePrevItem", &CPageGrid::MovePrevItem, 1, depth.bottom, depth.shiftedTop},
        figures);
}

// What the SeekItem dialog would hand over for the key at place: a text
// prefix of it for text keys, the number itself (32-bit) for numeric keys.
Variant MoveBench::SeekValue(const RowPlace& place) const {
    if (m_key.bText) {
        std::string text = place.varKey.GetText();
        text.resize(text.size() - static_cast<std::size_t>(m_key.nSeekDropChars));
        return Variant::FromText(text);
    }
    return Variant::FromI4(static_cast<std::int32_t>(place.varKey.ToI8()));
}

void MoveBench::MeasureSeek(const Depth& depth, MoveFigures& figures) {
    const double dBudget = m_options.dBudgetSeconds;
    const Variant value = SeekValue(depth.bottom);
    EngineSession& session = Session();
    CPageGrid& grid = session.Grid();
    CTableRow found;
    bool bFound = false;
    session.TakeQueryCount();
    grid.SeekItem(value, found);
    const int nQueries = session.TakeQueryCount();
    // A text seek is a prefix, whose first match is the first row at or
    // after it; a number is found by equality.
    RawResult expected;
    const auto [engine, raw] = TimeInTurns(
        dBudget, [&] { bFound = grid.SeekItem(value, found); },
        [&] {
            expected =
                m_key.bText ? m_raw.After({value, 0}, 1) : m_raw.Equal(depth.bottom.varKey, 1);
        });
    Expect(bFound && expected.nRows == 1 && found.nData == expected.last.nData,
           "SeekItem at " + depth.strLabel);
    figures.moves.push_back(Figure("SeekItem", depth.strLabel, engine, raw, nQueries));
}

// Refresh on the page that ends at rank p reads the same page again from its
// first row; the raw query reads the rows from that row on.
void MoveBench::MeasureRefresh(const Depth& depth, MoveFigures& figures) {
    const double dBudget = m_options.dBudgetSeconds;
    EngineSession& session = Session();
    CPageGrid& grid = session.Grid();
    session.SelectFirst();
    session.TakeQueryCount();
    grid.Refresh();
    const int nQueries = session.TakeQueryCount();
    const RowPlace justBefore{depth.top.varKey, depth.top.nData - 1};
    const auto [engine, raw] = TimeInTurns(
        dBudget, [&] { grid.Refresh(); }, [&] { m_raw.After(justBefore, kPage); });
    Expect(session.FirstData() == depth.top.nData && session.LastData() == depth.bottom.nData,
           "Refresh at " + depth.strLabel);
    figures.moves.push_back(Figure("Refresh", depth.strLabel, engine, raw, nQueries));
}

// The page after rank p, read by OFFSET and by keyset.
void MoveBench::MeasureOffset(const Depth& depth, MoveFigures& figures) {
    const double dBudget = m_options.dBudgetSeconds;
    // One after the other, not in turns: each OFFSET page reads half the
    // table through SQLite's page cache and would leave the keyset page cold.
    Sampler offset = TimeAlone(dBudget, [&] { m_raw.AtOffset(depth.nRank + 1, kPage); });
    Sampler keyset = TimeAlone(dBudget, [&] { m_raw.After(depth.bottom, kPage); });
    OffsetFigure figure;
    figure.strDepth = depth.strLabel;
    figure.nRank = depth.nRank + 1;
    figure.dOffsetUs = offset.MedianMicros();
    figure.dKeysetUs = keyset.MedianMicros();
    figures.offsets.push_back(figure);
}

}  // namespace rowdeck
