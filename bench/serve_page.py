#!/usr/bin/python3
"""Serves a folder over loopback until killed: serve_page.py FOLDER PORT_FILE
Writes the port it listens on (127.0.0.1) into PORT_FILE once it accepts requests."""
import functools
import http.server
import sys

handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.func.log_message = lambda *a: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
with open(sys.argv[2], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
