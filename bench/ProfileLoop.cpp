// ProfileLoop: one move in a loop on a positioned page, with nothing else in the profile.
#include "bench/ProfileLoop.h"

#include <iostream>
#include <stdexcept>

#include "bench/BenchTable.h"
#include "bench/EngineSession.h"
#include "bench/RawPager.h"

namespace rowdeck {

namespace {

const SortKeySetup& FindKey(const std::string& strLabel) {
    for (const SortKeySetup& key : BenchTable::SortKeys()) {
        if (key.strLabel == strLabel) {
            return key;
        }
    }
    throw std::runtime_error("no sort key \"" + strLabel + "\"");
}

}  // namespace

int ProfileLoop::Run(const std::string& strPath, std::int64_t nRows, const std::string& strKeyLabel,
                     const std::string& strMove, int nCount, BenchSource source) {
    const SortKeySetup& key = FindKey(strKeyLabel);
    RawPager raw(strPath, key);
    const RowPlace middle = raw.PlaceAt(nRows / 2);
    EngineSession session(strPath, key, source);
    CPageGrid& grid = session.Grid();
    session.ShowPageEndingAt(middle);
    CTableRow found;
    Variant seekValue =
        key.bText
            ? Variant::FromText(middle.varKey.GetText().substr(
                  0, middle.varKey.GetText().size() - static_cast<std::size_t>(key.nSeekDropChars)))
            : Variant::FromI4(static_cast<std::int32_t>(middle.varKey.ToI8()));
    int nRowsRead = 0;
    for (int i = 0; i < nCount; ++i) {
        if (strMove == "MoveHead") {
            grid.MoveHead();
        } else if (strMove == "MoveTail") {
            grid.MoveTail();
        } else if (strMove == "MoveNextPage" || strMove == "MovePrevPage") {
            session.SelectLast();
            grid.MoveNextPage();
            session.SelectFirst();
            grid.MovePrevPage();
        } else if (strMove == "MoveNextItem" || strMove == "MovePrevItem") {
            session.SelectLast();
            grid.MoveNextItem();
            session.SelectFirst();
            grid.MovePrevItem();
        } else if (strMove == "GotoItem") {
            grid.GotoItem(middle.varKey, static_cast<std::int32_t>(middle.nData));
        } else if (strMove == "SeekItem") {
            grid.SeekItem(seekValue, found);
        } else if (strMove == "Raw") {
            nRowsRead += raw.After(middle, EngineSession::kPageRows).nRows;
        } else {
            throw std::runtime_error("no move \"" + strMove + "\"");
        }
    }
    std::cout << strMove << " x " << nCount << " on " << strKeyLabel << ": last row "
              << session.LastData() << ", raw rows " << nRowsRead << std::endl;
    return 0;
}

}  // namespace rowdeck
