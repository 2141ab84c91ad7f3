// RecordingTableDoc: forwards to a real CTableDoc and writes down every query it was given.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "datasource/ForwardingTableDoc.h"

namespace rowdeck {

// A bound value as a test reads it in a query text: text, dates and bytes
// quoted, numbers bare, NULL for the empty value.
inline std::string ParameterText(const Variant& value) {
    switch (value.GetType()) {
        case VariantType::Empty:
            return "NULL";
        case VariantType::Text:
        case VariantType::Date:
        case VariantType::Bytes: {
            std::string strQuoted = "'";
            for (char c : value.ToText()) {
                strQuoted += c;
                if (c == '\'') {
                    strQuoted += '\'';
                }
            }
            return strQuoted + "'";
        }
        default:
            return value.ToText();
    }
}

// text with each marker "?" replaced by its value (markers never stand inside
// quotes in the engine's texts).
inline std::string WithValues(const std::string& strText, const QueryParameters& parameters) {
    std::string strResult;
    std::size_t nNext = 0;
    for (char c : strText) {
        if (c == '?' && nNext < parameters.size()) {
            strResult += ParameterText(parameters[nNext++]);
        } else {
            strResult += c;
        }
    }
    return strResult;
}

// One OpenQuery or OpenBoundQuery as the engine issued it. strText is the
// executed text with the bound values written in (see WithValues); strMarked
// and parameters are what the data source was given.
struct IssuedQuery {
    std::string strText;
    int nRowCount = 0;
    std::string strMarked = {};
    QueryParameters parameters = {};
    bool operator==(const IssuedQuery& other) const {
        return strText == other.strText && nRowCount == other.nRowCount;
    }
};

inline std::ostream& operator<<(std::ostream& out, const IssuedQuery& query) {
    return out << "[" << query.nRowCount << "] " << query.strText;
}

class RecordingTableDoc : public CForwardingTableDoc {
  public:
    explicit RecordingTableDoc(CTableDoc& inner) : CForwardingTableDoc(inner) {}

    IndexUse ExplainIndexUse(const std::string& query, const QueryParameters& parameters,
                             int rowCount) override {
        return m_forcedIndexUse != IndexUse::Unknown
                   ? m_forcedIndexUse
                   : CForwardingTableDoc::ExplainIndexUse(query, parameters, rowCount);
    }
    KeyFacts DescribeKey(const std::string& strTable, const std::string& strKey) override {
        ++m_nKeyQuestions;
        return CForwardingTableDoc::DescribeKey(strTable, strKey);
    }
    // How often DescribeKey was asked.
    int KeyQuestions() const { return m_nKeyQuestions; }
    // Makes ExplainIndexUse answer use whatever the data source says
    // (Unknown: the data source answers again), so that a test can take the
    // path an index would open on a table without one.
    void ForceIndexUse(IndexUse use) { m_forcedIndexUse = use; }

    // The queries issued since the last call, oldest first.
    std::vector<IssuedQuery> TakeQueries() {
        std::vector<IssuedQuery> queries;
        queries.swap(m_queries);
        return queries;
    }
    std::size_t QueryCount() const { return m_queries.size(); }
    // Every text with markers issued so far, TakeQueries notwithstanding.
    const std::set<std::string>& MarkedTexts() const { return m_markedTexts; }
    // True while a result set is open (every OpenQuery needs its CloseQuery).
    bool IsQueryOpen() const { return m_bOpen; }
    // False once a cursor call came outside OpenQuery..CloseQuery.
    bool CallsInOrder() const { return GetCallsWithoutQuery() == 0; }

  protected:
    bool DoOpen(const std::string& query, const QueryParameters* pParameters,
                int rowCount) override {
        Record(pParameters != nullptr
                   ? IssuedQuery{WithValues(query, *pParameters), rowCount, query, *pParameters}
                   : IssuedQuery{query, rowCount, query, {}});
        return CForwardingTableDoc::DoOpen(query, pParameters, rowCount);
    }
    void DoClose() override {
        m_bOpen = false;
        CForwardingTableDoc::DoClose();
    }

  private:
    void Record(IssuedQuery query) {
        m_markedTexts.insert(query.strMarked);
        m_queries.push_back(std::move(query));
        m_bOpen = true;
    }

    std::vector<IssuedQuery> m_queries;
    std::set<std::string> m_markedTexts;
    bool m_bOpen = false;
    IndexUse m_forcedIndexUse = IndexUse::Unknown;
    int m_nKeyQuestions = 0;
};

}  // namespace rowdeck
