// ValueFormat: a printf-style format checked and parsed once, then applied to many values.
#pragma once

#include <string>

#include "core/Variant.h"

namespace rowdeck {

// The text given for a format that FormatValue does not accept.
inline constexpr const char* kInvalidFormatText = "Invalid data or format specification";

// The parsed form of a format that FormatValue accepts (see FormatValue.h for
// the rules). A view parses each column's format once and formats every cell
// of the column with it; Format gives exactly what FormatValue gives.
class ValueFormat {
  public:
    // The empty format, which is refused.
    ValueFormat() = default;
    explicit ValueFormat(const std::string& strFormat);

    // False for a format that FormatValue refuses; Format then gives kInvalidFormatText.
    bool IsValid() const { return m_bValid; }
    const std::string& GetText() const { return m_strFormat; }

    // value as text under the format. Throws ConversionError ("Type mismatch"
    // or "Overflow", "Error changing type of field value:", "Format is " +
    // the format) when the value cannot be converted.
    std::string Format(const Variant& value) const;
    // The same, written into strText: a text reused cell after cell keeps
    // its storage, so formatting a page allocates nothing for most cells.
    void FormatInto(const Variant& value, std::string& strText) const;

    // value as the type the conversion converts it to before formatting
    // (UI1, I4 or I8, R8, Text); the errors of Format. An invalid format
    // gives the value unchanged.
    Variant Convert(const Variant& value) const;

  private:
    enum class ArgumentKind { Character, Signed, Unsigned, Floating, Text };
    // Formats whose output a plain conversion gives without printf.
    enum class Shortcut { None, PlainSigned, PlainText, PlainFixed };

    static ArgumentKind KindOf(char conversion);
    bool Parse();
    void FormatConverted(const Variant& value, std::string& strText) const;
    // The directive of a text or character conversion applied to text (UTF-8):
    // width and precision count characters, and the precision never cuts one.
    void FormatCharacters(const std::string& strValue, std::string& strText) const;

    std::string m_strFormat;        // as given, for the error text
    std::string m_strPrintfFormat;  // literal text with "%%", then the rebuilt directive
    ArgumentKind m_kind = ArgumentKind::Text;
    Shortcut m_shortcut = Shortcut::None;
    int m_nFixedPrecision = 6;  // digits after the point of PlainFixed
    std::string m_strLiteral;   // the literal text before the directive, "%%" read as "%"
    bool m_bDirective = false;  // false: literal text only
    int m_nWidth = 0;
    int m_nPrecision = -1;  // -1: none
    bool m_bLeftAlign = false;
    bool m_b64Bit = false;
    bool m_bValid = false;
};

}  // namespace rowdeck
