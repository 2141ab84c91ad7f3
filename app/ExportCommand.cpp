// The export command: its options, the data source, the walk and the output file.
#include "app/ExportCommand.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "app/BackgroundRunner.h"
#include "app/DeadlineTableDoc.h"
#include "app/ExportFile.h"
#include "app/PasswordSource.h"
#include "app/Watchdog.h"
#include "core/Error.h"
#include "core/Text.h"
#include "datasource/Catalogue.h"
#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "datasource/SQLTableDoc.h"
#include "datasource/SQLiteTableDoc.h"
#include "datasource/SecureWipe.h"
#include "engine/TableExport.h"

namespace rowdeck {

namespace {

#ifndef ROWDECK_VERSION
#define ROWDECK_VERSION "0.0.0"
#endif

constexpr const char* kUsage =
    "usage: rowdeck export FILE|--odbc \"CONNECTION STRING\" --table T --data-field F\n"
    "                      --order-by EXPR [--where W] [--columns A,B,...] [--output OUT.csv]\n"
    "                      [--password-file FILE] [--query-timeout SECONDS]\n"
    "                      [--login-timeout SECONDS]";

constexpr const char* kHelp =
    "Writes every row of a table's view (its WHERE clause, in its ORDER BY order) as CSV,\n"
    "page by page, without a window.\n"
    "\n"
    "  FILE                  the SQLite database to read (opened read-only)\n"
    "  --odbc STRING         read this ODBC data source instead (a DSN or a DSN-less string)\n"
    "  --table T             the table, by its name\n"
    "  --data-field F        the integer column that identifies a row, by its name\n"
    "  --order-by EXPR       the sort, as SQL\n"
    "  --where W             the filter, as SQL\n"
    "  --columns A,B,...     the columns to write (default: every column of the table)\n"
    "  --output OUT.csv      the file to write, complete or not at all (default: standard "
    "output)\n"
    "  --password-file FILE  the password, when STRING has no PWD (the first line of FILE;\n"
    "                        else ROWDECK_PASSWORD, else asked on the terminal)\n"
    "  --query-timeout S     stop a query that runs longer than S seconds (default 30)\n"
    "  --login-timeout S     give the login up after S seconds (default 15)\n"
    "  --help, --version     this text, the version\n"
    "\n"
    "Any error ends with exit code 1 and a message on standard error.";

const char* const kOptions[] = {"table",         "data-field",   "order-by", "where",
                                "columns",       "output",       "odbc",     "password-file",
                                "query-timeout", "login-timeout"};

constexpr std::chrono::seconds kDefaultQueryTimeout{30};
constexpr std::chrono::seconds kDefaultLoginTimeout{COdbcConnection::kLoginTimeoutSeconds};

struct ExportArguments {
    std::string strFile;
    std::map<std::string, std::string> options;
    bool bHelp = false;     // --help or -h: the help text, nothing else
    bool bVersion = false;  // --version: the version, nothing else
};

bool IsOption(const std::string& strName) {
    for (const char* pszOption : kOptions) {
        if (strName == pszOption) {
            return true;
        }
    }
    return false;
}

// "--name value" and "--name=value"; one positional FILE. Every argument is
// moved or wiped, so the connection string (it may hold the password) is
// left only in the options. Throws std::invalid_argument with the message
// to show.
ExportArguments Parse(std::vector<std::string>& arguments) {
    ExportArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string& strArgument = arguments[i];
        // The two options without a value, wherever they stand.
        if (strArgument == "--help" || strArgument == "-h") {
            parsed.bHelp = true;
            continue;
        }
        if (strArgument == "--version") {
            parsed.bVersion = true;
            continue;
        }
        if (strArgument.rfind("--", 0) != 0) {
            if (!parsed.strFile.empty()) {
                throw std::invalid_argument("more than one FILE: " + strArgument);
            }
            parsed.strFile = std::move(strArgument);
            continue;
        }
        const std::size_t nEquals = strArgument.find('=');
        std::string strName =
            strArgument.substr(2, nEquals == std::string::npos ? std::string::npos : nEquals - 2);
        if (!IsOption(strName)) {
            throw std::invalid_argument("unknown option --" + strName);
        }
        std::string& strValue = parsed.options[strName];
        SecureWipe(strValue);
        if (nEquals != std::string::npos) {
            strValue.reserve(strArgument.size() - nEquals - 1);
            strValue.assign(strArgument, nEquals + 1, std::string::npos);
            SecureWipe(strArgument);
        } else if (i + 1 < arguments.size()) {
            strValue = std::move(arguments[++i]);
        } else {
            throw std::invalid_argument("--" + strName + " needs a value");
        }
    }
    if (parsed.bHelp || parsed.bVersion) {
        return parsed;
    }
    const bool bOdbc = parsed.options.count("odbc") != 0;
    if (parsed.strFile.empty() && !bOdbc) {
        throw std::invalid_argument("no database FILE given");
    }
    if (!parsed.strFile.empty() && bOdbc) {
        throw std::invalid_argument("give either FILE or --odbc, not both");
    }
    for (const char* pszRequired : {"table", "data-field", "order-by"}) {
        if (parsed.options[pszRequired].empty()) {
            throw std::invalid_argument(std::string("--") + pszRequired + " is required");
        }
    }
    return parsed;
}

// A positive number of seconds (fractions allowed), or fallback when the
// option is not given.
std::chrono::milliseconds TimeoutOf(ExportArguments& parsed, const char* pszOption,
                                    std::chrono::milliseconds fallback) {
    const auto found = parsed.options.find(pszOption);
    if (found == parsed.options.end()) {
        return fallback;
    }
    char* pEnd = nullptr;
    const double rSeconds = std::strtod(found->second.c_str(), &pEnd);
    if (found->second.empty() || *pEnd != '\0' || !(rSeconds > 0) || rSeconds > 24 * 3600 ||
        rSeconds < 0.001) {
        throw std::invalid_argument(std::string("--") + pszOption +
                                    " takes a positive number of seconds");
    }
    return std::chrono::milliseconds(static_cast<long long>(rSeconds * 1000 + 0.5));
}

std::vector<std::string> SplitColumns(const std::string& strColumns) {
    std::vector<std::string> columns;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nComma = strColumns.find(',', nStart);
        // For the last name nComma is npos, and the huge count makes substr take the rest. "A,B"
        // gives A from 0 and B from 2; "A," starts its second name at 2, the string's length, gets
        // an empty string and throws.
        std::string strColumn = strColumns.substr(nStart, nComma - nStart);
        if (strColumn.empty()) {
            throw std::invalid_argument("--columns holds an empty column name");
        }
        columns.push_back(std::move(strColumn));
        if (nComma == std::string::npos) {
            return columns;
        }
        nStart = nComma + 1;
    }
}

// The catalogue lists no fields of strTable: says whether the table is
// missing (naming one the catalogue spells otherwise, such as a name the DBMS
// folded to lower case) or only has no fields it lists.
[[noreturn]] void ThrowNoFields(CTableDoc& document, const std::string& strTable) {
    std::string strOtherSpelling;
    for (const std::string& strName : CCatalogue(document).TableNames()) {
        if (strName == strTable) {
            throw std::runtime_error("table " + strTable +
                                     " has no fields in the catalogue; name them with --columns");
        }
        if (strOtherSpelling.empty() && EqualsIgnoringCase(strName, strTable)) {
            strOtherSpelling = strName;
        }
    }
    throw std::runtime_error(
        "there is no table " + strTable + " in the database" +
        (strOtherSpelling.empty() ? std::string() : " (it has " + strOtherSpelling + ")"));
}

// --table and --data-field are typed names, written in the data source's
// identifier quotes where they need them (a --table that already reads as a
// quoted or schema-qualified name, "[Order Details]", stands as written: type
// '"a.b"' for a table named a.b); --columns are names of result columns. Only --where and
// --order-by are SQL, and the view checks them as it checks what is typed in a dialog.
ExportSettings SettingsOf(ExportArguments& parsed, CTableDoc& document) {
    const IdentifierQuotes quotes = document.GetIdentifierQuotes();
    const std::string& strTable = parsed.options["table"];
    ExportSettings settings;
    settings.strTable = CCatalogue::AsSqlName(strTable, quotes);
    settings.strDataField = document.QuoteName(parsed.options["data-field"]);
    settings.strOrderBy = parsed.options["order-by"];
    settings.strWhere = parsed.options["where"];
    const std::string& strColumns = parsed.options["columns"];
    settings.fields =
        strColumns.empty() ? CCatalogue(document).FieldNames(strTable) : SplitColumns(strColumns);
    if (settings.fields.empty()) {
        ThrowNoFields(document, strTable);
    }
    return settings;
}

// The password when the connection string has none: --password-file, else
// the environment variable, else asked on the terminal; empty when there is
// no terminal either (a DSN may hold it).
void FindPassword(ExportArguments& parsed, const std::string& strLoginId,
                  std::string& strPassword) {
    const auto file = parsed.options.find("password-file");
    if (file != parsed.options.end()) {
        ReadPasswordFile(file->second, strPassword);
        return;
    }
    if (TakePasswordFromEnvironment(strPassword)) {
        return;
    }
    const std::string strPrompt =
        strLoginId.empty() ? "Password: " : "Password for " + strLoginId + ": ";
    AskPasswordOnTerminal(strPrompt, strPassword);
}

// What the export's process does when a call hangs past every time-out:
// says so and ends, as a time-out should, with exit code 1.
[[noreturn]] void EndStuck(std::ostream& err, const std::string& strMessage) {
    err << "rowdeck export: " << strMessage << "\n";
    err.flush();
    std::_Exit(1);
}

// The SQLite FILE read-only, or the ODBC data source of --odbc on
// connection, with the login time-out kept even by a driver that does not
// keep it. The login is taken out of the connection string and every copy of
// the password wiped once the attempt is over.
std::unique_ptr<CTableDoc> OpenDocument(ExportArguments& parsed, COdbcConnection& connection,
                                        std::ostream& err) {
    auto odbc = parsed.options.find("odbc");
    if (odbc == parsed.options.end()) {
        return std::make_unique<CSQLiteTableDoc>(parsed.strFile);
    }
    // Before the password enters the process.
    DisableCoreDumps();
    const std::chrono::milliseconds loginTimeout =
        TimeoutOf(parsed, "login-timeout", kDefaultLoginTimeout);
    std::string strAttributes;
    std::string strLoginId;
    std::string strPassword;
    try {
        const bool bPassword =
            SplitLoginAttributes(odbc->second, strAttributes, strLoginId, strPassword);
        SecureWipe(odbc->second);
        if (!bPassword) {
            FindPassword(parsed, strLoginId, strPassword);
        }
        // One query reads the whole table: the driver hands it over in parts.
        connection.SetStreamingResults(true);
        // The server ends a statement a second after the client would
        // have, so one the client can no longer cancel does not run on.
        connection.SetStatementTimeout(TimeoutOf(parsed, "query-timeout", kDefaultQueryTimeout) +
                                       std::chrono::seconds(1));
        Watchdog watchdog;
        watchdog.Arm(loginTimeout, [&err, loginTimeout] {
            EndStuck(err, "The server did not answer within " + DurationText(loginTimeout) +
                              " (login time-out)");
        });
        connection.Open(strAttributes, strLoginId, strPassword, true);
        watchdog.Disarm();
    } catch (...) {
        SecureWipe(strPassword);
        throw;
    }
    SecureWipe(strPassword);
    return std::make_unique<CSQLTableDoc>(connection);
}

// True when the source hands a result over as it arrives, so that one
// query for the whole table keeps memory flat: SQLite steps its statement,
// psqlODBC reads through a server cursor when asked to.
bool StreamsResults(const ExportArguments& parsed, const COdbcConnection& connection) {
    return parsed.options.count("odbc") == 0 || connection.StreamsResults();
}

// "description (error message, source)", leaving out what is empty.
std::string MessageOf(const Error& error) {
    std::string strDetails;
    for (const std::string* pText : {&error.ErrorMessage(), &error.Source()}) {
        if (!pText->empty()) {
            strDetails += (strDetails.empty() ? "" : ", ") + *pText;
        }
    }
    return strDetails.empty() ? error.Description() : error.Description() + " (" + strDetails + ")";
}

}  // namespace

int RunExportCommand(std::vector<std::string> arguments, std::ostream& out, std::ostream& err) {
    try {
        ExportArguments parsed;
        try {
            parsed = Parse(arguments);
        } catch (...) {
            for (std::string& argument : arguments) {
                SecureWipe(argument);
            }
            throw;
        }
        if (parsed.bHelp) {
            out << kUsage << "\n\n" << kHelp << "\n";
            return 0;
        }
        if (parsed.bVersion) {
            out << "Rowdeck " << ROWDECK_VERSION << "\n";
            return 0;
        }
        COdbcConnection connection;
        std::unique_ptr<CTableDoc> pSource = OpenDocument(parsed, connection, err);
        WipeStackBelow();
        DeadlineTableDoc document(
            *pSource, TimeoutOf(parsed, "query-timeout", kDefaultQueryTimeout),
            [&err](const std::string& strMessage) { EndStuck(err, strMessage); });
        CTableExport exporter(document, SettingsOf(parsed, document));
        if (StreamsResults(parsed, connection)) {
            exporter.SetReading(ExportReading::OneQuery);
        }
        const std::string& strOutput = parsed.options["output"];
        if (strOutput.empty()) {
            exporter.Write(out);
            if (!out.good()) {
                throw Error("Cannot write the standard output", "", "Export");
            }
            return 0;
        }
        CExportFile file(strOutput, parsed.strFile);
        exporter.Write(file.Stream());
        file.Commit();
        return 0;
    } catch (const std::invalid_argument& error) {
        err << "rowdeck export: " << error.what() << "\n" << kUsage << "\n";
    } catch (const Error& error) {
        err << "rowdeck export: " << MessageOf(error) << "\n";
    } catch (const std::exception& error) {
        err << "rowdeck export: " << error.what() << "\n";
    }
    return 1;
}

}  // namespace rowdeck
