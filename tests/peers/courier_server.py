#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the courier's web API, scripted by the test.

Usage: courier_server.py CERT KEY
Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and serves until it is terminated.

Control requests (not logged):
  POST /__script   body {"path": P, "status": S, "headers": [[name, value], ...],
                   "body": text, "body_bytes": [0..255, ...], "delay": seconds}
                   answers every later request whose raw path is P that way;
                   a P ending in "*" answers every path that starts with the rest
  GET  /__log      the requests received since the last /__log, as
                   [{"method": M, "path": target as sent, "headers": [[name, value], ...]}, ...]
Any other request is logged and answered by its script, or 404 "no script for P".
"""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

scripts = {}
received = []
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        if self.path != "/__script":
            return self.do_GET()
        length = int(self.headers.get("Content-Length") or 0)
        script = json.loads(self.rfile.read(length))
        with lock:
            scripts[script["path"]] = script
        self.send(204, b"")

    def do_GET(self):
        if self.path == "/__log":
            with lock:
                body = json.dumps(received).encode()
                received.clear()
            return self.send(200, body, [("Content-Type", "application/json")])
        with lock:
            # The request target as sent: the handler's own path has "//" collapsed.
            target = self.requestline.split(" ")[1]
            received.append({"method": self.command, "path": target,
                             "headers": [[k, v] for k, v in self.headers.items()]})
            script = scripts.get(self.path) or next(
                (s for p, s in scripts.items() if p.endswith("*") and self.path.startswith(p[:-1])), None)
        if script is None:
            return self.send(404, f"no script for {self.path}".encode(), [("Content-Type", "text/plain")])
        time.sleep(script.get("delay", 0))
        if "body_bytes" in script:
            body = bytes(script["body_bytes"])
        else:
            body = script.get("body", "").encode()
        self.send(script.get("status", 200), body, script.get("headers", []))


def main():
    cert, key = sys.argv[1], sys.argv[2]
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # A client that gives up (a time-out test) is no error of the server's.
    server.handle_error = lambda request, client_address: None
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
