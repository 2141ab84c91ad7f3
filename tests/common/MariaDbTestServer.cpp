// CMariaDbTestServer: mariadb-install-db, the mariadbd command line and the login's start file.
#include "tests/common/MariaDbTestServer.h"

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace rowdeck::test {

namespace {

constexpr const char* kInstallDb = "/usr/bin/mariadb-install-db";
constexpr const char* kServer = "/usr/sbin/mariadbd";

}  // namespace

CMariaDbTestServer::CMariaDbTestServer()
    : CTestDatabaseServer("MariaDB", "MariaDB Unicode", SIGTERM, "mysql") {
    if (!std::filesystem::exists(kServer) || !std::filesystem::exists(kInstallDb)) {
        throw std::runtime_error(
            "MariaDB is not installed (package mariadb-server; scripts/setup.sh installs it)");
    }
    Launch();
}

// root gets only the socket login of the account that runs the server; the
// login of the tests is made by the start file on the first start.
void CMariaDbTestServer::Initialise() {
    RunToCompletion(
        {kInstallDb, "--no-defaults", "--datadir=" + DataFolder(),
         "--auth-root-authentication-method=socket", "--skip-test-db", "--skip-name-resolve"},
        Account(), Folder() + "/install.log", Environment());
    WritePrivateFile(InitFile(), "CREATE DATABASE " + Database() +
                                     " CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;\n"
                                     "CREATE USER '" +
                                     Login() + "'@'127.0.0.1' IDENTIFIED BY '" + Password() +
                                     "';\n"
                                     "GRANT ALL ON " +
                                     Database() + ".* TO '" + Login() + "'@'127.0.0.1';\n");
}

// Loopback only, the socket in the server's own folder, no binary log and
// no flushing at commit: the data is thrown away with the folder. The
// buffer pool holds the benchmark's 5,000,000-row tables, as a server sized
// for its data would; its pages are taken only as they are read.
std::vector<std::string> CMariaDbTestServer::ServerCommand(bool bFirstStart) const {
    std::vector<std::string> command = {kServer,
                                        "--no-defaults",
                                        "--datadir=" + DataFolder(),
                                        "--port=" + std::to_string(Port()),
                                        "--bind-address=127.0.0.1",
                                        "--socket=" + Folder() + "/mysqld.sock",
                                        "--pid-file=" + Folder() + "/mysqld.pid",
                                        "--skip-name-resolve",
                                        "--skip-log-bin",
                                        "--tmpdir=" + TempFolder(),
                                        "--character-set-server=utf8mb4",
                                        "--collation-server=utf8mb4_general_ci",
                                        "--innodb-flush-log-at-trx-commit=0",
                                        "--innodb-doublewrite=0",
                                        "--innodb-buffer-pool-size=1G"};
    if (bFirstStart) {
        command.push_back("--init-file=" + InitFile());
    }
    return command;
}

std::string CMariaDbTestServer::ReadinessConnectionString() const {
    return ConnectionString();
}

void CMariaDbTestServer::AfterFirstStart() {
    unlink(InitFile().c_str());
}

}  // namespace rowdeck::test
