// The error types of Rowdeck: every failure that reaches the user carries three texts.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace rowdeck {

// An error shown to the user as three lines: a description, an error message
// and a source. what() gives the description. An error that came from a query
// also carries the SQL that ran, in its readable form (values written in), for
// the error details; empty otherwise.
class Error : public std::exception {
  public:
    Error(std::string description, std::string errorMessage, std::string source)
        : m_strDescription(std::move(description)),
          m_strErrorMessage(std::move(errorMessage)),
          m_strSource(std::move(source)) {}

    const std::string& Description() const noexcept { return m_strDescription; }
    const std::string& ErrorMessage() const noexcept { return m_strErrorMessage; }
    const std::string& Source() const noexcept { return m_strSource; }
    const char* what() const noexcept override { return m_strDescription.c_str(); }

    const std::string& Sql() const noexcept { return m_strSql; }
    void SetSql(std::string strSql) { m_strSql = std::move(strSql); }

  private:
    std::string m_strDescription;
    std::string m_strErrorMessage;
    std::string m_strSource;
    std::string m_strSql;
};

// A value that could not be converted to the type a format or a target asks for.
// Raised by Variant with only the description ("Type mismatch", "Overflow");
// FormatValue raises it again with all three lines filled in.
class ConversionError : public Error {
  public:
    using Error::Error;
    explicit ConversionError(std::string description) : Error(std::move(description), {}, {}) {}
};

// A piece of typed SQL (WHERE clause, ORDER BY clause, hints) refused before
// anything was sent: the operation that was given it changed nothing.
class SqlFragmentError : public Error {
  public:
    using Error::Error;
};

// A failure of the database layer (driver, server or file).
class DatabaseError : public Error {
  public:
    using Error::Error;
};

// The link to the database server broke (SQLSTATE class 08 and the driver's
// own "connection lost" errors): nothing more can run on that connection.
class ConnectionLostError : public DatabaseError {
  public:
    using DatabaseError::DatabaseError;
};

// A login or query that did not finish in the time allowed and was given up.
class TimeoutError : public DatabaseError {
  public:
    using DatabaseError::DatabaseError;
};

// The user cancelled the operation; it was abandoned with nothing changed,
// and there is nothing to report.
class CancelledError : public Error {
  public:
    CancelledError() : Error("Cancelled", {}, {}) {}
};

}  // namespace rowdeck
