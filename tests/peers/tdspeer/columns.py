"""Result columns as the server sends them: COLMETADATA and ROW tokens (MS-TDS 2.2.7.4, 2.2.7.19).

A column is {"name": text, "type": SQL type text} (for xml also "schema": {"db", "owner",
"collection"}). Row values are written in the script as:
  integer types, float, real       JSON numbers ("nan", "inf" for floats that JSON cannot write)
  money, smallmoney, decimal(p,s)  decimal texts ("12.3400", "-1.50")
  bit                              true / false
  char .. ntext, xml               texts
  uniqueidentifier                 the usual 36-character text
  binary, varbinary, image         hexadecimal texts ("0102ff")
  date                             "2024-01-15"
  time(n)                          "10:30:00.1234567"
  datetime, smalldatetime          "2024-01-15 10:30:00.003", "2024-01-15 10:30"
  datetime2(n)                     "2024-01-15 10:30:00.1234567"
  datetimeoffset(n)                "2024-01-15 10:30:00 -05:00" (local time and its offset)
  sql_variant                      an integer (sent as an int inside the variant)
  any type                         null
"""
import datetime
import decimal
import re
import struct
import uuid

from tdspeer.wire import COLLATION, b_varchar, us_varchar

PLP_NULL = 0xFFFFFFFFFFFFFFFF
INTN, BITN, FLTN, MONEYN, DATETIMN = 0x26, 0x68, 0x6D, 0x6E, 0x6F
DECIMALN, NUMERICN, GUIDN = 0x6A, 0x6C, 0x24
BIGVARCHAR, BIGCHAR, NVARCHAR, NCHAR = 0xA7, 0xAF, 0xE7, 0xEF
BIGVARBINARY, BIGBINARY = 0xA5, 0xAD
TEXT, NTEXT, IMAGE, XML = 0x23, 0x63, 0x22, 0xF1
DATEN, TIMEN, DATETIME2N, DATETIMEOFFSETN = 0x28, 0x29, 0x2A, 0x2B

INT_SIZES = {"tinyint": 1, "smallint": 2, "int": 4, "bigint": 8}
DAY_ONE = datetime.date(1, 1, 1)
DAY_1900 = datetime.date(1900, 1, 1)


def parse_type(text):
    match = re.fullmatch(r"\s*(\w+)\s*(?:\(\s*(max|\d+)\s*(?:,\s*(\d+)\s*)?\))?\s*", text.lower())
    if not match:
        raise ValueError(f"unknown column type {text!r}")
    base, first, second = match.groups()
    return base, first, second


def plp(data):
    if data is None:
        return struct.pack("<Q", PLP_NULL)
    out = struct.pack("<Q", len(data))
    if data:
        out += struct.pack("<I", len(data)) + data
    return out + struct.pack("<I", 0)


def sized(data):
    return struct.pack("<H", 0xFFFF) if data is None else struct.pack("<H", len(data)) + data


def byte_sized(data):
    return b"\x00" if data is None else bytes([len(data)]) + data


def text_pointer(data):
    """text, ntext and image values: a text pointer, a timestamp, then the data."""
    if data is None:
        return b"\x00"
    return bytes([16]) + b"\x01" * 16 + b"\x00" * 8 + struct.pack("<I", len(data)) + data


def time_units(clock, scale):
    """A time of day as a count of 10^-scale seconds since midnight."""
    hours, minutes, rest = clock.split(":")
    seconds, _, fraction = rest.partition(".")
    fraction = (fraction + "0000000")[:7]
    total = (int(hours) * 3600 + int(minutes) * 60 + int(seconds)) * 10 ** 7 + int(fraction)
    if total % 10 ** (7 - scale):
        raise ValueError(f"{clock} has more digits than scale {scale}")
    return total // 10 ** (7 - scale)


def time_bytes(units, scale):
    size = 3 if scale <= 2 else 4 if scale <= 4 else 5
    return units.to_bytes(size, "little")


def date_bytes(day):
    return (day - DAY_ONE).days.to_bytes(3, "little")


def split_datetime(text):
    day, _, clock = text.partition(" ")
    return datetime.date.fromisoformat(day), clock or "00:00:00"


class Column:
    def __init__(self, spec):
        self.name = spec.get("name", "")
        self.base, first, second = parse_type(spec["type"])
        self.size = first
        self.scale = int(second) if second is not None else None
        self.schema = spec.get("schema")
        encoder = getattr(self, "_" + self.base, None)
        if encoder is None:
            raise ValueError(f"unknown column type {spec['type']!r}")
        self.type_info, self.encode, self.text_table = encoder()

    def metadata(self):
        table = b"\x01" + us_varchar("t") if self.text_table else b""
        return struct.pack("<IH", 0, 0x0001) + self.type_info + table + b_varchar(self.name)

    def value(self, v):
        return self.encode(v)

    # Each returns (TYPE_INFO bytes, value encoder, whether a table name follows).
    def _int_type(self):
        size = INT_SIZES[self.base]
        return bytes([INTN, size]), lambda v: byte_sized(
            None if v is None else int(v).to_bytes(size, "little", signed=self.base != "tinyint")), False

    _tinyint = _smallint = _int = _bigint = _int_type

    def _float(self):
        return bytes([FLTN, 8]), lambda v: byte_sized(None if v is None else struct.pack("<d", float(v))), False

    def _real(self):
        return bytes([FLTN, 4]), lambda v: byte_sized(None if v is None else struct.pack("<f", float(v))), False

    def _money(self):
        def encode(v):
            if v is None:
                return b"\x00"
            count = int(decimal.Decimal(v) * 10000)
            return b"\x08" + struct.pack("<iI", count >> 32, count & 0xFFFFFFFF)
        return bytes([MONEYN, 8]), encode, False

    def _smallmoney(self):
        return bytes([MONEYN, 4]), lambda v: byte_sized(
            None if v is None else struct.pack("<i", int(decimal.Decimal(v) * 10000))), False

    def _numeric_type(self):
        precision = int(self.size or 18)
        scale = self.scale or 0
        size = 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17

        def encode(v):
            if v is None:
                return b"\x00"
            units = int(decimal.Decimal(v).scaleb(scale))
            return bytes([size, 1 if units >= 0 else 0]) + abs(units).to_bytes(size - 1, "little")
        token = DECIMALN if self.base == "decimal" else NUMERICN
        return bytes([token, size, precision, scale]), encode, False

    _decimal = _numeric = _numeric_type

    def _bit(self):
        return bytes([BITN, 1]), lambda v: byte_sized(None if v is None else bytes([1 if v else 0])), False

    def _narrow(self, token):
        size = int(self.size or 1)
        return bytes([token]) + struct.pack("<H", size) + COLLATION, lambda v: sized(
            None if v is None else v.encode("cp1252")), False

    def _char(self):
        return self._narrow(BIGCHAR)

    def _varchar(self):
        if self.size == "max":
            return bytes([BIGVARCHAR]) + b"\xff\xff" + COLLATION, lambda v: plp(
                None if v is None else v.encode("cp1252")), False
        return self._narrow(BIGVARCHAR)

    def _wide(self, token):
        if self.size == "max":
            return bytes([token]) + b"\xff\xff" + COLLATION, lambda v: plp(
                None if v is None else v.encode("utf-16-le")), False
        size = 2 * int(self.size or 1)
        return bytes([token]) + struct.pack("<H", size) + COLLATION, lambda v: sized(
            None if v is None else v.encode("utf-16-le")), False

    def _nchar(self):
        return self._wide(NCHAR)

    def _nvarchar(self):
        return self._wide(NVARCHAR)

    def _text(self):
        return bytes([TEXT]) + struct.pack("<I", 0x7FFFFFFF) + COLLATION, lambda v: text_pointer(
            None if v is None else v.encode("cp1252")), True

    def _ntext(self):
        return bytes([NTEXT]) + struct.pack("<I", 0x7FFFFFFE) + COLLATION, lambda v: text_pointer(
            None if v is None else v.encode("utf-16-le")), True

    def _image(self):
        return bytes([IMAGE]) + struct.pack("<I", 0x7FFFFFFF), lambda v: text_pointer(
            None if v is None else bytes.fromhex(v)), True

    def _binary(self):
        return bytes([BIGBINARY]) + struct.pack("<H", int(self.size or 1)), lambda v: sized(
            None if v is None else bytes.fromhex(v)), False

    def _varbinary(self):
        if self.size == "max":
            return bytes([BIGVARBINARY]) + b"\xff\xff", lambda v: plp(None if v is None else bytes.fromhex(v)), False
        return bytes([BIGVARBINARY]) + struct.pack("<H", int(self.size or 1)), lambda v: sized(
            None if v is None else bytes.fromhex(v)), False

    def _uniqueidentifier(self):
        return bytes([GUIDN, 16]), lambda v: byte_sized(None if v is None else uuid.UUID(v).bytes_le), False

    def _xml(self):
        info = bytes([XML])
        if self.schema:
            info += (b"\x01" + b_varchar(self.schema["db"]) + b_varchar(self.schema["owner"]) +
                     us_varchar(self.schema["collection"]))
        else:
            info += b"\x00"
        return info, lambda v: plp(None if v is None else v.encode("utf-16-le")), False

    def _date(self):
        return bytes([DATEN]), lambda v: byte_sized(
            None if v is None else date_bytes(datetime.date.fromisoformat(v))), False

    def _scaled(self):
        return 7 if self.size is None else int(self.size)

    def _time(self):
        scale = self._scaled()
        return bytes([TIMEN, scale]), lambda v: byte_sized(
            None if v is None else time_bytes(time_units(v, scale), scale)), False

    def _datetime2(self):
        scale = self._scaled()

        def encode(v):
            if v is None:
                return b"\x00"
            day, clock = split_datetime(v)
            return byte_sized(time_bytes(time_units(clock, scale), scale) + date_bytes(day))
        return bytes([DATETIME2N, scale]), encode, False

    def _datetimeoffset(self):
        scale = self._scaled()

        def encode(v):
            if v is None:
                return b"\x00"
            local, zone = v.rsplit(" ", 1)
            sign = -1 if zone[0] == "-" else 1
            offset = sign * (int(zone[1:3]) * 60 + int(zone[4:6]))
            day, clock = split_datetime(local)
            units = time_units(clock, scale) - offset * 60 * 10 ** scale
            per_day = 86400 * 10 ** scale
            day += datetime.timedelta(days=units // per_day)
            units %= per_day
            return byte_sized(time_bytes(units, scale) + date_bytes(day) + struct.pack("<h", offset))
        return bytes([DATETIMEOFFSETN, scale]), encode, False

    def _datetime(self):
        def encode(v):
            if v is None:
                return b"\x00"
            day, clock = split_datetime(v)
            units = time_units(clock, 3)  # milliseconds
            ticks = (units // 1000) * 300 + round((units % 1000) * 3 / 10)
            return b"\x08" + struct.pack("<iI", (day - DAY_1900).days, ticks)
        return bytes([DATETIMN, 8]), encode, False

    def _sql_variant(self):
        """An int inside a sql_variant, for a type the client has no JSON form for."""
        def encode(v):
            if v is None:
                return struct.pack("<I", 0)
            return struct.pack("<IBB", 6, 0x38, 0) + struct.pack("<i", int(v))
        return bytes([0x62]) + struct.pack("<I", 8016), encode, False

    def _smalldatetime(self):
        def encode(v):
            if v is None:
                return b"\x00"
            day, clock = split_datetime(v)
            hours, minutes = clock.split(":")[:2]
            return b"\x04" + struct.pack("<HH", (day - DAY_1900).days, int(hours) * 60 + int(minutes))
        return bytes([DATETIMN, 4]), encode, False


def result_set(spec):
    """COLMETADATA and one ROW token per row."""
    columns = [Column(c) for c in spec["columns"]]
    out = b"\x81" + struct.pack("<H", len(columns)) + b"".join(c.metadata() for c in columns)
    for row in spec.get("rows", []):
        if len(row) != len(columns):
            raise ValueError(f"row {row!r} does not have {len(columns)} values")
        out += b"\xd1" + b"".join(c.value(v) for c, v in zip(columns, row))
    return out, len(spec.get("rows", []))
