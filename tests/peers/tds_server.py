#!/usr/bin/env python3
"""Scripted TDS 7.x server on loopback, standing in for SQL Server in the connector's tests.

Usage: tds_server.py --cert C --key K --script S --log L [--no-tls | --silent] [--max-seconds N]
Listens on 127.0.0.1 on a free port and prints the port as the first line of standard output.

  --no-tls   answers PRELOGIN with ENCRYPT_NOT_SUP (a server that cannot do TLS)
  --silent   accepts connections and never answers (for client time-outs)

The script (JSON):
  {"server_name": "TESTSRV", "version": "banner text", "logins": {"user": "password"},
   "databases": ["pharmacy"],
   "rules": [{"match": "regex on the statement", "kind": "rpc" | "batch", "delay": seconds,
              "reply": [{"result": {"columns": [{"name": "a", "type": "int"}], "rows": [[1]]}},
                        {"count": 2, "command": "insert" | "update" | "delete"},
                        {"error": {"number": 208, "state": 1, "class": 16, "message": "...",
                                   "procedure": "", "line": 1}},
                        {"info": {...same fields...}},
                        {"hangup": true}]}]}
("hangup" sends what came before it and closes the connection; a count names its statement
in the DONE token as a server does, UPDATE unless "command" says otherwise.)
Rules are tried in order; the first whose regex is found in the statement (and whose kind
fits, when given) answers. "SELECT @@VERSION" and SET statements are answered without a rule;
anything else gets error 50000 naming the statement.

Every event is one JSON line in the log, with the connection's number: accept, prelogin
(the client's encryption byte), tls (version, SNI name), login (user, database, password as
decoded, TDS version, packet size, read-only intent), batch (text), rpc (procedure, how it
was named, statement, declaration list, wire types and values), attention, closed.
"""
import argparse
import json
import os
import re
import socket
import sys
import threading
import time

# Runs from the source tree: no bytecode caches beside the modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tdspeer import wire  # noqa: E402
from tdspeer.columns import result_set  # noqa: E402
from tdspeer.login import (ENCRYPT_NOT_SUP, ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_REQ,  # noqa: E402
                           parse_login7, parse_prelogin, prelogin_reply)
from tdspeer.params import parse_batch, parse_rpc  # noqa: E402
from tdspeer.transport import Closed, Transport  # noqa: E402

UNICODE_WIRE = re.compile(r"^(nvarchar|nchar|ntext)")
# The statement a DONE token reports the count of (its CurCmd).
COUNTED_COMMANDS = {"insert": 0xC3, "delete": 0xC4, "update": 0xC5}


class EventLog:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8")
        self.lock = threading.Lock()

    def write(self, conn, event, **fields):
        with self.lock:
            self.file.write(json.dumps({"conn": conn, "event": event, **fields}, ensure_ascii=False) + "\n")
            self.file.flush()


class Session:
    def __init__(self, sock, number, options, script, log):
        self.transport = Transport(sock, options.cert, options.key)
        self.number = number
        self.options = options
        self.script = script
        self.log = log
        self.server = script.get("server_name", "TESTSRV")
        self.packet_size = 4096

    def event(self, name, **fields):
        self.log.write(self.number, name, **fields)

    def send(self, tokens):
        self.transport.send(wire.REPLY, tokens, self.packet_size)

    def run(self):
        self.event("accept")
        try:
            if self.options.silent:
                while True:
                    self.transport.read_message()
            if self.negotiate() and self.login():
                while self.serve_one():
                    pass
        except (Closed, ConnectionError, OSError, EOFError):
            pass
        finally:
            self.event("closed")
            self.transport.sock.close()

    def negotiate(self):
        kind, payload = self.transport.read_message()
        if kind != wire.PRELOGIN:
            self.event("protocol_error", detail=f"expected PRELOGIN, got 0x{kind:02x}")
            return False
        options = parse_prelogin(payload)
        asked = options.get(1, bytes([ENCRYPT_NOT_SUP]))[0]
        self.event("prelogin", encryption=asked, instance=options.get(2, b"").rstrip(b"\x00").decode("latin-1"))
        if self.options.no_tls:
            self.transport.send(wire.REPLY, prelogin_reply(ENCRYPT_NOT_SUP))
            kind, _ = self.transport.read_message()
            self.event("plaintext_message", kind=kind)
            return False
        answer = ENCRYPT_REQ if asked == ENCRYPT_OFF else ENCRYPT_ON
        self.transport.send(wire.REPLY, prelogin_reply(answer))
        if asked == ENCRYPT_NOT_SUP:
            return False
        version = self.transport.start_tls()
        self.event("tls", version=version, sni=self.transport.sni)
        return True

    def login(self):
        kind, payload = self.transport.read_message()
        if kind != wire.LOGIN7:
            self.event("protocol_error", detail=f"expected LOGIN7, got 0x{kind:02x}")
            return False
        login = parse_login7(payload)
        self.event("login", **login)
        self.packet_size = min(max(login["packet_size"] or 4096, 512), 32767)
        user, database = login["user"], login["database"]
        refused = wire.error(18456, 1, 14, f"Login failed for user '{user}'.", self.server)
        if self.script.get("logins", {}).get(user) != login["password"]:
            self.send(refused + wire.done_batch(wire.DONE_ERROR))
            return False
        if database and database not in self.script.get("databases", [database]):
            unknown = wire.error(4060, 1, 11,
                                 f'Cannot open database "{database}" requested by the login. The login failed.',
                                 self.server)
            self.send(unknown + refused + wire.done_batch(wire.DONE_ERROR))
            return False
        database = database or "master"
        self.send(wire.envchange(1, database, "master") +
                  wire.info(5701, 2, 0, f"Changed database context to '{database}'.", self.server) +
                  wire.envchange_collation() +
                  wire.envchange(2, "us_english") +
                  wire.info(5703, 1, 0, "Changed language setting to us_english.", self.server) +
                  wire.loginack(login["tds_version"], "Microsoft SQL Server") +
                  wire.envchange(4, str(self.packet_size), "4096") +
                  wire.done_batch(wire.DONE_FINAL))
        return True

    def serve_one(self):
        kind, payload = self.transport.read_message()
        if kind == wire.ATTENTION:
            self.event("attention")
            self.send(wire.done_batch(wire.DONE_ATTN))
        elif kind == wire.SQL_BATCH:
            text = parse_batch(payload)
            self.event("batch", text=text)
            self.answer(text, "batch")
        elif kind == wire.RPC:
            self.rpc(parse_rpc(payload))
        else:
            self.event("protocol_error", detail=f"unexpected packet type 0x{kind:02x}")
            return False
        return True

    def rpc(self, call):
        params = call["params"]
        statement = params[0] if params else {"wire": "null", "value": None}
        declarations = params[1] if len(params) > 1 else {"wire": "null", "value": ""}
        self.event("rpc", procedure=call["procedure"], by=call["by"],
                   statement=statement["value"], statement_wire=statement["wire"],
                   declarations=declarations["value"], declarations_wire=declarations["wire"],
                   values=[{"wire": p["wire"], "value": p["value"]} for p in params[2:]])
        if call["procedure"] != "sp_executesql":
            return self.reply_error(2812, 62, 16, f"Could not find stored procedure '{call['procedure']}'.")
        for param, name in ((statement, "@statement"), (declarations, "@params")):
            if not UNICODE_WIRE.match(param["wire"]):
                return self.reply_error(214, 2, 16, f"Procedure expects parameter '{name}' of type "
                                                    "'ntext/nchar/nvarchar'.")
        self.answer(statement["value"] or "", "rpc")

    def reply_error(self, number, state, severity, text):
        self.send(wire.error(number, state, severity, text, self.server, "sp_executesql") +
                  wire.return_status(1) + wire.done_proc(wire.DONE_ERROR))

    def rule_for(self, text, kind):
        for rule in self.script.get("rules", []):
            if rule.get("kind", kind) == kind and re.search(rule["match"], text, re.DOTALL):
                return rule
        if re.fullmatch(r"\s*select\s+@@version\s*", text, re.IGNORECASE):
            return {"reply": [{"result": {"columns": [{"name": "", "type": "nvarchar(300)"}],
                                          "rows": [[self.script.get("version", "Test SQL Server")]]}}]}
        if re.match(r"\s*set\s", text, re.IGNORECASE):
            return {"reply": []}
        return {"reply": [{"error": {"number": 50000, "state": 1, "class": 16,
                                     "message": f"no rule for: {text}"}}]}

    def answer(self, text, kind):
        rule = self.rule_for(text, kind)
        if not self.wait(rule.get("delay", 0)):
            return
        in_proc = kind == "rpc"
        done = wire.done_in_proc if in_proc else wire.done_batch
        tokens, failed = b"", False
        for item in rule["reply"]:
            if "hangup" in item:
                self.send_unfinished(tokens)
                raise Closed()
            if "result" in item:
                rows, count = result_set(item["result"])
                tokens += rows + done(wire.DONE_MORE | wire.DONE_COUNT, count)
            elif "count" in item:
                command = COUNTED_COMMANDS[item.get("command", "update")]
                tokens += done(wire.DONE_MORE | wire.DONE_COUNT, item["count"], command)
            elif "error" in item or "info" in item:
                e = item.get("error") or item["info"]
                build = wire.error if "error" in item else wire.info
                tokens += build(e["number"], e.get("state", 1), e.get("class", 16), e["message"], self.server,
                                e.get("procedure", ""), e.get("line", 1))
                if "error" in item:
                    failed = True
                    tokens += done(wire.DONE_MORE | wire.DONE_ERROR)
        if in_proc:
            tokens += wire.return_status(1 if failed else 0) + wire.done_proc(wire.DONE_ERROR if failed else 0)
        else:
            tokens += wire.done_batch(wire.DONE_ERROR if failed else wire.DONE_FINAL)
        self.send(tokens)

    def send_unfinished(self, tokens):
        """The tokens so far, as a message that never ends."""
        self.transport.send_raw(wire.packets(wire.REPLY, tokens, self.packet_size, final=False))

    def wait(self, seconds):
        """Sleeps before a reply; an ATTENTION meanwhile cancels it. False when cancelled."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.transport.readable(min(0.05, max(0.0, end - time.monotonic()))):
                kind, _ = self.transport.read_message()
                if kind == wire.ATTENTION:
                    self.event("attention")
                    self.send(wire.done_batch(wire.DONE_ATTN))
                    return False
                self.event("protocol_error", detail=f"packet 0x{kind:02x} while busy")
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--no-tls", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--max-seconds", type=float, default=300)
    options = parser.parse_args()
    with open(options.script, encoding="utf-8") as f:
        script = json.load(f)
    log = EventLog(options.log)

    # A peer a test forgot to stop must not outlive the run.
    threading.Timer(options.max_seconds, os._exit, [0]).start()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)
    number = 0
    while True:
        sock, _ = listener.accept()
        number += 1
        session = Session(sock, number, options, script, log)
        threading.Thread(target=session.run, daemon=True).start()


if __name__ == "__main__":
    main()
