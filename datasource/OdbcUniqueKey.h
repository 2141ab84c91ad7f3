// OdbcUniqueKey: whether ODBC's SQLStatistics rows name a unique index of exactly the sort key.
#pragma once

#include <string>
#include <vector>

#include "core/Text.h"

namespace rowdeck {

// How a DBMS keeps the case of a name (SQL_IDENTIFIER_CASE for names written
// plain, SQL_QUOTED_IDENTIFIER_CASE for quoted ones).
enum class NameCase {
    Upper,      // folded to upper case, then compared exactly
    Lower,      // folded to lower case, then compared exactly
    Sensitive,  // kept and compared exactly
    Mixed,      // kept, compared ignoring case
};

struct OdbcNameRules {
    NameCase plain = NameCase::Sensitive;
    NameCase quoted = NameCase::Sensitive;

    // part as the catalogue keeps it (folded where the DBMS folds it).
    std::string CatalogueName(const NamePart& part) const;
    // True when the catalogue's name is the one part stands for.
    bool Names(const NamePart& part, const std::string& strCatalogued) const;
};

// One row of SQLStatistics' result: one column of one index, or the table's
// statistics row (TYPE SQL_TABLE_STAT).
struct OdbcIndexColumn {
    std::string strCatalog;
    std::string strSchema;
    std::string strTable;
    bool bNonUnique = true;  // NON_UNIQUE; NULL reads as true
    std::string strQualifier;
    std::string strIndex;
    int nType = 0;     // SQL_TABLE_STAT, SQL_INDEX_CLUSTERED, ...
    int nOrdinal = 0;  // ORDINAL_POSITION, from 1
    std::string strColumn;
    bool bColumnNamed = false;  // COLUMN_NAME was not NULL
    bool bFiltered = false;     // FILTER_CONDITION was not NULL
};

// True when the rows are of one table and one of its unique indexes without
// a filter has exactly one column, which key names under rules.
bool HasUniqueIndexOn(const std::vector<OdbcIndexColumn>& rows, const NamePart& key,
                      const OdbcNameRules& rules);

}  // namespace rowdeck
