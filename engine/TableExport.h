// CTableExport: writes every row of a table view (its filter and sort) as CSV.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ViewSettings.h"

namespace rowdeck {

class CPageGrid;
class CsvOutput;
class CTableDoc;
class MemoryListControl;

// What to export: the settings of a table view and the fields to write.
// An empty strOrderByFormat is chosen from the type of the first sort key
// ("%d", "%lld", "%.17g", "%s").
struct ExportSettings : ViewSettings {
    std::vector<std::string> fields;    // the columns, in order
    std::vector<std::string> headings;  // one per field; empty: the field names
};

// How an export reads the view. Paged: the page moves below, and one query
// where the sort has no index. OneQuery: one query always (CPageGrid::StreamRows:
// two where NULL keys need a part of their own), for a data source that
// hands a result over as it arrives (one that held the whole result would
// grow with the table) and is read by nothing else meanwhile; a single
// query also reads one snapshot of the table.
enum class ExportReading { Paged, OneQuery };

// Walks the view in browse order with the engine's own page moves (Head,
// then Next Page to the end) over a list held in memory, so memory stays
// one page whatever the table's size, and writes RFC 4180 CSV: UTF-8, a
// heading line, CRLF line ends, values unformatted (numbers in the C locale,
// dates ISO), NULL as an empty field. Under a sort the data source reads
// without an index (a scan or a sort of the table for every page) it reads
// the view in one query instead, in the same order, and streams its rows.
//
// Errors of the data source and conversions propagate; a view that cannot
// be opened (empty table, data field, ORDER BY or no field) raises Error,
// and so does a page move that finds the end of the table without the last
// row written: the rows between would be missing, and an export never ends
// as complete with a row left out.
class CTableExport {
  public:
    // Given the rows written so far after each page; false stops the export.
    using Progress = std::function<bool(std::int64_t nRowsWritten)>;
    static constexpr int kDefaultPageSize = 500;

    // document must outlive the export; no query may be open on it.
    CTableExport(CTableDoc& document, ExportSettings settings, int nPageSize = kDefaultPageSize);

    // Writes the CSV to out. True when every row was written, false when
    // progress stopped it (out then holds a part).
    bool Write(std::ostream& out, const Progress& progress = Progress());
    std::int64_t GetRowsWritten() const { return m_nRowsWritten; }
    void SetReading(ExportReading reading) { m_reading = reading; }

  private:
    bool WriteStreamed(CPageGrid& grid, CsvOutput& out, const Progress& progress);
    bool WritePaged(CPageGrid& grid, MemoryListControl& list, CsvOutput& out,
                    const Progress& progress);

    CTableDoc& m_document;
    ExportSettings m_settings;
    int m_nPageSize;
    ExportReading m_reading = ExportReading::Paged;
    std::int64_t m_nRowsWritten = 0;
};

}  // namespace rowdeck
