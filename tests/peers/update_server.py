#!/usr/bin/env python3
"""Loopback HTTPS update source for the updater tests.

Usage: update_server.py CERT KEY ROOT
Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and serves the files under ROOT as they are at each request
(so a test can publish a manifest and packages while it runs):
  /PATH            the file ROOT/PATH with its length
  /nolength/PATH   the same file without a length; the connection closes after it
  /truncated/PATH  announces the file's length but sends only its first half
  anything else    404
"""
import os
import sys
from http.server import BaseHTTPRequestHandler

from loopback_tls import serve_tls


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, *args):
        pass

    def file_bytes(self, path):
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if not full.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(full):
            return None
        with open(full, "rb") as f:
            return f.read()

    def do_GET(self):
        mode, path = "plain", self.path
        for prefix in ("/nolength/", "/truncated/"):
            if path.startswith(prefix):
                mode, path = prefix.strip("/"), path[len(prefix) - 1:]
        body = self.file_bytes(path)
        if body is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if mode == "truncated":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)


def main():
    cert, key, root = sys.argv[1], sys.argv[2], sys.argv[3]
    Handler.root = root
    serve_tls(Handler, cert, key)


if __name__ == "__main__":
    main()
