// Builds connection strings attribute by attribute with ODBC's brace quoting.
#include "datasource/ConnectionString.h"

#include "core/Text.h"
#include "datasource/SecureWipe.h"

namespace rowdeck {

namespace {

bool NeedsBraces(const std::string& value) {
    if (value.empty()) {
        return false;
    }
    return value.find_first_of(";{}") != std::string::npos || IsBlank(value.front()) ||
           IsBlank(value.back());
}

}  // namespace

void AppendConnectionAttribute(std::string& text, const std::string& key,
                               const std::string& value) {
    if (!text.empty() && text.back() != ';') {
        text += ';';
    }
    text += key;
    text += '=';
    if (!NeedsBraces(value)) {
        text += value;
        return;
    }
    text += '{';
    for (char c : value) {
        text += c;
        if (c == '}') {
            text += '}';
        }
    }
    // FreeTDS ends a braced value only at "};": without the ';' the last
    // attribute's value would keep its closing brace.
    text += "};";
}

bool FitsInConnectionString(const std::string& value) {
    return value.find_first_of(std::string_view("}\0", 2)) == std::string::npos;
}

bool NamesPortOrInstance(const std::string& server) {
    return server.find_first_of(",\\") != std::string::npos;
}

std::string BuildConnectionString(const std::string& server, const std::string& database,
                                  int nDefaultPort) {
    // The attributes FreeTDS needs from every login, each for a reason of its own.
    struct FixedAttribute {
        const char* pszKey;
        const char* pszValue;
    };
    static constexpr FixedAttribute kSessionAttributes[] = {
        // TDS 7.4 (SQL Server 2012 on): the driver's "auto" may fall back to
        // TDS 5.0, whose login packet carries the password in clear text.
        {"TDS_Version", "7.4"},
        // Text between driver and application is UTF-8, whatever the locale.
        {"ClientCharset", "UTF-8"},
        // The session is encrypted whenever the server offers encryption.
        {"Encryption", "request"},
    };
    std::string text = "driver={SQL Server}";
    AppendConnectionAttribute(text, "server", server);
    // "host,port" and "host\instance" say where to connect; a bare host would
    // otherwise take the driver's configured port, which Debian leaves unset.
    if (!NamesPortOrInstance(server)) {
        AppendConnectionAttribute(text, "Port", std::to_string(nDefaultPort));
    }
    AppendConnectionAttribute(text, "database", database);
    for (const FixedAttribute& attribute : kSessionAttributes) {
        AppendConnectionAttribute(text, attribute.pszKey, attribute.pszValue);
    }
    return text;
}

namespace {

// One attribute of a connection string: its key (trimmed) and the text of its
// value as written, braces included; [nEnd] is where the attribute ends.
struct AttributeSpan {
    std::string_view key;
    std::string_view value;
    std::size_t nEnd = 0;
};

// The attribute that starts at nStart. A braced value runs to the '}' that is
// not doubled; anything else to the next ';'.
AttributeSpan ReadAttribute(std::string_view text, std::size_t nStart) {
    AttributeSpan span;
    std::size_t nEquals = text.find('=', nStart);
    std::size_t nSemicolon = text.find(';', nStart);
    if (nEquals == std::string_view::npos || nEquals > nSemicolon) {
        span.nEnd = nSemicolon == std::string_view::npos ? text.size() : nSemicolon;
        span.key = TrimBlanks(text.substr(nStart, span.nEnd - nStart));
        return span;
    }
    span.key = TrimBlanks(text.substr(nStart, nEquals - nStart));
    std::size_t nValue = nEquals + 1;
    while (nValue < text.size() && IsBlank(text[nValue])) {
        ++nValue;
    }
    std::size_t nEnd = nValue;
    if (nValue < text.size() && text[nValue] == '{') {
        for (nEnd = nValue + 1; nEnd < text.size(); ++nEnd) {
            if (text[nEnd] == '}') {
                if (nEnd + 1 < text.size() && text[nEnd + 1] == '}') {
                    ++nEnd;
                    continue;
                }
                ++nEnd;
                break;
            }
        }
    }
    std::size_t nNext = text.find(';', nEnd);
    span.nEnd = nNext == std::string_view::npos ? text.size() : nNext;
    span.value = text.substr(nValue, span.nEnd - nValue);
    return span;
}

// The value as the driver reads it: braces undone, '}}' as '}', written into
// target in place (it may be the password).
void AssignValue(std::string_view written, std::string& target) {
    SecureWipe(target);
    written = TrimBlanks(written);
    if (written.empty() || written.front() != '{') {
        target.assign(written.data(), written.size());
        return;
    }
    target.reserve(written.size());
    for (std::size_t i = 1; i < written.size(); ++i) {
        if (written[i] == '}') {
            if (i + 1 < written.size() && written[i + 1] == '}') {
                ++i;
            } else {
                break;
            }
        }
        target += written[i];
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadConnectionAttributes(
    const std::string& connectionString) {
    std::vector<std::pair<std::string, std::string>> attributes;
    const std::string_view text = connectionString;
    for (std::size_t nStart = 0; nStart < text.size();) {
        const AttributeSpan span = ReadAttribute(text, nStart);
        if (!span.key.empty()) {
            std::string value;
            AssignValue(span.value, value);
            attributes.emplace_back(std::string(span.key), std::move(value));
        }
        nStart = span.nEnd + 1;
    }
    return attributes;
}

namespace {

bool IsKeyOf(std::string_view key, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (EqualsIgnoringCase(key, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> FindAttribute(const std::string& connectionString,
                                         const std::string& key) {
    const std::string_view text = connectionString;
    for (std::size_t nStart = 0; nStart < text.size();) {
        const AttributeSpan span = ReadAttribute(text, nStart);
        if (EqualsIgnoringCase(span.key, key)) {
            std::string value;
            AssignValue(span.value, value);
            return value;
        }
        nStart = span.nEnd + 1;
    }
    return std::nullopt;
}

void AppendPostgresDriverDefaults(std::string& text) {
    for (const auto& [pszKey, pszValue] : kPostgresDriverDefaults) {
        if (!FindAttribute(text, pszKey)) {
            AppendConnectionAttribute(text, pszKey, pszValue);
        }
    }
}

bool SplitLoginAttributes(const std::string& connectionString, std::string& attributes,
                          std::string& loginId, std::string& password) {
    const std::string_view text = connectionString;
    attributes.clear();
    SecureWipe(loginId);
    SecureWipe(password);
    bool bPassword = false;
    for (std::size_t nStart = 0; nStart < text.size();) {
        AttributeSpan span = ReadAttribute(text, nStart);
        if (IsKeyOf(span.key, {"PWD", "PASSWORD"})) {
            AssignValue(span.value, password);
            bPassword = true;
        } else if (IsKeyOf(span.key, {"UID", "USER", "USERNAME"})) {
            AssignValue(span.value, loginId);
        } else if (!IsBlankText(text.substr(nStart, span.nEnd - nStart))) {
            if (!attributes.empty()) {
                attributes += ';';
            }
            attributes.append(TrimBlanks(text.substr(nStart, span.nEnd - nStart)));
        }
        nStart = span.nEnd + 1;
    }
    return bPassword;
}

}  // namespace rowdeck
