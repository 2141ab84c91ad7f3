// SqlFragment: the check a piece of SQL typed by the user passes before it is written into a query.
#pragma once

#include <string>
#include <string_view>

namespace rowdeck {

// A WHERE clause, an ORDER BY clause or optimizer hints is written into every
// query as typed, so it must stay one piece of one SELECT statement. It is
// unfit when, outside quotes, brackets and comments, it holds:
//   - a ";" or a NUL character;
//   - a keyword that can only start a statement or another query (DELETE,
//     INSERT, UPDATE, EXEC, SET, DROP, ..., REPLACE INTO, and SELECT, UNION,
//     INTERSECT and EXCEPT outside parentheses), matched as a whole word and
//     not after a "."; subqueries in parentheses stay allowed;
//   - an unterminated string literal, quoted identifier, bracket or "/*"
//     comment, or a ")" without its "(" or a "(" without its ")";
// or a construct that servers read differently, which would let text that
// looks quoted or commented out reach a server as SQL: a backslash before a
// closing quote, "/*" inside a comment, "/*!", "#", "--" without a blank
// after it, and dollar quoting ($$ or $tag$).
//
// Returns what makes strFragment unfit, in words that name it (for example
// `the statement keyword "DELETE"`), or an empty text when it is fit. An
// empty fragment is fit.
std::string FindSqlFragmentFault(std::string_view strFragment);

// The message that refuses strFragment as strSetting ("WHERE clause"), for
// example `WHERE clause refused: it holds the statement keyword "DELETE"`;
// empty when the fragment is fit.
std::string CheckSqlFragment(std::string_view strFragment, std::string_view strSetting);

// Throws SqlFragmentError with that message when strFragment is unfit.
void RequireSqlFragment(std::string_view strFragment, std::string_view strSetting);

}  // namespace rowdeck
