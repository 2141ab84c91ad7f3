// The typed-SQL check: one table of fragments that are refused (with what the message names) and
// one of fragments that pass.
#include <string>

#include <gtest/gtest.h>

#include "core/Error.h"
#include "core/SqlFragment.h"

namespace rowdeck {
namespace {

// Both tables go through FindSqlFragmentFault, which returns a description of the fault, or an
// empty string when the fragment passes. Refused rows are matched by substring, so the wording
// around the named part can change without touching the table, while passing rows need a result
// that is exactly empty. The last test goes through RequireSqlFragment, which throws such a fault
// as a SqlFragmentError, and there the whole message is pinned.
struct RefusedCase {
    const char* pszFragment;
    const char* pszNamed;  // part of the fault that must be named
};

// The escaped quotes belong to the text searched for, so a row also checks that the token is
// quoted in the message. The token keeps the case it was typed in: lower-case delete must be
// reported as "delete". REPLACE is caught through its INTO, because REPLACE( is also an ordinary
// function and has a row in kPassing.
const RefusedCase kRefused[] = {
    {"Id > 0; DELETE FROM T", "\";\""},
    {"Id > 0;", "\";\""},
    {"1=1 DELETE FROM T", "\"DELETE\""},
    {"1=1 delete from T", "\"delete\""},
    {"Id > 0 INSERT INTO T VALUES (1)", "\"INSERT\""},
    {"Id > 0 UPDATE T SET Name = 'x'", "\"UPDATE\""},
    {"Id > 0 EXEC sp_who", "\"EXEC\""},
    {"Id > 0 EXECUTE('DROP TABLE T')", "\"EXECUTE\""},
    {"Id > 0 DROP TABLE T", "\"DROP\""},
    {"Id > 0 TRUNCATE TABLE T", "\"TRUNCATE\""},
    {"Id > 0 SHUTDOWN", "\"SHUTDOWN\""},
    {"Id > 0 WAITFOR DELAY '01:00:00'", "\"WAITFOR\""},
    {"Id IN (SELECT Id FROM OPENROWSET('SQLNCLI', 'x', 'y'))", "\"OPENROWSET\""},
    {"Id > 0 SET ROWCOUNT 0", "\"SET\""},
    {"Id > 0\nBEGIN TRAN", "\"BEGIN\""},
    {"Id > 0 REPLACE INTO T VALUES (1)", "\"INTO\""},
    {"Id > 0 ATTACH DATABASE 'x' AS y", "\"ATTACH\""},
    {"Id > 0 PRAGMA writable_schema = 1", "\"PRAGMA\""},
    {"Id IN (DELETE FROM T)", "\"DELETE\""},
    {"Id > 0 SELECT * FROM Secret", "\"SELECT\" outside parentheses"},
    {"Id > 0 UNION SELECT * FROM Secret", "\"UNION\" outside parentheses"},
    {"Id > 7 /*", "unterminated comment"},
    {"Id > 7 /* a /* b */ c */", "\"/*\" inside a comment"},
    {"Id > 7 /*! DELETE FROM T */", "\"/*!\""},
    {"Name = 'O''Brien", "unterminated string literal"},
    {"\"Name = 1", "unterminated quoted identifier"},
    {"[Name = 1", "unterminated bracket"},
    {"`Name = 1", "unterminated quoted identifier"},
    {"Id > 0) OR (Id > 0", "\")\" without its \"(\""},
    {"(Id > 0", "\"(\" without its \")\""},
    {"Id > 0 )", "\")\" without its \"(\""},
    {"Name = 'a\\' OR 1=1 --'", "backslash before a quote"},
    {"Name = 'x' # '\n; DELETE FROM T; -- '", "\"#\""},
    {"Id > 1--1", "\"--\" without a blank"},
    {"Id > 0 --x\r' ; DELETE FROM T'", "\"--\" without a blank"},
    {"Id > 0 -- x\r' ; DELETE FROM T'", "carriage return"},
    {"Name = $$ ' $$", "dollar quoting"},
    {"Name = $q$x$q$", "dollar quoting"},
};

TEST(SqlFragmentTest, RefusedFragmentsNameWhatWasFound) {
    for (const RefusedCase& refused : kRefused) {
        const std::string strFault = FindSqlFragmentFault(refused.pszFragment);
        // An empty fault contains none of the named parts, so a fragment that wrongly passes fails
        // here as well.
        EXPECT_NE(strFault.find(refused.pszNamed), std::string::npos)
            << "fragment: " << refused.pszFragment << "\nfault: " << strFault;
    }
    // A NUL in the middle of the text (the table's C strings cannot hold one).
    EXPECT_NE(FindSqlFragmentFault(std::string("Id > 0\0 x", 9)).find("NUL"), std::string::npos);
}

// Many rows are near misses of refused ones: keywords and semicolons inside literals, comments or
// quoted names, and words that only begin like a keyword, such as Settled. Two backslashes before
// a closing quote pass where a single one is refused.
const char* const kPassing[] = {
    "",
    "Salary > 0",
    "Id > 0 OR Id < -5",
    "Name = 'O''Brien'",
    "Name = 'it''s; DELETE FROM T'",
    "Name = 'C:\\\\'",
    "\"Updated\" > 0",
    "Updated > 0",
    "T.Update > 0",
    "[Delete] = 1 AND [a]]b] = 2",
    "`Set` = 1",
    "LEFT(Name, 1) = 'A' AND REPLACE(Name, 'a', 'b') <> ''",
    "Id IN (SELECT Id FROM Other WHERE Other.X > 0)",
    "EXISTS (SELECT 1 FROM Other UNION SELECT 2)",
    "Id > 0 -- a comment; DELETE",
    "Id > 0 /* it's a comment; DROP */ AND Id < 9",
    "Id > 0 -- comment\r\nAND Id < 9",
    "CASE WHEN Id > 0 THEN 1 ELSE 0 END = 1",
    "(INDEX = IX_Name)",
    "WITH (NOLOCK, INDEX(IX_Name))",
    "INDEXED BY IX_Name",
    "USE INDEX (IX_Name)",
    "Price > $100",
    "@Offset > 0",
    "Settled = 1 AND Inserted IS NULL AND Selection > 0",
    "Id - -1 > 0",
    "Name LIKE N'%x%'",
};

TEST(SqlFragmentTest, OrdinaryExpressionsPass) {
    for (const char* pszFragment : kPassing) {
        EXPECT_EQ(FindSqlFragmentFault(pszFragment), "") << "fragment: " << pszFragment;
    }
}

TEST(SqlFragmentTest, RequireThrowsTheMessageThatNamesTheSetting) {
    EXPECT_NO_THROW(RequireSqlFragment("Salary > 0", "WHERE clause"));
    try {
        RequireSqlFragment("1=1 DELETE FROM T", "WHERE clause");
        // FAIL returns from the test without throwing, so the catch below sees only what
        // RequireSqlFragment throws.
        FAIL() << "no error";
    } catch (const SqlFragmentError& error) {
        // The setting's name from the second argument opens both texts.
        EXPECT_EQ(error.Description(),
                  "WHERE clause refused: it holds the statement keyword \"DELETE\"");
        EXPECT_EQ(error.Source(), "WHERE clause is 1=1 DELETE FROM T");
    }
}

}  // namespace
}  // namespace rowdeck
