// DelimitedText: fields and lines of comma- or tab-separated text, quoted as RFC 4180 quotes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rowdeck {

// A field as it stands between separators: in double quotes (inner quotes
// doubled) when it holds the separator, a quote, a line break or starts or
// ends with a blank; as it is otherwise.
std::string DelimitedField(std::string_view strField, char cSeparator);
// The same appended to strOut, which keeps its storage.
void AppendDelimitedField(std::string& strOut, std::string_view strField, char cSeparator);

// The fields joined by the separator, each quoted as DelimitedField quotes
// it, followed by strLineEnd.
std::string DelimitedLine(const std::vector<std::string>& fields, char cSeparator,
                          std::string_view strLineEnd);
// The same appended to strOut, which keeps its storage.
void AppendDelimitedLine(std::string& strOut, const std::vector<std::string>& fields,
                         char cSeparator, std::string_view strLineEnd);

}  // namespace rowdeck
