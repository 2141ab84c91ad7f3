// RunExportCommand: "rowdeck export ...", the whole view as CSV without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rowdeck {

// Runs
//     rowdeck export FILE|--odbc "CONNECTION STRING" --table T --data-field F
//                    --order-by EXPR [--where W] [--columns A,B,...] [--output OUT.csv]
//                    [--password-file FILE] [--query-timeout SECONDS] [--login-timeout SECONDS]
// with arguments being everything after "export" (wiped once read: the
// connection string may hold the password). Opens the SQLite FILE
// read-only, or logs in to the ODBC data source (a DSN or a DSN-less
// string). Without PWD in the string the password comes from the file of
// --password-file, else kPasswordVariable, else the terminal (not echoed),
// else not at all (a DSN may hold it). Writes every row of the view as CSV
// to OUT.csv (see CExportFile) or to out. The columns default to every field
// of the table in catalogue order. A login that takes longer than the login
// time-out (15 s), or a query or fetch longer than the query time-out (30
// s, cancelled on the server), ends the export. Returns the exit code: 0,
// or 1 after a message on err.
int RunExportCommand(std::vector<std::string> arguments, std::ostream& out, std::ostream& err);

}  // namespace rowdeck
