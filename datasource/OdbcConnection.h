// COdbcConnection: the application's one database connection, through the ODBC driver manager.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace rowdeck {

// Owns an ODBC 3 environment and at most one open connection. Every failure
// throws DatabaseError with the driver's three texts. Data sources made on
// the connection (CSQLTableDoc) must end before it closes.
class COdbcConnection {
  public:
    // How long an Open waits for the server before it gives up.
    static constexpr int kLoginTimeoutSeconds = 15;

    COdbcConnection();
    ~COdbcConnection();

    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    // Opens the connection that connectionString describes, as it stands
    // (for example "DRIVER={SQLite3};Database=/path"). A connection opened
    // earlier is closed first. Login time-out kLoginTimeoutSeconds, no prompt
    // by the driver. The session is read-only on the server: the access mode
    // is read-only, and on PostgreSQL, MariaDB and MySQL every transaction of
    // the session is read-only, which the session is then asked to confirm;
    // a session that does not confirm it is closed again and Open fails.
    // With a statement time-out set, the server itself ends a statement
    // that runs longer (PostgreSQL, MariaDB and MySQL).
    void Open(const std::string& connectionString);

    // The same with loginId added as UID and password as PWD. The text that
    // carries the password exists only during the call and is wiped; the
    // password is in no error text and is not kept. A login ID or password
    // that no driver reads back from a connection string (one with a '}')
    // goes to SQLConnect as its own argument instead: to the data source the
    // string names (a string of a DSN alone), or to a private data source
    // written for the attempt with the string's attributes (CPrivateDsn).
    // With bOmitEmpty an empty loginId or password is left out rather than
    // sent empty, so a data source name may supply it.
    void Open(const std::string& connectionString, const std::string& loginId,
              const std::string& password, bool bOmitEmpty = false);

    // For the test fixtures that set up data: the sessions opened after
    // SetWritable(true) are left read-write. Rowdeck itself never calls it.
    void SetWritable(bool bWritable) noexcept { m_bWritable = bWritable; }
    // The longest a statement may run on the server in the sessions opened
    // after this; 0 (the default) for no limit.
    void SetStatementTimeout(std::chrono::milliseconds timeout) noexcept {
        m_statementTimeout = timeout;
    }

    // Asks a driver that can hand a large result over in parts as it is
    // read, instead of holding it whole, to do so in the sessions opened
    // after this: psqlODBC reads through a server cursor (UseDeclareFetch),
    // unless the connection string sets that itself. Every query then costs
    // a round trip more, so only a reader of whole tables asks.
    void SetStreamingResults(bool bStreaming) noexcept { m_bWantsStreaming = bStreaming; }
    // True when the open session hands results over in parts as they are
    // read: the driver was asked to here.
    bool StreamsResults() const noexcept { return IsOpen() && m_bStreams; }

    // Disconnects; does nothing when not open. A driver that refuses to
    // disconnect is left as it is: the process is ending.
    void Close() noexcept;

    bool IsOpen() const noexcept;

    // True when the server itself keeps every transaction of the open
    // session read-only and no query can change that (MariaDB, MySQL,
    // confirmed at Open). PostgreSQL's session is read-only as well, but
    // answers false: a query can lift it for the ones after.
    bool IsReadOnlyOnServer() const noexcept;

    // SQLGetInfo(SQL_DBMS_NAME) of the open connection, e.g. "Microsoft SQL Server".
    std::string GetDbmsName() const;

    // SQLGetInfo(SQL_IDENTIFIER_QUOTE_CHAR) of the open connection: the
    // character that quotes identifiers, or a blank when the DBMS has none.
    std::string GetIdentifierQuoteChar() const;

    // The connection's SQLHDBC, for data sources that make their statements
    // on it; null when not open.
    void* GetNativeHandle() const noexcept;

  private:
    void OpenWithLoginArguments(const std::string& connectionString, const std::string& loginId,
                                const std::string& password, bool bOmitEmpty);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    bool m_bWritable = false;
    bool m_bWantsStreaming = false;
    bool m_bStreams = false;
    std::chrono::milliseconds m_statementTimeout{0};
};

}  // namespace rowdeck
