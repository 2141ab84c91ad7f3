// Browser: a CPageGrid over a real SQLite file, an in-memory list and a query recorder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datasource/SQLiteTableDoc.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "tests/engine/RecordingTableDoc.h"
#include "tests/engine/TestDatabase.h"

namespace rowdeck {

struct TestColumn {
    std::string strField;
    std::string strFormat;
};

// The application's view with read access to the settings it keeps.
class TestGrid : public CPageGrid {
  public:
    using CPageGrid::CPageGrid;
    const std::string& Table() const { return GetSettings().strTable; }
    const std::string& DataField() const { return GetSettings().strDataField; }
    const std::string& Hints() const { return GetSettings().strHints; }
    const std::string& Where() const { return GetSettings().strWhere; }
    // Breaks the page state as a faulty move would: an item without its key.
    void ForgetKey(std::int32_t nData) { m_keys.erase(nData); }
};

// SQL that creates table T(Id INTEGER, Name TEXT, K INTEGER) with rows
// 1..nRows: Id = i, Name = "Row" + i in three digits, K = i.
inline std::string NumberedRows(int nRows) {
    return "CREATE TABLE T(Id INTEGER, Name TEXT, K INTEGER);"
           "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
           std::to_string(nRows) + ") INSERT INTO T SELECT i, printf('Row%03d', i), i FROM s;";
}

// The view and everything it needs, built in order: database file, read-only
// source, recorder, list with nRowsPerPage rows that fit, view.
class Browser {
  public:
    Browser(const std::string& script, int nRowsPerPage)
        : m_db(script),
          m_source(m_db.Path()),
          m_doc(m_source),
          m_list(nRowsPerPage),
          m_grid(&m_list, &m_doc) {}

    void AddColumns(const std::vector<TestColumn>& columns) {
        for (const TestColumn& column : columns) {
            m_grid.AddColumn(column.strField, column.strFormat, column.strField, LVCFMT_LEFT, 80);
        }
    }

    // Adds the columns Id ("%d") and Name ("%s") and opens T by Id with the
    // given ORDER BY clause and format; the recorder is emptied afterwards.
    bool OpenT(const std::string& strOrderBy, const std::string& strFormat,
               const std::string& strWhere = "") {
        AddColumns({{"Id", "%d"}, {"Name", "%s"}});
        const bool bOpened = m_grid.Open("T", "Id", strOrderBy, strFormat, "", strWhere, 0, false);
        m_doc.TakeQueries();
        return bOpened;
    }

    // The item data of the list items, top to bottom.
    std::vector<std::int32_t> Page() const {
        std::vector<std::int32_t> page;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            page.push_back(m_list.GetItemData(i));
        }
        return page;
    }
    int Current() const { return m_grid.GetCurrentItem(); }
    std::vector<std::string> QueryTexts() {
        std::vector<std::string> texts;
        for (const IssuedQuery& query : m_doc.TakeQueries()) {
            texts.push_back(query.strText);
        }
        return texts;
    }

    TestDatabase m_db;
    CSQLiteTableDoc m_source;
    RecordingTableDoc m_doc;
    MemoryListControl m_list;
    TestGrid m_grid;
};

// Data values first..last, both included.
inline std::vector<std::int32_t> Range(std::int32_t nFirst, std::int32_t nLast) {
    std::vector<std::int32_t> values;
    for (std::int32_t n = nFirst; n <= nLast; ++n) {
        values.push_back(n);
    }
    return values;
}

}  // namespace rowdeck
