// ValueFormat: parses a printf-style format once into a format that printf may
// safely be given, and formats values with it in a single snprintf call.
#include "engine/ValueFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/Error.h"
#include "core/Text.h"
#include "core/Utf8.h"

namespace rowdeck {

namespace {

// Widths and precisions above this are refused: they are typing mistakes, and
// they would make a single cell megabytes long.
constexpr int kMaxFieldSize = 4096;

constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kConversions = "cCdiouxXeEfgGsS";

// Reads a run of digits at position i; nullopt when the number is too large.
std::optional<int> ReadNumber(std::string_view format, std::size_t& i) {
    int value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        value = value * 10 + (format[i] - '0');
        if (value > kMaxFieldSize) {
            return std::nullopt;
        }
        ++i;
    }
    return value;
}

// Reads a length modifier at position i. Returns whether it asks for a 64-bit
// integer; other modifiers are read and dropped.
bool ReadLength(std::string_view format, std::size_t& i) {
    std::string_view rest = format.substr(i);
    for (std::string_view wide : {"ll", "I64", "q"}) {
        if (rest.substr(0, wide.size()) == wide) {
            i += wide.size();
            return true;
        }
    }
    for (std::string_view ignored : {"hh", "h", "l", "L", "j", "z", "t", "I32"}) {
        if (rest.substr(0, ignored.size()) == ignored) {
            i += ignored.size();
            return false;
        }
    }
    return false;
}

// Flags that printf leaves undefined for a conversion are dropped: '#' means
// nothing for c, d, i, u and s, and '0' nothing for c and s.
std::string UsableFlags(std::string_view flags, char conversion) {
    bool bAlternateAllowed =
        std::string_view("oxXeEfgG").find(conversion) != std::string_view::npos;
    bool bZeroAllowed = conversion != 'c' && conversion != 's';
    std::string usable;
    for (char flag : flags) {
        if ((flag == '#' && !bAlternateAllowed) || (flag == '0' && !bZeroAllowed)) {
            continue;
        }
        usable += flag;
    }
    return usable;
}

// Results up to this length are written on the stack; longer ones (wide
// fields, huge numbers under %f) are written a second time into the heap.
constexpr std::size_t kStackBufferSize = 256;

template <typename Argument>
void Print(const std::string& printfFormat, Argument argument, std::string& strText) {
    // The format was rebuilt by ValueFormat::Parse and takes exactly this one argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    char buffer[kStackBufferSize];
    const int nLength = std::snprintf(buffer, sizeof buffer, printfFormat.c_str(), argument);
    if (nLength <= 0) {
        strText.clear();
        return;
    }
    // A character of code 0 ends the text, as it ends printf's C string.
    const auto nSize = static_cast<std::size_t>(nLength);
    if (nSize < sizeof buffer) {
        AssignChars(strText, std::string_view(buffer, strnlen(buffer, nSize)));
        return;
    }
    strText.assign(nSize + 1, '\0');
    std::snprintf(strText.data(), strText.size(), printfFormat.c_str(), argument);
#pragma GCC diagnostic pop
    strText.resize(strnlen(strText.data(), nSize));
}

void PrintSigned(std::int32_t nValue, std::string& strText) {
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, nValue);
    AssignChars(strText, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// text as "%s" prints it: up to its first character of code 0.
void PrintText(const std::string& strSource, std::string& strText) {
    AssignChars(strText, std::string_view(strSource).substr(0, strSource.find('\0')));
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The characters of UTF-8 text in its first nBytes bytes: every byte that
// does not continue a character starts one.
std::size_t CountCharacters(const std::string& strText, std::size_t nBytes) {
    std::size_t nCharacters = 0;
    for (std::size_t i = 0; i < nBytes; ++i) {
        nCharacters += IsContinuationByte(strText[i]) ? 0 : 1;
    }
    return nCharacters;
}

// The bytes of the first nCharacters characters of strText[0, nBytes): the
// cut falls before a character, never inside one.
std::size_t PrefixOfCharacters(const std::string& strText, std::size_t nBytes,
                               std::size_t nCharacters) {
    std::size_t nSeen = 0;
    for (std::size_t i = 0; i < nBytes; ++i) {
        if (!IsContinuationByte(strText[i]) && nSeen++ == nCharacters) {
            return i;
        }
    }
    return nBytes;
}

// The character of code nCode (Latin-1) as UTF-8.
std::string CodeText(std::uint8_t nCode) {
    std::string text;
    EncodeUtf8(nCode, text);
    return text;
}

// The precision of a plain "%f" or "%.Nf" (no flags, no width), or -1.
int PlainFixedPrecision(const std::string& printfFormat) {
    if (printfFormat == "%f") {
        return 6;
    }
    if (printfFormat.size() < 4 || printfFormat.compare(0, 2, "%.") != 0 ||
        printfFormat.back() != 'f') {
        return -1;
    }
    int nPrecision = 0;
    const char* pEnd = printfFormat.data() + printfFormat.size() - 1;
    const std::from_chars_result result =
        std::from_chars(printfFormat.data() + 2, pEnd, nPrecision);
    return result.ec == std::errc() && result.ptr == pEnd ? nPrecision : -1;
}

// The largest precision and magnitude WriteSmallFixed handles: the 53-bit
// mantissa times 10^3 stays below 2^63, and the whole part below 10^9.
constexpr int kSmallFixedPrecision = 3;
constexpr double kSmallFixedLimit = 1e9;

// rValue in fixed notation with nPrecision digits after the point, exactly as
// printf's "%.Nf" writes it: the exact binary value rounded half to even,
// "-" for every negative value (-0.0 too). Only for nPrecision up to
// kSmallFixedPrecision and magnitudes below kSmallFixedLimit (false for the
// rest), where a 64-bit integer holds the scaled mantissa exactly.
bool WriteSmallFixed(double rValue, int nPrecision, std::string& strText) {
    const double rMagnitude = std::fabs(rValue);
    if (nPrecision > kSmallFixedPrecision || !(rMagnitude < kSmallFixedLimit)) {
        return false;
    }
    int nExponent = 0;
    const double rFraction = std::frexp(rMagnitude, &nExponent);  // in [0.5, 1), or 0
    // rMagnitude = nMantissa / 2^nShift exactly; below 10^9 < 2^30, nShift
    // is at least 23.
    const auto nMantissa = static_cast<std::uint64_t>(std::ldexp(rFraction, 53));
    const int nShift = 53 - nExponent;
    std::uint64_t nScale = 1;
    for (int i = 0; i < nPrecision; ++i) {
        nScale *= 10;
    }
    const std::uint64_t nScaled = nMantissa * nScale;  // below 2^63
    std::uint64_t nRounded = 0;
    if (nShift < 64) {
        nRounded = nScaled >> nShift;
        const std::uint64_t nRest = nScaled & ((std::uint64_t{1} << nShift) - 1);
        const std::uint64_t nHalf = std::uint64_t{1} << (nShift - 1);
        if (nRest > nHalf || (nRest == nHalf && (nRounded & 1) != 0)) {
            ++nRounded;
        }
    }  // else below one half of the last digit: 0
    char buffer[32];
    char* pEnd = buffer;
    if (std::signbit(rValue)) {
        *pEnd++ = '-';
    }
    pEnd = std::to_chars(pEnd, buffer + sizeof buffer, nRounded / nScale).ptr;
    if (nPrecision > 0) {
        *pEnd++ = '.';
        std::uint64_t nDigits = nRounded % nScale;
        for (int i = nPrecision - 1; i >= 0; --i) {
            pEnd[i] = static_cast<char>('0' + nDigits % 10);
            nDigits /= 10;
        }
        pEnd += nPrecision;
    }
    AssignChars(strText, std::string_view(buffer, static_cast<std::size_t>(pEnd - buffer)));
    return true;
}

}  // namespace

ValueFormat::ValueFormat(const std::string& strFormat) : m_strFormat(strFormat) {
    m_bValid = Parse();
    if (!m_bValid) {
        m_strPrintfFormat.clear();
        return;
    }
    // printf writes an int under a plain %d exactly as to_chars does, and a
    // text under a plain %s up to its first character of code 0.
    // std::to_chars writes a double in fixed notation exactly as printf's %.Nf does.
    if (m_strPrintfFormat == "%d") {
        m_shortcut = Shortcut::PlainSigned;
    } else if (m_strPrintfFormat == "%s") {
        m_shortcut = Shortcut::PlainText;
    } else if (const int nPrecision = PlainFixedPrecision(m_strPrintfFormat); nPrecision >= 0) {
        m_shortcut = Shortcut::PlainFixed;
        m_nFixedPrecision = nPrecision;
    }
}

ValueFormat::ArgumentKind ValueFormat::KindOf(char conversion) {
    switch (conversion) {
        case 'c':
        case 'C':
            return ArgumentKind::Character;
        case 'd':
        case 'i':
            return ArgumentKind::Signed;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return ArgumentKind::Unsigned;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            return ArgumentKind::Floating;
        default:
            return ArgumentKind::Text;
    }
}

// Parses the format: literal text and "%%" anywhere, at most one directive,
// whose conversion is the format's last character. False for anything else,
// and for a character of code 0 anywhere: printf would stop there, so what
// follows would never show.
bool ValueFormat::Parse() {
    const std::string_view format = m_strFormat;
    if (format.empty() || kConversions.find(format.back()) == std::string_view::npos ||
        format.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            m_strLiteral += format[i];
            m_strPrintfFormat += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            m_strLiteral += '%';
            m_strPrintfFormat += "%%";
            i += 2;
            continue;
        }
        // The one directive: it must end exactly at the last character.
        ++i;
        std::size_t nFlagsBegin = i;
        while (i < format.size() && kFlags.find(format[i]) != std::string_view::npos) {
            ++i;
        }
        std::string_view flags = format.substr(nFlagsBegin, i - nFlagsBegin);
        std::optional<int> width = ReadNumber(format, i);
        std::optional<int> precision;
        bool bHasPrecision = i < format.size() && format[i] == '.';
        if (bHasPrecision) {
            ++i;
            precision = ReadNumber(format, i);
        }
        if (!width || (bHasPrecision && !precision)) {
            return false;
        }
        bool b64Bit = ReadLength(format, i);
        if (i != format.size() - 1) {
            return false;  // a second directive, text after it, '*', '$', 'n' ...
        }
        char conversion = format[i] == 'C' ? 'c' : format[i] == 'S' ? 's' : format[i];
        m_kind = KindOf(conversion);
        m_b64Bit = b64Bit && (m_kind == ArgumentKind::Signed || m_kind == ArgumentKind::Unsigned);
        std::string directive = "%" + UsableFlags(flags, conversion);
        if (*width > 0) {
            directive += std::to_string(*width);
        }
        if (bHasPrecision && conversion != 'c') {
            directive += "." + std::to_string(*precision);
        }
        if (m_b64Bit) {
            directive += "ll";
        }
        directive += conversion;
        m_strPrintfFormat += directive;
        m_bDirective = true;
        m_nWidth = *width;
        m_nPrecision = bHasPrecision ? *precision : -1;
        m_bLeftAlign = flags.find('-') != std::string_view::npos;
        return true;
    }
    return true;  // literal text only; the value is converted but not printed
}

void ValueFormat::FormatConverted(const Variant& value, std::string& strText) const {
    const std::string& printfFormat = m_strPrintfFormat;
    switch (m_shortcut) {
        case Shortcut::PlainSigned:
            PrintSigned(value.ToI4(), strText);
            return;
        case Shortcut::PlainText:
            if (value.GetType() == VariantType::Text) {
                PrintText(value.GetText(), strText);
            } else {
                PrintText(value.ToText(), strText);
            }
            return;
        case Shortcut::PlainFixed: {
            const double rValue = value.ToR8();
            if (WriteSmallFixed(rValue, m_nFixedPrecision, strText)) {
                return;
            }
            char buffer[kStackBufferSize];
            const std::to_chars_result result =
                std::to_chars(buffer, buffer + sizeof buffer, rValue, std::chars_format::fixed,
                              m_nFixedPrecision);
            if (result.ec == std::errc()) {
                AssignChars(strText, std::string_view(
                                         buffer, static_cast<std::size_t>(result.ptr - buffer)));
                return;
            }
            Print(printfFormat, rValue, strText);  // longer than the stack buffer
            return;
        }
        case Shortcut::None:
            break;
    }
    switch (m_kind) {
        case ArgumentKind::Character: {
            const std::uint8_t nCode = value.ToUI1();
            if (nCode == 0 || !m_bDirective) {
                // printf's own handling: the character of code 0 ends the text.
                Print(printfFormat, static_cast<int>(nCode), strText);
                return;
            }
            FormatCharacters(CodeText(nCode), strText);
            return;
        }
        case ArgumentKind::Signed:
            if (m_b64Bit) {
                Print(printfFormat, static_cast<long long>(value.ToI8()), strText);
            } else {
                Print(printfFormat, static_cast<int>(value.ToI4()), strText);
            }
            return;
        case ArgumentKind::Unsigned:
            if (m_b64Bit) {
                Print(printfFormat, static_cast<unsigned long long>(value.ToI8()), strText);
            } else {
                Print(printfFormat, static_cast<unsigned>(value.ToI4()), strText);
            }
            return;
        case ArgumentKind::Floating:
            Print(printfFormat, value.ToR8(), strText);
            return;
        case ArgumentKind::Text:
            if (!m_bDirective) {
                value.ToText();  // converted, as every value is, but not printed
                strText = m_strLiteral;
            } else if (value.GetType() == VariantType::Text) {
                FormatCharacters(value.GetText(), strText);
            } else {
                FormatCharacters(value.ToText(), strText);
            }
            return;
    }
}

void ValueFormat::FormatCharacters(const std::string& strValue, std::string& strText) const {
    // A character of code 0 ends the text, as it ends printf's C string.
    std::size_t nBytes = strValue.find('\0');
    if (nBytes == std::string::npos) {
        nBytes = strValue.size();
    }
    if (m_nPrecision >= 0) {
        nBytes = PrefixOfCharacters(strValue, nBytes, static_cast<std::size_t>(m_nPrecision));
    }
    const std::size_t nCharacters = CountCharacters(strValue, nBytes);
    const std::size_t nPad =
        static_cast<std::size_t>(m_nWidth) > nCharacters ? m_nWidth - nCharacters : 0;
    strText = m_strLiteral;
    if (!m_bLeftAlign) {
        strText.append(nPad, ' ');
    }
    strText.append(strValue, 0, nBytes);
    if (m_bLeftAlign) {
        strText.append(nPad, ' ');
    }
}

std::string ValueFormat::Format(const Variant& value) const {
    std::string strText;
    FormatInto(value, strText);
    return strText;
}

void ValueFormat::FormatInto(const Variant& value, std::string& strText) const {
    if (!m_bValid) {
        strText = kInvalidFormatText;
        return;
    }
    try {
        FormatConverted(value, strText);
    } catch (const ConversionError& error) {
        throw ConversionError(error.Description(),
                              "Error changing type of field value:", "Format is " + m_strFormat);
    }
}

}  // namespace rowdeck

namespace rowdeck {

Variant ValueFormat::Convert(const Variant& value) const {
    if (!m_bValid) {
        return value;
    }
    try {
        switch (m_kind) {
            case ArgumentKind::Character:
                return value.ChangeType(VariantType::UI1);
            case ArgumentKind::Signed:
            case ArgumentKind::Unsigned:
                return value.ChangeType(m_b64Bit ? VariantType::I8 : VariantType::I4);
            case ArgumentKind::Floating:
                return value.ChangeType(VariantType::R8);
            case ArgumentKind::Text:
                return value.ChangeType(VariantType::Text);
        }
    } catch (const ConversionError& error) {
        throw ConversionError(error.Description(),
                              "Error changing type of field value:", "Format is " + m_strFormat);
    }
    return value;
}

}  // namespace rowdeck
