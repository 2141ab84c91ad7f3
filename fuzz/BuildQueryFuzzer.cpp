// Fuzz target: PagingQueryBuilder::BuildQuery with fuzzed settings, key values and the
// operators the moves use.
//
// Input: nine lines: table, data field, ORDER BY clause, ORDER BY format,
// hints, WHERE clause, "<direction><key operator><data operator><key
// function>" (one selector character each), data value, "<key type
// letter><key value text>" (the rest of the input). The settings are stored
// as Open stores them, trimmed, and an input whose required settings are empty
// is one Open refuses, so it is skipped.
//
// The query is taken apart piece by piece: it must begin with "SELECT *, (",
// carry the sort alias as a well-formed literal, end with the ORDER BY of the
// settings, and a quoted key literal must be one SQL string literal whose
// text is exactly what FormatValue gave, so no key value can end it early.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Text.h"
#include "engine/FormatValue.h"
#include "engine/MemoryListControl.h"
#include "engine/PageGrid.h"
#include "fuzz/FuzzSupport.h"

namespace {

using rowdeck::ConversionError;
using rowdeck::Variant;
using rowdeck::fuzz::Check;

const char* const kDirections[] = {"ASC", "DESC"};
const char* const kKeyOperators[] = {"", "=", "<", "<=", ">", ">=", "LIKE"};
const char* const kDataOperators[] = {"", "=", "<", ">"};
const char* const kKeyFunctions[] = {"", "LTRIM"};

template <std::size_t N>
const char* Pick(const char* const (&choices)[N], const std::string& selectors, std::size_t i) {
    unsigned char c = i < selectors.size() ? static_cast<unsigned char>(selectors[i]) : 0;
    return choices[c % N];
}

std::string Trimmed(const std::string& text) {
    return std::string(rowdeck::TrimBlanks(text));
}

// The view with its settings written as a successful Open leaves them; no
// data source is needed to build a query.
class SettingsGrid : public rowdeck::CPageGrid {
  public:
    explicit SettingsGrid(rowdeck::ListControl* pList) : CPageGrid(pList) {}
    void Store(const std::vector<std::string>& settings) {
        m_query.SetSettings(rowdeck::ViewSettings{Trimmed(settings[0]), Trimmed(settings[1]),
                                                  Trimmed(settings[2]), Trimmed(settings[3]),
                                                  Trimmed(settings[4]), Trimmed(settings[5])});
    }
    bool IsComplete() const {
        return !Table().empty() && !DataField().empty() && !OrderBy().empty() && !Format().empty();
    }
    const std::string& Table() const { return GetSettings().strTable; }
    const std::string& DataField() const { return GetSettings().strDataField; }
    const std::string& OrderBy() const { return GetSettings().strOrderBy; }
    const std::string& Format() const { return GetSettings().strOrderByFormat; }
    const std::string& Hints() const { return GetSettings().strHints; }
    const std::string& Where() const { return GetSettings().strWhere; }
};

// Reads the SQL string literal that starts at nStart; returns the index just
// past it and its text, or fails when it is not closed.
std::size_t ReadLiteral(const std::string& query, std::size_t nStart, std::string& text) {
    Check(nStart < query.size() && query[nStart] == '\'', "a quoted literal starts with a quote",
          query);
    std::size_t i = nStart + 1;
    while (i < query.size()) {
        if (query[i] == '\'') {
            if (i + 1 < query.size() && query[i + 1] == '\'') {
                text += '\'';
                i += 2;
                continue;
            }
            return i + 1;
        }
        text += query[i++];
    }
    rowdeck::fuzz::Fail("a quoted literal is closed", query);
}

// A user-typed piece as the query writes it: verbatim, or followed by a line
// feed when it holds "--" (a line comment at its end must not swallow the rest).
std::string WrittenPiece(const std::string& query, std::size_t i, const std::string& piece) {
    const std::string ended = piece + "\n";
    bool bEnded =
        piece.find("--") != std::string::npos && query.compare(i, ended.size(), ended) == 0;
    return bEnded ? ended : piece;
}

// Consumes expected at position i of query, or fails.
void Expect(const std::string& query, std::size_t& i, const std::string& expected,
            const char* what) {
    Check(query.compare(i, expected.size(), expected) == 0, what,
          "expected \"" + expected + "\" at " + std::to_string(i) + " of\n" + query);
    i += expected.size();
}

void CheckQuery(const SettingsGrid& grid, const std::string& selectors, std::int32_t nData,
                const Variant& key) {
    const std::string direction = Pick(kDirections, selectors, 0);
    const std::string keyOperator = Pick(kKeyOperators, selectors, 1);
    const std::string dataOperator = Pick(kDataOperators, selectors, 2);
    // The engine passes a key function only together with a key operator.
    const std::string keyFunction = keyOperator.empty() ? "" : Pick(kKeyFunctions, selectors, 3);

    // The key travels as a parameter; the readable text writes it under the
    // ORDER BY format, as its own text where the format cannot convert it, and
    // a LIKE pattern as it is.
    std::string literal;
    bool bConverted = true;
    if (!keyOperator.empty()) {
        if (keyOperator == "LIKE") {
            literal = key.ToText();
        } else {
            try {
                literal = rowdeck::FormatValue(key, grid.Format());
            } catch (const ConversionError&) {
                literal = key.ToText();
                bConverted = false;
            }
        }
    }
    const std::string query = grid.GetQueryBuilder().BuildQuery(direction, keyOperator, key,
                                                                dataOperator, nData, keyFunction);
    const rowdeck::CPagingQuery composed = grid.GetQueryBuilder().ComposeQuery(
        direction, keyOperator, key, dataOperator, nData, keyFunction);
    Check(composed.strReadable == query, "the composed query reads as BuildQuery's", query);
    Check(composed.parameters.size() ==
              (keyOperator.empty() ? 0u : 1u) + (dataOperator.empty() ? 0u : 1u),
          "one parameter for the key and one for the data value", composed.strText);

    const std::string sortKey = "(" + grid.OrderBy() + ")";
    std::size_t i = 0;
    Expect(query, i, "SELECT *, (", "the query begins with SELECT *, (");
    i = 0;
    Expect(query, i, "SELECT *, " + sortKey + " AS ", "the computed column");
    std::string alias;
    i = ReadLiteral(query, i, alias);
    Check(alias == "Sort by " + sortKey, "the alias literal holds the alias", query);
    Expect(query, i, " FROM " + grid.Table(), "the table");
    if (!grid.Hints().empty()) {
        Expect(query, i, " ", "the hints");
        Expect(query, i, WrittenPiece(query, i, grid.Hints()), "the hints");
    }

    const char* pJoin = " WHERE ";
    if (!keyOperator.empty()) {
        Expect(query, i, pJoin, "the key condition opens the conditions");
        pJoin = " AND ";
        std::string keyExpression =
            keyFunction.empty() ? sortKey : keyFunction + "(" + sortKey + ")";
        Expect(query, i, keyExpression + " " + keyOperator + " ", "the key condition");
        char cConversion = grid.Format().back();
        if (keyOperator == "LIKE" || std::string("sScC").find(cConversion) != std::string::npos) {
            std::string text;
            i = ReadLiteral(query, i, text);
            Check(text == literal, "the quoted key literal holds exactly the formatted key", query);
        } else {
            Expect(query, i, literal, "the bare key literal");
            Check(!bConverted || grid.Format().find('\'') != std::string::npos ||
                      literal.find('\'') == std::string::npos,
                  "a bare literal brings no quote of its own", query);
        }
    }
    if (!dataOperator.empty()) {
        Expect(query, i, pJoin, "the data condition");
        pJoin = " AND ";
        Expect(query, i, grid.DataField() + " " + dataOperator + " " + std::to_string(nData),
               "the data condition");
    }
    if (!grid.Where().empty()) {
        Expect(query, i, pJoin, "the WHERE clause");
        bool bBare = query.compare(i, grid.Where().size(), grid.Where()) == 0;
        if (bBare) {
            Expect(query, i, WrittenPiece(query, i, grid.Where()), "the WHERE clause");
        } else {
            Expect(query, i, "(", "the WHERE clause");
            Expect(query, i, WrittenPiece(query, i, grid.Where()), "the WHERE clause");
            Expect(query, i, ")", "the WHERE clause");
        }
    }
    Expect(query, i,
           " ORDER BY " + sortKey + " " + direction + ", " + grid.DataField() + " " + direction,
           "the ORDER BY");
    Check(i == query.size(), "nothing follows the ORDER BY", query);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> fields = rowdeck::fuzz::SplitFields(pData, nSize, 9);
    rowdeck::MemoryListControl list;
    SettingsGrid grid(&list);
    grid.Store(fields);
    if (!grid.IsComplete()) {
        return 0;
    }
    auto nData = static_cast<std::int32_t>(
        rowdeck::fuzz::Wrap(rowdeck::fuzz::ReadInteger(fields[7]), INT32_MIN, INT32_MAX));
    const std::string& keyField = fields[8];
    Variant key = rowdeck::fuzz::MakeValue(keyField.empty() ? 'e' : keyField[0],
                                           keyField.empty() ? "" : keyField.substr(1));
    CheckQuery(grid, fields[6], nData, key);
    // The seek and the moves also meet a text key, and the empty key of MoveHead.
    CheckQuery(grid, fields[6], nData, Variant::FromText(keyField));
    CheckQuery(grid, fields[6], nData, Variant());
    return 0;
}
