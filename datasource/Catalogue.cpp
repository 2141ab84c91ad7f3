// CCatalogue: runs the catalogue queries through a data source and reads the names they return.
#include "datasource/Catalogue.h"

#include "core/Error.h"
#include "core/Text.h"
#include "datasource/TableDoc.h"

namespace rowdeck {

namespace {

// The catalogue queries are read in full, without a row limit, forward-only
// and read-only, one row per fetch.
constexpr int kNoRowLimit = 0;

}  // namespace

std::string CCatalogue::FieldsQuery(const std::string& strTable) {
    return "SELECT Columns.Name FROM SysColumns Columns, SysObjects Objects WHERE Objects.Name = " +
           QuoteSqlLiteral(strTable) + " AND Columns.Id = Objects.Id";
}

std::string CCatalogue::SampleRowQuery(const std::string& strTable,
                                       const IdentifierQuotes& quotes) {
    return "SELECT * FROM " + QuoteIdentifier(strTable, quotes.strOpen, quotes.strClose);
}

std::vector<std::string> CCatalogue::TableNames() const {
    std::vector<std::string> names;
    return m_pDataSource->ReadTableNames(names) ? names : ReadNames(kTablesQuery);
}

std::vector<std::string> CCatalogue::FieldNames(const std::string& strTable) const {
    std::vector<std::string> names;
    return m_pDataSource->ReadFieldNames(strTable, names) ? names
                                                          : ReadNames(FieldsQuery(strTable));
}

std::vector<Variant> CCatalogue::SampleRow(const std::string& strTable,
                                           const std::vector<std::string>& fields) const {
    std::vector<Variant> values(fields.size());
    try {
        m_pDataSource->OpenQuery(SampleRowQuery(strTable, m_pDataSource->GetIdentifierQuotes()), 1);
        for (std::size_t i = 0; i < fields.size() && !m_pDataSource->IsEOF(); ++i) {
            values[i] = m_pDataSource->GetFieldValue(fields[i]);
        }
        m_pDataSource->CloseQuery();
    } catch (const Error&) {
        m_pDataSource->CloseQuery();
        return std::vector<Variant>(fields.size());
    }
    return values;
}

std::vector<std::string> CCatalogue::ReadNames(const std::string& strQuery) const {
    std::vector<std::string> names;
    m_pDataSource->OpenQuery(strQuery, kNoRowLimit);
    while (!m_pDataSource->IsEOF()) {
        Variant value = m_pDataSource->GetFieldValue("Name");
        names.push_back(value.ToText());
        m_pDataSource->MoveNext();
    }
    m_pDataSource->CloseQuery();
    return names;
}

}  // namespace rowdeck
