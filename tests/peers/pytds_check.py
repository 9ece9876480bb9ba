#!/usr/bin/python3
"""Checks tds_server.py with python3-tds (pytds), a TDS client written apart from ours, so
that the test server does not merely mirror our own client's reading of MS-TDS.

Usage: /usr/bin/python3 pytds_check.py PORT CAFILE
(Debian's interpreter: pytds is a Debian package.) The server must run with the script that
tests/db/tds_peer_check_test.cpp writes. Prints one line per failed check; exits 1 if
any failed.
"""
import datetime
import decimal
import sys
import uuid

import pytds

FAILURES = []


def check(name, actual, expected):
    if actual != expected:
        FAILURES.append(f"{name}: got {actual!r}, expected {expected!r}")


def connect(port, cafile, password="secret", database="pharmacy"):
    # cafile makes pytds encrypt the whole connection and check the certificate and host name.
    return pytds.connect(server="localhost", port=port, database=database, user="courier", password=password,
                         cafile=cafile, validate_host=True, autocommit=True, login_timeout=10, timeout=10,
                         disable_connect_retry=True)


def expect_refusal(name, port, cafile, text, **login):
    """pytds raises the last message of a refused login and joins all their texts."""
    try:
        connect(port, cafile, **login).close()
        FAILURES.append(f"{name}: the login was accepted")
    except pytds.OperationalError as e:
        check(f"{name} number", e.number, 18456)
        check(f"{name} text", text in str(e), True)


def main():
    port, cafile = int(sys.argv[1]), sys.argv[2]
    with connect(port, cafile) as conn:
        cur = conn.cursor()
        cur.execute("SELECT @@VERSION")
        check("version", cur.fetchone()[0], "Test SQL Server 15.0\n\ton Linux")

        cur.execute("check results")
        check("columns", [d[0] for d in cur.description], ["i", "t", "d", "m", "g", "b", "dt2", "dto", "f"])
        first, second = cur.fetchall()
        check("int", first[0], -7)
        check("nvarchar", first[1], "Zoë 漢字")
        check("decimal", first[2], decimal.Decimal("-12.50"))
        check("money", first[3], decimal.Decimal("12.3400"))
        check("guid", first[4], uuid.UUID("6f9619ff-8b86-d011-b42d-00c04fc964ff"))
        check("varbinary", first[5], b"\x01\x02\xff")
        check("datetime2", first[6], datetime.datetime(2024, 1, 15, 10, 30, 0, 123456))
        check("datetimeoffset", first[7].astimezone(datetime.timezone.utc),
              datetime.datetime(2024, 1, 15, 15, 30, tzinfo=datetime.timezone.utc))
        check("float", first[8], 0.1)
        check("nulls", list(second), [None] * 9)

        cur.execute("check params %s, %s, %s, %s", ("Zoë 漢字", 9007199254740993, True, 0.5))
        check("rowcount", cur.rowcount, 3)

        try:
            cur.execute("check error")
            FAILURES.append("error: the statement succeeded")
        except pytds.ProgrammingError as e:
            check("error fields", (e.number, e.state, e.severity, e.text, e.srvname, e.procname, e.line),
                  (208, 1, 16, "Invalid object name 'nowhere'.", "TESTSRV", "usp_probe", 7))

    expect_refusal("wrong password", port, cafile, "Login failed for user 'courier'.", password="wrong")
    expect_refusal("unknown database", port, cafile, 'Cannot open database "elsewhere" requested by the login.',
                   database="elsewhere")

    for failure in FAILURES:
        print(failure)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
