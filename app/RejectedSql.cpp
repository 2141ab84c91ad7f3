// RejectedSql: tells a refused text from other failures by its SQLSTATE or SQLite's result.
#include "app/RejectedSql.h"

namespace rowdeck {

// Sorts failures by exception type first and by message text second; ExplainRejectedSql relies on
// it to reword refused SQL and pass every other error on as it came.
bool IsRejectedSql(const DatabaseError& error) {
    if (dynamic_cast<const TimeoutError*>(&error) != nullptr ||
        dynamic_cast<const ConnectionLostError*>(&error) != nullptr) {
        return false;
    }
    const std::string& strMessage = error.ErrorMessage();
    for (const char* pszClass : {"SQLSTATE 42", "SQLSTATE 37", "SQLSTATE 22"}) {
        // A search from position 0 matches only at the start: "SQLSTATE 42S02" passes, while a
        // class quoted later in the message does not.
        if (strMessage.rfind(pszClass, 0) == 0) {
            return true;
        }
    }
    return error.Source() == "SQLite" && strMessage == "SQL logic error";
}

DatabaseError ExplainRejectedSql(const DatabaseError& error, const std::string& strWhat) {
    if (!IsRejectedSql(error)) {
        return error;
    }
    DatabaseError explained(strWhat + ": " + error.Description(), error.ErrorMessage(),
                            error.Source());
    explained.SetSql(error.Sql());
    return explained;
}

}  // namespace rowdeck
