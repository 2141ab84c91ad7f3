// Fuzz target: FormatValue over every value type and any format text.
//
// Input: three lines, "<type letter>\n<value text>\n<format>" (see MakeValue).
// Beyond "no crash, no undefined behaviour" it checks that the result is
// bounded, holds no character of code 0, that refused formats give the fixed
// text, that a failed conversion carries its three texts, and that the value
// is left unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error.h"
#include "engine/FormatValue.h"
#include "fuzz/FuzzSupport.h"

namespace {

using rowdeck::ConversionError;
using rowdeck::FormatValue;
using rowdeck::Variant;
using rowdeck::fuzz::Check;

// The longest width or precision a format may ask for; FormatValue refuses more.
constexpr std::size_t kMaxFieldSize = 4096;
// Room for the digits of the largest double under %f and for sign and exponent.
constexpr std::size_t kNumberRoom = 512;

bool EndsInConversion(const std::string& format) {
    return !format.empty() &&
           std::string("cCdiouxXeEfgGsS").find(format.back()) != std::string::npos;
}

// Equality that also holds for NaN (which == never holds for): same type, same text.
bool IsSameValue(const Variant& a, const Variant& b) {
    return a.GetType() == b.GetType() && a.ToText() == b.ToText();
}

void CheckFormats(const Variant& value, const std::string& format) {
    const Variant original = value;
    std::string result;
    try {
        result = FormatValue(value, format);
    } catch (const ConversionError& error) {
        Check(error.Description() == "Type mismatch" || error.Description() == "Overflow",
              "conversion error description", error.Description());
        Check(error.ErrorMessage() == "Error changing type of field value:",
              "conversion error message", error.ErrorMessage());
        Check(error.Source() == "Format is " + format, "conversion error source", error.Source());
        Check(IsSameValue(value, original), "value unchanged after a failed conversion");
        return;
    }
    Check(IsSameValue(value, original), "value unchanged");
    Check(result.find('\0') == std::string::npos, "no character of code 0 in the result");
    if (!EndsInConversion(format)) {
        Check(result == rowdeck::kInvalidFormatText, "refused format gives the fixed text", format);
    }
    // Literal text is copied at most once, the directive writes at most its
    // field (width or precision) or the value itself.
    std::size_t nBound = format.size() + 2 * kMaxFieldSize + kNumberRoom + value.ToText().size();
    Check(result.size() <= nBound, "bounded result length",
          "format \"" + format + "\" gave " + std::to_string(result.size()) + " characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> fields = rowdeck::fuzz::SplitFields(pData, nSize, 3);
    char type = fields[0].empty() ? 'e' : fields[0][0];
    Variant value = rowdeck::fuzz::MakeValue(type, fields[1]);
    CheckFormats(value, fields[2]);
    // The same format on a text value and on the empty value: the cell and
    // key-literal paths meet both for every column.
    CheckFormats(Variant::FromText(fields[1]), fields[2]);
    CheckFormats(Variant(), fields[2]);
    return 0;
}
