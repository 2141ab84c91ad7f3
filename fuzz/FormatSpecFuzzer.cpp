// Fuzz target: the dialogs' format check IsValidFormatSpec, and the seek value typed under such a
// format.
//
// Input: two lines: a format as typed in a dialog, then a typed seek value
// (the rest of the input). The check must trim exactly the trailing white
// space and accept exactly the texts that begin with '%' and end with a
// conversion character; a format it refuses for its last character is one
// FormatValue refuses too. The seek value converts to the type the format
// asks for or fails with ConversionError, and then formats without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error.h"
#include "dialogs/FormatSpec.h"
#include "dialogs/SeekValue.h"
#include "engine/FormatValue.h"
#include "fuzz/FuzzSupport.h"

namespace {

using rowdeck::ConversionError;
using rowdeck::Variant;
using rowdeck::fuzz::Check;

bool IsTrailingBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void CheckFormatSpec(const std::string& typed) {
    std::string trimmed = typed;
    while (!trimmed.empty() && IsTrailingBlank(trimmed.back())) {
        trimmed.pop_back();
    }
    std::string text = typed;
    bool bValid = rowdeck::IsValidFormatSpec(text);
    Check(text == trimmed, "the check removes exactly the trailing white space", typed);
    // One rule: the dialogs accept exactly the formats the formatter formats.
    // A literal in front keeps the format as valid as it was, and makes every
    // result of a format that formats differ from the refusal, even for a
    // format whose own literal text is the refusal's.
    const bool bFormats =
        rowdeck::FormatValue(Variant(), "#" + trimmed) != rowdeck::kInvalidFormatText;
    Check(bValid == bFormats, "accepted exactly when the formatter formats it", typed);
}

void CheckSeekValue(const std::string& typed, const std::string& format) {
    std::string checked = format;
    if (!rowdeck::IsValidFormatSpec(checked)) {
        return;  // the dialogs never let such a format through
    }
    Variant value;
    try {
        value = rowdeck::ConvertSeekValue(typed, checked);
    } catch (const ConversionError& error) {
        Check(error.Description() == "Type mismatch" || error.Description() == "Overflow",
              "a refused seek value is a type mismatch or an overflow", error.Description());
        return;
    }
    Check(value.GetType() == rowdeck::SeekValueType(checked),
          "the seek value has the type the format asks for", typed);
    // The seek pattern: a value of the format's own type always formats.
    try {
        rowdeck::FormatValue(value, checked);
    } catch (const ConversionError&) {
        rowdeck::fuzz::Fail("a converted seek value formats under its format", typed);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> fields = rowdeck::fuzz::SplitFields(pData, nSize, 2);
    CheckFormatSpec(fields[0]);
    CheckFormatSpec(fields[1]);
    CheckSeekValue(fields[1], fields[0]);
    return 0;
}
