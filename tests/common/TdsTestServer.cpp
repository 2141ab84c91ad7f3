// CTdsTestServer: the command line of tests/tds/tds_server.py, its password file and its counts.
#include "tests/common/TdsTestServer.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rowdeck::test {

namespace {

// The system's Python 3 (an account switched to for the server may not
// reach a per-user installation), else the first python3 on PATH.
std::string FindPython() {
    // X_OK asks whether this process may run the file, not merely whether it exists.
    if (access("/usr/bin/python3", X_OK) == 0) {
        return "/usr/bin/python3";
    }
    const char* pszPath = std::getenv("PATH");
    // With PATH unset the stream is empty, so the loop makes no pass and the throw below is
    // reached.
    std::istringstream folders(pszPath != nullptr ? pszPath : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/python3";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    throw std::runtime_error(
        "Python 3 is not installed (package python3; scripts/setup.sh installs it)");
}

}  // namespace

// Launch() calls Initialise and ServerCommand, which are pure virtual in the base, so it runs
// here, where this class's overrides are in force. m_strPython is set by then, and ServerCommand
// needs it.
CTdsTestServer::CTdsTestServer()
    : CTestDatabaseServer("SQL Server", "SQL Server", SIGTERM, "nobody"),
      m_strPython(FindPython()) {
    Launch();
}

void CTdsTestServer::Initialise() {
    WritePrivateFile(PasswordFile(), Password());
}

std::vector<std::string> CTdsTestServer::ServerCommand(bool /*bFirstStart*/) const {
    // The server gets the name of the password file instead of the password, which keeps the
    // password out of the process list.
    std::vector<std::string> command = {m_strPython,       ROWDECK_TDS_SERVER_SCRIPT,
                                        "--port",          std::to_string(Port()),
                                        "--folder",        Folder(),
                                        "--login",         Login(),
                                        "--password-file", PasswordFile(),
                                        "--database",      Database()};
    // For a look at what the tests send: ROWDECK_TDS_LOG=/path/of/a/log.
    if (const char* pszLog = std::getenv("ROWDECK_TDS_LOG")) {
        command.insert(command.end(), {"--log", pszLog});
    }
    return command;
}

std::string CTdsTestServer::ReadinessConnectionString() const {
    return ConnectionString();
}

std::string CTdsTestServer::ServerAttributes() const {
    // The base's ConnectionString and ConnectionStringWithoutPassword start with this text, so the
    // readiness probe and the tests connect with the same TDS version and character set.
    return CTestDatabaseServer::ServerAttributes() + ";TDS_Version=7.4;ClientCharset=UTF-8";
}

std::map<std::string, long> CTdsTestServer::RequestCounts() const {
    std::map<std::string, long> counts;
    std::ifstream lines(Folder() + "/requests.txt");
    std::string kind;
    long nCount = 0;
    // Reading ends at the first pair that does not parse. A file that cannot be opened gives an
    // empty map, and a kind listed twice keeps its last count.
    while (lines >> kind >> nCount) {
        counts[kind] = nCount;
    }
    return counts;
}

long CTdsTestServer::RoundTrips() const {
    const std::map<std::string, long> counts = RequestCounts();
    long nTotal = 0;
    // The detailed kinds are left out because their requests are already in the totals: batch 3,
    // rpc 2 and rpc:sp_prepexec 2 give 5, not 7.
    for (const char* pszKind : {"batch", "rpc", "transaction", "attention"}) {
        const auto found = counts.find(pszKind);
        nTotal += found == counts.end() ? 0 : found->second;
    }
    return nTotal;
}

void CTdsTestServer::ChangePassword(const std::string& password) {
    // The file comes first: when writing it throws, Password() still returns the old value.
    WritePrivateFile(PasswordFile(), password);
    SetPassword(password);
}

}  // namespace rowdeck::test
