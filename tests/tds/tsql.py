"""The T-SQL the tests and Rowdeck send, turned into SQLite's SQL, and SQL Server's column types."""

import re

import tdswire as w

# Table hints SQLite has no use for: "WITH (NOLOCK)", "(INDEX = ix)", "WITH (INDEX(ix))".
_HINT = re.compile(r"\s+(?:WITH\s*)?\(\s*(?:NOLOCK|READUNCOMMITTED|READCOMMITTED|INDEX\b[^()]*(?:\([^()]*\))?[^()]*|"
                   r"FORCESEEK|HOLDLOCK|NOWAIT|ROWLOCK|TABLOCK)\s*\)", re.IGNORECASE)
_WORDS = {"count_big": "COUNT", "isnull": "IFNULL", "len": "LENGTH", "getdate": "CURRENT_TIMESTAMP"}


def _closing(sql, i, close):
    """Where the quote close that ends the quoted piece from i stands (a doubled one
    does not end it)."""
    while i < len(sql):
        if sql[i] == close:
            if sql[i + 1:i + 2] != close:
                return i
            i += 1
        i += 1
    return len(sql)


def tokens(sql):
    """(kind, text) pieces: 'string', 'quoted' (an identifier in quotes or brackets),
    'comment', 'word', 'other'."""
    i, n = 0, len(sql)
    while i < n:
        c = sql[i]
        if c == "'" or (c in "Nn" and sql[i + 1:i + 2] == "'"):
            end = _closing(sql, i + (1 if c == "'" else 2), "'")
            yield "string", sql[i:end + 1]
            i = end + 1
        elif c == "[" or c == '"':
            end = _closing(sql, i + 1, "]" if c == "[" else '"')
            yield "quoted", sql[i:end + 1]
            i = end + 1
        elif sql.startswith("--", i):
            end = sql.find("\n", i)
            end = n if end < 0 else end
            yield "comment", sql[i:end]
            i = end
        elif sql.startswith("/*", i):
            end = sql.find("*/", i + 2)
            end = n if end < 0 else end + 2
            yield "comment", sql[i:end]
            i = end
        elif c.isalnum() or c in "_@#$":
            start = i
            while i < n and (sql[i].isalnum() or sql[i] in "_@#$"):
                i += 1
            yield "word", sql[start:i]
        else:
            yield "other", c
            i += 1


def unquote(name):
    """A name as written ([a]]b], "a""b" or bare) as the name itself."""
    name = name.strip()
    if len(name) >= 2 and name[0] == "[" and name[-1] == "]":
        return name[1:-1].replace("]]", "]")
    if len(name) >= 2 and name[0] == '"' and name[-1] == '"':
        return name[1:-1].replace('""', '"')
    return name


def split_name(text):
    """'[a].b' as ['a', 'b']."""
    parts, current = [], ""
    for kind, piece in tokens(text):
        if kind == "other" and piece == ".":
            parts.append(unquote(current))
            current = ""
        elif kind != "comment" and not piece.isspace():
            current += piece
    parts.append(unquote(current))
    return parts


def to_sqlite(sql, variables):
    """sql with brackets as double quotes, N'' as '', dbo. as main., sys.NAME as temp.sys_NAME,
    @@NAME from variables, hints dropped and a few functions renamed."""
    sql = _HINT.sub("", sql)
    out = []
    pieces = list(tokens(sql))
    catalogue_view = False
    for index, (kind, piece) in enumerate(pieces):
        following = pieces[index + 1][1] if index + 1 < len(pieces) else ""
        if catalogue_view:
            # sys.indexes and the like are the TEMP views temp.sys_indexes, ...
            catalogue_view = piece == "."
            out.append("" if catalogue_view else "sys_" + unquote(piece))
        elif kind == "word" and piece.lower() == "sys" and following == ".":
            catalogue_view = True
            out.append("temp.")
        elif kind == "string" and piece[0] in "Nn":
            out.append(piece[1:])
        elif kind == "quoted" and piece[0] == "[":
            name = piece[1:-1].replace("]]", "]")
            out.append("main" if name.lower() == "dbo" and following == "." else '"' + name.replace('"', '""') + '"')
        elif kind == "word" and piece.lower() == "dbo" and following == ".":
            out.append("main")
        elif kind == "word" and piece.startswith("@@"):
            value = variables.get(piece[2:].lower())
            out.append(piece if value is None else str(value) if isinstance(value, int) else "'%s'" % value)
        elif kind == "word" and piece.lower() in _WORDS and following == "(":
            out.append(_WORDS[piece.lower()])
        elif kind == "word" and piece.upper() == "MAX" and following == ")" and _before(pieces, index) == "(":
            out.append("2147483647")  # NVARCHAR(MAX) and the like, as a length SQLite reads
        else:
            out.append(piece)
    return "".join(out)


def _before(pieces, index):
    for kind, piece in reversed(pieces[:index]):
        if kind != "comment" and not piece.isspace():
            return piece
    return ""


def first_words(sql, count=2):
    words = []
    for kind, piece in tokens(sql):
        if kind == "word":
            words.append(piece.upper())
            if len(words) == count:
                break
        elif kind != "comment" and not piece.isspace():
            break
    return words


def split_first_line(sql):
    """(the first statement up to its line end or ';', the rest)."""
    depth = 0
    at = 0
    for kind, piece in tokens(sql):
        if kind == "other" and piece in "\n;" and depth == 0 and sql[:at].strip():
            return sql[:at], sql[at + 1:]
        depth += piece == "(" and kind == "other"
        depth -= piece == ")" and kind == "other"
        at += len(piece)
    return sql, ""


# ---------------------------------------------------------------- column types

_TYPE = re.compile(r"^\s*([A-Za-z_][A-Za-z_0-9 ]*?)\s*(?:\(\s*([^)]*)\))?\s*$")


def column_for(name, declared, values):
    """The TDS column that carries a result column of SQLite type declared (SQL Server's
    name, as the table was created with it), or of the kind of values when it has none."""
    match = _TYPE.match(declared or "")
    if not match or not match.group(1):
        return _inferred(name, values)
    base = match.group(1).upper().split()[0]
    arguments = [a.strip().upper() for a in (match.group(2) or "").split(",") if a.strip()]
    number = int(arguments[0]) if arguments and arguments[0].isdigit() else None
    integers = {"TINYINT": 1, "SMALLINT": 2, "INT": 4, "INTEGER": 4, "BIGINT": 8}
    if base in integers:
        return w.Column(name, w.INTN, integers[base])
    if base == "BIT":
        return w.Column(name, w.BITN, 1)
    if base == "REAL":
        return w.Column(name, w.FLTN, 4)
    if base in ("FLOAT", "DOUBLE"):
        return w.Column(name, w.FLTN, 4 if number is not None and number <= 24 else 8)
    if base in ("DECIMAL", "NUMERIC", "MONEY", "SMALLMONEY"):
        precision = number if number is not None else 19 if base.endswith("MONEY") else 18
        scale = int(arguments[1]) if len(arguments) > 1 else 4 if base.endswith("MONEY") else 0
        size = 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17
        return w.Column(name, w.NUMERICN if base == "NUMERIC" else w.DECIMALN, size, precision, scale)
    if base == "DATE":
        return w.Column(name, w.DATEN)
    if base in ("TIME", "DATETIME2", "DATETIMEOFFSET"):
        code = {"TIME": w.TIMEN, "DATETIME2": w.DATETIME2N, "DATETIMEOFFSET": w.DATETIME2N}[base]
        return w.Column(name, code, scale=number if number is not None else 7)
    if base in ("DATETIME", "SMALLDATETIME"):
        return w.Column(name, w.DATETIMN, 8)
    if base in ("BINARY", "VARBINARY", "IMAGE", "BLOB", "ROWVERSION", "TIMESTAMP"):
        return w.Column(name, w.BIGVARBIN, number if number is not None and number <= 8000 else 0xFFFF)
    if base in ("CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "SYSNAME", "UNIQUEIDENTIFIER"):
        wide = 128 if base == "SYSNAME" else 36 if base == "UNIQUEIDENTIFIER" else number
        return w.Column(name, w.NVARCHAR, wide * 2 if wide is not None and wide <= 4000 else 0xFFFF)
    return _inferred(name, values)


def _inferred(name, values):
    present = [v for v in values if v is not None]
    if present and all(isinstance(v, int) for v in present):
        small = all(-2 ** 31 <= v < 2 ** 31 for v in present)
        return w.Column(name, w.INTN, 4 if small else 8)
    if present and all(isinstance(v, (int, float)) for v in present):
        return w.Column(name, w.FLTN, 8)
    if present and all(isinstance(v, bytes) for v in present):
        return w.Column(name, w.BIGVARBIN, 0xFFFF if any(len(v) > 8000 for v in present) else 8000)
    if not present:
        return w.Column(name, w.INTN, 4)
    longest = max(len(str(v)) for v in present)
    return w.Column(name, w.NVARCHAR, 0xFFFF if longest > 4000 else 8000)
