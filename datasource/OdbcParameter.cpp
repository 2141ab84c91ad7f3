// OdbcParameter: each variant type as the C and SQL types of an ODBC parameter.
#include "datasource/OdbcParameter.h"

#include "core/Text.h"
#include "datasource/OdbcDiagnostics.h"
#include "datasource/OdbcText.h"

namespace rowdeck {

namespace {

// The digits after the point that a fraction of nNanosecond needs: none, the
// milliseconds, the microseconds, SQL Server's 100 ns, or all nine.
SQLSMALLINT FractionDigits(int nNanosecond) {
    if (nNanosecond == 0) {
        return 0;
    }
    for (SQLSMALLINT nDigits : {3, 6, 7}) {
        int nUnit = 1;
        for (int i = nDigits; i < 9; ++i) {
            nUnit *= 10;
        }
        if (nNanosecond % nUnit == 0) {
            return nDigits;
        }
    }
    return 9;
}

// The longest text and bytes that go as NVARCHAR(n) and VARBINARY(n) rather
// than MAX on SQL Server.
constexpr std::size_t kStableTextUnits = 4000;
constexpr std::size_t kStableBytes = 8000;
// The digits of a stable decimal, and of a stable timestamp's second.
constexpr SQLULEN kStableDecimalDigits = 38;
constexpr SQLSMALLINT kStableFractionDigits = 7;
// The longest text of a stable decimal's value kept in its buffer: 38 digits,
// a sign, a point and a few leading zeros.
constexpr std::size_t kStableDecimalText = 48;

// data in a buffer of room nRoom bytes when it fits (so that the next value
// of its kind fits as well), with the column size nStableSize; a longer one
// in a buffer of its own size with its own size (MAX).
void SetStableBytes(OdbcParameter& parameter, SQLSMALLINT nC, SQLSMALLINT nSql, const void* pData,
                    std::size_t nBytes, std::size_t nRoom, SQLULEN nStableSize, SQLULEN nLongSize) {
    const bool bFits = nBytes <= nRoom;
    parameter.SetBytes(nC, nSql, bFits ? nStableSize : nLongSize, pData, nBytes);
    if (bFits) {
        parameter.buffer.resize(nRoom + 1);
    }
}

// An exact number as the text of a DECIMAL with its digits and scale.
void SetDecimal(OdbcParameter& parameter, const std::string& text) {
    SQLULEN nDigits = 0;
    SQLSMALLINT nScale = 0;
    bool bFraction = false;
    for (char c : text) {
        if (c == '.') {
            bFraction = true;
        } else if (c >= '0' && c <= '9') {
            ++nDigits;
            nScale = static_cast<SQLSMALLINT>(nScale + (bFraction ? 1 : 0));
        }
    }
    parameter.SetBytes(SQL_C_CHAR, SQL_DECIMAL, nDigits, text.data(), text.size());
    parameter.nDigits = nScale;
}

// Text and bytes go as the variable-length types, whatever their length: the
// long types (text, ntext, image on SQL Server) cannot be compared with "=".
OdbcParameter ParameterByValue(const Variant& value, bool bWideText) {
    OdbcParameter parameter;
    switch (value.GetType()) {
        case VariantType::Empty:
            parameter.SetBytes(SQL_C_CHAR, SQL_VARCHAR, 1, nullptr, 0);
            parameter.nIndicator = SQL_NULL_DATA;
            break;
        case VariantType::Bool:
            parameter.SetFixed(SQL_C_BIT, SQL_BIT, 1, static_cast<SQLCHAR>(value.GetBool()));
            break;
        case VariantType::UI1:
            parameter.SetFixed(SQL_C_UTINYINT, SQL_TINYINT, 3,
                               static_cast<SQLCHAR>(value.GetUI1()));
            break;
        case VariantType::I2:
            parameter.SetFixed(SQL_C_SSHORT, SQL_SMALLINT, 5,
                               static_cast<SQLSMALLINT>(value.GetI2()));
            break;
        case VariantType::I4:
            parameter.SetFixed(SQL_C_SLONG, SQL_INTEGER, 10,
                               static_cast<SQLINTEGER>(value.GetI4()));
            break;
        case VariantType::I8:
            parameter.SetFixed(SQL_C_SBIGINT, SQL_BIGINT, 19,
                               static_cast<SQLBIGINT>(value.GetI8()));
            break;
        case VariantType::R4:
            parameter.SetFixed(SQL_C_FLOAT, SQL_REAL, 7, static_cast<SQLREAL>(value.GetR4()));
            break;
        case VariantType::R8:
            parameter.SetFixed(SQL_C_DOUBLE, SQL_DOUBLE, 15, static_cast<SQLDOUBLE>(value.GetR8()));
            break;
        case VariantType::Currency:
        case VariantType::Decimal:
            SetDecimal(parameter, value.ToText());
            break;
        case VariantType::Date: {
            const DateTime& date = value.GetDate();
            SQL_TIMESTAMP_STRUCT stamp{};
            stamp.year = static_cast<SQLSMALLINT>(date.nYear);
            stamp.month = static_cast<SQLUSMALLINT>(date.nMonth);
            stamp.day = static_cast<SQLUSMALLINT>(date.nDay);
            stamp.hour = static_cast<SQLUSMALLINT>(date.nHour);
            stamp.minute = static_cast<SQLUSMALLINT>(date.nMinute);
            stamp.second = static_cast<SQLUSMALLINT>(date.nSecond);
            stamp.fraction = static_cast<SQLUINTEGER>(date.nNanosecond);
            const SQLSMALLINT nDigits = FractionDigits(date.nNanosecond);
            parameter.SetFixed(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                               nDigits == 0 ? 19 : 20 + static_cast<SQLULEN>(nDigits), stamp);
            parameter.nDigits = nDigits;
            break;
        }
        case VariantType::Text:
            if (bWideText) {
                const std::vector<SQLWCHAR> wide = ToSqlWide(value.GetText());
                parameter.SetBytes(SQL_C_WCHAR, SQL_WVARCHAR, wide.size(), wide.data(),
                                   wide.size() * sizeof(SQLWCHAR));
            } else {
                const std::string& text = value.GetText();
                parameter.SetBytes(SQL_C_CHAR, SQL_VARCHAR, text.size(), text.data(), text.size());
            }
            break;
        case VariantType::Bytes: {
            const std::vector<std::uint8_t>& bytes = value.GetBytes();
            parameter.SetBytes(SQL_C_BINARY, SQL_VARBINARY, bytes.size(), bytes.data(),
                               bytes.size());
            break;
        }
    }
    return parameter;
}

// A stable decimal: 38 digits, the value's scale, a buffer with room for any
// value of 38 digits.
OdbcParameter StableDecimal(const std::string& text) {
    OdbcParameter parameter;
    SetDecimal(parameter, text);
    parameter.nColumnSize = kStableDecimalDigits;
    parameter.buffer.resize(std::max(parameter.buffer.size(), kStableDecimalText + 1));
    return parameter;
}

// The parameter of a kind that has a stable form, its value converted once.
OdbcParameter StableParameter(const Variant& value, bool bWideText) {
    OdbcParameter parameter;
    switch (value.GetType()) {
        case VariantType::Currency:
        case VariantType::Decimal:
            return StableDecimal(value.ToText());
        case VariantType::Date:
            parameter = ParameterByValue(value, bWideText);
            parameter.nColumnSize = 20 + kStableFractionDigits;
            parameter.nDigits = kStableFractionDigits;
            return parameter;
        case VariantType::Text: {
            const std::vector<SQLWCHAR> wide = ToSqlWide(value.GetText());
            SetStableBytes(parameter, SQL_C_WCHAR, SQL_WVARCHAR, wide.data(),
                           wide.size() * sizeof(SQLWCHAR), kStableTextUnits * sizeof(SQLWCHAR),
                           kStableTextUnits, wide.size());
            return parameter;
        }
        case VariantType::Bytes: {
            const std::vector<std::uint8_t>& bytes = value.GetBytes();
            SetStableBytes(parameter, SQL_C_BINARY, SQL_VARBINARY, bytes.data(), bytes.size(),
                           kStableBytes, kStableBytes, bytes.size());
            return parameter;
        }
        default:
            return ParameterByValue(value, bWideText);
    }
}

// The digits before the point of a decimal parameter's text, leading zeros
// left out.
SQLULEN WholeDigits(const OdbcParameter& parameter) {
    SQLULEN nDigits = 0;
    for (SQLLEN i = 0; i < parameter.nIndicator; ++i) {
        const auto c = static_cast<char>(parameter.buffer[static_cast<std::size_t>(i)]);
        if (c == '.') {
            break;
        }
        if (c >= '0' && c <= '9' && (nDigits > 0 || c != '0')) {
            ++nDigits;
        }
    }
    return nDigits;
}

// A stable decimal keeps the wider of its own scale and the scale bound at
// its marker, where its whole digits leave room for it: a value of a smaller
// scale then fits the binding exactly (its text converts without rounding),
// and the statement is bound, and so prepared, again only when a value needs
// more digits than the binding has.
void WidenDecimalScale(OdbcParameter& made, const OdbcParameter& bound) {
    if (made.nSqlType != SQL_DECIMAL || bound.nSqlType != SQL_DECIMAL ||
        made.nColumnSize != bound.nColumnSize || bound.nDigits <= made.nDigits) {
        return;
    }
    if (WholeDigits(made) + static_cast<SQLULEN>(bound.nDigits) <= made.nColumnSize) {
        made.nDigits = bound.nDigits;
    }
}

}  // namespace

OdbcParameter MakeOdbcParameter(const Variant& value, bool bWideText, ParameterTyping typing) {
    return typing == ParameterTyping::Stable ? StableParameter(value, bWideText)
                                             : ParameterByValue(value, bWideText);
}

namespace {

// Copies each of values into the buffer bound at its marker; false (nothing
// changed) when one does not fit there.
bool CopyIntoBound(const std::vector<OdbcParameter>& values, std::vector<OdbcParameter>& bound) {
    if (values.size() != bound.size()) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!bound[i].Holds(values[i])) {
            return false;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::vector<unsigned char>& data = values[i].buffer;
        std::copy(data.begin(), data.end(), bound[i].buffer.begin());
        bound[i].nIndicator = values[i].nIndicator;
    }
    return true;
}

}  // namespace

void BindOdbcParameters(SQLHSTMT statement, const QueryParameters& values,
                        CQueryDialect::CountParameter count, int rowCount, bool bWideText,
                        ParameterTyping typing, std::vector<OdbcParameter>& parameters) {
    std::vector<OdbcParameter> made;
    made.reserve(values.size() + 1);
    const auto make = [&](const Variant& value) {
        made.push_back(MakeOdbcParameter(value, bWideText, typing));
    };
    if (count == CQueryDialect::CountParameter::First) {
        make(Variant::FromI4(rowCount));
    }
    for (const Variant& value : values) {
        make(value);
    }
    if (count == CQueryDialect::CountParameter::Last) {
        make(Variant::FromI4(rowCount));
    }
    if (typing == ParameterTyping::Stable && made.size() == parameters.size()) {
        for (std::size_t i = 0; i < made.size(); ++i) {
            WidenDecimalScale(made[i], parameters[i]);
        }
    }
    if (CopyIntoBound(made, parameters)) {
        return;
    }
    // Unbound first: the old buffers go with the old values.
    CheckOdbc(SQLFreeStmt(statement, SQL_RESET_PARAMS), SQL_HANDLE_STMT, statement);
    parameters = std::move(made);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        OdbcParameter& parameter = parameters[i];
        CheckOdbc(
            SQLBindParameter(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                             parameter.nCType, parameter.nSqlType, parameter.nColumnSize,
                             parameter.nDigits, parameter.buffer.data(),
                             static_cast<SQLLEN>(parameter.buffer.size()), &parameter.nIndicator),
            SQL_HANDLE_STMT, statement);
    }
}

std::string TextWithParameters(const std::string& query, const QueryParameters* pParameters) {
    if (pParameters == nullptr || pParameters->empty()) {
        return query;
    }
    std::string text = query + "\n-- parameters:";
    for (const Variant& value : *pParameters) {
        text += ' ';
        text += value.IsEmpty()                        ? "NULL"
                : value.GetType() == VariantType::Text ? QuoteSqlLiteral(value.GetText())
                                                       : value.ToText();
    }
    return text;
}

}  // namespace rowdeck
