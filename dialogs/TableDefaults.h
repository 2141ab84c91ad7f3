// TableDefaults: the columns, data field and sort a table opens with when the user chooses none.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Variant.h"
#include "dialogs/ColumnDescriptor.h"
#include "dialogs/TableSetup.h"

namespace rowdeck {

class CTableDoc;

// A table's fields, as the catalogue lists them, and their values in its
// first row, which tell the fields' types.
struct TableSample {
    std::string strTable;             // the name as the catalogue lists it
    std::string strSqlTable;          // the same as SQL (CCatalogue::SqlName)
    std::vector<std::string> fields;  // catalogue order, trailing blanks removed
    std::vector<Variant> values;      // one per field; empty where unknown or NULL

    // True when the table has a field named strField (any case).
    bool HasField(const std::string& strField) const;
    // The first row's value of strField (any case); empty when unknown.
    Variant ValueOf(const std::string& strField) const;
    // The position of the field named exactly strField; -1 when there is none.
    int IndexOf(const std::string& strField) const;
};

// Reads the fields and the first row of strTable through dataSource. A
// failure of the data source goes to the caller as CCatalogue reports it.
TableSample SampleTable(CTableDoc& dataSource, const std::string& strTable);

// The column strField becomes by default: the format and alignment that fit
// its value (FormatForValue, AlignmentForValue), its name as heading.
ColumnDescriptor DefaultColumn(const TableSample& sample, const std::string& strField);

// The ORDER BY format that writes a key of strField back exactly; "%lld"
// for a field without a value to tell its type by.
std::string KeyFormatOf(const TableSample& sample, const std::string& strField);

// The ORDER BY format that writes a key of the field strField (any case)
// back exactly (SortFormatForValue), from its value in the first row or,
// where that is NULL, from its first value that is not; "%s" when no row
// has one. A lost connection goes to the caller.
std::string SortFormatOf(CTableDoc& dataSource, const TableSample& sample,
                         const std::string& strField);

// The first field in catalogue order that is an integer (by its value in the
// first row; any field of a table without rows) and that the DBMS keeps
// unique and not NULL, as the catalogue spells it; else "rowid" where the
// data source keeps one for the table (SQLite); empty when none is or the
// data source cannot tell.
std::string FindRowKey(CTableDoc& dataSource, const TableSample& sample);

// setup, remembered for sample's table, as the table is now: without the
// columns whose field it no longer has (by exact name); none when none was
// remembered or no column is left.
std::optional<TableSetup> FitToTable(const TableSample& sample, std::optional<TableSetup> setup);

// What a table opens with in one step: every field as a column, strKey
// (FindRowKey's) as the data field and the sort, no hints and no filter,
// vertical gridlines and the iterator bar. Names are quoted for dataSource.
TableSetup DefaultSetup(const CTableDoc& dataSource, const TableSample& sample,
                        const std::string& strKey);

}  // namespace rowdeck
