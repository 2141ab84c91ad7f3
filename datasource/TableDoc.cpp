// CTableDoc: the cursor's state machine, kept once for every data source.
#include "datasource/TableDoc.h"

#include <algorithm>

namespace rowdeck {

bool CTableDoc::OpenQuery(const std::string& query, int rowCount) {
    return Open(query, nullptr, rowCount);
}

// Binds by address, so an empty parameter set still reaches DoOpen as non-null, while OpenQuery
// passes null for a plain text.
bool CTableDoc::OpenBoundQuery(const std::string& query, const QueryParameters& parameters,
                               int rowCount) {
    return Open(query, &parameters, rowCount);
}

// The state is Closed while the driver opens, so a failure leaves it there.
bool CTableDoc::Open(const std::string& query, const QueryParameters* pParameters, int rowCount) {
    if (m_state != CursorState::Closed) {
        CloseQuery();
    }
    // Zero stands for no limit here, so a negative count is folded into it; DoOpen still gets the
    // count as the caller gave it.
    m_nRowLimit = rowCount > 0 ? rowCount : 0;
    // DoOpen already stands on the first row when it returns true, which is why the row count
    // starts at 1.
    const bool bRow = DoOpen(query, pParameters, rowCount);
    m_state = bRow ? CursorState::OnRow : CursorState::AtEnd;
    m_nRowsRead = bRow ? 1 : 0;
    return bRow;
}

// State and count are reset before DoClose, so the cursor counts as closed even if DoClose throws.
void CTableDoc::CloseQuery() {
    m_state = CursorState::Closed;
    m_nRowsRead = 0;
    DoClose();
}

// The gate for field reads and moves. It also counts calls made with no query open, IsEOF's among
// them; a result read to its end adds nothing.
bool CTableDoc::OnRow() const {
    if (m_state == CursorState::Closed) {
        ++m_nCallsWithoutQuery;
    }
    return m_state == CursorState::OnRow;
}

Variant CTableDoc::GetFieldValue(const std::string& fieldName) {
    return OnRow() ? DoGetFieldValue(fieldName) : Variant();
}

int CTableDoc::GetFieldIndex(const std::string& fieldName) {
    return OnRow() ? DoGetFieldIndex(fieldName) : -1;
}

void CTableDoc::ReadFieldValue(int nField, Variant& value) {
    if (OnRow()) {
        DoReadFieldValue(nField, value);
    } else {
        value = Variant();
    }
}

// True only while no row has been read: closed, or an empty result. Past the last row of a
// non-empty result it stays false.
bool CTableDoc::IsBOF() const {
    return m_state != CursorState::OnRow && m_nRowsRead == 0;
}

bool CTableDoc::IsEOF() const {
    return !OnRow();
}

// At the row limit the move ends the result without asking the driver. A
// failing move leaves the cursor at the end.
bool CTableDoc::MoveNext() {
    if (!OnRow()) {
        return false;
    }
    // Set before DoMoveNext, so that an exception from it leaves the cursor at the end.
    m_state = CursorState::AtEnd;
    // With a limit of 3, the move off the third row finds 3 >= 3 and stops.
    if (m_nRowLimit > 0 && m_nRowsRead >= m_nRowLimit) {
        return false;
    }
    if (!DoMoveNext()) {
        return false;
    }
    m_state = CursorState::OnRow;
    ++m_nRowsRead;
    return true;
}

int CTableDoc::ReadPage(const std::string& query, const QueryParameters* pParameters, int rowCount,
                        const std::vector<std::string>& fields, std::vector<Variant>& values) {
    if (m_state != CursorState::Closed) {
        CloseQuery();
    }
    return DoReadPage(query, pParameters, rowCount, fields, values);
}

int CTableDoc::DoReadPage(const std::string& query, const QueryParameters* pParameters,
                          int rowCount, const std::vector<std::string>& fields,
                          std::vector<Variant>& values) {
    int nRows = 0;
    try {
        Open(query, pParameters, rowCount);
        std::vector<int> numbers;
        // Field numbers are looked up once, and only on a row; an empty result leaves values
        // untouched and returns 0.
        if (!IsEOF()) {
            for (const std::string& field : fields) {
                numbers.push_back(GetFieldIndex(field));
            }
        }
        std::size_t nNext = 0;
        for (; !IsEOF() && (rowCount <= 0 || nRows < rowCount); MoveNext(), ++nRows) {
            // Values lie row after row: with 2 fields, row 1 fills slots 2 and 3. The vector only
            // grows, so slots past the returned rows may hold older values.
            if (values.size() < nNext + numbers.size()) {
                values.resize(nNext + numbers.size());
            }
            for (const int nField : numbers) {
                ReadFieldValue(nField, values[nNext++]);
            }
        }
    } catch (...) {
        try {
            CloseQuery();
        } catch (...) {
            // Already unwinding from the error that matters.
        }
        throw;
    }
    CloseQuery();
    return nRows;
}

// Numbers are positions in m_fieldNames, in order of first request, not the result's column
// positions; names match by exact case.
int CTableDoc::DoGetFieldIndex(const std::string& fieldName) {
    DoGetFieldValue(fieldName);  // an unknown name fails here
    const auto found = std::find(m_fieldNames.begin(), m_fieldNames.end(), fieldName);
    if (found != m_fieldNames.end()) {
        return static_cast<int>(found - m_fieldNames.begin());
    }
    m_fieldNames.push_back(fieldName);
    return static_cast<int>(m_fieldNames.size()) - 1;
}

void CTableDoc::DoReadFieldValue(int nField, Variant& value) {
    if (nField < 0 || nField >= static_cast<int>(m_fieldNames.size())) {
        ThrowUnknownFieldIndex(nField, "CTableDoc");
    }
    value = DoGetFieldValue(m_fieldNames[static_cast<std::size_t>(nField)]);
}

}  // namespace rowdeck
