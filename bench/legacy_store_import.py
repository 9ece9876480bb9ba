#!/usr/bin/python3
"""The peer of the legacy PrimeRx store import: the same store into the same table by
Python's json and sqlite3, one transaction, one statement prepared once.

usage: legacy_store_import.py STORE DATABASE plain|not-exists

  plain       keys kept in a Python set, a plain INSERT per new order
  not-exists  the app's own INSERT ... SELECT ... WHERE NOT EXISTS per order

Prints the rows inserted and the seconds taken.
"""
import json
import re
import sqlite3
import sys
import time

KEYS = ["OrderId", "Description", "RxList", "comments", "ReferenceNumber", "PriceSetText", "PriceSetId",
        "Refrigerated", "DeclaredValue"]
for side in ("Collection", "Delivery"):
    KEYS += [f"{side}Location{k}" for k in ("ContactName", "CompanyName", "AddressLine1", "AddressLine2", "City",
                                            "State", "PostalCode", "Country", "Comments", "Email", "Phone",
                                            "Category", "LatitudeLongitude")]
KEYS += ["CollectionSignatureRequired", "DeliverySignatureRequired", "SuppressUserNotification", "TrackingNumber",
         "Status", "CreatedDate", "DeliveryDate", "Notes"]
COLUMNS = [re.sub(r"(?<=[a-z])(?=[A-Z0-9])", "_", k).lower() for k in KEYS]


def value(v):
    return int(v) if isinstance(v, bool) else v


def main(store, database, mode):
    start = time.monotonic()
    documents = {}
    with open(store, encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if not line:
                continue
            try:
                document = json.loads(line)
            except ValueError:
                continue
            doc_id = document.get("_id")
            if document.get("$$deleted"):
                documents.pop(doc_id, None)
            else:
                documents[doc_id] = document
    db = sqlite3.connect(database, isolation_level=None)
    db.execute("BEGIN IMMEDIATE")
    marks = ", ".join("?" * len(COLUMNS))
    if mode == "plain":
        seen = {row[0] for row in db.execute("SELECT order_id FROM prime")}
        rows = []
        for document in documents.values():
            key = document.get("OrderId")
            if key and key not in seen:
                seen.add(key)
                rows.append([value(document.get(k)) for k in KEYS])
        db.executemany(f"INSERT INTO prime ({', '.join(COLUMNS)}) VALUES ({marks})", rows)
    else:
        rows = ([value(d.get(k)) for k in KEYS] + [d["OrderId"]] for d in documents.values() if d.get("OrderId"))
        db.executemany(f"INSERT INTO prime ({', '.join(COLUMNS)}) SELECT {marks} "
                       "WHERE NOT EXISTS (SELECT 1 FROM prime WHERE order_id = ?)", rows)
    inserted = db.total_changes
    db.execute("COMMIT")
    db.close()
    print(inserted, f"{time.monotonic() - start:.3f}")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[3] not in ("plain", "not-exists"):
        sys.exit(__doc__)
    main(*sys.argv[1:])
