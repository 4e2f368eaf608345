#!/usr/bin/env python3
"""Checks a library after a restart: the store's integrity, every row's files,
no prompt file without a row, and every capture reported saved present.
Prints one JSON line of counts; exits 1 when any check fails."""
import json
import os
import re
import sqlite3
import sys

UUID_FILE = re.compile(r"^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})(\.txt|\.jpg|_v-?[0-9]{1,19}\.txt)$")


def main():
    root, ledger_path = sys.argv[1], sys.argv[2]
    store = os.path.join(root, "store.sqlite")
    data = os.path.join(root, "Data")
    result = {"integrity": "missing", "rows": 0, "rowsWithoutFiles": 0, "orphans": 0, "savedButLost": 0}
    if not os.path.exists(store):
        print(json.dumps(result))
        return 1
    db = sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=30)
    result["integrity"] = "; ".join(r[0] for r in db.execute("PRAGMA integrity_check"))
    rows = db.execute("SELECT id, text_file_path, image_file_path FROM prompt_item").fetchall()
    versions = db.execute("SELECT text_file_path FROM prompt_version").fetchall()
    db.close()
    result["rows"] = len(rows)
    owners = set()
    named = set()
    texts = set()
    for pid, text_path, image_path in rows:
        owners.add(pid.upper())
        for path in (text_path, image_path):
            if path is None:
                continue
            named.add(os.path.basename(path))
            if not os.path.isfile(path):
                result["rowsWithoutFiles"] += 1
        if text_path and os.path.isfile(text_path):
            with open(text_path, encoding="utf-8", errors="replace") as f:
                texts.add(f.read())
    for (path,) in versions:
        named.add(os.path.basename(path))
    for name in (os.listdir(data) if os.path.isdir(data) else []):
        m = UUID_FILE.match(name)
        if m and m.group(1) not in owners and name not in named:
            result["orphans"] += 1
    if os.path.exists(ledger_path):
        saved_images = 0
        with open(ledger_path, encoding="utf-8") as f:
            for line in f:
                kind, _, value = line.rstrip("\n").partition(" ")
                if kind == "text" and value not in texts:
                    result["savedButLost"] += 1
                elif kind == "image":
                    saved_images += 1
        stored_images = sum(1 for _, text_path, image_path in rows if image_path and not text_path)
        result["savedButLost"] += max(0, saved_images - stored_images)
    print(json.dumps(result))
    ok = (result["integrity"] == "ok" and result["rowsWithoutFiles"] == 0 and result["orphans"] == 0
          and result["savedButLost"] == 0)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
