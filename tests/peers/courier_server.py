#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the courier's web API, scripted by the test.

Usage: courier_server.py CERT KEY
Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and serves until it is terminated.

Control requests (not logged):
  POST /__script   body {"path": P, "method": M, "status": S, "headers": [[name, value], ...],
                   "body": text, "body_bytes": [0..255, ...], "delay": seconds}
                   answers every later request whose raw path is P (and whose method
                   is M, when the script names one) that way; a P ending in "*"
                   answers every path that starts with the rest
  POST /__catalog  body {"priceSets": [...], "serviceAreas": ["75001", ...]}: from then
                   on the page's own calls are answered from it where no script is:
                   GET /api/PriceSets, GET /api/ServiceAreas, GET /api/ServiceAreas/{zip}
                   (true when listed) and POST /api/Orders (the posted order with an
                   ID, a TrackingNumber "TRK" + number, TotalCost and arrival window)
  POST /__fault    body {"path": P, "method": M, "hold": seconds}: the next request whose
                   raw path is P (and whose method is M, when the fault names one) goes
                   wrong this way, once; faults queue in the order they were set.
                   hold: answered as it would be, that long after it arrived
  GET  /__log      the requests received since the last /__log, as
                   [{"method": M, "path": target as sent, "headers": [[name, value], ...],
                     "body": text}, ...]
Any other request is logged and answered by its script, or 404 "no script for P".
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler
from urllib.parse import unquote

from loopback_tls import serve_tls

scripts = {}
faults = []
received = []
catalog = None
orders_created = 0
lock = threading.Lock()


def from_catalog(method, path, body):
    """The answer of the page's calls from the catalog: (status, JSON value), or None."""
    global orders_created
    if catalog is None:
        return None
    if method == "GET" and path == "/api/PriceSets":
        return 200, catalog.get("priceSets", [])
    if method == "GET" and path == "/api/ServiceAreas":
        return 200, catalog.get("serviceAreas", [])
    if method == "GET" and path.startswith("/api/ServiceAreas/"):
        return 200, unquote(path[len("/api/ServiceAreas/"):]) in catalog.get("serviceAreas", [])
    if method == "POST" and path == "/api/Orders":
        try:
            order = json.loads(body)
        except ValueError:
            return 400, {"Message": "The order is not JSON"}
        orders_created += 1
        created = {"ID": 1000 + orders_created, "TrackingNumber": f"TRK{orders_created:06d}", "TotalCost": 12.5,
                   "CollectionArrivalWindow": {"EarliestTime": "2026-01-02T09:00:00"}}
        return 200, {**order, **created}
    return None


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

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def do_POST(self):
        global catalog
        if self.path == "/__script":
            script = json.loads(self.read_body())
            with lock:
                scripts[(script.get("method"), script["path"])] = script
            return self.send(204, b"")
        if self.path == "/__fault":
            with lock:
                faults.append(json.loads(self.read_body()))
            return self.send(204, b"")
        if self.path == "/__catalog":
            with lock:
                catalog = json.loads(self.read_body())
            return self.send(204, b"")
        return self.answer(self.read_body().decode("utf-8", "replace"))

    def do_GET(self):
        if self.path == "/__log":
            with lock:
                body = json.dumps(received).encode()
                received.clear()
            return self.send(200, body, [("Content-Type", "application/json")])
        return self.answer("")

    def answer(self, body):
        with lock:
            # The request target as sent: the handler's own path has "//" collapsed.
            target = self.requestline.split(" ")[1]
            received.append({"method": self.command, "path": target,
                             "headers": [[k, v] for k, v in self.headers.items()], "body": body})
            script = scripts.get((self.command, self.path)) or scripts.get((None, self.path)) or next(
                (s for (m, p), s in scripts.items()
                 if p.endswith("*") and self.path.startswith(p[:-1]) and m in (None, self.command)), None)
            listed = None if script else from_catalog(self.command, self.path, body)
            fault = next((f for f in faults if f["path"] == self.path and f.get("method") in (None, self.command)), None)
            if fault:
                faults.remove(fault)
        if fault:
            time.sleep(fault.get("hold", 0))
        if listed is not None:
            status, value = listed
            return self.send(status, json.dumps(value).encode(), [("Content-Type", "application/json")])
        if script is None:
            return self.send(404, f"no script for {self.path}".encode(), [("Content-Type", "text/plain")])
        time.sleep(script.get("delay", 0))
        if "body_bytes" in script:
            body = bytes(script["body_bytes"])
        else:
            body = script.get("body", "").encode()
        self.send(script.get("status", 200), body, script.get("headers", []))


def main():
    serve_tls(Handler, sys.argv[1], sys.argv[2], quiet_client_errors=True)


if __name__ == "__main__":
    main()
