#!/usr/bin/env bash
# Full disk: the library lives on a small tmpfs that captures fill up. Every
# capture that does not fit must answer "failed", and each such failure must
# leave every file and every row stored before exactly as it was. Needs root
# (for the mount), dbus-daemon, gdbus, python3. Not part of the test run.
# Usage: tests/soak/full_disk.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build/test}
app="$build/src/app/kestrum"
[ -x "$app" ] || { echo "no application at $app" >&2; exit 2; }

work=$(mktemp -d /tmp/kestrum-full.XXXXXX)
mkdir -p "$work/data"
mount -t tmpfs -o size=2m,mode=0700 kestrum-full "$work/data"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=offscreen
root="$XDG_DATA_HOME/Kestrum"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    kill "$(cat "$work/bus.pid")" 2>/dev/null || true
    umount "$work/data" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

call() {
    gdbus call --session --timeout 180 --dest org.kestrum.Kestrum --object-path /org/kestrum/Kestrum \
        --method "org.kestrum.Kestrum.$1" "$2" 2>/dev/null
}
start_app() {
    "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 600); do
        if call SaveText "''" | grep -q noSelection; then return 0; fi
        kill -0 "$app_pid" 2>/dev/null || { tail -n 20 "$work/app.log" >&2; return 1; }
        sleep 0.1
    done
    return 1
}
# Checksums of every prompt file and a dump of every row, as one text.
snapshot() {
    python3 - "$root" <<'PY'
import hashlib, os, sqlite3, sys
root = sys.argv[1]
out = []
data = os.path.join(root, "Data")
for name in sorted(os.listdir(data)) if os.path.isdir(data) else []:
    with open(os.path.join(data, name), "rb") as f:
        out.append("%s %s" % (hashlib.sha256(f.read()).hexdigest(), name))
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), uri=True, timeout=30)
for table in ("prompt_item", "tag_entity", "prompt_version"):
    for row in db.execute("SELECT * FROM %s ORDER BY id" % table):
        out.append(repr(row))
print("\n".join(out))
PY
}

ledger="$work/ledger"
: >"$ledger"
start_app
# Leave about 160 kB free, so a few captures fit and the next ones do not.
free_kb=$(df -k --output=avail "$XDG_DATA_HOME" | tail -n1)
dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=1k count=$((free_kb > 160 ? free_kb - 160 : 0)) status=none || true
saved=0 failed=0 damaged=0 n=0
while [ "$failed" -lt 12 ] && [ "$n" -lt 400 ]; do
    n=$((n + 1))
    before=$(snapshot)
    # About 6,000 characters, different for every capture.
    text="full disk $n $(python3 -c "import random; random.seed($n); print(' '.join(random.choice(['alpha','river','kernel','meadow','violin']) for _ in range(1000)))")"
    out=$(call SaveText "'$text'" || true)
    if [[ $out == *saved* ]]; then
        saved=$((saved + 1)); echo "text $text" >>"$ledger"
    elif [[ $out == *failed* ]]; then
        failed=$((failed + 1))
        after=$(snapshot)
        if [ "$before" != "$after" ]; then
            damaged=$((damaged + 1)); echo "capture $n changed what was stored before" >&2
            diff <(echo "$before") <(echo "$after") | head -n 10 >&2
        fi
    else
        echo "capture $n: unexpected reply '$out'" >&2; failed=$((failed + 1)); damaged=$((damaged + 1))
    fi
done
report=$(python3 "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
# A restart on the full disk finds the same library.
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
if start_app; then restarted=yes; else restarted="no (see $work/app.log)"; fi
report2=$(python3 "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
echo "captures=$n saved=$saved failed_on_full_disk=$failed damaged_by_a_failure=$damaged restart=$restarted"
echo "after filling: $report"
echo "after restart: $report2"
[ "$damaged" -eq 0 ] && [ "$saved" -gt 0 ] && [ "$failed" -gt 0 ]
