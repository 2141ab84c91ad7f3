"""The few SQLite C functions the test server needs, through ctypes.

Python's own sqlite3 module does not tell the declared type of a result
column, which decides the TDS type of that column; the C library does.
"""

import ctypes
import ctypes.util

SQLITE_OK = 0
SQLITE_ROW = 100
SQLITE_DONE = 101
SQLITE_INTERRUPT = 9

SQLITE_INTEGER = 1
SQLITE_FLOAT = 2
SQLITE_TEXT = 3
SQLITE_BLOB = 4
SQLITE_NULL = 5

SQLITE_OPEN_READWRITE = 0x02
SQLITE_OPEN_CREATE = 0x04
SQLITE_UTF8 = 1
SQLITE_DETERMINISTIC = 0x800
SQLITE_TRANSIENT = ctypes.c_void_p(-1)


def _load():
    lib = ctypes.CDLL(ctypes.util.find_library("sqlite3") or "libsqlite3.so.0")
    p, i, i64, d, s = ctypes.c_void_p, ctypes.c_int, ctypes.c_int64, ctypes.c_double, ctypes.c_char_p
    signatures = {
        "sqlite3_open_v2": (i, [s, ctypes.POINTER(p), i, s]),
        "sqlite3_close_v2": (i, [p]),
        "sqlite3_errmsg": (s, [p]),
        "sqlite3_busy_timeout": (i, [p, i]),
        "sqlite3_get_autocommit": (i, [p]),
        "sqlite3_changes": (i, [p]),
        "sqlite3_prepare_v2": (i, [p, p, i, ctypes.POINTER(p), ctypes.POINTER(p)]),
        "sqlite3_finalize": (i, [p]),
        "sqlite3_step": (i, [p]),
        "sqlite3_bind_parameter_index": (i, [p, s]),
        "sqlite3_bind_int64": (i, [p, i, i64]),
        "sqlite3_bind_double": (i, [p, i, d]),
        "sqlite3_bind_text": (i, [p, i, s, i, p]),
        "sqlite3_bind_blob": (i, [p, i, s, i, p]),
        "sqlite3_bind_null": (i, [p, i]),
        "sqlite3_column_count": (i, [p]),
        "sqlite3_column_name": (s, [p, i]),
        "sqlite3_column_decltype": (s, [p, i]),
        "sqlite3_column_type": (i, [p, i]),
        "sqlite3_column_int64": (i64, [p, i]),
        "sqlite3_column_double": (d, [p, i]),
        "sqlite3_column_blob": (p, [p, i]),
        "sqlite3_column_bytes": (i, [p, i]),
        "sqlite3_value_type": (i, [p]),
        "sqlite3_value_int64": (i64, [p]),
        "sqlite3_value_double": (d, [p]),
        "sqlite3_value_text": (p, [p]),
        "sqlite3_value_bytes": (i, [p]),
        "sqlite3_result_int64": (None, [p, i64]),
        "sqlite3_result_double": (None, [p, d]),
        "sqlite3_result_text": (None, [p, s, i, p]),
        "sqlite3_result_null": (None, [p]),
        "sqlite3_progress_handler": (None, [p, i, p, p]),
        "sqlite3_create_function_v2": (i, [p, s, i, i, p, p, p, p, p]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


LIB = _load()
PROGRESS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)
SCALAR = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_void_p))


class SqliteError(Exception):
    def __init__(self, message, code):
        super().__init__(message)
        self.code = code


def _value(handle):
    kind = LIB.sqlite3_value_type(handle)
    if kind == SQLITE_INTEGER:
        return LIB.sqlite3_value_int64(handle)
    if kind == SQLITE_FLOAT:
        return LIB.sqlite3_value_double(handle)
    if kind == SQLITE_NULL:
        return None
    size = LIB.sqlite3_value_bytes(handle)
    return ctypes.string_at(LIB.sqlite3_value_text(handle), size).decode("utf-8", "replace")


class Statement:
    """One prepared statement; columns give (name, declared type)."""

    def __init__(self, database, handle):
        self.database = database
        self.handle = handle

    def close(self):
        if self.handle:
            LIB.sqlite3_finalize(self.handle)
            self.handle = None

    def bind(self, name, value):
        index = LIB.sqlite3_bind_parameter_index(self.handle, name.encode())
        if index == 0:
            return
        if value is None:
            LIB.sqlite3_bind_null(self.handle, index)
        elif isinstance(value, bool) or isinstance(value, int):
            LIB.sqlite3_bind_int64(self.handle, index, int(value))
        elif isinstance(value, float):
            LIB.sqlite3_bind_double(self.handle, index, value)
        elif isinstance(value, bytes):
            LIB.sqlite3_bind_blob(self.handle, index, value, len(value), SQLITE_TRANSIENT)
        else:
            data = str(value).encode("utf-8", "surrogatepass")
            LIB.sqlite3_bind_text(self.handle, index, data, len(data), SQLITE_TRANSIENT)

    def columns(self):
        result = []
        for i in range(LIB.sqlite3_column_count(self.handle)):
            name = LIB.sqlite3_column_name(self.handle, i) or b""
            declared = LIB.sqlite3_column_decltype(self.handle, i) or b""
            result.append((name.decode("utf-8", "replace"), declared.decode("utf-8", "replace")))
        return result

    def step(self):
        """The next row as a list, or None at the end; raises SqliteError."""
        code = LIB.sqlite3_step(self.handle)
        if code == SQLITE_DONE:
            return None
        if code != SQLITE_ROW:
            raise SqliteError(self.database.message(), code)
        return [self._column(i) for i in range(LIB.sqlite3_column_count(self.handle))]

    def _column(self, i):
        kind = LIB.sqlite3_column_type(self.handle, i)
        if kind == SQLITE_NULL:
            return None
        if kind == SQLITE_INTEGER:
            return LIB.sqlite3_column_int64(self.handle, i)
        if kind == SQLITE_FLOAT:
            return LIB.sqlite3_column_double(self.handle, i)
        data = LIB.sqlite3_column_blob(self.handle, i)
        raw = ctypes.string_at(data, LIB.sqlite3_column_bytes(self.handle, i)) if data else b""
        return raw if kind == SQLITE_BLOB else raw.decode("utf-8", "surrogatepass")


class Database:
    """One connection to the SQLite file, read-write."""

    def __init__(self, path):
        handle = ctypes.c_void_p()
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
        if LIB.sqlite3_open_v2(path.encode(), ctypes.byref(handle), flags, None) != SQLITE_OK:
            raise SqliteError("cannot open " + path, 1)
        self.handle = handle
        self._callbacks = []
        LIB.sqlite3_busy_timeout(handle, 10000)

    def close(self):
        LIB.sqlite3_close_v2(self.handle)

    def message(self):
        return (LIB.sqlite3_errmsg(self.handle) or b"").decode("utf-8", "replace")

    def in_transaction(self):
        return LIB.sqlite3_get_autocommit(self.handle) == 0

    def changes(self):
        return LIB.sqlite3_changes(self.handle)

    def prepare(self, sql):
        """(statement or None for a blank rest, the text after it)."""
        data = sql.encode("utf-8", "surrogatepass")
        buffer = ctypes.create_string_buffer(data)
        start = ctypes.cast(buffer, ctypes.c_void_p).value
        handle = ctypes.c_void_p()
        tail = ctypes.c_void_p()
        code = LIB.sqlite3_prepare_v2(self.handle, start, len(data) + 1, ctypes.byref(handle), ctypes.byref(tail))
        if code != SQLITE_OK:
            raise SqliteError(self.message(), code)
        rest = data[tail.value - start:].decode("utf-8", "surrogatepass") if tail.value else ""
        return (Statement(self, handle) if handle.value else None), rest

    def execute(self, sql):
        """Runs sql (any number of statements) and drops the rows."""
        rest = sql
        while rest.strip():
            statement, rest = self.prepare(rest)
            if statement is None:
                break
            try:
                while statement.step() is not None:
                    pass
            finally:
                statement.close()

    def set_progress(self, check):
        """check() is called often while a statement runs; True interrupts it."""
        callback = PROGRESS(lambda _: 1 if check() else 0)
        self._callbacks.append(callback)
        LIB.sqlite3_progress_handler(self.handle, 2000, ctypes.cast(callback, ctypes.c_void_p), None)

    def create_function(self, name, arguments, function):
        def call(context, count, values):
            try:
                result = function(*[_value(values[i]) for i in range(count)])
            except Exception:  # a function never takes the server down
                result = None
            if result is None:
                LIB.sqlite3_result_null(context)
            elif isinstance(result, int):
                LIB.sqlite3_result_int64(context, result)
            elif isinstance(result, float):
                LIB.sqlite3_result_double(context, result)
            else:
                data = str(result).encode("utf-8", "surrogatepass")
                LIB.sqlite3_result_text(context, data, len(data), SQLITE_TRANSIENT)

        callback = SCALAR(call)
        self._callbacks.append(callback)
        LIB.sqlite3_create_function_v2(self.handle, name.encode(), arguments, SQLITE_UTF8, None,
                                       ctypes.cast(callback, ctypes.c_void_p), None, None, None)
