// Fuzz target: the login's ODBC connection string, built from any server, database, login ID and
// password.
//
// Input: four lines: server, database, login ID, password (the password
// keeps the rest of the input). The text is built as the connection builds
// it (BuildConnectionString, then UID and PWD) and read back with the
// grammar of SQLDriverConnect: attributes KEY=VALUE separated by ';', a value
// that begins with '{' runs to the matching '}' with "}}" standing for '}'.
// It must hold exactly driver, server, Port (for a bare host), database, the
// session attributes, UID and PWD, in that order,
// with the typed values unchanged. A character of code 0 ends the text for a
// C parser, so only the part before it is read: it may lose attributes, never
// gain one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datasource/ConnectionString.h"
#include "fuzz/FuzzSupport.h"

namespace {

using rowdeck::fuzz::Check;
using Attribute = std::pair<std::string, std::string>;

// Reads one value at position i; false when a braced value is not closed.
bool ReadValue(const std::string& text, std::size_t& i, std::string& value) {
    if (i < text.size() && text[i] == '{') {
        ++i;
        while (i < text.size()) {
            if (text[i] == '}') {
                if (i + 1 < text.size() && text[i + 1] == '}') {
                    value += '}';
                    i += 2;
                    continue;
                }
                ++i;
                return true;
            }
            value += text[i++];
        }
        return false;
    }
    while (i < text.size() && text[i] != ';') {
        value += text[i++];
    }
    return true;
}

// bCut: the text was cut inside its last value, which may then lack its '}'.
std::vector<Attribute> Parse(const std::string& text, bool bCut) {
    std::vector<Attribute> attributes;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t nEquals = text.find('=', i);
        Check(nEquals != std::string::npos, "every attribute has a key and a value", text);
        Attribute attribute;
        attribute.first = text.substr(i, nEquals - i);
        i = nEquals + 1;
        bool bClosed = ReadValue(text, i, attribute.second);
        Check(bClosed || (bCut && i == text.size()), "a braced value is closed", text);
        attributes.push_back(attribute);
        if (i < text.size()) {
            Check(text[i] == ';', "a value is followed by ';' or the end", text);
            ++i;
        }
    }
    return attributes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    std::vector<std::string> fields = rowdeck::fuzz::SplitFields(pData, nSize, 4);
    std::string text = rowdeck::BuildConnectionString(fields[0], fields[1]);
    rowdeck::AppendConnectionAttribute(text, "UID", fields[2]);
    rowdeck::AppendConnectionAttribute(text, "PWD", fields[3]);

    std::vector<Attribute> expected = {{"driver", "SQL Server"}, {"server", fields[0]}};
    if (!rowdeck::NamesPortOrInstance(fields[0])) {
        expected.push_back({"Port", std::to_string(rowdeck::kDefaultSqlServerPort)});
    }
    expected.insert(expected.end(), {{"database", fields[1]},
                                     {"TDS_Version", "7.4"},
                                     {"ClientCharset", "UTF-8"},
                                     {"Encryption", "request"},
                                     {"UID", fields[2]},
                                     {"PWD", fields[3]}});
    std::size_t nEnd = text.find('\0');
    if (nEnd == std::string::npos) {
        Check(Parse(text, false) == expected, "the attributes read back as built", text);
        return 0;
    }
    // Cut at the first character of code 0: every attribute read is one of
    // the expected ones, in order, and only the last one read may be cut short.
    std::vector<Attribute> attributes = Parse(text.substr(0, nEnd), true);
    Check(attributes.size() <= expected.size(), "no attribute is added", text);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        Check(attributes[i].first == expected[i].first, "only the expected keys, in order", text);
        bool bLast = i + 1 == attributes.size();
        Check(bLast ? expected[i].second.compare(0, attributes[i].second.size(),
                                                 attributes[i].second) == 0
                    : attributes[i].second == expected[i].second,
              "values read back as typed", text);
    }
    return 0;
}
