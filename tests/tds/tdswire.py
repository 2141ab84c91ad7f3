"""TDS 7.4 on the wire: packets, the tokens a server sends, the values it reads and writes."""

import datetime
import decimal
import struct
import uuid

# Packet types.
SQL_BATCH = 0x01
RPC = 0x03
REPLY = 0x04
ATTENTION = 0x06
TRANSACTION_MANAGER = 0x0E
LOGIN7 = 0x10
PRELOGIN = 0x12

# DONE status bits.
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_INXACT = 0x04
DONE_COUNT = 0x10
DONE_ATTN = 0x20

# Type codes.
INT1, BIT, INT2, INT4, INT8 = 0x30, 0x32, 0x34, 0x38, 0x7F
FLT4, FLT8, MONEY, MONEY4, DATETIME, DATETIM4 = 0x3B, 0x3E, 0x3C, 0x7A, 0x3D, 0x3A
GUID, INTN, BITN, FLTN, MONEYN, DATETIMN = 0x24, 0x26, 0x68, 0x6D, 0x6E, 0x6F
DECIMALN, NUMERICN = 0x6A, 0x6C
DATEN, TIMEN, DATETIME2N, DATETIMEOFFSETN = 0x28, 0x29, 0x2A, 0x2B
BIGVARBIN, BIGVARCHR, BIGBINARY, BIGCHAR = 0xA5, 0xA7, 0xAD, 0xAF
NVARCHAR, NCHAR = 0xE7, 0xEF
TEXT, IMAGE, NTEXT = 0x23, 0x22, 0x63

# Latin1_General_CI_AS: the collation every text column and the session report.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])
PLP_NULL = 0xFFFFFFFFFFFFFFFF
EPOCH_DATE = datetime.date(1, 1, 1)
EPOCH_1900 = datetime.date(1900, 1, 1)


class ProtocolError(Exception):
    pass


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def b_varchar(text):
    data = utf16(text)
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = utf16(text)
    return struct.pack("<H", len(data) // 2) + data


def packets(kind, payload, size):
    """payload cut into packets of at most size bytes, the last marked end of message."""
    room = size - 8
    chunks = [payload[i:i + room] for i in range(0, len(payload), room)] or [b""]
    out = bytearray()
    for number, chunk in enumerate(chunks):
        last = number == len(chunks) - 1
        out += struct.pack(">BBHHBB", kind, 1 if last else 0, len(chunk) + 8, 0, (number + 1) % 256, 0)
        out += chunk
    return bytes(out)


# ---------------------------------------------------------------- tokens

def done(status, count=0, token=0xFD, command=0xC1):
    if count:
        status |= DONE_COUNT
    return struct.pack("<BHHQ", token, status, command, count)


def done_in_proc(status, count=0):
    return done(status, count, 0xFF)


def done_proc(status):
    return done(status, 0, 0xFE, 0xE0)


def message(number, state, severity, text, server="rowdeck-tds", line=1):
    """An ERROR token (severity above 10) or an INFO token."""
    body = struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(server)
    body += b_varchar("") + struct.pack("<i", line)
    return bytes([0xAA if severity > 10 else 0xAB]) + struct.pack("<H", len(body)) + body


def env_change(kind, new, old=b""):
    body = bytes([kind]) + new + old
    return bytes([0xE3]) + struct.pack("<H", len(body)) + body


def env_text(kind, new, old=""):
    return env_change(kind, b_varchar(new), b_varchar(old))


def env_bytes(kind, new, old=b""):
    return env_change(kind, bytes([len(new)]) + new, bytes([len(old)]) + old)


def login_ack(program="Microsoft SQL Server", version=(16, 0, 1000)):
    body = bytes([1]) + bytes([0x74, 0x00, 0x00, 0x04]) + b_varchar(program)
    body += bytes([version[0], version[1], version[2] >> 8, version[2] & 0xFF])
    return bytes([0xAD]) + struct.pack("<H", len(body)) + body


def return_status(value):
    return bytes([0x79]) + struct.pack("<i", value)


def return_value(ordinal, name, value):
    """An output parameter of type INT."""
    body = struct.pack("<H", ordinal) + b_varchar(name) + bytes([1]) + struct.pack("<IH", 0, 0)
    body += bytes([INTN, 4]) + (bytes([4]) + struct.pack("<i", value) if value is not None else b"\x00")
    return bytes([0xAC]) + body


# ---------------------------------------------------------------- columns out

class Column:
    """How one result column travels: its TYPE_INFO and the encoding of its values."""

    def __init__(self, name, code, size=0, precision=0, scale=0, nullable=True):
        self.name, self.code, self.size = name, code, size
        self.precision, self.scale, self.nullable = precision, scale, nullable

    def type_info(self):
        code = self.code
        if code in (INTN, BITN, FLTN, DATETIMN):
            return bytes([code, self.size])
        if code in (DECIMALN, NUMERICN):
            return bytes([code, self.size, self.precision, self.scale])
        if code == NVARCHAR:
            return bytes([code]) + struct.pack("<H", self.size) + COLLATION
        if code == BIGVARBIN:
            return bytes([code]) + struct.pack("<H", self.size)
        if code == DATEN:
            return bytes([code])
        return bytes([code, self.scale])

    def metadata(self):
        flags = 0x0001 if self.nullable else 0x0000
        return struct.pack("<IH", 0, flags | 0x0008) + self.type_info() + b_varchar(self.name)

    def encode(self, value):
        if self.code in (NVARCHAR, BIGVARBIN):
            return self._variable(value)
        if value is None:
            return b"\x00"
        data = self._fixed(value)
        return bytes([len(data)]) + data

    def _variable(self, value):
        if value is not None:
            data = value if isinstance(value, bytes) else utf16(_text(value))
            if self.code == NVARCHAR and isinstance(value, bytes):
                data = utf16(value.decode("utf-8", "replace"))
        if self.size != 0xFFFF:
            if value is None:
                return b"\xFF\xFF"
            return struct.pack("<H", len(data)) + data
        if value is None:
            return struct.pack("<Q", PLP_NULL)
        parts = [struct.pack("<Q", len(data))]
        for i in range(0, len(data), 8000):
            chunk = data[i:i + 8000]
            parts += [struct.pack("<I", len(chunk)), chunk]
        parts.append(struct.pack("<I", 0))
        return b"".join(parts)

    def _fixed(self, value):
        code = self.code
        if code == INTN:
            return _integer(value).to_bytes(self.size, "little", signed=True)
        if code == BITN:
            return bytes([1 if _integer(value) else 0])
        if code == FLTN:
            return struct.pack("<f" if self.size == 4 else "<d", float(value))
        if code in (DECIMALN, NUMERICN):
            return _decimal_bytes(value, self.size, self.scale)
        when = parse_datetime(value)
        if code == DATEN:
            return _date_bytes(when)
        if code == TIMEN:
            return _time_bytes(when, self.scale)
        if code == DATETIME2N:
            return _time_bytes(when, self.scale) + _date_bytes(when)
        if code == DATETIMN:
            days = (when.date() - EPOCH_1900).days
            seconds = when.hour * 3600 + when.minute * 60 + when.second
            ticks = seconds * 300 + round(when.microsecond * 300 / 1e6)
            return struct.pack("<iI", days, ticks)
        raise ProtocolError("cannot send type %#x" % code)


def _text(value):
    if isinstance(value, float):
        return repr(value)
    return str(value)


def _integer(value):
    if isinstance(value, (int, bool)):
        return int(value)
    try:
        return int(decimal.Decimal(str(value).strip()))
    except (decimal.InvalidOperation, ValueError):
        return 0


def _decimal_bytes(value, size, scale):
    number = decimal.Decimal(_text(value).strip() or "0")
    units = int(number.scaleb(scale).to_integral_value(rounding=decimal.ROUND_HALF_EVEN))
    return bytes([0 if units < 0 else 1]) + abs(units).to_bytes(size - 1, "little")


class When:
    """A date and time of day with 100 ns units, as SQLite keeps it in text."""

    def __init__(self, year, month, day, hour=0, minute=0, second=0, units=0):
        self.year, self.month, self.day = year, month, day
        self.hour, self.minute, self.second, self.units = hour, minute, second, units

    def date(self):
        return datetime.date(self.year, self.month, self.day)

    @property
    def microsecond(self):
        return self.units // 10


def parse_datetime(value):
    """'YYYY-MM-DD[ HH:MM:SS[.fffffff]]' or 'HH:MM:SS[.fffffff]'."""
    text = str(value).strip().replace("T", " ")
    date_part, _, time_part = text.partition(" ")
    if ":" in date_part:
        date_part, time_part = "1900-01-01", date_part
    year, month, day = (int(x) for x in date_part.split("-"))
    hour = minute = second = units = 0
    if time_part:
        clock, _, fraction = time_part.partition(".")
        pieces = [int(x) for x in clock.split(":")]
        hour, minute = pieces[0], pieces[1]
        second = pieces[2] if len(pieces) > 2 else 0
        units = int((fraction + "0000000")[:7]) if fraction else 0
    return When(year, month, day, hour, minute, second, units)


def _date_bytes(when):
    return (when.date() - EPOCH_DATE).days.to_bytes(3, "little")


def _time_bytes(when, scale):
    seconds = when.hour * 3600 + when.minute * 60 + when.second
    units = seconds * 10 ** scale + when.units // 10 ** (7 - scale)
    length = 3 if scale <= 2 else 4 if scale <= 4 else 5
    return units.to_bytes(length, "little")


def col_metadata(columns):
    return bytes([0x81]) + struct.pack("<H", len(columns)) + b"".join(c.metadata() for c in columns)


def row(columns, values):
    return bytes([0xD1]) + b"".join(c.encode(v) for c, v in zip(columns, values))


# ---------------------------------------------------------------- values in

class Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def take(self, count):
        if self.at + count > len(self.data):
            raise ProtocolError("message ends early")
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def byte(self):
        return self.take(1)[0]

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))

    def b_varchar(self):
        return self.take(self.byte() * 2).decode("utf-16-le", "surrogatepass")

    def us_varchar(self):
        return self.take(self.unpack("<H")[0] * 2).decode("utf-16-le", "surrogatepass")

    def done(self):
        return self.at >= len(self.data)


def skip_all_headers(reader):
    total = reader.unpack("<I")[0]
    if total < 4:
        raise ProtocolError("bad ALL_HEADERS")
    reader.take(total - 4)


def read_type_info(reader):
    """(code, size, precision, scale, is_text)"""
    code = reader.byte()
    if code in (INT1, BIT, INT2, INT4, INT8, FLT4, FLT8, MONEY, MONEY4, DATETIME, DATETIM4):
        sizes = {INT1: 1, BIT: 1, INT2: 2, INT4: 4, INT8: 8, FLT4: 4, FLT8: 8, MONEY: 8, MONEY4: 4,
                 DATETIME: 8, DATETIM4: 4}
        return code, sizes[code], 0, 0
    if code in (GUID, INTN, BITN, FLTN, MONEYN, DATETIMN):
        return code, reader.byte(), 0, 0
    if code in (DECIMALN, NUMERICN):
        size, precision, scale = reader.take(3)
        return code, size, precision, scale
    if code == DATEN:
        return code, 3, 0, 0
    if code in (TIMEN, DATETIME2N, DATETIMEOFFSETN):
        return code, 0, 0, reader.byte()
    if code in (BIGVARCHR, BIGCHAR, NVARCHAR, NCHAR):
        size = reader.unpack("<H")[0]
        reader.take(5)
        return code, size, 0, 0
    if code in (BIGVARBIN, BIGBINARY):
        return code, reader.unpack("<H")[0], 0, 0
    if code in (TEXT, NTEXT, IMAGE):
        size = reader.unpack("<I")[0]
        if code != IMAGE:
            reader.take(5)
        return code, size, 0, 0
    raise ProtocolError("parameter type %#x is not supported" % code)


def _plp(reader):
    total = reader.unpack("<Q")[0]
    if total == PLP_NULL:
        return None
    out = bytearray()
    while True:
        length = reader.unpack("<I")[0]
        if length == 0:
            return bytes(out)
        out += reader.take(length)


def read_value(reader, info):
    """A parameter's value as Python: int, float, Decimal, str, bytes, a date text or None."""
    code, size, _precision, scale = info
    if code in (INT1, BIT, INT2, INT4, INT8, FLT4, FLT8, MONEY, MONEY4, DATETIME, DATETIM4):
        return _fixed_value(code, reader.take(size))
    if code in (BIGVARCHR, BIGCHAR, NVARCHAR, NCHAR, BIGVARBIN, BIGBINARY):
        if size == 0xFFFF:
            data = _plp(reader)
        else:
            length = reader.unpack("<H")[0]
            data = None if length == 0xFFFF else reader.take(length)
        return _bytes_value(code, data)
    if code in (TEXT, NTEXT, IMAGE):
        length = reader.unpack("<I")[0]
        return _bytes_value(code, None if length == 0xFFFFFFFF else reader.take(length))
    length = reader.byte()
    if length == 0:
        return None
    data = reader.take(length)
    if code == INTN:
        return int.from_bytes(data, "little", signed=True)
    if code == BITN:
        return 1 if data[0] else 0
    if code in (INT1, BIT, INT2, INT4, INT8, FLT4, FLT8, MONEY, MONEY4, DATETIME, DATETIM4):
        return _fixed_value(code, data)
    if code == FLTN:
        return struct.unpack("<f" if length == 4 else "<d", data)[0]
    if code == MONEYN:
        return _fixed_value(MONEY if length == 8 else MONEY4, data)
    if code == DATETIMN:
        return _fixed_value(DATETIME if length == 8 else DATETIM4, data)
    if code in (DECIMALN, NUMERICN):
        units = int.from_bytes(data[1:], "little")
        number = decimal.Decimal(units if data[0] else -units).scaleb(-scale)
        return number
    if code == GUID:
        return str(uuid.UUID(bytes_le=data)).upper()
    if code == DATEN:
        return _date_text(int.from_bytes(data, "little"))
    if code in (TIMEN, DATETIME2N, DATETIMEOFFSETN):
        time_length = 3 if scale <= 2 else 4 if scale <= 4 else 5
        units = int.from_bytes(data[:time_length], "little") * 10 ** (7 - scale)
        clock = _time_text(units)
        if code == TIMEN:
            return clock
        return _date_text(int.from_bytes(data[time_length:time_length + 3], "little")) + " " + clock
    raise ProtocolError("parameter type %#x is not supported" % code)


def _fixed_value(code, data):
    if code in (INT1,):
        return data[0]
    if code == BIT:
        return 1 if data[0] else 0
    if code in (INT2, INT4, INT8):
        return int.from_bytes(data, "little", signed=True)
    if code == FLT4:
        return struct.unpack("<f", data)[0]
    if code == FLT8:
        return struct.unpack("<d", data)[0]
    if code == MONEY:
        high, low = struct.unpack("<iI", data)
        return decimal.Decimal((high << 32) | low).scaleb(-4)
    if code == MONEY4:
        return decimal.Decimal(struct.unpack("<i", data)[0]).scaleb(-4)
    if code == DATETIME:
        days, ticks = struct.unpack("<iI", data)
        day = EPOCH_1900 + datetime.timedelta(days=days)
        units = round(ticks * 10 ** 7 / 300)
        return day.isoformat() + " " + _time_text(units)
    days, minutes = struct.unpack("<HH", data)
    return (EPOCH_1900 + datetime.timedelta(days=days)).isoformat() + " " + _time_text(minutes * 60 * 10 ** 7)


def _bytes_value(code, data):
    if data is None:
        return None
    if code in (NVARCHAR, NCHAR, NTEXT):
        return data.decode("utf-16-le", "surrogatepass")
    if code in (BIGVARCHR, BIGCHAR, TEXT):
        return data.decode("cp1252", "replace")
    return bytes(data)


def _date_text(days):
    return (EPOCH_DATE + datetime.timedelta(days=days)).isoformat()


def _time_text(units):
    """The canonical text the server keeps: the fraction without trailing zeros."""
    seconds, fraction = divmod(units, 10 ** 7)
    text = "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    if fraction:
        text += "." + ("%07d" % fraction).rstrip("0")
    return text
