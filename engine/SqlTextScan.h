// SqlTextScan: what the query builder reads in the SQL texts the user typed before it writes them.
#pragma once

#include <string>

namespace rowdeck {

// True when the clause has the word OR outside parentheses, quotes, brackets
// and comments: appended after " AND " it would let rows through that fail
// the engine's own conditions, so it has to be parenthesised.
bool HasTopLevelOr(const std::string& strClause);

// True when the text ends inside a "--" comment, outside quotes and
// brackets: written verbatim, that comment would swallow the rest of the
// query, the ORDER BY above all.
bool EndsInLineComment(const std::string& strText);

// A user-typed piece of SQL as it goes into the query: ended by a line feed
// when it ends in a line comment, otherwise unchanged.
std::string CloseLineComment(const std::string& strText);

// An ORDER BY clause split into its expression and the direction word that
// may end it (ASC or DESC, in any case, after a blank, outside quotes and
// comments).
struct SortClause {
    std::string strExpression;
    bool bDescending = false;
};
SortClause SplitSortDirection(const std::string& strClause);

}  // namespace rowdeck
