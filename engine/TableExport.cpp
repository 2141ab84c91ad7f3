// CTableExport: a CPageGrid over a MemoryListControl one page high, moved page by page.
#include "engine/TableExport.h"

#include <algorithm>

#include "core/Error.h"
#include "engine/DelimitedText.h"
#include "engine/FormatPresets.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"

namespace rowdeck {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The sort key of the view's first row that has one, read by the engine's
// own query without key or data condition; empty when there is none.
Variant FirstKnownKey(CPageGrid& grid) {
    // As it runs: the readable text selects every column of the table.
    const CPagingQuery query = grid.GetQueryBuilder().ComposeQuery("ASC", "", Variant(), "", 0, "");
    grid.LoadRows(CPageGrid::Placement::Tail, query, CTableExport::kDefaultPageSize, true);
    for (const CTableRow& row : grid.GetRows()) {
        if (!row.varKey.IsEmpty()) {
            return row.varKey;
        }
    }
    return Variant();
}

// Tells whether the last page move fell back to the end of the table: such a
// move shows the wait cursor a second time inside its own (PageGridHooks).
class CFallbackWatch {
  public:
    explicit CFallbackWatch(CPageGrid& grid) {
        PageGridHooks hooks;
        hooks.beginWaitCursor = [this] { m_nDeepest = std::max(m_nDeepest, ++m_nDepth); };
        hooks.endWaitCursor = [this] { --m_nDepth; };
        grid.SetHooks(std::move(hooks));
    }
    void Reset() { m_nDeepest = 0; }
    bool FellBack() const { return m_nDeepest > 1; }

  private:
    int m_nDepth = 0;
    int m_nDeepest = 0;
};

}  // namespace

// The CSV text gathered in one buffer and handed to the stream in large
// writes: no string is made per line or per value.
class CsvOutput {
  public:
    explicit CsvOutput(std::ostream& out) : m_out(out) { m_strBuffer.reserve(kWriteBytes * 2); }

    void WriteLine(const std::vector<std::string>& texts) {
        AppendDelimitedLine(m_strBuffer, texts, ',', kLineEnd);
        if (m_strBuffer.size() >= kWriteBytes) {
            Flush();
        }
    }
    void Flush() {
        m_out.write(m_strBuffer.data(), static_cast<std::streamsize>(m_strBuffer.size()));
        m_strBuffer.clear();
    }

  private:
    static constexpr std::size_t kWriteBytes = 1 << 20;
    std::ostream& m_out;
    std::string m_strBuffer;
};

CTableExport::CTableExport(CTableDoc& document, ExportSettings settings, int nPageSize)
    : m_document(document), m_settings(std::move(settings)), m_nPageSize(std::max(nPageSize, 1)) {}

bool CTableExport::Write(std::ostream& out, const Progress& progress) {
    m_nRowsWritten = 0;
    MemoryListControl list(m_nPageSize);
    CPageGrid grid(&list, &m_document);
    std::vector<std::string> fields = m_settings.headings;
    fields.resize(m_settings.fields.size());
    for (std::size_t j = 0; j < m_settings.fields.size(); ++j) {
        if (fields[j].empty()) {
            fields[j] = m_settings.fields[j];
        }
        // "%s" writes every value as its plain text: C-locale numbers, ISO dates.
        grid.AddColumn(m_settings.fields[j], "%s", fields[j], LVCFMT_LEFT, 100);
    }
    const std::string strFormat =
        m_settings.strOrderByFormat.empty() ? "%s" : m_settings.strOrderByFormat;
    grid.SetRowFilter(m_settings.rowFilter);
    // The first page only once the view is known to be walked page by page:
    // under a sort no index holds it is a sort of the whole table of its own.
    if (m_settings.fields.empty() ||
        !grid.Open(m_settings.strTable, m_settings.strDataField, m_settings.strOrderBy, strFormat,
                   m_settings.strHints, m_settings.strWhere, TBLV_NOFIRSTPAGE, false)) {
        throw Error("The table, data field, ORDER BY clause and at least one column are needed",
                    "Export not started", "Rowdeck");
    }
    CsvOutput csv(out);
    csv.WriteLine(fields);
    const bool bOneQuery = m_reading == ExportReading::OneQuery || grid.SortScansTable(m_nPageSize);
    if (!bOneQuery) {
        grid.MoveHead();
    }
    bool bComplete = false;
    try {
        bComplete =
            bOneQuery ? WriteStreamed(grid, csv, progress) : WritePaged(grid, list, csv, progress);
    } catch (...) {
        // The rows written before the failure stay written.
        csv.Flush();
        throw;
    }
    csv.Flush();
    out.flush();
    return bComplete;
}

// Under a sort no index holds every page move sorts the whole table again:
// one query sorts it once and hands the rows over as they come.
bool CTableExport::WriteStreamed(CPageGrid& grid, CsvOutput& out, const Progress& progress) {
    const auto pageWritten = [&] { return !progress || progress(m_nRowsWritten); };
    const bool bComplete = grid.StreamRows([&](const CTableRow& row) {
        out.WriteLine(row.listTexts);
        ++m_nRowsWritten;
        return m_nRowsWritten % m_nPageSize != 0 || pageWritten();
    });
    return bComplete && (m_nRowsWritten % m_nPageSize == 0 || pageWritten());
}

bool CTableExport::WritePaged(CPageGrid& grid, MemoryListControl& list, CsvOutput& out,
                              const Progress& progress) {
    // Without a format given, the type of the keys picks one that writes
    // them back exactly; the walk then starts again under it.
    if (m_settings.strOrderByFormat.empty()) {
        const std::string strKeyFormat = SortFormatForValue(FirstKnownKey(grid));
        if (strKeyFormat != grid.GetSettings().strOrderByFormat) {
            grid.SetSort(m_settings.strOrderBy, strKeyFormat, m_settings.strHints);
            grid.MoveHead();
        }
    }

    std::vector<std::string> fields(m_settings.fields.size());
    bool bAnyWritten = false;
    std::int64_t nLastData = 0;
    CFallbackWatch watch(grid);
    for (;;) {
        const int nItems = list.GetItemCount();
        if (nItems == 0) {
            break;
        }
        // Next Page at the end shows the last full page, which overlaps
        // the rows written already: go on after the last of them.
        const int nWrittenUpTo = bAnyWritten ? list.FindItemByData(nLastData) : -1;
        if (nWrittenUpTo == nItems - 1) {
            break;
        }
        // The end of the table without the last row written: the server did
        // not find the rows that follow it (a key it keeps otherwise than it
        // hands it out), so whatever lies between would be missing.
        if (watch.FellBack() && nWrittenUpTo == -1) {
            throw Error("The rows after the one with " + m_settings.strDataField + " " +
                            std::to_string(nLastData) +
                            " could not be read in order; the export is incomplete",
                        "Export stopped after " + std::to_string(m_nRowsWritten) + " rows",
                        "Rowdeck");
        }
        for (int i = nWrittenUpTo + 1; i < nItems; ++i) {
            for (std::size_t j = 0; j < fields.size(); ++j) {
                fields[j] = list.GetItemText(i, static_cast<int>(j));
            }
            out.WriteLine(fields);
            ++m_nRowsWritten;
        }
        nLastData = list.GetItemData(nItems - 1);
        bAnyWritten = true;
        if (progress && !progress(m_nRowsWritten)) {
            return false;
        }
        if (nItems < m_nPageSize) {
            break;  // a short first page is the whole view
        }
        grid.SetCurrentItem(nItems - 1);
        watch.Reset();
        grid.MoveNextPage();
    }
    return true;
}

}  // namespace rowdeck
