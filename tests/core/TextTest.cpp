// Tests of the shared text helpers: blanks, trimming, ASCII case and SQL string quoting.
#include "core/Text.h"

#include <gtest/gtest.h>

namespace rowdeck {
namespace {

// Small text functions are checked here, often as a table of inputs and expected results run in a
// loop. TrimRight changes its argument in place, whereas the other functions return a result to
// compare. Identifier quoting and unquoting are tested as a pair, so that a name survives the
// round trip in either quote style. SplitQualifiedName is checked both for the parts it finds and
// for turning down text that is more than a name.
TEST(TrimRight, RemovesOnlyTrailingWhiteSpace) {
    struct Case {
        std::string strText;
        std::string strTrimmed;
    } cases[] = {
        {"", ""},          {"   ", ""},        {"a", "a"},       {"  a  ", "  a"},
        {"a b \t", "a b"}, {"a\r\n\v\f", "a"}, {" \ta", " \ta"},
    };
    for (Case& c : cases) {
        // TrimRight works in place, so a copy is trimmed and the row keeps its input for the
        // failure message.
        std::string strText = c.strText;
        TrimRight(strText);
        EXPECT_EQ(strText, c.strTrimmed) << '"' << c.strText << '"';
    }
}

TEST(TrimRight, OnlyTheEndIsTrimmed) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"S   ", "S"}, {"  S  ", "  S"}, {"S\t\r\n ", "S"}, {"   ", ""}, {"", ""}, {"a b", "a b"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        TrimRight(text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
}

TEST(TrimBlanks, RemovesBlanksAtBothEndsOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The last row holds a UTF-8 no-break space, which does not count as a blank and must stay.
    // Its literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \xA0 escape.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b  ", "a b"},
        {"a", "a"},
        {"\xC2\xA0"
         "a",
         "\xC2\xA0"
         "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.expected) << '"' << c.text << '"';
        // The two functions must agree: a text is blank exactly when trimming leaves nothing of
        // it.
        EXPECT_EQ(IsBlankText(c.text), std::string_view(c.expected).empty())
            << '"' << c.text << '"';
    }
}

TEST(EqualsIgnoringCase, FoldsAsciiLettersOnly) {
    EXPECT_TRUE(EqualsIgnoringCase("EmpId", "EMPID"));
    EXPECT_TRUE(EqualsIgnoringCase("", ""));
    EXPECT_FALSE(EqualsIgnoringCase("EmpId", "EmpIds"));
    EXPECT_FALSE(EqualsIgnoringCase("\xC3\x84", "\xC3\xA4"));  // Ä and ä are not folded
    // These two differ only in the bit that separates "A" from "a", so folding by that bit without
    // checking for a letter would make them equal.
    EXPECT_FALSE(EqualsIgnoringCase("[", "{"));
    EXPECT_EQ(ToLowerAscii("Sort BY \xC3\x84"), "sort by \xC3\x84");
}

TEST(QuoteSqlLiteral, WritesOneLiteral) {
    EXPECT_EQ(QuoteSqlLiteral(""), "''");
    EXPECT_EQ(QuoteSqlLiteral("O'Brien"), "'O''Brien'");
    // The quote is doubled and then enclosed, which gives four in a row.
    EXPECT_EQ(QuoteSqlLiteral("'"), "''''");
}

// Catalogue names: plain identifiers stay as they are, every other name goes
// in the data source's quotes, and unquoting gives the name back.
TEST(QuoteIdentifier, QuotesExactlyTheNamesThatNeedIt) {
    struct Case {
        const char* pName;
        const char* pDoubleQuoted;
        const char* pBracketed;
    };
    // Only the closing quote character is doubled inside a name: a]b becomes [a]]b] in brackets
    // but "a]b" in double quotes. Reserved words, a leading digit, a non-ASCII letter and the
    // empty name all call for quotes.
    const Case cases[] = {
        {"Employees", "Employees", "Employees"},
        {"_id2", "_id2", "_id2"},
        {"Order Items", "\"Order Items\"", "[Order Items]"},
        {"select", "\"select\"", "[select]"},
        {"Order", "\"Order\"", "[Order]"},
        {"2nd", "\"2nd\"", "[2nd]"},
        {"a\"b", "\"a\"\"b\"", "[a\"b]"},
        {"a]b", "\"a]b\"", "[a]]b]"},
        {"\xC3\x89mile", "\"\xC3\x89mile\"", "[\xC3\x89mile]"},
        {"", "\"\"", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(QuoteIdentifierIfNeeded(c.pName, "\"", "\""), c.pDoubleQuoted);
        EXPECT_EQ(QuoteIdentifierIfNeeded(c.pName, "[", "]"), c.pBracketed);
        EXPECT_EQ(QuoteIdentifierIfNeeded(c.pName, "", ""), c.pName);  // no quotes to use
        // UnquoteIdentifier is not told which quotes were used and has to recognise them from the
        // text; a plain name comes back unchanged.
        EXPECT_EQ(UnquoteIdentifier(c.pDoubleQuoted), c.pName);
        EXPECT_EQ(UnquoteIdentifier(c.pBracketed), c.pName);
    }
    // Unlike QuoteIdentifierIfNeeded, this one quotes a plain name too.
    EXPECT_EQ(QuoteIdentifier("Employees", "`", "`"), "`Employees`");
    EXPECT_EQ(UnquoteIdentifier("`a``b`"), "a`b");
    EXPECT_EQ(UnquoteIdentifier("  EmployeeID "), "EmployeeID");
}

TEST(QuoteSqlString, DoublesEverySingleQuote) {
    EXPECT_EQ(QuoteSqlString(""), "");
    EXPECT_EQ(QuoteSqlString("Employees"), "Employees");
    EXPECT_EQ(QuoteSqlString("O'Brien"), "O''Brien");
    // No enclosing quotes are added here, unlike QuoteSqlLiteral, so two quotes simply become
    // four.
    EXPECT_EQ(QuoteSqlString("'';--"), "'''';--");
}

// A sort key or table name maps to a column or table only when it is nothing
// but a name: anything else is an expression the catalogue cannot answer for.
TEST(SplitQualifiedName, TakesOnlyNamesJoinedByDots) {
    using Parts = std::vector<std::pair<std::string, bool>>;
    struct Case {
        const char* pText;
        std::optional<Parts> parts;
    };
    // The flag beside a name tells whether it was quoted. A dot inside quotes does not separate,
    // so `a.b`.c has two parts, not three. An empty part, text after a closing quote or a bare
    // NULL makes the whole text no name, and nothing is returned for it.
    const Case cases[] = {
        {"UText", Parts{{"UText", false}}},
        {"  UText ", Parts{{"UText", false}}},
        {"main.T", Parts{{"main", false}, {"T", false}}},
        {"[dbo].[Order Items]", Parts{{"dbo", true}, {"Order Items", true}}},
        {"\"Order \"\"Items\"\" [1]\"", Parts{{"Order \"Items\" [1]", true}}},
        {"`a.b`.c", Parts{{"a.b", true}, {"c", false}}},
        {"\"K\"", Parts{{"K", true}}},
        {"K COLLATE NOCASE", std::nullopt},
        {"K + 0", std::nullopt},
        {"(K)", std::nullopt},
        {"LOWER(K)", std::nullopt},
        {"K DESC", std::nullopt},
        {"T AS t", std::nullopt},
        {"main..T", std::nullopt},
        {"main.", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"K", std::nullopt},
        {"\"K\"x", std::nullopt},
        {"NULL", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pText);
        const std::optional<std::vector<NamePart>> parts = SplitQualifiedName(c.pText);
        // This has to be fatal, because the comparison below dereferences c.parts whenever a
        // result was returned.
        ASSERT_EQ(parts.has_value(), c.parts.has_value());
        if (parts) {
            Parts got;
            for (const NamePart& part : *parts) {
                got.emplace_back(part.strName, part.bQuoted);
            }
            EXPECT_EQ(got, *c.parts);
        }
    }
}

}  // namespace
}  // namespace rowdeck
