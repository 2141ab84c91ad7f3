// OdbcUniqueKey: the unique indexes of one table, grouped from SQLStatistics' rows.
#include "datasource/OdbcUniqueKey.h"

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <tuple>

namespace rowdeck {

namespace {

// Decides from index rows whether one column alone is kept unique. HasUniqueIndexOn first gathers
// the rows into one entry per index, then looks for an entry that meets every condition. Column
// names are matched through OdbcNameRules, which takes the quoted or the plain case rule depending
// on how the key was written.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

NameCase CaseOf(const OdbcNameRules& rules, const NamePart& part) {
    return part.bQuoted ? rules.quoted : rules.plain;
}

}  // namespace

std::string OdbcNameRules::CatalogueName(const NamePart& part) const {
    switch (CaseOf(*this, part)) {
        case NameCase::Upper:
            return UpperAscii(part.strName);
        case NameCase::Lower:
            return ToLowerAscii(part.strName);
        case NameCase::Sensitive:
        case NameCase::Mixed:
            break;
    }
    return part.strName;
}

// Only the key is folded, never the catalogue's name: under Upper a key id matches ID but not a
// catalogued id. CatalogueName leaves a Mixed name as it is, so that case needs its own
// comparison.
bool OdbcNameRules::Names(const NamePart& part, const std::string& strCatalogued) const {
    return CaseOf(*this, part) == NameCase::Mixed ? EqualsIgnoringCase(part.strName, strCatalogued)
                                                  : CatalogueName(part) == strCatalogued;
}

bool HasUniqueIndexOn(const std::vector<OdbcIndexColumn>& rows, const NamePart& key,
                      const OdbcNameRules& rules) {
    // An index of the table: how many columns it has, and whether it keeps
    // the key alone unique.
    struct Index {
        int nColumns = 0;
        bool bUniqueKey = true;
        bool bOnKey = false;
    };
    std::map<std::pair<std::string, std::string>, Index> indexes;
    const OdbcIndexColumn* pFirst = nullptr;
    for (const OdbcIndexColumn& row : rows) {
        // This row describes the table and would otherwise count as a column of an index.
        if (row.nType == SQL_TABLE_STAT) {
            continue;
        }
        // Rows of more than one table (an unqualified name in several schemas).
        if (pFirst != nullptr &&
            std::tie(pFirst->strCatalog, pFirst->strSchema, pFirst->strTable) !=
                std::tie(row.strCatalog, row.strSchema, row.strTable)) {
            return false;
        }
        pFirst = pFirst != nullptr ? pFirst : &row;
        // The first row of an index creates its entry, so rows of one index need not be adjacent.
        Index& index = indexes[{row.strQualifier, row.strIndex}];
        ++index.nColumns;
        // A single non-unique or filtered row rules the index out for good.
        index.bUniqueKey = index.bUniqueKey && !row.bNonUnique && !row.bFiltered;
        index.bOnKey = index.bOnKey ||
                       (row.nOrdinal == 1 && row.bColumnNamed && rules.Names(key, row.strColumn));
    }
    for (const auto& entry : indexes) {
        const Index& index = entry.second;
        // A unique index on (id, name) has nColumns 2 and fails, since id alone may repeat in it.
        if (index.nColumns == 1 && index.bUniqueKey && index.bOnKey) {
            return true;
        }
    }
    return false;
}

}  // namespace rowdeck
