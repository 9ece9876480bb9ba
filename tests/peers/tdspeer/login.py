"""PRELOGIN and LOGIN7 messages (MS-TDS 2.2.6.4, 2.2.6.5)."""
import struct

ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0, 1, 2, 3


def parse_prelogin(payload):
    """Options by token number: {0: version bytes, 1: encryption byte bytes, ...}."""
    options = {}
    pos = 0
    while pos < len(payload) and payload[pos] != 0xFF:
        token, offset, length = struct.unpack(">BHH", payload[pos:pos + 5])
        options[token] = payload[offset:offset + length]
        pos += 5
    return options


def prelogin_reply(encryption):
    options = [
        (0, bytes([15, 0, 0x07, 0xD0, 0, 0])),  # VERSION 15.0.2000
        (1, bytes([encryption])),
        (2, b"\x00"),  # INSTOPT
        (3, b""),  # THREADID
        (4, b"\x00"),  # MARS
    ]
    offset = 5 * len(options) + 1
    head, body = b"", b""
    for token, data in options:
        head += struct.pack(">BHH", token, offset + len(body), len(data))
        body += data
    return head + b"\xff" + body


def decode_password(data):
    out = bytearray()
    for b in data:
        b ^= 0xA5
        out.append(((b << 4) & 0xF0) | (b >> 4))
    return out.decode("utf-16-le")


def parse_login7(payload):
    (_, version, packet_size, _, _, _, _flags1, _flags2, type_flags, _flags3, _, _) = struct.unpack(
        "<IIIIIIBBBBII", payload[:36])

    def field(index):
        offset, chars = struct.unpack("<HH", payload[36 + 4 * index:40 + 4 * index])
        return payload[offset:offset + 2 * chars]

    return {
        "tds_version": version,
        "packet_size": packet_size,
        "read_only_intent": bool(type_flags & 0x20),
        "host": field(0).decode("utf-16-le"),
        "user": field(1).decode("utf-16-le"),
        "password": decode_password(field(2)),
        "app": field(3).decode("utf-16-le"),
        "server": field(4).decode("utf-16-le"),
        "library": field(6).decode("utf-16-le"),
        "language": field(7).decode("utf-16-le"),
        "database": field(8).decode("utf-16-le"),
    }
