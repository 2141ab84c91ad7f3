// Builds connection strings attribute by attribute with ODBC's brace quoting.
#include "datasource/ConnectionString.h"

#include "core/Text.h"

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
    if (!text.empty()) {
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
    text += '}';
}

std::string BuildConnectionString(const std::string& server, const std::string& database) {
    std::string text = "driver={SQL Server}";
    AppendConnectionAttribute(text, "server", server);
    AppendConnectionAttribute(text, "database", database);
    return text;
}

}  // namespace rowdeck
