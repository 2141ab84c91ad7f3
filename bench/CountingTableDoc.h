// CountingTableDoc: passes every call on to a real data source and counts the queries it opens.
#pragma once

#include <string>
#include <vector>

#include "datasource/TableDoc.h"

namespace rowdeck {

// The benchmark's view reads through this, so that the number of queries a
// move issues can be reported next to its time. Costs one virtual call more
// per operation, the same for every move.
class CountingTableDoc : public CTableDoc {
  public:
    explicit CountingTableDoc(CTableDoc& document) : m_document(document) {}

    bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                   int cacheSize) override {
        ++m_nQueries;
        return m_document.OpenQuery(query, rowCount, cursorType, lockType, cacheSize);
    }
    bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters, int rowCount,
                        int cursorType, int lockType, int cacheSize) override {
        ++m_nQueries;
        return m_document.OpenBoundQuery(query, parameters, rowCount, cursorType, lockType,
                                         cacheSize);
    }
    void CloseQuery() override { m_document.CloseQuery(); }
    Variant GetFieldValue(const std::string& fieldName) override {
        return m_document.GetFieldValue(fieldName);
    }
    int GetFieldIndex(const std::string& fieldName) override {
        return m_document.GetFieldIndex(fieldName);
    }
    void ReadFieldValue(int nField, Variant& value) override {
        m_document.ReadFieldValue(nField, value);
    }
    int IsBOF() override { return m_document.IsBOF(); }
    int IsEOF() override { return m_document.IsEOF(); }
    int MoveNext() override { return m_document.MoveNext(); }
    bool ReadTableNames(std::vector<std::string>& names) override {
        return m_document.ReadTableNames(names);
    }
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override {
        return m_document.ReadFieldNames(strTable, names);
    }
    std::string QuoteAlias(const std::string& alias) const override {
        return m_document.QuoteAlias(alias);
    }
    std::string GetDefaultHints() const override { return m_document.GetDefaultHints(); }
    void ReleasePreparedStatements() override { m_document.ReleasePreparedStatements(); }
    // Asked of the plan only: no query is opened, none is counted.
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override {
        return m_document.ExplainIndexUse(query, parameters, rowCount);
    }
    IdentifierQuotes GetIdentifierQuotes() const override {
        return m_document.GetIdentifierQuotes();
    }
    // Asked of the catalogue once per settings: not counted as a move's query.
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override {
        return m_document.DescribeKey(strTable, strKey);
    }

    // The queries opened since the last call.
    int TakeQueryCount() {
        const int nQueries = m_nQueries;
        m_nQueries = 0;
        return nQueries;
    }

  private:
    CTableDoc& m_document;
    int m_nQueries = 0;
};

}  // namespace rowdeck
