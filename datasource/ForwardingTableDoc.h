// ForwardingTableDoc: a data source that passes every call on to another one.
#pragma once

#include <string>
#include <vector>

#include "datasource/TableDoc.h"

namespace rowdeck {

// The base of readers that watch or count what a view asks of its data
// source: they override the calls they look at and leave the rest here, so
// that a call added to CTableDoc reaches the real source through all of them.
class CForwardingTableDoc : public CTableDoc {
  public:
    explicit CForwardingTableDoc(CTableDoc& inner) : m_inner(inner) {}

    bool OpenQuery(const std::string& query, int rowCount, int cursorType, int lockType,
                   int cacheSize) override {
        return m_inner.OpenQuery(query, rowCount, cursorType, lockType, cacheSize);
    }
    bool OpenBoundQuery(const std::string& query, const QueryParameters& parameters, int rowCount,
                        int cursorType, int lockType, int cacheSize) override {
        return m_inner.OpenBoundQuery(query, parameters, rowCount, cursorType, lockType, cacheSize);
    }
    void CloseQuery() override { m_inner.CloseQuery(); }
    Variant GetFieldValue(const std::string& fieldName) override {
        return m_inner.GetFieldValue(fieldName);
    }
    int GetFieldIndex(const std::string& fieldName) override {
        return m_inner.GetFieldIndex(fieldName);
    }
    void ReadFieldValue(int nField, Variant& value) override {
        m_inner.ReadFieldValue(nField, value);
    }
    int IsBOF() override { return m_inner.IsBOF(); }
    int IsEOF() override { return m_inner.IsEOF(); }
    int MoveNext() override { return m_inner.MoveNext(); }
    bool ReadTableNames(std::vector<std::string>& names) override {
        return m_inner.ReadTableNames(names);
    }
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override {
        return m_inner.ReadFieldNames(strTable, names);
    }
    std::string QuoteAlias(const std::string& alias) const override {
        return m_inner.QuoteAlias(alias);
    }
    std::string GetDefaultHints() const override { return m_inner.GetDefaultHints(); }
    IdentifierQuotes GetIdentifierQuotes() const override { return m_inner.GetIdentifierQuotes(); }
    void ReleasePreparedStatements() override { m_inner.ReleasePreparedStatements(); }
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override {
        return m_inner.ExplainIndexUse(query, parameters, rowCount);
    }
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override {
        return m_inner.DescribeKey(strTable, strKey);
    }
    void Cancel() noexcept override { m_inner.Cancel(); }

  private:
    CTableDoc& m_inner;
};

}  // namespace rowdeck
