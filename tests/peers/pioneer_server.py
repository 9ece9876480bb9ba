#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the PioneerRx web API that records every request.

Usage: pioneer_server.py CERT KEY
Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and serves until it is terminated.

Control requests (not recorded):
  POST /__script   body {"path": P, "status": S, "headers": [[name, value], ...],
                   "body_bytes": [0..255, ...], "cut": bool, "delay": seconds}
                   answers every later POST to the raw target P that way, after
                   the delay; with "cut" the answer announces more body than it
                   sends, then the connection is closed; with "method": M it
                   answers only requests whose JSON body has that MethodName,
                   before any script of P without one
  GET  /__log      the requests received since the last /__log, as
                   [{"method": M, "target": T, "headers": [[name, value], ...],
                     "body": [0..255, ...]}, ...], headers in the order sent
Any other request is recorded and answered by its script, or 404 "no script for T".
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

from loopback_tls import serve_tls

scripts = {}
received = []
lock = threading.Lock()


def method_name(body):
    try:
        named = json.loads(body)
    except ValueError:
        return None
    return named.get("MethodName") if isinstance(named, dict) else None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=(), announced=None):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body) if announced is None else announced))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def do_GET(self):
        if self.path != "/__log":
            return self.record_and_answer(b"")
        with lock:
            body = json.dumps(received).encode()
            received.clear()
        self.send(200, body, [("Content-Type", "application/json")])

    def do_POST(self):
        body = self.read_body()
        if self.path == "/__script":
            script = json.loads(body)
            with lock:
                scripts[(script["path"], script.get("method"))] = script
            return self.send(204, b"")
        self.record_and_answer(body)

    def record_and_answer(self, body):
        target = self.requestline.split(" ")[1]
        with lock:
            received.append({"method": self.command, "target": target,
                             "headers": [[k, v] for k, v in self.headers.items()],
                             "body": list(body)})
            script = scripts.get((target, method_name(body))) or scripts.get((target, None))
        if script is None:
            return self.send(404, f"no script for {target}".encode(), [("Content-Type", "text/plain")])
        time.sleep(script.get("delay", 0))
        answer = bytes(script.get("body_bytes", []))
        headers = script.get("headers", [])
        if script.get("cut"):
            self.send(script.get("status", 200), answer, headers, announced=len(answer) + 100)
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.send(script.get("status", 200), answer, headers)


def main():
    serve_tls(Handler, sys.argv[1], sys.argv[2], quiet_client_errors=True)


if __name__ == "__main__":
    main()
