"""Serving a request handler over TLS on a free loopback port, for the peers here.

serve_tls(Handler, cert, key) prints the port on the first line of standard output
and serves until the process is terminated; quiet_client_errors keeps a client that
gives up (a time-out test) from being reported as the server's error.
"""
import socket
import ssl
import struct
from http.server import ThreadingHTTPServer


def reset_connection(handler):
    """Ends the handler's connection with a TCP reset, as a peer that fails mid-call."""
    handler.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    handler.connection.close()
    handler.close_connection = True


def serve_tls(handler, cert, key, quiet_client_errors=False):
    # Headers and body go out as separate writes; with Nagle on, the body waits for
    # the client's delayed ACK (~40 ms a request on a kept-alive connection).
    handler.disable_nagle_algorithm = True
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if quiet_client_errors:
        server.handle_error = lambda request, client_address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()
