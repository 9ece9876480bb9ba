#!/usr/bin/env python3
"""Loopback HTTPS peer for the HTTP client tests.

Usage: https_server.py CERT KEY
Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and serves until it is terminated:
  /status/NNN  answers with that status and a JSON body {"Message": "status NNN"}
  /slow        answers after 5 seconds
  /bytes       answers with the bytes 0..255
  /reset       reads the request, then resets the connection
  /cut         sends the head and half the body, then resets the connection
  anything     answers 200 with a JSON echo of the request
"""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler

from loopback_tls import reset_connection, serve_tls


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("X-Peer", "one")
        self.send_header("X-Peer", "two")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if self.path.startswith("/status/"):
            code = int(self.path[len("/status/"):])
            return self.answer(code, json.dumps({"Message": f"status {code}"}).encode())
        if self.path == "/reset":
            return reset_connection(self)
        if self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"ID": 1')
            self.wfile.flush()
            return reset_connection(self)
        if self.path == "/slow":
            time.sleep(5)
        if self.path == "/bytes":
            return self.answer(200, bytes(range(256)), "application/octet-stream")
        echo = {
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": list(body),
            # stays the same while the client keeps one connection open
            "client_port": self.client_address[1],
        }
        self.answer(200, json.dumps(echo).encode())

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = do_HEAD = handle_any


def main():
    serve_tls(Handler, sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
