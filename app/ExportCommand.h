// RunExportCommand: "rowdeck export ...", the whole view as CSV without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rowdeck {

// Runs
//     rowdeck export FILE|--odbc "CONNECTION STRING" --table T --data-field F
//                    --order-by EXPR [--where W] [--columns A,B,...] [--output OUT.csv]
// with arguments being everything after "export". Opens the SQLite FILE
// read-only, or logs in to the ODBC data source (a DSN or a DSN-less string;
// no prompt: the string or the DSN holds the password), and writes every row of the view as CSV to
// OUT.csv (complete or not at all) or to out. The columns default to every field of the table in
// catalogue order. Returns the exit code: 0, or 1 after a message on err.
int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace rowdeck
