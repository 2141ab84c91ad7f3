// The small text helpers every layer shares: blanks, trimming, ASCII case and SQL string quoting.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rowdeck {

// True for the white space of the C locale: blank, tab, CR, LF, VT, FF. Bytes
// of UTF-8 sequences are never blank.
bool IsBlank(char c) noexcept;

// True when text is empty or holds only blanks.
bool IsBlankText(std::string_view text) noexcept;

// text without its leading and trailing blanks; a view into text.
std::string_view TrimBlanks(std::string_view text) noexcept;

// Removes the trailing blanks of text in place.
void TrimRight(std::string& text);

// text with the ASCII letters lower-cased; other bytes unchanged.
std::string ToLowerAscii(std::string text);

// target = text by the shorter path of std::string (appended to the cleared
// text), for the loops that copy a value into a kept text cell after cell.
// text must not lie inside target.
inline void AssignChars(std::string& target, std::string_view text) {
    target.clear();
    target.append(text.data(), text.size());
}

// True when left and right are equal but for the case of ASCII letters.
bool EqualsIgnoringCase(std::string_view left, std::string_view right) noexcept;

// text as the body of an SQL string literal: every apostrophe doubled.
std::string QuoteSqlString(std::string_view text);

// text as a whole SQL string literal: in apostrophes, inner ones doubled.
std::string QuoteSqlLiteral(std::string_view text);

// True when name can stand in SQL unquoted: an ASCII letter or '_', then
// ASCII letters, digits and '_', and not a reserved word of SQL.
bool IsPlainIdentifier(std::string_view name) noexcept;

// name between strOpen and strClose ("[" and "]", or '"' on both sides), every
// strClose inside it doubled; name itself when strOpen is empty (a DBMS
// without identifier quotes).
std::string QuoteIdentifier(std::string_view name, std::string_view strOpen,
                            std::string_view strClose);

// name as QuoteIdentifier writes it when it is not a plain identifier, else
// unchanged: the form of a catalogue name in the SQL a user may still edit.
std::string QuoteIdentifierIfNeeded(std::string_view name, std::string_view strOpen,
                                    std::string_view strClose);

// The name an identifier stands for: the text between the quotes of one
// written in "", [] or `` (doubled closing quotes read as one), otherwise the
// identifier without its surrounding blanks.
std::string UnquoteIdentifier(std::string_view identifier);

// One part of a name written as SQL: the name it stands for, and whether it
// was quoted (a DBMS may fold the case of a name written plain).
struct NamePart {
    std::string strName;
    bool bQuoted = false;
};

// The parts of text when it is nothing but a name of parts joined by '.'
// ("T", "main.T", "[dbo].[Order Items]"), each a plain identifier
// (IsPlainIdentifier) or one written in "", [] or ``, with blanks only around
// the whole; nullopt for any other text (an expression, a collation, an
// alias, an empty quoted name).
std::optional<std::vector<NamePart>> SplitQualifiedName(std::string_view text);

}  // namespace rowdeck
