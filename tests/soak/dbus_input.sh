#!/usr/bin/env bash
# Hostile input to the session service: empty, 10 MB, invalid UTF-8, control
# characters, RTL marks, HTML-looking text, garbage and truncated images and
# decompression-bomb headers, then 2,000 SaveText calls in one burst. Checks
# the outcomes, that every distinct burst text is stored exactly once, the
# application's peak memory, and that it is still alive and answering.
# Not part of the test run. Needs dbus-daemon, python3 and the soak_driver
# target (cmake --build BUILD --target kestrum soak_driver). Runs in a home
# and on a session bus of its own (see common.sh).
# Usage: tests/soak/dbus_input.sh [build folder]   (NO_BURST=1 leaves out the burst)
set -euo pipefail
. "$(dirname "$0")/common.sh"
soak_setup input "${1:-}"
export QT_QPA_PLATFORM=offscreen
soak_bus "$work"
cleanup() {
    stop_app
    soak_stop_bus "$work"
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

start_app "$work/app.log"
status=0
"$driver" dbus-input ${NO_BURST:+no-burst} | tee "$work/driver.out" || status=1
kill -0 "$app_pid" 2>/dev/null || { echo "the application ended during the input" >&2; status=1; }
peak=$(awk '/VmHWM/ {print $2}' "/proc/$app_pid/status")
echo "application peak resident memory: $((peak / 1024)) MiB"
# Every distinct burst text is stored once, none twice.
[ -n "${NO_BURST:-}" ] || "$py" - "$root" <<'PY' || status=1
import collections, os, sqlite3, sys
root = sys.argv[1]
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), uri=True, timeout=30)
texts = collections.Counter()
for (path,) in db.execute("SELECT text_file_path FROM prompt_item WHERE text_file_path IS NOT NULL"):
    with open(path, encoding="utf-8", errors="replace") as f:
        t = f.read()
    if t.startswith("burst "):
        texts[t] += 1
expected = {"burst %d of the input campaign, text number %d" % (n, n * 7919 % 1000) for n in range(2000) if n % 4 != 3}
missing = len(expected - set(texts))
twice = sum(1 for c in texts.values() if c > 1)
stray = len(set(texts) - expected)
print("burst texts: distinct=%d stored=%d missing=%d stored_twice=%d unexpected=%d" % (len(expected), len(texts), missing, twice, stray))
sys.exit(0 if missing == 0 and twice == 0 and stray == 0 else 1)
PY
exit $status
