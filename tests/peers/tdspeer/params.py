"""RPC requests (MS-TDS 2.2.6.6): the procedure and its parameters, each with the type it
travelled as on the wire ("nvarchar(4000)", "nvarchar(max)", "bigint", ...) and its value."""
import struct

from tdspeer.wire import Reader

PROCEDURES_BY_ID = {10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute", 13: "sp_prepexec"}
INTN_NAMES = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}
FIXED = {0x30: ("tinyint", 1), 0x32: ("bit", 1), 0x34: ("smallint", 2), 0x38: ("int", 4),
         0x7F: ("bigint", 8), 0x3B: ("real", 4), 0x3E: ("float", 8)}
UNICODE = {0xE7: "nvarchar", 0xEF: "nchar", 0x63: "ntext"}
NARROW = {0xA7: "varchar", 0xAF: "char", 0x23: "text"}
BINARY = {0xA5: "varbinary", 0xAD: "binary", 0x22: "image"}


def skip_all_headers(r):
    total = r.u32()
    r.take(total - 4)


def read_plp(r):
    total = r.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    data = b""
    while True:
        chunk = r.u32()
        if chunk == 0:
            return data
        data += r.take(chunk)


def number(kind, raw):
    if kind == "bit":
        return raw != b"\x00"
    if kind == "real":
        return struct.unpack("<f", raw)[0]
    if kind == "float":
        return struct.unpack("<d", raw)[0]
    return int.from_bytes(raw, "little", signed=kind != "tinyint")


def read_value(r):
    """(wire type text, decoded value) of one parameter: TYPE_INFO then the value."""
    token = r.u8()
    if token == 0x1F:
        return "null", None
    if token in FIXED:
        kind, size = FIXED[token]
        return kind, number(kind, r.take(size))
    if token in (0x26, 0x68, 0x6D):
        r.u8()  # maximum length
        size = r.u8()
        if token == 0x26:
            kind = INTN_NAMES.get(size, "intn")
        elif token == 0x68:
            kind = "bit"
        else:
            kind = "float" if size in (0, 8) else "real"
        return kind, None if size == 0 else number(kind, r.take(size))
    if token in UNICODE or token in NARROW or token in BINARY:
        family = UNICODE.get(token) or NARROW.get(token) or BINARY.get(token)
        long_form = token in (0x63, 0x23, 0x22)
        maximum = r.u32() if long_form else r.u16()
        if token not in BINARY:
            r.take(5)  # collation
        if long_form:
            size = r.u32()
            data = None if size == 0xFFFFFFFF else r.take(size)
            kind = family
        elif maximum == 0xFFFF:
            data = read_plp(r)
            kind = f"{family}(max)"
        else:
            size = r.u16()
            data = None if size == 0xFFFF else r.take(size)
            kind = f"{family}({maximum // 2 if token in UNICODE else maximum})"
        if data is None:
            return kind, None
        if token in UNICODE:
            return kind, data.decode("utf-16-le")
        if token in NARROW:
            return kind, data.decode("cp1252")
        return kind, data.hex()
    raise ValueError(f"parameter type 0x{token:02x} is not decoded here")


def parse_rpc(payload):
    r = Reader(payload)
    skip_all_headers(r)
    length = r.u16()
    if length == 0xFFFF:
        proc_id = r.u16()
        procedure, by = PROCEDURES_BY_ID.get(proc_id, f"#{proc_id}"), "id"
    else:
        procedure, by = r.ucs2(length), "name"
    r.u16()  # option flags
    params = []
    while not r.at_end():
        name = r.b_varchar()
        status = r.u8()
        kind, value = read_value(r)
        params.append({"name": name, "status": status, "wire": kind, "value": value})
    return {"procedure": procedure, "by": by, "params": params}


def parse_batch(payload):
    r = Reader(payload)
    skip_all_headers(r)
    return payload[r.pos:].decode("utf-16-le")
