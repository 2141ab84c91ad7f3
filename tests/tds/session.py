"""One client connection: pre-login, login, then requests until the client goes."""

import re
import select
import struct
import time

import sqliteapi
import tdswire as w
import tsql

PROCEDURES = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec",
              15: "sp_unprepare"}
MAX_PACKET = 32767
SCHEMA_BASE_ID = 5  # SQL Server's first user schema; dbo is 1


class Attention(Exception):
    """The client sent an attention while its request ran."""


class RequestError(Exception):
    def __init__(self, number, severity, text, state=1):
        super().__init__(text)
        self.number, self.severity, self.text, self.state = number, severity, text, state


def sql_server_error(error):
    """SQLite's message as SQL Server's error of the same meaning."""
    text = str(error)
    if error.code == sqliteapi.SQLITE_INTERRUPT:
        raise Attention()
    patterns = [
        (r"no such table: (?:\w+\.)?(.*)", 208, 16, "Invalid object name '%s'."),
        (r"no such column: (.*)", 207, 16, "Invalid column name '%s'."),
        (r"near \"(.*)\": syntax error", 102, 15, "Incorrect syntax near '%s'."),
        (r"UNIQUE constraint failed: (.*)", 2627, 14,
         "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in object '%s'."),
        (r"table (\S+) already exists", 2714, 16, "There is already an object named '%s' in the database."),
        (r"no such function: (.*)", 195, 15, "'%s' is not a recognized built-in function name."),
    ]
    for pattern, number, severity, message in patterns:
        match = re.match(pattern, text)
        if match:
            return RequestError(number, severity, message % match.group(1))
    return RequestError(50000, 16, text)


class Results:
    """The tokens of one request; every DONE but the last says more follow."""

    def __init__(self, in_procedure):
        self.in_procedure = in_procedure
        self.parts = []

    def add(self, data):
        self.parts.append(data)

    def done(self, status=0, count=None):
        self.parts.append(("done", status, count))

    def encode(self, final_status, in_transaction):
        inxact = w.DONE_INXACT if in_transaction else 0
        dones = [i for i, part in enumerate(self.parts) if isinstance(part, tuple)]
        if not self.in_procedure and not dones:
            self.done()
            dones = [len(self.parts) - 1]
        out = bytearray()
        for i, part in enumerate(self.parts):
            if not isinstance(part, tuple):
                out += part
                continue
            _, status, count = part
            status |= inxact
            if self.in_procedure:
                out += w.done_in_proc(status | w.DONE_MORE, count or 0)
            elif i == dones[-1]:
                out += w.done(status | final_status, count or 0)
            else:
                out += w.done(status | w.DONE_MORE, count or 0)
        return bytes(out)


def catalogue_views(uid, alias):
    """{view: SELECT} for the schema of SQLite name alias: sys.tables, sys.columns, sys.indexes
    and sys.index_columns (as temp.sys_tables and so on) with the columns of SQL Server's that
    the key queries read. A primary key's columns are NOT NULL and a view's plain column is
    as nullable as the column of that name in a table the view reads, as on SQL Server; the
    INTEGER PRIMARY KEY that is the rowid, which has no index in SQLite, is the clustered
    primary key index 1; a partial index is filtered."""
    schema = '"%s".sqlite_schema AS s' % alias
    table = "s.type = 'table' AND s.name NOT LIKE 'sqlite\\_%%' ESCAPE '\\'"
    object_id = "%d * 1000000 + s.rowid" % uid
    info = "pragma_table_info(s.name, '%s')" % alias
    indexes = "pragma_index_list(s.name, '%s')" % alias
    index_id = "CASE l.origin WHEN 'pk' THEN 1 ELSE l.seq + 2 END"
    rowid_key = ("p.pk = 1 AND upper(p.type) = 'INTEGER' AND NOT EXISTS (SELECT 1 FROM %s AS o WHERE o.pk > 1)"
                 " AND NOT EXISTS (SELECT 1 FROM %s AS l WHERE l.origin = 'pk')" % (info, indexes))
    view_not_null = ("EXISTS (SELECT 1 FROM \"%s\".sqlite_schema AS b, pragma_table_info(b.name, '%s') AS bi"
                     " WHERE b.type = 'table' AND instr(lower(s.sql), lower(b.name)) > 0"
                     " AND bi.name = info.name COLLATE NOCASE AND (bi.\"notnull\" = 1 OR bi.pk > 0))"
                     % (alias, alias))
    return {
        "sys_tables": "SELECT s.name AS name, %s AS object_id, %d AS schema_id, 'U' AS type FROM %s WHERE %s" % (
            object_id, uid, schema, table),
        "sys_columns": (
            "SELECT %s AS object_id, info.name AS name, info.cid + 1 AS column_id,"
            " CASE WHEN s.type = 'table' THEN NOT (info.\"notnull\" = 1 OR info.pk > 0) ELSE NOT %s END"
            " AS is_nullable FROM %s, %s AS info WHERE s.type IN ('table', 'view')"
            % (object_id, view_not_null, schema, info)),
        "sys_indexes": (
            "SELECT %s AS object_id, l.name AS name, %s AS index_id,"
            " CASE l.origin WHEN 'pk' THEN 1 ELSE 2 END AS type, l.\"unique\" AS is_unique,"
            " l.origin = 'pk' AS is_primary_key, l.origin = 'u' AS is_unique_constraint,"
            " l.partial AS has_filter, 0 AS is_disabled, 0 AS is_hypothetical FROM %s, %s AS l WHERE %s"
            " UNION ALL SELECT %s, 'PK_' || s.name, 1, 1, 1, 1, 0, 0, 0, 0 FROM %s, %s AS p WHERE %s AND %s"
            % (object_id, index_id, schema, indexes, table, object_id, schema, info, table, rowid_key)),
        "sys_index_columns": (
            "SELECT %s AS object_id, %s AS index_id, x.seqno + 1 AS index_column_id,"
            " CASE WHEN x.cid >= 0 THEN x.cid + 1 ELSE 0 END AS column_id, x.seqno + 1 AS key_ordinal,"
            " 0 AS is_included_column FROM %s, %s AS l, pragma_index_xinfo(l.name, '%s') AS x"
            " WHERE %s AND x.key = 1"
            " UNION ALL SELECT %s, 1, 1, p.cid + 1, 1, 0 FROM %s, %s AS p WHERE %s AND %s"
            % (object_id, index_id, schema, indexes, alias, table, object_id, schema, info, table, rowid_key)),
    }


class Session:
    def __init__(self, server, sock, number):
        self.server = server
        self.sock = sock
        self.spid = 51 + number
        self.packet_size = 4096
        self.pending = b""
        self.database = None
        self.prepared = {}
        self.next_handle = 1
        self.trancount = 0
        self.descriptor = 0
        self.rowcount = 0
        self.attached = set()
        # How many schemas the TEMP catalogue views cover.
        self.viewed = 0

    # ------------------------------------------------------------ wire

    def receive(self, count):
        while len(self.pending) < count:
            data = self.sock.recv(65536)
            if not data:
                raise EOFError()
            self.pending += data
        chunk, self.pending = self.pending[:count], self.pending[count:]
        return chunk

    def read_message(self):
        kind, payload = None, bytearray()
        while True:
            header = self.receive(8)
            packet_kind, status, length = struct.unpack(">BBH", header[:4])
            kind = packet_kind if kind is None else kind
            payload += self.receive(length - 8)
            if status & 0x01:
                return kind, bytes(payload)

    def send(self, kind_payload):
        self.sock.sendall(w.packets(w.REPLY, kind_payload, self.packet_size))

    def attention_arrived(self):
        """True when an attention packet waits on the socket (it is then read)."""
        if not self.pending:
            readable, _, _ = select.select([self.sock], [], [], 0)
            if not readable:
                return False
            data = self.sock.recv(65536)
            if not data:
                raise EOFError()
            self.pending += data
        if len(self.pending) >= 8 and self.pending[0] == w.ATTENTION:
            self.pending = self.pending[8:]
            return True
        return False

    # ------------------------------------------------------------ life

    def run(self):
        try:
            kind, payload = self.read_message()
            if kind != w.PRELOGIN:
                return
            self.server.count("prelogin")
            self.send(self.prelogin_answer())
            kind, payload = self.read_message()
            if kind != w.LOGIN7:
                return
            self.server.count("login")
            if not self.login(payload):
                return
            while True:
                kind, payload = self.read_message()
                self.handle(kind, payload)
        except (EOFError, ConnectionError, OSError):
            pass
        finally:
            if self.database is not None:
                self.database.close()
            self.sock.close()

    @staticmethod
    def prelogin_answer():
        options = [(0, bytes([16, 0, 0x03, 0xE8, 0, 0])), (1, bytes([2])), (2, b"\x00"), (4, b"\x00")]
        at = len(options) * 5 + 1
        head, body = bytearray(), bytearray()
        for token, data in options:
            head += struct.pack(">BHH", token, at + len(body), len(data))
            body += data
        return bytes(head) + b"\xFF" + bytes(body)

    def login(self, payload):
        reader = w.Reader(payload)
        _, _, packet_size = struct.unpack("<IIi", reader.take(12))
        fields = {}
        for index, name in enumerate(["host", "user", "password", "application", "server", "extension",
                                      "library", "language", "database"]):
            offset, length = struct.unpack("<HH", payload[36 + 4 * index:40 + 4 * index])
            fields[name] = payload[offset:offset + 2 * length]
        password = bytes(((b ^ 0xA5) << 4 & 0xF0) | ((b ^ 0xA5) >> 4) for b in fields["password"])
        user = fields["user"].decode("utf-16-le", "replace")
        database = fields["database"].decode("utf-16-le", "replace")
        self.packet_size = max(512, min(packet_size or 4096, MAX_PACKET))
        if user != self.server.login or password.decode("utf-16-le", "surrogatepass") != self.server.password:
            self.send(w.message(18456, 1, 14, "Login failed for user '%s'." % user) + w.done(w.DONE_ERROR))
            return False
        if database and database.lower() != self.server.database_name.lower():
            text = 'Cannot open database "%s" requested by the login. The login failed.' % database
            self.send(w.message(4060, 1, 11, text) + w.message(18456, 1, 14, "Login failed for user '%s'." % user)
                      + w.done(w.DONE_ERROR))
            return False
        self.open_database()
        name = self.server.database_name
        answer = w.env_text(1, name, "master") + w.message(5701, 2, 0, "Changed database context to '%s'." % name)
        answer += w.env_bytes(7, w.COLLATION) + w.env_text(2, "us_english")
        answer += w.login_ack() + w.env_text(4, str(self.packet_size), "4096") + w.done(0)
        self.send(answer)
        return True

    # ------------------------------------------------------------ SQLite

    def open_database(self):
        self.database = sqliteapi.Database(self.server.path)
        self.database.execute("PRAGMA journal_mode = WAL")
        self.database.set_progress(self.attention_arrived)
        functions = {
            "SCHEMA_NAME": (-1, self.schema_name),
            "OBJECT_ID": (-1, self.object_id),
            "OBJECTPROPERTY": (2, lambda _i, _p: 0),
            "QUOTENAME": (1, lambda s: None if s is None else "[" + str(s).replace("]", "]]") + "]"),
            "HAS_PERMS_BY_NAME": (-1, lambda *_: 1),
            "DB_NAME": (-1, lambda *_: self.server.database_name),
            "USER_NAME": (-1, lambda *_: "dbo"),
            "SUSER_SNAME": (-1, lambda *_: self.server.login),
        }
        for name, (count, function) in functions.items():
            self.database.create_function(name, count, function)
        self.refresh_schemas()

    def schemas(self):
        """[(schema id, SQL Server name, SQLite name)]: dbo is main, the others are attached files."""
        return [(1, "dbo", "main")] + [(SCHEMA_BASE_ID + i, name, name) for i, name in enumerate(self.server.schemas())]

    def refresh_schemas(self):
        schemas = self.schemas()
        for _, name, alias in schemas[1:]:
            if alias not in self.attached:
                path = self.server.schema_path(name).replace("'", "''")
                self.database.execute("ATTACH DATABASE '%s' AS \"%s\"" % (path, alias))
                self.attached.add(alias)
        if self.viewed == len(schemas):
            return
        objects, columns = [], []
        for uid, _, alias in schemas:
            objects.append(
                "SELECT name, %d * 1000000 + rowid AS id, CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS xtype,"
                " CASE type WHEN 'table' THEN 'U' ELSE 'V' END AS type, %d AS uid,"
                " CASE type WHEN 'table' THEN 3 ELSE 2 END AS sysstat FROM \"%s\".sqlite_schema"
                " WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%%' ESCAPE '\\'" % (uid, uid, alias))
            columns.append(
                "SELECT info.name AS name, %d * 1000000 + s.rowid AS id, info.cid + 1 AS colid, info.type AS type"
                " FROM \"%s\".sqlite_schema AS s, pragma_table_info(s.name, '%s') AS info"
                " WHERE s.type IN ('table', 'view')" % (uid, alias, alias))
        views = {"sysobjects": objects, "syscolumns": columns}
        for uid, _, alias in schemas:
            for name, select in catalogue_views(uid, alias).items():
                views.setdefault(name, []).append(select)
        self.database.execute("".join(
            "DROP VIEW IF EXISTS temp.%s; CREATE TEMP VIEW %s AS %s;" % (name, name, " UNION ALL ".join(selects))
            for name, selects in views.items()))
        self.viewed = len(schemas)

    def schema_name(self, *arguments):
        if not arguments or arguments[0] is None:
            return "dbo" if not arguments else None
        for uid, name, _ in self.schemas():
            if uid == arguments[0]:
                return name
        return None

    def object_id(self, name, *_):
        parts = tsql.split_name(str(name))
        schema = parts[-2] if len(parts) >= 2 else "dbo"
        for uid, schema_name, alias in self.schemas():
            if schema_name.lower() != schema.lower():
                continue
            statement, _ = self.database.prepare(
                "SELECT rowid FROM \"%s\".sqlite_schema WHERE type IN ('table', 'view') AND name = @name"
                " COLLATE NOCASE" % alias)
            try:
                statement.bind("@name", parts[-1])
                found = statement.step()
            finally:
                statement.close()
            return None if found is None else uid * 1000000 + found[0]
        return None

    # ------------------------------------------------------------ requests

    def handle(self, kind, payload):
        if kind == w.ATTENTION:
            self.server.count("attention")
            self.send(w.done(w.DONE_ATTN))
            return
        try:
            if kind == w.SQL_BATCH:
                self.server.count("batch")
                reader = w.Reader(payload)
                w.skip_all_headers(reader)
                sql = reader.take(len(payload) - reader.at).decode("utf-16-le", "surrogatepass")
                self.server.log("batch", sql)
                results = Results(False)
                self.run_sql(sql, {}, results)
                self.send(results.encode(0, self.trancount > 0))
            elif kind == w.RPC:
                self.server.count("rpc")
                self.send(self.rpc(payload))
            elif kind == w.TRANSACTION_MANAGER:
                self.send(self.transaction(payload))
            else:
                self.send(w.message(4002, 1, 16, "The incoming tabular data stream (TDS) protocol stream is"
                                    " incorrect.") + w.done(w.DONE_ERROR))
        except Attention:
            self.server.count("attention")
            self.send(w.done(w.DONE_ATTN))

    def error_tokens(self, error):
        return w.message(error.number, error.state, error.severity, error.text)

    # ------------------------------------------------------------ transactions

    def transaction(self, payload):
        reader = w.Reader(payload)
        w.skip_all_headers(reader)
        request = reader.unpack("<H")[0]
        names = {5: "begin", 7: "commit", 8: "rollback", 9: "save"}
        self.server.count("transaction")
        self.server.count("transaction:" + names.get(request, str(request)))
        out = bytearray()
        if request == 5:
            out += self.begin()
        elif request in (7, 8):
            reader.b_varchar()
            cont = not reader.done() and reader.byte() & 1
            out += self.end(request == 7)
            if cont:
                out += self.begin()
        return bytes(out) + w.done(w.DONE_INXACT if self.trancount else 0)

    def begin(self):
        if self.trancount:
            self.trancount += 1
            return b""
        self.trancount = 1
        self.descriptor += 1
        return w.env_bytes(8, struct.pack("<Q", self.descriptor + (self.spid << 32)))

    def end(self, commit):
        if not self.trancount:
            return b""
        self.trancount = 0
        if self.database.in_transaction():
            self.database.execute("COMMIT" if commit else "ROLLBACK")
        return w.env_bytes(9 if commit else 10, b"", struct.pack("<Q", self.descriptor + (self.spid << 32)))

    # ------------------------------------------------------------ RPC

    def rpc(self, payload):
        reader = w.Reader(payload)
        w.skip_all_headers(reader)
        out = bytearray()
        while not reader.done():
            length = reader.unpack("<H")[0]
            name = PROCEDURES.get(reader.unpack("<H")[0], "?") if length == 0xFFFF else \
                reader.take(2 * length).decode("utf-16-le")
            reader.unpack("<H")
            parameters = []
            while not reader.done() and reader.data[reader.at] not in (0x80, 0xFF):
                parameter_name = reader.b_varchar()
                reader.byte()
                value = w.read_value(reader, w.read_type_info(reader))
                parameters.append((parameter_name, value))
            more = not reader.done()
            if more:
                reader.byte()
            self.server.count("rpc:" + name.lower())
            self.server.log(name, repr(parameters))
            out += self.procedure(name.lower(), parameters, w.DONE_MORE if more else 0)
        return bytes(out)

    def procedure(self, name, parameters, final):
        results = Results(True)
        tail = bytearray()
        status = 0
        try:
            if name == "sp_executesql":
                sql, declaration = parameters[0][1], parameters[1][1] if len(parameters) > 1 else ""
                self.run_sql(sql, self.bind_names(declaration, parameters[2:]), results)
            elif name in ("sp_prepare", "sp_prepexec"):
                handle = self.next_handle
                self.next_handle += 1
                declaration, sql = parameters[1][1] or "", parameters[2][1]
                self.prepared[handle] = (declaration, sql)
                if name == "sp_prepexec":
                    self.run_sql(sql, self.bind_names(declaration, parameters[3:]), results)
                else:
                    self.describe(sql, results)
                tail += w.return_value(0, parameters[0][0], handle)
            elif name == "sp_execute":
                declaration, sql = self.prepared_statement(parameters[0][1])
                self.run_sql(sql, self.bind_names(declaration, parameters[1:]), results)
            elif name == "sp_unprepare":
                self.prepared.pop(parameters[0][1], None)
            else:
                raise RequestError(2812, 16, "Could not find stored procedure '%s'." % name)
        except RequestError as error:
            results.add(self.error_tokens(error))
            results.done(w.DONE_ERROR)
            status = w.DONE_ERROR
        inxact = w.DONE_INXACT if self.trancount else 0
        return results.encode(0, self.trancount > 0) + w.return_status(0) + bytes(tail) + \
            w.done_proc(final | status | inxact)

    def prepared_statement(self, handle):
        if handle not in self.prepared:
            raise RequestError(8179, 16, "Could not find prepared statement with handle %s." % handle)
        return self.prepared[handle]

    @staticmethod
    def bind_names(declaration, values):
        """{'@P1': value}: by the names values carry, else in the order of the declaration."""
        declared = re.findall(r"(@\w+)\s", (declaration or "") + " ")
        bound = {}
        for index, (name, value) in enumerate(values):
            key = name if name else declared[index] if index < len(declared) else "@P%d" % (index + 1)
            bound[key] = value
        return bound

    def describe(self, sql, results):
        """sp_prepare's answer: the columns of the first statement's result, without rows."""
        text = tsql.to_sqlite(self.skip_settings(sql), self.variables())
        try:
            statement, _ = self.database.prepare(text)
        except sqliteapi.SqliteError as error:
            raise sql_server_error(error)
        if statement is None:
            return
        try:
            columns = [tsql.column_for(n, d, []) for n, d in statement.columns()]
        finally:
            statement.close()
        if columns:
            results.add(w.col_metadata(columns))

    @staticmethod
    def skip_settings(sql):
        while tsql.first_words(sql, 1) == ["SET"]:
            sql = tsql.split_first_line(sql)[1]
        return sql

    # ------------------------------------------------------------ statements

    def variables(self):
        return {"spid": self.spid, "trancount": self.trancount, "rowcount": 0,
                "version": "Microsoft SQL Server 2022 (rowdeck test server on SQLite)",
                "servername": "rowdeck-tds"}

    def run_sql(self, sql, parameters, results):
        """Runs the statements of sql; an error ends the run with its message."""
        self.refresh_schemas()
        rest = sql
        try:
            while rest.strip():
                rest = self.statement(rest, parameters, results)
        except RequestError as error:
            results.add(self.error_tokens(error))
            results.done(w.DONE_ERROR)

    def statement(self, sql, parameters, results):
        """Runs the first statement of sql and returns the rest."""
        words = tsql.first_words(sql, 3) + ["", "", ""]
        first = words[0]
        if first in ("SET", "USE", "WAITFOR", "BEGIN", "COMMIT", "ROLLBACK", "IF", "PRINT") or \
                (first == "CREATE" and words[1] == "SCHEMA"):
            line, rest = tsql.split_first_line(sql)
            self.control(words, line, parameters, results)
            return rest
        text = tsql.to_sqlite(sql, self.variables())
        try:
            statement, rest = self.database.prepare(text)
        except sqliteapi.SqliteError as error:
            raise sql_server_error(error)
        if statement is None:
            return ""
        try:
            self.execute(statement, first, parameters, results)
        finally:
            statement.close()
        return rest

    def execute(self, statement, first, parameters, results):
        for name, value in parameters.items():
            statement.bind(name, _sqlite_value(value))
        writes = first in ("INSERT", "UPDATE", "DELETE", "CREATE", "DROP", "ALTER", "REPLACE")
        if writes and self.trancount and not self.database.in_transaction():
            self.database.execute("BEGIN")
        described = statement.columns()
        rows = []
        try:
            while self.rowcount == 0 or len(rows) < self.rowcount:
                values = statement.step()
                if values is None:
                    break
                rows.append(values)
        except sqliteapi.SqliteError as error:
            failure = sql_server_error(error)
            # As SQL Server streams them: the rows made before the error, then the error.
            if described and rows:
                results.add(self.encode_rows(described, rows))
            raise failure
        if not described:
            results.done(0, self.database.changes() if first in ("INSERT", "UPDATE", "DELETE") else None)
            return
        results.add(self.encode_rows(described, rows))
        results.done(0, len(rows) if rows else None)
        if not rows:
            results.parts[-1] = ("done", w.DONE_COUNT, 0)

    @staticmethod
    def encode_rows(described, rows):
        """COLMETADATA and the rows of a result whose columns SQLite described."""
        columns = [tsql.column_for(name, declared, [r[i] for r in rows])
                   for i, (name, declared) in enumerate(described)]
        try:
            return w.col_metadata(columns) + b"".join(w.row(columns, values) for values in rows)
        except (ValueError, ArithmeticError, w.ProtocolError) as error:
            raise RequestError(241, 16, "Conversion failed when sending a value: %s" % error)

    def control(self, words, line, parameters, results):
        """The statements SQLite has no counterpart for."""
        first = words[0]
        if first == "SET" and words[1] == "ROWCOUNT":
            value = line.split(None, 2)[2].strip().rstrip(";").strip()
            named = {name.lower(): v for name, v in parameters.items()}
            count = named.get(value.lower()) if value.startswith("@") else int(value)
            self.rowcount = max(0, int(count or 0))
        elif first == "USE":
            name = tsql.unquote(line.split(None, 1)[1].strip().rstrip(";"))
            if name.lower() not in (self.server.database_name.lower(), "master"):
                raise RequestError(911, 16, "Database '%s' does not exist. Make sure that the name is entered"
                                   " correctly." % name)
            results.add(w.env_text(1, self.server.database_name, self.server.database_name))
        elif first == "WAITFOR":
            match = re.search(r"'(\d+):(\d+):(\d+(?:\.\d+)?)'", line)
            seconds = int(match.group(1)) * 3600 + int(match.group(2)) * 60 + float(match.group(3)) if match else 0
            self.wait(seconds)
        elif first == "BEGIN" and words[1] in ("TRAN", "TRANSACTION"):
            results.add(self.begin())
        elif first in ("COMMIT", "ROLLBACK") or (first == "IF" and "@@TRANCOUNT" in line.upper()):
            results.add(self.end(first == "COMMIT"))
            if re.search(r"\bBEGIN\s+TRAN", line, re.IGNORECASE):
                results.add(self.begin())
        elif first == "CREATE":
            self.server.add_schema(tsql.unquote(line.split(None, 2)[2].strip().rstrip(";")))
            self.refresh_schemas()
        results.done(0)

    def wait(self, seconds):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            readable, _, _ = select.select([self.sock], [], [], min(left, 0.05))
            if (readable or self.pending) and self.attention_arrived():
                raise Attention()


def _sqlite_value(value):
    """A parameter as SQLite compares it with what the table keeps."""
    if hasattr(value, "as_tuple"):
        if value == value.to_integral_value():
            return int(value)
        as_float = float(value)
        return as_float if repr(as_float) == str(value.normalize()) else str(value)
    return value
