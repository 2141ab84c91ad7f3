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

}  // namespace

// Text and bytes go as the variable-length types, whatever their length: the
// long types (text, ntext, image on SQL Server) cannot be compared with "=".
OdbcParameter MakeOdbcParameter(const Variant& value, bool bWideText) {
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

void BindOdbcParameters(SQLHSTMT statement, const QueryParameters& values,
                        CQueryDialect::CountParameter count, int rowCount, bool bWideText,
                        std::vector<OdbcParameter>& parameters) {
    parameters.clear();
    parameters.reserve(values.size() + 1);
    if (count == CQueryDialect::CountParameter::First) {
        parameters.push_back(MakeOdbcParameter(Variant::FromI4(rowCount), bWideText));
    }
    for (const Variant& value : values) {
        parameters.push_back(MakeOdbcParameter(value, bWideText));
    }
    if (count == CQueryDialect::CountParameter::Last) {
        parameters.push_back(MakeOdbcParameter(Variant::FromI4(rowCount), bWideText));
    }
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
