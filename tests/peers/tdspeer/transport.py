"""One client connection's byte stream: plain TCP until the TLS handshake, which travels
inside PRELOGIN packets, then TLS records straight on the socket (MS-TDS 3.3.5.1)."""
import select
import ssl

from tdspeer.wire import HEADER, PRELOGIN, packets


class Closed(Exception):
    pass


class Transport:
    def __init__(self, sock, cert, key):
        self.sock = sock
        self.cert, self.key = cert, key
        self.tls = None
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.buffer = b""
        self.sni = None

    # Raw socket.
    def _recv(self):
        data = self.sock.recv(65536)
        if not data:
            raise Closed()
        return data

    def _flush_tls(self):
        data = self.outgoing.read()
        if data:
            self.sock.sendall(data)

    # Bytes of the TDS stream, decrypted once TLS is up.
    def _fill(self):
        if self.tls is None:
            self.buffer += self._recv()
            return
        while True:
            try:
                self.buffer += self.tls.read(65536)
                return
            except ssl.SSLWantReadError:
                self.incoming.write(self._recv())
            except ssl.SSLZeroReturnError:
                raise Closed()

    def _read_exact(self, n):
        while len(self.buffer) < n:
            self._fill()
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def readable(self, seconds):
        """Whether a message has started arriving within `seconds`."""
        if self.buffer or (self.tls is not None and (self.tls.pending() or self.incoming.pending)):
            return True
        return bool(select.select([self.sock], [], [], seconds)[0])

    def read_message(self):
        """(packet type, payload) of the next message, its packets joined."""
        payload = b""
        while True:
            kind, status, length, _, _, _ = HEADER.unpack(self._read_exact(HEADER.size))
            payload += self._read_exact(length - HEADER.size)
            if status & 0x01:
                return kind, payload

    def send(self, kind, payload, size=4096):
        self.send_raw(packets(kind, payload, size))

    def send_raw(self, data):
        if self.tls is None:
            self.sock.sendall(data)
        else:
            self.tls.write(data)
            self._flush_tls()

    def start_tls(self):
        """Runs the server side of the handshake carried in PRELOGIN packets; returns the
        TLS version. TLS 1.2 at most: FreeTDS 1.3 with GnuTLS loses its Finished message
        under TLS 1.3, as SQL Server's own TDS 7.x clients never meet it."""
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.maximum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(self.cert, self.key)

        def record_sni(_connection, name, _context):
            self.sni = name
        context.sni_callback = record_sni
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)
        while True:
            try:
                self.tls.do_handshake()
                done = True
            except ssl.SSLWantReadError:
                done = False
            reply = self.outgoing.read()
            if reply:
                self.sock.sendall(packets(PRELOGIN, reply, 4096))
            if done:
                # Records that came after the handshake belong to the TLS stream.
                self.incoming.write(self.buffer)
                self.buffer = b""
                return self.tls.version()
            kind, payload = self._read_raw_message()
            if kind != PRELOGIN:
                raise Closed()
            self.incoming.write(payload)

    def _read_raw_message(self):
        tls, self.tls = self.tls, None
        try:
            return self.read_message()
        finally:
            self.tls = tls
