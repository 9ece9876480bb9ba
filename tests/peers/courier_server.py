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
                   answers every path that starts with the rest; {"path": P, "method": M,
                   "remove": true} drops that script again
  POST /__catalog  body {"priceSets": [...], "serviceAreas": ["75001", ...]}: from then
                   on the page's own calls are answered from it where no script is:
                   GET /api/PriceSets, GET /api/ServiceAreas, GET /api/ServiceAreas/{zip}
                   (true when listed) and POST /api/Orders (the posted order with an
                   ID, a TrackingNumber "TRK" + number, TotalCost and arrival window)
  POST /__fault    body {"fault": F, "seconds": s, "trackingNumber": t}: the next catalog
                   POST /api/Orders meets fault F (one each time it is posted), one of
                     reset-before  the connection is reset, no order is made
                     reset-after   the order is made, then the connection is reset
                     hold          the order is made, answered after `seconds`
                     no-tracking   the order is made, answered without a TrackingNumber
                     tracking      the order is made under tracking number t
                     status        no order is made; answered `status` with {"Message": `message`}
  GET  /__orders   every order made so far: [{"ID", "TrackingNumber", "ReferenceNumber",
                   "ContactName"}, ...]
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

from loopback_tls import reset_connection, serve_tls

scripts = {}
received = []
catalog = None
orders_created = 0
orders = []
faults = []
lock = threading.Lock()


def make_order(order, tracking=None):
    """Books the posted order as the courier would: the created order's JSON value."""
    global orders_created
    orders_created += 1
    created = {"ID": 1000 + orders_created, "TrackingNumber": tracking or f"TRK{orders_created:06d}",
               "TotalCost": 12.5, "CollectionArrivalWindow": {"EarliestTime": "2026-01-02T09:00:00"}}
    orders.append({"ID": created["ID"], "TrackingNumber": created["TrackingNumber"],
                   "ReferenceNumber": order.get("ReferenceNumber"),
                   "ContactName": (order.get("DeliveryLocation") or {}).get("ContactName")})
    return {**order, **created}


def hold(handler, order, fault):
    created = make_order(order)
    time.sleep(fault.get("seconds", 0))
    return 200, created


def without_tracking(handler, order, fault):
    created = make_order(order)
    del created["TrackingNumber"]
    return 200, created


# What a fault does to one order POST: None when the connection was ended instead.
FAULTS = {
    "reset-before": lambda handler, order, fault: reset_connection(handler),
    "reset-after": lambda handler, order, fault: (make_order(order), reset_connection(handler))[1],
    "hold": hold,
    "no-tracking": without_tracking,
    "tracking": lambda handler, order, fault: (200, make_order(order, fault.get("trackingNumber"))),
    "status": lambda handler, order, fault: (fault.get("status", 500), {"Message": fault.get("message", "")}),
}


def from_catalog(method, path, body):
    """The answer of the page's calls from the catalog: (status, JSON value), or None."""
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
        return 200, make_order(order)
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
                if script.get("remove"):
                    scripts.pop((script.get("method"), script["path"]), None)
                else:
                    scripts[(script.get("method"), script["path"])] = script
            return self.send(204, b"")
        if self.path == "/__catalog":
            with lock:
                catalog = json.loads(self.read_body())
            return self.send(204, b"")
        if self.path == "/__fault":
            fault = json.loads(self.read_body())
            with lock:
                faults.append(fault)
            return self.send(204, b"")
        return self.answer(self.read_body().decode("utf-8", "replace"))

    def do_GET(self):
        if self.path == "/__orders":
            with lock:
                body = json.dumps(orders).encode()
            return self.send(200, body, [("Content-Type", "application/json")])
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
            fault = faults.pop(0) if faults and not script and catalog is not None and \
                (self.command, self.path) == ("POST", "/api/Orders") else None
            listed = None if script or fault else from_catalog(self.command, self.path, body)
        if fault:
            listed = FAULTS[fault["fault"]](self, json.loads(body), fault)
            if listed is None:
                return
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
