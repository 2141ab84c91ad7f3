// TableDefaults: the columns, data field and sort a table opens with when the user chooses none.
#pragma once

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
    std::string strTable;             // the name as the catalogue spells it
    std::vector<std::string> fields;  // catalogue order, trailing blanks removed
    std::vector<Variant> values;      // one per field; empty where unknown or NULL

    // True when the table has a field named strField (any case).
    bool HasField(const std::string& strField) const;
    // The first row's value of strField (any case); empty when unknown.
    Variant ValueOf(const std::string& strField) const;
};

// Reads the fields and the first row of strTable through dataSource. A
// failure of the data source goes to the caller as CCatalogue reports it.
TableSample SampleTable(CTableDoc& dataSource, const std::string& strTable);

// strName as SQL on dataSource: in its identifier quotes unless plain.
std::string QuoteNameFor(const CTableDoc& dataSource, const std::string& strName);

// The column strField becomes by default: the format and alignment that fit
// its value (FormatForValue, AlignmentForValue), its name as heading.
ColumnDescriptor DefaultColumn(const TableSample& sample, const std::string& strField);

// The ORDER BY format that writes a key of strField back exactly; "%lld"
// for a field without a value to tell its type by.
std::string KeyFormatOf(const TableSample& sample, const std::string& strField);

// The first field in catalogue order that is an integer (by its value in the
// first row; any field of a table without rows) and that the DBMS keeps
// unique and not NULL, as the catalogue spells it; else "rowid" where the
// data source keeps one for the table (SQLite); empty when none is or the
// data source cannot tell.
std::string FindRowKey(CTableDoc& dataSource, const TableSample& sample);

// What a table opens with in one step: every field as a column, strKey
// (FindRowKey's) as the data field and the sort, no hints and no filter,
// vertical gridlines and the iterator bar. Names are quoted for dataSource.
TableSetup DefaultSetup(const CTableDoc& dataSource, const TableSample& sample,
                        const std::string& strKey);

}  // namespace rowdeck
