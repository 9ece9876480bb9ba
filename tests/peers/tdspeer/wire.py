"""TDS framing and the tokens every reply is made of (MS-TDS 2.2.3, 2.2.7)."""
import struct

# Packet types.
SQL_BATCH = 0x01
RPC = 0x03
REPLY = 0x04
ATTENTION = 0x06
LOGIN7 = 0x10
PRELOGIN = 0x12

HEADER = struct.Struct(">BBHHBB")

# DONE status bits.
DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_COUNT = 0x10
DONE_ATTN = 0x20

# SQL_Latin1_General_CP1_CI_AS: FreeTDS derives its server charset from it.
COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])


class Reader:
    """Sequential little-endian reads over one message; short data raises EOFError."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise EOFError("message ends early")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def ucs2(self, chars):
        return self.take(2 * chars).decode("utf-16-le")

    def b_varchar(self):
        return self.ucs2(self.u8())

    def us_varchar(self):
        return self.ucs2(self.u16())

    def at_end(self):
        return self.pos >= len(self.data)


def packets(kind, payload, size, final=True):
    """The message split into packets of at most `size` bytes, EOM on the last unless the
    message is to stay unfinished."""
    room = size - HEADER.size
    chunks = [payload[i:i + room] for i in range(0, len(payload), room)] or [b""]
    out = []
    for number, chunk in enumerate(chunks, 1):
        status = 0x01 if final and number == len(chunks) else 0x00
        out.append(HEADER.pack(kind, status, HEADER.size + len(chunk), 0, number % 256, 0) + chunk)
    return b"".join(out)


def ucs2(text):
    return text.encode("utf-16-le")


def b_varchar(text):
    data = ucs2(text)
    return bytes([len(data) // 2]) + data


def us_varchar(text):
    data = ucs2(text)
    return struct.pack("<H", len(data) // 2) + data


def with_length(token, body):
    return bytes([token]) + struct.pack("<H", len(body)) + body


def envchange(kind, new, old=""):
    return with_length(0xE3, bytes([kind]) + b_varchar(new) + b_varchar(old))


def envchange_collation():
    return with_length(0xE3, bytes([7, len(COLLATION)]) + COLLATION + b"\x00")


def message(token, number, state, severity, text, server, procedure, line):
    """An ERROR (0xAA) or INFO (0xAB) token."""
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(server) +
            b_varchar(procedure) + struct.pack("<i", line))
    return with_length(token, body)


def error(number, state, severity, text, server, procedure="", line=1):
    return message(0xAA, number, state, severity, text, server, procedure, line)


def info(number, state, severity, text, server, procedure="", line=1):
    return message(0xAB, number, state, severity, text, server, procedure, line)


def loginack(tds_version, product):
    name = b_varchar(product)
    body = bytes([1]) + struct.pack(">I", tds_version) + name + bytes([15, 0, 0x07, 0xD0])
    return with_length(0xAD, body)


def done(token, status, count=0, command=0xC1):
    return bytes([token]) + struct.pack("<HHQ", status, command, count)


def done_batch(status, count=0, command=0xC1):
    return done(0xFD, status, count, command)


def done_proc(status, count=0):
    return done(0xFE, status, count, command=0xE0)


def done_in_proc(status, count=0, command=0xC1):
    return done(0xFF, status, count, command)


def return_status(value):
    return b"\x79" + struct.pack("<i", value)
