// ForwardingTableDoc: a data source that passes every call on to another one.
#pragma once

#include <string>
#include <vector>

#include "datasource/TableDoc.h"

namespace rowdeck {

// The base of readers that watch, count or move to another thread what a
// view asks of its data source: they override the calls they look at and
// leave the rest here, so that a call added to CTableDoc reaches the real
// source through all of them. The inner source keeps its own cursor state;
// this one's follows it step by step.
class CForwardingTableDoc : public CTableDoc {
  public:
    explicit CForwardingTableDoc(CTableDoc& inner) : m_pInner(&inner) {}

    bool ReadTableNames(std::vector<std::string>& names) override {
        return m_pInner->ReadTableNames(names);
    }
    bool ReadFieldNames(const std::string& strTable, std::vector<std::string>& names) override {
        return m_pInner->ReadFieldNames(strTable, names);
    }
    bool HasOwnCatalogue() const override { return m_pInner->HasOwnCatalogue(); }
    std::string QuoteAlias(const std::string& alias) const override {
        return m_pInner->QuoteAlias(alias);
    }
    std::string GetDefaultHints() const override { return m_pInner->GetDefaultHints(); }
    bool SortsNullsFirst() const override { return m_pInner->SortsNullsFirst(); }
    IdentifierQuotes GetIdentifierQuotes() const override {
        return m_pInner->GetIdentifierQuotes();
    }
    std::string FirstRowClause() const override { return m_pInner->FirstRowClause(); }
    KeysetCondition GetKeysetCondition() const override { return m_pInner->GetKeysetCondition(); }
    void ReleasePreparedStatements() override { m_pInner->ReleasePreparedStatements(); }
    void EndIdleTransaction() override { m_pInner->EndIdleTransaction(); }
    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override {
        return m_pInner->ExplainIndexUse(query, parameters, rowCount);
    }
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override {
        return m_pInner->DescribeKey(strTable, strKey);
    }
    void Cancel() noexcept override { m_pInner->Cancel(); }

  protected:
    CForwardingTableDoc() = default;

    CTableDoc& Inner() const { return *m_pInner; }
    void SetInner(CTableDoc* pInner) { m_pInner = pInner; }

    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override {
        return pParameters != nullptr ? m_pInner->OpenBoundQuery(query, *pParameters, rowCount)
                                      : m_pInner->OpenQuery(query, rowCount);
    }
    bool DoMoveNext() override { return m_pInner->MoveNext(); }
    void DoClose() override { m_pInner->CloseQuery(); }
    Variant DoGetFieldValue(const std::string& fieldName) override {
        return m_pInner->GetFieldValue(fieldName);
    }
    int DoGetFieldIndex(const std::string& fieldName) override {
        return m_pInner->GetFieldIndex(fieldName);
    }
    void DoReadFieldValue(int nField, Variant& value) override {
        m_pInner->ReadFieldValue(nField, value);
    }

  private:
    CTableDoc* m_pInner = nullptr;
};

}  // namespace rowdeck
