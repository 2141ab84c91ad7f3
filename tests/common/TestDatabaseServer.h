// CTestDatabaseServer: a real database server for the tests, in a temporary folder on a free
// loopback port, with a database and a login of its own.
#pragma once

#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"

namespace rowdeck::test {

// A server that a test binary starts (once: see SharedTestServers.h) and
// stops in its destructor, which also removes its folder. The login's
// password is made afresh for every server and appears in no message. Run as
// root, the server runs as an unprivileged account, because database servers
// refuse to run as root. Every failure throws std::runtime_error.
class CTestDatabaseServer {
  public:
    virtual ~CTestDatabaseServer();

    CTestDatabaseServer(const CTestDatabaseServer&) = delete;
    CTestDatabaseServer& operator=(const CTestDatabaseServer&) = delete;

    // "PostgreSQL" or "MariaDB", for test names and messages.
    const std::string& Name() const { return m_strName; }
    // The ODBC driver name, as in DRIVER={...}.
    const std::string& DriverName() const { return m_strDriver; }
    int Port() const { return m_nPort; }
    const std::string& Database() const { return m_strDatabase; }
    const std::string& Login() const { return m_strLogin; }
    const std::string& Password() const { return m_strPassword; }

    // A DSN-less ODBC connection string for the login on its database, with
    // extraAttributes ("A=1;B=2", may be empty) at its end.
    std::string ConnectionString(const std::string& extraAttributes = "") const;
    // The same without PWD, for the paths that ask for the password.
    std::string ConnectionStringWithoutPassword(const std::string& extraAttributes = "") const;

    // Starts the server again on the same port and data after Stop and
    // waits until it accepts the login; does nothing while it runs.
    void Start();
    // Shuts the server down at once; open connections are lost.
    void Stop();
    bool IsRunning();

    // Runs sql (one statement) as the login, for setting up test data.
    void Execute(const std::string& sql) const;
    // The first column of the first row of sql, as text ("" for no row or NULL).
    std::string QueryText(const std::string& sql) const;

    // Runs sql on a connection of its own; a failure names it by what (sql
    // may hold a password).
    static void ExecuteOn(const std::string& connectionString, const std::string& sql,
                          const std::string& what);

  protected:
    // When run as root the server runs as the account preferredAccount, or
    // "nobody" when there is no such account.
    CTestDatabaseServer(std::string name, std::string driver, int nStopSignal,
                        const std::string& preferredAccount);

    // The steps of the first start; each server's constructor calls it.
    void Launch();

    // Makes the server's data in DataFolder() (which exists and is empty).
    virtual void Initialise() = 0;
    // The server's command line; bFirstStart is true only for the first start.
    virtual std::vector<std::string> ServerCommand(bool bFirstStart) const = 0;
    // A connection string that opens only once the server is ready.
    virtual std::string ReadinessConnectionString() const = 0;
    // The connection string Execute opens.
    virtual std::string SetupConnectionString() const { return ConnectionString(); }
    // Runs once after the first start (creates what Initialise could not).
    virtual void AfterFirstStart() = 0;

    // The temporary folder of the server, its data folder inside it.
    const std::string& Folder() const { return m_strFolder; }
    std::string DataFolder() const { return m_strFolder + "/data"; }
    // The server's own folder for temporary files, given to it and its tools
    // as TMPDIR, so servers started side by side never share one.
    std::string TempFolder() const { return m_strFolder + "/tmp"; }
    std::vector<std::string> Environment() const { return {"TMPDIR=" + TempFolder()}; }
    const ChildAccount& Account() const { return m_account; }
    // Writes text to path, readable only by the server's account.
    void WritePrivateFile(const std::string& path, const std::string& text) const;
    // DRIVER, SERVER and PORT of this server, the start of every connection string.
    virtual std::string ServerAttributes() const;
    // The login's password from now on (the server must have been told).
    void SetPassword(const std::string& password) { m_strPassword = password; }

    static std::string GeneratePassword();

  private:
    void MakeFolder();
    // Starts the server process and waits until it is ready; false when it
    // ended before (a port taken meanwhile, for example).
    bool StartProcess(bool bFirstStart);
    std::string LogPath() const { return m_strFolder + "/server.log"; }

    std::string m_strName;
    std::string m_strDriver;
    int m_nStopSignal;
    std::string m_strDatabase = "rowdeck";
    std::string m_strLogin = "rowdeck_test";
    std::string m_strPassword;
    int m_nPort = 0;
    std::string m_strFolder;
    ChildAccount m_account;
    CChildProcess m_process;
    // Only the process that made the server stops it and removes its folder.
    int m_nOwnerPid;
};

}  // namespace rowdeck::test
